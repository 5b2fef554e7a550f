/*
 * Opens a score file into a CEMFDoc and saves it back, either as a score file or as a MIDI or NIFF
 * export. DoSave settles the target path and the document kind, then calls OnSaveDocument, which
 * branches on m_nDocKind, so the kind must be set first. A MIDI export returns false even after
 * the file is written, and DoSave passes that on without touching the document's path. Questions,
 * settings and the exporter come from the document's host, or from one shared default host when it
 * has none. Opening runs in stages on a fresh score, and a cancel between stages empties the
 * document again.
 */
#include "vovdoc/doc_open_save.h"

#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/progress.h"
#include "platform/string_table.h"
#include "platform/text_codepage.h"
#include "store/midi_link.h"
#include "store/object_ids.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/staff_tables.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace
{

// Answers for a document that no program hosts: nothing is asked, the
// remembered answers stand (articulations kept), nothing is exported.
class CDefaultScoreFileHost final : public IScoreFileHost
{
public:
    std::string SaveFolder() const override { return m_strFolder; }
    void SetSaveFolder(const std::string& folder) override { m_strFolder = folder; }
    std::uint32_t AppFlags() const override { return m_dwFlags; }
    void SetAppFlag(std::uint32_t bit, bool on) override { m_dwFlags = on ? m_dwFlags | bit : m_dwFlags & ~bit; }
    bool OpeningForCdWriter() const override { return false; }
    // DoSave takes an empty choice as Cancel, so a document without a path stays unsaved under
    // this host.
    std::optional<SaveAsChoice> ChooseSaveAs(const SaveAsRequest&) override { return std::nullopt; }
    ArticulationAnswer AskArticulations(bool&) override { return ArticulationAnswer::Leave; }
    NiffWarningAnswer AskNiffExportWarning(bool&) override { return NiffWarningAnswer::Cancel; }
    void ShowErrorCheck(CEMFDoc&) override {}
    int EditMode() const override { return 0; }
    void SetEditorModeBits(std::uint32_t, std::uint32_t) override {}
    std::string Title() const override { return {}; }
    void SetPathName(const std::string&) override {}
    // With null here OnSaveDocument stops at its unavailable warning and never gets as far as
    // AskNiffExportWarning.
    INiffExporter* NiffExporter() override { return nullptr; }

private:
    std::string m_strFolder;
    // The ask bit starts clear and the kept bit set, so a MIDI save asks nothing and writes the
    // articulations.
    std::uint32_t m_dwFlags = kFlagArticulationsKept;
};

constexpr int kEditModeVelocity = 2;
constexpr int kEditModeTempo = 3;

// The folder of `path` with its trailing separator; empty for none.
std::string folderWithSeparator(const std::string& path)
{
    // Appending an empty name is what makes std::filesystem add the trailing separator:
    // "scores/duo.vov" gives "scores/", while a bare "duo.vov" has no parent and gives an empty
    // string.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string() : (folder / "").string();
}

// `name` without its extension (from the last ".").
std::string withoutExtension(std::string name)
{
    // Only the last dot counts: "suite.v2.vov" becomes "suite.v2". A name without a dot comes back
    // unchanged.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

// The score's title as a file name: trimmed, in UTF-8, each path separator
// made a dash; empty when the score has no title.
std::string titleAsFileName(const ScoreContext& context)
{
    // The title sits in a fixed array that may be filled to its last byte without a terminator, so
    // the length is bounded by the array size.
    const std::string_view stored(context.m_szTitle,
                                  ::strnlen(context.m_szTitle, sizeof context.m_szTitle));
    std::string name = Cp1252ToUtf8(stored);
    // Replacing bytes after the conversion is sound because in UTF-8 the bytes of a multi-byte
    // character never equal "/" or "\".
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }, '-');
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The length counts both ends: for "  Duo " the first kept index is 2 and the last is 4, so 4
    // - 2 + 1 = 3 characters remain.
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// Ids are 16 bits wide; past the top they stay at 0xFFFF instead of wrapping to 0. Only the upper
// end is limited, so the argument must not be negative.
std::uint16_t clampId(int id)
{
    return static_cast<std::uint16_t>(std::min(id, 0xFFFF));
}

void showWarning(int textId, std::vector<std::string> args = {})
{
    platform::Message message;
    message.textId = textId;
    message.icon = platform::MsgIcon::Warning;
    message.args = std::move(args);
    platform::ShowMessage(message);
}

// Whether two paths name one file.
bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    // Equal text matches even before the file exists. Otherwise the file system decides, which
    // catches two spellings or links of one file; the error_code overload returns false instead of
    // throwing when a path cannot be examined.
    return !a.empty() && !b.empty() && (a == b || std::filesystem::equivalent(a, b, error));
}

} // namespace

