// Following one merged candidate down through the staves of its system.

#include "recognition/pages/barlines/system_barlines.h"

#include "recognition/pages/barlines/barline_continuation.h"
#include "recognition/pages/barlines/barline_not_note.h"
#include "recognition/pages/barlines/barline_run_classes.h"
#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/barlines/system_alignment.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{

// A candidate closer than this many RecUnit to its merged neighbours is
// not tested as a note's stem.
constexpr int kApartUnits = 2;
// A row further than this many spacings right of the staff start is voted
// on; nearer rows are the start barline.
constexpr int kVotedSpacings = 2;
// A row more than this many spacings before the staff's end is not its
// final barline.
constexpr int kBeforeEndSpacings = 4;
// At high resolution a system's line crosses each staff to within half a
// spacing of its four spacings; the vote's old bound of two spacings over
// the lines' crossing let a stem through that runs from a beam inside one
// staff to a head inside the next (it becomes two barlines and empties a
// measure), and a barline's count falls short of this only where a scan
// breaks it.
constexpr int kCrossedSpacingHalves = 7;

// Header fields 4 and 5 of a barline block: whether the candidate under
// test does not continue above, and below, the staff.
std::int16_t& NotAboveScratch(BarlineBlock& block)
{
    return block.rows[0].bottom;
}
std::int16_t& NotBelowScratch(BarlineBlock& block)
{
    return block.rows[0].kind;
}

class CSystemBarline
{
public:
    CSystemBarline(const CRecognitionPage& page, PageStaffTable& table, PageBarlines& barlines,
                   const BarlineBlock& merged, int candidate, int first, int end, int referenceY,
                   int scan, std::span<std::int16_t> counts)
        : m_page(page), m_table(table), m_barlines(barlines), m_merged(merged),
          m_nCandidate(candidate), m_nFirst(first), m_nEnd(end), m_nReferenceY(referenceY),
          m_nScan(scan), m_counts(counts),
          m_nMergedCount(std::min(merged.Count(), kBarlineRowsPerStaff))
    {
    }

    void Run()
    {
        // A full block takes no further barline.
        for (int t = m_nFirst; t < m_nEnd; ++t) {
            const int count = m_barlines.blocks[t].Count();
            if (count >= kBarlineRowsPerStaff)
                return;
            m_rowIndex[t] = std::max(count, 1);
        }
        const int alignMode = m_table.Staves[m_nFirst].AlignMode;
        int offset = 0;
        for (int t = m_nFirst; t < m_nEnd; ++t)
            MeasureAt(t, alignMode, offset);
        const bool keep = IsStraight(alignMode) && Votes();
        for (int t = m_nFirst; t < m_nEnd; ++t) {
            BarlineBlock& block = m_barlines.blocks[t];
            if (keep) {
                SetBarlineCount(block, m_rowIndex[t] + 1);
                block.rows[0].top = static_cast<std::int16_t>(block.rows[0].top + NotAboveScratch(block));
                block.rows[0].right =
                    static_cast<std::int16_t>(block.rows[0].right + NotBelowScratch(block));
            }
            NotAboveScratch(block) = 0;
            NotBelowScratch(block) = 0;
        }
    }

private:
    const BarlineRow& Candidate() const { return m_merged.rows[m_nCandidate]; }
    BarlineRow& RowAt(int t) { return m_barlines.blocks[t].rows[m_rowIndex[t]]; }

    // Whether the candidate lies 2 RecUnit or more from the merged rows
    // beside it.
    bool ApartFromNeighbours() const
    {
        const int gap = kApartUnits * m_page.RecUnit();
        const BarlineRow& c = Candidate();
        const bool fromPrevious = m_nCandidate == 1 || c.left - m_merged.rows[m_nCandidate - 1].right >= gap;
        const bool fromNext = m_nCandidate + 1 >= m_nMergedCount ||
                              m_merged.rows[m_nCandidate + 1].left - c.right >= gap;
        return fromPrevious && fromNext;
    }

