// The rubber band and the marks it leaves: whole systems or the records of
// one system, the voice filter, the redraw area of a reselection, clearing
// the marks, tuplets that follow their stems, and the mouse-action flags of
// a press.

#include "layout/stave_records.h"
#include "selection/mouse_action_flags.h"
#include "selection/rect_selection.h"
#include "selection/selection_marks_clear.h"
#include "selection_page.h"
#include "vovdoc/kind_tables.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// A chord of voice 1 in each stave of both systems at stave x 300.
struct ChordsEverywhere : SelectionPage {
    // Record offsets by system and stave. The staves are filled alike, so one stave's offset also
    // fits the others.
    int chord[2][2]{};
    ChordsEverywhere()
    {
        for (int system = 0; system < 2; ++system)
            for (int stave = 0; stave < 2; ++stave) {
                StaveWriter writer = Select(system, stave);
                StemPlan stem;
                stem.voice = 1;
                chord[system][stave] = writer.Chord(300, {stem});
            }
        Select(0, 0);
    }
};

// System 0 covers y 100 to 700 and system 1 covers 900 to 1500, so the band from 600 to 1000 meets
// both. The second band stays inside the right edge but passes the other three. The third lies
// within system 0 and meets one stem, at page (400..410, 200..230).
TEST(SelectInRect, WholeSystemsOrTheRecordsOfOneSystem)
{
    struct Row {
        const char* name;
        LRect band;
        std::vector<bool> systems; // marked whole
        int count;
    };
    const Row rows[] = {
        {"a band meeting two systems selects both", {1000, 600, 1200, 1000}, {true, true}, 2},
        {"a band past one system's left, top and bottom selects it",
         {50, 50, 500, 800},
         {true, false},
         1},
        {"a band inside one system selects records", {390, 190, 420, 300}, {false, false}, 1},
    };
    for (const Row& row : rows) {
        ChordsEverywhere s;
        // A copy, because SelectInRect replaces the band it is given with the area to redraw.
        LRect band = row.band;
        EXPECT_TRUE(SelectInRect(s.score, 0, band, true, kAllVoices)) << row.name;
        EXPECT_EQ(s.score.MarkedCount(), row.count) << row.name;
        for (int system = 0; system < 2; ++system)
            EXPECT_EQ((s.SystemMark(system) & kNodeSelected) != 0, row.systems[system])
                << row.name << ", system " << system;
        EXPECT_FALSE(band.IsEmpty()) << row.name;
    }
}

// The redraw area is the marked stem's page box grown by 100 on each side: 400 - 100, 200 - 100,
// 410 + 100 and 230 + 100. When the selection moves to the stave below, the old stem has to be
// repainted as well, so the area joins both boxes first: y 200 to 430 becomes 100 to 530.
TEST(SelectInRect, ReselectingTheSameRecordsRedrawsNothing)
{
    ChordsEverywhere s;
    LRect band = {390, 190, 420, 300};
    ASSERT_TRUE(SelectInRect(s.score, 0, band, true, kAllVoices));
    // The stem at stave (300..310, 0..30) on the page at (400, 200).
    EXPECT_EQ(Edges(band), (std::vector<int>{300, 100, 510, 330}));
    // A fresh band with the first one's values, since the first now holds its redraw area.
    LRect again = {390, 190, 420, 300};
    ASSERT_TRUE(SelectInRect(s.score, 0, again, true, kAllVoices));
    EXPECT_TRUE(again.IsEmpty());
    LRect other = {390, 390, 420, 500}; // the stave below
    ASSERT_TRUE(SelectInRect(s.score, 0, other, true, kAllVoices));
    EXPECT_EQ(Edges(other), (std::vector<int>{300, 100, 510, 530}))
        << "the old and the new area, grown by 100";
}