std::string SaveAsPath(const std::string& chosen, int kind)
{
    using platform::kScoreFileExtension;
    using platform::PathOfFileType;
    switch (kind) {
    case kDocKindMidiFormat0:
    case kDocKindMidiFormat1:
        return PathOfFileType(chosen, {"mid", "midi"}, kScoreFileExtension);
    case kDocKindNiffFirst:
    case kDocKindNiffSecond:
    case kDocKindNiff:
        return PathOfFileType(chosen, {"nif"}, kScoreFileExtension);
    case kDocKindNiffFamily:
        // One file of the NIFF family may keep a NIFF file's name.
        return PathOfFileType(chosen, {"fin", "nif"}, kScoreFileExtension);
    default:
        return PathOfFileType(chosen, {kScoreFileExtension}, {});
    }
}

IScoreFileHost& DefaultScoreFileHost()
{
    // One object serves every document without a host, so a folder or flag set through one of them
    // is seen by the others.
    static CDefaultScoreFileHost host;
    return host;
}

int BracketingOfGroupBits(std::uint16_t groupBits)
{
    // The brace bit is tested first and wins when both bits are set. The command names do not
    // follow the bit names: the brace bit selects kBracketingGrandStaff, and the bracket bit
    // selects kBracketingBrace.
    if ((groupBits & kBraceGroup) != 0)
        return kBracketingGrandStaff;
    if ((groupBits & kBracketGroup) != 0)
        return kBracketingBrace;
    return kBracketingNone;
}

bool CEMFDoc::OnOpenDocument(const std::string& path)
{
    IScoreFileHost& host = m_pFileHost != nullptr ? *m_pFileHost : DefaultScoreFileHost();
    const CFileBusyScope busy(*this);
    // The document starts empty and unmodified, whatever it held.
    m_bModified = false;
    if (!CreateScore())
        return false;
    // The whole open runs under one progress display with Cancel, the steps
    // after the reading too: a score of millions of staves takes seconds to
    // register and to snapshot for undo. Cancel at any step leaves no
    // document; the file was only read.
    CProgressScope display(IDS_PROGRESS_LOADING_VOV, true);
    // Setting the progress to the position it already has moves nothing but still returns the
    // display's answer, where 0 means Cancel. The path and folder are cleared along with the
    // contents, so the document does not keep the name of a file it no longer holds.
    const auto cancelled = [this] {
        if (ProgressSetPos(ProgressGetPos()) != 0)
            return false;
        DeleteContents();
        m_strPathName.clear();
        m_strFolder.clear();
        return true;
    };
    // The drum track belongs to the document and not to the score, so CreateScore is not relied on
    // to empty it before ReadVov fills it.
    m_DrumTrack.DeleteAll();
    if (m_pScore->ReadVov(path, &m_DrumTrack) == 0) {
        DeleteContents();
        return false;
    }
    if (cancelled())
        return false;
    m_strPathName = path;
    m_strFolder = folderWithSeparator(path);
    host.SetSaveFolder(std::filesystem::path(path).parent_path().string());
    // Bad associations only bring a warning; the score still opens.
    if (!host.OpeningForCdWriter() && CheckImageAssociations() == 0)
        showWarning(IDS_INVALID_IMAGE_ASSOCIATIONS);

    // The file's group ids stay unique among the ids handed out from now on.
    const int next = m_pScore->m_nNextGroupId;
    m_pScore->m_nNextGroupId = clampId(next + 1);
    // With next = 10 and g_nNextObjId = 5, the object counter becomes 11 and the score's group
    // counter 12, so the two do not hand out the same number next. With g_nNextObjId = 20 it stays
    // at 20 and the group counter is 11.
    if (next > g_nNextObjId) {
        g_nNextObjId = clampId(next + 1);
        m_pScore->m_nNextGroupId = clampId(next + 2);
    }

    ScoreContext* context = m_pScore->GetContext();
    if (IMidiLink* link = GetMidiLink()) {
        // The staves read are registered with the new binding as staves made
        // in the editor are; a score without a binding registers nothing.
        const std::string title = std::filesystem::path(path).filename().string();
        // Registration depends on the rename succeeding; on a 0 result the score stays open
        // without its staves registered. The modified flag is cleared last, after the rebuild and
        // the port mapping have done their work on the MIDI data.
        if (link->RenameScore(m_pHeader, context, path, title) != 0) {
            const CCurrentScoreScope scope(m_pHeader);
            RegisterStavesWithMidiLink(context);
            link->RebuildMidi(context, 1, 256);
            link->RemapPorts(m_pHeader, context);
            link->SetMidiModifiedFlag(m_pHeader, context, false);
        }
    }

    if (cancelled())
        return false;
    // Reset before the walk, since one page with a nonempty name is enough to set it and no page
    // ever clears it.
    m_bHasPageImages = 0;
    forEachPage(0, [&](int, int) {
        const char* name = GetPageName(context, 0);
        if (name != nullptr && *name != '\0')
            m_bHasPageImages = 1;
    });
    // The walk over the pages used cursor 0, so it is put back and the first score part selected
    // before anything else relies on it.
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);

    // The baseline is taken after the ids, the MIDI registration and the cursor are settled, so
    // undo starts from the score as opened and not from a half-prepared one.
    InitUndoBaseline(m_pHeader);
    if (cancelled())
        return false;
    m_nBracketing = kBracketingNone;
    // Without a master table, or with an empty one, the command stays at kBracketingNone.
    if (const SystemStaffTable* master = GetStaffTable(context, 0); master != nullptr && master->m_nCount > 0)
        m_nBracketing = BracketingOfGroupBits(master->m_aEntries[0].m_wGroupBits);
    host.SetEditorModeBits(kOpenedScoreModeMask, kOpenedScoreModeBits);
    return true;
}

