// A stem made a chord on staves drawn with Bravura heads: the trials at a
// head on the bottom line, an empty stem rectangle among good stems, the
// trial and head limits, the choice between heads a step apart or across
// the stem (a sharp beside a chord going down), the chords that never get
// flags, and an accidental's upright beside a whole note that keeps no head.

#include "drawn_chord_staff.h"

#include "recognition/staff_raster.h"
#include "recognition/symbols/loc_exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kStaffHeight = 48;
constexpr char32_t kFlag8thUp = 0xE240;

// A black head on the bottom line with a stem rising from its right edge;
// the stem's rectangle runs on through the head's ink at its edge, as the
// stem line is found.
LRect HeadOnBottomLine(CDrawnChordStaff& staff, int x)
{
    const LRect head = staff.Head(kGlyphNoteheadBlack, x, 128);
    const LRect stem = staff.Stem(head.right - 2, staff.Y(128) - 7 * staff.Spacing() / 2, staff.Y(128));
    return {stem.left, stem.top, stem.right, head.bottom};
}

TEST(StemLocalize, AHeadOnTheBottomLineGetsTrialsBesideItAndIsFound)
{
    CDrawnChordStaff staff;
    const LRect stem = HeadOnBottomLine(staff, 300);
    CLocStave& stave = staff.Build({stem});
    CLocStem& s = stave.GetStem(0);
    ASSERT_EQ(s.Localize(staff.Page(), stave.m_Params, false), 1);
    std::set<int> leftCodes;
    for (int t = 0; t < s.m_nTries; ++t)
        if (s.m_Try[t].m_nSide == kStemLeftSide)
            leftCodes.insert(s.m_Try[t].m_nPos);
    EXPECT_TRUE(leftCodes.count(127) && leftCodes.count(128) && leftCodes.count(129));
    ASSERT_EQ(s.m_nNotes, 1);
    EXPECT_EQ(s.m_Note[0].m_nPos, 128);
    EXPECT_EQ(s.m_Note[0].m_bFilled, 1);
    EXPECT_EQ(s.m_Note[0].m_bLeft, 1);
    EXPECT_EQ(s.m_bDown, 0) << "heads at the bottom: the stem goes up";
    EXPECT_EQ(s.m_bValid, 1);
}

TEST(StemLocalize, AnEmptyStemThrowsAndTheOtherStemsAreStillLocalized)
{
    CDrawnChordStaff staff;
    const LRect stem = HeadOnBottomLine(staff, 300);
    const LRect empty{500, 300, 500, 340};
    CLocStave& stave = staff.Build({empty, stem});
    try {
        stave.GetStem(0).Localize(staff.Page(), stave.m_Params, false);
        ADD_FAILURE() << "no CLocExc_BadRect";
    } catch (const CLocExc_BadRect& e) {
        EXPECT_EQ(e.Rect().left, 500);
        EXPECT_EQ(e.Rect().top, 300);
        EXPECT_EQ(e.Rect().right, 500);
        EXPECT_EQ(e.Rect().bottom, 340);
    }
    stave.GetStem(1).m_bValid = 0;
    stave.LocalizeStems(staff.Page(), false);
    EXPECT_EQ(stave.GetStem(0).m_bValid, 0);
    EXPECT_EQ(stave.GetStem(1).m_bValid, 1);
    EXPECT_EQ(stave.GetStem(1).m_nNotes, 1);
}

TEST(StemLocalize, AFilledHeadWidthOfTwoLaysNoTrials)
{
    CDrawnChordStaff staff;
    const LRect stem = HeadOnBottomLine(staff, 300);
    CLocStave& stave = staff.Build({stem});
    stave.m_Params.m_nHeadWidthA = 2;
    CLocStem& s = stave.GetStem(0);
    EXPECT_EQ(s.MakeNoteTries(staff.Page(), stave.m_Params), 0);
    EXPECT_EQ(s.Localize(staff.Page(), stave.m_Params, false), 0);
    EXPECT_EQ(s.m_nNotes, 0);
    EXPECT_EQ(s.m_bValid, 0);
}

