// The stem of a flagged rest: found at its foot in the rectangle's bottom
// rows and traced upward run by run while each run stays about as wide as
// the last, stretched toward the lowest head when the trace stays short,
// and freed of a staff line at its top.

#include "recognition/symbols/rest_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cmath>

namespace
{

// The foot rows and the width step: max(5, thickness / 5 + 2) (pixels).
constexpr int kStemMinRows = 5;
constexpr int kStemRowsBias = 2;
// A foot run may start at most 0.3 spacings left of the rectangle
// (spacings).
constexpr double kStemFootLeft = 0.3;
// A run is no continuation when it is twice as wide as the last (the last
// wider than 1), 1.6 times as wide (the last wider than 4), or, after 5
// rows, when the last is twice the mean width.
constexpr double kStemDouble = 2.0;
constexpr double kStemWideGrowth = 1.6;
constexpr int kStemWideRun = 4;
constexpr int kStemSettledRows = 5;
// A trace shorter than 0.8 spacings is stretched toward the lowest head;
// more than 0.2 spacings of gaps end the stretch (spacings). A mean wider
// than 5 pixels makes rows of at most half of it gaps.
constexpr double kStemShort = 0.8;
constexpr double kStemGaps = 0.2;
constexpr int kStemThickMean = 5;
// From 1.5 spacings on, staff-line rows are taken off the trace's top
// (spacings); a line run is more than twice the rectangle's width.
constexpr double kStemLineCheck = 1.5;
constexpr int kStemLineWidths = 2;
// A trace is kept when longer than 0.4 and narrower than 0.5 spacings.
constexpr double kStemKeepLength = 0.4;
constexpr double kStemKeepWidth = 0.5;

struct StemTrace {
    int footStart = 0;
    int lastRow = 0; // the trace's top row
    int runs = 0;
    long widthSum = 0;
    double Mean() const { return runs == 0 ? 0.0 : static_cast<double>(widthSum) / runs; }
};

} // namespace

void CRestRecognizer::TraceRestStem(const LRect& rect)
{
    const double sp = m_nSpacing;
    const int w = std::max(kStemMinRows, m_nLineThickness + kStemRowsBias);
    const auto lineRun = [&](int y) {
        const PageRun run = m_runs.Row(std::max(rect.left - 1, 0), y);
        return run.black && run.start < rect.left && run.end > rect.right &&
               run.Width() > kStemLineWidths * rect.Width();
    };

    StemTrace best;
    double length = 0.0;
    double mean = 0.0;
    bool found = false;
    for (int foot = rect.bottom - 1; foot >= rect.bottom - w && foot >= rect.top && !found; --foot) {
        for (int x = std::max(0, rect.left - static_cast<int>(kStemFootLeft * sp)); x < rect.right;) {
            const PageRun footRun = m_runs.Row(x, foot);
            if (!footRun.black) {
                if (footRun.end <= x)
                    break;
                x = footRun.end;
                continue;
            }
            if (footRun.start < rect.left - kStemFootLeft * sp) {
                x = footRun.end;
                continue;
            }
            StemTrace trace;
            trace.footStart = footRun.start;
            trace.lastRow = foot;
            trace.runs = 1;
            trace.widthSum = footRun.Width();
            int last = footRun.Width();
            int middle = (footRun.start + footRun.end) / 2;
            for (int y = foot - 1; y >= rect.top; --y) {
                const PageRun run = m_runs.Row(middle, y);
                if (!run.black)
                    break;
                // The run reaches the rectangle's right edge: the flag's
                // stroke, or a line crossing the stem.
                if (run.end >= rect.right)
                    break;
                const int width = run.Width();
                const bool tooWide = width > last + w || (last > 1 && width >= kStemDouble * last) ||
                                     (last > kStemWideRun && width >= kStemWideGrowth * last) ||
                                     (trace.runs > kStemSettledRows && last >= kStemDouble * trace.Mean());
                if (tooWide)
                    continue;
                trace.lastRow = y;
                ++trace.runs;
                trace.widthSum += width;
                last = width;
                middle = (run.start + run.end) / 2;
            }
            double len = static_cast<double>(rect.bottom - trace.lastRow) / sp;
            if (len < kStemShort && !m_Lowest.box.IsEmpty()) {
                const int target = (m_Lowest.box.top + m_Lowest.box.bottom) / 2;
                const double meanWidth = std::max(1.0, trace.Mean());
                int gaps = 0;
                for (int y = trace.lastRow - 1; y >= target && y >= rect.top; --y) {
                    const int n = RowCount(y, rect.left, rect.right);
                    const bool gap = n == 0 || (meanWidth > kStemThickMean && n <= meanWidth / 2);
                    if (gap) {
                        if (++gaps > kStemGaps * sp)
                            break;
                        continue;
                    }
                    if (n <= meanWidth || lineRun(y))
                        trace.lastRow = y;
                }
                len = static_cast<double>(rect.bottom - trace.lastRow) / sp;
            }
            if (len >= kStemLineCheck) {
                while (trace.lastRow < rect.bottom - 1 && lineRun(trace.lastRow))
                    ++trace.lastRow;
                len = static_cast<double>(rect.bottom - trace.lastRow) / sp;
            }
            best = trace;
            length = len;
            mean = trace.Mean() / sp;
            if (length > kStemKeepLength && mean < kStemKeepWidth) {
                found = true;
                break;
            }
            x = footRun.end;
        }
    }
    m_dStemLength = length;
    m_dStemWidth = mean;
    m_rcStem = {best.footStart, best.lastRow, best.footStart + static_cast<int>(std::ceil(best.Mean())), rect.bottom};
}
