/*
 * Carries the print and PDF commands from the first question to the finished job. Both commands go
 * through PreparePrinting, and an empty result ends them silently. Printing and preview then share
 * PrintOn, which runs the page loop on a printer device, while the PDF command hands the same
 * range to the PDF writer.
 */
#include "print/score_printing.h"

#include "app/app_flags.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "print/pdf_export.h"
#include "print/print_dialogs.h"
#include "print/print_run.h"
#include "print/print_strings.h"
#include "print/printer_device.h"
#include "print/printer_record.h"
#include "store/score_cursor.h"
#include "view/score_renderer.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vovdoc_strings.h"

#include <QPrinter>

namespace
{

void showFailure(int textId, std::vector<std::string> args, std::string detail)
{
    platform::Message message;
    message.textId = textId;
    message.captionId = IDS_PROGRAM_TITLE;
    message.icon = platform::MsgIcon::Error;
    message.args = std::move(args);
    message.detail = std::move(detail);
    platform::ShowMessage(message);
}

} // namespace

CScorePrinting::CScorePrinting(CEMFDoc& document, CScoreRenderer& staves, int viewCursor,
                               IPrintDialogs& dialogs, std::string jobName)
    : m_Document(document), m_Staves(staves), m_nViewCursor(viewCursor), m_Dialogs(dialogs),
      m_strJobName(std::move(jobName))
{
}

std::optional<PrintRange> CScorePrinting::PreparePrinting()
{
    CScore* score = m_Document.GetScore();
    if (score == nullptr)
        return std::nullopt;
    // A reference into the renderer's own options, so the bit set below outlasts this call and is
    // there at the next preparation.
    std::uint16_t& options = m_Staves.m_Options.m_wOptions;
    if (TestAppFlag(kAppFlagShowPrintDriver)) {
        // The kept bit selects the button the dialog opens on: the program's driver while the bit
        // is clear, the system's once an earlier preparation has set it.
        const int driver =
            (options & kViewPrintOptionKept) != 0 ? kPrintDriverSystem : kPrintDriverOwn;
        const std::optional<PrintDriverChoice> choice = m_Dialogs.ChoosePrintDriver(driver);
        if (!choice)
            return std::nullopt;
        if (choice->m_bDoNotShowAgain)
            SetAppFlag(kAppFlagShowPrintDriver, false);
    }
    // Nothing reads the driver choice the option keeps; it is set whatever
    // was chosen.
    options |= kViewPrintOptionKept;
    ScoreContext* context = score->GetContext();
    bool allParts = false;
    // A score with one part is not asked about and prints as the current part. Cancelling the
    // question below ends the command, but the option bit and a cleared dialog flag stay as they
    // now are.
    if (GetScorePartCount(context) > 1) {
        const std::optional<int> scope = m_Dialogs.ChoosePrintScope();
        if (!scope)
            return std::nullopt;
        allParts = *scope != kPrintCurrentPart;
    }
    // A negative index from the view's cursor falls back to the first score part.
    const int viewPart = std::max(GetScorePartIndex(context, m_nViewCursor), 0);
    const PrintRange range = MakePrintRange(context, viewPart, allParts);
    // An empty range has a last page of 0 against a first page of 1.
    if (range.m_nMaxPage < range.m_nMinPage)
        return std::nullopt;
    return range;
}

// Needs a document with a score, since the pointer is used unchecked; the commands get here only
// after PreparePrinting has found one.
bool CScorePrinting::PrintOn(QPrinter& printer, const PrintRange& range, int from, int to,
                             bool showStatus)
{
    printer.setDocName(QString::fromStdString(m_strJobName));
    // Declared before the device so that it is destroyed after it: the window stays up until the
    // job has been ended or abandoned.
    std::unique_ptr<IPrintStatus> status;
    if (showStatus)
        status = m_Dialogs.ShowPrintStatus(m_strJobName, printer.printerName().toStdString());
    CPrinterDevice device(printer);
    const PrintRunResult run = PrintScorePages(*m_Document.GetScore(), m_Staves, range, from, to,
                                               device, device.Resolution(), status.get());
    // Cancelling is the user's own choice, so the job is dropped without a message. Abort must
    // come instead of End, which would finish the job with the pages already drawn.
    if (run.m_bCancelled) {
        device.Abort();
        return false;
    }
    // End is called even when no page began; it then returns false, and the failure message
    // follows.
    const bool ended = device.End();
    if (run.m_bStarted && ended)
        return true;
    showFailure(IDS_PRINT_JOB_FAILED, {}, {});
    return false;
}

void CScorePrinting::OnFilePrint(bool preview)
{
    const std::optional<PrintRange> range = PreparePrinting();
    if (!range)
        return;
    QPrinter& printer = SharedPrinter();
    if (preview) {
        // The preview hands in its own target printer, and each request draws the full range again
        // without a status window. The captured range is a local, which is enough because
        // ShowPreview returns after the dialog is done.
        m_Dialogs.ShowPreview(printer, [this, &range](QPrinter& target) {
            PrintOn(target, *range, range->m_nMinPage, range->m_nMaxPage);
        });
        return;
    }
    int from = range->m_nMinPage;
    int to = range->m_nMaxPage;
    if (!m_Dialogs.ChoosePrinter(printer, range->m_nMinPage, range->m_nMaxPage, from, to))
        return;
    PrintOn(printer, *range, from, to, true);
}

void CScorePrinting::OnSaveAsPdf(const std::string& suggestion)
{
    const std::optional<PrintRange> range = PreparePrinting();
    if (!range)
        return;
    const std::optional<std::string> chosen = m_Dialogs.ChoosePdfFile(suggestion);
    if (!chosen)
        return;
    // A PDF goes under a PDF's name, never over a score.
    const std::string path =
        platform::PathOfFileType(*chosen, {"pdf"}, platform::kScoreFileExtension);
    // The save chooser asks about replacing the name it returned. When the path was changed
    // afterwards, the new name has not been asked about yet, so that is done here.
    if (path != *chosen && !platform::MayReplaceFile(path, IDS_PROGRAM_TITLE))
        return;
    std::string error;
    if (!SaveScorePdf(*m_Document.GetScore(), m_Staves, *range, path, &error))
        showFailure(IDS_PDF_NOT_WRITTEN, {path}, error);
}
