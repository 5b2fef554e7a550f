// The small operations other edits call: cross-staff counters, tie states,
// stepping between systems, template indices and packed score positions.

#include "editops/cross_staff_counts.h"
#include "editops/score_bridges.h"
#include "editops/system_staves.h"
#include "editops/system_stepping.h"
#include "editops/template_indices.h"
#include "editops/tie_states.h"
#include "store/note_layout_fixture.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stem_cursor.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// One stem per stave with heads whose byte 10 (cross-staff bits) and byte
// 11 (tie bits) are given.
struct HeadBytes {
    // Bit 0x10 marks a head drawn on the stave below its own, 0x20 one drawn on the stave above. A
    // byte of 0 keeps the head at home.
    std::uint8_t placement;
    // The high four bits describe a tie starting at the head, the low four a tie ending there, so
    // one byte can hold both.
    std::uint8_t ties;
};

// Writes one chord of one stem through the cursor's current stave and patches the two bytes
// straight into the stream. Returns the offset of the stem, which lies 24 bytes after the chord
// record. The caller must have selected a stave first.
int writeStem(ScoreContext* context, int cursor, const std::vector<HeadBytes>& heads)
{
    StaveWriter writer(context, cursor);
    StemPlan plan;
    // Default heads carry no tie record and the plan has no attachments, so the heads follow the
    // stem's 36 bytes directly at 18 bytes each. The offsets below hold only for that layout: head
    // 2 lies at stem + 36 + 36 = stem + 72.
    plan.notes.assign(heads.size(), NotePlan{});
    const int stem = writer.Chord(100, {plan}) + 24;
    for (std::size_t n = 0; n < heads.size(); ++n) {
        std::uint8_t* head = writer.At(stem + 36 + 18 * static_cast<int>(n));
        head[10] = heads[n].placement;
        head[11] = heads[n].ties;
    }
    return stem;
}

} // namespace

// Each stave's heads drawn elsewhere must appear in the counters of the stave that receives them.
// The middle stave has neighbours on both sides, so it both gives and receives.
TEST(CrossStaffCounts, BitFiveWinsAndNeighboursGetTheCounts)
{
    TestScore score({1, 1, 1, 3});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    writeStem(score.context, 0, {{0x10, 0}, {0x10, 0}, {0x00, 0}}); // two drawn below
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
    const int stem =
        writeStem(score.context, 0, {{0x30, 0}, {0x10, 0}}); // one above (0x30), one below
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 2));
    writeStem(score.context, 0, {{0x20, 0}, {0x20, 0}, {0x20, 0}}); // three above
    int up = -1;
    int down = -1;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
    // The counting stave's own heads are sorted by direction. 0x30 has both bits set and goes to
    // up alone, 0x10 goes to down, which gives 1 and 1. Starting both results at -1 shows that
    // they are written.
    CountStaveCrossNotes(score.context, 0, up, down);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 1);

    // Standing on a stem rather than at the start of the stave lets the next checks see that both
    // the stave and the object offset are put back after the whole system is counted.
    ASSERT_EQ(GoToObject(score.context, 0, stem), stem);
    CountCrossStaffNotes(score.context, 0);
    EXPECT_EQ(GetStaveIndex(score.context, 0), 1);
    EXPECT_EQ(GetObjectOffset(score.context, 0), stem);
    std::vector<std::vector<int>> counters;
    for (int j = 0; j < 3; ++j) {
        // Cursor 1 does the reading, so cursor 0 stays where the counting left it.
        ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, j));
        const StaveHeader* header = GetStaveHeader(score.context, 1);
        counters.push_back({header->m_nFromAbove, header->m_nFromBelow});
    }
    // Pairs are from above, from below. The top stave receives the one 0x30 head of the middle
    // stave. The middle one receives two from the top and three from the bottom, and the bottom
    // one receives the single 0x10 head.
    EXPECT_EQ(counters, (std::vector<std::vector<int>>{{0, 1}, {2, 3}, {1, 0}}));
}

