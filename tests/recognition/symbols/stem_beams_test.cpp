// Beams traced from the ends of drawn stems: counts, slopes and ends over
// staff heights, line counts, slopes and both ends; stem breaks; and
// AddStemCandidates' checks.

#include "drawn_beams.h"

#include "recognition/symbols/loc_exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// A staff of height 4 x spacing with lines `thickness` thick, and beams
// drawn to the counting rule's expected line thickness. The lines of a
// beam touch, as they do when a print's narrow gaps fill in: the trace
// counts the lines of one black stack (lines apart are counted as stubs).
struct Scale {
    int spacing;
    int lineThickness;
    int beamThickness;
    int stemWidth;
};
constexpr Scale kScales[] = {{8, 1, 4, 2}, {10, 2, 4, 2}, {16, 3, 7, 3}};

enum class End { Top, Bottom };

struct BeamCase {
    Scale scale;
    int lines;
    double slope;
    End end;
    bool acrossLine; // drawn through the staff, crossing a line

    std::string Name() const
    {
        return "H" + std::to_string(4 * scale.spacing) + " lines " + std::to_string(lines) + " slope " +
               std::to_string(slope) + (end == End::Top ? " top" : " bottom") +
               (acrossLine ? " across a staff line" : "");
    }
};

// Three stems under (or over) one beam: at its left end, its middle and its
// right end.
struct DrawnGroup {
    DrawnBeam beam;
    std::vector<LRect> stems;
};

DrawnGroup DrawGroup(CBeamPage& page, const BeamCase& c)
{
    const RasterStaff& staff = page.Staff();
    const int h = page.StaffHeight();
    const int sw = c.scale.stemWidth;
    DrawnGroup group;
    DrawnBeam& beam = group.beam;
    beam.x0 = 300;
    beam.x1 = 300 + 6 * h + sw;
    beam.slope = c.slope;
    beam.thickness = c.scale.beamThickness;
    beam.gap = 0;
    beam.lines = c.lines;
    // Above the staff for the top end, below it for the bottom end, and
    // across the middle line at the beam's middle for the crossing.
    const int rise = static_cast<int>(std::lround((beam.x1 - beam.x0) * c.slope));
    if (c.acrossLine)
        beam.y0 = staff.LineY(2) - beam.thickness / 2 - rise / 2;
    else if (c.end == End::Top)
        beam.y0 = staff.top - 2 * h - std::max(rise, 0);
    else
        beam.y0 = staff.Bottom() + 2 * h - std::min(rise, 0);
    DrawBeam(page.Pixels(), beam);
    for (int x : {beam.x0, (beam.x0 + beam.x1 - sw) / 2, beam.x1 - sw}) {
        LRect stem = c.end == End::Top ? LRect{x, beam.TopAt(x), x + sw, beam.TopAt(x) + 2 * h}
                                       : LRect{x, beam.BottomAt(x) - 2 * h, x + sw, beam.BottomAt(x)};
        FillBlack(page.Pixels(), stem.left, stem.top, stem.right, stem.bottom);
        group.stems.push_back(stem);
    }
    return group;
}

std::vector<BeamCase> BeamCases()
{
    std::vector<BeamCase> cases;
    for (const Scale& scale : kScales) {
        for (int lines = 1; lines <= 3; ++lines)
            for (double slope : {0.0, 0.1, -0.1, 0.2, -0.2})
                for (End end : {End::Top, End::Bottom})
                    cases.push_back({scale, lines, slope, end, false});
        cases.push_back({scale, 1, 0.05, End::Top, true});
        cases.push_back({scale, 2, -0.05, End::Top, true});
    }
    return cases;
}

