// The note-head shape tests on heads drawn from the Bravura font (black,
// half and whole heads, either side of a stem, on lines, spaces and ledger
// lines, staff heights 32 to 64 pixels) with trials laid as the stem
// localization lays them; on empty trials, beams and flags; and the two
// width estimates on profiles made by hand.

#include "recognition/drawn_glyphs.h"
#include "drawn_shapes.h"
#include "transfer_storage.h"

#include "recognition/staff_raster.h"
#include "recognition/symbols/loc_note.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/loc_stem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{

// The natural sign of the music font.
constexpr char32_t kGlyphAccidentalNatural = 0xE261;

// What the head is drawn beside: its stem, or a natural before it (no
// stem; the natural's left stroke stands where a stem would).
enum class Beside { Stem, Natural };

// A staff of height h with one head drawn beside a stem, and the trial the
// stem localization lays over it.
class CDrawnHeadStaff
{
public:
    // `gap`: tenths of a space between a natural and the head.
    CDrawnHeadStaff(int h, char32_t glyph, int pos, bool left, Beside beside = Beside::Stem,
                    int gap = 0)
        : m_staff{40, 560, 200, h / 4, std::max(1, h / 32)},
          m_image(Draw(h, glyph, pos, left, beside, gap)), m_built(m_image)
    {
        m_record = MakeStaffRecord(m_staff, 5 * m_staff.thickness);
        m_descriptor = m_built.Page().Descriptor();
        m_params.Set(&m_record, &m_descriptor, (h + 2) / 4 + (h + 16) / 32, (h + 8) / 16 + (h + 2) / 4, false);
        m_params.m_pTrBuf = m_transfer.Buffers();
    }

    CRecognitionPage& Page() { return m_built.Page(); }
    const CLocStaveParams& Params() const { return m_params; }
    const LRect& Head() const { return m_head; }
    int Spacing() const { return m_staff.spacing; }
    int Stem() const { return m_stemLeft; }
    int StemRight() const { return m_stemRight; }
    int Y(int pos) const { return CLocStem::YOfPosition(pos, m_staff.LineY(0), m_staff.Bottom()); }

    // The trial of position `pos` on `left`'s side of the stem, as laid.
    LRect Trial(int pos, bool left) const
    {
        const int tw = 9 * m_params.m_nHeadWidthA / 8;
        const int e = m_staff.spacing - 2;
        const int c = Y(pos);
        if (left)
            return {m_stemLeft - tw, c - e / 2, m_stemLeft, c + e - e / 2};
        return {m_stemRight, c - e / 2, m_stemRight + tw, c + e - e / 2};
    }

    CTestPage& Image() { return m_image; }

private:
    CTestPage Draw(int h, char32_t glyph, int pos, bool left, Beside beside, int gap)
    {
        CTestPage page(600, 500);
        DrawStaff(page, m_staff);
        const int y = Y(pos);
        const int x = 300;
        if (beside == Beside::Natural) {
            DrawNaturalBefore(page, h, glyph, x, y, gap);
            return page;
        }
        m_head = DrawMusicGlyph(page, glyph, h, x, y);
        const int t = std::max(2, m_staff.spacing / 8);
        const int stemLength = 7 * m_staff.spacing / 2;
        if (left) {
            m_stemLeft = m_head.right - t;
            DrawBar(page, m_stemLeft, y - stemLength, m_head.right, y);
        } else {
            m_stemLeft = m_head.left;
            DrawBar(page, m_stemLeft, y, m_head.left + t, y + stemLength);
        }
        m_stemRight = m_stemLeft + t;
        // Ledger lines from the staff out to the head.
        const int reach = m_staff.spacing / 3;
        for (int p = 126; p >= pos; p -= 2)
            DrawBar(page, m_head.left - reach, Y(p), m_head.right + reach, Y(p) + m_staff.thickness);
        for (int p = 138; p <= pos; p += 2)
            DrawBar(page, m_head.left - reach, Y(p), m_head.right + reach, Y(p) + m_staff.thickness);
        return page;
    }

    // A natural at `x` and the head `gap` tenths of a space after it; the
    // natural's left stroke, its tallest column and those beside it nearly
    // as tall, is the "stem".
    void DrawNaturalBefore(CTestPage& page, int h, char32_t glyph, int x, int y, int gap)
    {
        const LRect natural = DrawMusicGlyph(page, kGlyphAccidentalNatural, h, x, y);
        std::vector<int> counts;
        for (int c = natural.left; c < (natural.left + natural.right) / 2; ++c) {
            int count = 0;
            for (int r = natural.top; r < natural.bottom; ++r)
                count += page.Black(c, r) ? 1 : 0;
            counts.push_back(count);
        }
        const int tallest = *std::max_element(counts.begin(), counts.end());
        const auto stroke = [&](int count) { return 10 * count >= 9 * tallest; };
        m_stemLeft =
            natural.left +
            static_cast<int>(std::find_if(counts.begin(), counts.end(), stroke) - counts.begin());
        m_stemRight = m_stemLeft;
        while (m_stemRight - natural.left < static_cast<int>(counts.size()) &&
               stroke(counts[m_stemRight - natural.left]))
            ++m_stemRight;
        m_head = DrawMusicGlyph(page, glyph, h, natural.right + gap * m_staff.spacing / 10, y);
    }

    RasterStaff m_staff;
    LRect m_head{};
    int m_stemLeft = 0;
    int m_stemRight = 0;
    CTestPage m_image;
    CBuiltPage m_built;
    StaffRecord m_record{};
    PageDescriptor m_descriptor{};
    CTransferStorage m_transfer;
    CLocStaveParams m_params;
};