// Without a neighbour there is nothing to count into, so the counters are not even reset: 7 and 9
// survive although the stave holds a head marked 0x20.
TEST(CrossStaffCounts, ASystemOfOneStaveKeepsItsCounters)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    writeStem(score.context, 0, {{0x20, 0}});
    GetStaveHeader(score.context, 0)->m_nFromAbove = 7;
    GetStaveHeader(score.context, 0)->m_nFromBelow = 9;
    CountCrossStaffNotes(score.context, 0);
    EXPECT_EQ(GetStaveHeader(score.context, 0)->m_nFromAbove, 7);
    EXPECT_EQ(GetStaveHeader(score.context, 0)->m_nFromBelow, 9);
    CountCrossStaffNotes(score.context, 4); // no such cursor: nothing happens
}

// Unlike the count over the whole system, these two work from the current stave outwards: the
// update writes its totals into the neighbours, and the adjustment changes those totals by one
// head, given its placement byte before and after.
TEST(CrossStaffCounts, UpdateAndAdjustTellTheNeighbours)
{
    TestScore score({1, 1, 1, 3});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
    const int stem = writeStem(score.context, 0, {{0x20, 0}, {0x20, 0}, {0x10, 0}});
    ASSERT_EQ(GoToObject(score.context, 0, stem), stem);
    UpdateCrossStaffCounts(score.context, 0);
    auto counters = [&]() {
        std::vector<std::vector<int>> all;
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(score.SelectStave(1, 0, 0, 0, j));
            const StaveHeader* header = GetStaveHeader(score.context, 1);
            all.push_back({header->m_nFromAbove, header->m_nFromBelow});
        }
        return all;
    };
    // Two heads marked 0x20 become the top stave's count from below and the one marked 0x10 the
    // bottom stave's count from above. The middle stave's own counters stay 0.
    EXPECT_EQ(counters(), (std::vector<std::vector<int>>{{0, 2}, {0, 0}, {1, 0}}));
    EXPECT_EQ(GetStaveIndex(score.context, 0), 1);
    EXPECT_EQ(GetObjectOffset(score.context, 0), stem);

    // A head moved from the stave below back home, then one moved up.
    AdjustCrossStaffCount(score.context, 0, 0x10, 0x00);
    // Going from 0x10 to 0x00 clears the lower bit, so the bottom stave's count from above falls
    // from 1 to 0. The stream is not edited here: the adjustment works from the two bytes alone.
    EXPECT_EQ(counters(), (std::vector<std::vector<int>>{{0, 2}, {0, 0}, {0, 0}}));
    AdjustCrossStaffCount(score.context, 0, 0x00, 0x20);
    // Going from 0x00 to 0x20 sets the upper bit, so the top stave's count from below rises from 2
    // to 3.
    EXPECT_EQ(counters(), (std::vector<std::vector<int>>{{0, 3}, {0, 0}, {0, 0}}));
    // Both bits changed: only the stave below is told.
    AdjustCrossStaffCount(score.context, 0, 0x20, 0x10);
    EXPECT_EQ(counters(), (std::vector<std::vector<int>>{{0, 3}, {0, 0}, {1, 0}}));
    EXPECT_EQ(GetObjectOffset(score.context, 0), stem);
}

