// The line-symbol finder's scan: every stave's band walked row by row, down
// and then up, for black runs longer than a note head, each tried against
// the kinds of line symbol in a fixed order; then the clean-up over all
// staves.

#include "recognition/localizers/line_symbols.h"

#include "images/recognition_options.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The first stave's band reaches 2 H above it (factor of H).
constexpr int kBandAbove = 2;
// The last stave's band reaches 3 H below its top line (factor of H).
constexpr int kBandBelow = 3;
// A run within (C / 5 + 2) / 2 of a staff line is the line (pixels over a line's thickness).
constexpr int kOnLineSlack = 2;


} // namespace

// Binds the set to one page. The page, localizer and table are kept as pointers, so they must stay
// alive while the set is used.
void CLineSymbolSet::Attach(const CRecognitionPage& page, CLocalizer& localizer, const PageStaffTable& table)
{
    m_pPage = &page;
    m_pLocalizer = &localizer;
    m_pTable = &table;
    m_wFlags = localizer.Settings().m_wFlags;
    m_nStaveCount = std::min<int>(table.Count, localizer.CountStaves());
    // The count is cut at the first stave without parameters or staff record instead of skipping
    // it, so any index below m_nStaveCount, neighbours i - 1 and i + 1 included, can be read
    // without a further check.
    for (int i = 0; i < m_nStaveCount; ++i) {
        const CLocStaveParams& params = localizer.GetStave(i).m_Params;
        if (params.m_bSet == 0 || params.m_pStaff == nullptr) {
            m_nStaveCount = i;
            break;
        }
    }
    m_profile.assign(static_cast<std::size_t>(std::max(page.Width(), page.Height())) + 1, 0);
    // Kept column runs are looked up by x alone, so those of a former page must be dropped here.
    m_columnRuns.assign(static_cast<std::size_t>(page.Width()), PageRun{});
    if (m_nStaveCount > 0)
        LoadStave(0);
}

void CLineSymbolSet::FindLineSymbols(const CRecognitionPage& page, CLocalizer& localizer, const PageStaffTable& table)
{
    Attach(page, localizer, table);
    for (int i = 0; i < m_nStaveCount; ++i) {
        LoadStave(i);
        const int xs = m_pStaff->XStart;
        const int xe = m_pStaff->XEnd;
        LRect region{xs, 0, xe, 0};
        if (i == 0) {
            region.top = std::max(0, TopLineAt(xs) - kBandAbove * m_Units.H);
        } else {
            const CLocStaveParams& above = StaveParams(i - 1);
            // Halfway between the bottom line of the stave above and this top line: with tops at
            // 100 and 240 and a height of 40, row 190. The stave above ends its band by the same
            // sum, so bands of staves that start at the same x meet without overlapping.
            region.top = (TopLineOf(above, xs) + above.m_nStaffHeight + TopLineAt(xs)) / 2;
        }
        if (i + 1 == m_nStaveCount)
            region.bottom = std::min(page.Height(), TopLineAt(xs) + kBandBelow * m_Units.H);
        else
            region.bottom = (TopLineOf(StaveParams(i + 1), xs) + TopLineAt(xs) + m_Units.H) / 2;
        region.left = std::max(0, region.left);
        region.right = std::min(page.Width(), region.right);
        region.top = std::clamp(region.top, 0, page.Height());
        region.bottom = std::clamp(region.bottom, 0, page.Height());
        ScanStave(region);
    }
    RemoveDuplicates();
    if (Option(kRecTriplets)) {
        CompleteBrackets();
        FindBeamTriplets();
    }
}

void CLineSymbolSet::ScanStave(const LRect& region)
{
    if (region.IsEmpty())
        return;
    const CRecognitionPage& page = Page();
    std::vector<std::int16_t> rows(static_cast<std::size_t>(region.Height()), 0);
    int min = 0;
    int max = 0;
    int mean = 0;
    ProjectRectRows(page, ToLineSRect(region), min, max, mean, rows.data(), PageRowRuns(page));
    auto walkRow = [&](int y, bool downward) {
        // A row with no more than U pixels of ink in the region cannot hold a longer run there, so
        // its runs are not read.
        if (rows[static_cast<std::size_t>(y - region.top)] <= m_Units.U)
            return;
        const RowRuns runs(page, y);
        int x = region.left;
        while (x < region.right) {
            const PageRun run = runs.At(x);
            // A run that does not pass x would keep the loop in place forever.
            if (run.end <= x)
                break;
            if (run.black && run.end - run.start > m_Units.U) {
                m_nHalfUnit = m_Units.U / 2;
                TryRun({run.start, y, run.end, y}, downward);
            }
            x = run.end;
        }
    };
    for (int y = region.top; y < region.bottom; ++y)
        walkRow(y, true);
    // The upward pass offers the same rows again, but TryRun then leaves out voltas and tuplets
    // and hands TryCurve the other direction.
    for (int y = region.bottom - 1; y > region.top; --y)
        walkRow(y, false);
}

void CLineSymbolSet::TryRun(const LRect& run, bool downward)
{
    const int xm = (run.left + run.right) / 2;
    const int y = run.top;
    StaffBreakpoint lines{};
    lines.x = xm;
    GetStaffLinesAt(lines, *m_pStaff);
    // Integer arithmetic: C = 10 gives (2 + 2) / 2 = 2 rows to either side of a line.
    const int near = (m_Units.C / 5 + kOnLineSlack) / 2;
    for (int k = 0; k < kStaffLineCount; ++k)
        if (std::abs(y - lines.y[k]) <= near)
            return;
    // A run crossing the box of a stored curve or hairpin is dropped, which keeps later rows and
    // the upward pass from finding that symbol again.
    for (const auto& c : m_Curves)
        if (c->m_rect.top <= y && y <= c->m_rect.bottom && run.left < c->m_rect.right && c->m_rect.left < run.right)
            return;
    if (downward) {
        if (Option(kRecEndings))
            TryVolta(run);
        if (Option(kRecTriplets))
            TryTupletOutside(run);
    }
    // A hairpin claims the run. TryDecrescendo also returns true for one already stored, so its
    // stroke does not go on to TryCurve.
    if (TryCrescendo(run) || TryDecrescendo(run))
        return;
    TryCurve(run, downward);
}
