#pragma once
// What a score document's opening, saving and auto-save ask of the program:
// "DirSaveEMF", the Application flags, the run mode, the Save As dialog
// through IUserDialogs, the saving questions, the editor's mode bits, the
// document's path and recent files, and after each backup
// "LastAutoSavedFile" (stored at once) and "Backup copy created" in the
// status bar's first pane; a backup that fails is said once through the
// program's backup notice.

#include "vovdoc/auto_save.h"
#include "vovdoc/doc_open_save.h"

class CBackupNotice;
class CDocument;
class IUserDialogs;

class CScoreFileHost final : public IScoreFileHost, public IAutoSaveHost
{
public:
    // `modeFlags`, `dialogs` and `backups` may be null (no run mode; Save As
    // cancels; failed backups are only logged).
    CScoreFileHost(CDocument& document, const std::uint32_t* modeFlags, IUserDialogs* dialogs,
                   CBackupNotice* backups = nullptr);

    std::string SaveFolder() const override;
    void SetSaveFolder(const std::string& folder) override;
    std::uint32_t AppFlags() const override;
    void SetAppFlag(std::uint32_t bit, bool on) override;
    bool OpeningForCdWriter() const override;
    std::optional<SaveAsChoice> ChooseSaveAs(const SaveAsRequest& request) override;
    ArticulationAnswer AskArticulations(bool& dontAsk) override;
    NiffWarningAnswer AskNiffExportWarning(bool& dontShow) override;
    void ShowErrorCheck(CEMFDoc& doc) override;
    int EditMode() const override;
    void SetEditorModeBits(std::uint32_t mask, std::uint32_t bits) override;
    std::string Title() const override;
    void SetPathName(const std::string& path) override;
    // The exporter installed at start-up; null until then.
    INiffExporter* NiffExporter() override { return GetNiffExporter(); }

    void OnAutoSaved(const std::string& documentPath) override;
    void OnAutoSaveFailed(const std::string& folder, const std::string& reason) override;

private:
    void showStatus(int textId) const;

    CDocument& m_Document;
    const std::uint32_t* m_pModeFlags;
    IUserDialogs* m_pDialogs;
    CBackupNotice* m_pBackups;
};
