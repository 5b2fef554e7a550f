// The candidates offered to the recognisers: each one alone, then, with the
// pair pass, two unclaimed neighbours that fit a square of four line
// spacings offered together.

#include "recognition/localizers/candidate_scanner.h"

#include "platform/progress.h"
#include "recognition/localizers/candidate_grid.h"
#include "recognition/localizers/dynamics_recognizer.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/ledger_note_recognizer.h"
#include "recognition/symbols/rest_recognizer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

// The single pass's progress ends at 300 of the page's 1000 in the first
// half, else at 700; the pair pass's at 500, else 800.
constexpr int kEachProgressLow = 300;
constexpr int kEachProgressHigh = 700;
constexpr int kPairProgressLow = 500;
constexpr int kPairProgressHigh = 800;
// The bar moves once per 100 candidates.
constexpr int kCandidatesPerStep = 100;
// Two halves merge when their union fits a square of 4 line spacings.
constexpr int kPairLimitSpacings = 4;

bool LiesInside(const LRect& inner, const LRect& outer)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The step that brings the bar from where it stands to the pass's mark in
// the `moves` moves the pass makes (one per 100 candidates begun). Spread
// as (mark - p) * 100 / count, a count short of a multiple of 100 carried
// the bar past its mark, and the next pass then stepped it backwards.
void SetPassStep(int low, int high, int moves)
{
    if (moves <= 0)
        return;
    const int p = ProgressGetPos();
    ProgressSetStep(((p < kScanProgressHalf ? low : high) - p) / moves);
}

// How often a pass over `items` moves the bar: at every 100th item from 0.
int BarMoves(int items)
{
    return (items + kCandidatesPerStep - 1) / kCandidatesPerStep;
}

} // namespace

void CCandidateScanner::Consume(int i)
{
    // Negated one below zero: a plain negation leaves a candidate at
    // column 0 active, to be offered and taken a second time.
    SRect& c = m_Candidates[static_cast<std::size_t>(i)];
    if (IsActive(c))
        c.left = static_cast<std::int16_t>(-c.left - 1);
}

void CCandidateScanner::ConsumeInside(const LRect& rect)
{
    for (int k = 0; k < static_cast<int>(m_Candidates.size()); ++k)
        if (IsActive(m_Candidates[static_cast<std::size_t>(k)]) &&
            LiesInside(Extent(m_Candidates[static_cast<std::size_t>(k)]), rect))
            Consume(k);
}

int CCandidateScanner::NearestStaff(const LRect& rect) const
{
    const int count = std::clamp(m_table.Count, 0, kMaxPageStaves);
    const int middle = (rect.top + rect.bottom) / 2;
    int best = -1;
    int result = 0;
    for (int s = 0; s < count; ++s) {
        const StaffRecord& staff = m_table.Staves[s];
        const StaffBreakpoint& last = staff.Breaks[std::clamp(staff.BreakCount, 1, kMaxStaffBreaks) - 1];
        const int distance =
            std::abs(middle - (staff.Breaks[0].y[0] + staff.Breaks[0].y[4] + last.y[0] + last.y[4]) / 4);
        if (best >= 0 && distance >= best)
            break;
        best = distance;
        result = s;
    }
    return result;
}

int CCandidateScanner::StaffAcrossGap(const LRect& rect, int staff) const
{
    const int count = std::clamp(m_table.Count, 0, kMaxPageStaves);
    if (staff < 0 || staff >= count)
        return -1;
    const auto linesAt = [&](int s) {
        StaffBreakpoint lines{};
        lines.x = (rect.left + rect.right) / 2;
        GetStaffLinesAt(lines, m_table.Staves[s]);
        return lines;
    };
    const StaffBreakpoint own = linesAt(staff);
    const int middle = (rect.top + rect.bottom) / 2;
    const int other = middle < own.y[0] ? staff - 1 : middle > own.y[kStaffLineCount - 1] ? staff + 1 : -1;
    if (other < 0 || other >= count)
        return -1;
    // Only a candidate wholly in the gap: one reaching into either staff
    // (a stroke through both) is not a head between them.
    const StaffBreakpoint upper = linesAt(std::min(staff, other));
    const StaffBreakpoint lower = linesAt(std::max(staff, other));
    return rect.top > upper.y[kStaffLineCount - 1] && rect.bottom < lower.y[0] ? other : -1;
}

