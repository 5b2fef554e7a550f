#pragma once
// CScorePrinting: the score view's File menu commands that take the score to
// paper and PDF. Print (57607) prepares the run (the Print dialog when the
// score has several score parts, pages 1 to the last of the choice), then
// shows the printer's dialog and prints the pages chosen; with Shift and
// Ctrl held it shows the print preview of them instead. Save as PDF (34106)
// prepares the same way, asks for the file and writes every page into it
// without the printer's dialog. Failures are told by message box: a job
// that cannot start, a PDF file that cannot be written (nothing is left
// behind then).

#include "print/print_pages.h"

#include <cstdint>
#include <optional>
#include <string>

class CEMFDoc;
class CScoreRenderer;
class IPrintDialogs;
class QPrinter;

// Print, Save as PDF.
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_SAVE_AS_PDF = 34106;
// The view option bit kept by printing's preparation: set after the first
// print whatever driver was asked for.
inline constexpr std::uint16_t kViewPrintOptionKept = 0x0100;

class CScorePrinting
{
public:
    // `staves` holds the view's drawing options; `viewCursor` is the score
    // cursor of the page the view shows; `jobName` names the print job (the
    // document's title).
    CScorePrinting(CEMFDoc& document, CScoreRenderer& staves, int viewCursor,
                   IPrintDialogs& dialogs, std::string jobName = {});

    // 57607; `preview` when Shift and Ctrl are held.
    void OnFilePrint(bool preview);
    // 34106: the PDF file suggested beside the score (`suggestion`).
    void OnSaveAsPdf(const std::string& suggestion);
    // Draws pages from..to of the range on a printer, the job named and,
    // with `showStatus`, the printing-status window up, whose Cancel
    // abandons the job; false when the job could not start, after its
    // message, or was cancelled.
    bool PrintOn(QPrinter& printer, const PrintRange& range, int from, int to,
                 bool showStatus = false);

    // The preparation: the Print Driver dialog while the Application flag
    // asks for it, then the range chosen; nothing when the user cancels or
    // the score has no page.
    std::optional<PrintRange> PreparePrinting();

private:
    CEMFDoc& m_Document;
    CScoreRenderer& m_Staves;
    int m_nViewCursor;
    IPrintDialogs& m_Dialogs;
    std::string m_strJobName;
};