// A head's state comes from its tie byte, and a stem's state is folded from its heads in stream
// order.
TEST(TieStates, HeadsAndStemsCombine)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> ties;
        int head0;
        int stem;
    };
    // A start needs bit 7 together with bit 5 or 4, and an end needs bit 3 together with bit 1 or
    // 0. So 0xA0 (bits 7 and 5) is a start, 0x80 is nothing, and 0xA9 (bits 7, 5, 3 and 0) is
    // both. In the fold a head without a tie changes nothing, start and end in either order make
    // both, but a start after a head that is both leaves start only.
    const std::vector<Row> rows = {
        {"None", {0x00}, kNoTie, kNoTie},
        {"StartBySevenAndFive", {0xA0}, kTieStartOnly, kTieStartOnly},
        {"StartBySevenAndFour", {0x90}, kTieStartOnly, kTieStartOnly},
        {"SevenAloneIsNoStart", {0x80}, kNoTie, kNoTie},
        {"EndByThreeAndOne", {0x0A}, kTieEndOnly, kTieEndOnly},
        {"EndByThreeAndZero", {0x09}, kTieEndOnly, kTieEndOnly},
        {"Both", {0xA9}, kTieBoth, kTieBoth},
        {"BothThenStartGivesStart", {0xAA, 0xA0}, kTieBoth, kTieStartOnly},
        {"StartThenEndGivesBoth", {0xA0, 0x0A}, kTieStartOnly, kTieBoth},
        {"EndThenStartGivesBoth", {0x0A, 0x90}, kTieEndOnly, kTieBoth},
        {"NoTieLeavesTheState", {0xA0, 0x00}, kTieStartOnly, kTieStartOnly},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OneStave s;
        std::vector<HeadBytes> heads;
        for (std::uint8_t ties : row.ties)
            heads.push_back({0, ties});
        const int stem = writeStem(s.score.context, 0, heads);
        EXPECT_EQ(GetNoteTieState(s.writer.At(stem + 36)), row.head0);
        EXPECT_EQ(GetStemTieState(s.writer.At(stem)), row.stem);
        // Each function checks the kind of record it is handed: a head given as a stem, or a stem
        // given as a head, answers no tie instead of having its bytes read as ties.
        EXPECT_EQ(GetStemTieState(s.writer.At(stem + 36)), kNoTie);
        EXPECT_EQ(GetNoteTieState(s.writer.At(stem)), kNoTie);
    }
    EXPECT_EQ(GetNoteTieState(nullptr), kNoTie);
}

// Attachments stand between a stem and its first head, and a tie record can stand between two
// heads, so the stem's walk must step by record and not by a fixed 18 bytes.
TEST(TieStates, BeamTupletAndTieRecordsArePassedOver)
{
    OneStave s;
    StemPlan plan;
    plan.attachments = {OT_BEAM, OT_TUPL_PART};
    plan.notes = {NotePlan{132, 0, true}, NotePlan{}};
    const int stem = s.writer.Chord(100, {plan}) + 24;
    // The beam and tuplet records take 24 + 16 = 40 bytes, which puts the first head at stem + 76.
    // Its own 18 bytes and the 42 of its tie record put the second at stem + 136. The start lies
    // on the first and the end on the second, so the expected both proves that the two were
    // reached.
    const int first = stem + 36 + 24 + 16;
    s.writer.At(first)[11] = 0xA0;
    s.writer.At(first + 18 + 42)[11] = 0x0A; // after the first head's tie
    EXPECT_EQ(GetStemTieState(s.writer.At(stem)), kTieBoth);
}

