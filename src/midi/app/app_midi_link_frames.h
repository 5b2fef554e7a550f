#pragma once
// The binding table in the program: a bound MIDI document works through the
// timer library, the main frame (where the library's messages go) and the
// save dialog; the MIDI template's texts name documents; the MIDI Devices
// dialog and the wait cursor are the program's own; a preview note ends on
// the event loop's timer. The score document a binding mirrors is looked
// up among the score template's documents, and free-standing MIDI
// documents made through the table are kept here until they are removed.

#include "midi/conversion/midi_link_table.h"

#include <map>
#include <memory>

class CBoundScoreDocument;
class CQtSaveFileDialog;

class CAppMidiLinkFrames : public IMidiLinkFrames
{
public:
    CAppMidiLinkFrames();
    ~CAppMidiLinkFrames() override;
    CAppMidiLinkFrames(const CAppMidiLinkFrames&) = delete;
    CAppMidiLinkFrames& operator=(const CAppMidiLinkFrames&) = delete;

    bool HasMainFrame() const override;
    MidDocServices DocumentServices() override;
    std::string TemplateFilter(int kind) const override;
    std::string DefaultTitle() const override;
    std::optional<MidiDevicesChoice> AskMidiDevices(CMidDoc& document) override;
    void RunInstrumentDialog(CMidDoc& document, int track, int channel) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    IBoundScore* BoundScore(ScoreHeader* header) override;
    void ReleaseBoundScore(ScoreHeader* header) override;
    void StopNoteLater(int port, int channel, int note, int delayMs) override;
    // The MIDI-to-notation conversion of the song into the new score.
    int MidiToNotation(ScoreHeader* header, CScore* score, CMidDoc& source, bool& empty) override;
    // The main frame's status bar says that the drums were left out.
    void ReportDrumChannelLeftOut() override;

    // Closes the free-standing documents kept here.
    void RemoveFreeStanding();

private:
    std::unique_ptr<CQtSaveFileDialog> m_pSaveDialog;
    std::map<ScoreHeader*, std::unique_ptr<CBoundScoreDocument>> m_aBoundScores;
};
