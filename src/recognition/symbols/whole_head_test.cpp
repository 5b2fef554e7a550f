// Whether a fitted box holds a whole-note head: a line through its middle
// or none, no empty row, a hole of a head's size and smoothness, its staff
// position code (even on a line, odd in a space), few strokes across it,
// the moments of a hollow oval, and the ledger lines its code needs.

#include "recognition/symbols/ledger_note_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/head_shape.h"
#include "recognition/symbols/run_reads.h"
#include "recognition/symbols/shape_moments.h"

#include <algorithm>
#include <cmath>

namespace
{

// Codes a whole note may take: five ledger lines below to five above.
constexpr int kLowestCode = 116;
constexpr int kHighestCode = 148;
// Fewer than 3 strokes cross the head's rows; a stroke at most 2 pixels
// wide counts when its column run exceeds 0.2 spacings (pixels, spacings);
// a stroke in the middle of the middle row counts as 9.
constexpr int kMaxStrokes = 3;
constexpr int kThinStroke = 2;
constexpr double kThinStrokeRun = 0.2;
constexpr int kMiddleStroke = 9;
// A thin stroke's run goes on only over rows where its ink is no wider than
// a quarter of the box: a wider run there is a line or a rim it touches (a
// noisy page's speck on a ledger line under a whole note's rim took the
// line's rows as its own, counted as a third stroke, and the note was lost).
constexpr int kStrokeWidthDivisor = 4;
// Beside the hole in the middle row, the thinner rim holds at least a third
// of the ink of the thicker: a box fitted over an arpeggio's wave and the
// left half of the head it touches has the wave on one side of the white
// and a sliver of rim on the other, and took the arpeggio for a head.
constexpr int kRimBalance = 3;
// Hole height / sp in (0.49, 1.01); hole width / sp in (0.24, 0.91); the
// mean hole width at least 4 pixels without a line; roughness below 0.4.
constexpr double kHoleHeightLow = 0.49;
constexpr double kHoleHeightHigh = 1.01;
constexpr double kHoleWidthLow = 0.24;
constexpr double kHoleWidthHigh = 0.91;
constexpr double kMeanHoleMin = 4.0;
constexpr double kRoughnessMax = 0.4;
// Box width / sp in (1.32, 2.51) without a line, (1.29, 2.51) with one;
// box height / sp in (0.49, 1.51).
constexpr double kBoxWidthLow = 1.32;
constexpr double kBoxWidthLowLine = 1.29;
constexpr double kBoxWidthHigh = 2.51;
constexpr double kBoxHeightLow = 0.49;
constexpr double kBoxHeightHigh = 1.51;
// Moments: without a line 0.31 < m1 < 0.44 and 0.02 < m2 < 0.236; with
// one 0.24 < m1 < 0.37 and 0.06 < m2 < 0.23, or 0.2 < m2 < 0.23 beside a
// head found already. The upper bounds were 0.422 for m1 and 0.205 for m2
// on a line: LilyPond's whole note in a space at 600 dpi reads m1 0.423 to
// 0.425, and its whole note on a staff line at 300 dpi m2 0.211, and the
// bounds lost every one of them (the measures then got whole rests).
constexpr double kM1Low = 0.31;
constexpr double kM1High = 0.44;
constexpr double kM2Low = 0.02;
constexpr double kM2High = 0.236;
constexpr double kM1LowLine = 0.24;
constexpr double kM1HighLine = 0.37;
constexpr double kM2LowLine = 0.06;
constexpr double kM2HighLine = 0.23;
constexpr double kM2LowSecond = 0.2;
constexpr double kM2HighSecond = 0.23;

bool Between(double v, double lo, double hi)
{
    return lo < v && v < hi;
}

} // namespace

