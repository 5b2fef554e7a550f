// The hole of a whole-note head: its width from the white runs through the
// middle column over the rows the head's ink spans, its height and
// roughness from the white column runs under the middle row, and, for a
// head with a line through it, the two half-holes above and below the
// line measured the same way.

#include "recognition/symbols/ledger_note_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <vector>

namespace
{

// More than 5 hole rows with an ink run shorter than 5 pixels just left of
// the white mean no hole (rows, pixels). That run is the rim's: on a noisy
// page a speck in the hole or a white speck in the rim stood for it, six
// rows of one whole note read thin and the note was lost.
constexpr int kThinSideRows = 5;
constexpr int kThinSideRun = 5;
// A white run longer than 0.4 of the width in the row below the top or
// above the bottom means the box cuts the hole.
constexpr double kOpenEdgeShare = 0.4;
// A bound of that white at most 2 pixels across whose column run is at
// most 0.2 spacings is a speck of a noisy page beyond the head's rim, not
// the rim (pixels, spacings); white of that size is a white speck, which
// cuts no stroke or rim.
constexpr int kSpeckWidth = 2;
constexpr double kSpeckRun = 0.2;
// A head's rims close its hole above and below: when more than a quarter
// of the hole's columns run on white past the box's top or bottom by more
// than half a spacing, the white lies between two strokes (the "it" of a
// "Rit." over the staff, its box a slice cut across the letters), not in
// a head (spacings; a share of the columns, so a scan's broken rim does not
// open a head's hole).
constexpr double kHoleRunOut = 0.5;
constexpr int kRunOutShareDivisor = 4;
// The line's column: a vertical ink run of at most max(9, thickness / 5
// + 2, 0.3 spacings) pixels inside the box. The third bound is the mend:
// a ledger line is drawn thicker than a staff line, and at 600 dpi
// LilyPond's are 10 to 11 pixels (0.26 spacings), so no column held the
// line and whole notes on ledger lines were lost there.
constexpr int kLineRunMin = 9;
constexpr int kLineRunBias = 2;
constexpr double kLineRunSpacings = 0.3;
// A half-hole lower than 0.3 spacings does not count for the roughness;
// one higher than 0.8, or of no height, refuses the head (spacings).
constexpr double kHalfHoleRough = 0.3;
constexpr double kHalfHoleMax = 0.8;

// The white run of row y through x, if it lies strictly inside the box.
bool InnerWhite(const CRecognitionPage& page, const LRect& box, int x, int y, PageRun& run)
{
    run = RowRunAt(page, x, y);
    return !run.black && run.start > box.left && run.end < box.right;
}

} // namespace

void CLedgerNoteRecognizer::MeasureHoleRows(const LRect& box)
{
    const int row = (box.top + box.bottom) / 2;
    const int middle = (box.left + box.right) / 2;
    int top = box.bottom;
    int bottom = box.top;
    for (int x = middle; x < box.right; ++x) {
        const PageRun run = m_runs.Column(x, row);
        if (!run.black)
            continue;
        if (top < bottom && run.start > top && run.end < bottom)
            break;
        top = std::min(top, run.start);
        bottom = std::max(bottom, run.end);
    }
    top = std::max(top, box.top);
    bottom = std::min(bottom, box.bottom);
    m_nHoleWidth = 0;
    m_dMeanHoleWidth = 0.0;
    int rows = 0;
    int thin = 0;
    long sum = 0;
    for (int y = top; y < bottom; ++y) {
        PageRun white;
        if (!InnerWhite(m_page, box, middle, y, white))
            continue;
        m_nHoleWidth = std::max(m_nHoleWidth, white.Width());
        sum += white.Width();
        ++rows;
        if (RimWidthLeftOf(white.start, y, box.left) < kThinSideRun)
            ++thin;
    }
    if (rows > 0)
        m_dMeanHoleWidth = static_cast<double>(sum) / rows;
    if (thin > kThinSideRows)
        m_nHoleWidth = 0;
}

void CLedgerNoteRecognizer::MeasureHoleColumns(const LRect& box, int row)
{
    m_nHoleHeight = 0;
    m_dRoughness = 1.0;
    const int middle = (box.left + box.right) / 2;
    int y = row;
    while (y < box.bottom && Black(middle, y))
        ++y;
    if (y >= box.bottom)
        return;
    const PageRun white = m_runs.Row(middle, y);
    const int from = std::max(white.start, box.left);
    const int to = std::min(white.end, box.right);
    if (from >= to)
        return;
    std::vector<int> tops;
    for (int x = from; x < to; ++x) {
        const PageRun column = m_runs.Column(x, y);
        const int top = std::max(column.start, box.top);
        const int height = std::min(column.end, box.bottom) - top;
        m_nHoleHeight = std::max(m_nHoleHeight, height);
        tops.push_back(top);
    }
    // A speck is one column: a top above or below both its neighbours is
    // read as the middle of the three (a median of three columns), which
    // leaves a rim's rise and fall as they are.
    const int n = static_cast<int>(tops.size());
    const auto smoothed = [&](int i) {
        if (i <= 0 || i >= n - 1)
            return tops[static_cast<std::size_t>(i)];
        const int a = tops[static_cast<std::size_t>(i - 1)];
        const int b = tops[static_cast<std::size_t>(i)];
        const int c = tops[static_cast<std::size_t>(i + 1)];
        return std::max(std::min(a, b), std::min(std::max(a, b), c));
    };
    int rises = 0;
    for (int i = 1; i < n; ++i)
        if (smoothed(i) < smoothed(i - 1))
            ++rises;
    m_dRoughness = static_cast<double>(rises) / (to - from);
}

