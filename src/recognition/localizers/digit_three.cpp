// The test for a printed numeral 3 in a box: three bars one under another,
// open on the left between them. The box comes back narrowed to the numeral.

#include "recognition/localizers/line_symbols.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// A staff line through the numeral: a run wider than 1.5 box widths (factor).
constexpr double kLineRunWidth = 1.5;
// The numeral's edge lies within C / 5 + 2 of the staff line (pixels over a line).
constexpr int kLineNear = 2;
// Rows at the numeral's top and bottom with less ink than a tenth of the
// box's width are a tip or a speck, not its bars (share of width).
constexpr double kSparseRow = 0.1;
// Column trimming: columns with at most 2 black pixels are not the numeral (pixels).
constexpr int kEmptyColumn = 2;
// The numeral is at most 2 U wide (factor of U) ...
constexpr int kMaxWidth = 2;
// ... at most 3 S high (factor of S) ...
constexpr int kMaxHeight = 3;
// ... and wider than 0.5 U (fraction of U).
constexpr double kMinWidth = 0.5;
// The three bars: the first above 0.3, the second 0.2, later ones 0.4 widths (shares of width).
constexpr double kFirstBar = 0.3;
constexpr double kSecondBar = 0.2;
constexpr double kLaterBar = 0.4;
// Bars lie at least 0.3 heights apart (fraction of height).
constexpr double kBarSpacing = 0.3;
// The bars of a 3.
constexpr int kBars = 3;
// Between bars a row is white from the left edge for 0.3 widths (share of width).
constexpr double kOpenLeft = 0.3;
// Between its second and third bars a 3's lower bowl holds ink within 0.3
// widths of the right edge in every row; a 2's diagonal leaves it open
// there (share of width).
constexpr double kClosedRight = 0.3;
// A numeral at most 2 pixels wide needs no column check (pixels).
constexpr int kNarrowNumeral = 2;
// A scanned staff line's blurred, uneven edge: up to 2 rows beside its
// rows through the whole box hold some of its ink before the white that
// parts it from a numeral (pixels).
constexpr int kRaggedLineEdge = 2;


std::vector<int> RowProfile(const CRecognitionPage& page, const LRect& box, std::int16_t* buffer)
{
    int min = 0;
    int max = 0;
    int mean = 0;
    std::fill(buffer, buffer + box.Height(), std::int16_t{0});
    ProjectRectRows(page, ToLineSRect(box), min, max, mean, buffer, PageRowRuns(page));
    return {buffer, buffer + box.Height()};
}

std::vector<int> ColumnProfile(const CRecognitionPage& page, const LRect& box, std::int16_t* buffer)
{
    int min = 0;
    int max = 0;
    int mean = 0;
    std::fill(buffer, buffer + box.Width(), std::int16_t{0});
    ProjectRect(page, ToLineSRect(box), min, max, mean, buffer, PageColumnRuns(page));
    return {buffer, buffer + box.Width()};
}

// Whether row y holds a black run wider than 1.5 box widths reaching past
// both edges of the box.
bool LineThrough(const CRecognitionPage& page, const LRect& box, int y)
{
    for (int x = box.left; x < box.right; ++x) {
        const PageRun run = RowRunAt(page, x, y);
        if (run.black)
            return run.Width() > kLineRunWidth * box.Width() && run.start < box.left && run.end > box.right;
    }
    return false;
}

// Whether every row strictly between rows `from` and `to` of the box holds
// ink within kClosedRight widths of its right edge.
bool ClosedRight(const CRecognitionPage& page, const LRect& box, int from, int to)
{
    const int reach = box.right - static_cast<int>(std::ceil(kClosedRight * box.Width()));
    for (int i = from + 1; i < to; ++i) {
        const PageRun run = RowRunAt(page, box.right - 1, box.top + i);
        if (!run.black && run.start <= reach)
            return false;
    }
    return from + 1 < to;
}

} // namespace

