// Beam stubs at a stem's ends: a linked beam recorded at one end, the
// further lines beside the stem counted inward, and lines beyond the outer
// one added.

#include "recognition/symbols/loc_stem.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/beam_lines.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Beam lines counted on one side of an end: ExtendBeamStubs stops at 4.
constexpr int kMaxExtendedStubs = 3;
// The next search starts 2 rows beyond the outer line counted.
constexpr int kNextLineMargin = 2;
// Horizontal search reach beside the stem: min((H + 3) / 6, B) + 2 columns
// when counting inward, min((H + 5) / 6, B) + 2 when extending.
constexpr int kReachDivisor = 6;
constexpr int kReachMargin = 2;
// The outer line meets the stem within H / 8 rows (half a line spacing) of its end.
constexpr int kEndRowsDivisor = 8;

// A linked beam's edge this close to the stem's end (two thirds of its
// thickness, pixels) meets the stem there.
int EndSnap(int thickness)
{
    return (2 * thickness + 2) / 3;
}

// A beam makes a stub on a side of the stem when it reaches this far
// beyond it (one and a half thicknesses, columns).
int StubReach(int thickness)
{
    return (3 * thickness + 1) / 2;
}

// A line counts where it starts within 3/5 of a step of where the next
// line is expected, and ends less than 4/5 of a step from there.
int StartTolerance(int step)
{
    return (3 * std::abs(step) + 3) / 5;
}
int FarEdgeTolerance(int step)
{
    return (4 * std::abs(step) + 3) / 5;
}

// A line away from where the next is expected counts by its length only
// within this many beam thicknesses of white after the line counted before
// it: further on it is another voice's beam, whose stem runs on in line
// with this one through a head they share.
constexpr int kMostGapThicknesses = 1;

// A line beyond the outer one starts within 3/4 of a step of where the
// measured spacing puts it.
int ExtendTolerance(int step)
{
    return (3 * std::abs(step) + 2) / 4;
}

int Sign(int value)
{
    return value < 0 ? -1 : 1;
}

// The stem is white across its width in row y, read at its centre.
bool WhiteAcross(const CRecognitionPage& page, const LRect& stem, int y)
{
    const PageRun run = RowRunAt(page, (stem.left + stem.right) / 2, y);
    return !run.black && run.start <= stem.left && run.end >= stem.right;
}

// Where the next line of a side starts, from the lines counted there: the
// stored inner edge plus the mean measured gap, or half a step before two
// lines give one.
int ExpectedStart(int stored, int count, int step, int outer)
{
    if (count < 2)
        return stored + step / 2;
    return stored + (stored - count * step - outer) / (count - 1);
}

} // namespace

int CLocStem::SetBeamEnd(int y, int xLeft, int xRight, int thickness, double slope, int end)
{
    CLocStemEnd& stemEnd = m_End[end];
    const bool top = end == kStemTopEnd;
    int yEnd = top ? y : y + thickness;
    const int stemRow = top ? m_rcStem.top : m_rcStem.bottom;
    if (std::abs(yEnd - stemRow) <= EndSnap(thickness))
        yEnd = (yEnd + stemRow) / 2;
    stemEnd.m_y = yEnd;
    stemEnd.m_dSlope = slope;
    stemEnd.m_nStep = top ? thickness : -thickness;
    stemEnd.m_yLeft = stemEnd.m_yRight = yEnd + stemEnd.m_nStep;
    const int d = StubReach(thickness);
    stemEnd.m_nLeft = m_rcStem.left - d >= xLeft ? 1 : 0;
    stemEnd.m_nRight = xRight >= m_rcStem.right + d ? 1 : 0;
    if (!stemEnd.HasStubs())
        return 0;
    if (top)
        m_rcStem.top = y;
    else
        m_rcStem.bottom = y + thickness;
    return 1;
}