TEST(StemBeams, TraceBeamsGivesCountSlopeAndEnds)
{
    for (const BeamCase& c : BeamCases()) {
        RasterStaff staff{100, 1100, 300, c.scale.spacing, c.scale.lineThickness};
        CBeamPage page(1200, 700, staff);
        const DrawnGroup group = DrawGroup(page, c);
        page.Build();
        page.AddStems(group.stems);
        ASSERT_EQ(page.Stave().GetStemCount(), 3) << c.Name();
        const int e = c.end == End::Top ? kStemTopEnd : kStemBottomEnd;
        const DrawnBeam& drawn = group.beam;
        // Each stem's beam runs from its own side to the beam's far end;
        // the middle stem's from end to end.
        const int xs[3][2] = {{group.stems[0].right, drawn.x1 - 1},
                              {drawn.x0, drawn.x1 - 1},
                              {drawn.x0, group.stems[2].left}};
        for (int s = 0; s < 3; ++s) {
            const std::string what = c.Name() + " stem " + std::to_string(s);
            CLocStem& stem = page.Stave().GetStem(s);
            EXPECT_EQ(stem.m_Beam[1 - e].m_bValid, 0) << what;
            const CLocBeam& beam = stem.m_Beam[e];
            ASSERT_EQ(beam.m_bValid, 1) << what;
            EXPECT_EQ(beam.m_nCount, c.lines) << what;
            EXPECT_NEAR(beam.m_dSlope, c.slope, 0.02) << what;
            // Where a staff line touches the beam's edge the edge follows the
            // line's top, which bends the fit by up to the line's thickness
            // and may trim the end by up to 5 columns.
            const int xTolerance = c.acrossLine ? 5 : 1;
            const int yTolerance = c.acrossLine ? c.scale.lineThickness : 1;
            EXPECT_NEAR(beam.m_x0, xs[s][0], xTolerance) << what;
            EXPECT_NEAR(beam.m_x1, xs[s][1], xTolerance) << what;
            EXPECT_GT(beam.m_nStep, 0) << what;
            // The reference edge: the beam's top at the top end; at the
            // bottom end a step above the stack's bottom.
            for (const auto& [x, y] : {std::pair{beam.m_x0, beam.m_y0}, std::pair{beam.m_x1, beam.m_y1}}) {
                const int want = e == kStemTopEnd ? drawn.TopAt(x) : drawn.BottomAt(x) - beam.m_nStep;
                EXPECT_NEAR(y, want, yTolerance) << what << " at x " << x;
            }
        }
    }
}

// Beams of a noisy print or a scan: white speckles of one and two rows
// (one column wide) inside the stack, in every other column, a few rows in
// from the traced edge. The stack goes on past them and counts its lines
// as a clean one does: a speckle cut the column's stack short, and so many
// short columns failed the count or read one line for two; one nearer the
// edge than a staff line is thick left a sliver the edge walk passed over
// as a line, and the trace broke off.
TEST(StemBeams, SpecklesInTheStackDoNotCutIt)
{
    // Rows in from the traced edge: within the thin runs the edge walk
    // passes over (H / 16 here), and deeper.
    constexpr int kSpeckleDepths[] = {2, 4};
    const Scale& scale = kScales[2];
    for (int depth : kSpeckleDepths)
        for (int lines = 1; lines <= 3; ++lines)
            for (End end : {End::Top, End::Bottom}) {
                const BeamCase c{scale, lines, 0.1, end, false};
                const std::string what = c.Name() + " speckles " + std::to_string(depth) + " rows in";
                RasterStaff staff{100, 1100, 300, scale.spacing, scale.lineThickness};
                CBeamPage page(1200, 700, staff);
                const DrawnGroup group = DrawGroup(page, c);
                const DrawnBeam& drawn = group.beam;
                for (int x = drawn.x0 + scale.stemWidth + 1; x < drawn.x1 - scale.stemWidth - 1; x += 2) {
                    const int rows = 1 + (x / 2) % 2;
                    const int y = end == End::Top ? drawn.TopAt(x) + depth : drawn.BottomAt(x) - depth - rows;
                    FillWhite(page.Pixels(), x, y, x + 1, y + rows);
                }
                page.Build();
                page.AddStems(group.stems);
                ASSERT_EQ(page.Stave().GetStemCount(), 3) << what;
                const int e = end == End::Top ? kStemTopEnd : kStemBottomEnd;
                for (int s = 0; s < 3; ++s) {
                    const CLocBeam& beam = page.Stave().GetStem(s).m_Beam[e];
                    ASSERT_EQ(beam.m_bValid, 1) << what << " stem " << s;
                    EXPECT_EQ(beam.m_nCount, lines) << what << " stem " << s;
                }
            }
}

