// Fitting a slice to the whole-note head in it: widened to a head's width
// when narrow, rows trimmed where the left edge is white over half the
// width, sides moved to where the head's side starts (past ledger-line
// ink), and a short box grown over the rows the head's ink goes on in.

#include "recognition/symbols/ledger_note_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"
#include "recognition/symbols/run_walk.h"

#include <algorithm>
#include <cmath>

namespace
{

// A box narrower than 1.3 spacings takes the page's mean head width, or 2
// spacings before any head was accepted (spacings).
constexpr double kFitNarrow = 1.3;
constexpr double kFitDefaultWidth = 2.0;
// Columns whose run through the middle row is at most ceil(0.4 sp) long
// are ledger-line ink, unless the next column's run is longer by more than
// max(2, 0.1 sp) (spacings, pixels). The same step bounds how much longer
// the next column's run may be where an edge inside the head's side walks
// out over it: longer by more is another sign's ink.
constexpr double kFitLedgerRun = 0.4;
constexpr double kFitSideStep = 0.1;
constexpr int kFitSideStepMin = 2;
// A column of the head's side whose run reaches more than a quarter of the
// box's height above and below its middle row lies in the rim's thick part
// (a slanted head's rim, high on one side, does not).
constexpr int kFitSideReachDivisor = 4;
// A box lower than a spacing grows over rows the ink goes on in, up to
// 1.5 spacings (spacings).
constexpr double kFitGrowBelow = 1.0;
constexpr double kFitGrowLimit = 1.5;
// A head is more than half a spacing high and wide (spacings).
constexpr double kFitMinSize = 0.5;

} // namespace

void CLedgerNoteRecognizer::TrimHeadRows(LRect& box) const
{
    const int half = box.Width() / 2;
    // Each row's read starts where the row read before found the left edge.
    int rowHint = -1;
    const auto whiteLeft = [&](int y) {
        const RecordRuns row(m_runs.RowRecordAt(y), m_page.Width(), rowHint);
        const PageRun run = row.At(box.left);
        rowHint = row.Hint();
        return !run.black && std::min(run.end, box.right) - box.left > half;
    };
    // The white row nearest the middle on each side decides, so each walk
    // goes out from the middle and stops at it.
    const int middle = (box.top + box.bottom) / 2;
    int top = box.top;
    for (int y = middle - 1; y >= box.top; --y) {
        if (whiteLeft(y)) {
            top = y + 1;
            break;
        }
    }
    int bottom = box.bottom;
    for (int y = middle + 1; y < box.bottom; ++y) {
        if (whiteLeft(y)) {
            bottom = y;
            break;
        }
    }
    if (top < bottom) {
        box.top = top;
        box.bottom = bottom;
    }
}

