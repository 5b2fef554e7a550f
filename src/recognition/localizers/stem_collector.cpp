#include "recognition/localizers/stem_collector.h"

#include "recognition/localizers/localizer.h"

#include "recognition/localizers/candidate_lists.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// An edge rises by 0.4 of the line spacing (black pixels a column).
constexpr double kEdgeRiseOfSpacing = 0.4;
// A white gap up to 0.3 of the line spacing (rows) is bridged.
constexpr double kGapMaxOfSpacing = 0.3;
// A stroke is narrower than 1.3 staff-line thicknesses (pixels) ...
constexpr double kMaxWidthOfLine = 1.3;
// ... and than at least 6 pixels.
constexpr int kMinMaxWidth = 6;
// strokeBase counts the five staff lines of a column.
constexpr int kStaffLines = 5;
// A line's thickness is taken 2 pixels thicker.
constexpr int kLineThicknessPad = 2;
// Columns examined right of a stroke when it is extended.
constexpr int kSpreadPerRun = 4;
// The stroke above or below a lookup beyond the column reaches 2 rows in.
constexpr int kColumnEndInset = 2;
// After a stroke the probe moves 2 rows below it.
constexpr int kProbeStep = 2;
// No staff on a side stands this far away (rows).
constexpr int kNoStaffDistance = 1000;
// Two candidates whose tops and bottoms differ by less than a fifth of the
// taller one are one stroke.
constexpr double kMergeHeightShare = 0.2;
// Two candidates whose sides lie within 2 pixels share a column.
constexpr int kSameColumn = 2;
// A stroke's row run wider than the stroke by more than this (pixels) has
// joined other ink there.
constexpr int kJoinedRunSlack = 1;

int Truncated(double value)
{
    return static_cast<int>(std::trunc(value));
}

bool Within(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// a goes after b in the order: a larger left, or the same left and a larger top.
bool After(const SRect& a, const SRect& b)
{
    return a.left > b.left || (a.left == b.left && a.top > b.top);
}

} // namespace

int CLocStemCollector::EdgeRise(const StaffRecord& staff)
{
    return Truncated(kEdgeRiseOfSpacing * staff.LineSpacing);
}

int CLocStemCollector::GapMax(const StaffRecord& staff)
{
    return Truncated(kGapMaxOfSpacing * staff.LineSpacing);
}

int CLocStemCollector::MaxWidth(const StaffRecord& staff)
{
    const int line = staff.strokeBase / kStaffLines + kLineThicknessPad;
    return std::max(kMinMaxWidth, Truncated(kMaxWidthOfLine * line));
}

void CLocStemCollector::SetStave(int stave)
{
    if (stave == m_nStave)
        return;
    m_nRects = 0;
    m_ColumnCounts = {};
    m_WidthCounts = {};
    m_Staves = {};
    m_nStave = static_cast<std::int16_t>(stave);
}

void CLocStemCollector::Reset()
{
    *this = CLocStemCollector{};
}

int CLocStemCollector::Collect(const CRecognitionPage& page, const CLocRegionList& regions,
                               const StemCollectorStaves& staves, std::span<std::int16_t> columnCounts,
                               std::span<std::int16_t> widthCounts, const SRect& above, const SRect& staff,
                               const SRect& below)
{
    if (staves.staff == nullptr)
        return 1;
    m_pPage = &page;
    m_pRegions = &regions;
    m_Staves = staves;
    m_ColumnCounts = columnCounts;
    m_WidthCounts = widthCounts;
    m_nEdgeSpan = 1;
    m_nSpread = kSpreadPerRun;
    m_nEdgeRise = static_cast<std::int16_t>(EdgeRise(*staves.staff));
    m_nGapMax = static_cast<std::int16_t>(GapMax(*staves.staff));
    m_nMaxWidth = static_cast<std::int16_t>(MaxWidth(*staves.staff));
    m_nLineSpacing = staves.staff->LineSpacing;
    m_StaffBand = staff;
    // Traces of an earlier call may come from another page.
    ++m_nCall;
    if (m_KeptTraces.size() < static_cast<std::size_t>(std::max(page.Width(), 0)))
        m_KeptTraces.resize(static_cast<std::size_t>(page.Width()));
    const std::array<SRect, kBands> bands{above, staff, below};
    ProjectBands(bands);
    for (int k = 0; k < kBands; ++k)
        ScanRegion(bands[static_cast<std::size_t>(k)], k);
    return 1;
}