bool CEMFDoc::OnSaveDocument(const std::string& path)
{
    if (m_pScore == nullptr)
        return false;
    IScoreFileHost& host = m_pFileHost != nullptr ? *m_pFileHost : DefaultScoreFileHost();
    const CFileBusyScope busy(*this);
    const CCurrentScoreScope scope(m_pHeader);
    ScoreContext* context = m_pScore->GetContext();
    IMidiLink* link = GetMidiLink();

    switch (m_nDocKind) {
    case kDocKindMidiFormat0:
    case kDocKindMidiFormat1: {
        // Only a score with something to leave out has a choice to make.
        const bool articulations =
            link == nullptr || context == nullptr || link->HasPlayedArticulations(*context);
        if (articulations && (host.AppFlags() & kFlagAskArticulations) != 0) {
            bool dontAsk = false;
            const ArticulationAnswer answer = host.AskArticulations(dontAsk);
            // The answer is stored first and read back from the flag word below, so a fresh answer
            // and a remembered one take the same path. Remove clears the kept bit, which makes
            // leaveOut true.
            host.SetAppFlag(kFlagArticulationsKept, answer == ArticulationAnswer::Leave);
            if (dontAsk)
                host.SetAppFlag(kFlagAskArticulations, false);
        }
        if (link == nullptr)
            return false;
        const bool leaveOut = articulations && (host.AppFlags() & kFlagArticulationsKept) == 0;
        // The switch must be on before RebuildMidi, because the file is written from the MIDI data
        // that the rebuild produces.
        if (leaveOut)
            link->SetMidiWithoutArticulations(true);
        {
            const CCursorGuardSet cursors(m_pScore.get());
            link->RebuildMidi(context, 0, 256);
            // The last argument is 1 for kDocKindMidiFormat0 and 2 for kDocKindMidiFormat1, so
            // renumbering the document kinds would change what is passed here.
            link->SaveMidiFile(m_pHeader, context, path, m_nDocKind - 1);
            if (leaveOut) {
                // Leaving articulations out is meant for the file alone: the switch goes off
                // first, then a second rebuild brings them back into the score's MIDI data.
                link->SetMidiWithoutArticulations(false);
                link->RebuildMidi(context, 0, 256);
            }
        }
        // The score keeps its own file and modified state.
        return false;
    }
    case kDocKindNiffFirst:
    case kDocKindNiffSecond:
    case kDocKindNiff:
    case kDocKindNiffFamily: {
        INiffExporter* exporter = host.NiffExporter();
        if (exporter == nullptr) {
            showWarning(IDS_NIFF_UNAVAILABLE);
            return false;
        }
        // The single-file format leaves here, so it sees neither the notice about separate files
        // nor the export warning.
        if (m_nDocKind == kDocKindNiffFamily)
            return exporter->ExportFile(*this, path) == 0;
        if (const int parts = GetScorePartCount(context); parts > 1)
            showWarning(IDS_NIFF_SEPARATE_FILES, {std::to_string(parts)});
        if (m_nDocKind == kDocKindNiffSecond && (host.AppFlags() & kFlagNiffExportWarning) != 0) {
            bool dontShow = false;
            switch (host.AskNiffExportWarning(dontShow)) {
            case NiffWarningAnswer::ErrorCheck:
                host.ShowErrorCheck(*this);
                return false;
            case NiffWarningAnswer::Cancel:
                return false;
            case NiffWarningAnswer::Export:
                // The "don't show" box counts only together with Export; after Cancel or the error
                // check the warning appears again next time.
                if (dontShow)
                    host.SetAppFlag(kFlagNiffExportWarning, false);
                break;
            }
        }
        NiffVariantFlags flags;
        // The flags come out as all false for kDocKindNiffFirst, all true for kDocKindNiffSecond,
        // and only m_bFirst true for kDocKindNiff.
        flags.m_bFirst = m_nDocKind != kDocKindNiffFirst;
        flags.m_bSecond = flags.m_bThird = flags.m_bFourth = m_nDocKind == kDocKindNiffSecond;
        return exporter->ExportParts(*this, path, flags) == 0;
    }
    default:
        break;
    }

    const int editMode = host.EditMode();
    // In these two edit modes the controller windows are updated before WriteVov, so that whatever
    // the update changes in the score is part of the file.
    if (editMode == kEditModeVelocity || editMode == kEditModeTempo)
        m_pScore->UpdateControllerWindows(nullptr, 0, 0);
    if (m_pScore->WriteVov(path, &m_DrumTrack) == 0)
        return false;
    // Reached only after a successful write; a failed one returns above and leaves the document
    // marked as modified.
    SetModifiedFlag(false);
    if (link != nullptr)
        link->SetMidiModifiedFlag(m_pHeader, context, false);
    return true;
}

