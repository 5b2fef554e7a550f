// The outer line of a beam recovered from its box or its hand-set heights,
// tuplet bracket lines in the document's styles, stems fitted to a dragged
// line, nested tuplets and the volta number under a click.

#include "beam_stave.h"
#include "geometry/glyph_painter.h"
#include "geometry/integer_steps.h"
#include "geometry/scale_ratio.h"
#include "layout/beam_lines.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "platform/vov_document_block.h"

#include <gtest/gtest.h>

namespace
{

// For a beam or bracket line the four numbers are the left end's x and y, then the right end's x
// and y. Top may therefore exceed bottom: {100, 40, 500, 0} is a line that climbs to the right.
std::vector<int> Edges(const LRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Puts the program's bracket style back after a test changed it.
struct BracketStyle {
    // The whole option word is saved before the body changes it. The style is ORed in unshifted,
    // so it has to lie within kDocOpt1TupletStyleMask or it would alter other options.
    explicit BracketStyle(int style) : m_wSaved(g_VovDocBlock.OptionWord1())
    {
        g_VovDocBlock.SetOptionWord1(
            static_cast<std::uint16_t>((m_wSaved & ~kDocOpt1TupletStyleMask) | style));
    }
    // The option word is global to the program, so a style left behind would reach later rows and
    // tests. The destructor also runs when a failed ASSERT leaves the test early.
    ~BracketStyle() { g_VovDocBlock.SetOptionWord1(m_wSaved); }
    std::uint16_t m_wSaved;
};

// One box and the line expected from it. The low four bits of lineByte count the stacked levels,
// and bit 0x20 says that the left end lies lower.
struct GeometryRow {
    const char* name;
    std::uint8_t direction;
    int boxHeight;
    int lineByte;
    bool grace;
    std::vector<int> line;
    int thickness;
    int gap;
};

} // namespace

// The slope is what the box height leaves after the stack: 176 - 136 = 40. With stems up the line
// starts at the box top, with stems down it is moved by the stack to 136..176. Grace beams stack
// only 2 x 44 - 16 = 72, which leaves 104.
TEST(BeamGeometry, LineFromTheBoxLessTheStackOfLevels)
{
    // A staff 400 high: T = 52, G = 32, two levels stack 2 x 84 - 32 = 136.
    const GeometryRow rows[] = {
        {"box 176 high slopes 40", kStemUp, 176, 2, false, {100, 0, 500, 40}, 52, 32},
        {"box 136 high is level", kStemUp, 136, 2, false, {100, 0, 500, 0}, 52, 32},
        {"bit 0x20 swaps the ends", kStemUp, 176, 0x22, false, {100, 40, 500, 0}, 52, 32},
        {"stems down keep the lower edge", kStemDown, 176, 2, false, {100, 136, 500, 176}, 52, 32},
        {"grace beams are thinner", kStemUp, 176, 2, true, {100, 0, 500, 104}, 28, 16},
    };
    for (const GeometryRow& row : rows) {
        SCOPED_TRACE(row.name);
        BeamStave s;
        const BeamGroupWritten group =
            s.Group({{100, row.direction}, {500, row.direction}}, row.lineByte, row.grace);
        // The box is set by hand and no layout is run, so the expected line follows from these
        // numbers alone.
        s.Object(group.beam).m_rcBox = {100, 0, 500, static_cast<std::int16_t>(row.boxHeight)};
        const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
        LRect line{};
        BeamGeometry g;
        g.m_pMetrics = &metrics;
        g.m_nBeam = group.beam;
        g.m_pLine = &line;
        EXPECT_EQ(GetBeamGeometry(s.host, g), row.direction);
        EXPECT_EQ(Edges(line), row.line);
        EXPECT_EQ(g.m_nThickness, row.thickness);
        EXPECT_EQ(g.m_nGap, row.gap);
        EXPECT_EQ(g.m_nLevels, row.lineByte & 0x0F);
        EXPECT_EQ(g.m_nFirstStem, group.stems[0]);
        EXPECT_EQ(g.m_nFirstChord, group.chords[0]);
        EXPECT_EQ((g.m_nFlags & kGraceBeam) != 0, row.grace);
        EXPECT_EQ(s.Word(group.beam, 20), 0) << "nothing is stored unless asked";
    }
}

// The box is 137 high and the two levels take 136, so a rise of 1 over a width of 2000 is left.
// That is less than 2000 / 1024, and both ends get the same height.
TEST(BeamGeometry, ARiseUnderOne1024thOfTheWidthIsLevel)
{
    BeamStave s;
    const BeamGroupWritten group = s.Group({{100}, {2100}});
    s.Object(group.beam).m_rcBox = {100, 0, 2100, 137};
    const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
    LRect line{};
    ASSERT_EQ(GetBeamLine(s.host, 0, group.beam, &line, &metrics, false, false), kStemUp);
    EXPECT_EQ(Edges(line), (std::vector<int>{100, 0, 2100, 0}));
}

// The box shrinks with the zoom: its x range becomes 50..250 and its height 88. Less the stack of
// 2 x 42 - 16 = 68, a rise of 20 is left.
TEST(BeamGeometry, TheDrawingsScaledLineAtHalfSize)
{
    BeamStave s;
    const BeamGroupWritten group = s.Group({{100}, {500}});
    s.Object(group.beam).m_rcBox = {100, 0, 500, 176};
    const CScaleRatio half{50, 100};
    const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, &half);
    LRect line{};
    BeamGeometry g;
    g.m_pMetrics = &metrics;
    g.m_bScaled = 1;
    g.m_nBeam = group.beam;
    g.m_pLine = &line;
    ASSERT_EQ(GetBeamGeometry(s.host, g), kStemUp);
    // Sizes from the zoomed height 200: T = 26, G = 16, two levels 68.
    EXPECT_EQ(g.m_nThickness, 26);
    EXPECT_EQ(g.m_nGap, 16);
    EXPECT_EQ(Edges(line), (std::vector<int>{50, 0, 250, 20}));
}

