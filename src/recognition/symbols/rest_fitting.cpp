// Fitting a rest candidate to its ink: rows pulled in over white rows and
// staff-line rows and pushed out over partly inked ones, columns widened
// across each band between the staff lines to the first white column, and
// columns that are all ink over the rectangle (a barline or a stem beside
// the rest) trimmed from the sides.

#include "recognition/symbols/rest_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"
#include "recognition/symbols/run_walk.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <utility>

namespace
{

// A row inked across the columns within this much of a staff line is the
// line, not the rest (spacings).
constexpr double kFitLineReach = 0.3;
// The staff's spaces are shrunk by this much at each line when the
// columns are widened band by band (spacings).
constexpr double kFitBandInset = 0.3;
// Ink on the two sides of a staff line is one symbol's when a column
// inked just above the line has ink just below it within this much
// (spacings; a rest's slanted stem moves a little across the line).
constexpr double kJoinSlack = 0.15;
// Inside the staff a column covers the rectangle when it covers every part
// between the lines, each line widened by this much (spacings).
constexpr double kTrimLineReach = 0.35;

} // namespace

void CRestRecognizer::FitRestRows(LRect& rect, int fromColumn, int toColumn) const
{
    if (rect.IsEmpty() || fromColumn >= toColumn)
        return;
    const int width = toColumn - fromColumn;
    const StaffBreakpoint lines = LinesAt((rect.left + rect.right) / 2);
    const int reach = static_cast<int>(kFitLineReach * m_nSpacing);
    const auto nearLine = [&](int y) {
        return std::any_of(std::begin(lines.y), std::end(lines.y),
                           [&](int line) { return std::abs(y - line) <= reach; });
    };
    const auto lineRow = [&](int y) {
        return RowCount(y, fromColumn, toColumn) == width && nearLine(y);
    };
    // A row partly inked next to a line row, beside the line, is the
    // line's ragged edge on a scan, on whichever side of the line the
    // rectangle lies (its top row inked over 12 of 30 columns held the
    // rectangle on the line, and the 16th rest under it was read with the
    // line as its upper head; specks hanging under a line held a 16th
    // rest's lower-head band there, and the head was read one row high).
    const auto pulled = [&](int y, int inward) {
        const int n = RowCount(y, fromColumn, toColumn);
        return n == 0 || lineRow(y) || (nearLine(y) && (lineRow(y + inward) || lineRow(y - inward)));
    };
    while (rect.bottom - 1 > rect.top && pulled(rect.bottom - 1, -1))
        --rect.bottom;
    while (rect.top + 1 < rect.bottom && pulled(rect.top, 1))
        ++rect.top;

    const auto partial = [&](int y) {
        if (y < 0 || y >= m_page.Height())
            return false;
        const int n = RowCount(y, fromColumn, toColumn);
        return n > 0 && n < width;
    };
    const int top = rect.top;
    while (rect.bottom - top < m_nStaffHeight && partial(rect.bottom))
        ++rect.bottom;
    const int bottom = rect.bottom;
    while (bottom - rect.top < m_nStaffHeight && partial(rect.top - 1))
        --rect.top;
}

LRect CRestRecognizer::ExtendAcrossBand(const LRect& rect, int fromRow, int toRow) const
{
    // A column black at the band's first row is no white column, which
    // that row's run read last tells as the walks step a column at a
    // time; only the others need their column's run, each read
    // from where the column before found the band's first row.
    RecordRunWalk firstRow(m_runs.RowRecordAt(fromRow), m_page.Width());
    int columnHint = -1;
    const auto white = [&](int x) {
        if (x < 0 || x >= m_page.Width())
            return true;
        if (firstRow.At(x).black)
            return false;
        const RecordRuns column(m_runs.ColumnRecordAt(x), m_page.Height(), columnHint);
        const PageRun run = column.At(fromRow);
        columnHint = column.Hint();
        return !run.black && run.end >= toRow;
    };
    // The first white column from x on, stepping by `step` (1 or -1)
    // while short of `limit`; `limit` when none is (x when it starts
    // there or past it). The columns under a black run of the first row
    // are none and are stepped over whole: a walk along a slur or a beam
    // read its columns one by one.
    const auto firstWhite = [&](int x, int limit, int step) {
        while (step > 0 ? x < limit : x > limit) {
            if (x < 0 || x >= m_page.Width())
                return x;
            const PageRun run = firstRow.At(x);
            if (run.black) {
                x = step > 0 ? std::min(run.end, limit) : std::max(run.start - 1, limit);
                continue;
            }
            if (white(x))
                return x;
            x += step;
        }
        return x;
    };
    // Walked out from the middle column, so that a candidate with white
    // margins is fitted as one that meets its ink; where the band is white
    // there, from the candidate's inked column nearest it (a flag head
    // left of the middle, its stem's foot right of it in the band below:
    // from the middle alone the head's band was found white and the rest
    // fitted to its stem).
    int middle = (rect.left + rect.right) / 2;
    if (fromRow < toRow && white(middle)) {
        // Each row's white run through the middle ends at the row's
        // nearest ink on either side.
        int nearest = middle;
        int distance = rect.Width();
        // Each row's read starts where the row above found the middle.
        int rowHint = -1;
        for (int y = std::max(fromRow, 0); y < std::min(toRow, m_page.Height()); ++y) {
            const RecordRuns row(m_runs.RowRecordAt(y), m_page.Width(), rowHint);
            const PageRun run = row.At(middle);
            rowHint = row.Hint();
            for (const int x : {run.start - 1, run.end})
                if (x >= rect.left && x < rect.right && std::abs(x - middle) < distance) {
                    nearest = x;
                    distance = std::abs(x - middle);
                }
        }
        middle = nearest;
    }
    LRect band{middle, fromRow, middle, toRow};
    if (fromRow >= toRow || white(middle))
        return band;
    band.right = firstWhite(band.right, rect.left + m_nStaffHeight, 1);
    band.left = firstWhite(band.left, band.right - m_nStaffHeight, -1);
    return band;
}