TEST(StemBeams, LongTracesWeighTheBeamThicknessByTheirCount)
{
    // The three stems of a group trace four sides longer than H / 2, each
    // weighing its line thickness by 4 - the count of lines.
    struct Case {
        int lines;
        int weight;
    };
    const Case cases[] = {{1, 1 + 4 * 3}, {2, 1 + 4 * 2}, {3, 1 + 4 * 1}};
    for (const Case& c : cases) {
        RasterStaff staff{100, 1100, 300, 10, 2};
        CBeamPage page(1200, 700, staff);
        const DrawnGroup group = DrawGroup(page, {kScales[1], c.lines, 0.1, End::Top, false});
        page.Build();
        ASSERT_EQ(page.Params().m_nBeamWeight, 1);
        page.AddStems(group.stems);
        EXPECT_EQ(page.Params().m_nBeamWeight, c.weight) << c.lines << " lines";
        EXPECT_EQ(page.Params().m_nBeamThickness, 4) << c.lines << " lines"; // lines drawn 4 thick
    }
}

TEST(StemBeams, NoBeamNoRecord)
{
    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    FillBlack(page.Pixels(), 400, 250, 402, 330); // a bare stem through the staff
    page.Build();
    page.AddStems({{400, 250, 402, 330}, {500, 250, 500, 330}}); // the second is empty
    ASSERT_EQ(page.Stave().GetStemCount(), 1);
    EXPECT_EQ(page.Stave().GetStem(0).m_Beam[0].m_bValid, 0);
    EXPECT_EQ(page.Stave().GetStem(0).m_Beam[1].m_bValid, 0);
    EXPECT_THROW(page.Stave().GetStem(0).GetBeam(0), CLocExc_NotRecognizedBeam);
}

TEST(StemBeams, AddStemCandidatesNeedsTheParameters)
{
    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    page.Build();
    page.Stave().Reset();
    const std::vector<std::int16_t> one{1, 400, 250, 402, 330};
    EXPECT_THROW(page.Stave().AddStemCandidates(page.Page(), page.Buffers(), one), CLocExc_BadStaveParams);
    EXPECT_EQ(page.Stave().GetStemCount(), 0);
}

TEST(StemBeams, AddStemCandidatesReadsNoRectanglePastTheList)
{
    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    page.Build();
    // The count says three, the list holds one and a half.
    const std::vector<std::int16_t> candidates{3, 400, 250, 402, 330, 500, 250};
    page.Stave().AddStemCandidates(page.Page(), page.Buffers(), candidates);
    EXPECT_EQ(page.Stave().GetStemCount(), 1);
}

TEST(StemBeams, TraceStemBeamsPassesOverAStemThatThrows)
{
    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    const BeamCase c{kScales[1], 2, 0.1, End::Top, false};
    const DrawnGroup group = DrawGroup(page, c);
    page.Build();
    page.AddStems(group.stems);
    for (int s = 0; s < 3; ++s)
        page.Stave().GetStem(s).m_Beam[0].Reset();
    // Without buffers every trace throws; the loop goes on to the end.
    const TransferBuffers* buffers = page.Params().m_pTrBuf;
    page.Params().m_pTrBuf = nullptr;
    EXPECT_NO_THROW(page.Stave().TraceStemBeams(page.Page()));
    EXPECT_EQ(page.Stave().GetStem(2).m_Beam[0].m_bValid, 0);
    page.Params().m_pTrBuf = buffers;
    page.Stave().TraceStemBeams(page.Page());
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(page.Stave().GetStem(s).m_Beam[0].m_nCount, 2) << s;
}

