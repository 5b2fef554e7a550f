// Barlines found in the pixels of a 400-unit staff at 1:1, where a space is
// 100 pixels and a column (one unit) 13: the columns of every type, the dots,
// the snap at the staff's end, the groups of "Break Barlines", voltas and
// measure numbers.

#include "staff_drawing_fixture.h"

#include "platform/text_font_sel.h"
#include "store/records/staff_records.h"
#include "platform/vov_document_block.h"

#include <gtest/gtest.h>
#include <set>

namespace
{

// The cast checks nothing, so the offset must be that of a barline record, such as addBarline
// returns. Tests use it to set fields that addBarline leaves alone.
BarlineRecord& barlineAt(StaveWriter& writer, int offset)
{
    return *reinterpret_cast<BarlineRecord*>(writer.At(offset));
}

// Adds a barline whose box starts at x and is 40 wide. With the default top and bottom it spans
// the staff; a larger bottom makes it reach towards the next one.
int addBarline(StaveWriter& writer, int x, int kind, int top = 0, int bottom = kStaffHeight)
{
    const int offset = writer.Record(OT_BARL, {static_cast<std::int16_t>(x),
                                               static_cast<std::int16_t>(top),
                                               static_cast<std::int16_t>(x + 40),
                                               static_cast<std::int16_t>(bottom)});
    barlineAt(writer, offset).m_bKind = static_cast<std::uint8_t>(kind);
    return offset;
}

// The columns (page x) a pattern fills from x on.
std::vector<int> patternColumns(int pattern, int x)
{
    std::vector<int> columns;
    // Bits 0 and 1 stand for the left and right dots, so the columns start at bit 2, one unit of
    // 13 pixels for each bit. Pattern 36 has bits 2 and 5 set and fills x to x + 12 and x + 39 to
    // x + 51; the clear bits between them still move x on.
    for (int bit = 2; (pattern >> bit) != 0; ++bit, x += kStaffUnit)
        if ((pattern >> bit & 1) != 0)
            for (int c = x; c < x + kStaffUnit; ++c)
                columns.push_back(c);
    return columns;
}

// Keeps the document option word as it was.
} // namespace

TEST(BarlineDrawing, EveryTypeFillsTheColumnsOfItsPatternWithItsDots)
{
    // Each pattern holds both expectations for a type: columns from bit 2 up, dots in the lowest
    // two bits. 1255 has bits 0, 1, 2, 5, 6, 7 and 10, so both dots and columns at units 0, 3 to 5
    // and 8. Type 200 expects the same single column as 129.
    struct Row {
        int type;
        int pattern;
    } rows[] = {
        {129, 4},   {131, 36},  {132, 228}, {136, 158}, {137, 229}, {140, 1255},
        {130, 28},  {133, 156}, {134, 38},  {135, 37},  {138, 31},  {139, 39},
        {142, 924}, {143, 926}, {144, 925}, {145, 927}, {146, 292}, {200, 4},
    };
    // The dot's width is measured once in the music font, at the same staff space as the drawing,
    // because the dot positions below are worked out to its centre.
    const platform::GlyphMetrics dot = [] {
        const auto dc = CPainterDC::CreateImageDC(10, 10, 96);
        const CTextFontSel music(*dc, 0, kStaffSpace, RGB(0, 0, 0), TRANSPARENT);
        platform::GlyphMetrics metrics{};
        dc->GetGlyphMetrics(66, metrics);
        return metrics;
    }();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        StaffDrawing d;
        d.NewImage(250);
        StaveWriter writer = d.Writer();
        const int x = 500;
        addBarline(writer, x, row.type);
        d.DrawRow();
        // Between the dots, the columns alone.
        const std::vector<int> expected = patternColumns(row.pattern, kStaffLeft + x);
        EXPECT_EQ(d.DarkColumns(kStaffTop + 200), expected);
        // The dots sit in the two middle spaces, two units clear of the
        // columns.
        const int count = static_cast<int>(std::bit_width(static_cast<unsigned>(row.pattern) >> 2));
        // Half the dot's width puts the sample at its centre. With 1255 the columns span 9 units,
        // so the right dot is looked for at x + 117 + 26 plus that half. Types without a dot are
        // sampled at the same places and must be blank there.
        const int leftDot = kStaffLeft + x - 2 * kStaffUnit - dot.m_nBlackBoxX / 2;
        const int rightDot = kStaffLeft + x + count * kStaffUnit + 2 * kStaffUnit + dot.m_nBlackBoxX / 2;
        for (const int y : {kStaffTop + 150, kStaffTop + 250}) {
            EXPECT_EQ(d.DarkAt(leftDot, y), (row.pattern & 1) != 0) << "left dot at " << y;
            EXPECT_EQ(d.DarkAt(rightDot, y), (row.pattern & 2) != 0) << "right dot at " << y;
        }
    }
}