TEST(SelectObjectsInRect, OnlyTheUpperSystemOfABandOverTwo)
{
    ChordsEverywhere s;
    LRect band = {390, 150, 420, 1300};
    // The result is one above the number of stems met: 3 for the two in system 0. The stems of
    // system 1, at y 1000 and 1200, also lie in the band but are left out.
    EXPECT_EQ(SelectObjectsInRect(s.score, 0, band, false, kAllVoices), 3);
    const int stem = s.chord[0][0] + 24;
    EXPECT_TRUE(Marked(s.Stave(0, 0) + 44 + stem));
    EXPECT_TRUE(Marked(s.Stave(0, 1) + 44 + stem));
    EXPECT_TRUE(Marked(s.Stave(0, 0) + 44 + s.chord[0][0])) << "the chord of a marked stem";
    EXPECT_FALSE(Marked(s.Stave(1, 0) + 44 + stem));
    // Marking a record also flags the system and page above it as holding a selection, which
    // differs from kNodeSelected, the flag of a system selected whole.
    EXPECT_TRUE((s.SystemMark(0) & kHoldsSelection) != 0);
    EXPECT_FALSE((s.SystemMark(1) & kHoldsSelection) != 0);
    EXPECT_TRUE((s.PageMark() & kHoldsSelection) != 0);
}

// The chords are of voice 1 and the filter asks for voice 2. The stem still counts, and the band
// still shrinks to its box, here without the margin of 100 that SelectInRect adds.
TEST(SelectObjectsInRect, AnotherVoiceMarksNothingButCounts)
{
    ChordsEverywhere s;
    LRect band = {390, 190, 420, 300};
    EXPECT_EQ(SelectObjectsInRect(s.score, 0, band, false, 2), 2);
    std::uint8_t* stave = s.Stave(0, 0) + 44;
    EXPECT_FALSE(Marked(stave + s.chord[0][0] + 24)) << "the stem";
    EXPECT_FALSE(Marked(stave + s.chord[0][0])) << "the chord";
    EXPECT_EQ(Edges(band), (std::vector<int>{400, 200, 410, 230}));
}

TEST(SelectObjectsInRect, ALineSymbolMarksItsWholeGroup)
{
    SelectionPage s;
    StaveWriter writer = s.Select(0, 0);
    // The two records belong together through the shared id 9, which the first keeps at byte 16
    // and its part at byte 10. The band, at stave (150..160, -30..-20), lies on the first record;
    // the part is written without a box and gets its mark through the id.
    const int start = writer.Record(OT_CRES, Box(100, -30, 900, -10));
    WriteInt16(writer.At(start), 16, 9);
    const int part = writer.Record(OT_CRES_PART);
    WriteInt16(writer.At(part), 10, 9);
    LRect band = {250, 170, 260, 180};
    EXPECT_EQ(SelectObjectsInRect(s.score, 0, band, false, kAllVoices), 2);
    EXPECT_TRUE(Marked(writer.At(part)));
}

// The result is again one above the count, hence 1 on an empty selection. The area joins the two
// stems with the whole rectangle of system 1: the top, 200, comes from the upper stem, and the
// other three edges from the system.
TEST(CollectDirtyRect, ClearsEveryMarkAndGivesTheirArea)
{
    ChordsEverywhere s;
    LRect area{};
    EXPECT_EQ(CollectDirtyRect(s.score, 0, &area), 1) << "nothing marked";
    EXPECT_TRUE(area.IsEmpty());

    LRect band = {390, 190, 420, 500};
    SelectObjectsInRect(s.score, 0, band, false, kAllVoices);
    LRect systems = {50, 850, 500, 1600};
    SelectSystemsInRect(s.score, 0, systems);
    EXPECT_EQ(CollectDirtyRect(s.score, 0, &area), 3) << "the two stems; chords do not count";
    EXPECT_EQ(Edges(area), (std::vector<int>{100, 200, 2300, 1500}));
    EXPECT_EQ(s.score.MarkedCount(), 0);
    EXPECT_FALSE(Marked(s.Stave(0, 0) + 44 + s.chord[0][0]));
    EXPECT_FALSE(Marked(s.Stave(0, 1) + 44 + s.chord[0][1] + 24));
    EXPECT_EQ(s.SystemMark(0) & (kNodeSelected | kHoldsSelection), 0);
    EXPECT_EQ(s.SystemMark(1) & (kNodeSelected | kHoldsSelection), 0);
    EXPECT_EQ(s.PageMark() & kHoldsSelection, 0);
}