TEST(StemLocalize, OfTwoHeadsAStepApartOnOneSideTheBetterStays)
{
    CDrawnChordStaff staff;
    CLocStave& stave = staff.Build({LRect{300, 300, 302, 420}});
    CLocStem& s = stave.GetStem(0);
    struct Case {
        double score131;
        double score132;
        int kept;
    };
    for (const Case& c : {Case{0.95, 0.97, 132}, Case{0.99, 0.92, 131}}) {
        s.Reset();
        s.m_rcStem = {300, 300, 302, 420};
        s.m_Note[0].InitFromRect(132, LRect{288, 390, 300, 400});
        s.m_Note[1].InitFromRect(131, LRect{288, 396, 300, 406});
        for (int k = 0; k < 2; ++k) {
            s.m_Note[k].m_bLeft = 1;
            s.m_Note[k].m_bFilled = 1;
        }
        s.m_Note[0].m_dScore = c.score132;
        s.m_Note[1].m_dScore = c.score131;
        s.m_nNotes = 2;
        s.m_nLeft = 2;
        s.SelectHeads(stave.m_Params);
        ASSERT_EQ(s.m_nNotes, 1);
        EXPECT_EQ(s.m_Note[0].m_nPos, c.kept);
    }
}

// Two heads of one score and fill at one position across a short stem: the
// one on the side the stem's heads hang on stays (right of a stem going
// down, left of one going up), whichever comes first in the array.
TEST(StemLocalize, OfTwoHeadsAcrossAStemAtOnePositionTheStemsSideStays)
{
    CDrawnChordStaff staff;
    CLocStave& stave = staff.Build({LRect{300, 300, 302, 360}});
    CLocStem& s = stave.GetStem(0);
    struct Case {
        const char* name;
        int headsTop; // the heads' rows lie at the stem's top (down) or bottom (up)
        int down;
        int keptLeft;
    };
    for (const Case& c : {Case{"stem going down", 300, 1, 0}, Case{"stem going up", 330, 0, 1}}) {
        SCOPED_TRACE(c.name);
        s.Reset();
        s.m_rcStem = {300, 300, 302, 360};
        // A pair at 130 across the stem and a third head at 132 on the
        // stem's own side; left heads first, then right ones.
        const int pairTop = c.headsTop + 12;
        s.m_Note[0].InitFromRect(130, LRect{288, pairTop, 300, pairTop + 12});
        s.m_Note[0].m_bLeft = 1;
        s.m_Note[1].InitFromRect(130, LRect{302, pairTop, 314, pairTop + 12});
        s.m_Note[2].InitFromRect(132, c.down != 0 ? LRect{302, c.headsTop, 314, c.headsTop + 12}
                                                  : LRect{288, c.headsTop, 300, c.headsTop + 12});
        s.m_Note[2].m_bLeft = c.down != 0 ? 0 : 1;
        if (c.down == 0)
            std::swap(s.m_Note[1], s.m_Note[2]); // left heads first
        for (int k = 0; k < 3; ++k)
            s.m_Note[k].m_dScore = 1.0;
        s.m_nNotes = 3;
        s.m_nLeft = c.down != 0 ? 1 : 2;
        s.m_nRight = 3 - s.m_nLeft;
        s.SelectHeads(stave.m_Params);
        ASSERT_EQ(s.m_bDown, c.down);
        ASSERT_EQ(s.m_nNotes, 2);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(s.m_Note[k].m_bLeft, c.keptLeft) << "pos " << s.m_Note[k].m_nPos;
    }
}