// Two zero words mean that no heights are stored, which is why a computed pair of zeros needs
// another value in the record. The line handed back still holds the true zeros.
TEST(BeamGeometry, StoredHeightsAreUsedAndComputedZerosStoredAsMinusOne)
{
    BeamStave s;
    const BeamGroupWritten group = s.Group({{100}, {500}});
    s.Object(group.beam).m_rcBox = {100, 0, 500, 136};
    const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
    LRect line{};
    // Computed heights 0 and 0 are written as -1, so the record still says
    // that heights are stored.
    ASSERT_EQ(GetBeamLine(s.host, 0, group.beam, &line, &metrics, false, true), kStemUp);
    EXPECT_EQ(Edges(line), (std::vector<int>{100, 0, 500, 0}));
    EXPECT_EQ(s.Word(group.beam, 20), -1);
    EXPECT_EQ(s.Word(group.beam, 22), -1);

    // Stored 0 and 25: 0 is a height when the other is not 0.
    s.SetWord(group.beam, 20, 0);
    // The box is 136 high and would give a level line, so the 25 expected at the right end can
    // only come from this word.
    s.SetWord(group.beam, 22, 25);
    ASSERT_EQ(GetBeamLine(s.host, 0, group.beam, &line, &metrics, false, false), kStemUp);
    EXPECT_EQ(Edges(line), (std::vector<int>{100, 0, 500, 25}));
}

