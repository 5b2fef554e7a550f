#pragma once
// Dialog 20602 "Midi devices": which input devices and output ports are
// enabled. The input list names the sequencer's inputs (up to 32), the
// output list the built-in synthesizer (device 0) and then the sequencer's
// outputs; both allow several choices, and the output list keeps the
// synthesizer alone when it is chosen with others, and chooses it when
// nothing is. The caller stores the answer (CMidDoc::OnMidiDevices).

#include "midi/playback/mid_doc.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QListWidget;

struct MidiDevicesStart {
    std::vector<std::string> aInputs;
    // Output port names from port 0 (the built-in synthesizer).
    std::vector<std::string> aOutputs;
    MidiDevicesChoice masks;
};

class CMidiDevicesDlg : public QDialog
{
public:
    static constexpr int kDialogId = 20602;
    static constexpr int kMaxDevices = 32;

    CMidiDevicesDlg(const MidiDevicesStart& start, QWidget* parent);
    // The masks of the items chosen.
    MidiDevicesChoice GetChoice() const;

    QListWidget* InputList() const { return m_pInputs; }
    QListWidget* OutputList() const { return m_pOutputs; }

private:
    void OnOutputSelectionChanged();

    QListWidget* m_pInputs;
    QListWidget* m_pOutputs;
    bool m_bFixing = false;
};

// Shows the dialog over the process's devices, starting from the document's
// masks; the choice, none when it was cancelled. The caller stores it.
std::optional<MidiDevicesChoice> AskMidiDevices(const CMidDoc& document, QWidget* parent);