// A sharp left of a stem going down, beside the lowest of three half notes
// a third apart, in LilyPond's font as on the chords pages: the sign passes
// the hollow head's test as well as the head right of the stem does, and
// must not take that head's place (it did, and the sharp was never looked
// for: most sharps missed on the chords pages).
TEST(StemLocalize, ASharpLeftOfAStemGoingDownLeavesTheHeadItAlters)
{
    const std::string font = LilyPondFontPath();
    if (font.empty())
        GTEST_SKIP() << "LilyPond's font is not installed";
    for (int height : {48, 64, 84}) {
        SCOPED_TRACE("height " + std::to_string(height));
        CDrawnChordStaff staff(height);
        const int sp = staff.Spacing();
        const int headHeight = MusicGlyphBox(kGlyphNoteheadBlack, staff.Height(), 0, 0).Height();
        const int em = 100 * headHeight / NamedGlyphBox(font, "noteheads.s2", 100).Height();
        constexpr int kX = 300;
        for (int pos : {134, 136, 138})
            DrawNamedGlyph(staff.Image(), font, "noteheads.s1", em, kX, staff.Y(pos));
        const LRect stem = staff.Stem(kX, staff.Y(138), staff.Y(134) + 3 * sp);
        const LRect signBox = NamedGlyphBox(font, "accidentals.sharp", em);
        DrawNamedGlyph(staff.Image(), font, "accidentals.sharp", em, kX - sp / 3 - signBox.right, staff.Y(134));
        CLocStave& stave = staff.Build({stem});
        CLocStem& s = stave.GetStem(0);
        ASSERT_EQ(s.Localize(staff.Page(), stave.m_Params, false), 1);
        EXPECT_EQ(s.m_bDown, 1);
        ASSERT_EQ(s.m_nNotes, 3);
        for (int k = 0; k < s.m_nNotes; ++k) {
            const CLocNote& head = s.m_Note[k];
            EXPECT_EQ(head.m_bLeft, 0) << "pos " << head.m_nPos;
            EXPECT_EQ(head.m_nAcc, head.m_nPos == 134 ? 128 : kNoAccidental) << "pos " << head.m_nPos;
        }
    }
}

TEST(StemLocalize, BeamedAndHollowChordsGetNoFlags)
{
    struct Case {
        const char* name;
        char32_t head;
        bool beam;
        int flags;
    };
    for (const Case& c : {Case{"a flagged eighth", kGlyphNoteheadBlack, false, 1},
                          Case{"the same with a beam stub", kGlyphNoteheadBlack, true, 0},
                          Case{"a hollow head with a flag", kGlyphNoteheadHalf, false, 0}}) {
        CDrawnChordStaff staff;
        const LRect head = staff.Head(c.head, 300, 128);
        const LRect stem = staff.Stem(head.right - 2, staff.Y(128) - 7 * staff.Spacing() / 2, staff.Y(128));
        DrawMusicGlyph(staff.Image(), kFlag8thUp, kStaffHeight, stem.left, stem.top);
        CLocStave& stave = staff.Build({stem});
        CLocStem& s = stave.GetStem(0);
        if (c.beam) {
            s.m_End[kStemTopEnd].m_nRight = 1;
            s.m_End[kStemTopEnd].m_y = stem.top;
        }
        ASSERT_EQ(s.Localize(staff.Page(), stave.m_Params, false), 1) << c.name;
        EXPECT_EQ(s.m_nFlags, c.flags) << c.name;
    }
}

// The upright strokes of the accidental drawn in the box `sign`: each run of
// columns black over half the sign's height, as the stem scan finds it,
// with the rows its ink spans there.
std::vector<LRect> AccidentalUprights(CDrawnChordStaff& staff, const LRect& sign)
{
    std::vector<LRect> strokes;
    const CTestPage& image = staff.Image();
    auto count = [&](int x) {
        int black = 0;
        for (int y = sign.top; y < sign.bottom; ++y)
            black += image.Black(x, y) ? 1 : 0;
        return black;
    };
    for (int x = sign.left; x < sign.right; ++x) {
        if (2 * count(x) < sign.Height())
            continue;
        const int left = x;
        while (x < sign.right && 2 * count(x) >= sign.Height())
            ++x;
        LRect stroke{left, sign.bottom, x, sign.top};
        for (int c = left; c < x; ++c)
            for (int y = sign.top; y < sign.bottom; ++y)
                if (image.Black(c, y)) {
                    stroke.top = std::min(stroke.top, y);
                    stroke.bottom = std::max(stroke.bottom, y + 1);
                }
        strokes.push_back(stroke);
    }
    return strokes;
}

