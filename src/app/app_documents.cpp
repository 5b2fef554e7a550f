// The application's documents: template lookups, opening a file by its
// kind, and the commands that open, create and import documents.

#include "app/app.h"
#include "app/app_flags.h"
#include "app/app_mode_flags.h"
#include "app/app_seams.h"
#include "app/app_settings.h"
#include "app/child_frame.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/main_frame.h"
#include "app/msg_box_ex.h"
#include "app/score_document.h"
#include "app/user_dialogs.h"
#include "app/view.h"
#include "midi/sequence/smf_file.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "store/score_header.h"

#include <QMdiArea>
#include <filesystem>
#include <system_error>
#include <utility>

namespace
{

constexpr int IDS_DONT_SHOW_AGAIN = 30;
// "(cannot be opened yet)", after the name of a kind the program does not
// open yet.
constexpr int IDS_CANNOT_OPEN_YET = 46114;
constexpr int IDS_ASK_CAPTION = 57344;
constexpr const char* kMidiKindName = "MIDI";
// The File > Open filter rows the active view preselects.
constexpr int kOpenFilterScore = 1;
// Rows count from 1, as OnFileOpen relies on when it takes one off to index the filters: row 2 is
// filters[1].
constexpr int kOpenFilterMidi = 2;
constexpr int kOpenFilterImage = 3;

// Whether two paths name the same file: compared as the system resolves
// them (file names differ in case on this system), and as written when a
// path cannot be resolved.
bool sameFile(const std::string& a, const std::string& b)
{
    // The overloads that take an error code keep an unresolvable path from throwing.
    // weakly_canonical also accepts a path whose last parts do not exist, so a file deleted since
    // it was opened can still be compared.
    std::error_code error;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    if (error)
        return a == b;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    return error ? a == b : first == second;
}

// The rows of a filter text of the form "name|patterns|name|patterns|".
std::vector<FileFilter> pipeFilters(std::string_view text)
{
    std::vector<FileFilter> filters;
    while (!text.empty()) {
        // "NIFF Files (*.nif)|*.nif|" gives one row: the name runs up to the first bar, the
        // patterns up to the second, and nothing is left for another round. A name with no bar
        // after it is dropped. Patterns without a closing bar are kept, since substr cuts the
        // oversized count at the end of the text.
        const std::size_t bar = text.find('|');
        const std::size_t next = bar == std::string_view::npos ? std::string_view::npos
                                                               : text.find('|', bar + 1);
        if (bar == std::string_view::npos)
            break;
        filters.push_back({std::string{text.substr(0, bar)},
                           std::string{text.substr(bar + 1, next - bar - 1)}});
        if (next == std::string_view::npos)
            break;
        text.remove_prefix(next + 1);
    }
    return filters;
}

} // namespace

CDocTemplate* CApp::GetDocTemplate(int mask) const
{
    // When the mask holds several kinds, the order of the list decides which template is found.
    // The list keeps ownership of the pointer returned.
    for (const auto& docTemplate : m_aTemplates) {
        if ((docTemplate->GetKind() & mask) != 0)
            return docTemplate.get();
    }
    return nullptr;
}

int CApp::CountDocuments(int mask) const
{
    int count = 0;
    for (const auto& docTemplate : m_aTemplates) {
        if ((docTemplate->GetKind() & mask) != 0)
            count += static_cast<int>(docTemplate->GetDocuments().size());
    }
    return count;
}

int CApp::KindOfView(const CView* view) const
{
    // A missing view and a view without a document both end as kind 0, so GetActiveViewKind can
    // mask the result without checking first.
    const CDocument* document = view != nullptr ? view->GetDocument() : nullptr;
    return document != nullptr ? document->GetDocTemplate().GetKind() : 0;
}

int CApp::GetActiveViewKind(int mask) const
{
    return KindOfView(GetActiveView()) & mask;
}

CView* CApp::GetActiveView() const
{
    // The main frame is made during start-up, so this and the other lookups through it must cope
    // with there being none yet.
    return m_pMainFrame != nullptr ? m_pMainFrame->GetActiveView() : nullptr;
}

CDocument* CApp::GetActiveDocument() const
{
    return m_pMainFrame != nullptr ? m_pMainFrame->GetActiveDocument() : nullptr;
}

