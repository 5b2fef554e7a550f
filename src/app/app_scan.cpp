// The application's scanning: acquiring pages through the program's Scan
// dialog or the scanner's own interface, saving them as one TIFF file to
// recognise, or opening them in an image document.

#include "app/app.h"
#include "app/app_mode_flags.h"
#include "app/app_seams.h"
#include "app/app_settings.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/main_frame.h"
#include "app/msg_box_ex.h"
#include "app/scan_resolution.h"
#include "app/score_document.h"
#include "app/user_dialogs.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

namespace
{

constexpr int IDS_SCAN_CAPTION = 57344;

platform::Message scanMessage(int textId, platform::MsgIcon icon, const std::string& argument)
{
    platform::Message message;
    message.textId = textId;
    message.captionId = IDS_SCAN_CAPTION;
    message.icon = icon;
    message.args = {argument};
    return message;
}

} // namespace

// Returns 1 when a scan may go on and 0 when the user declines or a document does not close. The
// question is asked only if there is something to lose: an open score or MIDI document, or an
// unbound entry in the link. Scores close first, so when a MIDI document then refuses, the scores
// are already gone.
int CApp::PrepareScan()
{
    if ((CountDocuments(kDocKindScore | kDocKindMidi) > 0 || ScoreMidiLink().CountUnbound() > 0) &&
        ConfirmCloseDocuments(IDS_CLOSE_KIND_WINDOWS,
                              std::string{platform::LoadString(IDS_SCORE_AND_MIDI)}) != IDOK)
        return 0;
    // Image documents stay: their pages may be what is recognised.
    if (!CloseDocumentsOfKind(kDocKindScore) || !CloseDocumentsOfKind(kDocKindMidi))
        return 0;
    // Removed only after both kinds have closed, so a cancelled scan leaves the unbound entries in
    // place.
    ScoreMidiLink().RemoveUnbound();
    return 1;
}

void CApp::OnAcquire()
{
    if (PrepareScan() == 0)
        return;
    // One bit in the first byte of the scanner settings picks the route. The scanner's own
    // interface runs its own loop and asks what to do after each page, so nothing below applies to
    // it.
    if ((g_ScannerBlock.Byte(0) & kScannerOwnInterface) != 0) {
        AcquireWithScannerUI();
        return;
    }
    ScanPages pages;
    if (!Scanner().RunScanDialog(m_pMainFrame.get(), pages))
        return;
    switch (Scanner().RunPostScanChoice(IDD_POSTSCAN_CHOICE, pages)) {
    case kScanSaveAndRecognize:
        SaveScanAndRecognize(pages, true);
        break;
    case kScanOpenInImageEditor:
        OpenScanInImageEditor(pages);
        break;
    default:
        DiscardScan(pages);
        break;
    }
}

// Collects one page per round until the user picks an ending. Pages from earlier rounds stay in
// the list while the loop goes on, and each way out either hands the list on or discards it.
void CApp::AcquireWithScannerUI()
{
    IScanner& scanner = Scanner();
    ScanPages pages;
    for (;;) {
        ImageRecordPtr page;
        const int status = scanner.AcquireTwainImage(m_pMainFrame.get(), page);
        // The status is reported in every round, before it is tested. A failure, or a round
        // without a page, ends the whole acquisition and drops the pages of earlier rounds too.
        scanner.ReportAcquireFailure(status);
        if (status != 0 || page == nullptr) {
            DiscardScan(pages);
            return;
        }
        // A page of more than one bit per pixel is made binary first, so the staff measurement
        // below and the saved file both work on the converted image.
        if (ImageGetBitCount(page.get()) > 1)
            scanner.ConvertToBinary(*page, g_ScannerBlock.Byte(kScannerThresholdByte));

        // An advice of 0 means there is nothing to ask. The check comes before the page joins the
        // list, so a reset loses just this page.
        const int advised =
            RecommendedScanResolution(ImageGetYDpi(page.get()), scanner.MeasureStaffSpace(*page));
        if (advised != 0 &&
            Dialogs().AskTwoButtons(IDS_IMPROPER_RESOLUTION,
                                    platform::FormatString(IDS_SCAN_AT_DPI, {std::to_string(advised)}),
                                    IDS_BUTTON_RESET, IDS_BUTTON_IGNORE) == IDYES)
            continue; // Reset: back to the scanner without this page
        pages.push_back(std::move(page));

        switch (scanner.RunPostScanChoice(IDD_POSTSCAN_CHOICE_NEXT, pages)) {
        case kScanNextPage:
            continue;
        case kScanSaveAndRecognize:
            SaveScanAndRecognize(pages, true);
            return;
        case kScanOpenInImageEditor:
            OpenScanInImageEditor(pages);
            return;
        default:
            DiscardScan(pages);
            return;
        }
    }
}