// A natural or a sharp a third of a space left of a whole note, drawn with
// LilyPond's font as the engraved pages print them, at staff heights 48 and
// 64, on lines and in spaces: each upright of the sign, handed over as a
// stem, keeps no head, so the whole note is left to the stemless-head
// search. A sharp's left upright on a line took the sign's box and the whole
// note's rim beside it for a hollow head, as on the keys and systems pages
// (the natural's on those pages, drawn larger); it runs on past that head
// where a stem leaves its heads and stops short at its free end.
TEST(StemLocalize, AnAccidentalsUprightBesideAWholeNoteKeepsNoHead)
{
    const std::string font = LilyPondFontPath();
    if (font.empty())
        GTEST_SKIP() << "LilyPond's font is not installed";
    struct Case {
        const char* sign;
        int height;
        int pos;
    };
    std::vector<Case> cases;
    for (const char* sign : {"accidentals.natural", "accidentals.sharp"})
        for (int height : {48, 64})
            for (int pos = 129; pos <= 134; ++pos)
                cases.push_back({sign, height, pos});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sign) + " h" + std::to_string(c.height) + " pos " + std::to_string(c.pos));
        CDrawnChordStaff staff(c.height);
        const int headHeight = MusicGlyphBox(kGlyphNoteheadBlack, staff.Height(), 0, 0).Height();
        const int em = 100 * headHeight / NamedGlyphBox(font, "noteheads.s2", 100).Height();
        const int y = staff.Y(c.pos);
        const int wholeX = 300;
        const LRect signBox = NamedGlyphBox(font, c.sign, em);
        const int signX = wholeX - staff.Spacing() / 3 - signBox.right;
        DrawNamedGlyph(staff.Image(), font, "noteheads.s0", em, wholeX, y);
        const LRect sign = DrawNamedGlyph(staff.Image(), font, c.sign, em, signX, y);
        const std::vector<LRect> uprights = AccidentalUprights(staff, sign);
        ASSERT_EQ(uprights.size(), 2U);
        CLocStave& stave = staff.Build(uprights);
        for (int i = 0; i < stave.m_nStems; ++i) {
            CLocStem& upright = stave.GetStem(i);
            upright.Localize(staff.Page(), stave.m_Params, false);
            EXPECT_EQ(upright.m_nNotes, 0) << "upright " << i;
        }
    }
}