// Each head is drawn at 9 staff heights, 9 positions and both sides: 162
// trials. `accepted` is the measured floor. Two rules lose heads:
// - half heads at staff height 32 (13 of 18) and a few right of the stem:
//   the head is 7 columns wide, and the hole walk, which starts at the
//   fourth column, finds the hole only in the right half, where a hole
//   may not start; right of the stem the mean width reaches one white
//   column past the far rim, whose staff space the walk takes for hole,
//   and the rim features fall below their core (9 more; such edge columns,
//   whose white reaches far beyond the head, are now left out of the
//   hole: half heads 140 before, 142 then; whole heads 49 before, 59
//   then; one hole kept where a stroke parts the white, and the walk
//   started past ink at its start row: half heads 145, whole heads 62);
// - whole heads (100 of 162 missed): a whole head is wider than the trial
//   (9 Wf / 8) and its hole slants the other way, so the upper rim feature,
//   which expects a hole top that rises to the right and turns in the last
//   columns, scores it below 0.1. A stem's head is never a whole head.
struct DrawnHead {
    const char* name;
    char32_t glyph;
    int filled;
    int accepted;
};
constexpr DrawnHead kHeads[] = {
    {"black", kGlyphNoteheadBlack, 1, 162},
    {"half", kGlyphNoteheadHalf, 0, 145},
    {"whole", kGlyphNoteheadWhole, 0, 62},
};
// Lines, spaces and ledger lines: a space and a line below the staff,
// the bottom line, a space, the middle line, the top space, and a line and
// a space above.
constexpr int kPositions[] = {125, 126, 128, 129, 132, 135, 138, 139, 140};

TEST(DrawnHeads, ClassifyAcceptsEachHeadWithItsFillAndPosition)
{
    for (const DrawnHead& head : kHeads) {
        int accepted = 0;
        std::string misses;
        std::string wrong;
        for (int h = 32; h <= 64; h += 4)
            for (const int pos : kPositions)
                for (const bool left : {true, false}) {
                    CDrawnHeadStaff staff(h, head.glyph, pos, left);
                    ASSERT_FALSE(staff.Head().IsEmpty()) << "the music font does not draw";
                    CLocNote note;
                    const LRect trial = staff.Trial(pos, left);
                    const std::string where = " h" + std::to_string(h) + " pos " + std::to_string(pos) +
                                              (left ? " left;" : " right;");
                    if (note.Classify(staff.Page(), left ? 1 : 0, pos, trial, staff.Params()) == 0) {
                        misses += where;
                        continue;
                    }
                    if (note.m_bFilled != head.filled || note.m_nPos != pos || note.m_bKeep != 1 ||
                        note.m_bLeft != (left ? 1 : 0))
                        wrong += where;
                    else
                        ++accepted;
                }
        EXPECT_EQ(wrong, "") << head.name << ": accepted with the wrong fill or record";
        EXPECT_GE(accepted, head.accepted) << head.name << " missed:" << misses;
        std::cout << head.name << ": " << accepted << " of 162 accepted\n";
    }
}

TEST(DrawnHeads, EmptyTrialsAndTrialsOnABeamOrAFlagAreRefused)
{
    int refused = 0;
    int cases = 0;
    std::string misses;
    for (int h = 32; h <= 64; h += 4) {
        CDrawnHeadStaff staff(h, kGlyphNoteheadBlack, 128, true);
        // The spaces and lines above the head hold only the stem and the staff.
        for (const int pos : {131, 132, 133, 134, 135}) {
            for (const bool left : {true, false}) {
                CLocNote note;
                ++cases;
                if (note.Classify(staff.Page(), left ? 1 : 0, pos, staff.Trial(pos, left), staff.Params()) == 0)
                    ++refused;
                else
                    misses += " empty h" + std::to_string(h) + " pos " + std::to_string(pos) + ";";
            }
        }
        // A beam across the stem's top and a flag hanging from it.
        const int s = staff.Spacing();
        const int beamY = staff.Y(135);
        DrawBar(staff.Image(), staff.Stem() - 3 * s, beamY, staff.StemRight() + 3 * s, beamY + s / 2);
        DrawStroke(staff.Image(), staff.StemRight(), staff.Y(133), staff.StemRight() + s, staff.Y(131), s / 3.0);
        CBuiltPage built(staff.Image());
        for (const int pos : {134, 135, 132, 131}) {
            for (const bool left : {true, false}) {
                CLocNote note;
                ++cases;
                if (note.Classify(built.Page(), left ? 1 : 0, pos, staff.Trial(pos, left), staff.Params()) == 0)
                    ++refused;
                else
                    misses += " beam/flag h" + std::to_string(h) + " pos " + std::to_string(pos) +
                              (left ? " left" : " right") + " score " + std::to_string(note.m_dScore) + ";";
            }
        }
    }
    EXPECT_EQ(misses, "") << refused << " of " << cases << " refused";
}

// A natural before a whole note: its left stroke is a stem candidate, and
// right of it the natural's body, its right stroke and the staff space
// before the note make a trial with white inside between ink at either
// side. Two holes are no head: the hollow test once followed the white
// across the right stroke and took the natural for a half note (LilyPond's
// naturals before whole notes on the middle line, keys-4: every one), and
// the whole note it covered was lost.
TEST(DrawnHeads, ANaturalBeforeAHeadIsNoHollowHead)
{
    std::string wrong;
    // LilyPond sets a natural about two fifths of a space before its head.
    for (const int gap : {3, 4, 5})
        for (int h = 32; h <= 64; h += 4)
            for (const int pos : {129, 132, 135})
                for (const int trialPos : {pos - 1, pos, pos + 1}) {
                    CDrawnHeadStaff staff(h, kGlyphNoteheadWhole, pos, false, Beside::Natural, gap);
                    ASSERT_FALSE(staff.Head().IsEmpty()) << "the music font does not draw";
                    CLocNote note;
                    if (note.Classify(staff.Page(), 0, trialPos, staff.Trial(trialPos, false),
                                      staff.Params()) != 0 &&
                        note.m_bFilled == 0)
                        wrong += " gap " + std::to_string(gap) + " h" + std::to_string(h) +
                                 " natural at " + std::to_string(pos) + " trial " +
                                 std::to_string(trialPos) + " score " +
                                 std::to_string(note.m_dScore) + ";";
                }
    EXPECT_EQ(wrong, "") << "a natural's body read as a hollow head";
}