// Returns 1 once the file is written, whatever recognition then does, and 0 otherwise. On 0 the
// pages are still in the caller's list. With start false it saves without closing scores or
// recognising.
int CApp::SaveScanAndRecognize(ScanPages& pages, bool start)
{
    if (pages.empty())
        return 0;
    // After PrepareScan no score should be left here; the test covers a call that did not pass
    // through it.
    if (start && CountDocuments(kDocKindScore) > 0) {
        if (!CloseDocumentsOfKind(kDocKindScore))
            return 0;
        ScoreMidiLink().RemoveUnbound();
    }

    // Cleared before the dialog, so that cancelling cannot leave an earlier scan's path pending.
    m_strScanFile.clear();
    FileDialogRequest request;
    request.bSave = true;
    request.filters = LoadFileFilters(IDR_FILTER_SAVE_SCAN);
    request.nFilterIndex = kDefaultScanFilter;
    // The dialog takes the extension without its first character, while WithScanExtension below
    // gets it whole. The extension must not be empty, or substr would throw.
    request.defaultExtension = std::string{ScanFormatOfFilter(kDefaultScanFilter).extension.substr(1)};
    request.folder = g_strDirSaveImage;
    const std::optional<FileDialogAnswer> answer = Dialogs().ChooseFiles(request);
    if (!answer || answer->files.empty())
        return 0;
    const std::string& chosen = answer->files.front();
    // Remembered as soon as a name is chosen, even if the write fails later; SaveSettings keeps it
    // for the next run.
    g_strDirSaveImage = FolderOfPath(chosen);

    // The file name takes the format's extension; a file of that name that
    // the user did not confirm in the dialog is replaced only when asked.
    const ScanFormat format = ScanFormatOfFilter(answer->nFilterIndex);
    const std::string path = WithScanExtension(chosen, format.extension);
    if (path != chosen && !platform::MayReplaceFile(path, IDS_SCAN_CAPTION))
        return 0;

    std::string reason;
    if (!WriteScanFile(path, pages, format.nCompression, &reason)) {
        platform::Message failure = scanMessage(IDS_SCAN_NOT_SAVED, platform::MsgIcon::Error, path);
        failure.detail = reason;
        platform::ShowMessage(failure);
        return 0;
    }
    // The pages are released only after a successful write, since recognition works from the file
    // and no longer needs them.
    pages.clear();
    m_RecentFiles.Add(path);
    m_strScanFile = path;

    // An active score document receives the recognition directly. With another kind active, or
    // none, the request travels through the mode word, whose bit must be set before the new
    // document is opened because the new-document step tests it.
    if (start) {
        if (auto* score = dynamic_cast<CScoreDocument*>(GetActiveDocument())) {
            NewScoreModes().RecognizeIntoDocument(score->GetModel(), m_strScanFile);
        } else {
            m_dwModeFlags |= kModeRecognizeScan;
            GetDocTemplate(kDocKindScore)->OpenDocumentFile({}, true);
        }
    }
    m_strScanFile.clear();
    return 1;
}

int CApp::OpenScanInImageEditor(ScanPages& pages)
{
    if (pages.empty())
        return 0;
    if (!Scanner().OpenInImageDocument(pages)) {
        platform::ShowMessage(scanMessage(IDS_IMAGE_UNAVAILABLE, platform::MsgIcon::Information, {}));
        return 0;
    }
    // The list is emptied and the bars switched only once the image document has taken the pages;
    // on failure the caller still has them.
    pages.clear();
    SetBarLayout(kLayoutImage, false);
    return 1;
}

void CApp::DiscardScan(ScanPages& pages)
{
    while (!pages.empty())
        pages.pop_back();
}