// A chord of a scan (D0392410, bass staff, rows 1640 to 1723 from x 1000;
// its lines 20 rows apart): a G sharp in the space above the fourth line, an
// E and a B, right of a stem going down. The G stands three pixels right of
// the stem, so the stem's top is read at the fourth line, under the head; a
// trial goes into the space above that line once the stem reaches above the
// line's middle, and the G is found with the others.
TEST(StemLocalize, TheTopHeadOfAScannedChordOffItsStemIsTried)
{
    constexpr const char* kChord[] = {
        ".......##.........##........................................",
        ".......###........##........................................",
        ".......###........##........................................",
        ".......##.........##........................................",
        ".......##........######.....................................",
        ".......###.......######.....................................",
        "........##...##########.....................................",
        "......####.#############....................................",
        "......##################....................................",
        "....###################.....................................",
        "..#.###################.................###.##.......#####..",
        "###############...#########.###...##########################",
        "############################################################",
        "...#######################..############################....",
        "....########...#####...............#####################....",
        "....#######......###...............#####################....",
        "......####........##..............######################....",
        ".......###........##..............######################....",
        ".......###........##.............#######################....",
        ".......###.........#.............#######################....",
        ".......###.........#............########################....",
        ".......###.........#............#######################.....",
        "........##.........#...........########################.....",
        ".........#........##............######################......",
        ".......###........###..........######################.......",
        ".......####.......#####........######################.......",
        ".......####.......#####........#####################........",
        ".......####......######........####################.........",
        ".......################........#################............",
        ".###.###################.......##################..####.....",
        "############################..##############################",
        "##################################.#########################",
        "############################################################",
        "...##################...#############.###############.......",
        "...#################..........####....################......",
        "...############.####..........###....#################......",
        "....#######......###...........###...##################.....",
        ".....#.###........##...........##..####################.....",
        ".......###........##..........#########################.....",
        ".......###........##..........##########################....",
        "........##........##..........##########################....",
        "........##.........#..........##########################....",
        "........##........###.........########################......",
        ".......###........##...........########################.....",
        ".......###.........#..........#.#######################.....",
        ".......###.........#.............#####################......",
        ".......####...................#######################.......",
        "........##....................#######################.......",
        ".......####..................#######################........",
        "###...####...................#######################....####",
        "###.###############..###..##################################",
        "###############################################.#######.####",
        "#######.#############################################...####",
        "........###..........##.....###############.................",
        "............................####............................",
        "............................###.............................",
        "............................###.............................",
        "............................###.............................",
        "............................###.............................",
        "............................###.............................",
        "............................###.............................",
        "............................###.............................",
        "............................###...........##.######.........",
        "............................###........#############........",
        "............................##........################......",
        "............................###....###################......",
        "............................###...#####################.....",
        "............................####.#######################....",
        "............................############################....",
        "##...###....................##############################.#",
        "################......######################################",
        "############################################################",
        "....##################################################..####",
        "........####......#.###.###############################.....",
        "...........................############################.....",
        "............................##########################......",
        "............................#########################.......",
        "............................########################........",
        "............................#######################.........",
        "............................######################..........",
        "............................#####################...........",
        "............................###################.............",
        "............................#################...............",
        "............................####...########.................",
    };
    constexpr int kScanHeight = 80; // four spacings of 20 rows
    constexpr int kLeft = 300;      // the rows' x 1000
    constexpr int kTopLineRow = 11; // the rows' top line, drawn at 400
    CDrawnChordStaff staff(kScanHeight);
    const int top = staff.Y(136) - kTopLineRow;
    DrawRows(staff.Image(), kLeft, top, kChord);
    // The stem as found (x 1027 to 1030, rows 1670 to 1771), drawn on below the rows.
    const int stemBottom = top + 131;
    staff.Stem(kLeft + 28, top + static_cast<int>(std::size(kChord)), stemBottom);
    CLocStave& stave = staff.Build({LRect{kLeft + 27, top + 30, kLeft + 30, stemBottom}});
    CLocStem& s = stave.GetStem(0);
    ASSERT_GT(s.FindHeads(staff.Page(), stave.m_Params), 0);
    std::set<int> heads;
    for (int i = 0; i < s.m_nNotes; ++i)
        if (s.m_Note[i].m_bLeft == 0 && s.m_Note[i].m_bFilled != 0)
            heads.insert(s.m_Note[i].m_nPos);
    EXPECT_EQ(heads, (std::set<int>{130, 133, 135}));
}