TEST(StemBeams, TraceRetriesPastABreakAtTheStemsEnd)
{
    // A stem candidate reaching through a white gap into a blob above its
    // beam: the traces from the blob fail, the beam is found below the gap
    // and the stem's top moves there.
    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    const BeamCase c{kScales[1], 2, 0.0, End::Top, false};
    DrawnGroup group = DrawGroup(page, c);
    LRect& stem = group.stems[0];
    FillBlack(page.Pixels(), stem.left - 6, stem.top - 14, stem.right + 6, stem.top - 6);
    stem.top -= 14;
    page.Build();
    page.AddStems({stem});
    const CLocStem& traced = page.Stave().GetStem(0);
    ASSERT_EQ(traced.m_Beam[0].m_bValid, 1);
    EXPECT_EQ(traced.m_Beam[0].m_nCount, 2);
    EXPECT_NEAR(traced.m_rcStem.top, group.beam.TopAt(stem.left), 1);
}

TEST(StemBeams, FindStemBreak)
{
    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    // Stem 1 is cut by a white gap of 4 rows; stem 2 loses its left half
    // for 3 rows; stem 3 is whole.
    FillBlack(page.Pixels(), 200, 100, 204, 200);
    FillWhite(page.Pixels(), 200, 140, 204, 144);
    FillBlack(page.Pixels(), 300, 100, 304, 200);
    FillWhite(page.Pixels(), 300, 150, 303, 153);
    FillBlack(page.Pixels(), 400, 100, 404, 200);
    // Stem 4 stands at the page's right edge, cut by a gap of 4 rows.
    FillBlack(page.Pixels(), 1197, 100, 1200, 200);
    FillWhite(page.Pixels(), 1197, 140, 1200, 144);
    // Stems 5 and 6 reach the page's foot and head, each cut by a gap of 4
    // rows.
    FillBlack(page.Pixels(), 600, 600, 604, 700);
    FillWhite(page.Pixels(), 600, 640, 604, 644);
    FillBlack(page.Pixels(), 700, 0, 704, 100);
    FillWhite(page.Pixels(), 700, 40, 704, 44);
    page.Build();
    struct Case {
        const char* name;
        int left;
        int onePass;
        int from, to;
        int result, first, last;
    };
    const Case cases[] = {
        {"a gap, walking down", 200, 1, 100, 199, 1, 140, 143},
        {"a gap, walking up", 200, 1, 199, 100, 1, 143, 140},
        {"a thinned stem: not in one pass", 300, 1, 100, 199, 0, -1, -1},
        {"a thinned stem: the second pass", 300, 0, 100, 199, 1, 150, 152},
        {"a whole stem", 400, 0, 100, 199, 0, -1, -1},
        {"the gap at the walk's start is no break", 200, 0, 141, 199, 0, -1, -1},
        // Rows off the page read as white runs that end at the page's left
        // edge: they end a break and are none themselves.
        {"a walk past the page's foot", 600, 0, 610, 720, 1, 640, 643},
        {"a walk past the page's head", 700, 0, 90, -20, 1, 43, 40},
        {"white rows up to the page's head", 200, 0, 110, -20, 1, 99, 0},
        // A stem over the page's right edge: its rows' runs end at the
        // page's edge, short of the stem's right side, so only the second
        // pass sees the gap.
        {"a stem over the page's edge: not in one pass", 1197, 1, 100, 199, 0, -1, -1},
        {"a stem over the page's edge: the second pass", 1197, 0, 100, 199, 1, 140, 143},
    };
    for (const Case& c : cases) {
        CLocStem stem;
        stem.m_rcStem = {c.left, 100, c.left + 4, 200};
        int first = 7;
        int last = 7;
        EXPECT_EQ(stem.FindStemBreak(page.Page(), c.onePass, c.from, c.to, first, last), c.result) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
    CLocStem stem;
    stem.m_rcStem = {200, 100, 204, 200};
    int first = 7;
    int last = 7;
    EXPECT_EQ(stem.FindStemBreak(page.Page(), 0, 150, 151, first, last), 0);
    EXPECT_EQ(first, 7) << "rows 1 apart leave the outputs";
}

} // namespace
