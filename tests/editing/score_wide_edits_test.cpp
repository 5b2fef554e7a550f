// The score-wide passes: the velocity commands over every note, the unify
// check over the systems' signatures, and a stem's duration as a fraction.

#include "notation_tools/score_wide_edits.h"
#include "store/records/record_view.h"
#include "support/score_fixture.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/commands/score_wide_commands.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A stave holding one single-note chord per velocity pair. `store` stands before `score` because
// the score is built from the store's header and context, and members are made in the order of
// their declaration.
struct Notes {
    TestScore store;
    CScore score{store.header, store.context};
    std::vector<int> heads;

    // Each pair is the copy byte first, then the velocity. Checks here are EXPECT, since a
    // constructor can't use the ASSERT forms, which return from the function.
    explicit Notes(const std::vector<std::pair<int, int>>& velocities)
    {
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        StaveWriter w(store.context, 0);
        int x = 100;
        for (const auto& [copy, velocity] : velocities) {
            // The writer gives the chord's offset. The chord record takes 24 bytes and its stem
            // 36, so the note head of a one-note chord stands 60 bytes after it.
            const int head = w.Chord(x, {StemWithNotes({132})}) + 24 + 36;
            NoteView(w.At(head)).m_bVelocityCopy = static_cast<std::uint8_t>(copy);
            NoteView(w.At(head)).m_bVelocity = static_cast<std::uint8_t>(velocity);
            heads.push_back(head);
            x += 100;
        }
    }
    // Reads the bytes back as copy, velocity, copy, velocity in the order the notes were written.
    // It selects the first stave again, so the result doesn't rest on where a pass left the
    // cursor.
    std::vector<int> Velocities()
    {
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        std::vector<int> out;
        for (int head : heads) {
            const NoteRecord& note = NoteView(GetObjectStream(store.context, 0) + head);
            out.push_back(note.m_bVelocityCopy);
            out.push_back(note.m_bVelocity);
        }
        return out;
    }
};

TEST(Velocities, NormalizeMovesTowardTheMiddleTruncatingTowardZero)
{
    Notes n({{40, 40}, {120, 120}});
    // The half is added to the signed step, and the step is what gets cut: 0.2 * 40 + 0.5 = 8.5
    // becomes 8, but 0.2 * -40 + 0.5 = -7.5 becomes -7. That is why 120 ends at 113 and not at
    // 112.
    EXPECT_EQ(NormalizeVelocities(n.score, 0.2), 1);
    // m = 80: 40 + 8.5 -> 48, 120 - 7.5 -> 113; the first byte is left.
    EXPECT_EQ(n.Velocities(), (std::vector<int>{40, 48, 120, 113}));
}

TEST(Velocities, NormalizeRefusesFractionsOutsideTheOpenRangeAndEqualVelocities)
{
    // Both ends of the range, 0 and 1, are refused as well as values beyond them. The notes are
    // built afresh for each fraction, so one row can't hide a change made by another.
    for (double fraction : {0.0, 1.0, -0.5, 1.5}) {
        Notes n({{40, 40}, {120, 120}});
        EXPECT_EQ(NormalizeVelocities(n.score, fraction), 0) << fraction;
        EXPECT_EQ(n.Velocities(), (std::vector<int>{40, 40, 120, 120}));
    }
    // 0.6 is a fraction inside the range, so the 0 can come just from the velocities being equal.
    Notes same({{70, 70}, {70, 70}});
    EXPECT_EQ(NormalizeVelocities(same.score, 0.6), 0);
}

TEST(Velocities, ResetSetsBothBytesAndReportsWhetherAnythingChanged)
{
    // The second note differs in its velocity alone and the third in its copy alone, so a reset
    // that looked at one byte would miss one of them.
    Notes n({{85, 85}, {85, 20}, {100, 85}});
    EXPECT_EQ(ResetVelocities(n.score), 1);
    // Round brackets matter here: they make six values of 85, where braces would make the two
    // values 6 and 85.
    EXPECT_EQ(n.Velocities(), (std::vector<int>(6, 85)));
    Notes all({{85, 85}, {85, 85}});
    EXPECT_EQ(ResetVelocities(all.score), 0) << "nothing to reset";
    Notes none({});
    EXPECT_EQ(ResetVelocities(none.score), 0) << "no notes";
}

// ---- Unify check ---------------------------------------------------------------------------

struct UnifyRow {
    const char* name;
    int timeSignatureSystem; // -1: none
    bool needs;
};

