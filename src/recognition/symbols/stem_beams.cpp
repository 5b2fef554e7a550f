// The beams at a stem's two ends: traced left and right of each end and
// combined, retried below (or above) a break in the stem; the stave's stems
// made from the stem candidates and traced.

#include "recognition/symbols/loc_stem.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/beam_edge_memo.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_stave.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{

// The traces of an end head three quarters of the stem's length towards
// its other end.
constexpr int kReachQuarters = 3;
// A break in the stem at most 3 rows from its end is no break.
constexpr int kMinBreakDepth = 3;
// A break further in than a third of the stem is no break at its end.
constexpr int kBreakDepthDivisor = 3;
// A break is at least 2 rows of broken stem.
constexpr int kMinBrokenRows = 2;
// Values of a stem candidate: left, top, right, bottom.
constexpr int kCandidateValues = 4;

// Traces both sides of one end from row y and combines them into `beam`.
bool TraceEnd(const CRecognitionPage& page, const CLocStem& stem, int y, int yLimit, CLocBeam& beam,
              CLocStaveParams& params, CBeamEdgeMemo& memo)
{
    const int wf = params.m_nHeadWidthA;
    const int xr = std::min(page.Width(), stem.m_rcStem.right + wf);
    const int xl = std::max(0, stem.m_rcStem.left - wf);
    CLocBeam left;
    CLocBeam right;
    const int tracedRight = right.Trace(page, stem.m_rcStem.right, y, xr, yLimit, params, memo);
    const int tracedLeft = left.Trace(page, stem.m_rcStem.left, y, xl, yLimit, params, memo);
    return (tracedLeft != 0 || tracedRight != 0) && beam.Combine(left, right) != 0;
}

// Start at the left, reference edge on top.
void Normalise(CLocBeam& beam)
{
    if (beam.m_x0 > beam.m_x1) {
        std::swap(beam.m_x0, beam.m_x1);
        std::swap(beam.m_y0, beam.m_y1);
    }
    if (beam.m_nStep < 0) {
        beam.m_y0 = std::max(0, beam.m_y0 + beam.m_nStep);
        beam.m_y1 = std::max(0, beam.m_y1 + beam.m_nStep);
        beam.m_nStep = -beam.m_nStep;
    }
}

// The row runs through column `left` of a stem's rows, as far as a test of
// the stem needs them, read from the runs of the stem's columns: a row's
// colours are each column's run, read once for all the rows it spans,
// where a row run had to be looked up row by row. Columns from `left` to
// `last` (exclusive; `left` at least) are read.
class StemRows
{
public:
    StemRows(const CRecognitionPage& page, int left, int last)
        : m_page(page), m_nLeft(left), m_nLast(std::min(std::max(last, left + 1), page.Width()))
    {
        if (left < 0 || left >= page.Width())
            return;
        m_aColumns.reserve(static_cast<std::size_t>(m_nLast - left));
        for (int x = left; x < m_nLast; ++x)
            m_aColumns.push_back({ColumnRuns(page, x), {}});
    }

    // Whether row y's pixel at `left` is black, and where its run of that
    // colour ends: the page's width at most, and `last` or more when the
    // run reaches it.
    PageRun At(int y)
    {
        const int width = m_page.Width();
        if (y < 0 || y >= m_page.Height() || m_nLeft < 0)
            return {0, 0, false};
        if (m_nLeft >= width)
            return {width, width, false};
        const bool black = colourAt(0, y);
        int end = m_nLast;
        for (std::size_t c = 1; c < m_aColumns.size(); ++c) {
            if (colourAt(c, y) != black) {
                end = m_nLeft + static_cast<int>(c);
                break;
            }
        }
        return {m_nLeft, end, black};
    }

private:
    struct Column {
        ColumnRuns runs;
        PageRun run; // the run read last
    };

    bool colourAt(std::size_t c, int y)
    {
        Column& column = m_aColumns[c];
        if (y < column.run.start || y >= column.run.end)
            column.run = column.runs.At(y);
        return column.run.black;
    }

    const CRecognitionPage& m_page;
    int m_nLeft;
    int m_nLast;
    std::vector<Column> m_aColumns;
};

} // namespace