bool CLedgerNoteRecognizer::HoleRunsOut(const LRect& box) const
{
    const int middle = (box.left + box.right) / 2;
    int y = (box.top + box.bottom) / 2;
    while (y < box.bottom && Black(middle, y))
        ++y;
    if (y >= box.bottom)
        return false;
    const PageRun white = m_runs.Row(middle, y);
    const int from = std::max(white.start, box.left);
    const int to = std::min(white.end, box.right);
    const int reach = static_cast<int>(kHoleRunOut * m_nSpacing);
    int above = 0;
    int below = 0;
    for (int x = from; x < to; ++x) {
        const PageRun column = m_runs.Column(x, y);
        if (column.start < box.top - reach)
            ++above;
        if (column.end > box.bottom + reach)
            ++below;
    }
    return std::max(above, below) * kRunOutShareDivisor > to - from;
}

bool CLedgerNoteRecognizer::IsSpeck(int x, int y) const
{
    return m_runs.Row(x, y).Width() <= kSpeckWidth && m_runs.Column(x, y).Width() <= kSpeckRun * m_nSpacing;
}

bool CLedgerNoteRecognizer::IsWhiteSpeck(int from, int to, int y) const
{
    if (to - from > kSpeckWidth)
        return false;
    for (int x = from; x < to; ++x)
        if (m_runs.Column(x, y).Width() > kSpeckRun * m_nSpacing)
            return false;
    return true;
}

int CLedgerNoteRecognizer::RimWidthLeftOf(int x, int y, int left) const
{
    PageRun rim = m_runs.Row(x - 1, y);
    if (!rim.black)
        return 0;
    // A speck standing in the hole: the rim is the ink beyond its white,
    // when that white ends inside the box.
    if (rim.start > left && IsSpeck(rim.start, y)) {
        const PageRun before = m_runs.Row(rim.start - 1, y);
        if (before.start > left)
            rim = m_runs.Row(before.start - 1, y);
    }
    const int end = rim.end;
    while (rim.start > 0) {
        const PageRun gap = m_runs.Row(rim.start - 1, y);
        if (gap.start <= 0 || !IsWhiteSpeck(gap.start, gap.end, y))
            break;
        rim = m_runs.Row(gap.start - 1, y);
    }
    return end - rim.start;
}

bool CLedgerNoteRecognizer::MeasureHeadHole(const LRect& box)
{
    const double sp = m_nSpacing;
    if (!m_bLine) {
        MeasureHoleRows(box);
        MeasureHoleColumns(box, (box.top + box.bottom) / 2);
        const int longest = static_cast<int>(kOpenEdgeShare * box.Width());
        for (const int y : {box.top + 1, box.bottom - 2}) {
            for (int x = box.left + 1; x < box.right - 1;) {
                PageRun white;
                if (InnerWhite(m_page, box, x, y, white) && white.Width() > longest &&
                    !IsSpeck(white.start - 1, y) && !IsSpeck(white.end, y)) {
                    m_nHoleWidth = -1;
                    return false;
                }
                x = std::max(x + 1, m_runs.Row(x, y).end);
            }
        }
        if (HoleRunsOut(box)) {
            m_nHoleWidth = -1;
            return false;
        }
        return true;
    }

    const int lineRun = std::max({kLineRunMin, m_staff.strokeBase / kStaffLineCount + kLineRunBias,
                                  static_cast<int>(kLineRunSpacings * sp)});
    const int middle = (box.left + box.right) / 2;
    int x = middle;
    PageRun line;
    for (; x < box.right; ++x) {
        line = m_runs.Column(x, m_nLineY);
        if (line.black && line.Width() <= lineRun && line.start > box.top && line.end < box.bottom)
            break;
    }
    if (x >= box.right)
        return false;
    int width = 0;
    int height = 0;
    int parts = 0;
    double roughness = 0.0;
    const LRect halves[] = {{box.left, box.top, box.right, line.start}, {box.left, line.end, box.right, box.bottom}};
    for (const LRect& half : halves) {
        if (half.IsEmpty())
            return false;
        const int partRow = (half.top + half.bottom) / 2;
        MeasureHoleColumns(half, partRow);
        const int partHeight = m_nHoleHeight;
        if (partHeight == 0 || partHeight > kHalfHoleMax * sp)
            return false;
        // The part's rows are those of the white at the line's column that
        // meets the line: a row beyond the head's rim, white strictly
        // inside the box only between two specks, is the page around it
        // (a noisy page's whole note on a line read a hole a spacing wide).
        const bool above = half.bottom == line.start;
        const PageRun white = m_runs.Column(x, above ? line.start - 1 : line.end);
        const int partTop = above ? std::max(half.top, white.start) : half.top;
        const int partBottom = above ? half.bottom : std::min(half.bottom, white.end);
        int partWidth = 0;
        for (int y = partTop; !white.black && y < partBottom; ++y) {
            PageRun run;
            if (InnerWhite(m_page, box, x, y, run))
                partWidth = std::max(partWidth, run.Width());
        }
        width = std::max(width, partWidth);
        height += partHeight;
        ++parts;
        if (partHeight >= kHalfHoleRough * sp)
            roughness = std::max(roughness, m_dRoughness);
    }
    if (parts == 2)
        height += line.Width();
    m_nHoleWidth = width;
    m_nHoleHeight = height;
    m_dRoughness = roughness;
    return true;
}