void CLocStem::FindBeamStubs(const CRecognitionPage& page, int end, const CLocStaveParams& params)
{
    CLocStemEnd& stemEnd = m_End[end];
    if (!stemEnd.HasStubs())
        return;
    if (stemEnd.m_nLeft > 1 || stemEnd.m_nRight > 1)
        stemEnd.m_nLeft = stemEnd.m_nRight = 1;
    const int h = params.m_nStaffHeight;
    const int b = params.m_pStaff->LineSpacing;
    const bool top = end == kStemTopEnd;

    // The outer line meets the stem past the last white row at its end:
    // of the white rows running in from the end. A white row past ink is
    // the gap after the outer line (a stem reaching into its beam's outer
    // line, the gap within half a spacing): taking it lost that line and
    // the walk started inside the next, so a sixteenth read as an eighth.
    const int inward = top ? 1 : -1;
    const int endRow = top ? m_rcStem.top : m_rcStem.bottom - 1;
    for (int r = 0; r < (h + 4) / kEndRowsDivisor && WhiteAcross(page, m_rcStem, endRow + r * inward); ++r)
        stemEnd.m_y = endRow + r * inward;

    const int step = stemEnd.m_nStep;
    if (step == 0)
        return;
    const int reach = std::min((h + 3) / kReachDivisor, b);
    const int limits[2] = {std::max(m_rcStem.left - reach - kReachMargin, 0),
                           std::min(m_rcStem.right + reach + kReachMargin, page.Width() - 1)};
    const int sides[2] = {m_rcStem.left, m_rcStem.right};
    const int otherEnd = top ? m_rcStem.bottom : m_rcStem.top;
    // A line that is not where expected still counts when it runs on for
    // one and a half head widths.
    const int minRun = (3 * params.m_nHeadWidthA + 1) / 2;
    std::int32_t* counts[2] = {&stemEnd.m_nLeft, &stemEnd.m_nRight};
    std::int32_t* stored[2] = {&stemEnd.m_yLeft, &stemEnd.m_yRight};
    bool open[2] = {stemEnd.m_nLeft > 0, stemEnd.m_nRight > 0};
    int next = stemEnd.m_y + step;
    while (open[0] || open[1]) {
        // No line reaches within a line spacing of the stem's other end.
        if ((otherEnd - (next + step)) * inward < b)
            break;
        int outer[2] = {0, 0};
        bool counted[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            if (!open[side])
                continue;
            int yA = next;
            int yB = next + step;
            int yOut = 0;
            open[side] = false;
            if (FindBeamLine(page, yA, yB, yOut, sides[side], limits[side], stemEnd.m_dSlope, params) == 0)
                continue;
            if ((otherEnd - yOut) * inward < b)
                continue;
            const int expected = ExpectedStart(*stored[side], *counts[side], step, stemEnd.m_y);
            bool fits = std::abs(yA - expected) <= StartTolerance(step) &&
                        std::abs(yOut - (expected + step)) < FarEdgeTolerance(step);
            // Lines stand in a stack: one found a wider white apart from
            // the line before it belongs to another beam.
            const bool apart =
                *counts[side] > 0 && std::abs(*stored[side] - yA) > kMostGapThicknesses * std::abs(step);
            if (!fits && !apart) {
                const int dx = side == kStemLeftSide ? -1 : 1;
                const int from = side == kStemLeftSide ? m_rcStem.left - 1 : m_rcStem.right;
                fits = MeasureStubRun(page, from, yA + step / 2, std::abs(step), stemEnd.m_dSlope, dx) >=
                       minRun;
            }
            if (!fits)
                continue;
            ++*counts[side];
            *stored[side] = yOut;
            open[side] = true;
            counted[side] = true;
            outer[side] = yOut;
        }
        if (!counted[0] && !counted[1])
            break;
        const int outerLine = counted[0] && counted[1] ? (outer[0] + outer[1]) / 2
                              : counted[0]             ? outer[0]
                                                       : outer[1];
        const int following = outerLine + kNextLineMargin * Sign(step);
        // The walk only goes inward.
        if ((following - next) * inward <= 0)
            break;
        next = following;
    }
}

void CLocStem::ExtendBeamStubs(const CRecognitionPage& page, int end, const CLocStaveParams& params)
{
    CLocStemEnd& stemEnd = m_End[end];
    if (!stemEnd.HasStubs() || stemEnd.m_nStep == 0)
        return;
    const int h = params.m_nStaffHeight;
    const int b = params.m_pStaff->LineSpacing;
    const int reach = std::min((h + 5) / kReachDivisor, b);
    const int centre = (m_rcStem.left + m_rcStem.right) / 2;
    const int leftLimit = std::max(m_rcStem.left - reach - kReachMargin, 0);
    const int rightLimit = std::min(m_rcStem.right + reach + kReachMargin, page.Width() - 1);
    while (stemEnd.m_nLeft <= kMaxExtendedStubs && stemEnd.m_nRight <= kMaxExtendedStubs) {
        const int step = stemEnd.m_nStep;
        int yA = stemEnd.m_y;
        int yB = stemEnd.m_y - step;
        int yOut = 0;
        if (FindBeamLine(page, yA, yB, yOut, centre, leftLimit, stemEnd.m_dSlope, params) == 0) {
            yA = stemEnd.m_y;
            yB = stemEnd.m_y - step;
            if (FindBeamLine(page, yA, yB, yOut, centre, rightLimit, stemEnd.m_dSlope, params) == 0)
                break;
        }
        if (stemEnd.m_nLeft >= 2) {
            const int gap = (stemEnd.m_yLeft - stemEnd.m_nLeft * step - stemEnd.m_y) / (stemEnd.m_nLeft - 1);
            if (std::abs(yA - (stemEnd.m_y - gap)) > ExtendTolerance(step))
                break;
        }
        if (stemEnd.m_nLeft > 0)
            ++stemEnd.m_nLeft;
        if (stemEnd.m_nRight > 0)
            ++stemEnd.m_nRight;
        stemEnd.m_y = yOut;
    }
}