// Trials beside stems on scanned pages as the recognition reads them, rows
// from the page:
// - a half note left of its stem on a 400 dpi scan (piano_scan400-1,
//   between two staff lines 24 rows apart): the rim is thick, so at the
//   fourth column, where the hole walk starts a quarter of the height
//   above the bottom, the rim is ink and the hole lies below; the walk,
//   climbing a row per missed column, rose along the rim's inner edge,
//   which rises as fast, and found no hole (cover 0, score 0.47);
// - two beams left of a stem under the staff of a PDF page
//   (Dichterliebe01-1, 350 dpi): the white wedge between them is under a
//   beam's row at the walk's start, and is no head's hole (a walk started
//   past any ink there read it as a half note, score 0.99);
// - half notes on a line of a 400 dpi scan (symbols_16_scan400-1, line
//   spacing 21), one each side of its stem: the line, six rows thick,
//   parts the hole into two slivers three or four rows tall, and the walk,
//   climbing a row a column from the first column of rim, passed over
//   them (scores 0.75 and 0.57); holding its row across the rim's ink at
//   the start row finds them;
// - the trial on the staff line between two half notes a third apart, in
//   the spaces either side of it, right of their stem (D0392410, 350 dpi
//   scan, line spacing 21): the held walk met the white of the lower
//   note's hole, which runs on below the trial, and the walk from the
//   other side the upper note's, so the two halves read as one head on
//   the line (score 1.0, over both notes' 0.95: the chord became one
//   note on the line); a held walk meets the hole only inside the head.
TEST(ScannedHeads, TheHoleWalkStartsPastARimNotABeam)
{
    constexpr const char* kThickRim[] = {
        "............................########",
        "####################################",
        "####################################",
        "####################################",
        "####################################",
        ".........####################.######",
        ".........###################....####",
        "........##################......####",
        ".......#################.........###",
        "......################...........###",
        ".....###############............####",
        ".....#############.............#####",
        "....#############.............######",
        "....###########..............#######",
        "...###########..............########",
        "...#########................########",
        "..#########...............##########",
        "..#######................##########.",
        "..######...............############.",
        "..#####...............############..",
        "..#####.............#############...",
        "..####............###############...",
        "..####..........################....",
        "..#####.......#################.....",
        "...######....##################.....",
        "..##################################",
        "###.################################",
        "####################################",
    };
    constexpr const char* kBeams[] = {
        "................................................##........",
        "................................................##........",
        "................................................##........",
        "................................................##........",
        "................................................##........",
        "................................................##........",
        "................................................##........",
        "................................................##........",
        ".........................................#########........",
        "................................##################........",
        ".......................###########################........",
        "..............####################################........",
        ".....#############################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
        "#######################################.........##........",
        "##############################..................##........",
        "#####################...........................##........",
        "############....................................##........",
        "####..##....................................######........",
        "......##...........................###############........",
        "......##..................########################........",
        "......##.........#################################........",
        "......############################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
        "##################################################........",
    };
    constexpr const char* kLineRightOfStem[] = {
        "................###....#.......",
        "..........################.....",
        ".......####################....",
        ".....######################....",
        "...########################....",
        "..##########################...",
        ".################.....######...",
        "###############........#####...",
        "##############........#########",
        "###############################",
        "###############################",
        "###############################",
        "###############################",
        "###############################",
        "###############################",
        "############################...",
        "####..........#############....",
        "####.........#############.....",
        "####.......##############......",
        "####.....###############.......",
        "########################.......",
        "#######################........",
        "#####################..........",
        "###################............",
    };
    constexpr const char* kLineLeftOfStem[] = {
        ".............###############",
        "..........##################",
        ".........###################",
        ".......#####################",
        "......#################....#",
        ".....################.......",
        ".....##############.........",
        "....#############..........#",
        "###################.......##",
        "############################",
        "############################",
        "############################",
        "############################",
        ".########.........##########",
        "..#####...........##########",
        "..#####.........############",
        "..#####.......##############",
        "..#####......###############",
        "..#######.##################",
        "..########################..",
        "...######################...",
        "....###################.....",
    };
    constexpr const char* kThirdAcrossALine[] = {
        "..####################...###.....",
        "#################################",
        "#################################",
        "####.############################",
        ".#.......#########.###.....#..##.",
        "............######..#............",
        "............###########..........",
        "...........#########.............",
        "........########..........#......",
        "......#########...........##.....",
        ".....#########............##.....",
        ".....#######..............##.....",
        "....#######...............##.....",
        "...######.................##.....",
        "...#####.................###.....",
        "...####................#####.....",
        "..####.................####......",
        "..###.................#####......",
        "..##................######.......",
        "..##................######.......",
        "..##................######.......",
        "...######.#####..################",
        "#################################",
        "#################################",
        ".#######################..#..####",
        "..##################.............",
        "..##...#############.......##....",
        "..##........###########.....###..",
        "...#........#############.....###",
        "..###.############..#######...###",
        "..##############........####....#",
        "..#############.........####.....",
        "..##########.............###.....",
        "..#########...............##.....",
        "..######.........................",
        "..#####..........................",
        "..####...................###.....",
        "..####..................###......",
        "....#..................####......",
        "......................#####......",
        "...#................######.......",
        "..##..............######.........",
        ".###............########.........",
        ".####..........########..........",
        "..####.....###########...........",
        "..###################............",
    };
    struct Case {
        const char* name;
        std::span<const char* const> rows;
        int spacing;  // of the staff
        int hollowWidth; // the page's mean hollow head width
        LRect head;   // in the rows' pixels
        int pos;
        int left;     // 1: the head left of its stem
        int hollow;   // 1: read as a hollow head
    };
    const Case cases[] = {
        {"a half note's thick rim", kThickRim, 24, 30, {3, 3, 33, 25}, 131, 1, 1},
        {"the wedge between two beams", kBeams, 26, 40, {6, 6, 48, 30}, 121, 1, 0},
        {"a half note on a thick line, right of its stem", kLineRightOfStem, 21, 26,
         {2, 2, 29, 22}, 138, 0, 1},
        {"a half note on a thick line, left of its stem", kLineLeftOfStem, 21, 26,
         {2, 2, 26, 20}, 130, 1, 1},
        {"the line between two half notes a third apart", kThirdAcrossALine, 21, 25, {4, 14, 29, 32}, 128, 0, 0},
    };
    constexpr int kLeft = 100;
    constexpr int kTop = 100;
    for (const Case& c : cases) {
        CTestPage image(300, 300);
        DrawRows(image, kLeft, kTop, c.rows);
        // The staff's lines: for the rim, the one through row 1 is the fourth.
        const RasterStaff staff{20, 280, kTop + 1 - 3 * c.spacing, c.spacing, 3};
        const StaffRecord record = MakeStaffRecord(staff, 5 * staff.thickness);
        CBuiltPage built(image);
        const PageDescriptor descriptor = built.Page().Descriptor();
        CTransferStorage transfer;
        CLocStaveParams params;
        params.Set(&record, &descriptor, 27, c.hollowWidth, false);
        params.m_pTrBuf = transfer.Buffers();
        CLocNote note;
        note.m_rcHead = {kLeft + c.head.left, kTop + c.head.top, kLeft + c.head.right,
                         kTop + c.head.bottom};
        note.m_bLeft = c.left;
        note.m_nPos = c.pos;
        EXPECT_EQ(note.ClassifyHollow(built.Page(), params), c.hollow)
            << c.name << ": score " << note.m_dScore;
    }
}