TEST(FixTupletSelection, ATupletFollowsItsStem)
{
    SelectionPage s;
    StaveWriter writer = s.Select(0, 0);
    StemPlan stem;
    stem.attachments = {OT_TUPL};
    const int first = writer.Chord(300, {stem});
    StemPlan second;
    second.attachments = {OT_TUPL_PART};
    const int next = writer.Chord(500, {second});
    // The chord record takes 24 bytes and its stem 36, so the first attachment stands 60 bytes
    // after the chord.
    const int tuplet = first + 24 + 36;
    WriteInt16(writer.At(tuplet), 16, 4);
    const int part = next + 24 + 36;
    WriteInt16(writer.At(part), 8, 4);
    const int lone = writer.Chord(800, {stem});
    std::uint8_t* stave = s.Stave(0, 0);
    stave[0] |= kNodeSelected;
    writer.At(first + 24)[5] |= kObjSelected;
    writer.At(next + 24)[5] |= kObjSelected;
    writer.At(tuplet)[5] |= kObjSelected;
    writer.At(lone + 24 + 36)[5] |= kObjSelected; // a tuplet whose stem is not marked
    // The four marks set above: two stems and two tuplets. The fix adds the second chord's part
    // and drops the lone tuplet, so the count ends at 4 again and the checks on the single marks
    // are what show the change.
    s.score.SetMarkedCount(4);
    FixTupletSelection(s.score, 0);
    EXPECT_TRUE(Marked(writer.At(tuplet)));
    EXPECT_TRUE(Marked(writer.At(part)));
    EXPECT_FALSE(Marked(writer.At(lone + 24 + 36)));
    EXPECT_EQ(s.score.MarkedCount(), 4);
}

// The same tool can give different flags: 16440 yields 0 in modes 0x10 and 0x40 but 9 in 0x20. The
// right button turns Select's 3 into 17, the value of rectangle mode. The line symbol's tool is
// read from the table itself, so that row follows a change to the table.
TEST(GetMouseActionFlags, EveryRowOfTheTable)
{
    struct Row {
        const char* name;
        int tool;
        std::uint32_t mode;
        bool right;
        int expected;
    };
    const Row rows[] = {
        {"voice mode", 16400, 0x400, false, 32},
        {"voice mode ignores bits outside the mask", 16400, 0x400 | 0x4, false, 32},
        {"Delete by Group", 16440, 0x40, false, 0},
        {"Select", 16400, 0x100, false, 3},
        {"Select with the right button", 16400, 0x100, true, 17},
        {"rectangle mode", 16400, 0x200, false, 17},
        {"Trill in Insert mode", 16440, 0x10, false, 0},
        {"Trill in Change mode", 16440, 0x20, false, 9},
        {"Pedal", 16534, 0x10, false, 9},
        {"Pedal up", 16535, 0x10, false, 9},
        {"a tuplet tool", 16500, 0x10, false, 15},
        {"the last tuplet tool", 16561, 0x10, false, 15},
        {"Legato", 16436, 0x10, false, 15},
        {"Arpeggio", 16556, 0x10, false, 15},
        {"a hairpin", 16505, 0x10, false, 15},
        {"a line symbol of the table", LineSymbolTable.GetRow(0).m_wTool, 0x10, false, 15},
        {"a note", 16400, 0x10, false, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GetMouseActionFlags(row.tool, row.mode, row.right), row.expected) << row.name;
}

} // namespace