void CCandidateScanner::Classify()
{
    // The single pass grows candidates and the compaction moves them.
    m_bCellsHold = false;
    const int staves = std::clamp(m_table.Count, 0, kMaxPageStaves);
    // Without a staff nothing can be placed, and the mean spacing has no
    // staff to divide by.
    if (staves == 0)
        return;
    const std::span<std::int16_t> work(m_ColumnProfile.values.get(), static_cast<std::size_t>(m_ColumnProfile.capacity));
    if ((m_dwFlags & kScanRests) != 0)
        m_pRests = std::make_unique<CRestRecognizer>(m_page, m_table, work);
    if ((m_dwFlags & kScanOutsideNotes) != 0)
        m_pOutsideNotes = std::make_unique<CLedgerNoteRecognizer>(m_page, m_table, work);
    if ((m_dwFlags & kScanDynamics) != 0)
        m_pDynamics = std::make_unique<CDynamicsRecognizer>(m_localizer, m_page, work);
    int spacings = 0;
    for (int s = 0; s < staves; ++s)
        spacings += m_table.Staves[s].LineSpacing;
    const int meanSpacing = spacings / staves;
    ClassifyEach();
    if ((m_dwFlags & kScanPairPass) != 0) {
        CompactCandidates();
        MergePairs(kPairLimitSpacings * meanSpacing);
    }
    m_pRests.reset();
    m_pOutsideNotes.reset();
    m_pDynamics.reset();
}

void CCandidateScanner::ClassifyEach()
{
    const int count = static_cast<int>(m_Candidates.size());
    SetPassStep(kEachProgressLow, kEachProgressHigh, BarMoves(count));
    for (int i = 0; i < count; ++i) {
        if (i % kCandidatesPerStep == 0)
            ProgressStepIt();
        const SRect& c = m_Candidates[static_cast<std::size_t>(i)];
        if (!IsActive(c) || c.left == c.right || c.top == c.bottom)
            continue;
        LRect rect = Extent(c);
        if (!ClassifySymbolCandidate(rect))
            continue;
        SetSRect(m_Candidates[static_cast<std::size_t>(i)], rect.left, rect.top, rect.right, rect.bottom);
        Consume(i);
    }
}

void CCandidateScanner::CompactCandidates()
{
    std::size_t i = 0;
    while (i < m_Candidates.size()) {
        if (IsActive(m_Candidates[i])) {
            ++i;
            continue;
        }
        m_Candidates[i] = m_Candidates.back();
        m_Candidates.pop_back();
    }
}

void CCandidateScanner::MergePairs(int limit)
{
    const int count = static_cast<int>(m_Candidates.size());
    SetPassStep(kPairProgressLow, kPairProgressHigh, BarMoves(count - 1));
    // Consuming a candidate keeps its extent, so the grid holds for the
    // whole pass; it names every partner that can fit the square, in the
    // order of the candidates, so the pairs are offered as a walk over
    // every later candidate offers them.
    std::vector<LRect> extents;
    extents.reserve(m_Candidates.size());
    for (const SRect& c : m_Candidates)
        extents.push_back(Extent(c));
    const CCandidateGrid grid(extents, limit);
    std::vector<int> near;
    for (int d = 0; d + 1 < count; ++d) {
        if (d % kCandidatesPerStep == 0)
            ProgressStepIt();
        if (!IsActive(m_Candidates[static_cast<std::size_t>(d)]))
            continue;
        grid.Near(extents[static_cast<std::size_t>(d)], d, near);
        for (const int i : near) {
            if (!IsActive(m_Candidates[static_cast<std::size_t>(d)]))
                break;
            if (!IsActive(m_Candidates[static_cast<std::size_t>(i)]))
                continue;
            const LRect& a = extents[static_cast<std::size_t>(d)];
            const LRect& b = extents[static_cast<std::size_t>(i)];
            if (LiesInside(a, b) || LiesInside(b, a))
                continue;
            const LRect joined{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                               std::max(a.bottom, b.bottom)};
            if (joined.Width() > limit || joined.Height() > limit)
                continue;
            if (joined.left == joined.right || joined.top == joined.bottom)
                continue;
            LRect accepted = joined;
            if (!ClassifySymbolCandidate(accepted))
                continue;
            Consume(d);
            Consume(i);
            ConsumeInside(accepted);
            ConsumeInside(joined);
            break;
        }
    }
}