    // Steps 1 to 4 at staff t: the window where the line is expected (from
    // the previous staff's deviation on), the line measured, row P written.
    void MeasureAt(int t, int alignMode, int& offset)
    {
        StaffRecord& staff = m_table.Staves[t];
        SetCurrentStaff(m_table, t);
        if (m_nScan == 0)
            staff.BarFlags |= kBarFlagSpanningWritten;
        const int u = m_page.RecUnit();
        const int ls = staff.LineSpacing;
        const BarlineRow& c = Candidate();
        const StaffBreakpoint lines = StaffLinesAt(staff, c.left);
        const int y0 = lines.y[0];
        const int y4 = lines.y[4];
        // 1. The expected x: the staff start for a candidate within a spacing
        // of it, else the candidate carried to this staff.
        const int expected = c.left - staff.XStart < ls
                                 ? staff.XStart
                                 : c.left + AlignmentOffset(staff, alignMode, c.left, y0, m_nReferenceY);
        m_deviation[t] = 0;
        // 2. The window, kept off the merged neighbours by half the overlap.
        int left = std::max(0, std::min<int>(c.left, offset + expected - ls / 2));
        const int grow = offset + expected - c.left + ls / 2;
        int right = c.right + std::max(0, grow);
        if (m_nCandidate + 1 < m_nMergedCount && m_merged.rows[m_nCandidate + 1].left < right) {
            const int shift = (right - m_merged.rows[m_nCandidate + 1].left) / 2;
            left = std::max(0, left - shift);
            right -= shift;
        } else if (m_nCandidate > 1 && m_merged.rows[m_nCandidate - 1].right > left) {
            const int shift = (m_merged.rows[m_nCandidate - 1].right - left) / 2;
            left += shift;
            right += shift;
        }
        // 3. The line: most of the darkest column's height when that is
        // tall, else a spacing and a half.
        const WindowCounts measured =
            MeasureColumns(m_page, BarWindow{left, y0 - u, right, y4 + u}, m_counts);
        const int Mx = measured.max;
        const int tall = IsHighResolution(m_page) ? 2 * ls + ls / 2 : 2 * ls - ls / 2;
        const int threshold = Mx > tall ? Mx - Mx / 16 - u : ls + ls / 2;
        int x = 0;
        int width = 0;
        int kind = MeasureBarRun(m_page, measured, threshold, x, width, m_counts);
        // 4. A found line, not a short thick blot, apart from the row before.
        BarlineRow& row = RowAt(t);
        const int P = m_rowIndex[t];
        const bool found = kind != kRunRejected && !(kind == kRunThick && Mx < 4 * ls - ls / 2) &&
                           (P < 2 || std::abs(x - m_barlines.blocks[t].rows[P - 1].left) >= u / 2);
        if (!found) {
            // No line at this staff: a row without a barline and without a
            // place, which the straightness test passes over.
            SetBarlineRect(row, 0, y0 - u, 0, y4 + u);
            SetBarlineKind(row, kBarNone);
            return;
        }
        if (x + u < staff.XStart) {
            kind = kRunThin;
            x = staff.XStart;
            width = std::max(u, 3);
        }
        SetBarlineRect(row, x, y0 - u, x + width, y4 + u);
        const bool joinedAtEnd = (staff.Links & (kStaffJoinAbove | kStaffJoinBelow)) != 0;
        if (!joinedAtEnd && x - staff.XStart >= ls && staff.XEnd - x >= ls + width &&
            ApartFromNeighbours()) {
            if (TestBarlineNotNote(m_page, staff, row, m_counts) < 1) {
                SetBarlineKind(row, kBarNone);
                return;
            }
            kind |= kBarShortAtStart;
        }
        if (x - 2 * u < staff.XStart)
            kind = kBarAtStaffStart;
        SetBarlineKind(row, kind);
        m_deviation[t] = x - expected;
        offset = x - expected;
    }

    // 5. Straightness: every found row after the first staff's, carried
    // back to the first staff and corrected by its deviation from the
    // system's mean, lies within three quarters of a spacing of the first
    // staff's row.
    bool IsStraight(int alignMode)
    {
        const int n = m_nEnd - m_nFirst;
        int sum = 0;
        for (int t = m_nFirst + 1; t < m_nEnd; ++t)
            sum += m_deviation[t];
        const int mean = sum / n;
        const int firstLeft = RowAt(m_nFirst).left;
        int worst = 0;
        for (int t = m_nFirst + 1; t < m_nEnd; ++t) {
            const BarlineRow& row = RowAt(t);
            if (row.left == 0)
                continue;
            const int projected =
                row.left - AlignmentOffset(m_table.Staves[t], alignMode, row.left, row.top, m_nReferenceY);
            worst = std::max(worst, std::abs(projected - firstLeft - (m_deviation[t] - mean)));
        }
        return worst < 3 * m_table.Staves[m_nEnd - 1].LineSpacing / 4;
    }

    // The row's columns widened by half a spacing, over rows `top` to
    // `bottom`, measured.
    WindowCounts Widened(const BarlineRow& row, int ls, int top, int bottom)
    {
        return MeasureColumns(m_page, BarWindow{row.left - ls / 2, top, row.right + ls / 2, bottom},
                              m_counts);
    }

    // Whether MeasureCentralRun finds a line in the measured window, darker
    // than the staff lines' crossing and a quarter.
    bool CentralLine(const WindowCounts& measured, int base)
    {
        return MeasureCentralRun(m_page, measured, base + base / 4, measured.max, m_counts) !=
               kRunRejected;
    }

    // Whether the line at staff t does not continue a spacing beyond the
    // staff on one side, `measured` being the window that reaches there:
    // it falls short of the window by RecUnit and a half, or it is no clean
    // line, is not the system's last barlines or lies well before the
    // staff's end, and is apart from the row before.
    bool DoesNotContinue(const WindowCounts& measured, int t, int base)
    {
        const int u = m_page.RecUnit();
        if (measured.max < measured.Height() - u - u / 2)
            return true;
        const StaffRecord& staff = m_table.Staves[t];
        const BarlineRow& row = RowAt(t);
        const int P = m_rowIndex[t];
        const bool lastOnes = m_nMergedCount - 1 - m_nCandidate < 2;
        const bool beforeEnd = staff.XEnd - row.left > kBeforeEndSpacings * staff.LineSpacing;
        const bool apart = P < 2 || row.left - m_barlines.blocks[t].rows[P - 1].left > u;
        return !CentralLine(measured, base) && (lastOnes || beforeEnd) && apart;
    }

