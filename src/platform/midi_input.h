#pragma once
// The system's MIDI input devices: listed by number, opened with a callback,
// started and stopped, closed. Once started, a device calls its callback on
// the device's own thread (never the UI thread) for every message it
// receives, until it is stopped; once Close returns, never again.

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

// What a callback is told.
enum class MidiInMessage {
    Open,     // the device opened
    Close,    // the device closed
    Data,     // a short message: param1 the message (status in bits 0..7,
              // data 1 in bits 8..15, data 2 in bits 16..23), param2 the time
              // in ms since the device started
    LongData, // a system exclusive message (not passed on)
    Error,    // a malformed message
    MoreData, // a short message that arrived while the callback was busy
};

// device, message, the instance given to Open, and two parameters.
using MidiInCallback = void (*)(int device, MidiInMessage message, void* instance,
                                std::uint32_t param1, std::uint32_t param2);

enum class MidiInError {
    None,
    Busy,   // another program holds the device
    Failed, // any other failure; the text says why
};

struct MidiInResult {
    MidiInError eError = MidiInError::None;
    std::string strText; // the device's own words for a failure
    bool Ok() const { return eError == MidiInError::None; }
};

class IMidiInputs
{
public:
    virtual ~IMidiInputs() = default;
    // The names of the input devices present, device 0 first.
    virtual std::vector<std::string> List() = 0;
    // Opens device `device` of the last List with `callback`.
    virtual MidiInResult Open(int device, MidiInCallback callback, void* instance) = 0;
    virtual MidiInResult Start(int device) = 0;
    virtual MidiInResult Stop(int device) = 0;
    virtual MidiInResult Close(int device) = 0;
};

} // namespace platform