void CLocStemCollector::ProjectBands(const std::array<SRect, kBands>& bands)
{
    const CRecognitionPage& page = *m_pPage;
    bool sameColumns = true;
    for (int k = 0; k < kBands; ++k) {
        const SRect& band = bands[static_cast<std::size_t>(k)];
        const int w = band.right - band.left;
        m_BandProjected[static_cast<std::size_t>(k)] =
            w > 0 && band.bottom > band.top && static_cast<std::size_t>(w) <= m_ColumnCounts.size() &&
            band.left >= 0 && band.top >= 0 && band.right <= page.Width() && band.bottom <= page.Height();
        m_BandMax[static_cast<std::size_t>(k)] = 0;
        if (m_BandCounts[static_cast<std::size_t>(k)].size() < static_cast<std::size_t>(std::max(w, 0)))
            m_BandCounts[static_cast<std::size_t>(k)].resize(static_cast<std::size_t>(w));
        sameColumns = sameColumns && band.left == bands[0].left && band.right == bands[0].right;
    }
    m_ColumnRecords.clear();
    if (!sameColumns) {
        for (int k = 0; k < kBands; ++k) {
            if (!m_BandProjected[static_cast<std::size_t>(k)])
                continue;
            int min = 0;
            int mean = 0;
            ProjectRect(page, bands[static_cast<std::size_t>(k)], min, m_BandMax[static_cast<std::size_t>(k)], mean,
                        m_BandCounts[static_cast<std::size_t>(k)].data(), PageColumnRuns(page));
        }
        return;
    }
    // One walk over the columns: each column's record is read for all
    // three bands while it is at hand; bands that follow one another down
    // the column are counted in one walk over its runs.
    const bool stacked = m_BandProjected[0] && m_BandProjected[1] && m_BandProjected[2] &&
                         bands[0].bottom == bands[1].top && bands[1].bottom == bands[2].top;
    const std::array<int, kBands + 1> edges{bands[0].top, bands[1].top, bands[2].top, bands[2].bottom};
    std::array<int, kBands> spanCounts{};
    ColumnRecordWalk records(page);
    m_nRecordsLeft = bands[0].left;
    for (int x = bands[0].left; x < bands[0].right; ++x) {
        const std::int16_t* record = records.At(x);
        m_ColumnRecords.push_back(record);
        if (stacked) {
            if (record != nullptr)
                CountBlackInSpans(edges, spanCounts, record);
            else
                spanCounts.fill(0);
            for (std::size_t k = 0; k < kBands; ++k) {
                m_BandCounts[k][static_cast<std::size_t>(x - bands[0].left)] = static_cast<std::int16_t>(spanCounts[k]);
                m_BandMax[k] = std::max(m_BandMax[k], spanCounts[k]);
            }
            continue;
        }
        for (int k = 0; k < kBands; ++k) {
            if (!m_BandProjected[static_cast<std::size_t>(k)])
                continue;
            const SRect& band = bands[static_cast<std::size_t>(k)];
            const int count = record != nullptr ? CountBlackInRecord(band.top, band.bottom, record) : 0;
            m_BandCounts[static_cast<std::size_t>(k)][static_cast<std::size_t>(x - band.left)] =
                static_cast<std::int16_t>(count);
            m_BandMax[static_cast<std::size_t>(k)] = std::max(m_BandMax[static_cast<std::size_t>(k)], count);
        }
    }
}

