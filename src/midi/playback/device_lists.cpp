/*
 * Turns a mask byte, one bit for each device, and a device count into lists, counts and positions.
 * The functions that take a mask work on their arguments alone; GetNthEnabledDevice and
 * GetEnabledIndex feed them the current mask byte and CountMidiDevices. The input names are held
 * here and replaced as a whole, while the output count is read from the device table at each call.
 */
#include "midi/playback/device_lists.h"

#include "midi/playback/midi_device_masks.h"
#include "midi/playback/output_device_table.h"
#include "platform/string_table.h"

#include <algorithm>

namespace
{

constexpr int kIdsAllDevices = 24658;
// The mask bytes hold eight devices.
constexpr int kMaskDevices = 8;

std::vector<std::string>& inputDevices()
{
    static std::vector<std::string> names;
    return names;
}

bool enabled(std::uint8_t mask, int device)
{
    // The bound is tested first, so a device from 8 up reads as disabled and the mask is never
    // shifted that far.
    return device < kMaskDevices && ((mask >> device) & 1) != 0;
}

} // namespace

const std::vector<std::string>& GetMidiInputDevices()
{
    return inputDevices();
}

void SetMidiInputDevices(std::vector<std::string> names)
{
    inputDevices() = std::move(names);
}

int CountMidiDevices(bool inputs)
{
    return inputs ? static_cast<int>(inputDevices().size()) : GetOutputDeviceTable().nCount;
}

// Mask 0x0A enables devices 1 and 3: with count 4, k = 0 gives 1, k = 1 gives 3, and k = 5 runs
// out and gives 3.
int NthEnabledDevice(int k, std::uint8_t mask, int count)
{
    int last = 0;
    for (int device = 0; device < count; ++device) {
        if (!enabled(mask, device))
            continue;
        last = device;
        if (k-- == 0)
            return device;
    }
    return last;
}

// With mask 0x0A and count 4, n = 3 gives 1; n = 2, itself disabled, gives 0, so a result of 0
// does not prove that n is enabled.
int EnabledIndex(int n, std::uint8_t mask, int count)
{
    if (mask == 0 || n >= count)
        return 0;
    int enabledCount = 0;
    for (int device = 0; device <= n; ++device) {
        if (enabled(mask, device))
            ++enabledCount;
    }
    return std::max(enabledCount - 1, 0);
}

int GetNthEnabledDevice(int k, bool inputs)
{
    return NthEnabledDevice(k, inputs ? GetInputMaskByte() : GetOutputMaskByte(),
                            CountMidiDevices(inputs));
}

int GetEnabledIndex(int n, bool inputs)
{
    return EnabledIndex(n, inputs ? GetInputMaskByte() : GetOutputMaskByte(),
                        CountMidiDevices(inputs));
}

void FixOutputSelection(std::vector<bool>& selected)
{
    if (selected.empty())
        return;
    const auto chosen = std::count(selected.begin(), selected.end(), true);
    if (chosen == 0) {
        selected[0] = true;
        return;
    }
    // Several devices may stay chosen together as long as item 0 is not among them.
    if (chosen > 1 && selected[0])
        std::fill(selected.begin() + 1, selected.end(), false);
}

std::vector<std::pair<std::string, int>> MidiDeviceComboItems(
    const std::vector<std::string>& names, std::uint8_t mask, bool allAllowed, int labelMode)
{
    std::vector<std::pair<std::string, int>> items;
    const int count = static_cast<int>(names.size());
    if (count == 0 || mask == 0)
        return items;
    std::vector<int> devices;
    for (int device = 0; device < count; ++device) {
        if (enabled(mask, device))
            devices.push_back(device);
    }
    // Mask 0x05 with three names and letter labels gives "All devices" 255, "A" 0 and "C" 2:
    // letters follow the device number, not the row.
    if (allAllowed && devices.size() > 1)
        items.emplace_back(std::string(platform::LoadString(kIdsAllDevices)), kAllDevices);
    for (int device : devices) {
        std::string label;
        if (labelMode == 0)
            label = std::to_string(device);
        else if (labelMode == 1)
            label = std::string(1, static_cast<char>('A' + device));
        else
            label = names[static_cast<std::size_t>(device)];
        items.emplace_back(std::move(label), device);
    }
    return items;
}
