#pragma once
// CMidiDocument: the MIDI template's document, the framework's side of the
// MIDI document model CMidDoc: opening a MIDI file, a new song, the
// question to save changes, and the document's own commands (Save, Save
// As, Midi Devices, play or pause, Refresh MIDI). It shows through the
// console, the play bar and the MIDI menu; its view and frame stay hidden
// (invis_view.h).

#include "app/document.h"
#include "midi/playback/mid_doc.h"

class QWidget;

// Command ids of the MIDI document and its hidden view.
enum MidiCommandId : int {
    kCmdRealtimePlay = 22439,
    kCmdRealtimeStop = 22440,
    kCmdRewind = 22441,
    kCmdPlayRange = 32881,
    kCmdMidiDevices = 22433,
    kCmdInstrumentSettings = 22468,
    kCmdPlayPause = 32922,
    kCmdConsole = 32872,
    kCmdRefreshMidi = 32937,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
};

class CMidiDocument : public CDocument
{
public:
    // `dialogParent` owns the dialogs the commands show (the main window).
    CMidiDocument(CDocTemplate& docTemplate, const MidDocServices& services,
                  QWidget* dialogParent);

    CMidDoc& GetModel() { return m_Model; }

    bool IsModified() const override { return m_Model.IsModified(); }
    void SetModifiedFlag(bool modified) override { m_Model.SetModifiedFlag(modified); }
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    // Makes the model current before the command goes on.
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // The console of a MIDI file that no score mirrors was hidden for good:
    // the song becomes a score (Convert MIDI to VOV) and this document then
    // closes through the question about its unsaved changes, so that an
    // edit is never thrown away unasked; Cancel keeps it open. False when
    // it stays open (the document is gone when it returns true).
    bool ConvertToScore();

protected:
    // Saves the song, through Save As when it has no file.
    bool SaveForClose() override;

private:
    void OnMidiDevices();

    CMidDoc m_Model;
    QWidget* m_pDialogParent;
};
