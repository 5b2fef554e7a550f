#pragma once
// CMidiDeviceCombo: a drop-down list of the enabled MIDI devices (output
// ports or inputs) for the console and the instrument settings, each item
// carrying its device number; "All devices" (255) comes first when allowed
// and more than one device is enabled.

#include "midi/playback/midi_edit_combo.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The items a list of the process's devices holds: (label, device number),
// as CMidiDeviceCombo lists them.
std::vector<std::pair<std::string, int>> MidiDeviceItems(bool inputs, bool allAllowed,
                                                         int labelMode);

class CMidiDeviceCombo : public CMidiEditCombo
{
public:
    explicit CMidiDeviceCombo(QWidget* parent);

    // Fills the list of the process's devices, selecting `selected`; the
    // list shows only while `visible`.
    void Create(int selected, bool inputs, bool allAllowed, bool visible);
    // Lists the devices again. True when one was added.
    bool Fill();
    // The list over given device names and enabled mask (tests, and the
    // console's own lists).
    bool FillFrom(const std::vector<std::string>& names, std::uint8_t mask);
    // The device number of the item chosen; -1 when the list is empty.
    int GetSelectedDevice() const;
    // Chooses the item of device `device`; false when there is none.
    bool SelectDevice(int device);

    // 0 the number, 1 a letter from "A" (the start), 2 the name.
    int m_nLabelMode = 1;

private:
    bool fillItems(const std::vector<std::pair<std::string, int>>& items);

    int m_nSelected = 0;
    bool m_bInputs = false;
    bool m_bAllAllowed = false;
};