int CLocStem::TraceBeams(const CRecognitionPage& page, CLocStaveParams& params, CBeamEdgeMemo& memo)
{
    const int y0 = m_rcStem.top;
    const int y1 = m_rcStem.bottom;
    const int reach = kReachQuarters * (y1 - y0) / 4;
    const int maxDepth = (y1 - y0) / kBreakDepthDivisor;
    int first = 0;
    int last = 0;
    m_Beam[kStemTopEnd].Reset();
    m_Beam[kStemBottomEnd].Reset();

    const int top = std::max(0, y0);
    if (!TraceEnd(page, *this, top, top + reach, m_Beam[kStemTopEnd], params, memo) &&
        FindStemBreak(page, 1, y0, y1, first, last) != 0 && last - y0 > kMinBreakDepth && last - y0 < maxDepth &&
        TraceEnd(page, *this, last, last + reach, m_Beam[kStemTopEnd], params, memo))
        m_rcStem.top = last;

    const int bottom = std::min(page.Height(), y1);
    if (!TraceEnd(page, *this, bottom, y1 - reach, m_Beam[kStemBottomEnd], params, memo) &&
        FindStemBreak(page, 1, y1, y0, first, last) != 0 && y1 - last > kMinBreakDepth && y1 - last < maxDepth &&
        TraceEnd(page, *this, last, y1 - reach, m_Beam[kStemBottomEnd], params, memo))
        m_rcStem.bottom = last;

    if (m_Beam[kStemTopEnd].m_bValid == 0 && m_Beam[kStemBottomEnd].m_bValid == 0)
        return 0;
    for (CLocBeam& beam : m_Beam)
        if (beam.m_bValid != 0)
            Normalise(beam);
    return 1;
}

int CLocStem::FindStemBreak(const CRecognitionPage& page, int onePass, int yFrom, int yTo,
                            int& first, int& last) const
{
    if (std::abs(yTo - yFrom) <= 1)
        return 0;
    const int dy = yTo > yFrom ? 1 : -1;
    const int left = m_rcStem.left;
    const int right = m_rcStem.right;
    const int centre = (left + right + 1) / 2;
    const int passes = onePass != 0 ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        bool seenWhole = false;
        int runFirst = 0;
        int runLength = 0;
        // The tests below read the run's end as far as `right` and past
        // `centre`.
        StemRows rows(page, left, std::max(right, centre + 1));
        for (int y = yFrom + dy; y != yTo; y += dy) {
            const PageRun run = rows.At(y);
            const bool broken = pass == 0 ? !run.black && run.end >= right
                                          : (run.black && run.end < centre) || (!run.black && run.end > centre);
            if (broken) {
                if (runLength++ == 0)
                    runFirst = y;
                continue;
            }
            if (seenWhole && runLength >= kMinBrokenRows) {
                first = runFirst;
                last = y - dy;
                return 1;
            }
            seenWhole = true;
            runLength = 0;
        }
    }
    first = -1;
    last = -1;
    return 0;
}

void CLocStem::RefreshBeam(const CLocStaveParams& params, int i)
{
    CLocBeam& beam = m_Beam[i];
    if (beam.m_bValid != 0 && beam.m_nCount >= 2)
        beam.RefineCount(params);
}

void CLocStave::AddStemCandidates(const CRecognitionPage& page, const TransferBuffers& buffers,
                                  std::span<const std::int16_t> candidates)
{
    if (m_Params.m_bSet == 0)
        throw CLocExc_BadStaveParams();
    m_Params.m_pTrBuf = &buffers;
    if (candidates.empty())
        return;
    const int held = static_cast<int>((candidates.size() - 1) / kCandidateValues);
    const int count = std::clamp<int>(candidates[0], 0, held);
    CBeamEdgeMemo memo;
    for (int k = 0; k < count; ++k) {
        const std::int16_t* value = &candidates[1 + k * kCandidateValues];
        const LRect rect{value[0], value[1], value[2], value[3]};
        if (rect.IsEmpty())
            continue;
        CLocStem& stem = NewStem();
        stem.m_rcStem = rect;
        stem.m_rcBounds = rect;
        stem.TraceBeams(page, m_Params, memo);
    }
}

void CLocStave::TraceStemBeams(const CRecognitionPage& page)
{
    CBeamEdgeMemo memo;
    for (int k = 0; k < m_nStems; ++k) {
        try {
            m_Stems[k].TraceBeams(page, m_Params, memo);
        } catch (const CLocExc&) {
            // The stem keeps what it had; the next one is traced.
        }
    }
}
