/*
 * Moves the device masks between the settings and a copy held by the process. Reading and writing
 * the settings handle the full masks and do not touch the copy, so a caller that wants new masks
 * to take effect in the process also has to call SetMaskBytes.
 */
#include "midi/playback/midi_device_masks.h"

#include "platform/settings_store.h"

namespace
{

constexpr const char* kSection = "Midi Devs";
constexpr const char* kInputsKey = "InpDevs";
constexpr const char* kOutputsKey = "OutDevs";

// Made on first use; until SetMaskBytes runs, both masks are the struct's default of 1.
MidiDeviceMasks& maskBytes()
{
    static MidiDeviceMasks masks;
    return masks;
}

} // namespace

MidiDeviceMasks ReadMidiDeviceMasks()
{
    MidiDeviceMasks masks;
    masks.dwInputs = static_cast<std::uint32_t>(platform::GetProfileInt(kSection, kInputsKey, 1));
    masks.dwOutputs = static_cast<std::uint32_t>(platform::GetProfileInt(kSection, kOutputsKey, 1));
    return masks;
}

bool WriteMidiDeviceMasks(const MidiDeviceMasks& masks)
{
    // Lives until both writes are done. The second value is not written when the first write
    // fails.
    const platform::CSettingsBatch batch;
    return platform::WriteProfileInt(kSection, kInputsKey, static_cast<int>(masks.dwInputs)) &&
           platform::WriteProfileInt(kSection, kOutputsKey, static_cast<int>(masks.dwOutputs));
}

std::uint32_t PlayerOutputMask(std::uint32_t stored)
{
    // For example, 0 and 5 (bits 0 and 2) both give 1, while 6 (bits 1 and 2) stays 6.
    return stored == 0 || (stored & 1) != 0 ? 1 : stored;
}

std::uint8_t GetInputMaskByte()
{
    return static_cast<std::uint8_t>(maskBytes().dwInputs);
}

std::uint8_t GetOutputMaskByte()
{
    return static_cast<std::uint8_t>(maskBytes().dwOutputs);
}

void SetMaskBytes(const MidiDeviceMasks& masks)
{
    maskBytes() = {masks.dwInputs & 0xFF, masks.dwOutputs & 0xFF};
}