// Trials on lines beside stems on scanned pages, rows from the pages:
// - the first heads of chula's beamed groups (a real 300 dpi scan, stems
//   down on the left): an A on the first ledger line and an F on the top
//   line, each drawn two or three rows above its line, so the trial,
//   centred on the line, reaches below the head and starts inside it;
//   those rows read as a stem side that does not reach the stem, and the
//   heads scored 0.848, just under the filled test's 0.85;
// - a head in a space of a noisy engraving (piano_noisy-1), the trial on
//   the line below it: a speck cuts the ink through the head's middle
//   column, whose run then lies a quarter of the head's height above the
//   line; a head moved that far is the space's head, no head on the line.
// A trial in a space is never moved: the same ink on a space's code stays
// refused.
TEST(ScannedHeads, AHeadDrawnOffItsLineIsTestedOnItsOwnRows)
{
    constexpr const char* kLedgerA[] = {
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "......................########..............................",
        "....................############............................",
        "..................###############...........................",
        ".................#################..........................",
        "...............###################..........................",
        "..............#####################.........................",
        ".............######################.........................",
        "............#######################.........................",
        "............#######################.........................",
        "...........########################.........................",
        "###########################################.................",
        "############################################................",
        ".###########################################................",
        ".........#######################............................",
        ".........######################...........................##",
        ".........######################..........................###",
        ".........####################...........................####",
        ".........###################...........................#####",
        ".........###.#############............................######",
        ".........##...#########...............................######",
        ".........##..........................................#######",
        ".........##..........................................#######",
        ".........##..........................................#######",
        ".........##.........................................########",
        ".........##.........................................########",
        ".........##.........................................########",
        ".........##.........................................########",
        ".........##.........................................########",
        ".........##.........................................########",
        "#############.#....##..###.....#...#............#..#########",
        "############################################################",
        "############################################################",
        "........####..........#.....#.......#.######################",
        ".........##........................................###......",
        ".........##........................................###......",
        ".........##.........................................##......",
        ".........##.........................................##......",
        ".........##........................................###......",
    };
    constexpr const char* kTopLineF[] = {
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        "............................................................",
        ".......................#####...............................#",
        "...................###########............................##",
        "..................##############..........................##",
        "................#################.........................##",
        "...............##################.........................##",
        "..............####################.......................###",
        ".............#####################.......................###",
        "............######################.......................###",
        "...........#######################.......................###",
        "...........#######################.......................###",
        "#####################################...................####",
        "############################################################",
        "############################################################",
        "........#######################..................#...#.#####",
        "........#######################..........................##.",
        "........######################...........................##.",
        "........#####################............................##.",
        "........###################..............................##.",
        "........##################...............................##.",
        "........###..##########..................................##.",
        ".........##.....####.....................................##.",
        "........###..............................................##.",
        "........###..............................................##.",
        "........###..............................................##.",
        "........###..............................................##.",
        "........###..............................................##.",
        "........###..............................................##.",
        "........###..............................................##.",
        "........###..............................................##.",
        "........###..............................................##.",
        "........###..............................................##.",
        "........####.............................................##.",
        "############################################################",
        "############################################################",
        "###.###########.############################################",
        "........###.............................................###.",
        "........##...............................................##.",
        "........##...............................................##.",
    };
    constexpr const char* kNoisySpace[] = {
        "............................................................",
        "..............#.............................................",
        "............................................................",
        "...............#............................................",
        "....................#...........#...........................",
        "....#.......................................................",
        "...........................................................#",
        ".......................................................#....",
        "........................................#...................",
        "............................................................",
        "................................................#...#.......",
        ".........#.##...............................................",
        "...#........................................................",
        "............................................................",
        "............................#..............#................",
        ".................................#..........................",
        "#################.########################################.#",
        "#################.####..#######.#################.#####.####",
        "############################################################",
        "..............#####.##########..................#........#..",
        ".............##################.............................",
        "........#...###################.............................",
        "....#...#..####################.........................#...",
        "..........#####################.............................",
        ".........######################.............................",
        "....#...###########.###########.....#.......................",
        "........#######################.........#..........#........",
        ".......#####.#################.............................#",
        ".......##################.###............................###",
        ".......######################...........................####",
        ".......######################..........................#####",
        ".......#####################..........................######",
        ".......####################..........................#######",
        ".......##################.......#..........#........########",
        ".......#################...........................#########",
        "###########.##################################.#############",
        "############.#.##.###########.##############################",
        "#.#############.############################################",
        ".......###.........................#..............##########",
        ".......###...#...................................###########",
        ".......###..#....................................###########",
        ".......###............#..........................###########",
        ".......#.#.......................................###.#######",
        ".......###...............#.......................###########",
        ".......###...................#......#............###########",
        "......###........................................####.######",
        ".......#.#........................................###....#..",
        "......####.#..................................#..####.......",
        "#......###.......................................####.......",
        ".......###.......................................####.......",
        ".......###.................................#.....####.....#.",
        ".......###.......................................####.......",
        ".......###.......................................####.....#.",
        "#############################.####################.#########",
        "############################################################",
        "############################################################",
        ".......###............................#..........####.......",
        ".......###.......................................####.......",
        "......####...........#..................#........####.......",
        ".......###..............................#........####.......",
        ".......###...................#......#............####.......",
        ".......###.......................................####.......",
        "....#..###.......................................####.......",
        ".......###................#......................####.......",
        ".......###.......................................###........",
        ".......###.......................................##.#.......",
        ".......###.#..............#..................##..####.......",
        ".......###.......................................####.......",
        ".......###..................#....................####.......",
        ".......###.................................#.....####.......",
    };
    struct Case {
        const char* name;
        std::span<const char* const> rows;
        int spacing;   // of the staff
        int filledWidth; // the page's mean filled head width
        int hollowWidth; // and hollow head width
        LRect trial;   // in the rows' pixels, right of the stem
        int pos;
        int head;      // 1: a filled head on that line
    };
    const Case cases[] = {
        {"an A on its ledger line", kLedgerA, 21, 24, 26, {11, 15, 38, 34}, 138, 1},
        {"the same ink as a space's trial", kLedgerA, 21, 24, 26, {11, 15, 38, 34}, 137, 0},
        {"an F on the top line", kTopLineF, 21, 24, 26, {10, 15, 37, 34}, 136, 1},
        {"a head in the space above the line", kNoisySpace, 19, 21, 24, {10, 28, 33, 44}, 134, 0},
    };
    constexpr int kLeft = 100;
    constexpr int kTop = 100;
    for (const Case& c : cases) {
        CTestPage image(300, 300);
        DrawRows(image, kLeft, kTop, c.rows);
        const RasterStaff staff{20, 280, kTop, c.spacing, 3};
        const StaffRecord record = MakeStaffRecord(staff, 5 * staff.thickness);
        CBuiltPage built(image);
        const PageDescriptor descriptor = built.Page().Descriptor();
        CTransferStorage transfer;
        CLocStaveParams params;
        params.Set(&record, &descriptor, c.filledWidth, c.hollowWidth, false);
        params.m_pTrBuf = transfer.Buffers();
        const LRect trial{kLeft + c.trial.left, kTop + c.trial.top, kLeft + c.trial.right, kTop + c.trial.bottom};
        CLocNote note;
        const int found = note.Classify(built.Page(), 0, c.pos, trial, params);
        EXPECT_EQ(found != 0 && note.m_bFilled != 0, c.head != 0) << c.name << ": score " << note.m_dScore;
    }
}