int CLocStemCollector::ScanRegion(const SRect& band, int k)
{
    const int w = band.right - band.left;
    if (!m_BandProjected[static_cast<std::size_t>(k)])
        return 0;
    // The band's projection goes into the caller's buffer as it is read.
    std::copy_n(m_BandCounts[static_cast<std::size_t>(k)].begin(), w, m_ColumnCounts.begin());
    const int max = m_BandMax[static_cast<std::size_t>(k)];
    if (max == 0 || max < m_nEdgeRise)
        return 0;
    const std::span<const std::int16_t> counts = m_ColumnCounts.first(static_cast<std::size_t>(w));
    for (int n = w - 1 - m_nEdgeSpan; n >= 0; --n) {
        const int c = ColumnEdge(counts, n);
        if (c == 0)
            continue;
        const int x = band.left + n + c;
        SRect s{static_cast<std::int16_t>(x), band.top, static_cast<std::int16_t>(x + 1), band.bottom};
        int y = band.top;
        while (y < band.bottom) {
            const Trace trace = TraceColumn(x, y);
            if (trace.gap) {
                y = std::max(trace.bottom, y + 1);
                continue;
            }
            s.left = static_cast<std::int16_t>(x);
            s.right = static_cast<std::int16_t>(x + 1);
            s.top = static_cast<std::int16_t>(trace.top);
            s.bottom = static_cast<std::int16_t>(trace.bottom);
            SRect t = s;
            if (ExtendStroke(s)) {
                if (MeasureWidth(s)) {
                    if (BelongsToStaff(s)) {
                        t = s;
                        if (ClipToRegions(t))
                            AddCandidate(t);
                        s = t;
                    }
                } else {
                    const std::int16_t gapMax = m_nGapMax;
                    m_nGapMax = 0;
                    if (ExtendStroke(t) && MeasureWidth(t) && BelongsToStaff(t) && ClipToRegions(t))
                        AddCandidate(t);
                    m_nGapMax = gapMax;
                }
            }
            y = std::max(s.bottom + kProbeStep, y + 1);
        }
    }
    return 1;
}

int CLocStemCollector::ColumnEdge(std::span<const std::int16_t> counts, int n) const
{
    if (n <= m_nEdgeSpan && counts[static_cast<std::size_t>(n)] > m_nEdgeRise)
        return 1;
    for (int i = 1; i <= m_nEdgeSpan && static_cast<std::size_t>(n + i) < counts.size(); ++i)
        if (counts[static_cast<std::size_t>(n)] < counts[static_cast<std::size_t>(n + i)] - m_nEdgeRise)
            return i;
    return 0;
}

const std::int16_t* CLocStemCollector::StretchColumnRecord(int x) const
{
    const auto recordIndex = static_cast<std::size_t>(x - m_nRecordsLeft);
    if (x >= m_nRecordsLeft && recordIndex < m_ColumnRecords.size())
        return m_ColumnRecords[recordIndex];
    return ColumnRecord(*m_pPage, x, PageColumnRuns(*m_pPage));
}