    // Whether a band a spacing high beside the staff holds a stroke of
    // RecUnit over the row's columns.
    bool StrokeIn(const BarlineRow& row, int top, int bottom)
    {
        return LargestColumnCount(m_page, BarWindow{row.left, top, row.right, bottom}, m_counts) >=
               m_page.RecUnit();
    }

    // Whether the line at staff t continues as a system barline into the
    // spaces where the system has no candidates: on such a side a line
    // that stops must go on at the other side, one that goes on must pass
    // the space test of that side. A staff with candidates on both sides
    // passes.
    bool Continues(int t)
    {
        const StaffRecord& staff = m_table.Staves[t];
        const BarlineRow& row = RowAt(t);
        const int ls = staff.LineSpacing;
        const bool candidatesAbove = (staff.BarFlags & kBarFlagTwoAbove) != 0;
        const bool candidatesBelow = (staff.BarFlags & kBarFlagTwoBelow) != 0;
        const bool strokeAbove = StrokeIn(row, row.top - ls, row.top);
        const bool strokeBelow = StrokeIn(row, row.bottom, row.bottom + ls);
        bool ok = true;
        if (!candidatesAbove)
            ok = strokeAbove ? TestLineAboveSpace(m_page, row, m_counts) == 1 : strokeBelow;
        if (ok && !candidatesBelow)
            ok = strokeBelow ? TestLineBelowSpace(m_page, row, m_counts) == 1 : strokeAbove;
        return ok;
    }

    // 6. The votes of the staves. Returns whether the candidate is kept.
    bool Votes()
    {
        const int u = m_page.RecUnit();
        const int n = m_nEnd - m_nFirst;
        int spareContinuation = n / 4;
        int spareHeight = n / 4;
        bool allContinue = true;
        for (int t = m_nFirst; t < m_nEnd; ++t) {
            StaffRecord& staff = m_table.Staves[t];
            SetCurrentStaff(m_table, t);
            const BarlineRow& row = RowAt(t);
            const int ls = staff.LineSpacing;
            const int base = staff.strokeBase;
            if ((staff.Links & kLinkCheckDue) != 0) {
                // A group to be checked spares more staves, one fewer when
                // this staff's line crosses it but is no clean line.
                const WindowCounts over = Widened(row, ls, row.top, row.bottom);
                const bool crosses = over.max >= over.Height() - 2 * u;
                spareContinuation = n / 4 + n / 2 - (crosses && !CentralLine(over, base) ? 1 : 0);
            }
            if (row.left - staff.XStart > kVotedSpacings * ls) {
                BarlineBlock& block = m_barlines.blocks[t];
                NotAboveScratch(block) = DoesNotContinue(Widened(row, ls, row.top - ls, row.bottom), t, base) ? 1 : 0;
                NotBelowScratch(block) = DoesNotContinue(Widened(row, ls, row.top, row.bottom + ls), t, base) ? 1 : 0;
                if (!Continues(t)) {
                    --spareContinuation;
                    allContinue = false;
                }
            }
            // At high resolution a line that does not cross the staff is
            // too short.
            if (IsHighResolution(m_page) &&
                LargestColumnCount(m_page,
                                   BarWindow{row.left - u, row.top, row.right + u, row.bottom},
                                   m_counts) < kCrossedSpacingHalves * ls / 2)
                --spareHeight;
        }
        // 7. Dropped when more staves fail than are spared.
        return !((!allContinue && spareContinuation < 0) || spareHeight < 0);
    }

    const CRecognitionPage& m_page;
    PageStaffTable& m_table;
    PageBarlines& m_barlines;
    const BarlineBlock& m_merged;
    int m_nCandidate;
    int m_nFirst;
    int m_nEnd;
    int m_nReferenceY;
    int m_nScan;
    std::span<std::int16_t> m_counts;
    int m_nMergedCount;
    // Per staff of the page: the row the candidate writes (P), and how far
    // from where it was expected the line was found.
    std::array<int, kMaxPageStaves> m_rowIndex{};
    std::array<int, kMaxPageStaves> m_deviation{};
};

} // namespace

void VerifySystemBarline(CRecognitionPage& page, int candidate, int first, int end, int referenceY,
                         int scan, std::span<std::int16_t> counts)
{
    PageStaffTable* table = PageStaves(page);
    PageBarlines* barlines = PageBarlineBuffer(page);
    PageBarlines* space = PageSpaceBarlineBuffer(page);
    if (table == nullptr || barlines == nullptr || space == nullptr || first < 0 ||
        end > std::min(table->Count, kMaxPageStaves) || first >= end)
        return;
    const BarlineBlock& merged = space->blocks[first];
    if (candidate < 1 || candidate >= std::min(merged.Count(), kBarlineRowsPerStaff))
        return;
    CSystemBarline(page, *table, *barlines, merged, candidate, first, end, referenceY, scan, counts)
        .Run();
}