// A chord of a scan (D0392410, bass staff, stem down at x 1176 and heads
// right of it, rows 1640 to 1723): an A on the top line, an E in the space
// below the second line and a C in the space below the third; the heads are
// printed fat, so the trial on the third line between the E and the C (the
// E's lower half, the line, the C's upper half) is solid black and read as a
// D, which then took the E's place in the chord. Its middle column's ink runs
// on half a spacing and a line beyond both its edges: the halves of two
// heads, no head. The E in its space, the A on its line and the C in the
// space below stay heads.
TEST(ScannedHeads, TheLineBetweenTwoHeadsAThirdApartIsNoHead)
{
    constexpr const char* kThirdOnAScan[] = {
        ".......................###..................",
        "....................#########...............",
        ".................#############..............",
        "..............#################.............",
        "..............##################............",
        ".............####################...........",
        "............#####################...........",
        "............#####################...........",
        "..........#######################...........",
        "..........########################..........",
        "..#####.#############################.#..#..",
        "############################################",
        "############################################",
        ".###.#.##############################.......",
        ".......#########################............",
        ".......#########################............",
        ".......###########.###########..............",
        ".......#######################..............",
        ".......#####################................",
        ".......####################.................",
        ".......##################...................",
        ".......###..####.#####......................",
        "......###...................................",
        "......###...................................",
        "......###...................................",
        "......###...................................",
        "......###...................................",
        "......###...................................",
        "......###...................................",
        "......#.....#..#########....................",
        "..#####....################.###########.####",
        "############################################",
        "############################################",
        "#.....######..######################.....#..",
        ".......##..........#############............",
        ".......##...####################............",
        ".......#########################............",
        ".......#########################............",
        ".......##########################...........",
        ".......##########################...........",
        "......###########################...........",
        ".......##########################...........",
        ".......#########################............",
        ".......########################.............",
        ".......########################.............",
        "......########################..............",
        "......#######################...............",
        "......#######################...............",
        "......#####################.................",
        "......######################................",
        "#################################.#.########",
        "############################################",
        "##################.############.....#######.",
        "....####.#....################..............",
        ".....###.....#################..............",
        ".....###.....#################..............",
        ".....##.....###################.............",
        "......##..######################............",
        "......##########################............",
        "......##########################............",
        "......#########################.............",
        "......##########################............",
        ".....##########################.............",
        ".....##########################.............",
        ".....##########################.............",
        ".....#######.#################..............",
        ".....######..################...............",
        ".....######..###############................",
        ".....#######.###############................",
        ".....#######################................",
        ".#############################...###########",
        "############################################",
        "############################################",
        "..######################.###......#.........",
        ".....###....................................",
        ".....###....................................",
        ".....##.....................................",
        ".....##.....................................",
        ".....##.....................................",
        ".....##.....................................",
        ".....##.....................................",
        ".....##.....................................",
        ".....##.....................................",
        ".....##.....................................",
    };
    struct Case {
        const char* name;
        LRect trial; // in the rows' pixels, right of the stem
        int pos;
        int head; // 1: a filled head there
    };
    const Case cases[] = {
        {"the third line between the E and the C", {7, 43, 32, 61}, 132, 0},
        {"the E in its space", {7, 33, 32, 51}, 133, 1},
        {"the A on the top line", {7, 3, 32, 21}, 136, 1},
        // Its upper rim ragged beside the stem, the C fails the stem side
        // alone (0.848) and is a head.
        {"the C in the space below the third line", {7, 53, 32, 71}, 131, 1},
    };
    constexpr int kLeft = 100;
    constexpr int kTop = 100;
    constexpr int kSpacing = 20;
    constexpr int kTopLineRow = 10;
    constexpr int kFilledWidth = 22;
    constexpr int kHollowWidth = 24;
    CTestPage image(300, 300);
    DrawRows(image, kLeft, kTop, kThirdOnAScan);
    const RasterStaff staff{20, 280, kTop + kTopLineRow, kSpacing, 3};
    const StaffRecord record = MakeStaffRecord(staff, 5 * staff.thickness);
    CBuiltPage built(image);
    const PageDescriptor descriptor = built.Page().Descriptor();
    CTransferStorage transfer;
    CLocStaveParams params;
    params.Set(&record, &descriptor, kFilledWidth, kHollowWidth, false);
    params.m_pTrBuf = transfer.Buffers();
    for (const Case& c : cases) {
        const LRect trial{kLeft + c.trial.left, kTop + c.trial.top, kLeft + c.trial.right, kTop + c.trial.bottom};
        CLocNote note;
        const int found = note.Classify(built.Page(), 0, c.pos, trial, params);
        EXPECT_EQ(found != 0 && note.m_bFilled != 0, c.head != 0) << c.name << ": score " << note.m_dScore;
    }
}