// Type 140 has dots on both sides on an ordinary staff, so one dot left in on either side would
// widen the ink found here.
TEST(BarlineDrawing, RepeatDotsAreLeftOutOnALineOnlyStaff)
{
    StaffDrawing d;
    d.NewImage(250);
    StaveWriter writer = d.Writer();
    addBarline(writer, 500, 140);
    CStaffMetrics m = d.Metrics();
    // The flag is set on a copy of the metrics, so the renderer is called directly with that copy
    // instead of through DrawRow.
    m.m_bEntryFlag = 1;
    d.renderer.DrawStaffObjects(1, d.dc.get(), &m);
    const QRect ink = *d.Ink({}, QRect(kStaffLeft, kStaffTop + 100, 2000, 200));
    EXPECT_EQ(ink.left(), kStaffLeft + 500);
    EXPECT_EQ(ink.right(), kStaffLeft + 500 + 9 * kStaffUnit - 1) << "the columns only";
}

// Left at 1190 the last of the six columns would start at 1255, past the staff's end, so the whole
// pattern has to move left to start at 1135.
TEST(BarlineDrawing, AFinalBarlineAtTheStaffsEndEndsOnItsRightEdge)
{
    StaffDrawing d;
    d.NewImage(250);
    StaveWriter writer = d.Writer();
    addBarline(writer, 1190, 132);
    d.DrawRow();
    // Six columns, the last starting at the staff's end (1200).
    EXPECT_EQ(d.DarkColumns(kStaffTop + 200), patternColumns(228, kStaffLeft + 1200 - 5 * kStaffUnit));
}

// Of the four combinations only one cuts the barline short: breaking is switched on and the staff
// ends a group. The other three prove that neither condition is enough alone.
TEST(BarlineDrawing, ABarlineStopsAtTheBottomLineOfAStaffThatEndsAGroup)
{
    DocumentOptions options;
    for (const bool breakBarlines : {true, false}) {
        for (const bool endsGroup : {true, false}) {
            SCOPED_TRACE(std::string(breakBarlines ? "break" : "join") +
                         (endsGroup ? ", ends a group" : ""));
            // Only the one bit changes; the rest of the option word stays as saved in options,
            // which is created before the loops so that it holds the value from before the test.
            g_VovDocBlock.SetOptionWord1(static_cast<std::uint16_t>(
                breakBarlines ? options.saved | kDocOpt1BreakBarlines
                              : options.saved & ~kDocOpt1BreakBarlines));
            StaffDrawing d(2, 1200, kStaffLeft, kStaffTop, kStaffHeight, 300);
            ASSERT_TRUE(d.store.SelectStave(1, 0, 0, 0, 0));
            GetStaffTable(d.store.context, 1)->m_aEntries[0].m_wGroupBits = endsGroup ? 0x10 : 0;
            d.NewImage(250);
            StaveWriter writer = d.Writer(0);
            // Its box reaches the next staff's top, 300 below.
            addBarline(writer, 600, 129, 0, kStaffHeight + 300);
            d.DrawRow(0);
            // The window is narrow enough to hold just this barline and runs to 1000 below the
            // staff's top, so it takes in both possible ends: 412 when it stops, and 799 when it
            // goes on to the next staff and a space beyond.
            const std::optional<QRect> ink = d.Ink({}, QRect(kStaffLeft + 590, kStaffTop - 400, 60, 1400));
            ASSERT_TRUE(ink);
            const bool stops = breakBarlines && endsGroup;
            EXPECT_EQ(ink->bottom(),
                      stops ? kStaffTop + 4 * kStaffSpace + kStaffUnit - 1 : kStaffTop + kStaffHeight + 300 + kStaffSpace - 1);
        }
    }
}

