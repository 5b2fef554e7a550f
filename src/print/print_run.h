#pragma once
// The page loop of printing and of Save as PDF: pages `from` to `to` of a
// range, each chosen first, then begun on the paper of its page format and
// drawn by the page renderer at the printer's 97 % ratio. While the run
// draws, the active staff is not marked and "Print in Black" draws every
// colour mode in black; the view's options are back afterwards, and so is
// the score's working cursor.

#include "print/print_pages.h"

class CScore;
class CScoreRenderer;
class IPageDevice;
struct PageFormat;
struct PdfPage;

// The paper of a page format: its size in inches at its resolution (a
// format without one counts as 300 dpi). `resolution` is the device's.
PdfPage PaperOfFormat(const PageFormat& format, int resolution);

class IPrintStatus;

struct PrintRunResult {
    bool m_bStarted = false;   // the first page began
    int m_nPages = 0;          // pages begun
    bool m_bCancelled = false; // the user stopped the job in the status window
};

// `status` (may be null) is told of each page before it begins and may
// stop the run there.
PrintRunResult PrintScorePages(CScore& score, CScoreRenderer& staves, const PrintRange& range,
                               int from, int to, IPageDevice& device, int resolution,
                               IPrintStatus* status = nullptr);