// A repeat sign of a noisy engraving (systems_noisy-1, x 2000 to 2049,
// rows 1500 to 1603): its thin line, read as a stem, and the thick bar five
// columns right of it. A piece of the bar, speckled, fails only the filled
// test's stem side, as a scanned head a pixel or two off its stem does; but
// the bar's ink stands a quarter of its width off the line, and is no head.
TEST(ScannedHeads, TheThickBarBesideARepeatsThinLineIsNoHead)
{
    constexpr const char* kRepeatBar[] = {
        "..................................................",
        "...............................................#..",
        "..................................................",
        ".........................#........................",
        "...............#..................................",
        ".....................#............................",
        ".##....................................#..........",
        "..................................................",
        "#####.#######################################.####",
        "##################################################",
        "##################################################",
        "..............#####.#...############.#............",
        "...............####.#...##############............",
        "..............#####.....######.########...........",
        "..............#####.....##############............",
        "..............#####.....##############.........#..",
        "..............#####...#.##############............",
        "..............#####.....##############............",
        "..............#####.....##############............",
        "..............#####.....##########.###............",
        "..............#####.....##############............",
        "..............#####.....##############......#.....",
        "..............#####.....##############............",
        ".#...........######..#..##############............",
        "..............#####.....#####.########............",
        "#.............#####.....##############............",
        "..............#####.....##############............",
        "..............#####.....##############............",
        "..............####......##############............",
        "##################################################",
        "##############.###################################",
        "###########.#.####################################",
        "..............#####.....##########.###............",
        "..............#####.....##############............",
        "..............#####.....##############...#........",
        "..............#####.....###############...#.......",
        ".#.##.........#.###.....#############.............",
        ".######.......#####.....#############.............",
        "########......#####.....##############.#..........",
        "#######.......#####.....###############...........",
        "########.....######.....##############............",
        "########......#####.....##############............",
        "########......#####.....##############..#.........",
        "########......#####.....##############............",
        ".######.......#####....###############............",
        "..###....#....#####.....##############............",
        "..............#####.....##############............",
        ".............######.#...##############............",
        "............#.#####.....##############.......#...#",
        "##.#######################.#######################",
        "###.##############################################",
        "##################################################",
        "..............##.##.....##############............",
        "#..............####.....#####.##.#####............",
        "..............#####.....##############............",
        "......#.......#####.....##############............",
        "...##.........#####.....##############............",
        "..#####.......#####.....##############............",
        "########......#####.....############.#............",
        "########......#####.....##############............",
        "########......#####.....##############............",
        "########......#####.....##############............",
        "########......##.##..#..######.#######............",
        "########.......####...#.##############............",
        ".######.......#####.....##############.....#......",
        "...##.........#####.....#####.########............",
        "..............#####..#..######.#######............",
        "..............#####.....##############............",
        "..............#####.....##############............",
        "..............#####.....##############............",
        "###############.##################################",
        "################################.#################",
        "#######################.##########################",
        "..............####......##############............",
        "..........#...#####......#.###########..........#.",
        "..............#####.....##############............",
        "..............#####.....##############............",
        "..............#####.....####.#########............",
        "..............#####.....###############..........#",
        "..............#####.....##############............",
        "...........#..###.#.....####.#########............",
        "..............#####.....##############............",
        "..............#####.....############.#...........#",
        "....#.........#####.....##########.###............",
        "..............#####.....##############............",
        "..............#####.....##############............",
        "....#.........#####.....##############............",
        "..............#####.....##############............",
        "..............#####.....##############............",
        "..............#.###.....##############.....#......",
        ".............######.....#######.######............",
        "#####################.############################",
        "#####.#.##########################################",
        "################.#################################",
        "..........................................#.......",
        "..................................................",
        "..................................................",
        "......#...........................................",
        "..............................#......##...........",
        "..........................................#.......",
        "......#........................#..................",
        "..................................................",
        "......#...........................................",
        "........................................#.........",
    };
    constexpr int kLeft = 100;
    constexpr int kTop = 100;
    constexpr int kSpacing = 21;
    constexpr int kTopLineRow = 9;
    constexpr int kFilledWidth = 22;
    constexpr int kHollowWidth = 24;
    CTestPage image(300, 300);
    DrawRows(image, kLeft, kTop, kRepeatBar);
    const RasterStaff staff{20, 280, kTop + kTopLineRow, kSpacing, 3};
    const StaffRecord record = MakeStaffRecord(staff, 5 * staff.thickness);
    CBuiltPage built(image);
    const PageDescriptor descriptor = built.Page().Descriptor();
    CTransferStorage transfer;
    CLocStaveParams params;
    params.Set(&record, &descriptor, kFilledWidth, kHollowWidth, false);
    params.m_pTrBuf = transfer.Buffers();
    // The trials right of the line (x 2014 to 2018) where the bar passed.
    const LRect trials[] = {{19, 10, 44, 29}, {19, 72, 44, 91}};
    const int positions[] = {135, 129};
    for (std::size_t i = 0; i < std::size(trials); ++i) {
        const LRect& t = trials[i];
        CLocNote note;
        const int found = note.Classify(built.Page(), 0, positions[i],
                                        LRect{kLeft + t.left, kTop + t.top, kLeft + t.right, kTop + t.bottom}, params);
        EXPECT_FALSE(found != 0 && note.m_bFilled != 0) << "position " << positions[i] << ": score " << note.m_dScore;
    }
}

