// Selection marks: scopes of marking, the queries over marks, and the system
// numbering, on small scores whose marks are read back node by node.

#include "editops/selection_marks.h"
#include "platform/block_write_stamps.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "store/undo_journal.h"
#include "support/stave_stream_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{

// The helpers below read and set marks through this cursor, so that cursor 0, whose position many
// of the tests check afterwards, stays where the test put it.
constexpr int kInspect = 2;

// "P" score part, "p1" page, "p1s0" system, "p1s0t1" stave (marked node),
// "p1s0t1@" a stave all of whose records are marked; "~p1" a page holding a
// selection.
std::set<std::string> marksOf(TestScore& score)
{
    // The walk covers score part 0 and the pages, systems and staves under it. Node marks and
    // record marks go in as separate names, so a stave whose node is clean but whose records are
    // all marked still shows up, as "p0s0t0@" without "p0s0t0".
    std::set<std::string> marks;
    ScoreContext* context = score.context;
    ResetCursor(context, kInspect);
    SelectScorePart(context, kInspect, 0);
    // A reference, not a copy: each Select call below moves the cursor, and its new page, system
    // and stave pointers are read through this same name.
    const ScoreCursor& c = context->m_aCursors[kInspect];
    if (c.m_pScorePart->m_bFlags & kNodeSelected)
        marks.insert("P");
    for (int p = 0; p < GetPageCount(context, kInspect); ++p) {
        SelectPage(context, kInspect, p);
        const std::string page = "p" + std::to_string(p);
        if (c.m_pPage->m_abKept[0] & kNodeSelected)
            marks.insert(page);
        if (c.m_pPage->m_abKept[0] & kHoldsSelection)
            marks.insert("~" + page);
        for (int s = 0; s < GetSystemCount(context, kInspect); ++s) {
            SelectSystem(context, kInspect, s);
            const std::string system = page + "s" + std::to_string(s);
            if (c.m_pSystem->m_abKept[0] & kNodeSelected)
                marks.insert(system);
            if (c.m_pSystem->m_abKept[0] & kHoldsSelection)
                marks.insert("~" + system);
            for (int t = 0; t < GetStaveCount(context, kInspect); ++t) {
                SelectStave(context, kInspect, t);
                const std::string stave = system + "t" + std::to_string(t);
                if (c.m_pStave[0] & kNodeSelected)
                    marks.insert(stave);
                // Starts true and is cleared by the first unmarked record, so a stave with some
                // records marked adds no "@" name, while one without any records would count as
                // wholly marked.
                bool all = true;
                const StaveHeader* header = StaveHeaderOf(c.m_pStave);
                // m_nLastObject is the offset of the last record, not a count or an end, hence the
                // <=. Byte 4 of a record is its size and gives the step to the next one, byte 5
                // holds its flags. A size of 0 would keep this loop from ending, so the walk is
                // for intact streams.
                for (int o = 0; o <= header->m_nLastObject; o += StaveStreamOf(c.m_pStave)[o + 4])
                    all = all && (StaveStreamOf(c.m_pStave)[o + 5] & kObjSelected);
                if (all)
                    marks.insert(stave + "@");
            }
        }
    }
    ResetCursor(context, kInspect);
    return marks;
}

// The names expected when a score of one part, two pages, two systems a page and two staves a
// system is wholly marked: 1 + 2 + 4 + 8 staves + 8 "@" names = 23. There is no "~" name among
// them, so marking must not set the holds-selection bit on a page or system.
std::set<std::string> everything()
{
    std::set<std::string> all{"P"};
    for (const char* page : {"p0", "p1"}) {
        all.insert(page);
        for (const char* system : {"s0", "s1"}) {
            const std::string s = std::string(page) + system;
            all.insert(s);
            for (const char* stave : {"t0", "t1"}) {
                all.insert(s + stave);
                all.insert(s + stave + "@");
            }
        }
    }
    return all;
}