void CLedgerNoteRecognizer::FitHeadColumns(LRect& box) const
{
    if (box.IsEmpty())
        return;
    const int row = (box.top + box.bottom) / 2;
    // A column white at the middle row has no run there, which the row's
    // run read last tells as the walks step a column at a time,
    // without a search of the column's record; a black one reads its
    // column from where the column read before found the row.
    RecordRunWalk rowRuns(m_runs.RowRecordAt(row), m_page.Width());
    int columnHint = -1;
    const auto runLength = [&](int x) {
        if (!rowRuns.At(x).black)
            return 0;
        const RecordRuns column(ColumnRecord(m_page, x, PageColumnRuns(m_page)), m_page.Height(), columnHint);
        const PageRun run = column.At(row);
        columnHint = column.Hint();
        return run.black ? run.Width() : 0;
    };
    const int ledger = static_cast<int>(std::ceil(kFitLedgerRun * m_nSpacing));
    const int step = std::max(kFitSideStepMin, static_cast<int>(kFitSideStep * m_nSpacing));

    // A right edge inside the thick of the head's side (a slice widened to
    // a head's width from a ledger line's stub ends in the far rim, whose
    // runs shorten outward) walks on while the runs reach a quarter of the
    // box above and below the middle row: growing alone, it stopped at once
    // and the rim was cut off. The rim's thin outer columns stay outside as
    // before.
    const int reach = box.Height() / kFitSideReachDivisor;
    const auto onSide = [&](int at, int x) {
        if (!rowRuns.At(x).black)
            return 0;
        const RecordRuns column(ColumnRecord(m_page, x, PageColumnRuns(m_page)), m_page.Height(), columnHint);
        const PageRun run = column.At(row);
        columnHint = column.Hint();
        const bool side = at > 2 * reach && row - run.start > reach && run.end - 1 - row > reach &&
                          run.Width() - at <= step;
        return side ? run.Width() : 0;
    };
    // A column white at the middle row whose white ends within the box's
    // rows, ink above and below, lies in the head's hole.
    const auto inHole = [&](int x) {
        if (x < 0 || x >= m_page.Width() || rowRuns.At(x).black)
            return false;
        const RecordRuns column(ColumnRecord(m_page, x, PageColumnRuns(m_page)), m_page.Height(), columnHint);
        const PageRun run = column.At(row);
        columnHint = column.Hint();
        return run.start >= box.top && run.end <= box.bottom;
    };

    // Each walk carries the run of the column it stands on, so that every
    // column's run is looked up once.
    int at = runLength(box.left);
    for (int next = 0; box.left > 0 && (next = runLength(box.left - 1)) > at; at = next)
        --box.left;
    for (int next = 0; box.right - box.left > 1 && at <= ledger && (next = runLength(box.left + 1)) - at <= step;
         at = next)
        ++box.left;

    // A box narrower than a head whose right edge lies in the hole is the
    // head's left piece: a candidate cut where a ledger line crosses the
    // hole, wide enough with that line's stub not to be widened, and only
    // now, its left edge past the stub, narrow. It is widened as a narrow
    // box is, its left edge staying, and its right edge then fitted. (A
    // piece right of the hole is offered again joined to its left.)
    if (box.Width() < kFitNarrow * m_nSpacing && inHole(box.right - 1))
        box.right = box.left + HeadWidth();
    at = runLength(box.right - 1);
    for (int next = 0; box.right < m_page.Width() && (next = runLength(box.right)) > at; at = next)
        ++box.right;
    for (int next = 0; box.right < m_page.Width() && (next = onSide(at, box.right)) > 0; at = next)
        ++box.right;
    for (int next = 0; box.right - box.left > 1 && at <= ledger && (next = runLength(box.right - 2)) - at <= step;
         at = next)
        --box.right;
}

void CLedgerNoteRecognizer::ExtendHeadRows(LRect& box) const
{
    if (box.Height() >= kFitGrowBelow * m_nSpacing)
        return;
    const int limit = static_cast<int>(kFitGrowLimit * m_nSpacing);
    const auto grow = [&](int& edge, int beyond, int step) {
        int x = (box.left + box.right) / 2;
        const PageRun start = m_runs.Row(x, edge + (step > 0 ? -1 : 0));
        if (start.black)
            x = (start.start + start.end) / 2;
        while (box.Height() < limit) {
            const int y = edge + beyond;
            const PageRun run = m_runs.Row(x, y);
            if (!run.black || run.end <= box.left || run.start >= box.right)
                break;
            x = (std::max(run.start, box.left) + std::min(run.end, box.right)) / 2;
            edge += step;
        }
    };
    grow(box.bottom, 0, 1);
    grow(box.top, -1, -1);
}

int CLedgerNoteRecognizer::HeadWidth() const
{
    return static_cast<int>(m_nAccepted > 0 ? m_dMeanWidth : kFitDefaultWidth * m_nSpacing);
}

bool CLedgerNoteRecognizer::FitHead(LRect& box) const
{
    const double sp = m_nSpacing;
    if (box.Width() < kFitNarrow * sp)
        box.right = box.left + HeadWidth();
    TrimHeadRows(box);
    FitHeadColumns(box);
    TrimHeadRows(box);
    ExtendHeadRows(box);
    FitHeadColumns(box);
    return box.Height() > kFitMinSize * sp && box.Width() > kFitMinSize * sp;
}