// A half note and its sharp on a real scan (D0392410, G sharp on the
// treble staff's fourth line, stem up at x 1050; x 995 to 1060, rows 2846
// to 2893, lines 20 rows apart): the sharp stands eight columns before the
// head, joined to its rim by the line, and its uprights, taller than the
// head, lie in the window beyond the trial. They raise the profile's mean
// above the hollow head's rims, the mean width ends 16 columns from the
// stem in a 24-column head, and the head was refused (score 0.40); the half
// rest after it then took the measure's first beat. Measured without the
// sign's ink past the gap, the head is found; the trial on the space above,
// where the line and the sign's crossing stroke stand, stays empty.
TEST(ScannedHeads, AHalfNoteCrowdedByItsSharpIsMeasuredWithoutIt)
{
    constexpr const char* kSharpAndHead[] = {
        "...........#........###.................................####......",
        "..........##........###.................................####......",
        "..........##.........##.................................####......",
        "..........###.......####...............................#####......",
        "####.....########...#########.........#..###########.#############",
        "##################################################################",
        "###.##############################################################",
        ".....######################.##.#########.....###...#....######....",
        "..........####......####.................................##.......",
        "..........###.......####.................................##.......",
        "..........###......########.............................###.......",
        "..........####...##########.............................###.......",
        "..........#####.###########.............................###.......",
        "..........####..###########.............................###.......",
        "........###################..............................##.......",
        "......####################....................########..###.......",
        "......###################...................##########.###........",
        ".....#################...................################.........",
        ".....#################.................#########....#####.........",
        ".....#################...............#########........####........",
        ".....#########.....###..............#######............###........",
        ".....#######.......###.............#######.............###........",
        "......#####........###............########............####........",
        "........####.......###............#######...........#######.......",
        ".###....#####...######.#.#.#..#.###########..#####################",
        ".#################################################################",
        "..################################################################",
        "....###################.##############..####....#########........#",
        "........####.......####........#####.............#######..........",
        "........####........###.........###.............#######...........",
        "........####.......#####........###............########...........",
        "........####.......######.......###..........#########............",
        "........####...##########.......###........##########.............",
        "........##################.......###.....###########..............",
        "........#################........####...###########...............",
        ".......###.##############........#################................",
        "......###################..........###########....................",
        ".....####################.........................................",
        ".....###################..........................................",
        ".....##################...........................................",
        ".....##################...........................................",
        ".....##########..######...........................................",
        ".....########.....#####...........................................",
        ".....######.......#####..........................................#",
        "################.#######...##########..#######........############",
        "######################################.#############..############",
        "######################################.#########...#..#####.######",
        "....##.##########.#####...########.###..##.##.....................",
    };
    constexpr int kLeft = 100;
    constexpr int kTop = 100;
    constexpr int kSpacing = 20;
    constexpr int kFourthLineRow = 24;
    constexpr int kStrokeBase = 16; // the page's staff, five lines of three rows and more
    constexpr int kFilledWidth = 24;
    constexpr int kHollowWidth = 25;
    CTestPage image(300, 300);
    DrawRows(image, kLeft, kTop, kSharpAndHead);
    const RasterStaff staff{20, 280, kTop + kFourthLineRow - 3 * kSpacing, kSpacing, 3};
    const StaffRecord record = MakeStaffRecord(staff, kStrokeBase);
    CBuiltPage built(image);
    const PageDescriptor descriptor = built.Page().Descriptor();
    CTransferStorage transfer;
    CLocStaveParams params;
    params.Set(&record, &descriptor, kFilledWidth, kHollowWidth, false);
    params.m_pTrBuf = transfer.Buffers();
    struct Case {
        const char* name;
        LRect trial; // in the rows' pixels, left of the stem, as laid
        int pos;
        int hollow;  // 1: a hollow head found there
    };
    const Case cases[] = {
        {"the half note on the line", {29, 16, 56, 34}, 130, 1},
        {"the space above it", {29, 6, 56, 24}, 131, 0},
    };
    for (const Case& c : cases) {
        const LRect trial{kLeft + c.trial.left, kTop + c.trial.top, kLeft + c.trial.right, kTop + c.trial.bottom};
        CLocNote note;
        const int found = note.Classify(built.Page(), 1, c.pos, trial, params);
        EXPECT_EQ(found != 0 && note.m_bFilled == 0, c.hollow != 0) << c.name << ": score " << note.m_dScore;
        if (c.hollow != 0) {
            EXPECT_GE(note.m_rcHead.Width(), 3 * kHollowWidth / 4) << c.name;
        }
    }
}