void CLedgerNoteRecognizer::FindLineThroughHead(const LRect& box)
{
    m_bLine = false;
    const int middle = (box.top + box.bottom) / 2;
    const int reach = box.Height() / 4;
    for (int k = 0; k <= 2 * reach && !m_bLine; ++k) {
        const int y = middle + ((k & 1) != 0 ? -(k + 1) / 2 : k / 2);
        const PageRun run = m_runs.Row(box.left, y);
        if (!run.black || run.start > box.left || run.end < box.right)
            continue;
        // The line's thickness where it runs alone: left of the box, or
        // through the hole at the middle column when the head's rim
        // touches the line's rows left of the box (a turned page's head
        // fills its box to the edge there, and the rim's run set the
        // line's middle below the line, where no column held the line).
        PageRun thickness = m_runs.Column(std::max(0, box.left - 1), y);
        const PageRun middleRun = m_runs.Column((box.left + box.right) / 2, y);
        if (!thickness.black || (middleRun.black && middleRun.Width() < thickness.Width()))
            thickness = middleRun;
        m_nLineY = thickness.black ? (thickness.start + thickness.end) / 2 : y;
        m_bLine = true;
    }
    if (m_bLine) {
        const int toMiddle = std::abs(m_nLineY - middle);
        if (std::abs(m_nLineY - box.top) < toMiddle || std::abs(box.bottom - m_nLineY) < toMiddle)
            m_bLine = false;
    }
}

int CLedgerNoteRecognizer::GetHeadPositionCode(const LRect& box, bool line) const
{
    const StaffBreakpoint lines = LinesAt((box.left + box.right) / 2);
    const int y = (box.top + box.bottom) / 2;
    const double d = (lines.y[kStaffLineCount - 1] - y) / (0.5 * m_nSpacing);
    const double whole = std::trunc(d);
    int value = static_cast<int>(whole) + (d - whole > 0.5 ? 1 : 0);
    const bool even = (value & 1) == 0;
    if (even != line) {
        const int halfSpace = m_nSpacing / 2;
        if (y >= lines.y[0] - halfSpace && y <= lines.y[kStaffLineCount - 1] + halfSpace) {
            if (line) {
                for (int i = 0; i < kStaffLineCount; ++i)
                    if (std::abs(y - lines.y[i]) <= halfSpace)
                        return kNoteTopLineCode - 2 * i;
            } else {
                for (int i = 0; i + 1 < kStaffLineCount; ++i)
                    if (y >= lines.y[i] && y < lines.y[i + 1])
                        return kNoteTopLineCode - 1 - 2 * i;
            }
        }
        // The middle was rounded to a position of the wrong kind: the
        // neighbour on d's side is the nearer one (always stepping down put
        // a head rounded down from just under a space one space too low).
        value += d > value ? 1 : -1;
    }
    return kNoteBottomLineCode + value;
}

bool CLedgerNoteRecognizer::RimsBalanced(const LRect& box) const
{
    const int y = (box.top + box.bottom) / 2;
    const int middle = (box.left + box.right) / 2;
    PageRun hole = m_runs.Row(middle, y);
    if (hole.black)
        return true;
    // A speck in the hole is no rim: the hole runs on past it (a noisy
    // page's speck where the white beside a wave met the head's rim made a
    // sliver of rim look as heavy as the wave).
    while (hole.end < box.right && IsSpeck(hole.end, y)) {
        const int beyond = m_runs.Row(hole.end, y).end;
        if (beyond >= m_page.Width() || Black(beyond, y))
            break;
        hole.end = m_runs.Row(beyond, y).end;
    }
    while (hole.start > box.left && IsSpeck(hole.start - 1, y)) {
        const int before = m_runs.Row(hole.start - 1, y).start - 1;
        if (before < 0 || Black(before, y))
            break;
        hole.start = m_runs.Row(before, y).start;
    }
    if (hole.start <= box.left || hole.end >= box.right)
        return true;
    const int left = RowCount(y, box.left, hole.start);
    const int right = RowCount(y, hole.end, box.right);
    return kRimBalance * std::min(left, right) >= std::max(left, right);
}

int CLedgerNoteRecognizer::ThinRun(int x, int y, int widest) const
{
    const PageRun column = m_runs.Column(x, y);
    const int most = static_cast<int>(kThinStrokeRun * m_nSpacing) + 1;
    const auto thin = [&](int row) { return m_runs.Row(x, row).Width() <= widest; };
    int rows = 1;
    for (int row = y - 1; row >= column.start && rows < most && thin(row); --row)
        ++rows;
    for (int row = y + 1; row < column.end && rows < most && thin(row); ++row)
        ++rows;
    return rows;
}