void CRestRecognizer::FitRestToInk(LRect& rect) const
{
    FitRestRows(rect, rect.left, rect.right);
    const int c = static_cast<int>(kFitBandInset * m_nSpacing);
    const StaffBreakpoint lines = LinesAt((rect.left + rect.right) / 2);
    const int topLine = lines.y[0];
    const int bottomLine = lines.y[kStaffLineCount - 1];
    // Above the staff, between each two lines, below it.
    std::array<std::pair<int, int>, kStaffLineCount + 1> bands{};
    std::size_t count = 0;
    if (rect.bottom > topLine - c && rect.top < bottomLine + c) {
        bands[count++] = {rect.top, std::min(rect.bottom, topLine - c)};
        for (int i = 0; i + 1 < kStaffLineCount; ++i)
            bands[count++] = {std::max(rect.top, lines.y[i] + c), std::min(rect.bottom, lines.y[i + 1] - c)};
        bands[count++] = {std::max(rect.top, bottomLine + c), rect.bottom};
    } else {
        bands[count++] = {rect.top, rect.bottom};
    }
    int left = rect.right;
    int right = rect.left;
    for (const auto& [from, to] : std::span(bands).first(count)) {
        const LRect band = ExtendAcrossBand(rect, from, to);
        if (band.left < band.right) {
            left = std::min(left, band.left);
            right = std::max(right, band.right);
        }
    }
    if (left < right) {
        rect.left = left;
        rect.right = right;
    }
    ++rect.left;
}

bool CRestRecognizer::IsBandCovered(int x, const LRect& rect) const
{
    const StaffBreakpoint lines = LinesAt(x);
    const int l = static_cast<int>(kTrimLineReach * m_nSpacing);
    // Above each line and below the last.
    std::array<std::pair<int, int>, kStaffLineCount + 1> kept{};
    std::size_t count = 0;
    int from = rect.top;
    if (rect.bottom > lines.y[0] - l && rect.top < lines.y[kStaffLineCount - 1] + l) {
        for (const int line : lines.y) {
            if (line - l > from)
                kept[count++] = {from, std::min(rect.bottom, line - l)};
            from = std::max(from, line + l + 1);
        }
    }
    if (from < rect.bottom)
        kept[count++] = {from, rect.bottom};
    if (count == 0)
        return false;
    const std::span parts = std::span(kept).first(count);
    return std::all_of(parts.begin(), parts.end(), [&](const auto& part) {
        if (part.first >= part.second)
            return true;
        const PageRun run = m_runs.Column(x, part.first);
        return run.black && run.end >= part.second;
    });
}

void CRestRecognizer::TrimLineRows(LRect& rect) const
{
    while (rect.right - rect.left > 1 && IsBandCovered(rect.left, rect))
        ++rect.left;
    while (rect.right - rect.left > 1 && IsBandCovered(rect.right - 1, rect))
        --rect.right;
}

bool CRestRecognizer::CutAtUnjoinedLine(LRect& rect) const
{
    const StaffBreakpoint lines = LinesAt((rect.left + rect.right) / 2);
    const int slack = std::max(1, static_cast<int>(kJoinSlack * m_nSpacing));
    const auto crossed = [&](int y) {
        const PageRun run = m_runs.Row(rect.left, y);
        return run.black && run.start < rect.left && run.end >= rect.right;
    };
    for (const int line : lines.y) {
        if (line <= rect.top || line >= rect.bottom - 1 || !crossed(line))
            continue;
        int above = line;
        while (above > rect.top && crossed(above))
            --above;
        int below = line;
        while (below < rect.bottom - 1 && crossed(below))
            ++below;
        if (crossed(above) || crossed(below) || RowCount(above, rect.left, rect.right) == 0 ||
            RowCount(below, rect.left, rect.right) == 0)
            continue;
        // Read a little past the sides: the fitted columns may end just
        // short of a stem at the edge.
        bool joined = false;
        for (int x = rect.left - slack; x < rect.right + slack && !joined; ++x)
            joined = Black(x, above) && RowCount(below, x - slack, x + slack + 1) > 0;
        if (joined)
            continue;
        // The taller side is the rest; the other a symbol touching it
        // there (a slur under an eighth rest's foot).
        if (above + 1 - rect.top >= rect.bottom - below)
            rect.bottom = above + 1;
        else
            rect.top = below;
        return true;
    }
    return false;
}