void CApp::SetBarLayout(int layout, bool force)
{
    if (m_pMainFrame != nullptr)
        m_pMainFrame->SetBarLayout(layout, force);
}

QToolBar* CApp::GetControlBar(int id) const
{
    return m_pMainFrame != nullptr ? m_pMainFrame->GetControlBar(id) : nullptr;
}

CEMFDoc* CApp::scoreModelOf(CDocument* document) const
{
    auto* score = dynamic_cast<CScoreDocument*>(document);
    return score != nullptr ? &score->GetModel() : nullptr;
}

void CApp::forEachScoreModel(const std::function<void(CEMFDoc&)>& action)
{
    // The template is used without a check, so this may run only once the document templates have
    // been made.
    for (const auto& document : GetDocTemplate(kDocKindScore)->GetDocuments()) {
        if (CEMFDoc* model = scoreModelOf(document.get()))
            action(*model);
    }
}

int CApp::ConfirmCloseDocuments(int textId, const std::string& argument)
{
    // With the question switched off the answer is OK, so callers go on to close documents
    // unasked.
    if (!TestAppFlag(kAppFlagAskCloseDocuments))
        return IDOK;
    bool checked = false;
    const int answer =
        Dialogs().AskWithCheckBox(platform::FormatString(textId, {argument}), IDS_DONT_SHOW_AGAIN, checked);
    // One tick switches every such question off.
    SetAppFlag(kAppFlagAskCloseDocuments, !checked);
    // The flag is stored whichever button was pressed: a tick together with Cancel stops this
    // closing, but later ones are no longer asked about.
    return answer;
}

bool CApp::CloseDocumentsOfKind(int kind)
{
    CDocTemplate* docTemplate = GetDocTemplate(kind);
    if (docTemplate == nullptr || docTemplate->GetDocuments().empty())
        return true;
    // Saving covers the whole kind before anything is closed, so when this returns false it has
    // closed no document itself.
    if (!docTemplate->SaveAllModified())
        return false;
    docTemplate->CloseAllDocuments();
    return true;
}

bool CApp::makeRoomForScore(bool closeShownMidiWindows)
{
    IScoreMidiLink& link = ScoreMidiLink();
    // The question comes up only if there is something to close. Shown MIDI windows that belong to
    // scores count only when the caller wants them closed too.
    const bool midiOpen = CountDocuments(kDocKindMidi) > 0 || link.CountUnbound() > 0 ||
                          (closeShownMidiWindows && link.CountShownMidiViews(nullptr) > 0);
    if (midiOpen && ConfirmCloseDocuments(IDS_CLOSE_KIND_WINDOWS, kMidiKindName) != IDOK)
        return false;
    if (!CloseDocumentsOfKind(kDocKindMidi))
        return false;
    // Bindings and windows go last, because the user can still cancel while the MIDI documents are
    // being saved, and a cancel there must leave them alone.
    link.RemoveUnbound();
    if (closeShownMidiWindows)
        forEachScoreModel([&](CEMFDoc& model) { link.CloseMidiWindows(model); });
    return true;
}