bool CLineSymbolSet::IsDigitThree(LRect& box, int side, const CLocStaveParams* params, bool refine) const
{
    const CRecognitionPage& page = Page();
    box.left = std::max(0, box.left);
    box.top = std::max(0, box.top);
    box.right = std::min(page.Width(), box.right);
    box.bottom = std::min(page.Height(), box.bottom);
    if (box.IsEmpty())
        return false;
    const LineUnits& u = Units();
    // Step 1: the numeral's rows.
    std::vector<int> rows = RowProfile(page, box, Profile());
    int first = 0;
    while (first < box.Height() && rows[static_cast<std::size_t>(first)] == 0)
        ++first;
    if (first == box.Height())
        return false;
    int last = std::max(first, box.Height() / 2);
    while (last < box.Height() && rows[static_cast<std::size_t>(last)] != 0)
        ++last;
    while (first < last && rows[static_cast<std::size_t>(first)] < kSparseRow * box.Width())
        ++first;
    while (last > first && rows[static_cast<std::size_t>(last - 1)] < kSparseRow * box.Width())
        --last;
    int top = box.top + first;
    int bottom = box.top + last;
    // A line through the whole box, white between it and the numeral, is
    // no bar of it: a staff line the box reaches across above a numeral
    // under a beam (side 1), or below one over a beam (side 0). On a scan
    // the white begins a row or two past the line's full rows.
    if (params != nullptr && (side == 1 || side == 0)) {
        auto ink = [&](int y) { return rows[static_cast<std::size_t>(y - box.top)] != 0; };
        if (side == 1) {
            int past = top;
            while (past < bottom && LineThrough(page, box, past))
                ++past;
            const int edge = std::min(bottom, past + kRaggedLineEdge + 1);
            while (past > top && past < edge && ink(past))
                ++past;
            if (past > top && past < edge && !ink(past))
                top = past;
        } else {
            int past = bottom;
            while (past > top && LineThrough(page, box, past - 1))
                --past;
            const int edge = std::max(top, past - kRaggedLineEdge - 1);
            while (past < bottom && past > edge && ink(past - 1))
                --past;
            if (past < bottom && past > edge && !ink(past - 1))
                bottom = past;
        }
    }
    // Step 2: a staff line through the numeral is not part of it.
    if (params != nullptr && params->m_pStaff != nullptr && (side == 1 || side == 0)) {
        const int xm = (box.left + box.right) / 2;
        const int near = params->m_pStaff->strokeBase / 5 + kLineNear;
        const int lineTop = TopLineOf(*params, xm);
        if (side == 1 && std::abs(top - (lineTop + params->m_nStaffHeight)) <= near) {
            while (top < bottom && (LineThrough(page, box, top) || LineThrough(page, box, top + 1)))
                ++top;
        } else if (side == 0 && std::abs(bottom - 1 - lineTop) <= near) {
            while (bottom > top && (LineThrough(page, box, bottom - 1) || LineThrough(page, box, bottom - 2)))
                --bottom;
        }
    }
    if (bottom - top < u.S)
        return false;
    // Step 3: the numeral's columns.
    box.top = top;
    box.bottom = bottom;
    const std::vector<int> columns = ColumnProfile(page, box, Profile());
    // A staff line running through the numeral blackens every column of
    // the box by its thickness; a column is the numeral's only beyond that.
    int lineRows = 0;
    for (int y = box.top; y < box.bottom; ++y)
        lineRows += LineThrough(page, box, y) ? 1 : 0;
    const int emptyColumn = kEmptyColumn + lineRows;
    int left = 0;
    int right = box.Width();
    while (left < right && columns[static_cast<std::size_t>(left)] <= emptyColumn)
        ++left;
    while (right > left && columns[static_cast<std::size_t>(right - 1)] <= emptyColumn)
        --right;
    int newLeft = box.left + left;
    int newRight = box.left + right;
    auto columnBlack = [&](int x) {
        if (x < 0 || x >= page.Width())
            return 0;
        return std::max(0, ColumnProfile(page, {x, box.top, x + 1, box.bottom}, Profile())[0]);
    };
    if (refine && left == 0)
        while (newLeft > 0 && columnBlack(newLeft - 1) > emptyColumn)
            --newLeft;
    if (refine && right == box.Width())
        while (newRight < page.Width() && columnBlack(newRight) > emptyColumn)
            ++newRight;
    box.left = newLeft;
    box.right = newRight;
    // Step 4: its size.
    const int width = box.Width();
    const int height = box.Height();
    if (width > kMaxWidth * u.U || height > kMaxHeight * u.S || width <= kMinWidth * u.U)
        return false;
    // Step 5: three bars.
    rows = RowProfile(page, box, Profile());
    std::vector<int> bars;
    const int spacing = static_cast<int>(std::floor(kBarSpacing * height));
    for (int i = 0; i < height; ++i) {
        const int here = rows[static_cast<std::size_t>(i)];
        const int above = i > 0 ? rows[static_cast<std::size_t>(i - 1)] : 0;
        const int below = i + 1 < height ? rows[static_cast<std::size_t>(i + 1)] : 0;
        if (here < above || here < below)
            continue;
        const double share = bars.empty() ? kFirstBar : bars.size() == 1 ? kSecondBar : kLaterBar;
        if (here <= share * width)
            continue;
        if (!bars.empty() && i - bars.back() < spacing)
            continue;
        bars.push_back(i);
        if (static_cast<int>(bars.size()) > kBars)
            return false;
    }
    if (static_cast<int>(bars.size()) != kBars)
        return false;
    // A top row lighter than the one under it, which is blacker than the
    // next, is the arch of a 2; a scanned 3's rounded top looks the same,
    // but only the 3 closes its lower half on the right.
    if (height > 2 && rows[1] > rows[0] && rows[1] > rows[2] && !ClosedRight(page, box, bars[1], bars[2]))
        return false;
    // Step 6: open on the left between the bars.
    for (int k = 0; k + 1 < kBars; ++k) {
        bool open = false;
        for (int i = bars[static_cast<std::size_t>(k)] + 1; i < bars[static_cast<std::size_t>(k + 1)] && !open; ++i) {
            const PageRun run = RowRunAt(page, box.left, box.top + i);
            open = !run.black && run.end - box.left >= kOpenLeft * width;
        }
        if (!open)
            return false;
    }
    // Step 7: no column stands out of its neighbours.
    if (width <= kNarrowNumeral)
        return true;
    const std::vector<int> finalColumns = ColumnProfile(page, box, Profile());
    for (int i = 1; i + 1 < width; ++i) {
        const int here = finalColumns[static_cast<std::size_t>(i)];
        if (here - finalColumns[static_cast<std::size_t>(i - 1)] > u.S ||
            here - finalColumns[static_cast<std::size_t>(i + 1)] > u.S)
            return false;
    }
    return true;
}