TEST(DrawnHeads, ASolidHeadScoresOneWithoutTheFeatures)
{
    CDrawnHeadStaff staff(40, kGlyphNoteheadBlack, 129, true);
    // A block more than 97.5 % black in its inner columns, on the stem side.
    const LRect trial = staff.Trial(133, true);
    DrawBar(staff.Image(), trial.left, trial.top - 1, trial.right + 1, trial.bottom + 1);
    CBuiltPage built(staff.Image());
    CLocNote note;
    note.m_rcHead = {trial.left + 1, trial.top, trial.right, trial.bottom};
    note.m_bLeft = 1;
    note.m_nPos = 133;
    ASSERT_EQ(note.ClassifyFilled(built.Page(), staff.Params()), 1);
    EXPECT_EQ(note.m_dScore, 1.0);
    EXPECT_EQ(note.m_bFilled, 1);
}

TEST(DrawnHeads, WidthsOutsideBothLimitsRejectWithoutAShapeTest)
{
    CDrawnHeadStaff staff(48, kGlyphNoteheadBlack, 128, true);
    // A white trial: both widths run to the window's far end.
    CLocNote note;
    note.m_dScore = -1.0;
    EXPECT_EQ(note.Classify(staff.Page(), 1, 133, staff.Trial(133, true), staff.Params()), 0);
    EXPECT_EQ(note.m_dScore, -1.0) << "no shape test ran";
    EXPECT_EQ(note.m_bKeep, 0);
}

// Profiles with index 0 next to the stem.
TEST(HeadWidths, ByRunsStopsAtTheLastTallColumnOrCutsAtALocalMinimum)
{
    // A head of 10 tall columns, then white: width 10.
    std::vector<std::int16_t> head(10, 12);
    head.resize(16, 0);
    EXPECT_EQ(CLocNote::WidthByRuns(head, 10, 14), 10);
    // Two heads side by side with a dip at column 10: the run reaches 20.
    const std::vector<std::int16_t> two{12, 12, 12, 12, 12, 12, 12, 11, 10, 9, 8,
                                        9,  10, 11, 12, 12, 12, 12, 12, 12, 0, 0};
    EXPECT_EQ(CLocNote::WidthByRuns(two, 16, 14), 20) << "below 4 Wf / 3 the run stands";
    EXPECT_EQ(CLocNote::WidthByRuns(two, 12, 14), 11) << "columns 9..14 are examined; 10 is a minimum";
    EXPECT_EQ(CLocNote::WidthByRuns(two, 8, 14), 20) << "columns 6..9 hold no minimum";
}

TEST(HeadWidths, ByRunsCountsNoNeighbourBeforeTheStemSide)
{
    // Wf = 3, trial height 4: the run reaches width 9 and columns 2 and 3
    // are examined; column 2's neighbour at distance 3 lies before the
    // profile and counts neither higher nor lower.
    // Four higher, one lower: 3, no cut (counted higher it would be 4).
    const std::vector<std::int16_t> notHigher{9, 9, 5, 9, 4, 9, 9, 9, 9, 0};
    EXPECT_EQ(CLocNote::WidthByRuns(notHigher, 3, 4), 9);
    // Four higher, one equal: 4, a cut (counted lower it would be 3).
    const std::vector<std::int16_t> notLower{9, 9, 5, 9, 5, 9, 9, 9, 9, 0};
    EXPECT_EQ(CLocNote::WidthByRuns(notLower, 3, 4), 3);
}

TEST(HeadWidths, ByMeanEndsAtTheFarGapAndPrefersTheNearerCandidate)
{
    // A hollow head: rim, hole, rim, white. The hole's gap is the candidate,
    // the white beyond the far rim the width.
    std::vector<std::int16_t> hollow{10, 10, 10, 3, 3, 3, 3, 10, 10, 10, 0, 0, 0};
    EXPECT_EQ(CLocNote::WidthByMean(hollow, 10), 10);
    // With Wh = 4 the candidate at 3 is nearer Wh than 10 is.
    EXPECT_EQ(CLocNote::WidthByMean(hollow, 4), 3);
    // No gap at all: the walk ends one column before the far end.
    std::vector<std::int16_t> solid(8, 5);
    EXPECT_EQ(CLocNote::WidthByMean(solid, 20), 7);
}

} // namespace