CLocStemCollector::Trace CLocStemCollector::TraceColumn(int x, int y) const
{
    KeptTrace* kept = x >= 0 && static_cast<std::size_t>(x) < m_KeptTraces.size()
                          ? &m_KeptTraces[static_cast<std::size_t>(x)]
                          : nullptr;
    if (kept != nullptr && kept->call == m_nCall && kept->gapMax == m_nGapMax && kept->top <= y &&
        y < kept->bottom)
        return {kept->top, kept->bottom, false};
    const int height = m_pPage->Height();
    // The column's record is found once for all the runs read below.
    const ColumnRuns column(*m_pPage, StretchColumnRecord(x));
    PageRun run = column.At(y);
    if (!run.black && run.Width() > m_nGapMax)
        return {run.start, run.end, true};
    // Every run from the top found below down to this one is black or a
    // short gap, so the walk down goes on from this run's end.
    const int belowStart = run.end;
    Trace trace;
    // Upwards until a long white run.
    int upStart = run.start;
    for (;;) {
        if (upStart <= 0) {
            trace.top = kColumnEndInset;
            break;
        }
        run = column.At(upStart - 1);
        if (run.end <= run.start) {
            trace.top = run.end + kColumnEndInset;
            break;
        }
        if (!run.black && run.Width() > m_nGapMax) {
            trace.top = run.end;
            break;
        }
        upStart = run.start;
    }
    // Downwards from the run at y.
    int row = belowStart;
    for (;;) {
        if (row >= height) {
            trace.bottom = height - kColumnEndInset;
            break;
        }
        run = column.At(row);
        if (run.end <= run.start) {
            trace.bottom = run.start - kColumnEndInset;
            break;
        }
        if (!run.black && run.Width() > m_nGapMax) {
            trace.bottom = run.start;
            break;
        }
        row = run.end;
    }
    if (trace.bottom <= trace.top)
        trace.bottom = trace.top + 1;
    else if (kept != nullptr)
        *kept = {trace.top, trace.bottom, m_nGapMax, m_nCall};
    return trace;
}

bool CLocStemCollector::ExtendStroke(SRect& s) const
{
    const Trace first = TraceColumn(s.left, s.top);
    int top = first.top;
    int bottom = first.bottom;
    for (int i = 0; i <= m_nSpread; ++i) {
        const Trace next = TraceColumn(s.left + i, (top + bottom) / 2);
        if (!next.gap) {
            top = std::min(top, next.top);
            bottom = std::max(bottom, next.bottom);
        }
    }
    s.top = static_cast<std::int16_t>(top);
    s.bottom = static_cast<std::int16_t>(bottom);
    return bottom - top > m_nLineSpacing;
}

bool CLocStemCollector::MeasureWidth(SRect& s) const
{
    s.right = m_StaffBand.right;
    const int w = s.right - s.left;
    if (w > 0 && static_cast<std::size_t>(w) <= m_WidthCounts.size() && s.bottom > s.top && s.left >= 0 &&
        s.right <= m_pPage->Width() && s.top >= 0 && s.bottom <= m_pPage->Height()) {
        // The columns are counted one at a time up to the first drop, which
        // mostly lies by the stroke, not at the stretch's right end.
        std::int16_t* b = m_WidthCounts.data();
        int counted = 0;
        const auto countTo = [&](int column) {
            for (; counted <= column; ++counted) {
                const std::int16_t* record = StretchColumnRecord(s.left + counted);
                b[counted] = static_cast<std::int16_t>(record != nullptr ? CountBlackInRecord(s.top, s.bottom, record)
                                                                         : 0);
            }
        };
        bool found = false;
        for (int i = 0; !found && i < w - m_nEdgeSpan; ++i) {
            // A drop found from here on, or none, leaves the stroke at least
            // as wide as the widest kept (the left side only moves out).
            if (i + 1 >= m_nMaxWidth)
                return false;
            countTo(i + m_nEdgeSpan);
            for (int j = 1; j <= m_nEdgeSpan; ++j)
                if (b[i] >= b[i + j] + m_nEdgeRise) {
                    s.right = static_cast<std::int16_t>(s.left + i + j);
                    found = true;
                    break;
                }
        }
    }
    for (;;) {
        if (s.left <= 0)
            break;
        std::int16_t start = s.top;
        std::int16_t end = 0;
        const int white = GetRunAt(*m_pPage, s.left - 1, start, end);
        if (white != 0 || start > s.top || end < s.bottom)
            break;
        --s.left;
    }
    return s.right > s.left && s.right - s.left < m_nMaxWidth;
}