// The first barline opens the bracket and carries the ending value, the second closes it. Single
// pixels are checked for the strokes and hooks, then the extent of the text between them.
TEST(BarlineDrawing, AVoltaOfTwoEndingsShowsOneAndTwoWithPoints)
{
    StaffDrawing d;
    d.NewImage(450);
    StaveWriter writer = d.Writer();
    const int offset = addBarline(writer, 300, 129);
    barlineAt(writer, offset).m_bRepeats = 0x01;
    barlineAt(writer, offset).m_bRepeatValue = 2;
    const int closing = addBarline(writer, 900, 129);
    barlineAt(writer, closing).m_bRepeats = 0x10;
    d.DrawRow();
    // The bracket: from 2 spaces above the barline's top (the top line on a
    // staff that is the system's only one) to a unit above it.
    EXPECT_TRUE(d.DarkAt(kStaffLeft + 300 + 5, kStaffTop - 2 * kStaffSpace + 5));
    EXPECT_TRUE(d.DarkAt(kStaffLeft + 300 + 5, kStaffTop - kStaffUnit - 1));
    EXPECT_TRUE(d.DarkAt(kStaffLeft + 300 + 2 * kStaffSpace - 1, kStaffTop - 2 * kStaffSpace + 5)) << "the hook";
    EXPECT_TRUE(d.DarkAt(kStaffLeft + 900 - 2 * kStaffSpace, kStaffTop - 2 * kStaffSpace + 5)) << "the closing hook";
    EXPECT_TRUE(d.DarkAt(kStaffLeft + 900 + 5, kStaffTop - kStaffUnit - 1)) << "the closing stroke";
    const int textLeft = kStaffLeft + 300 + 2 * kStaffUnit;
    const int textTop = kStaffTop - 2 * kStaffSpace + kStaffUnit;
    // The window starts to the right of the opening stroke and a unit below the bracket's top, and
    // ends before the closing stroke, so that the ink in it is the text.
    const std::optional<QRect> text =
        d.Ink({}, QRect(textLeft, textTop, 500, kStaffSpace + 50));
    ASSERT_TRUE(text);
    const auto dc = CPainterDC::CreateImageDC(10, 10, 96);
    const CTextFontSel words(*dc, 6, kStaffSpace, RGB(0, 0, 0), TRANSPARENT);
    const int full = dc->GetTextExtent("1. 2.").cx;
    const int one = dc->GetTextExtent("1.").cx;
    // With "1." alone the ink would end near the width of that text, short of the halfway mark
    // through the rest. The upper limit catches text that is longer or larger than "1. 2.".
    EXPECT_GT(text->right() - textLeft, one + (full - one) / 2) << "the second ending is there";
    EXPECT_LE(text->right() - textLeft, full);
}

// The two barlines carry consecutive numbers, so each row shows what the mode and the start do to
// both. With a start of -4 the numbers 3 and 4 come to -1 and 0, and neither is expected to be
// drawn.
TEST(BarlineDrawing, MeasureNumbersFollowTheirModeAndTheStartingMeasure)
{
    struct Row {
        const char* name;
        int mode;
        int startMeasure;
        int firstNumber;
        bool first;
        bool second;
    } rows[] = {
        {"every measure", 2, 0, 3, true, true},
        {"every staff: the opening barline only", 1, 0, 3, true, false},
        {"none", 0, 0, 3, false, false},
        {"bar 0 has none", 2, 0, 0, false, true},
        {"a start that makes it negative", 2, -4, 3, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.renderer.m_Options.m_bMeasureNumbers = static_cast<std::uint8_t>(row.mode);
        d.store.context->m_nStartMeasure = static_cast<std::int16_t>(row.startMeasure);
        d.NewImage(450);
        StaveWriter writer = d.Writer();
        const int first = addBarline(writer, 60, 129);
        barlineAt(writer, first).m_nMeasure = static_cast<std::int16_t>(row.firstNumber);
        const int second = addBarline(writer, 700, 129);
        barlineAt(writer, second).m_nMeasure = static_cast<std::int16_t>(row.firstNumber + 1);
        d.DrawRow();
        // Numbers sit half a staff height above the barline's top, centred.
        const auto numberAt = [&](int x) {
            // The window ends 50 above the staff's top, which keeps the barline itself out. It
            // reaches 150 to each side, so the windows at 60 and 700 do not overlap and one number
            // cannot count for the other.
            return d.Ink({}, QRect(kStaffLeft + x - 150, kStaffTop - 300, 300, 250)).has_value();
        };
        EXPECT_EQ(numberAt(60), row.first);
        EXPECT_EQ(numberAt(700), row.second);
    }
}