// The score has two pages of two systems. Stepping accepts kSelectNext and -1 as directions, and
// the plain 1 of the last row is refused.
TEST(SystemStepping, StepsAcrossPagesAndRefusesPastTheEnds)
{
    struct Row {
        const char* name;
        int page, system, direction;
        int result;
        int toPage, toSystem;
    };
    const std::vector<Row> rows = {
        {"NextInPage", 0, 0, kSelectNext, 1, 0, 1},  {"NextPage", 0, 1, kSelectNext, 1, 1, 0},
        {"PastTheLast", 1, 1, kSelectNext, 0, 1, 1}, {"PreviousInPage", 1, 1, -1, 1, 1, 0},
        {"PreviousPage", 1, 0, -1, 1, 0, 1},         {"BeforeTheFirst", 0, 0, -1, 0, 0, 0},
        {"OtherDirection", 0, 0, 1, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({1, 2, 2, 2});
        // Starting in stave 1 tells the outcomes apart: a successful step selects stave 0 of the
        // new system, while a refused one leaves page, system and stave as they were.
        ASSERT_TRUE(score.SelectStave(0, 0, row.page, row.system, 1));
        EXPECT_EQ(StepSystem(score.context, 0, row.direction) != 0, row.result != 0);
        EXPECT_EQ(GetPageIndex(score.context, 0), row.toPage);
        EXPECT_EQ(GetSystemIndex(score.context, 0), row.toSystem);
        EXPECT_EQ(GetStaveIndex(score.context, 0), row.result != 0 ? 0 : 1);
    }
    TestScore score;
    EXPECT_EQ(StepSystem(score.context, 0, kSelectNext), 0); // no system selected
    EXPECT_EQ(StepSystem(score.context, 4, kSelectNext), 0);
}

TEST(SystemStaves, OneStavePerStaffEntryStackedBySizeAndGap)
{
    // The system starts without staves, so the cursor is taken down level by level to the system
    // and no further.
    TestScore score({1, 1, 1, 0});
    ResetCursor(score.context, 0);
    ASSERT_NE(SelectScorePart(score.context, 0, 0), 0);
    ASSERT_NE(SelectPage(score.context, 0, 0), 0);
    ASSERT_NE(SelectSystem(score.context, 0, 0), 0);
    StaffTypeTable& types = score.context->m_StaffTypes;
    types.m_nCount = 2;
    types.m_aTypes[0].m_nSize = 100;
    types.m_aTypes[1].m_nSize = 60;
    SystemStaffTable* table = GetStaffTable(score.context, 0);
    ASSERT_NE(table, nullptr);
    table->m_nCount = 3;
    const int staffTypes[3] = {0, 1, 9}; // 9 lies past the table: size 100
    for (int i = 0; i < 3; ++i) {
        table->m_aEntries[i].m_bStaffType = static_cast<std::uint8_t>(staffTypes[i]);
        table->m_aEntries[i].m_nGapBelow = static_cast<std::int16_t>(10 * (i + 1));
        // 77 is not the index of a stave here, so finding 0, 1 and 2 afterwards shows that
        // creation filled in the slots.
        table->m_aEntries[i].m_bStaveSlot = 77;
    }
    ASSERT_EQ(CreateSystemStaves(score.context), 1);
    ASSERT_EQ(GetStaveCount(score.context, 0), 3);
    std::vector<int> bottoms;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(SelectStave(score.context, 0, i), 0);
        bottoms.push_back(GetStaveRect(score.context, 0)->bottom);
        EXPECT_EQ(GetStaffTable(score.context, 0)->m_aEntries[i].m_bStaveSlot, i);
    }
    // Each stave starts at the previous bottom plus the previous entry's gap: 100, then 100 + 10 +
    // 60 = 170, then 170 + 20 + 100 = 290. The last entry's gap of 30 moves nothing.
    EXPECT_EQ(bottoms, (std::vector<int>{100, 170, 290}));
    TestScore none;
    EXPECT_EQ(CreateSystemStaves(none.context), 0);
}

// An index past the template table is folded to its remainder by the table's count, in the parts,
// in the master staff table and in each system's own table. With a count of 0 there is no
// remainder to take, and every index stays.
TEST(TemplateIndices, FoldIntoTheTableAndStayWithoutOne)
{
    for (const int templates : {4, 0}) {
        SCOPED_TRACE(templates);
        TestScore score({1, 1, 2, 1});
        score.context->m_Templates.m_awHeader[0] = static_cast<std::uint16_t>(templates);
        // The second system is selected so that its table is the one checked, which shows that the
        // pass goes beyond the first system.
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
        ScorePart& part = *score.context->m_aCursors[0].m_pScorePart;
        part.m_aParts[0].m_nTemplate = 6;
        part.m_aParts[1].m_nTemplate = -1;
        // Entries 35 and 20 lie far past the single stave of this score: the pass covers table
        // entries that no stave uses.
        part.m_aParts[35].m_nTemplate = 3;
        part.m_Master.m_aEntries[35].m_abVoiceTemplates[3] = 9;
        part.m_Master.m_aEntries[0].m_bTemplate = 9;
        SystemStaffTable& table = score.context->m_aCursors[0].m_pSystem->m_StaffTable;
        table.m_aEntries[20].m_abVoiceTemplates[0] = 255;
        table.m_aEntries[20].m_abVoiceTemplates[1] = 2;
        FitTemplateIndices(score.context);
        const bool fold = templates != 0;
        // With four templates 6 becomes 2, 9 becomes 1 and the byte 255 becomes 3. The part's -1
        // is kept as it is, and so are 3 and 2, which are already in range.
        EXPECT_EQ(part.m_aParts[0].m_nTemplate, fold ? 2 : 6);
        EXPECT_EQ(part.m_aParts[1].m_nTemplate, -1);
        EXPECT_EQ(part.m_aParts[35].m_nTemplate, 3);
        EXPECT_EQ(part.m_Master.m_aEntries[35].m_abVoiceTemplates[3], fold ? 1 : 9);
        // An entry's m_bTemplate is not among the folded fields. It keeps its 9 in both runs,
        // while the voice templates beside it change.
        EXPECT_EQ(part.m_Master.m_aEntries[0].m_bTemplate, 9);
        EXPECT_EQ(table.m_aEntries[20].m_abVoiceTemplates[0], fold ? 3 : 255);
        EXPECT_EQ(table.m_aEntries[20].m_abVoiceTemplates[1], 2);
    }
}