bool CEMFDoc::DoSave(const std::string& path, bool replace)
{
    if (IsFileBusy())
        return false;
    IScoreFileHost& host = m_pFileHost != nullptr ? *m_pFileHost : DefaultScoreFileHost();
    // An earlier Save As may have left a MIDI or NIFF kind behind. Without this reset, a plain
    // save to a known path would export in that format instead of writing the score.
    m_nDocKind = kDocKindVov;
    std::string target = path;
    if (target.empty()) {
        SaveAsRequest request;
        // The document's own file name comes before the proposed one: "scores/duo.vov" proposes
        // "duo". The fallbacks below apply only with `replace`; a copy of an unnamed score gets an
        // empty proposal.
        request.m_strFileName = withoutExtension(std::filesystem::path(
            m_strPathName.empty() ? m_strProposedName : m_strPathName).filename().string());
        // An untitled score is proposed under the title it shows on its
        // page; under the window's name ("VOV1") only when it has none.
        if (request.m_strFileName.empty() && replace && m_pScore != nullptr &&
            m_pScore->GetContext() != nullptr)
            request.m_strFileName = titleAsFileName(*m_pScore->GetContext());
        if (request.m_strFileName.empty() && replace)
            request.m_strFileName = withoutExtension(host.Title());
        request.m_strFolder = host.SaveFolder();
        const std::optional<SaveAsChoice> choice = host.ChooseSaveAs(request);
        if (!choice)
            return false;
        host.SetSaveFolder(std::filesystem::path(choice->m_strPath).parent_path().string());
        m_nDocKind = choice->m_nKind;
        target = SaveAsPath(choice->m_strPath, m_nDocKind);
        // When SaveAsPath has changed the name, the target is not the file the user picked in the
        // dialog, so replacing an existing file needs its own consent.
        if (target != choice->m_strPath && !platform::MayReplaceFile(target))
            return false;
        // Another format never goes over the score's own file: the score
        // would be lost for a copy that does not hold all of it.
        if (m_nDocKind != kDocKindVov && sameFile(target, m_strPathName)) {
            showWarning(IDS_SAVE_OVER_OWN_FILE, {target});
            return false;
        }
    }
    if (!OnSaveDocument(target))
        return false;
    // Only a score file saved with `replace` becomes the document's file. An export or a copy
    // leaves the path, the window and the MIDI link's name as they were.
    if (m_nDocKind == kDocKindVov && replace) {
        m_strPathName = target;
        host.SetPathName(target);
        if (IMidiLink* link = GetMidiLink())
            link->RenameScore(m_pHeader, m_pScore->GetContext(), target,
                              std::filesystem::path(target).filename().string());
    }
    return true;
}

platform::CServiceSlot<INiffExporter*>& NiffExporterSlot()
{
    // Created on the first call, so an exporter can be installed even while other static objects
    // are still being set up.
    static platform::CServiceSlot<INiffExporter*> slot;
    return slot;
}

INiffExporter* SetNiffExporter(INiffExporter* exporter)
{
    return NiffExporterSlot().Set(exporter);
}

INiffExporter* GetNiffExporter()
{
    return NiffExporterSlot().Installed();
}
