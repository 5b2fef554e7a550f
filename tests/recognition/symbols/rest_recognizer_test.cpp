// The rest recogniser on rests drawn from the music font on staves of
// several sizes, on figures drawn to catch one rule each, and on the rests
// of pages engraved by LilyPond, held against their truth.

#include "drawn_chord_staff.h"
#include "engraved_staves.h"
#include "scanned_rest_rows.h"

#include "recognition/staff_raster.h"
#include "recognition/symbols/rest_recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <vector>

namespace
{

constexpr char32_t kGlyphRestWhole = 0xE4E3;
constexpr char32_t kGlyphRestHalf = 0xE4E4;
constexpr char32_t kGlyphRestQuarter = 0xE4E5;
constexpr char32_t kGlyphRest8th = 0xE4E6;
constexpr char32_t kGlyphRest16th = 0xE4E7;
constexpr char32_t kGlyphRest32nd = 0xE4E8;
constexpr char32_t kGlyphRest64th = 0xE4E9;

// A drawn staff with its page built and a staff table of that one staff.
class CRestStaff : public CDrawnChordStaff
{
public:
    using CDrawnChordStaff::CDrawnChordStaff;

    CRestRecognizer& Recognizer()
    {
        Build({});
        m_table = PageStaffTable{};
        m_table.Count = 1;
        m_table.Staves[0] = Record();
        m_work.assign(2048, 0);
        m_recognizer = std::make_unique<CRestRecognizer>(Page(), m_table, m_work);
        return *m_recognizer;
    }

private:
    PageStaffTable m_table{};
    std::vector<std::int16_t> m_work;
    std::unique_ptr<CRestRecognizer> m_recognizer;
};

struct Recognized {
    int accepted = 0;
    int restClass = 0;
    int score = 0;
    LRect rect{};
};

Recognized Recognize(CRestRecognizer& recognizer, LRect rect, int staff = 0)
{
    Recognized r;
    r.accepted = recognizer.RecognizeRest(rect, staff, r.restClass, r.score);
    r.rect = rect;
    return r;
}

// The candidate `given` recognised on a page holding only `rows` (from
// column `left` and row `top`; '#' black) on a staff of lines `thickness`
// pixels thick, its top line at `lineTop`.
Recognized RecognizeScannedRows(std::span<const char* const> rows, int left, int top, const LRect& given,
                                int lineTop, int spacing, int thickness = 3)
{
    CTestPage image(2400, 500);
    DrawRows(image, left, top, rows);
    const RasterStaff staff{left - 300, left + 300, lineTop, spacing, thickness};
    CBuiltPage built(image);
    PageStaffTable table{};
    table.Count = 1;
    table.Staves[0] = MakeStaffRecord(staff, 5 * staff.thickness);
    std::vector<std::int16_t> work(2048, 0);
    CRestRecognizer recognizer(built.Page(), table, work);
    return Recognize(recognizer, given);
}

LRect Widened(const LRect& r, int margin)
{
    return {r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
}

struct DrawnRest {
    char32_t glyph;
    int position; // staff position code of the glyph's origin
    int restClass;
};

constexpr DrawnRest kDrawnRests[] = {
    {kGlyphRestWhole, 134, kRestWhole},   {kGlyphRestHalf, 132, kRestHalf},   {kGlyphRestQuarter, 132, kRestQuarter},
    {kGlyphRest8th, 132, kRestEighth},    {kGlyphRest16th, 132, kRest16th},   {kGlyphRest32nd, 132, kRest32nd},
    {kGlyphRest64th, 132, kRest64th},
};

} // namespace

// Rest glyphs on staves 32 to 64 pixels high: no rest is ever taken for
// another class, and the shaped classes' fitted rectangles lie around the
// glyph's ink. Measured floors, per class over the five sizes (the rule
// that loses each is named in the table).
TEST(RestRecognizer, DrawnRestsAreTheirClassOrNone)
{
    struct Floor {
        int restClass;
        int found; // of 5 sizes
    };
    // Whole and half: Bravura's blocks are 1.1 spacings wide against the
    // block width's typical 1.5, so the mean rating sits at the 0.85
    // threshold and passes at three sizes. 32nd: the stem trace ends under
    // the lowest flag's junction more than 0.3 spacings from the head's
    // bottom above 32 pixels. 64th: found at every size.
    constexpr Floor kFloors[] = {{kRestWhole, 3}, {kRestHalf, 2}, {kRestQuarter, 5},
                                 {kRestEighth, 5}, {kRest16th, 5}, {kRest32nd, 1}, {kRest64th, 5}};
    for (const DrawnRest& drawn : kDrawnRests) {
        int found = 0;
        for (const int height : {32, 40, 48, 56, 64}) {
            CRestStaff staff(height);
            const LRect box = staff.Glyph(drawn.glyph, 300, drawn.position);
            ASSERT_FALSE(box.IsEmpty());
            const Recognized r = Recognize(staff.Recognizer(), box);
            SCOPED_TRACE(testing::Message() << "height " << height << " class " << drawn.restClass);
            if (!r.accepted) {
                EXPECT_EQ(r.restClass, 0);
                EXPECT_EQ(r.rect.left, box.left);
                EXPECT_EQ(r.rect.bottom, box.bottom);
                continue;
            }
            EXPECT_EQ(r.restClass, drawn.restClass) << "score " << r.score;
            ++found;
            if (drawn.restClass >= kRestQuarter) {
                const int slack = staff.Spacing() / 4;
                EXPECT_LE(std::abs(r.rect.left - box.left), slack);
                EXPECT_LE(std::abs(r.rect.right - box.right), slack);
                EXPECT_LE(std::abs(r.rect.top - box.top), slack);
                EXPECT_LE(std::abs(r.rect.bottom - box.bottom), slack);
                EXPECT_GE(r.score, 85);
            } else {
                EXPECT_EQ(r.score, 0);
            }
        }
        for (const Floor& floor : kFloors) {
            if (floor.restClass == drawn.restClass) {
                EXPECT_GE(found, floor.found) << "class " << drawn.restClass;
            }
        }
    }
}

// Blocks drawn at the lines: hanging from the second line a whole rest,
// lying on the middle line a half rest; off the staff a block between two
// ledger lines touches lines at both edges and is refused. A block centred
// on a line (a beam on either side of it, as the beams of a group are left
// between their stems once the chords are blanked) lies on neither side
// and is no rest: the line rule's few rows of slack took it for a half
// rest on the middle line and a whole rest on the second. Blocks near the
// ends of the heights a block may have are still rests; one taller is
// none, whatever its width and fill.
TEST(RestRecognizer, BlocksAtLinesAreWholeAndHalfRests)
{
    struct Case {
        const char* name;
        int top;    // in spacings from the top line
        int ledgers; // 0 none, 2 a ledger line at the top and at the bottom edge
        int restClass;
        bool centred = false; // the block's middle on the line `top`
        int tenths = 6;       // the block's height in tenths of a spacing
    };
    const Case cases[] = {
        {"hanging from the second line", 1, 0, kRestWhole},
        {"lying on the middle line", 2, 0, kRestHalf},
        {"between two ledger lines", -3, 2, 0},
        {"centred on the middle line", 2, 0, 0, true},
        {"centred on the second line", 1, 0, 0, true},
        {"half a spacing high, hanging", 1, 0, kRestWhole, false, 5},
        {"half a spacing high, lying", 2, 0, kRestHalf, false, 5},
        {"0.85 spacings high, hanging", 1, 0, kRestWhole, false, 9},
        {"0.85 spacings high, lying", 2, 0, kRestHalf, false, 9},
        {"a spacing high, hanging", 1, 0, 0, false, 11},
        {"a spacing high, lying", 2, 0, 0, false, 11},
    };
    for (const Case& c : cases) {
        CRestStaff staff(48);
        const int sp = staff.Spacing();
        const int lineTop = staff.Y(136);
        const int height = sp * c.tenths / 10;
        const int top = c.centred                ? lineTop + c.top * sp - height / 2
                        : c.restClass == kRestHalf ? lineTop + 2 * sp - height
                                                   : lineTop + c.top * sp;
        DrawBar(staff.Image(), 300, top, 300 + 3 * sp / 2, top + height);
        if (c.ledgers != 0) {
            DrawBar(staff.Image(), 300 - sp / 2, top - 1, 300 + 2 * sp, top + 1);
            DrawBar(staff.Image(), 300 - sp / 2, top + height - 1, 300 + 2 * sp, top + height + 1);
        }
        const Recognized r = Recognize(staff.Recognizer(), {300, top, 300 + 3 * sp / 2, top + height});
        EXPECT_EQ(r.restClass, c.restClass) << c.name;
        EXPECT_EQ(r.accepted, c.restClass != 0 ? 1 : 0) << c.name;
    }
}

// Rests of 300 dpi scans of ours as the recognition reads them, rows from
// the page with their first row and column: two of rests_scan300-1, whose
// staff lines lie 21 rows apart from row 119, and one of
// symbols_20_scan300-1, whose lines lie 20 apart from row 351.
constexpr const char* kScanned16th[] = {
    ".......................................",
    ".......................................",
    ".......................................",
    ".......................................",
    "..................############.........",
    "#######################################",
    "#######################################",
    "#######################################",
    "..............................#........",
    "..................####.................",
    "................########...............",
    "...............#########...............",
    "..............###########.......##.....",
    "..............###########......####....",
    ".............#############.....####....",
    ".............#############...#####.....",
    ".............##############.######.....",
    "..............####################.....",
    "..............####################.....",
    "...............##################......",
    "................##############.##......",
    ".................##########.#####......",
    "....................###......####......",
    "............................####.......",
    "............................####.......",
    "............####################.......",
    "#######################################",
    "#######################################",
    "#######################################",
    "..........................#####........",
    ".........#####...........###.#.........",
    "........########........####...........",
    ".......#########........####...........",
    "......###########......#####...........",
    "......###########......####............",
    "......############....#####............",
    "......############...######............",
    "......#############.#######............",
    "......#####################............",
    "......####################.............",
    ".......###################.............",
    "........##################.............",
    ".........##########..#####.............",
    ".....................####..............",
    ".....................####..............",
    "....................#####..............",
    "......#######################..........",
    "#######################################",
    "#######################################",
    "#######################################",
    "...................#####...............",
    "...................####................",
    "..................#####................",
    "..................#####................",
    "..................#####................",
    "..................#####................",
    ".................#####.................",
    ".................#####.................",
    ".................#####.................",
    "................######.................",
    "................#####..................",
    "................#####..................",
    "................#####..................",
    "....#..........######..................",
    "...............#####...................",
    "...............#####...................",
    "..............#######..................",
    "#############################.#########",
    "#######################################",
    "#######################################",
    "#######################################",
    ".......................................",
    ".......................................",
    ".......................................",
};
constexpr const char* kScanned32nd[] = {
    "...........................................",
    "...........................................",
    "...........................................",
    ".#####....................................#",
    "###########################################",
    "###########################################",
    "###########################################",
    "###########################################",
    "........................##.................",
    ".....................#######...............",
    "....................#########..............",
    "....................##########......###....",
    "...................###########......###....",
    "...................###########.....####....",
    "..................#############...#####....",
    "..................#############..######....",
    "...................###################.....",
    "...................###################.....",
    "...................###################.....",
    "....................##################.....",
    ".....................################......",
    ".......................#######....###......",
    ".................................####......",
    ".................................####......",
    "######.......................##############",
    "###########################################",
    "###########################################",
    "###########################################",
    "................................####.......",
    "...................##...........####.......",
    "................#######........####........",
    "...............#########.......####........",
    "..............##########.......####........",
    "..............###########.....#####........",
    ".............############.....#####........",
    ".............#############...#####.........",
    ".............#############..######..#......",
    ".............#####################.........",
    "..............####################.........",
    "..............####################.........",
    ".#.............##################..........",
    "................#################..........",
    "...................#####.....####..........",
    ".............................####..........",
    "............................#####..........",
    "###########################################",
    "###########################################",
    "###########################################",
    "###########################################",
    "..........................#####............",
    "............###...........####.............",
    "..........#######.........####.............",
    ".........#########.......#####.............",
    "........##########.......#####.............",
    ".......###########.....#####...............",
    "......############.....#####...............",
    "......############....######...............",
    "......#############..#######...............",
    "......###.##################...............",
    ".......####################................",
    ".......####################................",
    "........###################................",
    "..........##########.######................",
    ".............###......#####................",
    "......................####.................",
    ".....................#####.................",
    "###########################################",
    "###########################################",
    "###########################################",
    "###########################################",
    "....................#####..................",
    "....................#####..................",
    "....................#####..................",
    "...................######..................",
    "...................#####...................",
    "...................#####...................",
    "...................#####...................",
    "..................######...................",
    "..................######...................",
    "..................#####....................",
    "..................#####....................",
    "..................#####....................",
    ".................######....................",
    ".................#####.....................",
    ".................#####.....................",
    ".................#####.....................",
    ".####...........######...................##",
    "###########################################",
    "###########################################",
    "###########################################",
    "###########################################",
    "...........................................",
    "...........................................",
    "...........................................",
};

constexpr const char* kScannedQuarter[] = {
    "...............................................",
    "...............................................",
    "...............................................",
    "...............................................",
    "............###................................",
    "............###................................",
    "............####...............................",
    ".............###...............................",
    "..............###..............................",
    "..............####.............................",
    "...............####............................",
    "...............#####...........................",
    "................#####..........................",
    "................######.........................",
    "###############################################",
    "###############################################",
    "###############################################",
    "...............###########################.....",
    "................##########.....................",
    "................###########....................",
    "...............############....................",
    "..............##############...................",
    ".............######.########...................",
    "............###############....................",
    "..........#################....................",
    ".........#################.....................",
    "........#################......................",
    "........################.......................",
    ".......###############.........................",
    ".......##############..........................",
    ".......#############...........................",
    "........############...........................",
    "........###########............................",
    ".........##########............................",
    "###############################################",
    "###############################################",
    "###############################################",
    ".............##############################....",
    "..............#####............................",
    "...............####............................",
    "...............####............................",
    ".........###...#####...........................",
    ".......########.#####..........................",
    "......################.........................",
    "......#################........................",
    "......#################........................",
    "......##################.......................",
    "......###################......................",
    ".......###################.....................",
    ".......#######......#######....................",
    ".......######..........####....................",
    "........#####...........###....................",
    "........#####..................................",
    "........######.................................",
    "###############################################",
    "###############################################",
    "###############################################",
    "...........###.##########################.#....",
    "............###................................",
    "............###................................",
    ".............##................................",
    "...............................................",
    "...............................................",
    "...............................................",
};

// The scanned rests, each at its place on the page, given as the
// candidate list gave them:
// - a 16th rest whose candidate begins on the top row of a staff line
//   that is inked over 12 of its 30 columns (the line's ragged edge): the
//   fitting pulled the rectangle in over white rows and rows inked
//   across, so it stayed on that row and the line was taken for the upper
//   head (no class);
// - a 32nd rest with a white speck in a row of its lowest head: the walk
//   along the head's right edge ended on that row's run, 3 pixels long,
//   and the head, 0.14 spacings wide, kept the rest at 0.82 of the 0.88 it
//   needs;
// - a quarter rest whose tail meets a staff line's edge row, parted from
//   it by a speck: that row, its first run short, was taken for the
//   widest row of the rest's upper part (1.5 spacings) and the rest
//   scored 0.82 of the 0.835 it needs;
// - a 16th rest (carmen) whose lower head's band begins on a row of two
//   pixels hanging under a line: the line lay outside the band, so the
//   row was not taken for its edge, and the head was read one row high
//   (no class).
TEST(RestRecognizer, ScannedRestsWithRaggedLinesAndSpecks)
{
    struct Case {
        const char* name;
        std::span<const char* const> rows;
        int left; // the rows' first column and row on the page
        int top;
        LRect given;
        int restClass;
        int lineTop = 119;
        int spacing = 21;
    };
    const Case cases[] = {
        {"16th rest under a line's ragged edge", kScanned16th, 1380, 134, {1386, 138, 1413, 204},
         kRest16th},
        {"32nd rest with a speck in its lowest head", kScanned32nd, 1533, 114,
         {1539, 118, 1570, 204}, kRest32nd},
        {"quarter rest whose tail meets a line's edge", kScannedQuarter, 2207, 357,
         {2213, 361, 2248, 417}, kRestQuarter, 351, 20},
        {"16th rest with specks under a line above its lower head", k16thUnderRaggedLine, 1043, 155,
         {1059, 165, 1084, 227}, kRest16th, 124, 21},
    };
    for (const Case& c : cases) {
        const Recognized r = RecognizeScannedRows(c.rows, c.left, c.top, c.given, c.lineTop, c.spacing);
        EXPECT_EQ(r.accepted, 1) << c.name;
        EXPECT_EQ(r.restClass, c.restClass) << c.name;
    }
}

// Quarter rests of a real scan, whose lines come apart in gaps of a few
// pixels: the rows beside a line, inked out from the rest as far as the
// next gap, passed for the rest's own (no run 1.3 spacings long), so the
// run walk widened the rest to them and the shape took them for the
// widest rows of its upper and lower parts.
// - across three lines, edge rows left and right of it: widened by 16
//   columns, it scored 0.68 (0.78 with the walk mended alone) of the
//   0.835 it needs;
// - across three lines, edge rows left of it: widened by 24 columns, 0.68;
// - its lowest wide rows just above a line, inside it: taken before and
//   kept (leaving out every row near a line lost it);
// - its first row on a line's ragged lower edge, its top widening into the
//   next line's upper edge: those rows were taken for its top's widest
//   (0.95 spacings, beyond the feature's 0.724), and the rest scored 0.82
//   of the 0.835 it needs;
// - above the staff, its tail on the top line: with no line crossing its
//   top, the widest row of its top part was looked for down to its lower
//   part, beyond the 0.86 spacings its feature rates, and the rest was
//   refused;
// - of zizi, under the staff: its tallest column held none of the three
//   lines' ink a rest on the staff holds there, and peaked at 0.62 of the
//   0.699 its feature rates (0.81 of the 0.835 it needs);
// - of zizi, under the staff between parentheses no white column away
//   from it: fitted with them, its profile was jumpy and it was refused.
TEST(RestRecognizer, ScannedQuarterRests)
{
    struct Case {
        const char* name;
        std::span<const char* const> rows;
        int right; // the candidate's right and bottom in the rows
        int bottom;
        int lineTop; // the top line's y in the rows
        int spacing = 20;
        int thickness = 3;
    };
    const Case cases[] = {
        {"edge rows either side", kQuarterOverRaggedLines, 36, 69, -2},
        {"edge rows to its left", kQuarterOverLineEdges, 32, 68, -3},
        {"widest rows beside a line", kQuarterWidestBesideALine, 31, 67, -8},
        {"its top between two lines' edges", kQuarterBetweenLineEdges, 51, 75, -9},
        {"above the staff", kQuarterAboveTheStaff, 36, 68, 53},
        {"under the staff, of an older cut", kQuarterUnderTheStaff, 35, 60, -151, 21, 2},
        {"under the staff, between parentheses", kQuarterBetweenParentheses, 47, 75, -143, 21},
    };
    // The rows' first column and row on the page; the candidate starts 16
    // columns and 10 rows into them.
    constexpr int kLeft = 1000;
    constexpr int kTop = 200;
    for (const Case& c : cases) {
        const LRect given{kLeft + 16, kTop + 10, kLeft + c.right, kTop + c.bottom};
        const Recognized r =
            RecognizeScannedRows(c.rows, kLeft, kTop, given, kTop + c.lineTop, c.spacing, c.thickness);
        EXPECT_EQ(r.accepted, 1) << c.name;
        EXPECT_EQ(r.restClass, kRestQuarter) << c.name;
    }
}

// A quarter rest whose scanned lines are a row thicker over a stretch
// that starts inside the rest: each such row's run was followed as the
// rest's own ink, the rectangle widened 20 columns to the stretch's end,
// and the found rest's centre lay 11 columns right of its ink, beyond the
// half space the page's truth is matched within.
TEST(RestRecognizer, AScannedLinesThickerStretchIsNoPartOfAQuarterRest)
{
    // The rows' first column and row on the page; the candidate starts 16
    // columns and 10 rows into them and ends where the rest's ink does.
    constexpr int kLeft = 1000;
    constexpr int kTop = 200;
    constexpr int kInkRight = 39;
    const LRect given{kLeft + 16, kTop + 10, kLeft + 37, kTop + 66};
    const Recognized r =
        RecognizeScannedRows(kQuarterAcrossThickenedLines, kLeft, kTop, given, kTop + 2, 20, 3);
    EXPECT_EQ(r.accepted, 1);
    EXPECT_EQ(r.restClass, kRestQuarter);
    EXPECT_LE(r.rect.right, kLeft + kInkRight + 1) << "the fitted rectangle ends at " << r.rect.right - kLeft;
}

// Rests whose candidate holds another sign's ink across a staff line:
// - an eighth rest of Dichterliebe with a slur under the line its foot
//   stands on: fitted with the slur, 3 spacings high, it was no rest (no
//   class); cut at the line no ink goes across, it is an eighth rest;
// - a 16th rest of chula whose stem crosses the lines just right of its
//   fitted columns: its heads' ink goes on across no line, but the stem's
//   does, and it stays whole (a cut there lost it).
TEST(RestRecognizer, ScannedRestsWithOtherInkAcrossALine)
{
    struct Case {
        const char* name;
        std::span<const char* const> rows;
        int right; // the candidate's right and bottom in the rows
        int bottom;
        int lineTop; // the top line's y in the rows
        int spacing;
        int thickness;
        int restClass;
    };
    const Case cases[] = {
        {"eighth rest over a slur", kEighthOverASlur, 44, 77, 6, 22, 3, kRestEighth},
        {"16th rest with its stem at the edge", k16thStemAtTheEdge, 40, 69, 3, 21, 2, kRest16th},
    };
    // The rows' first column and row on the page; the candidate starts 16
    // columns and 10 rows into them.
    constexpr int kLeft = 1000;
    constexpr int kTop = 200;
    for (const Case& c : cases) {
        const LRect given{kLeft + 16, kTop + 10, kLeft + c.right, kTop + c.bottom};
        const Recognized r =
            RecognizeScannedRows(c.rows, kLeft, kTop, given, kTop + c.lineTop, c.spacing, c.thickness);
        EXPECT_EQ(r.accepted, 1) << c.name;
        EXPECT_EQ(r.restClass, c.restClass) << c.name;
    }
}

// The limits before the shaped tests: a staff index above 35, a candidate
// more than 4 spacings off the staff, and one a staff height tall are
// refused; the same eighth rest nearer the staff is taken.
TEST(RestRecognizer, LimitsRefuseFarAndLargeCandidates)
{
    struct Case {
        const char* name;
        int shift; // rows the eighth rest is moved up from the middle line
        int staff;
        int accepted;
    };
    const Case cases[] = {
        {"on the staff", 0, 0, 1},
        {"staff index 36", 0, 36, 0},
        {"six spacings above the top line", 8, 0, 0},
    };
    for (const Case& c : cases) {
        CRestStaff staff(48);
        const int sp = staff.Spacing();
        const LRect box = DrawMusicGlyph(staff.Image(), kGlyphRest8th, 48, 300, staff.Y(132) - c.shift * sp);
        const Recognized r = Recognize(staff.Recognizer(), box, c.staff);
        EXPECT_EQ(r.accepted, c.accepted) << c.name;
        EXPECT_EQ(r.restClass, c.accepted ? kRestEighth : 0) << c.name;
    }
    CRestStaff tall(48);
    DrawBar(tall.Image(), 300, 380, 304, 380 + 60);
    DrawMusicGlyph(tall.Image(), kGlyphRest8th, 48, 300, tall.Y(132));
    EXPECT_EQ(Recognize(tall.Recognizer(), {300, 380, 316, 440}).accepted, 0);
}

// A flagged rest offered in a candidate reaching white beyond its ink on
// the right, as a candidate joined with a neighbour's box: the columns are
// found band by band from the middle column, and where that column is
// white in a band (the flag heads' band, left of the middle) from the
// inked column nearest it. Before, the heads' band was found white and the
// rest fitted to its stem alone (the real scans' eighth rests were found
// 50 times of 80, 63 now).
TEST(RestRecognizer, FlaggedRestsWithWhiteBesideThem)
{
    for (const DrawnRest& drawn : kDrawnRests) {
        if (drawn.restClass < kRestEighth || drawn.restClass > kRest16th)
            continue;
        for (const int height : {40, 48, 56}) {
            CRestStaff staff(height);
            const LRect box = staff.Glyph(drawn.glyph, 300, drawn.position);
            const LRect offered{box.left, box.top, box.right + box.Width(), box.bottom};
            const Recognized r = Recognize(staff.Recognizer(), offered);
            EXPECT_EQ(r.restClass, drawn.restClass) << "height " << height << " class " << drawn.restClass;
        }
    }
}

// The rests of the engraved rests and symbols pages, each truth box offered
// with a quarter spacing of margin and tight, as a connected component's
// box: per class recall and precision. Precision is 1 everywhere; recall
// stays below 0.95 where a rule loses, pinned at its measured figure:
// - with the margin, the whole and half rests are rated on the box as
//   given, half a spacing too high and wide for their height and width
//   ranges;
// - quarter rests were found 0.44 of the time (tight and margin): the
//   "first row with the largest count" over the rows down to the lower
//   part was a staff line's row, 1.08 to 1.19 spacings wide where the
//   feature allows up to 0.724, and the rests at 21 and 25 pixels of line
//   spacing scored 0.82 to 0.83, below 0.835. That row is now sought over
//   the rest's own top, the rows above the first staff line that crosses
//   it (leaving line rows out but looking further down found the zigzag,
//   1.05 to 1.23 spacings wide, and lost every quarter rest); all score
//   0.90 to 0.91 now;
// - the 32nd rest: its stem trace ends at the staff line under the lowest
//   flag, 0.33 spacings below the head with the line's rows, over the 0.3
//   allowed. Passing over a staff line that crosses the stem lets the
//   trace of the eighth and 16th rests run on over the flag's junction to
//   the glyph's top (a drawn eighth's stem 1.67 spacings long instead of
//   0.83): every drawn and engraved eighth and 16th rest was refused; so
//   the trace stops there still, and the line's rows are left out of the
//   32nd rest's gap instead (recall 0 before);
// - one half rest in six (tight) is rated just at 0.85.
TEST(RestRecognizer, EngravedRestsAreTheirClass)
{
    struct Page {
        const char* name;
        std::vector<int> classes; // by staff, then from the left
    };
    const Page pages[] = {
        {"rests-1", {4, 4, 5, 4, 3, 5, 2, 3, 4, 5, 6, 5, 7, 4, 3, 6, 6, 5, 4, 5, 2}},
        {"symbols_16-1", {4, 4, 3, 4, 4}},
        {"symbols_20-1", {4, 4, 3, 4, 4}},
        {"symbols_25-1", {4, 4, 3, 4, 4}},
    };
    // Recall floors by class 2..7, with margin and tight.
    const std::map<int, double> kMarginFloors{{2, 0.0}, {3, 0.0}, {4, 1.0}, {5, 1.0}, {6, 1.0}, {7, 1.0}};
    const std::map<int, double> kTightFloors{{2, 1.0}, {3, 0.83}, {4, 1.0}, {5, 1.0}, {6, 1.0}, {7, 1.0}};
    for (const bool margin : {true, false}) {
        std::map<int, int> truths, found, matched;
        for (const Page& page : pages) {
            CEngravedStaves staves(page.name);
            std::vector<TruthSymbol> rests = TruthSymbols(staves.Truth(), "Rest");
            std::sort(rests.begin(), rests.end(), [](const TruthSymbol& a, const TruthSymbol& b) {
                return a.staff != b.staff ? a.staff < b.staff : a.left < b.left;
            });
            ASSERT_EQ(rests.size(), page.classes.size()) << page.name;
            std::vector<std::int16_t> work(
                static_cast<std::size_t>(std::max(staves.Page().Width(), staves.Page().Height())));
            CRestRecognizer recognizer(staves.Page(), *staves.Page().StaffTable(), work);
            for (std::size_t i = 0; i < rests.size(); ++i) {
                const SRect b = rests[i].Rounded();
                const int m = margin ? staves.Staff(rests[i].staff).LineSpacing / 4 : 0;
                const Recognized r =
                    Recognize(recognizer, Widened({b.left, b.top, b.right, b.bottom}, m), rests[i].staff);
                const int expected = page.classes[i];
                ++truths[expected];
                if (r.accepted)
                    ++found[r.restClass];
                if (r.accepted && r.restClass == expected)
                    ++matched[expected];
            }
        }
        for (const auto& [restClass, n] : truths) {
            const double recall = double(matched[restClass]) / n;
            const double precision = found[restClass] == 0 ? 1.0 : double(matched[restClass]) / found[restClass];
            std::printf("%s: class %d: %d rests, recall %.3f, precision %.3f\n", margin ? "margin" : "tight",
                        restClass, n, recall, precision);
            // No rest is taken for another class.
            EXPECT_EQ(precision, 1.0) << "class " << restClass;
            EXPECT_GE(recall, (margin ? kMarginFloors : kTightFloors).at(restClass)) << "class " << restClass;
        }
    }
}

// The 32nd and 64th rests of the engraved chords pages (three staff sizes,
// 300 and 600 dpi), each truth box offered tight and with a quarter
// spacing of margin: every one is its class. The 64th rest is 4.8 to 4.9
// spacings high, as tall as the staff or taller, and had no class: the
// candidate was refused for its height, or taken for nothing (before: 0
// of 12 found; the 32nd rests 36 of 36 then as now).
TEST(RestRecognizer, EngravedThirtySecondAndSixtyFourthRests)
{
    constexpr int kLog32nd = 5;
    constexpr int kLog64th = 6;
    for (const bool margin : {true, false}) {
        std::map<int, int> truths, found, matched;
        for (const char* name : kChordPages) {
            CEngravedStaves staves(name);
            std::vector<std::int16_t> work(
                static_cast<std::size_t>(std::max(staves.Page().Width(), staves.Page().Height())));
            CRestRecognizer recognizer(staves.Page(), *staves.Page().StaffTable(), work);
            for (const auto& rest : staves.Truth()["symbols"]["Rest"]) {
                const int log = std::stoi(rest.value("log", "-1"));
                if (log != kLog32nd && log != kLog64th)
                    continue;
                const int expected = log == kLog32nd ? kRest32nd : kRest64th;
                const int staff = rest["staff"].get<int>();
                const int m = margin ? staves.Staff(staff).LineSpacing / 4 : 0;
                const Recognized r = Recognize(recognizer, Widened(CEngravedStaves::Box(rest), m), staff);
                ++truths[expected];
                if (r.accepted)
                    ++found[r.restClass];
                if (r.accepted && r.restClass == expected)
                    ++matched[expected];
            }
        }
        for (const auto& [restClass, n] : truths) {
            std::printf("%s: class %d: %d rests, %d found, %d of their class\n", margin ? "margin" : "tight",
                        restClass, n, found[restClass], matched[restClass]);
            EXPECT_EQ(matched[restClass], n) << "class " << restClass;
            EXPECT_EQ(found[restClass], matched[restClass]) << "class " << restClass;
        }
    }
}

// A recogniser keeps what its flagged rests' tests found for each fitted
// box of a pass: a rest offered again, alone or with a margin of white
// that fits to the same box, is answered from what it kept and must be
// the rest it was the first time, class, box and score (and a quarter
// rest, tested anew after the flagged tests kept nothing, a quarter).
TEST(RestRecognizer, ARestOfferedAgainIsTheSameRest)
{
    for (const DrawnRest& drawn : kDrawnRests) {
        if (drawn.restClass < kRestQuarter)
            continue;
        CRestStaff staff(48);
        const LRect box = staff.Glyph(drawn.glyph, 300, drawn.position);
        ASSERT_FALSE(box.IsEmpty());
        CRestRecognizer& recognizer = staff.Recognizer();
        const Recognized first = Recognize(recognizer, box);
        SCOPED_TRACE(testing::Message() << "class " << drawn.restClass);
        ASSERT_EQ(first.restClass, drawn.restClass);
        const int margin = staff.Spacing() / 4;
        for (const LRect& again : {box, LRect{box.left - margin, box.top, box.right + margin, box.bottom}, box}) {
            const Recognized r = Recognize(recognizer, again);
            EXPECT_EQ(r.accepted, first.accepted);
            EXPECT_EQ(r.restClass, first.restClass);
            EXPECT_EQ(r.score, first.score);
            EXPECT_EQ(r.rect.left, first.rect.left);
            EXPECT_EQ(r.rect.top, first.rect.top);
            EXPECT_EQ(r.rect.right, first.rect.right);
            EXPECT_EQ(r.rect.bottom, first.rect.bottom);
        }
    }
}