TEST(ScorePositions, OnlyTheLowEightBitsOfPageSystemAndStaveArePacked)
{
    // The arguments fill the four bytes from the highest down. 258 is 0x102, so only its 0x02 is
    // packed and the excess does not spill into the byte above.
    EXPECT_EQ(MakeScorePos(1, 258, 3, 4), 0x01020304u);
    EXPECT_EQ(MakeScorePos(0, 2, 0x1FF, 0x100), 0x0002FF00u);
}

// The state is gathered over every stave of the cursor's system, from the heads of marked stems
// only.
TEST(TieStates, MarkedHeadsOfEveryStaveOfTheSystemCombine)
{
    // Per stave, its stems: whether the stem is marked and its heads' tie bytes.
    struct MarkedStem {
        bool marked;
        std::vector<std::uint8_t> ties;
    };
    struct Row {
        const char* name;
        std::vector<std::vector<MarkedStem>> staves;
        int state;
    };
    // Marked heads without a tie give the same answer as no marked stem at all. Starts and ends
    // add up across stems and staves, and in the last row both is kept when a start follows,
    // unlike the fold inside a single stem.
    const std::vector<Row> rows = {
        {"NothingMarked", {{{false, {0xA0}}}, {{false, {0x0A}}}}, kNoMarkedHead},
        {"AMarkedHeadWithoutTie", {{{true, {0x00}}}, {}}, kNoMarkedHead},
        {"AStart", {{{true, {0x00, 0xA0}}}, {}}, kTieStartOnly},
        {"AnEndInTheSecondStave", {{}, {{true, {0x09}}}}, kTieEndOnly},
        {"StartAndEndInTwoStaves", {{{true, {0x90}}}, {{true, {0x0A}}}}, kTieBoth},
        {"EndThenStartInOneStave", {{{true, {0x0A}}, {true, {0xA0}}}, {}}, kTieBoth},
        {"UnmarkedStemsDoNotCount", {{{true, {0xA0}}, {false, {0x0A}}}, {}}, kTieStartOnly},
        {"BothAtOnce", {{{true, {0xAA}}}, {{true, {0xA0}}}}, kTieBoth},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({1, 1, 1, 2});
        for (std::size_t stave = 0; stave < row.staves.size(); ++stave) {
            ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, static_cast<int>(stave)));
            StaveWriter writer(score.context, 0);
            for (const MarkedStem& plan : row.staves[stave]) {
                std::vector<HeadBytes> heads;
                for (std::uint8_t ties : plan.ties)
                    heads.push_back({0, ties});
                const int stem = writeStem(score.context, 0, heads);
                // The mark is a bit in the stem record's byte 5, not in its heads, so marking a
                // stem brings in all of its heads.
                if (plan.marked)
                    writer.At(stem)[5] |= kObjSelected;
            }
        }
        // The cursor stands in the second stave and is left there.
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
        const int last = GetStaveHeader(score.context, 0)->m_nLastObject;
        ASSERT_EQ(GoToObject(score.context, 0, last), last);
        EXPECT_EQ(GetMarkedTieState(score.context, 0), row.state);
        EXPECT_EQ(GetStaveIndex(score.context, 0), 1);
        EXPECT_EQ(GetObjectOffset(score.context, 0), last);
    }
    TestScore score;
    // A null context, a cursor index out of range and a cursor without a system are each answered
    // with 0.
    EXPECT_EQ(GetMarkedTieState(nullptr, 0), 0);
    EXPECT_EQ(GetMarkedTieState(score.context, 4), 0);
    EXPECT_EQ(GetMarkedTieState(score.context, 0), 0) << "no system selected";
}

