// The flag counters on flags drawn from the Bravura font (none to four,
// up and down, staff heights 32 to 64) and on LilyPond's flags of the
// chords pages; the wavy-line test on LilyPond's arpeggios and on drawn
// lines that are no arpeggio.

#include "recognition/drawn_glyphs.h"
#include "drawn_shapes.h"
#include "engraved_staves.h"
#include "transfer_storage.h"

#include "recognition/pages/barlines/space_barlines.h"
#include "recognition/pages/barlines/thin_symbol_test.h"
#include "recognition/staff_raster.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/loc_stem.h"
#include "recognition/symbols/stem_flags.h"
#include "recognition/symbols/wavy_stroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace
{

// flag8thUp .. flag64thDown, two code points a value.
constexpr char32_t kFlagUp[] = {0, 0xE240, 0xE242, 0xE244, 0xE246};
constexpr char32_t kFlagDown[] = {0, 0xE241, 0xE243, 0xE245, 0xE247};

using FlagCounter = int (*)(const CRecognitionPage&, const LRect&, int, LRect&, const CLocStaveParams&);

// A staff of height h with one black head and its stem carrying `flags`
// flags; the stem's rectangle as the localizer holds it.
class CDrawnFlagStaff
{
public:
    CDrawnFlagStaff(int h, int flags, bool up)
        : m_staff{40, 560, 200, h / 4, std::max(1, h / 32)}, m_image(Draw(h, flags, up)), m_built(m_image)
    {
        m_record = MakeStaffRecord(m_staff, 5 * m_staff.thickness);
        m_descriptor = m_built.Page().Descriptor();
        m_params.Set(&m_record, &m_descriptor, (h + 2) / 4 + (h + 16) / 32, (h + 8) / 16 + (h + 2) / 4, false);
        m_params.m_pTrBuf = m_transfer.Buffers();
    }

    CRecognitionPage& Page() { return m_built.Page(); }
    const CLocStaveParams& Params() const { return m_params; }
    const LRect& Stem() const { return m_stem; }

private:
    CTestPage Draw(int h, int flags, bool up)
    {
        CTestPage page(600, 700);
        DrawStaff(page, m_staff);
        const int s = m_staff.spacing;
        const int t = std::max(2, s / 8);
        // The stem grows with the flags, as engravers lengthen it.
        const int length = 7 * s / 2 + std::max(0, flags - 2) * 3 * s / 4;
        const int x = 300;
        if (up) {
            const int y = m_staff.LineY(4); // a head on the bottom line
            const LRect head = DrawMusicGlyph(page, kGlyphNoteheadBlack, h, x, y);
            m_stem = {head.right - t, y - length, head.right, y};
            DrawBar(page, m_stem.left, m_stem.top, m_stem.right, m_stem.bottom);
            if (flags > 0)
                DrawMusicGlyph(page, kFlagUp[flags], h, m_stem.left, m_stem.top);
        } else {
            const int y = m_staff.LineY(0); // a head on the top line
            const LRect head = DrawMusicGlyph(page, kGlyphNoteheadBlack, h, x, y);
            m_stem = {head.left, y, head.left + t, y + length};
            DrawBar(page, m_stem.left, m_stem.top, m_stem.right, m_stem.bottom);
            if (flags > 0)
                DrawMusicGlyph(page, kFlagDown[flags], h, m_stem.left, m_stem.bottom);
        }
        return page;
    }

    RasterStaff m_staff;
    LRect m_stem{};
    CTestPage m_image;
    CBuiltPage m_built;
    StaffRecord m_record{};
    PageDescriptor m_descriptor{};
    CTransferStorage m_transfer;
    CLocStaveParams m_params;
};

struct Counter {
    const char* name;
    FlagCounter count;
    int right; // of the 90 drawn stems, as measured
};

// The measured floors, and the rules that lose the rest:
// - profile (57 of 90): at staff heights 32 and 36 a Bravura flag leaves
//   the stem's edge within a row or two, so its profile peak is 1 or 2
//   columns and the trace never reaches S / 8 columns; and the flags of
//   thirty-seconds and sixty-fourths lie so close that at the stem's edge
//   one flag's run goes on into the next without a fall, so two flags
//   make one peak region (four flags count 3 at every height from 40).
// - strip (18 of 90): the strip counter is for hymnal fonts, whose flags
//   lie close and solid beside the stem; a Bravura flag crosses a third of
//   the strip's width only near its root, in fewer than S / 8 rows.
const Counter kCounters[] = {
    {"profile", &CountFlagsProfile, 57},
    {"strip", &CountFlagsStrip, 18},
};

TEST(DrawnFlags, TheCountersCountTheFlagsAsDrawn)
{
    for (const Counter& counter : kCounters) {
        int right = 0;
        std::string misses;
        for (int h = 32; h <= 64; h += 4)
            for (int flags = 0; flags <= 4; ++flags)
                for (const bool up : {true, false}) {
                    CDrawnFlagStaff staff(h, flags, up);
                    LRect rect{};
                    const int n = counter.count(staff.Page(), staff.Stem(), up ? kFlagsFromTop : kFlagsFromBottom,
                                                rect, staff.Params());
                    if (n == flags) {
                        ++right;
                        if (flags == 0) {
                            EXPECT_TRUE(rect.IsEmpty()) << counter.name << ": no flag, no rectangle";
                        }
                    } else {
                        misses += " h" + std::to_string(h) + (up ? " up " : " down ") + std::to_string(flags) +
                                  " as " + std::to_string(n) + ";";
                    }
                }
        std::cout << counter.name << ": " << right << " of 90 right;" << misses << "\n";
        EXPECT_GE(right, counter.right) << counter.name << misses;
    }
}

// Single eighths' flags of an old engraving scanned at 300 dpi
// (D0392410-1.256, staff height 79, rows from the page, the stem up at
// columns 3..8 of each):
// - a hairline flag whose tail moves away from the stem by more than its
//   own width a row, across two staff lines: the trace, probing only within
//   its width, lost the tail after seven rows (fewer than S / 5);
// - a flag under the ragged edge of its stem, whose first rows make a peak
//   of 2 columns: that peak's region ran on over the flag's rise and
//   swallowed it;
// - a hooked flag widening from the stem down to its hook, its widest row,
//   whose tail ends on the next staff line: traced from the peak only, it
//   was 12 rows high, fewer than S / 5, and the eighth was read as a
//   quarter (its voice then came an eighth late).
TEST(ScannedFlags, AnEighthsFlagIsCountedOnAScan)
{
    constexpr const char* kHairline[] = {
        "........................................",
        "........................................",
        "........................................",
        "....#...................................",
        "...###..................................",
        "...###..................................",
        "...##...................................",
        "....##..................................",
        "...####.................................",
        "...#####................................",
        "...#####................................",
        "...######...............................",
        "...#.#####..............................",
        "...#..#####.............................",
        "...########.............................",
        "...##########...........................",
        "....##########..........................",
        "...############.........................",
        "...#############........................",
        "...###############......................",
        "#########################.########..####",
        "########################################",
        "########################################",
        "##..###############.####....##..........",
        ".....###.......####..##.................",
        ".....###........###.####................",
        "....####..........######................",
        "....####............#####...............",
        ".....###.............####...............",
        ".....###...............###..............",
        ".....###...............###..............",
        ".....###...............###..............",
        ".....###................###.............",
        "......##.................##.............",
        "......##..................#.............",
        ".....###..................#.............",
        ".....###..................##............",
        ".....####.................###...........",
        ".....#######..............###...........",
        ".....#############........#######...#...",
        "########################################",
        "########################################",
        "##################################...###",
        "#.########..................###.........",
        "......##...................##...........",
        "......##...................##...........",
        "......##...................##...........",
        "......##...................##...........",
        ".....###...................##...........",
        ".....###...................###..........",
        "......##...................##...........",
        "......##................................",
        "......###...............................",
        "......###...............................",
        "......##...................##...........",
        "......##...................##...........",
        "......##...................##...........",
        "......##..................##............",
        "......###.................##............",
        "......###..##.............###...#######.",
        "###############..#######################",
        "########################################",
        "########################################",
        "#########................#..............",
        "########................##..............",
        "#########...............##..............",
        "#########...............................",
        "##########..............................",
        "##########..............................",
        "#########...............................",
        "#########...............................",
        "#########...............................",
        "#########...............................",
        "#######.................................",
        "#######.................................",
        "######..................................",
        "####....................................",
        "####....................................",
        "###.....................................",
        "##########.....#.....###.###.###########"
    };
    constexpr const char* kRaggedStem[] = {
        "............................................",
        "............................................",
        "............................................",
        ".......#....................................",
        ".......###..................................",
        ".......###..................................",
        "........##..................................",
        "........##..................................",
        ".......###..................................",
        ".......##.#.................................",
        ".......####.................................",
        ".......#####................................",
        ".......######...............................",
        ".......######...............................",
        "......########..............................",
        "......#########.............................",
        "......##########............................",
        "......############..........................",
        "......#############.........................",
        "......##############........................",
        "......###############.......................",
        "......###############.......................",
        "......#################.....................",
        "......#####...##########....................",
        "......####.....#########....................",
        "......####.......########...................",
        "......####........########..................",
        "......#####.........######..................",
        "......#####...........#####.................",
        "......####............######................",
        "......####.............#####................",
        "##..#########...........#####...............",
        "##############.#.......#############...#.###",
        "####################################....####",
        ".#.########...#####################......###",
        "......#####........#.......####.............",
        "......#####.................##..............",
        "......#####.................##..............",
        "......#####.................#...............",
        "......#####.................##..............",
        "......#####.................##..............",
        ".......####.................###.............",
        ".......###..................###.............",
        ".......####..................##.............",
        ".......###...................##.............",
        "......####...................#..............",
        "......####..................................",
        ".......###..................##..............",
        ".......###...................#..............",
        "......#####..................##.............",
        ".....######.................###.............",
        "#############............#########.#...#.###",
        "############################################",
        "############################################",
        "#....#.###...###############################",
        ".......###.....##.........####..............",
        "......####.................###..............",
        ".......###.................###..............",
        ".......###.................##...............",
        ".......###.................##...............",
        "......####.................##...............",
        "......####................###...............",
        "##....####................###...............",
        "###.######................##................",
        "###########..............#..................",
        "###########.............###.................",
        "###########..............##.................",
        "##########..................................",
        "##########..................................",
        "###########................................."
    };
    constexpr const char* kHookOnLine[] = {
        "........................................",
        "........................................",
        "........................................",
        "...##...................................",
        "...###..................................",
        "...###..................................",
        "...###..................................",
        "...###..................................",
        "...####.................................",
        "...#####................................",
        "...#####................................",
        "...######...............................",
        "...#######..............................",
        "...#######..............................",
        "...#######..............................",
        "...##########...........................",
        "...###########..........................",
        "...############.........................",
        "...#############........................",
        "...##############.......................",
        "...###############......................",
        "...#################....................",
        "...##################...................",
        "...#####.....########...................",
        "...#####.......#######..................",
        "...####.........######..................",
        "...####..........######.................",
        "....###............####.................",
        "....###............#####................",
        "....####.............####..............#",
        "###########...###..#####################",
        "########################################",
        "########################################",
        "...#####................###.............",
        "....####................................",
        "....####................................",
        ".....##.................................",
        "......#.................................",
        ".....##.................................",
        "....###.................................",
        "....###.................................",
        "....###.................................",
        ".....##...................#.............",
        ".....##...................##............",
        "....###...................#.............",
        "....###.................................",
        "....###....................#............",
        "....###...................##............",
        "....####..................##............",
        "....#####................###############",
        "#########################.##############",
        "########################################",
        "########################################",
        "....####................................",
        ".....###................................",
        "......##................................",
        ".....###................................",
        ".....###................................",
        ".....###................................",
        "....####.................##.............",
        "....####................##..............",
        "....####................##..............",
        "#...####................##..............",
        "##..####...............###..............",
        "########..............####..............",
        "########..............###...............",
        "#########...............................",
        "#########...............................",
        "#########...............................",
        "##########.............###..######.#.###",
        "########################################",
        "########################################",
        "###############################....#####",
        "######..................................",
        "####....................................",
        "###.....................................",
        "##......................................"
    };
    struct Case {
        const char* name;
        std::span<const char* const> rows;
        LRect stem; // in the rows' pixels
    };
    const Case cases[] = {
        {"a hairline flag", kHairline, {3, 3, 8, 84}},
        {"a flag under a ragged stem edge", kRaggedStem, {5, 3, 8, 70}},
        {"a hooked flag ending on a staff line", kHookOnLine, {3, 3, 7, 74}},
    };
    constexpr int kLeft = 100;
    constexpr int kTop = 100;
    for (const Case& c : cases) {
        CTestPage image(300, 300);
        DrawRows(image, kLeft, kTop, c.rows);
        const RasterStaff staff{20, 280, kTop + 20, 20, 3};
        const StaffRecord record = MakeStaffRecord(staff, 5 * staff.thickness);
        CBuiltPage built(image);
        const PageDescriptor descriptor = built.Page().Descriptor();
        CTransferStorage transfer;
        CLocStaveParams params;
        params.Set(&record, &descriptor, 22, 22, false);
        params.m_pTrBuf = transfer.Buffers();
        params.m_nStaffHeight = 79;
        const LRect stem{kLeft + c.stem.left, kTop + c.stem.top, kLeft + c.stem.right, kTop + c.stem.bottom};
        LRect flags{};
        EXPECT_EQ(CountFlagsProfile(built.Page(), stem, kFlagsFromTop, flags, params), 1) << c.name;
    }
}

// A hooked eighth flag of a PDF page (Dichterliebe01-1 at 350 dpi, the
// piano's left hand, its stem down from a head on the first ledger line
// above the bass staff): from the stem's end the flag climbs across two
// staff lines at less than a column a row. Under the lower line the trace
// sees only the line and keeps its course, while the flag moves on; the
// band it looked in after the line ended one column short of the flag, the
// trace stopped twelve rows up and the flag was too short to count (the
// eighth was read as a quarter).
TEST(ScannedFlags, AHookedFlagClimbsAcrossAStaffLine)
{
    constexpr const char* kRows[] = {
        ".................................###....................",
        ".....................########....###....................",
        ".................##############..###....................",
        "...............#####################....................",
        "..............######################....................",
        "............########################....................",
        "...........#########################....................",
        "..........##########################....................",
        ".........##########################.....................",
        "..########################################..............",
        "..########################################..............",
        "..########################################..............",
        "..########################################..............",
        "..########################################..............",
        ".......##########################.......................",
        ".......#########################........................",
        ".......#########################........................",
        ".......########################.........................",
        ".......######################...........................",
        ".......#####################............................",
        ".......###################.##...........................",
        ".......##..#############....#...........................",
        ".......##....########.......##..........................",
        ".......##....................#..........................",
        ".......##....................##.........................",
        ".......##.....................#.........................",
        ".......##.....................#.........................",
        ".......##.....................##........................",
        ".......##.....................##........................",
        ".......##......................#........................",
        ".......##......................#........................",
        "########################################################",
        "########################################################",
        "########################################################",
        "########################################################",
        ".......##......................##.......................",
        ".......##......................##.......................",
        ".......##......................##.......................",
        ".......##......................##.......................",
        ".......##......................##.......................",
        ".......##......................##.......................",
        ".......##......................##.......................",
        ".......##......................##.......................",
        ".......##......................#........................",
        ".......##.....................##........................",
        ".......##.....................##........................",
        ".......##.....................##........................",
        ".......##.....................##........................",
        ".......##....................##.........................",
        ".......##....................##.........................",
        ".......##....................##.........................",
        ".......##...................##..........................",
        ".......##...................##..........................",
        "########################################################",
        "########################################################",
        "########################################################",
        "########################################################",
        ".......##................###............................",
        ".......##................##.............................",
        ".......##...............###.............................",
        ".......##..............###..............................",
        ".......##.............###...............................",
        ".......##............####...............................",
        ".......##...........####................................",
        ".......##..........#####................................",
        ".......##........######.................................",
        ".......##......#######..................................",
        ".......##...##########..................................",
        ".......##############...................................",
        ".......#############....................................",
        ".......#############....................................",
        ".......############.....................................",
        ".......###########......................................",
        ".......###########......................................",
        ".......##########.......................................",
        "########################################################",
        "########################################################",
        "########################################################",
        "########################################################",
        ".......#######..........................................",
        ".......######...........................................",
        ".......######...........................................",
        ".......#####............................................",
        ".......#####............................................",
        ".......####.............................................",
        ".......####.............................................",
        ".......###..............................................",
        ".......###..............................................",
        "........##..............................................",
        "........##..............................................",
        "........##..............................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "########################################################",
        "########################################################",
        "########################################################",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "........................................................",
        "########################################################",
        "########################################################",
        "########################################################",
        "........................................................",
    };
    constexpr int kLeft = 100;
    constexpr int kTop = 100;
    CTestPage image(300, 300);
    DrawRows(image, kLeft, kTop, kRows);
    // The staff lines at rows 31, 53, 75, 97 and 119 (as the page's staff
    // record has them, 18 black a column across the five).
    const RasterStaff staff{20, 280, kTop + 31, 22, 4};
    const StaffRecord record = MakeStaffRecord(staff, 18);
    CBuiltPage built(image);
    const PageDescriptor descriptor = built.Page().Descriptor();
    CLocStaveParams params;
    params.Set(&record, &descriptor, 27, 30, false);
    const LRect stem{kLeft + 7, kTop + 9, kLeft + 9, kTop + 100};
    LRect rect{};
    EXPECT_EQ(CountFlagsProfile(built.Page(), stem, kFlagsFromBottom, rect, params), 1);
    EXPECT_LE(rect.top, kTop + 40) << "the flag reaches up past the lower line";
}

// LilyPond's flags on the chords pages: each unbeamed stem of filled
// heads, counted from its end as LilyPond's direction says, against its
// duration.
class EngravedFlags : public ::testing::TestWithParam<const char*>
{
};

TEST_P(EngravedFlags, TheProfileCounterCountsLilyPondsFlags)
{
    CEngravedStaves pages(GetParam());
    int stems = 0;
    int right = 0;
    int stripRight = 0;
    std::string misses;
    for (int s = 0; s < pages.StaffCount(); ++s) {
        const auto stave = pages.MakeStave(s);
        for (const auto& stem : pages.Truth()["symbols"]["Stem"]) {
            if (stem["staff"].get<int>() != s || stem.contains("beam"))
                continue;
            const int log = static_cast<int>(std::stod(stem["duration-log"].get<std::string>()));
            // The localizer counts flags only on stems of filled heads.
            if (log < 2)
                continue;
            const int flags = std::max(0, log - 2);
            const int direction = std::stod(stem["direction"].get<std::string>()) > 0 ? kFlagsFromTop : kFlagsFromBottom;
            const LRect box = CEngravedStaves::Box(stem);
            LRect rect{};
            const int n = CountFlagsProfile(pages.Page(), box, direction, rect, stave->m_Params);
            LRect stripRect{};
            const int m = CountFlagsStrip(pages.Page(), box, direction, stripRect, stave->m_Params);
            ++stems;
            if (n == flags)
                ++right;
            else
                misses += " x " + std::to_string(box.left) + ": " + std::to_string(n) + " for " +
                          std::to_string(flags) + ";";
            if (m == flags)
                ++stripRight;
        }
    }
    ASSERT_GT(stems, 0);
    const double share = double(right) / stems;
    std::cout << GetParam() << ": profile " << right << " of " << stems << ", strip " << stripRight << misses
              << "\n";
    EXPECT_GE(share, 0.9) << misses;
}

INSTANTIATE_TEST_SUITE_P(ChordPages, EngravedFlags, ::testing::ValuesIn(kChordPages), EngravedPageTestName);

// A vertical line from `top` to `bottom`, its centre swinging by
// `amplitude` with `period` rows, `thickness` wide; a straight line for
// amplitude 0.
void DrawWave(CTestPage& page, int x, int top, int bottom, double amplitude, double period, double thickness)
{
    const double pi = std::acos(-1.0);
    double px = x;
    for (int y = top + 1; y <= bottom; ++y) {
        const double cx = x + amplitude * std::sin(2 * pi * (y - top) / period);
        DrawStroke(page, px, y - 1, cx, y, thickness);
        px = cx;
    }
}

SRect Around(int x, int top, int bottom, int halfWidth)
{
    SRect r;
    SetSRect(r, x - halfWidth, top, x + halfWidth + 1, bottom);
    return r;
}

TEST(WavyStroke, LilyPondsArpeggiosPass)
{
    for (const char* name : {"piano-1", "piano_600-1"}) {
        CEngravedStaves pages(name);
        const auto& arpeggios = pages.Truth()["symbols"]["Arpeggio"];
        ASSERT_FALSE(arpeggios.empty()) << name;
        for (const auto& arpeggio : arpeggios) {
            const LRect b = CEngravedStaves::Box(arpeggio);
            SRect rect;
            SetSRect(rect, b.left - 1, b.top, b.right + 1, b.bottom);
            const SRect before = rect;
            EXPECT_EQ(IsWavyStrokeRect(pages.Page(), rect), 1) << name << " at " << b.left << "," << b.top;
            std::vector<std::int16_t> buffer(kWavyBufferValues);
            SRect narrowed = rect;
            ASSERT_EQ(IsWavyStroke(pages.Page(), narrowed, buffer.data(), kWavyBufferValues,
                                   (rect.bottom - rect.top) / 5),
                      1);
            EXPECT_GE(narrowed.left, before.left);
            EXPECT_LE(narrowed.right, before.right);
            EXPECT_GE(narrowed.top, before.top);
            EXPECT_LE(narrowed.bottom, before.bottom);
        }
    }
}

// The wavy-line test as the sign-candidate scanner asks it: the
// candidate's rect, a period limit of a quarter of its staff's height.
int AsTheScannerAsks(CEngravedStaves& pages, const LRect& box, int staff)
{
    CLocStaveParams params;
    pages.SetParams(staff, params);
    std::vector<std::int16_t> buffer(kWavyBufferValues);
    SRect rect;
    SetSRect(rect, box.left, box.top, box.right, box.bottom);
    return IsWavyStroke(pages.Page(), rect, buffer.data(), kWavyBufferValues,
                        params.m_nStaffHeight / 4);
}

// The staff whose middle line lies nearest the middle of `rect`.
int NearestStaff(const CEngravedStaves& pages, const LRect& rect)
{
    const int middle = (rect.top + rect.bottom) / 2;
    int best = 0;
    for (int s = 1; s < pages.StaffCount(); ++s)
        if (std::abs(pages.Staff(s).Breaks[0].y[2] - middle) <
            std::abs(pages.Staff(best).Breaks[0].y[2] - middle))
            best = s;
    return best;
}

TEST(WavyStroke, ShortArpeggiosPassAsTheScannerAsks)
{
    // Every arpeggio of the arpeggios page, engraved at 300 and 600 dpi,
    // however short: those of a triad within one staff swing only twice and
    // are less than three bands tall, and the one of a third, not twice as
    // tall as wide, is one wave.
    for (const char* name : {"arpeggios-1", "arpeggios_600-1"}) {
        CEngravedStaves pages(name);
        int shortOnes = 0;
        int oneWave = 0;
        for (const auto& arpeggio : pages.Truth()["symbols"]["Arpeggio"]) {
            LRect b = CEngravedStaves::Box(arpeggio);
            b.left -= 1;
            b.right += 1;
            oneWave += b.Height() < 2 * b.Width() ? 1 : 0;
            // Three bands: some six stroke widths.
            shortOnes += b.Height() < 6 * b.Width() ? 1 : 0;
            EXPECT_EQ(AsTheScannerAsks(pages, b, NearestStaff(pages, b)), 1)
                << name << " at " << b.left << "," << b.top << ", " << b.Height() << " rows";
        }
        EXPECT_GE(shortOnes, 7) << name;
        EXPECT_EQ(oneWave, 1) << name;
    }
}

TEST(WavyStroke, TheOneWaveOfAThirdsArpeggioPasses)
{
    // The arpeggio of a third as the scanner cut it: one wave, less than
    // twice as tall as wide, was refused outright and the only arpeggio
    // the engraved pages lost. The stroke given back lies in the candidate.
    struct Case {
        const char* page;
        LRect rect;
    };
    const Case cases[] = {
        {"arpeggios-1", {1874, 123, 1889, 152}},
        {"arpeggios_600-1", {3747, 245, 3778, 304}},
    };
    for (const Case& c : cases) {
        CEngravedStaves pages(c.page);
        CLocStaveParams params;
        pages.SetParams(NearestStaff(pages, c.rect), params);
        std::vector<std::int16_t> buffer(kWavyBufferValues);
        SRect rect;
        SetSRect(rect, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        ASSERT_EQ(IsWavyStroke(pages.Page(), rect, buffer.data(), kWavyBufferValues, params.m_nStaffHeight / 4), 1)
            << c.page;
        EXPECT_GE(rect.left, c.rect.left) << c.page;
        EXPECT_LE(rect.right, c.rect.right) << c.page;
        EXPECT_GE(rect.top, c.rect.top) << c.page;
        EXPECT_LE(rect.bottom, c.rect.bottom) << c.page;
    }
}

TEST(WavyStroke, ScannedShortArpeggiosPassAsTheScannerAsks)
{
    // The short arpeggios of the arpeggios page scanned at 400 dpi, each
    // within one staff, at the truth's box: a scanned edge has specks
    // beside it and notches a row or two long, which before the edges were
    // smoothed counted as extra swings (extremes some 9 rows apart where
    // the zigzag's period is 27), and 6 of these 14 failed; the one of 40
    // rows, a third's one wave fused with a staff line, failed too. Still
    // refused, and left out: the one a head touches (its edges' ranges
    // differ more than twice), and one the scanner's candidate passes but
    // whose truth box a staff line's fringe rows cross.
    const std::vector<std::pair<int, int>> refused = {{821, 188}, {1266, 1427}};
    CEngravedStaves pages("arpeggios_scan400-1");
    int shortOnes = 0;
    std::string failed;
    for (const auto& arpeggio : pages.Truth()["symbols"]["Arpeggio"]) {
        LRect b = CEngravedStaves::Box(arpeggio);
        b.left -= 1;
        b.right += 1;
        if (b.Height() >= 6 * b.Width())
            continue;
        ++shortOnes;
        if (std::find(refused.begin(), refused.end(), std::pair<int, int>{b.left, b.top}) != refused.end())
            continue;
        if (AsTheScannerAsks(pages, b, NearestStaff(pages, b)) != 1)
            failed += " " + std::to_string(b.left) + "," + std::to_string(b.top);
    }
    EXPECT_EQ(shortOnes, 14);
    EXPECT_EQ(failed, "") << "refused at";
}

TEST(WavyStroke, AStrokeWhoseThinEndIsDroppedKeepsItsEdges)
{
    // Candidates reaching a few rows past a scanned arpeggio's ends: the
    // rows of its thin tail, under a third of the stroke's run, are taken
    // for a notch and dropped, and with no row beyond them they were
    // filled towards column 0, so both edges jumped by the stroke's whole
    // distance from the page's left side and the zigzag test refused it (on
    // arpeggios_scan400-1 a quarter rest was read in its place).
    struct Case {
        const char* page;
        LRect rect;
    };
    const Case cases[] = {
        {"arpeggios_scan400-1", {825, 419, 850, 495}},
        {"piano_scan200-1", {1437, 1985, 1450, 2044}},
    };
    for (const Case& c : cases) {
        CEngravedStaves pages(c.page);
        EXPECT_EQ(AsTheScannerAsks(pages, c.rect, NearestStaff(pages, c.rect)), 1)
            << c.page << " at " << c.rect.left << "," << c.rect.top;
    }
}

TEST(WavyStroke, ShortStrokesThatAreNoArpeggioFail)
{
    // Candidates as the scanner cut them from LilyPond's pages, refused
    // before the test took short strokes and refused still: the left and
    // right rims of stacked whole notes, time signature digits, quarter
    // rests (scanned), the stem of a p, two half notes on one stem.
    struct Case {
        const char* page;
        LRect rect;
        const char* what;
    };
    const Case cases[] = {
        {"chords_20-1", {880, 1470, 905, 1527}, "left rims of stacked whole notes"},
        {"chords_20-1", {913, 1470, 927, 1527}, "right rims of stacked whole notes"},
        {"chords_26-1", {907, 1891, 944, 1966}, "left rims of stacked whole notes"},
        {"chords_26-1", {947, 1891, 969, 1966}, "right rims of stacked whole notes"},
        {"time_signatures_20-1", {223, 118, 253, 198}, "time signature digits"},
        {"rests_scan300-1", {292, 130, 313, 189}, "a quarter rest"},
        {"rests_scan300-1", {1539, 122, 1570, 201}, "a quarter rest"},
        {"dynamics_16-1", {849, 582, 860, 608}, "the stem of a p"},
        {"chords_16_600-1", {1219, 2305, 1234, 2363}, "two half notes on one stem"},
        // Less than twice as tall as wide, where one wave of an arpeggio
        // is looked for.
        {"dynamics_20-1", {1414, 953, 1444, 1003}, "an f"},
        {"chords_20-1", {135, 631, 152, 660}, "a bass clef's curl"},
        {"piano_noisy-1", {2183, 2945, 2197, 2968}, "a fermata's arc's end on a noisy page"},
    };
    for (const Case& c : cases) {
        CEngravedStaves pages(c.page);
        EXPECT_EQ(AsTheScannerAsks(pages, c.rect, NearestStaff(pages, c.rect)), 0)
            << c.page << ": " << c.what;
    }
}

TEST(WavyStroke, AStemReadAlongAnArpeggioIsNone)
{
    // Stem lines as stem localization read them, with heads right of them
    // only. Along a long arpeggio, whose zigzag holds ink in every row of
    // its middle columns, a stem was read to the chord's head beside it,
    // and its masking cut the arpeggio in pieces (arpeggios_scan400-1; on
    // the noisy page its swing is a whole row run). A stem through
    // fourteen ledger lines, read a little left of its middle, passes the
    // wavy-line test (the lines swing its edges at an arpeggio's period)
    // but swings by whole lines, more than one and a half runs: it is a
    // stem.
    struct Case {
        const char* page;
        LRect stem;
        bool alongArpeggio;
        const char* what;
    };
    const Case cases[] = {
        {"arpeggios_scan400-1", {2676, 772, 2681, 1196}, true, "a long scanned arpeggio"},
        {"piano_noisy-1", {2169, 3219, 2174, 3306}, true, "an arpeggio on a noisy page"},
        {"chords_20_scan300-1", {1772, 967, 1776, 1337}, false, "a stem through ledger lines"},
    };
    for (const Case& c : cases) {
        CEngravedStaves pages(c.page);
        CLocStaveParams params;
        pages.SetParams(NearestStaff(pages, c.stem), params);
        CLocStem stem;
        stem.m_rcStem = c.stem;
        EXPECT_EQ(stem.IsAlongWavyStroke(pages.Page(), params), c.alongArpeggio) << c.page << ": " << c.what;
    }
}

TEST(WavyStroke, DrawnLinesThatAreNoArpeggioFail)
{
    CTestPage page(400, 2400);
    DrawWave(page, 50, 100, 300, 2.5, 40.0, 5.0);  // five waves: passes
    DrawWave(page, 120, 100, 300, 0.0, 40.0, 5.0); // a straight line
    DrawWave(page, 190, 100, 180, 2.5, 40.0, 5.0); // two waves
    DrawBar(page, 250, 100, 300, 180);             // wider than half its height
    DrawWave(page, 350, 50, 2350, 2.5, 40.0, 5.0); // taller than the shared buffer
    CBuiltPage built(page);
    EXPECT_EQ(IsWavyStrokeRect(built.Page(), Around(50, 100, 301, 10)), 1) << "the drawn arpeggio";
    EXPECT_EQ(IsWavyStrokeRect(built.Page(), Around(120, 100, 301, 10)), 0) << "straight";
    EXPECT_EQ(IsWavyStrokeRect(built.Page(), Around(190, 100, 181, 10)), 0) << "two waves";
    SRect wide;
    SetSRect(wide, 245, 100, 305, 180);
    EXPECT_EQ(IsWavyStrokeRect(built.Page(), wide), 0) << "wide";
    // The shared buffer holds 2048 rows: the 2300-row stroke is refused, not
    // profiled past the buffer's end.
    EXPECT_EQ(IsWavyStrokeRect(built.Page(), Around(350, 50, 2351, 10)), 0) << "taller than the buffer";
    // The same stroke with a buffer as tall passes.
    std::vector<std::int16_t> tall(2400);
    SRect rect = Around(350, 50, 2351, 10);
    EXPECT_EQ(IsWavyStroke(built.Page(), rect, tall.data(), static_cast<int>(tall.size()), 2300 / 5), 1);
}

TEST(WavyStroke, TheStrokeIsNarrowedToItsOwnInk)
{
    // A chord's stem close right of the arpeggio, inside the candidate: the
    // stroke's band reaches half its width beyond the ink, into the stem,
    // and an arpeggio over its chord's stem is attached to no chord. The
    // answer is the wave's columns only.
    CTestPage page(200, 400);
    DrawWave(page, 60, 100, 300, 2.5, 40.0, 5.0);
    DrawBar(page, 70, 150, 73, 250);
    CBuiltPage built(page);
    SRect rect;
    SetSRect(rect, 50, 100, 76, 301);
    std::vector<std::int16_t> buffer(kWavyBufferValues);
    ASSERT_EQ(IsWavyStroke(built.Page(), rect, buffer.data(), kWavyBufferValues, 200 / 5), 1);
    EXPECT_GE(rect.left, 54);
    EXPECT_LE(rect.right, 67) << "the stem at 70 is not the stroke's";
}

} // namespace

namespace
{

// The space rows of block `block` (left edges).
std::vector<int> SpaceRows(const BarlineBlock& block)
{
    std::vector<int> rows;
    for (int i = 1; i < std::min(block.Count(), kBarlineRowsPerStaff); ++i)
        rows.push_back(block.rows[i].left);
    return rows;
}

TEST(WavyStroke, AsTheThinSymbolTestItDropsAnArpeggiosWindow)
{
    // Two joined staves, 118 rows apart, with a barline at x 300 and an
    // arpeggio across both staves and the space at x 600.
    const std::vector<RasterStaff> staves{RasterStaff{100, 900, 100}, RasterStaff{100, 900, 300}};
    CTestPage page(1000, 450);
    for (const RasterStaff& staff : staves)
        DrawStaff(page, staff);
    FillBlack(page, 300, 100, 303, staves.back().Bottom() + 2);
    DrawWave(page, 600, 96, staves.back().Bottom() + 6, 3.0, 12.0, 5.0);
    std::vector<StaffRecord> records;
    for (std::size_t s = 0; s < staves.size(); ++s) {
        StaffRecord record = MakeStaffRecord(staves[s], 10);
        const std::int32_t join = s == 0 ? kStaffJoinBelow : kStaffJoinAbove;
        record.Flags = join | kStaffLeftStroke;
        record.Links = join;
        records.push_back(record);
    }
    struct Case {
        const char* name;
        ThinSymbolTest test;
        std::vector<int> rows;
    };
    for (const Case& c : {Case{"no test", nullptr, {300, 595}}, Case{"the wavy-line test", &IsWavyStrokeRect, {300}}}) {
        CRasterAnalysis analysis(page, records);
        FindSpaceBarlines(analysis.Page(), analysis.Counts(), c.test);
        EXPECT_EQ(SpaceRows(analysis.SpaceBarlines().blocks[1]), c.rows) << c.name;
    }
}

} // namespace
