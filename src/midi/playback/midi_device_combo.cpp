/*
 * Fills a drop-down list with MIDI inputs or output ports and tracks the choice by device number,
 * not by row. Create stores the options and fills the list; Fill takes names and mask from the
 * process, FillFrom from its caller, and both end in fillItems. Rows and device numbers can
 * differ, so lookups go through the number stored as each item's data.
 */
#include "midi/playback/midi_device_combo.h"

#include "midi/playback/device_lists.h"
#include "midi/playback/midi_device_masks.h"
#include "midi/playback/output_device_table.h"

CMidiDeviceCombo::CMidiDeviceCombo(QWidget* parent) : CMidiEditCombo(parent) {}

void CMidiDeviceCombo::Create(int selected, bool inputs, bool allAllowed, bool visible)
{
    m_nSelected = selected;
    m_bInputs = inputs;
    m_bAllAllowed = allAllowed;
    Fill();
    setVisible(visible);
}

std::vector<std::pair<std::string, int>> MidiDeviceItems(bool inputs, bool allAllowed,
                                                         int labelMode)
{
    std::vector<std::string> names;
    if (inputs) {
        names = GetMidiInputDevices();
    } else {
        const MidiOutputTable& table = GetOutputDeviceTable();
        // Every port is added, enabled or not, so that a name's place in the vector stays its port
        // number.
        for (int port = 0; port < table.nCount; ++port)
            names.push_back(table.aRows[static_cast<std::size_t>(port)].strName);
    }
    return MidiDeviceComboItems(names, inputs ? GetInputMaskByte() : GetOutputMaskByte(),
                                allAllowed, labelMode);
}

bool CMidiDeviceCombo::Fill()
{
    return fillItems(MidiDeviceItems(m_bInputs, m_bAllAllowed, m_nLabelMode));
}

bool CMidiDeviceCombo::FillFrom(const std::vector<std::string>& names, std::uint8_t mask)
{
    return fillItems(MidiDeviceComboItems(names, mask, m_bAllAllowed, m_nLabelMode));
}

bool CMidiDeviceCombo::fillItems(const std::vector<std::pair<std::string, int>>& items)
{
    // Returns before clearing, so the old items stay when there is nothing to list.
    if (items.empty())
        return false;
    setUpdatesEnabled(false);
    clear();
    for (const auto& [label, device] : items)
        addItem(QString::fromStdString(label), device);
    // When the remembered device is not listed, the first row is shown but m_nSelected keeps its
    // number, so a later fill can choose that device again.
    if (!SelectDevice(m_nSelected))
        setCurrentIndex(0);
    setUpdatesEnabled(true);
    return true;
}

int CMidiDeviceCombo::GetSelectedDevice() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

bool CMidiDeviceCombo::SelectDevice(int device)
{
    const int index = findData(device);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    m_nSelected = device;
    return true;
}