int CLedgerNoteRecognizer::CountRowStrokes(const LRect& box) const
{
    const int h = box.Height();
    const int middleRow = box.top + h / 2;
    const int quarter = box.Width() / 4;
    int most = 0;
    for (const int y : {box.top + h / 4, middleRow, box.top + 3 * h / 4}) {
        int strokes = 0;
        int lastEnd = box.left;
        for (int x = box.left; x < box.right;) {
            const PageRun run = m_runs.Row(x, y);
            x = std::max(x + 1, run.end);
            if (!run.black)
                continue;
            const int start = std::max(run.start, box.left);
            const int end = std::min(run.end, box.right);
            const int widest = box.Width() / kStrokeWidthDivisor;
            if (end - start <= kThinStroke && ThinRun(start, y, widest) <= kThinStrokeRun * m_nSpacing)
                continue;
            // A white speck does not cut a stroke in two (a scan's speckles
            // split the rim of a whole note into two strokes).
            const bool sameStroke = strokes > 0 && IsWhiteSpeck(lastEnd, start, y);
            lastEnd = end;
            if (sameStroke)
                continue;
            if (y == middleRow && start - box.left > quarter && box.right - end > quarter)
                return kMiddleStroke;
            ++strokes;
        }
        most = std::max(most, strokes);
    }
    return most;
}

bool CLedgerNoteRecognizer::MeasureHead(const LRect& box)
{
    FindLineThroughHead(box);

    if (box.Height() <= 2 || static_cast<std::size_t>(box.Height()) > m_work.size())
        return false;
    const LRect inner{box.left, box.top + 1, box.right, box.bottom - 1};
    int min = 0;
    int max = 0;
    int mean = 0;
    ProjectRectRows(m_page, HeadSRect(inner), min, max, mean, m_work.data(), PageRowRuns(m_page));
    if (std::find(m_work.begin(), m_work.begin() + inner.Height(), std::int16_t{0}) != m_work.begin() + inner.Height())
        return false;

    return MeasureHeadHole(box) && RimsBalanced(box);
}

bool CLedgerNoteRecognizer::TestWholeHead(const LRect& box, int& code)
{
    const double sp = m_nSpacing;
    if (!MeasureHeadOnce(box))
        return false;

    code = GetHeadPositionCode(box, m_bLine);
    if (m_nWantedCode != 0 && code != m_nWantedCode)
        return false;
    for (int i = 0; i < m_nFound; ++i)
        if (m_Found[static_cast<std::size_t>(i)].code == code)
            return false;

    if (!Between(code, kLowestCode, kHighestCode) || CountRowStrokes(box) >= kMaxStrokes)
        return false;
    const double boxWidth = box.Width() / sp;
    if (!Between(m_nHoleHeight / sp, kHoleHeightLow, kHoleHeightHigh) || m_dRoughness >= kRoughnessMax ||
        !Between(m_nHoleWidth / sp, kHoleWidthLow, kHoleWidthHigh) ||
        !Between(boxWidth, m_bLine ? kBoxWidthLowLine : kBoxWidthLow, kBoxWidthHigh) ||
        !Between(box.Height() / sp, kBoxHeightLow, kBoxHeightHigh))
        return false;
    if (!m_bLine && m_dMeanHoleWidth < kMeanHoleMin)
        return false;

    ShapeMoments moments;
    moments.Compute(m_page, box.left, box.top, box.right, box.bottom);
    const double m1 = moments.I1();
    const double m2 = moments.I2();
    if (!m_bLine) {
        if (!Between(m1, kM1Low, kM1High) || !Between(m2, kM2Low, kM2High))
            return false;
    } else if (!Between(m1, kM1LowLine, kM1HighLine) ||
               !(Between(m2, kM2LowLine, kM2HighLine) || (m_nFound > 0 && Between(m2, kM2LowSecond, kM2HighSecond)))) {
        return false;
    }

    if (!CheckLedgerCount(box, code))
        return false;
    UpdateHeadMeans(box);
    return true;
}