TEST(ScoreBridges, PositionsComeFromTheScoreObject)
{
    TestScore score({1, 2, 2, 2});
    GiveStaffTables(score, 2);
    CScore object(score.header, score.context);
    // The scope lets the bridges find the score object from the context. It is declared after the
    // object, so it ends first and the lookup does not outlive what it points to.
    HostLookupScope lookup{object, score.context};
    ASSERT_TRUE(score.SelectStave(0, 0, 1, 0, 1));
    {
        TestScore other({1, 1, 1, 1});
        // Another score is made current on purpose: the position must be found through the context
        // passed in, not through the current score.
        const CCurrentScoreScope current(other.header);
        EXPECT_EQ(GetScorePosOfContext(score.context, 0), MakeScorePos(0, 1, 0, 1))
            << "the given score's, while another is current";
    }
    {
        const CCurrentScoreScope current(score.header);
        EXPECT_EQ(GetScorePosOfContext(nullptr, 0), -1)
            << "no version, no score: the current one is not taken in its place";
    }

    ScorePos out = 0;
    // The step starts from the position passed in, not from the cursor, which already stands on
    // page 1. Page 0, system 1 leads to page 1, system 0, and the stave number 1 is carried over.
    EXPECT_EQ(StepScorePos(score.context, 0, MakeScorePos(0, 0, 1, 1), &out, false), 1);
    EXPECT_EQ(out, MakeScorePos(0, 1, 0, 1)) << "the last system of a page steps to the next page";
    // The 7 is a value no step wrote, so finding it again shows that a refused step leaves the
    // output alone.
    out = 7;
    EXPECT_EQ(StepScorePos(score.context, 0, MakeScorePos(0, 1, 1, 0), &out, false), 0);
    EXPECT_EQ(out, 7u) << "nothing follows the last system of the last page";
}

// No lookup scope is opened here, so the context leads to no score object. The position calls then
// answer -1 and the other two 0, and the output position is not written.
TEST(ScoreBridges, WithoutAScoreObjectEachGivesItsOwnAnswer)
{
    TestScore score({1, 1, 2, 1});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    ScorePos out = 7;
    EXPECT_EQ(GetScorePosOfContext(score.context, 0), -1);
    EXPECT_EQ(StepScorePos(score.context, 0, MakeScorePos(0, 0, 0, 0), &out, false), -1);
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(MinGlissandoPartnerCode(score.context, 0), 0);
    EXPECT_EQ(ScorePassAtLevel(score.context, 32), 0);
    RemoveGlissandoAt(score.context, 0, 0); // nothing to forward to
}

// Byte 28 of a stem holds its glissando link. Given the offset of the starting stem, the removal
// must also clear the end on its partner, or that stem would keep half a glissando.
TEST(ScoreBridges, RemovingAGlissandoUnlinksBothStemsOnlyFromAStem)
{
    OneStave s;
    HostLookupScope lookup{s.host, s.score.context};
    const int a = s.writer.Chord(100, {StemPlan{}}) + 24;
    const int b = s.writer.Chord(200, {StemPlan{}}) + 24;
    s.writer.At(a)[28] = kGlissandoStart;
    s.writer.At(b)[28] = kGlissandoEnd;

    // Stepping back 24 bytes from the stem gives the chord record. That offset is not a stem, so
    // both links must still stand afterwards.
    RemoveGlissandoAt(s.score.context, 0, b - 24); // the chord, not its stem
    EXPECT_EQ(s.writer.At(a)[28], kGlissandoStart);
    EXPECT_EQ(s.writer.At(b)[28], kGlissandoEnd);

    RemoveGlissandoAt(s.score.context, 0, a);
    EXPECT_EQ(s.writer.At(a)[28], 0);
    EXPECT_EQ(s.writer.At(b)[28], 0);
}