struct ScopeRow {
    const char* name;
    int level;
    std::set<std::string> marked;
};

TEST(SelectionMarks, EachLevelMarksItsScopeAndLevel16UnmarksAll)
{
    // Marks go downward from the chosen node and leave its ancestors alone: the Page row has
    // neither "P" nor "p0", and the Stave row has neither "p1" nor "p1s1". Score and ScorePart
    // expect the same set because this score has a single part.
    const std::vector<ScopeRow> rows = {
        {"Score", SL_SCORE, everything()},
        {"ScorePart", SL_SCOREPART, everything()},
        {"Page",
         SL_PAGE,
         {"p1", "p1s0", "p1s1", "p1s0t0", "p1s0t0@", "p1s0t1", "p1s0t1@", "p1s1t0", "p1s1t0@",
          "p1s1t1", "p1s1t1@"}},
        {"System", SL_SYSTEM, {"p1s1", "p1s1t0", "p1s1t0@", "p1s1t1", "p1s1t1@"}},
        {"Stave", SL_STAVE, {"p1s1t1", "p1s1t1@"}},
    };
    for (const ScopeRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({1, 2, 2, 2});
        // The cursor stands on the last page, system and stave, so a scope taken from the first
        // node instead of the cursor's own would give different names. The Stave row, for example,
        // would show "p0s0t0" in place of "p1s1t1".
        ASSERT_TRUE(score.SelectStave(0, 0, 1, 1, 1));
        // The result is the level the cursor stands at, not the level asked for: it is SL_STAVE in
        // each row here, whatever the row's level.
        EXPECT_EQ(SetSelectionFlags(score.context, row.level, true), SL_STAVE);
        EXPECT_EQ(marksOf(score), row.marked);
        // Marking a page or the whole score has to visit other staves, yet cursor 0 must come back
        // to the path it had.
        EXPECT_EQ(GetStaveIndex(score.context, 0), 1);
        EXPECT_EQ(GetSystemIndex(score.context, 0), 1);
        EXPECT_EQ(GetPageIndex(score.context, 0), 1);

        // Marking does not set these bits, so they are set by hand to prove that unmarking clears
        // them too. If it left them, marksOf would return "~p1" and "~p1s1" instead of an empty
        // set.
        score.context->m_aCursors[0].m_pPage->m_abKept[0] |= kHoldsSelection;
        score.context->m_aCursors[0].m_pSystem->m_abKept[0] |= kHoldsSelection;
        // Unmarking at score level from a stave cursor removes the marks of each row, whichever
        // level they were made at.
        EXPECT_EQ(SetSelectionFlags(score.context, SL_SCORE, false), SL_STAVE);
        EXPECT_EQ(marksOf(score), std::set<std::string>{});
    }
}

// The program's start-up (which the test main shares) installs the undo
// hooks: a system put back by undo carries no marks.
TEST(SelectionMarks, UndoPutsTheScoreBackWithoutMarks)
{
    TestScore score({1, 1, 1, 1});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    ASSERT_EQ(InitUndoBaseline(score.header), 1);
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    // The system is marked after the baseline is taken and before the edit is journaled, so the
    // edit is made on a system that carries marks.
    SetSelectionFlags(score.context, SL_SYSTEM, true);
    SetUndoGate(score.header, 1);
    ASSERT_EQ(JournalEdit(score.header, UA_SYSTEM_GROUP), 1);
    StaveWriter(score.context, 0).Record(OT_DYNS);
    ASSERT_EQ(JournalStaveOrSystem(score.header, UA_SYSTEM_GROUP), 1);
    SetUndoGate(score.header, 0);
    // The marks outlive the edit and its journaling. Without this check the empty set after the
    // undo could come from an earlier step that had already dropped them.
    ASSERT_EQ(marksOf(score).count("p0s0"), 1u);
    ASSERT_NE(Undo(score.header, nullptr), 0);
    EXPECT_EQ(marksOf(score), std::set<std::string>{});
}

