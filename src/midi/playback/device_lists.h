#pragma once
// The lists of MIDI devices the user chooses from, without widgets: the
// enabled devices in order (the console's device combo boxes, the score
// side's port numbers) and the selection rules of the MIDI Devices dialog.
//
// Output devices are the timer library's ports (0 the built-in
// synthesizer, 1.. the ALSA sequencer's outputs), input devices the
// sequencer's inputs; the enabled masks are the process's mask bytes
// (midi_device_masks.h), so only devices 0..7 count.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The names of the input devices; the MIDI side fills them at start-up.
const std::vector<std::string>& GetMidiInputDevices();
void SetMidiInputDevices(std::vector<std::string> names);
// The output ports present (the device table's count) or the inputs.
int CountMidiDevices(bool inputs);

// The device number of the `k`-th enabled device (from 0) in `mask`, among
// the first `count` devices; with too few enabled, the last enabled one; 0
// when none is enabled.
int NthEnabledDevice(int k, std::uint8_t mask, int count);
// How many enabled devices lie in 0..`n`, minus 1, at least 0: the place of
// `n` among the enabled devices when it is one. 0 when `n` lies beyond the
// devices or none is enabled.
int EnabledIndex(int n, std::uint8_t mask, int count);
// The same over the process's devices and mask bytes.
int GetNthEnabledDevice(int k, bool inputs);
int GetEnabledIndex(int n, bool inputs);

// The output list of the MIDI Devices dialog after the selection changed:
// item 0 (the built-in synthesizer) is chosen when nothing is, and alone
// when it is chosen with others.
void FixOutputSelection(std::vector<bool>& selected);

// What a device combo box lists: (label, device number) in order; "All
// devices" (number 255) first when `allAllowed` and more than one device
// is enabled. Labels by `labelMode`: 0 the number, 1 a letter from "A", 2
// the device's name. Empty when no device is present or enabled.
inline constexpr int kAllDevices = 255;
std::vector<std::pair<std::string, int>> MidiDeviceComboItems(
    const std::vector<std::string>& names, std::uint8_t mask, bool allAllowed, int labelMode);
