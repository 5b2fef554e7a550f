#pragma once
// Dialog 178 "MIDI To VOV": the options of a MIDI-to-notation conversion.
// Quantization (None, the NoteOn and NoteOff/NoteDuration grids, how note
// ends are taken and lengths rounded), Staff Voicing (maximum voices, Smooth
// Voices, Divide by Beats, By MIDI Channel) and Density (measures per
// system, systems per page). The grid handlers keep the two grids of one
// kind (both triplet or both plain) with the duration grid never finer than
// the onset grid; they call each other through the combos' signals until
// neither changes a selection.

#include "midi/notation/midi_to_vov_options.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

class CMidiToVovDlg : public QDialog
{
public:
    static constexpr int kDialogId = 178;

    explicit CMidiToVovDlg(QWidget* parent);

    // The start-up of every showing over the caller's presets.
    void Start(const MidiToVovOptions& presets);
    // The controls' values (what OK hands back).
    MidiToVovOptions GetChoice() const;

    QCheckBox* NoneBox() const { return m_pNone; }
    QCheckBox* TupletsBox() const { return m_pTuplets; }
    QCheckBox* ByChannelBox() const { return m_pByChannel; }
    QCheckBox* DivideByBeatsBox() const { return m_pDivideByBeats; }
    QCheckBox* SmoothVoicesBox() const { return m_pSmoothVoices; }
    QComboBox* OnsetCombo() const { return m_pOnset; }
    QComboBox* DurationCombo() const { return m_pDuration; }
    QComboBox* MaxVoicesCombo() const { return m_pMaxVoices; }
    QComboBox* MeasuresPerSystemCombo() const { return m_pMeasures; }
    QComboBox* SystemsPerPageCombo() const { return m_pSystems; }
    QLabel* DurationLabel() const { return m_pDurationLabel; }
    QLabel* OnsetLabel() const { return m_pOnsetLabel; }
    QRadioButton* NoteOffButton() const { return m_pNoteOff; }
    QRadioButton* NoteDurationButton() const { return m_pNoteDuration; }
    QRadioButton* ShortenButton() const { return m_pShorten; }
    QRadioButton* LengthenButton() const { return m_pLengthen; }
    QRadioButton* JustifyButton() const { return m_pJustify; }

private:
    void OnNone();
    void OnEndMode();
    void OnOnsetChanged(int index);
    void OnDurationChanged(int index);

    MidiToVovOptions m_Choice;
    QCheckBox* m_pNone;
    QCheckBox* m_pTuplets;
    QCheckBox* m_pByChannel;
    QCheckBox* m_pDivideByBeats;
    QCheckBox* m_pSmoothVoices;
    QLabel* m_pOnsetLabel;
    QLabel* m_pDurationLabel;
    QComboBox* m_pOnset;
    QComboBox* m_pDuration;
    QComboBox* m_pMaxVoices;
    QComboBox* m_pMeasures;
    QComboBox* m_pSystems;
    QRadioButton* m_pNoteOff;
    QRadioButton* m_pNoteDuration;
    QRadioButton* m_pShorten;
    QRadioButton* m_pLengthen;
    QRadioButton* m_pJustify;
};

// The dialog as the conversion's seam: one dialog object, shown modally
// over the main window at every pass.
class CQtMidiToVovDialog : public IMidiToVovDialog
{
public:
    bool DoModal(MidiToVovOptions& options) override;
};