// A level can be marked only if the cursor has reached it. Here the cursor stops at a page while a
// system is asked for, so the call returns SL_PAGE, the level it found, and sets no mark. A caller
// can tell the two cases apart by comparing the result with the level it needs.
TEST(SelectionMarks, ACursorAboveTheLevelChangesNothing)
{
    TestScore score({1, 1, 1, 1});
    ResetCursor(score.context, 0);
    SelectScorePart(score.context, 0, 0);
    SelectPage(score.context, 0, 0);
    EXPECT_EQ(SetSelectionFlags(score.context, SL_SYSTEM, true), SL_PAGE);
    EXPECT_EQ(marksOf(score), std::set<std::string>{});
}

TEST(SelectionMarks, MarkingStopsAtARecordWithoutSize)
{
    OneStave s;
    const int chord = s.writer.Chord(100, {StemPlan{}});
    const int text = s.writer.Record(OT_TEXT);
    // With a size byte of 0 the step to the next record is 0, and a walk that trusted it would
    // stay on this record for good. Marking has to end here: the chord before it is marked, and
    // the broken record itself is left untouched.
    s.writer.At(text)[4] = 0;
    MarkStaveObjects(s.score.context->m_aCursors[0].m_pStave, true);
    EXPECT_TRUE(s.writer.At(chord)[5] & kObjSelected);
    EXPECT_FALSE(s.writer.At(text)[5] & kObjSelected);
}

// A row marks each record whose type is listed, then names the type whose first record should be
// found.
struct FirstRow {
    const char* name;
    std::vector<int> marked; // types whose records get the mark
    int expectedType;        // -1: none found
};

// Barlines, key signatures, SBEG, SEND, REPE and REPT records do not count as a selected object
// even when marked, so the first row finds nothing. A clef does count, and a marked barline ahead
// of a marked text does not hide the text.
TEST(SelectionMarks, FirstSelectedObjectPassesOverTheStaffFrame)
{
    const std::vector<FirstRow> rows = {
        {"BarlinesAndKeyOnly", {OT_BARL, OT_KYSG, OT_SBEG, OT_SEND, OT_REPE, OT_REPT}, -1},
        {"NothingMarked", {}, -1},
        {"ClefCounts", {OT_BARL, OT_CLEF}, OT_CLEF},
        {"TextAfterBarline", {OT_BARL, OT_TEXT}, OT_TEXT},
    };
    for (const FirstRow& row : rows) {
        SCOPED_TRACE(row.name);
        OneStave s;
        s.writer.Record(OT_CLEF);
        s.writer.Record(OT_KYSG);
        s.writer.Record(OT_REPE);
        s.writer.Record(OT_REPT);
        s.writer.Barline(200);
        s.writer.Record(OT_TEXT);
        // The expected offset is gathered in the same walk that sets the marks, as the first
        // record of the expected type. It stays -1 when the row expects none, which is also what
        // FirstSelectedObject returns then.
        int expected = -1;
        std::uint8_t* block = s.score.context->m_aCursors[0].m_pStave;
        for (int o = 0; o <= s.stave()->m_nLastObject; o += s.writer.At(o)[4]) {
            const int type = GetObjectType(s.writer.At(o));
            for (int marked : row.marked)
                if (marked == type)
                    s.writer.At(o)[5] |= kObjSelected;
            if (type == row.expectedType && expected < 0)
                expected = o;
        }
        EXPECT_EQ(FirstSelectedObject(block), expected);
    }
}

// Two systems of two staves; stave 0 of system 0 holds a chord and a text,
// system 1's staves each a chord.
struct TwoSystems {
    TestScore score{{1, 1, 2, 2}};
    // Offsets into the stream of stave 0 in system 0. They mean nothing in the other staves, so
    // they are to be passed to record() with system 0 and stave 0.
    int chord = 0;
    int text = 0;
    int dynamic = 0;