bool CLocStemCollector::BelongsToStaff(const SRect& s) const
{
    if (m_Staves.staff == nullptr)
        return false;
    const int xm = (s.left + s.right) / 2;
    StaffBreakpoint lines{};
    lines.x = xm;
    GetStaffLinesAt(lines, *m_Staves.staff);
    const int y1 = lines.y[0];
    const int y5 = lines.y[kStaffLineCount - 1];
    if (s.top >= y1 && s.bottom <= y5)
        return true;
    int d = 0;
    if (s.bottom < y1 || (s.top < y1 && s.bottom <= y5))
        d = y1 - s.bottom;
    else if (s.top >= y1)
        d = s.top - y5;
    else
        d = std::min(y1 - s.top, s.bottom - y5);
    int dAbove = kNoStaffDistance;
    if (m_Staves.above != nullptr) {
        StaffBreakpoint a{};
        a.x = xm;
        GetStaffLinesAt(a, *m_Staves.above);
        dAbove = s.top > a.y[0] ? s.top - a.y[kStaffLineCount - 1] : a.y[0] - s.top;
    }
    int dBelow = kNoStaffDistance;
    if (m_Staves.below != nullptr) {
        StaffBreakpoint b{};
        b.x = xm;
        GetStaffLinesAt(b, *m_Staves.below);
        dBelow = s.bottom >= b.y[kStaffLineCount - 1] ? s.bottom - b.y[kStaffLineCount - 1]
                                                       : b.y[0] - s.bottom;
    }
    return d <= std::min(dAbove, dBelow);
}

namespace
{

enum class Clip { Dropped, Cut, Clear };

// One region against the candidate: inside it, cut by it, or apart.
Clip ClipBy(SRect& t, const LRect& r)
{
    if (t.left >= r.left && t.right <= r.right && t.top >= r.top && t.bottom <= r.bottom)
        return Clip::Dropped;
    if (!Within(t.left, r.left, r.right) && !Within(t.right, r.left, r.right))
        return Clip::Clear;
    if (Within(t.bottom, r.top, r.bottom)) {
        t.bottom = static_cast<std::int16_t>(r.top);
        return Clip::Cut;
    }
    if (Within(t.top, r.top, r.bottom)) {
        t.top = static_cast<std::int16_t>(r.bottom);
        return Clip::Cut;
    }
    if (t.top < r.top && t.bottom > r.bottom) {
        if (r.top - t.top > t.bottom - r.bottom)
            t.bottom = static_cast<std::int16_t>(r.top);
        else
            t.top = static_cast<std::int16_t>(r.bottom);
        return Clip::Cut;
    }
    return Clip::Clear;
}

} // namespace

bool CLocStemCollector::ClipToRegions(SRect& t) const
{
    const int count = m_pRegions != nullptr ? m_pRegions->GetCount() : 0;
    Clip clip = Clip::Clear;
    for (int i = 0; i < count && clip == Clip::Clear; ++i)
        clip = ClipBy(t, m_pRegions->GetItem(i).m_rc);
    // After the regions, the recognised sign or dynamics mark touching it:
    // a stroke only reaching into the mark's box beside its ink (a stem
    // ending over an f, whose box spans the stem's columns) is not the
    // mark's and keeps its length; one inside the box is the mark's.
    LRect sign{t.left, t.top, t.right, t.bottom};
    if (clip == Clip::Clear && m_pSigns != nullptr && m_pSigns->FindSignOrDynamics(sign) &&
        TouchesInkOf(t, sign))
        clip = ClipBy(t, sign);
    if (clip == Clip::Dropped)
        return false;
    return t.bottom - t.top > m_nLineSpacing;
}

