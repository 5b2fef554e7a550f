#pragma once
// The output side of the timer library: 32 ports (port 0 is the mapper,
// ports 1..31 the system's devices), whether each is open, the state of
// every channel key (key = port << 4 | channel, 512 keys) and what sounds
// on it, and the channel commands of the player and the console.
//
// A message on a channel key passes through that key's state: bit 7 of its
// flags drops its note-ons, and its transposition (plus the general one)
// moves the note numbers of note and key-pressure messages. The note that a
// note-on sounded is remembered, so that its note-off ends that very note
// even after the transposition changed; a note moved outside 0..127 is not
// sent. MIDI thru passes messages as they are.
//
// Not thread-safe: the library calls it with its state locked.

#include "platform/midi_output.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform
{

inline constexpr int kTimerPorts = 32;
inline constexpr int kTimerKeys = kTimerPorts * 16;

using TimerOutputPorts = std::array<std::unique_ptr<IMidiOutput>, kTimerPorts>;

class CTimerOutputs
{
public:
    // The volume a port starts with and returns to.
    static constexpr int kDefaultPortVolume = 80;

    // Ports without a device stay null; what goes there is dropped.
    explicit CTimerOutputs(TimerOutputPorts ports);
    ~CTimerOutputs();
    CTimerOutputs(const CTimerOutputs&) = delete;
    CTimerOutputs& operator=(const CTimerOutputs&) = delete;

    // Sends a message of the program at once: port << 24 | data 2 << 16 |
    // data 1 << 8 | status. The port is opened when it is closed, unless the
    // output mask keeps it out.
    void SendNow(std::uint32_t word);
    // Sends a message that the clock played: only to a port that sound is
    // enabled on.
    void SendPlayed(std::uint32_t word);
    // MIDI thru: `message` (status in the low byte) as it is, to every port
    // of `mask`.
    void SendThru(std::uint32_t message, std::uint32_t mask);

    // Opens the ports of `mask` (within the output mask) and lets the clock
    // sound on them.
    void EnableSound(std::uint32_t mask);
    // Ends every sounding note and closes every open port.
    void DisableSound();
    // The ports the library may open (command 0x99); 0 releases them all.
    // Ports that leave the mask are closed.
    void SetOutputMask(std::uint32_t mask);

    // Command 0x81: the key's flags byte (bit 7 muted); 0xFFF sets all keys.
    void SetKeyFlags(int key, std::uint8_t flags);
    // Command 0x82: the key's transposition in semitones; key 0xFFF sets
    // the general transposition that is added to every key's own.
    void SetTransposition(int key, int semitones);
    // Commands 0x83 and 0x84: the left or the right volume of a port.
    void SetPortVolume(int port, bool left, bool right, int volume);
    // Command 0x85: the port's general volume, which sets both sides of a
    // port whose device has no side volumes; a device that has them keeps
    // the sides 0x83 and 0x84 gave it.
    void SetGeneralPortVolume(int port, int volume);
    // Whether the port's device has side volumes (false for a port that
    // is not there).
    bool HasSideVolumes(int port) const;
    // Command 0x86: all sound off and controllers reset on every channel of
    // every open port. Programs, volumes and pans stay as they are.
    void ResetOutputs();
    // Command 0x98: key flags, transpositions and port volumes to their
    // defaults.
    void RestoreDefaults();
    // Command 0x9C: the state of key `from` (flags, transposition, sounding
    // notes) moves to key `to`; `from` takes the defaults.
    void MoveKey(int from, int to);

    // Sounds or ends one note at once (the drum set's preview), through the
    // key's state.
    void StartNote(int port, int channel, int note, int velocity);
    void StopNote(int port, int channel, int note);

    bool IsOpen(int port) const;
    std::uint8_t GetKeyFlags(int key) const;
    int GetTransposition(int key) const;
    int GetGeneralTransposition() const { return m_nGeneralTransposition; }
    int GetPortVolume(int port, bool right) const;
    // How many ports have a device, counting from port 0 up to the last one
    // that has.
    int CountPorts() const;
    // The device name of a port; empty without a device.
    std::string PortName(int port) const;
    // Why the port's device did not open; empty when it did.
    std::string PortError(int port) const;

private:
    struct KeyState {
        std::uint8_t bFlags = 0;
        std::int8_t nTransposition = 0;
        // The note each incoming note number sounds as; -1 when silent.
        std::array<std::int8_t, 128> anSounding;
        KeyState() { anSounding.fill(-1); }
    };

    // Passes a channel message through its key's state and sends it;
    // `played` limits it to the ports sound is enabled on.
    void SendThroughKey(std::uint32_t word, bool played);
    // Gives the port's device its volumes.
    void TellVolume(int port);
    // Sends `message` to `port`, opening it first when `open` allows.
    void Deliver(int port, std::uint32_t message, bool open);
    bool Opens(int port);
    void Close(int port);
    // Note-offs for every note sounding on the keys of `port`.
    void Silence(int port);

    TimerOutputPorts m_aPorts;
    std::array<bool, kTimerPorts> m_abOpen{};
    std::array<KeyState, kTimerKeys> m_aKeys;
    std::array<std::array<int, 2>, kTimerPorts> m_anPortVolumes;
    std::uint32_t m_dwOutputMask = 0xFFFFFFFF;
    std::uint32_t m_dwSoundMask = 0;
    int m_nGeneralTransposition = 0;
};

} // namespace platform
