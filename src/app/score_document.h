#pragma once
// CScoreDocument: the score template's document, the framework's side of
// the score model CEMFDoc: opening a score file, the new-document step that
// the application's mode bits steer, and the question to save changes.

#include "app/document.h"
#include "app/page_image_dialogs.h"
#include "app/score_windows.h"
#include "app/score_file_host.h"
#include "vovdoc/emf_doc.h"

#include <cstdint>
#include <string>

class CScoreView;
class IScoreHost;
class IUserDialogs;

// What a score document reads of the application when it starts.
struct ScoreDocumentContext {
    std::uint32_t* pModeFlags = nullptr;    // the run-time mode word
    const std::string* pScanFile = nullptr; // the scan file to recognise
    const std::string* pNiffPath = nullptr; // the NIFF file to import
    IUserDialogs* pDialogs = nullptr;       // for Save As
    CBackupNotice* pBackupNotice = nullptr; // backups that fail, said once
};

class CScoreDocument : public CDocument
{
public:
    CScoreDocument(CDocTemplate& docTemplate, const ScoreDocumentContext& context);
    // The views let go of the score while the document is still whole: a
    // drag under way in one ends on the score, not after it.
    ~CScoreDocument() override;

    CEMFDoc& GetModel() { return m_Model; }
    // The document's notation windows.
    CScoreWindows& Windows() { return m_Windows; }
    // Whether another notation window may open (fewer than two are open).
    bool CanOpenWindow();
    // A new notation window on the main frame, showing the score where
    // cursor 0 stands; null when none may open.
    CScoreView* OpenWindow();

    bool IsModified() const override { return m_Model.IsModified(); }
    void SetModifiedFlag(bool modified) override { m_Model.SetModifiedFlag(modified); }

    // The new-document step: the mode bits, in the order convert a MIDI
    // document (0x2), recognise the scan file (0x1), build from the visible
    // staves (0x10), refuse (0x2000), import a NIFF file (0x8000), and with
    // none of them the New Document dialog. The bits 0xA033 are cleared
    // whatever the outcome.
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    // A score whose bound MIDI document alone was changed gives that
    // document its part settings again; the last score document to close
    // keeps the palettes' places and hides them (the first one to open
    // shows them again).
    void OnCloseDocument() override;
    // While the score's file is read or written or its MIDI converted (their
    // progress lets events run), every command of the document is refused
    // and shown disabled; a Close that comes meanwhile is carried out once
    // the work is over.
    bool OnCmdMsg(int id, CCmdUI* ui) override;

protected:
    // Saves the score, through Save As when it has no file yet.
    bool SaveForClose() override;

private:
    bool runNewDocumentStep(std::uint32_t modes);
    // Routes File > Close again after a moment, while the document is busy.
    void closeWhenFree();
    // The document's own commands (score_document_commands.cpp).
    void registerDocumentCommands();
    void undoOrRedo(bool undo);
    void updateAllScoreViews(int hint);
    // The edit-mode commands and keys (score_document_modes.cpp).
    void registerModeCommands();
    void selectMode(std::uint32_t mode);
    void toggleMode(std::uint32_t mode);
    void toggleKeyTool(int tool);
    // After every mode command: Edit Shape's hold on the score follows the
    // mode and the current tool.
    void afterModeChange();
    // The structural commands (score_document_structure.cpp).
    void registerStructureCommands();
    void insertSystem(bool below);
    // Edit > System Manager...; Apply to New starts File > New VOV.
    void systemManager();
    // Playback > Refresh MIDI (score_document_midi.cpp).
    void registerMidiCommands();
    // Swap Stems, Flip Stem and Beam Notes on a selection, Default Voices
    // and the voice items (score_document_stems.cpp).
    void registerStemCommands();
    // Starting Measure, Unify Signatures and the commands posted after a
    // recognition (score_document_score_wide.cpp).
    void registerScoreWideCommands();
    // Runs the worker over the selected stems in one edit, kept when the
    // worker counts a change and put back otherwise; false when no stem is
    // selected.
    bool runOnSelectedStems(int (*worker)(CScore&, int), int value);
    bool hasSelectedStems();

    CScoreWindows m_Windows{*this};
    CEMFDoc m_Model;
    ScoreDocumentContext m_Context;
    CScoreFileHost m_FileHost;
    CPageImageDialogs m_PageImageDialogs;
};

// The open score document whose model is `model`; null when none is.
CScoreDocument* FindScoreDocument(CEMFDoc& model);