CDocument* CApp::OpenDocumentFile(const std::string& path)
{
    const int kind = DocKindOfFile(path);
    CDocTemplate* docTemplate = GetDocTemplate(kind);
    if (docTemplate == nullptr)
        return nullptr;
    // A kind the program cannot open yet says so before anything is closed.
    if (!docTemplate->IsAvailable())
        return docTemplate->OpenDocumentFile(path, true);

    for (const auto& open : docTemplate->GetDocuments()) {
        CDocument* document = open.get();
        // A document that has not been saved yet has no path, so it can never be the file asked
        // for.
        if (document->GetPathName().empty() || !sameFile(document->GetPathName(), path))
            continue;
        if (document->IsModified()) {
            platform::Message question;
            question.textId = IDS_ASK_RELOAD;
            question.captionId = IDS_ASK_CAPTION;
            question.buttons = platform::MsgButtons::YesNo;
            question.icon = platform::MsgIcon::Question;
            question.args = {document->GetTitle()};
            if (platform::ShowMessage(question) == platform::MsgAnswer::Yes) {
                docTemplate->CloseDocument(*document);
                // Leaving the loop matters twice: the close may have changed the list being
                // walked, and the code below then opens the file afresh. Any answer but Yes falls
                // through and merely activates the open document.
                break;
            }
        }
        if (!document->GetViews().empty()) {
            // Only the first view's window is brought forward. The cast skips the step when the
            // view's parent is some other widget.
            if (auto* child = dynamic_cast<CChildFrame*>(document->GetViews().front()->parentWidget()))
                m_pMainFrame->GetDocumentArea()->setActiveSubWindow(child);
        }
        return document;
    }

    IScoreMidiLink& link = ScoreMidiLink();
    if (kind == kDocKindMidi) {
        // A file that is no song is refused before every other document is
        // asked to close and closed for it.
        if (!CheckMidiFile(path))
            return nullptr;
        // Returning the active document on a cancel, rather than null, lets OpenRecentFile tell a
        // change of mind from a file that failed to open, which it would drop from its list.
        if ((CountDocuments(kDocKindAll) > 0 || link.CountUnbound() > 0) &&
            ConfirmCloseDocuments(IDS_ONLY_DOCUMENT, kMidiKindName) != IDOK)
            return GetActiveDocument();
        // Each kind is saved and closed before the next one is asked about, so a cancel at the
        // images comes after the scores and MIDI documents have already gone.
        for (const int closing : {kDocKindScore, kDocKindMidi, kDocKindImage}) {
            if (!CloseDocumentsOfKind(closing))
                return GetActiveDocument();
        }
        link.RemoveUnbound();
    } else if (!makeRoomForScore(kind == kDocKindScore)) {
        return GetActiveDocument();
    }

    CDocument* document = docTemplate->OpenDocumentFile(path, true);
    if (document == nullptr)
        return nullptr;
    // For a MIDI or image document there is no score model, and this step is skipped.
    if (CEMFDoc* model = scoreModelOf(document)) {
        // The opened score is the one the user works on.
        if (CScore* score = model->GetScore())
            score->MakeCurrent();
        link.RenameBound(*model, path, document->GetTitle());
    }
    // Only a file opened here reaches the recent list; returning early for a document that is
    // already open leaves the list as it was.
    m_RecentFiles.Add(path);
    return document;
}

void CApp::OpenRecentFile(int index)
{
    const std::vector<std::string>& files = m_RecentFiles.Files();
    if (index < 0 || index >= static_cast<int>(files.size()))
        return;
    // The path is copied because a successful open adds to the recent files, the very list that
    // `files` refers to. After a failed open nothing was added, so `index` still names the same
    // entry for the removal.
    const std::string path = files[static_cast<std::size_t>(index)];
    if (OpenDocumentFile(path) == nullptr)
        m_RecentFiles.Remove(index);
}

void CApp::OnFileOpen()
{
    FileDialogRequest request;
    request.bMultiple = true;
    request.defaultExtension = "vov";
    request.filters = LoadFileFilters(IDR_FILTER_OPEN);
    // A kind the program cannot open yet is offered as such, rather than
    // refused once chosen.
    for (const auto& [row, kind] :
         {std::pair{kOpenFilterMidi, kDocKindMidi}, std::pair{kOpenFilterImage, kDocKindImage}}) {
        // The row check keeps a shorter filter list from being indexed past its end: the image
        // row, 3, needs at least three filters.
        const CDocTemplate* docTemplate = GetDocTemplate(kind);
        if (docTemplate != nullptr && !docTemplate->IsAvailable() &&
            row <= static_cast<int>(request.filters.size()))
            request.filters[static_cast<std::size_t>(row - 1)].name +=
                " " + std::string{platform::LoadString(IDS_CANNOT_OPEN_YET)};
    }

    const int viewKind = GetActiveViewKind(kDocKindAll);
    // The flag works once. OnFileOpenVov and OnFileOpenImage set it so that their row survives
    // this step; clearing it lets the next plain File > Open follow the active view again.
    if ((m_dwModeFlags & kModeKeepOpenFilter) != 0) {
        m_dwModeFlags &= ~kModeKeepOpenFilter;
    } else if (GetActiveView() != nullptr) {
        // An active view that is neither score nor image selects the MIDI row. With no active
        // view, the row used last stays.
        g_AppBlock.m_bOpenFilter = viewKind == kDocKindScore   ? kOpenFilterScore
                                   : viewKind == kDocKindImage ? kOpenFilterImage
                                                               : kOpenFilterMidi;
    }
    request.nFilterIndex = g_AppBlock.m_bOpenFilter;

    std::optional<std::string> folder;
    if (shiftAndCtrlHeld())
        folder = Dialogs().BrowseForFolder(IDS_SELECT_FOLDER, g_strDirSaveEMF);
    // This covers both cases without a chosen folder: the keys were not held, or the folder window
    // was cancelled. The folder then follows the kind of the active view.
    if (!folder) {
        folder = viewKind == kDocKindImage   ? g_strDirSaveImage
                 : viewKind == kDocKindMidi  ? g_strDirSaveMIDI
                 : viewKind == kDocKindScore ? g_strDirSaveEMF
                                             : std::string{};
    }
    request.folder = *folder;

    const std::optional<FileDialogAnswer> answer = Dialogs().ChooseFiles(request);
    if (!answer)
        return;
    g_AppBlock.m_bOpenFilter = static_cast<std::uint8_t>(answer->nFilterIndex);
    // Results are not looked at, so a file that fails or is cancelled does not keep the remaining
    // ones from being tried.
    for (const std::string& file : answer->files)
        OpenDocumentFile(file);
}

