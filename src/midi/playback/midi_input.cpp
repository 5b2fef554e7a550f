/*
 * Opens and closes the MIDI inputs chosen by a bit mask and passes what they receive to MIDI thru.
 * One static state holds the device interface, the mask and the flags of the devices that did
 * open. The callback uses none of that state: it picks out the short messages, drops active
 * sensing and forwards the rest while the thru flag is set.
 */
#include "midi/playback/midi_input.h"

#include "app/app_flags.h"
#include "midi/playback/midi_thru.h"
#include "platform/message_box.h"


namespace
{

constexpr int kInputDevices = 16;
constexpr std::uint32_t kActiveSensing = 0xFE;
// "Can't connect to MIDI device. ..." (another program holds it).
constexpr int IDS_MIDI_DEVICE_BUSY = 63006;
// "%1": the device's own words.
constexpr int IDS_DEVICE_TEXT = 49109;

struct InputState {
    platform::IMidiInputs* pInputs = nullptr;
    std::uint32_t dwOpenMask = 0;
    // Whether a device's bit stands for a device that is open (a bit of the
    // mask may stand for no device: beyond 15, or not opened).
    bool abOpen[kInputDevices] = {};
};

InputState& inputState()
{
    static InputState s_State;
    return s_State;
}

// Shows a device's failure; true when there was one.
bool reported(const platform::MidiInResult& result)
{
    if (result.Ok())
        return false;
    platform::Message message;
    message.icon = platform::MsgIcon::Error;
    if (result.eError == platform::MidiInError::Busy) {
        message.textId = IDS_MIDI_DEVICE_BUSY;
    } else {
        message.textId = IDS_DEVICE_TEXT;
        message.args = {result.strText};
    }
    platform::ShowMessage(message);
    return true;
}

} // namespace

platform::IMidiInputs* SetMidiInputs(platform::IMidiInputs* inputs)
{
    platform::IMidiInputs* previous = inputState().pInputs;
    inputState().pInputs = inputs;
    return previous;
}

int CountMidiInputs()
{
    return inputState().pInputs != nullptr ? static_cast<int>(inputState().pInputs->List().size()) : 0;
}

void OpenMidiInputs(std::uint32_t mask)
{
    InputState& s = inputState();
    if (mask == s.dwOpenMask)
        return;
    if (s.dwOpenMask != 0)
        CloseMidiInputs();
    // The target is published before a device starts, because messages may reach the callback as
    // soon as one runs.
    PublishMidiThruTarget();
    s.dwOpenMask = mask;
    for (int i = 0; i < kInputDevices; ++i) {
        const std::uint32_t bit = 1U << i;
        if ((mask & bit) == 0)
            continue;
        // Without an interface the bit is cleared and no message is shown. Mask 0x5 with device 2
        // busy ends as 0x1, so asking for 0x5 again differs from the open mask and tries anew.
        if (s.pInputs == nullptr ||
            reported(s.pInputs->Open(i, MidiInCallback, nullptr))) {
            s.dwOpenMask &= ~bit;
            continue;
        }
        s.abOpen[i] = true;
        // A failed start is shown, but the device is open by now and keeps its bit, so that
        // closing still reaches it.
        reported(s.pInputs->Start(i));
    }
}

void CloseMidiInputs()
{
    InputState& s = inputState();
    for (int i = 0; i < kInputDevices; ++i) {
        const std::uint32_t bit = 1U << i;
        if ((s.dwOpenMask & bit) == 0)
            continue;
        if (!s.abOpen[i]) {
            s.dwOpenMask &= ~bit;
            continue;
        }
        const bool stopped = !reported(s.pInputs->Stop(i));
        // Close is tried only after a successful Stop. If either fails, both the flag and the bit
        // stay, and a later call tries this device again.
        const bool closed = stopped && !reported(s.pInputs->Close(i));
        if (!closed)
            continue;
        s.abOpen[i] = false;
        s.dwOpenMask &= ~bit;
    }
}

std::uint32_t GetOpenMidiInputs()
{
    return inputState().dwOpenMask;
}

void MidiInCallback(int /*device*/, platform::MidiInMessage message, void* /*instance*/,
                    std::uint32_t param1, std::uint32_t param2)
{
    if (message == platform::MidiInMessage::Data || message == platform::MidiInMessage::MoreData)
        OnMidiInData(message, param1, param2);
}

void OnMidiInData(platform::MidiInMessage /*message*/, std::uint32_t data, std::uint32_t /*time*/)
{
    if (data == kActiveSensing)
        return;
    if (IsMidiThruOn())
        MidiThru(data);
}

bool IsMidiThruOn()
{
    return TestAppFlag(kAppFlagMidiThru);
}