// Whether the candidate lies inside the mark's box, or its ink joins the
// mark's in a row they share: its row run there is wider than itself.
bool CLocStemCollector::TouchesInkOf(const SRect& t, const LRect& mark) const
{
    if (t.left >= mark.left && t.right <= mark.right && t.top >= mark.top && t.bottom <= mark.bottom)
        return true;
    const int x = (t.left + t.right) / 2;
    const int width = t.right - t.left;
    const int top = std::max<int>(t.top, mark.top);
    const int bottom = std::min<int>(t.bottom, mark.bottom);
    for (int y = top; y <= bottom && y < m_pPage->Height(); ++y) {
        const PageRun run = RowRunAt(*m_pPage, x, y);
        if (run.black && run.Width() > width + kJoinedRunSlack)
            return true;
    }
    return false;
}

int CLocStemCollector::AddCandidate(const SRect& t)
{
    if (m_nRects >= kStemCollectorRects)
        return 0;
    if (m_nRects == 0) {
        InsertAt(0, t);
        return 1;
    }
    for (int j = m_nRects - 1; j >= 0; --j) {
        if (MergeInto(j, t))
            return 1;
        // Walking from the leftmost, T goes behind the first entry with a
        // larger left (or the same left and a larger top).
        if (After(m_aRects[static_cast<std::size_t>(j)], t)) {
            InsertAt(j + 1, t);
            return 1;
        }
        if (j == 0) {
            InsertAt(0, t);
            return 1;
        }
    }
    return 1;
}

bool CLocStemCollector::MergeInto(int j, const SRect& t)
{
    SRect& e = m_aRects[static_cast<std::size_t>(j)];
    if (std::max(e.left, t.left) > std::min(e.right, t.right) ||
        std::max(e.top, t.top) > std::min(e.bottom, t.bottom))
        return false;
    const double h = std::max(e.bottom - e.top, t.bottom - t.top);
    if (h > 0 && std::abs(e.bottom - t.bottom) / h < kMergeHeightShare &&
        std::abs(e.top - t.top) / h < kMergeHeightShare) {
        const std::int16_t left = e.left;
        e = SRect{std::min(e.left, t.left), std::min(e.top, t.top), std::max(e.right, t.right),
                  std::max(e.bottom, t.bottom)};
        if (e.left != left)
            MoveToPlace(j);
        return true;
    }
    if (std::abs(e.left - t.left) < kSameColumn && std::abs(e.right - t.right) < kSameColumn) {
        e.top = std::min(e.top, t.top);
        e.bottom = std::max(e.bottom, t.bottom);
        return true;
    }
    return false;
}

void CLocStemCollector::InsertAt(int i, const SRect& t)
{
    auto first = m_aRects.begin() + i;
    std::move_backward(first, m_aRects.begin() + m_nRects, m_aRects.begin() + m_nRects + 1);
    *first = t;
    ++m_nRects;
}

void CLocStemCollector::MoveToPlace(int i)
{
    // Descending left: an entry whose left shrank moves towards the end.
    while (i + 1 < m_nRects && After(m_aRects[static_cast<std::size_t>(i + 1)], m_aRects[static_cast<std::size_t>(i)])) {
        std::swap(m_aRects[static_cast<std::size_t>(i)], m_aRects[static_cast<std::size_t>(i + 1)]);
        ++i;
    }
}

int CLocStemCollector::RemoveContained()
{
    auto inside = [](const SRect& a, const SRect& b) {
        return a.bottom <= b.bottom && a.top >= b.top && a.left >= b.left && a.right <= b.right;
    };
    for (int i = 0; i + 1 < m_nRects; ++i) {
        const int remove = inside(m_aRects[static_cast<std::size_t>(i)], m_aRects[static_cast<std::size_t>(i + 1)])
                               ? i
                           : inside(m_aRects[static_cast<std::size_t>(i + 1)], m_aRects[static_cast<std::size_t>(i)])
                               ? i + 1
                               : -1;
        if (remove >= 0) {
            std::move(m_aRects.begin() + remove + 1, m_aRects.begin() + m_nRects, m_aRects.begin() + remove);
            --m_nRects;
        }
    }
    return 1;
}