// A chord of whole notes stacked a third apart on ledger lines in the gap
// under a staff (chords_16-1, rows 2444 to 2547 from x 858, 40 rows under
// the upper staff's bottom line; lines 16.75 rows apart, the lower staff's
// top line in the last rows): the heads' right rims line up into a column
// the stem scan hands over (x 888 to 892, rows 2472 to 2533), and the rims
// either side of it pass as a hollow head. The column runs on a head and
// more past that head where a stem leaves its heads, and stops 1.6 spaces
// past it at its free end, where an unbeamed stem runs on some three: it
// keeps no head, and the chord is left to the stemless-head search.
TEST(StemLocalize, TheRimsOfStackedWholeNotesKeepNoHead)
{
    constexpr const char* kChord[] = {
        "....................................................",
        "....................................................",
        "....................................................",
        "...................############.....................",
        "................##################..................",
        "..............######......##########................",
        "............#######.........##########..............",
        "...........########..........##########.............",
        "..........#########...........##########............",
        "..........#########............#########............",
        ".........##########............##########...........",
        ".........##########............##########...........",
        ".........##########............##########...........",
        ".........##########.............#########...........",
        "..........#########............#########............",
        "..........##########...........#########............",
        "...........##########..........########.............",
        "............##########.........#######..............",
        ".################################################...",
        ".#################################################..",
        ".#################################################..",
        ".################################################...",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "...................############.....................",
        "................##################..................",
        "..............######......##########................",
        "............#######.........##########..............",
        "...........########..........##########.............",
        "..........#########...........##########............",
        "..###############################################...",
        ".################################################...",
        ".#################################################..",
        ".################################################...",
        ".################################################...",
        "..........#########............#########............",
        "..........##########...........#########............",
        "...........##########..........########.............",
        "............##########.........#######..............",
        "..............##########......######................",
        "................##################..................",
        "................##################..................",
        "..............######......##########................",
        "............#######.........##########..............",
        "...........########..........##########.............",
        "..........#########...........##########............",
        "..........#########............#########............",
        ".################################################...",
        ".#################################################..",
        ".#################################################..",
        ".################################################...",
        "..........#########............#########............",
        "..........##########...........#########............",
        "...........##########..........########.............",
        "............##########.........#######..............",
        "..............##########......######................",
        "................##################..................",
        "...................############.....................",
        "................##################..................",
        "..............######......##########................",
        "............#######.........##########..............",
        "...........########..........##########.............",
        "..........#########...........##########............",
        "..##############################################....",
        ".################################################...",
        ".#################################################..",
        ".#################################################..",
        ".################################################...",
        "..........#########............#########............",
        "..........##########...........#########............",
        "...........##########..........########.............",
        "............##########.........#######..............",
        "..............##########......######................",
        "................##################..................",
        "...................############.....................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        ".################################################...",
        ".#################################################..",
        ".#################################################..",
        ".################################################...",
        "..##############################################....",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "....................................................",
        "####################################################",
        "####################################################",
        "####################################################",
    };
    constexpr int kScanHeight = 68;   // the page's staff height, 67, to a whole spacing
    constexpr int kLeft = 300;        // the rows' x 858
    constexpr int kBelowBottomLine = 40; // the rows start 40 rows under the bottom line of the staff above
    CDrawnChordStaff staff(kScanHeight);
    const int top = staff.Y(128) + kBelowBottomLine;
    DrawRows(staff.Image(), kLeft, top, kChord);
    CLocStave& stave = staff.Build({LRect{kLeft + 30, top + 28, kLeft + 34, top + 89}});
    CLocStem& s = stave.GetStem(0);
    s.Localize(staff.Page(), stave.m_Params, false);
    EXPECT_EQ(s.m_nNotes, 0);
}

TEST(StemLocalize, FullTrialAndHeadListsEndTheirLoopsQuietly)
{
    // A stem of 40 spaces lays trials up to the 56 places; twenty heads
    // on every other line position beside it stop the search at 15.
    CDrawnChordStaff staff;
    const int s = staff.Spacing();
    for (int pos = 112; pos <= 150; pos += 2)
        staff.Head(kGlyphNoteheadBlack, 300, pos);
    const LRect head = MusicGlyphBox(kGlyphNoteheadBlack, kStaffHeight, 300, staff.Y(128));
    const LRect stem = staff.Stem(head.right - 2, staff.Y(128) - 20 * s, staff.Y(128) + 20 * s);
    CLocStave& stave = staff.Build({stem});
    CLocStem& st = stave.GetStem(0);
    int tries = 0;
    EXPECT_NO_THROW(tries = st.MakeNoteTries(staff.Page(), stave.m_Params));
    EXPECT_EQ(tries, kStemNoteTries);
    int heads = 0;
    EXPECT_NO_THROW(heads = st.FindHeads(staff.Page(), stave.m_Params));
    EXPECT_EQ(heads, 15);
}

} // namespace
