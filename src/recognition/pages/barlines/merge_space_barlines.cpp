// Merging the inter-staff candidates of a system into one list in the x of
// the system's first staff.

#include "recognition/pages/barlines/system_barlines.h"

#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/barlines/system_alignment.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{

// The comparison value of a pass that has no best candidate yet.
constexpr int kNoBest = 32767;
// A merged row closer than this many RecUnit to the one before is moved
// apart by RecUnit.
constexpr int kCloseMergedUnits = 8;

// Field 2 of a SpaceBarLines header: the merge's cursor in a following
// staff's block, the count of merged rows in the first staff's.
std::int16_t& MergeField(BarlineBlock& block)
{
    return block.rows[0].top;
}

// The staff's inverse slope: x pixels per pixel of the top line's drift
// from its first to its last breakpoint, rounded; a level staff has 0 when
// it is the system's first, kLevelInverseSlope otherwise.
int InverseSlope(const StaffRecord& staff, bool firstOfSystem)
{
    const int dy = LastBreakpoint(staff).y[0] - staff.Breaks[0].y[0];
    if (dy == 0)
        return firstOfSystem ? 0 : kLevelInverseSlope;
    return (staff.XEnd - staff.XStart + std::abs(dy) / 2) / dy;
}

// The candidate chosen by a pass: its row and the offset its projection
// took off.
struct MergeCandidate {
    BarlineRow row{};
    int offset = 0;
};

class CSystemMerge
{
public:
    CSystemMerge(const CRecognitionPage& page, PageStaffTable& table, PageBarlines& space,
                 int first, int end)
        : m_page(page), m_table(table), m_space(space), m_nFirst(first), m_nEnd(end)
    {
    }

    void Run()
    {
        SetOffsetsAndSlopes();
        const int u = m_page.RecUnit();
        // Candidates projecting closer than this count once (at least a
        // pixel, so that the candidate appended last is always consumed).
        m_nTolerance = std::max(1, u + (m_nEnd - m_nFirst > 2 ? u / 2 : 0));
        m_nReferenceY = m_table.Staves[m_nFirst].Breaks[0].y[0] - u;
        BarlineBlock& merged = m_space.blocks[m_nFirst];
        MergeField(merged) = 0;
        int best = kNoBest;
        for (;;) {
            MergeCandidate found;
            bool chosen = false;
            if (!Pass(best, found, chosen))
                break;
            if (chosen) {
                if (!Append(found))
                    break;
                m_nLastAppended = best;
                m_bAppended = true;
                continue;
            }
            // A pass without a choice while nothing was chosen before: the
            // rows left cannot be placed.
            if (best == kNoBest)
                break;
            best = kNoBest;
        }
        if (m_nMerged > 0)
            SetBarlineCount(merged, m_nMerged + 1);
    }

private:
    // 1. Drift, StartOffset and EndOffset of every staff, the merge cursor
    // of the following staves, and the alignment mode: by the inverse
    // slope when an offset changes by 2 RecUnit or more from one staff to
    // the next.
    void SetOffsetsAndSlopes()
    {
        StaffRecord& first = m_table.Staves[m_nFirst];
        int mode = kAlignByOffsets;
        for (int s = m_nFirst; s < m_nEnd; ++s) {
            StaffRecord& staff = m_table.Staves[s];
            staff.Drift = InverseSlope(staff, s == m_nFirst);
            staff.StartOffset = staff.XStart - first.XStart;
            staff.EndOffset = staff.XEnd - first.XEnd;
            if (s == m_nFirst)
                continue;
            MergeField(m_space.blocks[s]) = 1;
            const StaffRecord& above = m_table.Staves[s - 1];
            if (std::abs(staff.StartOffset - above.StartOffset) >= 2 * m_page.RecUnit() ||
                std::abs(staff.EndOffset - above.EndOffset) >= 2 * m_page.RecUnit())
                mode = kAlignBySlope;
        }
        first.AlignMode = mode;
    }

    // One pass over the following staves: each consumes its rows that lie
    // left of its start, are rejected, or project within the tolerance of
    // the candidate appended last or of the pass's best, and offers the
    // next one as the best when it projects further left. Returns whether
    // any staff had rows left.
    bool Pass(int& best, MergeCandidate& found, bool& chosen)
    {
        const int alignMode = m_table.Staves[m_nFirst].AlignMode;
        bool rowsLeft = false;
        for (int s = m_nFirst + 1; s < m_nEnd; ++s) {
            const StaffRecord& staff = m_table.Staves[s];
            BarlineBlock& block = m_space.blocks[s];
            const int count = std::min(block.Count(), kBarlineRowsPerStaff);
            std::int16_t& cursor = MergeField(block);
            for (; cursor >= 1 && cursor < count; ++cursor) {
                rowsLeft = true;
                const BarlineRow& row = block.rows[cursor];
                if (row.right < staff.XStart || row.kind == kBarNone)
                    continue;
                const int offset = AlignmentOffset(staff, alignMode, row.left, row.top, m_nReferenceY);
                const int projected = row.left - offset;
                if ((m_bAppended && std::abs(projected - m_nLastAppended) < m_nTolerance) ||
                    std::abs(projected - best) < m_nTolerance)
                    continue;
                if (projected < best) {
                    best = projected;
                    found = MergeCandidate{row, offset};
                    chosen = true;
                }
                break;
            }
        }
        return rowsLeft;
    }

    // Appends the pass's best to the first staff's block: moved to the
    // reference y, kind thick, widened by its offset on both sides, and
    // kept 8 RecUnit from the row before. Returns false when the block is
    // full.
    bool Append(const MergeCandidate& found)
    {
        BarlineBlock& merged = m_space.blocks[m_nFirst];
        const int index = m_nMerged + 1;
        if (index >= kBarlineRowsPerStaff)
            return false;
        const int u = m_page.RecUnit();
        const int spread = std::abs(found.offset);
        const int rise = found.row.top - m_nReferenceY;
        BarlineRow& row = merged.rows[index];
        SetBarlineRect(row, found.row.left - spread, m_nReferenceY, found.row.right + spread,
                       found.row.bottom - rise);
        SetBarlineKind(row, kBarThick);
        if (index > 1) {
            BarlineRow& previous = merged.rows[index - 1];
            if (row.left - previous.left < kCloseMergedUnits * u) {
                if (found.offset < 0)
                    SetBarlineRect(previous, previous.left - u, previous.top, previous.right - u,
                                   previous.bottom);
                else if (found.offset > 0)
                    SetBarlineRect(row, row.left + u, row.top, row.right + u, row.bottom);
            }
        }
        m_nMerged = index;
        MergeField(merged) = static_cast<std::int16_t>(index);
        return true;
    }

    const CRecognitionPage& m_page;
    PageStaffTable& m_table;
    PageBarlines& m_space;
    int m_nFirst;
    int m_nEnd;
    int m_nTolerance = 0;
    int m_nReferenceY = 0;
    int m_nMerged = 0;
    int m_nLastAppended = 0;
    bool m_bAppended = false;
};

} // namespace

void MergeSpaceBarlines(CRecognitionPage& page)
{
    PageStaffTable* table = PageStaves(page);
    PageBarlines* space = PageSpaceBarlineBuffer(page);
    if (table == nullptr || space == nullptr)
        return;
    const int count = std::min(table->Count, kMaxPageStaves);
    for (int first = 0; first < count - 1;) {
        int end = first + 1;
        while (end < count && (table->Staves[end].Flags & kStaffJoinAbove) != 0)
            ++end;
        CSystemMerge(page, *table, *space, first, end).Run();
        first = end;
    }
}