// The line starts with four different values, so that a write to any of its fields before the -1
// is returned would show.
TEST(BeamGeometry, ARecordThatIsNoBeamLeavesTheLineAlone)
{
    BeamStave s;
    const BeamGroupWritten group = s.Group({{100}, {500}});
    const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
    LRect line{1, 2, 3, 4};
    EXPECT_EQ(GetBeamLine(s.host, 0, group.stems[0], &line, &metrics, false, false), -1);
    EXPECT_EQ(GetBeamLine(s.host, 0, group.beam + 60, &line, &metrics, false, false), -1)
        << "a continuation part";
    EXPECT_EQ(Edges(line), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(RisesToRight(s.Object(group.stems[0])), 0);
}

TEST(TupletBracketLine, FlatAndRoundStylesAgainstTheNotes)
{
    struct Row {
        const char* name;
        int style;
        std::uint8_t below;
        bool stored;
        int top;    // expected, with d the hook end
        int bottom;
    };
    // The expected heights need the metrics before any row runs. The probe stave supplies them,
    // and each row's own stave is built with the same default height.
    BeamStave probe;
    const CStaffMetrics metrics = StaffMetricsOf(probe.score.context, 0, nullptr);
    const int gh = CGlyphPainter(&metrics).GlyphHeight(78, false);
    const int s = metrics.m_nSpace;
    // The hook end lies a glyph height and half a space inside the box's far edge, measured from
    // the bottom at 600 for a bracket below and from the top at -300 for one above.
    const int dBelow = 600 - gh - s / 2;
    const int dAbove = -300 + gh + s / 2;
    // The round style moves both ends of the unstyled line by one space towards the notes' side.
    // Below, 500 + s and d become 500 and d - s. The flat style puts both ends at d and leaves the
    // record's height word at 0.
    const Row rows[] = {
        {"flat below: both ends at d, nothing stored", 2, 0x80, false, dBelow, dBelow},
        {"round below: one space up", 1, 0x80, true, 500 + s - s, dBelow - s},
        {"round above: one space down", 1, 0x00, true, dAbove + s, -200 - s + s},
        {"flat above", 2, 0x00, false, dAbove, dAbove},
        {"no style below", 0, 0x80, true, 500 + s, dBelow},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The object needs a name: an unnamed temporary would put the old style back before the
        // bracket is measured.
        const BracketStyle style(row.style);
        BeamStave st;
        const SRect box = row.below != 0 ? SRect{100, 500, 400, 600} : SRect{100, -300, 400, -200};
        const int tuplet = st.writer.Record(OT_TUPL, box);
        st.writer.At(tuplet)[29] = row.below;
        LRect line{};
        EXPECT_EQ(GetTupletBracketLine(st.host, 0, tuplet, &line, &metrics), 0);
        EXPECT_EQ(Edges(line), (std::vector<int>{100, row.top, 400, row.bottom}));
        EXPECT_EQ(st.Word(tuplet, 20) != 0, row.stored);
    }
}

// The call names the middle stem, yet all three stems must move. On this line the tops come out at
// -100, -200 and -300 from left to right.
TEST(FitStemsToBeam, StemEndsAndTheirChordsFollowTheDraggedLine)
{
    BeamStave s;
    const BeamGroupWritten group = s.Group({{100}, {300}, {500}});
    const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
    const int w = CGlyphPainter(&metrics).GlyphWidth(13, false);
    // The left end starts one unit early because the fit narrows the line by a unit there. The
    // heights below are therefore interpolated from 100 + w, not from line.left.
    const LRect line{100 + w - metrics.m_nUnit, -100, 500 + w, -300};
    ASSERT_EQ(FitStemsToBeam(s.host, group.stems[1], line), group.stems[1]);
    for (int n = 0; n < 3; ++n) {
        const int x = 100 + 200 * n + w;
        const int expected = InterpolateLinear(100 + w, -100, 500 + w, -300, x);
        EXPECT_EQ(s.Object(group.stems[n]).m_rcBox.top, expected) << n;
        EXPECT_EQ(s.Object(group.chords[n]).m_rcBox.top, expected) << "chords start at the stem top";
    }
    EXPECT_EQ(FitStemsToBeam(s.host, -1, line), -1);
}

// The count is 1 for the tuplet that spans another, 0 for the one inside it and -1 for one that
// overlaps none. The stale levels 5 and 9 are planted to show that the low bits of byte 29 are
// written anew.
TEST(TupletNesting, OuterOverInnerAndALoneTuplet)
{
    BeamStave s;
    const int outer = s.writer.Record(OT_TUPL, {100, 500, 900, 600});
    const int inner = s.writer.Record(OT_TUPL, {300, 520, 500, 600});
    const int lone = s.writer.Record(OT_TUPL, {1000, -300, 1200, -200});
    s.writer.At(outer)[29] = 0x80 | 5;
    s.writer.At(lone)[29] = 9;
    EXPECT_EQ(CountTupletOverlaps(s.host, 0, outer), 1);
    EXPECT_EQ(CountTupletOverlaps(s.host, 0, inner), 0);
    EXPECT_EQ(CountTupletOverlaps(s.host, 0, lone), -1);
    EXPECT_EQ(s.writer.At(lone)[29], 0) << "a lone tuplet keeps level 0";

    int list[64];
    ASSERT_EQ(NumberTupletLevels(s.host, 0, list, 64), 2);
    // Entries come innermost first, with the level above bit 16 and the record's offset below it.
    // The lone tuplet is not listed.
    EXPECT_EQ(list[0], inner);
    EXPECT_EQ(list[1], 1 << 16 | outer);
    EXPECT_EQ(s.writer.At(outer)[29], 0x80 | 1) << "bit 7 stays";
    EXPECT_EQ(s.writer.At(inner)[29], 0);

    const SRect loneBox = s.Object(lone).m_rcBox;
    EXPECT_EQ(RelayoutTuplets(s.host, 0), 2);
    EXPECT_EQ(BoxEdges(s.Object(lone).m_rcBox), BoxEdges(loneBox)) << "not laid out again";
}

// Each of the five tuplets lies 10 further in on both sides than the one before, so all are
// nested. The result is the number of entries written, held to the capacity of 3.
TEST(TupletNesting, TheListStopsAtItsCapacity)
{
    BeamStave s;
    for (int n = 0; n < 5; ++n)
        s.writer.Record(OT_TUPL, {static_cast<std::int16_t>(100 + 10 * n), 500,
                                  static_cast<std::int16_t>(900 - 10 * n), 600});
    int list[3];
    EXPECT_EQ(NumberTupletLevels(s.host, 0, list, 3), 3);
}

// The box is relative to the stave: its right edge at 300 plus the stave's left at 100 puts the
// square's left side at 400. The plain barline's square would span 1100..1300, so the click at
// 1150 misses only because byte 24 is not set.
TEST(EndingLookup, TheVoltaSquareAboveTheFirstStaveAtItsBarline)
{
    TestScore score(ScoreShape{1, 1, 2, 1});
    TestScoreHost host(score);
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
    GetStaveHeader(score.context, 0)->m_rcStaff = {100, 1000, 2380, 1400};
    StaveWriter writer(score.context, 0);
    const int ending = writer.Record(OT_BARL, {290, 0, 300, 400});
    writer.At(ending)[24] = 0x01;
    const int plain = writer.Record(OT_BARL, {990, 0, 1000, 400});
    (void)plain;
    // Cursor 0 is moved off the system that holds the barlines, so the search has to visit another
    // system and then return.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int systemBefore = GetSystemIndex(score.context, 0);

    // q = 200: the square (400, 800)..(600, 1000) above the stave.
    EXPECT_EQ(FindEndingBarlineAt(host, {500, 900}), 1 << 16 | ending);
    EXPECT_EQ(FindEndingBarlineAt(host, {1150, 900}), 0) << "a barline without an ending";
    EXPECT_EQ(FindEndingBarlineAt(host, {500, 1050}), 0) << "below the square";
    EXPECT_EQ(GetSystemIndex(score.context, 0), systemBefore) << "cursor 0 is put back";
}