TEST(NeedsUnifying, AcceptsOnlyATimeSignatureAtTheVeryStart)
{
    const UnifyRow rows[] = {
        {"at the start", 0, false},
        {"at the third system", 2, true},
        {"none", -1, false},
    };
    for (const UnifyRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore store(ScoreShape{.systems = 3, .staves = 2});
        GiveStaffTables(store, 2);
        CScore score(store.header, store.context);
        for (int system = 0; system < 3; ++system)
            for (int stave = 0; stave < 2; ++stave) {
                ASSERT_TRUE(store.SelectStave(0, 0, 0, system, stave));
                StaveWriter w(store.context, 0);
                // The signature goes in before the barlines and on both staves of its system, so
                // for system 0 it is the first thing written on the staves.
                if (system == row.timeSignatureSystem)
                    w.Record(OT_TMSG);
                w.Barline(500);
                w.Barline(900);
            }
        EXPECT_EQ(NeedsUnifying(score), row.needs);
    }
}

TEST(NeedsUnifying, AStaffOfAPartPastTheTableIsPassedOver)
{
    TestScore store(ScoreShape{.systems = 2});
    GiveStaffTables(store, 1);
    CScore score(store.header, store.context);
    for (int system = 0; system < 2; ++system) {
        ASSERT_TRUE(store.SelectStave(0, 0, 0, system, 0));
        const int key = StaveWriter(store.context, 0).Record(OT_KYSG);
        // The two systems get counts 1 and 2, which makes their keys differ within the one part.
        KeySignatureView(GetObjectStream(store.context, 0) + key).m_bCount =
            static_cast<std::uint8_t>(system + 1);
    }
    EXPECT_TRUE(NeedsUnifying(score)) << "two keys in one part";
    ASSERT_TRUE(store.SelectStave(0, 0, 0, 1, 0));
    ScoreCursor* cursor = GetScoreCursor(store.context, 0);
    // The system gets a table of its own, filled from the master, and then just the part byte of
    // its one stave is changed. System 0 keeps its part, so a single key is left to compare and
    // the answer turns to false.
    cursor->m_pSystem->m_StaffTable = cursor->m_pScorePart->m_Master;
    cursor->m_pSystem->m_StaffTable.m_aEntries[0].m_bPart = 36;
    EXPECT_FALSE(NeedsUnifying(score)) << "part byte 36 is no part";
}

// ---- Stem durations ------------------------------------------------------------------------

struct DurationRow {
    const char* name;
    int value;
    int dots;
    // 0 makes the stem a rest.
    int heads;
    std::vector<int> tuplet; // first, second; empty: none
    // The fraction is compared as it comes, not reduced: 6/24 and 12/4 are expected in that form.
    int num;
    int den;
};

TEST(StemDuration, FractionsOfAWholeNote)
{
    // The first row works out as 1/4, with a dot 3/8, times 2/3 for the triplet: 6/24. Two dots on
    // a half give 1/2 * 7/4 = 7/8. The rest of 4 measures is 4 * 3/4 = 12/4.
    const DurationRow rows[] = {
        {"dotted quarter in a triplet", 4, 1, 1, {3, 2}, 6, 24},
        {"whole rest in 3/4", 2, 0, 0, {}, 3, 4},
        {"whole note", 2, 0, 1, {}, 1, 1},
        {"double whole", 1, 0, 1, {}, 2, 1},
        {"two dots on a half", 3, 2, 1, {}, 7, 8},
        {"multi-measure rest of 4", 0x84, 0, 0, {}, 12, 4},
        {"tuplet number 0 passed over", 4, 0, 1, {0, 2}, 1, 4},
        {"code 0 counts as a quarter", 0, 0, 1, {}, 1, 4},
        {"code 12 counts as a quarter", 12, 0, 1, {}, 1, 4},
    };
    for (const DurationRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore store;
        ASSERT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        CScore score(store.header, store.context);
        StaveWriter w(store.context, 0);
        // With 0 heads the vector is empty and the plan has no notes. Round brackets are needed,
        // as braces would list the two numbers as notes.
        StemPlan plan = StemWithNotes(std::vector<int>(row.heads, 132));
        plan.value = static_cast<std::uint8_t>(row.value);
        const int stem = w.Chord(100, {plan}) + 24;
        StemView(w.At(stem)).m_bDots = static_cast<std::uint8_t>(row.dots);
        if (!row.tuplet.empty()) {
            w.Record(OT_BEAM);
            TupletRecord& tuplet = RecordView<TupletRecord>(w.At(w.Record(OT_TUPL)));
            tuplet.m_abRatio[0] = static_cast<std::uint8_t>(row.tuplet[0]);
            tuplet.m_abRatio[1] = static_cast<std::uint8_t>(row.tuplet[1]);
        }
        // The last two arguments are the 3/4 measure. It counts for the rests: value 2 without
        // heads fills the measure and gives 3/4, while the same value with a head stays 1/1.
        const StemDuration d = GetStemDuration(score, 0, stem, 3, 4);
        EXPECT_EQ(d.m_nNum, row.num);
        EXPECT_EQ(d.m_nDen, row.den);
    }
}

} // namespace