void CApp::OnFileOpenVov()
{
    m_dwModeFlags |= kModeKeepOpenFilter;
    g_AppBlock.m_bOpenFilter = kOpenFilterScore;
    OnFileOpen();
}

void CApp::OnFileOpenImage()
{
    m_dwModeFlags |= kModeKeepOpenFilter;
    g_AppBlock.m_bOpenFilter = kOpenFilterImage;
    OnFileOpen();
}

void CApp::OnFileNewVov()
{
    if (!makeRoomForScore(true))
        return;
    // No path is passed. Where the new score gets its content is told through the mode flags,
    // which a caller such as OnFileImport sets beforehand.
    GetDocTemplate(kDocKindScore)->OpenDocumentFile({}, true);
}

void CApp::OnFileNewMidi()
{
    IScoreMidiLink& link = ScoreMidiLink();
    if ((CountDocuments(kDocKindAll) > 0 || link.CountUnbound() > 0) &&
        ConfirmCloseDocuments(IDS_ONLY_DOCUMENT, kMidiKindName) != IDOK)
        return;
    for (const int closing : {kDocKindScore, kDocKindMidi, kDocKindImage}) {
        if (!CloseDocumentsOfKind(closing))
            return;
    }
    // Old unbound sequences must go before the new one is created, or the new one would be removed
    // with them.
    link.RemoveUnbound();
    link.CreateUnbound();
}

void CApp::OnConvertMidiToVov()
{
    // Unlike the other commands that make a score, this one does not call makeRoomForScore: that
    // would close the MIDI document to be converted. The command is enabled only while a MIDI view
    // is active.
    m_dwModeFlags |= kModeConvertMidi;
    GetDocTemplate(kDocKindScore)->OpenDocumentFile({}, true);
}

void CApp::OnFileImport()
{
    FileDialogRequest request;
    request.bMultiple = true;
    request.defaultExtension = "nif";
    request.filters = pipeFilters(platform::LoadString(IDS_NIFF_FILTER));
    const std::optional<FileDialogAnswer> answer = Dialogs().ChooseFiles(request);
    if (!answer)
        return;
    for (const std::string& file : answer->files) {
        // Path and flag are set anew for each file, before OnFileNewVov makes the score that reads
        // them. Two chosen files thus mean two separate new scores, each making room first.
        m_strNiffImportPath = file;
        m_dwModeFlags |= kModeImportNiff;
        OnFileNewVov();
        // When the user cancelled, no new score took the request: it must
        // not reach the next one.
        m_dwModeFlags &= ~kModeImportNiff;
    }
}

void CApp::OnRecognize()
{
    // The recognised score is a new score like File > New's, and closes only
    // what a new score must: the MIDI documents, which are the only
    // documents while they are open. The scores open stay, with their
    // changes; the page images stay for the pages to recognise.
    if (!makeRoomForScore(true))
        return;
    // The flag is set only after room has been made, so a cancel above leaves no request behind
    // for a later new score to pick up.
    m_dwModeFlags |= kModeRecognizeScan;
    GetDocTemplate(kDocKindScore)->OpenDocumentFile({}, true);
}