    TwoSystems()
    {
        for (int sys = 0; sys < 2; ++sys)
            for (int st = 0; st < 2; ++st) {
                EXPECT_TRUE(score.SelectStave(0, 0, 0, sys, st));
                StaveWriter writer(score.context, 0);
                const int c = writer.Chord(100 + 50 * st, {StemPlan{}});
                if (sys == 0 && st == 0) {
                    chord = c;
                    text = writer.Record(OT_TEXT);
                    dynamic = writer.Record(OT_DYNS);
                }
            }
        ResetCursor(score.context, 0);
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    }
    // Returns a pointer into the stave's own stream, so a flag set through it changes the score.
    // It moves the inspecting cursor and leaves cursor 0 alone.
    std::uint8_t* record(int system, int stave, int offset)
    {
        EXPECT_TRUE(score.SelectStave(kInspect, 0, 0, system, stave));
        return StaveStreamOf(score.context->m_aCursors[kInspect].m_pStave) + offset;
    }
    // Sets the bit of the stave node and none of its records, so a test can combine node marks and
    // record marks freely.
    void markStave(int system, int stave)
    {
        EXPECT_TRUE(score.SelectStave(kInspect, 0, 0, system, stave));
        score.context->m_aCursors[kInspect].m_pStave[0] |= kNodeSelected;
    }
    // Marks the system node alone; its staves and their records stay unmarked.
    void markSystem(int system)
    {
        EXPECT_TRUE(score.SelectStave(kInspect, 0, 0, system, 0));
        score.context->m_aCursors[kInspect].m_pSystem->m_abKept[0] |= kNodeSelected;
    }
};

// The write stamp of every stave block, in tree order.
std::vector<std::uint64_t> staveWriteStamps(ScoreContext& context)
{
    std::vector<std::uint64_t> stamps;
    ForEachStaveHandle(context, [&stamps](HBLOCK stave) {
        stamps.push_back(platform::BlockWriteStamp(stave));
    });
    return stamps;
}