namespace
{

// ---- Stem marks ----------------------------------------------------------------------------

TEST(ToggleStemMark, MarksTheStemAndItsChordAndKeepsTheNodeBitsInStep)
{
    TestScore store;
    ASSERT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
    CScore score(store.header, store.context);
    // The points clicked below are on the page, so the staff's origin is added: 405, 210 is 305,
    // 10 within the stave, on the chord written at 300.
    GetStaveHeader(store.context, 0)->m_rcStaff = {100, 200, 2300, 600};
    StaveWriter w(store.context, 0);
    const int chord = w.Chord(300, {StemWithNotes({132})});
    const int other = w.Chord(600, {StemWithNotes({132})});
    ScoreCursor* cursor = GetScoreCursor(store.context, 0);
    // Gathers the flag at each level, from chord and stem up to stave, system and page, so that
    // one comparison shows whether they agree. The records are looked up anew at each call.
    const auto bits = [&] {
        return std::vector<int>{RecordHeaderOf(w.At(chord)).m_bFlags & kObjSelected,
                                RecordHeaderOf(w.At(chord + 24)).m_bFlags & kObjSelected,
                                cursor->m_pStave[0] & kNodeSelected,
                                cursor->m_pSystem->m_abKept[0] & kHoldsSelection,
                                cursor->m_pPage->m_abKept[0] & kHoldsSelection};
    };
    bool marked = false;
    EXPECT_EQ(ToggleStemMark(score, {1500, 210}, marked), -1) << "no stem there";
    EXPECT_EQ(bits(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(ToggleStemMark(score, {405, 210}, marked), chord + 24);
    EXPECT_TRUE(marked);
    EXPECT_EQ(bits(), (std::vector<int>{1, 1, kNodeSelected, kHoldsSelection, kHoldsSelection}));
    EXPECT_EQ(ToggleStemMark(score, {705, 210}, marked), other + 24);
    // The second click on the first stem clears its own two bits. The stave, system and page bits
    // must stay, because they stand for what is marked anywhere below them, and the stem at 600
    // still is.
    EXPECT_EQ(ToggleStemMark(score, {405, 210}, marked), chord + 24);
    EXPECT_FALSE(marked);
    EXPECT_EQ(bits(), (std::vector<int>{0, 0, kNodeSelected, kHoldsSelection, kHoldsSelection}))
        << "another stem is still marked";
    EXPECT_EQ(ToggleStemMark(score, {705, 210}, marked), other + 24);
    EXPECT_EQ(bits(), (std::vector<int>{0, 0, 0, 0, 0})) << "the last mark cleared";
}

TEST(GetRecordPageRect, MovesTheBoxByTheStavesOriginAndRefusesBoxlessRecords)
{
    TestScore store;
    ASSERT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
    CScore score(store.header, store.context);
    GetStaveHeader(store.context, 0)->m_rcStaff = {100, 200, 2300, 600};
    StaveWriter w(store.context, 0);
    StemPlan down = StemWithNotes({132}, 0, kStemDown);
    // The stem's box differs from its chord's in top and bottom, so a result taken from the wrong
    // record would show.
    down.box = {300, 15, 312, 95};
    const int chord = w.Chord(300, {down});
    const int stem = chord + 24;
    const int head = stem + 36;
    struct Row {
        const char* name;
        int position;
        int result;
        std::vector<int> edges; // left, top, right, bottom afterwards
    };
    // The stave's origin 100, 200 is added to both corners: the stem's 300, 15, 312, 95 becomes
    // 400, 215, 412, 295. The refused rows expect the -1 values back, which means that a refusal
    // leaves the caller's rectangle as it was.
    const std::vector<Row> rows = {
        {"the stem", stem, 1, {400, 215, 412, 295}},
        {"the chord", chord, 1, {400, 200, 412, 240}},
        {"a note head has no box", head, 0, {-1, -1, -1, -1}},
        {"beyond the stream", 60000, 0, {-1, -1, -1, -1}},
    };
    for (const Row& row : rows) {
        LRect out{-1, -1, -1, -1};
        EXPECT_EQ(GetRecordPageRect(score, row.position, out), row.result) << row.name;
        EXPECT_EQ((std::vector<int>{out.left, out.top, out.right, out.bottom}), row.edges)
            << row.name;
    }
}

} // namespace