// A marked system counts as a whole, so it has stems without any record being marked. In a marked
// stave the marks on the records decide: a text and a dynamic give false, a stem gives true. A
// marked stem in a stave whose node is unmarked is ignored.
TEST(SelectionMarks, SelectionHasStems)
{
    struct Row {
        const char* name;
        std::function<void(TwoSystems&)> mark;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"NothingMarked", [](TwoSystems&) {}, false},
        {"TextsAndDynamicsOnly",
         [](TwoSystems& t) {
             t.markStave(0, 0);
             t.record(0, 0, t.text)[5] |= kObjSelected;
             t.record(0, 0, t.dynamic)[5] |= kObjSelected;
         },
         false},
        {"MarkedSystemWithoutObjectMarks", [](TwoSystems& t) { t.markSystem(1); }, true},
        {"MarkedStemInMarkedStave",
         [](TwoSystems& t) {
             t.markStave(0, 0);
             // The chord's record takes 24 bytes and its first stem's record follows directly, so
             // chord + 24 is the stem. The mark belongs on the stem, not on the chord.
             t.record(0, 0, t.chord + 24)[5] |= kObjSelected;
         },
         true},
        {"MarkedStemInUnmarkedStave",
         [](TwoSystems& t) { t.record(0, 0, t.chord + 24)[5] |= kObjSelected; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoSystems t;
        // Cursor 0 stands in system 1, stave 1, away from the marks made in system 0, so a search
        // that moved it and did not restore it would show below.
        ASSERT_TRUE(t.score.SelectStave(0, 0, 0, 1, 1));
        row.mark(t);
        ResetCursor(t.score.context, kInspect);
        // Every refresh of the commands' states asks this: it only reads,
        // so the next undo snapshot finds every stave as it took it.
        const std::vector<std::uint64_t> stamps = staveWriteStamps(*t.score.context);
        EXPECT_EQ(SelectionHasStems(t.score.context), row.expected);
        EXPECT_EQ(staveWriteStamps(*t.score.context), stamps);
        EXPECT_EQ(GetSystemIndex(t.score.context, 0), 1);
        EXPECT_EQ(GetStaveIndex(t.score.context, 0), 1);
    }
}

// The widest kind of mark wins whatever the order in the score: a marked page beats a marked
// system on an earlier or a later page, and a system beats marked staff content that comes before
// it. Only systems and staff content yield an anchor point; the other kinds give -1, -1.
TEST(SelectionMarks, ClassifySelection)
{
    struct Row {
        const char* name;
        std::function<void(TestScore&)> mark;
        int kind;
        SPoint anchor;
    };
    auto markPage = [](TestScore& score, int page) {
        score.SelectStave(kInspect, 0, page, 0, 0);
        score.context->m_aCursors[kInspect].m_pPage->m_abKept[0] |= kNodeSelected;
    };
    auto markSystem = [](TestScore& score, int page, int system) {
        score.SelectStave(kInspect, 0, page, system, 0);
        score.context->m_aCursors[kInspect].m_pSystem->m_abKept[0] |= kNodeSelected;
    };
    // Staff content needs both marks: the one on the stave node and those on its records.
    auto markRecords = [](TestScore& score, int page, int system, int stave) {
        score.SelectStave(kInspect, 0, page, system, stave);
        std::uint8_t* block = score.context->m_aCursors[kInspect].m_pStave;
        block[0] |= kNodeSelected;
        MarkStaveObjects(block, true);
    };
    // The anchor of a system is its top left corner. With systems at y = 100 + 1000 s, marking
    // system 1 of page 0 and system 0 of page 1 gives 300, 1100; the later system would have given
    // 300, 100. For staff content x is 300 + the clef's left of 140 = 440, and y is the middle of
    // the staff, (1200 + 1240 + 1) >> 1 = 1220.
    const std::vector<Row> rows = {
        {"Nothing", [](TestScore&) {}, SK_NONE, {-1, -1}},
        {"PageThenSystemOnALaterPage",
         [&](TestScore& s) {
             markPage(s, 0);
             markSystem(s, 1, 1);
         },
         SK_PAGE,
         {-1, -1}},
        {"SystemOnAnEarlierPageThenPage",
         [&](TestScore& s) {
             markSystem(s, 0, 1);
             markPage(s, 1);
         },
         SK_PAGE,
         {-1, -1}},
        {"ScorePart",
         [](TestScore& s) {
             s.SelectStave(kInspect, 0, 0, 0, 0);
             s.context->m_aCursors[kInspect].m_pScorePart->m_bFlags |= kNodeSelected;
         },
         SK_SCORE_PART,
         {-1, -1}},
        {"FirstMarkedSystemGivesTheCorner",
         [&](TestScore& s) {
             markSystem(s, 0, 1);
             markSystem(s, 1, 0);
         },
         SK_SYSTEM,
         {300, 1100}},
        {"StaffContentOfTheFirstSystemHoldingAny",
         [&](TestScore& s) {
             markRecords(s, 0, 1, 1);
             markRecords(s, 1, 0, 0);
         },
         SK_STAFF_CONTENT,
         {300 + 140, (1200 + 1240 + 1) >> 1}},
        {"SystemWinsOverStaffContent",
         [&](TestScore& s) {
             markRecords(s, 0, 0, 0);
             markSystem(s, 1, 1);
         },
         SK_SYSTEM,
         {300, 1100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({1, 2, 2, 2});
        // System s of every page at y = 100 + 1000 s, staves 40 high 100 apart;
        // each stave's stream holds one clef at x 40 + 100 t (stave t).
        for (int p = 0; p < 2; ++p)
            for (int s = 0; s < 2; ++s)
                for (int t = 0; t < 2; ++t) {
                    ASSERT_TRUE(score.SelectStave(0, 0, p, s, t));
                    const std::int16_t top = static_cast<std::int16_t>(100 + 1000 * s + 100 * t);
                    score.context->m_aCursors[0].m_pSystem->m_rcSystem = {
                        300, static_cast<std::int16_t>(100 + 1000 * s), 2000,
                        static_cast<std::int16_t>(240 + 1000 * s)};
                    GetStaveHeader(score.context, 0)->m_rcStaff = {
                        300, top, 2000, static_cast<std::int16_t>(top + 40)};
                    StaveWriter(score.context, 0)
                        .Record(OT_CLEF, {static_cast<std::int16_t>(40 + 100 * t), 0,
                                          static_cast<std::int16_t>(60 + 100 * t), 40});
                }
        ASSERT_TRUE(score.SelectStave(0, 0, 1, 1, 1));
        row.mark(score);
        // Starts at 0, 0, a value no row expects, so the -1, -1 of the kinds without an anchor
        // must have been written by the call.
        SPoint anchor{0, 0};
        EXPECT_EQ(ClassifySelection(score.context, anchor), row.kind);
        EXPECT_EQ(anchor.x, row.anchor.x);
        EXPECT_EQ(anchor.y, row.anchor.y);
        // For staff content the work cursor is left on the stave the anchor was taken from, here
        // system 1, stave 1, the first one marked.
        if (row.kind == SK_STAFF_CONTENT) {
            EXPECT_EQ(GetSystemIndex(score.context, kWorkCursor), 1);
            EXPECT_EQ(GetStaveIndex(score.context, kWorkCursor), 1);
        }
    }
}

TEST(SelectionMarks, SystemNumbersRoundTripAndStopAtTheEnd)
{
    TestScore score({2, 2, 3, 1});
    // Numbers run on across pages and score parts, from 0 to 11 for two parts of two pages with
    // three systems each. Staves do not enter into the count.
    const int total = 2 * 2 * 3;
    for (int n = 0; n < total; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(GoToSystemNumber(score.context, n), 1);
        // Going to a system selects its first stave as well, so the cursor is at stave level on
        // return.
        EXPECT_EQ(GetCursorLevel(score.context, 0), SL_STAVE);
        EXPECT_EQ(GetStaveIndex(score.context, 0), 0);
        EXPECT_EQ(GetSystemNumber(score.context), n);
        EXPECT_EQ(GetSystemIndex(score.context, kWorkCursor), GetSystemIndex(score.context, 0));
    }
    // Back to the start first, so that the position checked after the failing call below is one
    // that call moved to, not one left over from the loop.
    ASSERT_EQ(GoToSystemNumber(score.context, 0), 1);
    EXPECT_EQ(GetScorePartIndex(score.context, 0), 0);
    EXPECT_EQ(GetPageIndex(score.context, 0), 0);
    EXPECT_EQ(GetSystemIndex(score.context, 0), 0);
    // The first number past the end, 12, returns 0 but does not put the cursor back: it ends in
    // the last part and on the last page. A caller that needs the old place must save it
    // beforehand.
    EXPECT_EQ(GoToSystemNumber(score.context, total), 0);
    EXPECT_EQ(GetScorePartIndex(score.context, 0), 1);
    EXPECT_EQ(GetPageIndex(score.context, 0), 1);
}

TEST(SelectionMarks, PathCopiesAndDescent)
{
    TestScore score({1, 2, 2, 2});
    ASSERT_TRUE(score.SelectStave(0, 0, 1, 1, 1));
    // The target cursor comes first and the source second; the work cursor takes over the path of
    // cursor 0.
    EXPECT_TRUE(SelectPathOfCursor(score.context, kWorkCursor, 0));
    EXPECT_EQ(GetStaveIndex(score.context, kWorkCursor), 1);
    EXPECT_EQ(GetPageIndex(score.context, kWorkCursor), 1);

    ResetCursor(score.context, 0);
    SelectScorePart(score.context, 0, 0);
    // The source now has just a score part selected, and a path that does not reach a stave is
    // reported as false.
    EXPECT_FALSE(SelectPathOfCursor(score.context, kWorkCursor, 0));
    // Descending fills in the missing levels with the first child of each, so from the score part
    // it arrives at page 0 and stave 0.
    DescendCursorToStave(score.context, 0);
    EXPECT_EQ(GetCursorLevel(score.context, 0), SL_STAVE);
    EXPECT_EQ(GetPageIndex(score.context, 0), 0);
    EXPECT_EQ(GetStaveIndex(score.context, 0), 0);
}

TEST(SelectionMarks, SelectStaveAtPoint)
{
    // Systems at 100..340 and 600..840 with staves 100..140, 300..340 and
    // 600..640, 800..840.
    struct Row {
        const char* name;
        int y;
        int system;
        int stave;
    };
    // A point between two staves goes to the nearer edge, and a tie goes to the lower stave. At y
    // = 220 the distances are 220 - 140 = 80 and 300 - 220 = 80, so stave 1 is taken. The same
    // holds between systems: 470 is 130 from both 340 and 600 and goes to system 1, while 400 is
    // 60 from 340 and stays with system 0. Points above or below everything take the first or last
    // stave.
    const std::vector<Row> rows = {
        {"AboveEverything", 10, 0, 0},
        {"InsideFirstStave", 120, 0, 0},
        {"GapNearerUpper", 200, 0, 0},
        {"GapEquallyFarTakesTheLower", 220, 0, 1},
        {"GapNearerLower", 250, 0, 1},
        {"GapAboveSecondNearerPrevious", 400, 0, 1},
        {"GapAboveSecondEquallyFar", 470, 1, 0},
        {"GapAboveSecondNearerIt", 550, 1, 0},
        {"LastStave", 820, 1, 1},
        {"BelowEverything", 3000, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({1, 1, 2, 2});
        for (int s = 0; s < 2; ++s)
            for (int t = 0; t < 2; ++t) {
                ASSERT_TRUE(score.SelectStave(0, 0, 0, s, t));
                // Gives staff tops of 100, 300, 600 and 800. The system's box ends at 340 + 500 s,
                // level with the bottom of its second staff, so the gap between the systems is
                // measured from the same edge for both.
                const int top = 100 + 500 * s + 200 * t;
                score.context->m_aCursors[0].m_pSystem->m_rcSystem = {
                    0, static_cast<std::int16_t>(100 + 500 * s), 2000,
                    static_cast<std::int16_t>(340 + 500 * s)};
                GetStaveHeader(score.context, 0)->m_rcStaff = {0, static_cast<std::int16_t>(top),
                                                               2000,
                                                               static_cast<std::int16_t>(top + 40)};
            }
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        EXPECT_EQ(SelectStaveAtPoint(score.context, {500, row.y}), 1);
        EXPECT_EQ(GetSystemIndex(score.context, 0), row.system);
        EXPECT_EQ(GetStaveIndex(score.context, 0), row.stave);
    }
}

// The result is 1 here too, although there is no stave to select and the cursor stays at the page.
// A caller that goes on to use the stave has to check the cursor's level, not the return value.
TEST(SelectionMarks, SelectStaveAtPointOnAPageWithoutSystems)
{
    TestScore score({1, 1, 0, 0});
    ResetCursor(score.context, 0);
    SelectScorePart(score.context, 0, 0);
    SelectPage(score.context, 0, 0);
    EXPECT_EQ(SelectStaveAtPoint(score.context, {0, 100}), 1);
    EXPECT_EQ(GetCursorLevel(score.context, 0), SL_PAGE);
}

} // namespace
