// System-wide barlines: inserted, changed and deleted in every stave at
// once with their MIDI events, and the clean-up that merges close barlines
// and aligns or reshapes a system's barlines.

#include "editops/system_barlines.h"
#include "editops/system_fixture.h"
#include "store/undo_hooks.h"
#include "support/recording_midi_link.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Xs = std::vector<int>;

// The (top, bottom) of the barline at stave-relative x in every stave.
std::vector<std::vector<int>> Extents(SystemOfStaves& s, int x)
{
    std::vector<std::vector<int>> extents;
    for (int i = 0; i < 4; ++i)
        for (int offset : s.Offsets(i, OT_BARL))
            if (GetObjectX(s.At(offset)) == x)
                extents.push_back(
                    {s.Object(offset)->m_rcBox.top, s.Object(offset)->m_rcBox.bottom});
    return extents;
}

} // namespace

TEST(SystemBarlines, InsertedInEveryStaveWithItsEvent)
{
    SystemOfStaves s;
    RecordingMidiLink link;
    s.Select(2);
    // The point is page (300, 420): 100 + 200 across, and 200 + 2 * 100 + 20 down, the middle of
    // stave 2.
    const int offset = InsertBarlineAt(s.context(), SystemOfStaves::Point(200, 2), kBarlineSingle);
    // The stave-begin record fills bytes 0..17 and the clef 18..35, so the barline starts at 36.
    EXPECT_EQ(offset, 36) << "after the stave-begin and clef records";
    // Has to come before the loop, where Xs() moves cursor 0 from stave to stave.
    EXPECT_EQ(GetStaveIndex(s.context(), 0), 2) << "the caller's stave";
    ASSERT_EQ(link.m_aEvents.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const VoiceEventRequest& request = link.m_aEvents[static_cast<std::size_t>(i)].request;
        EXPECT_EQ(request.m_nStave, i);
        EXPECT_EQ(request.m_nStaffId, i) << "the part the staff shows";
        EXPECT_EQ(request.m_nRecordOffset, 36);
        // Also puts cursor 0 on stave i, which the At(36) below depends on.
        EXPECT_EQ(s.Xs(i, OT_BARL), Xs{200});
        const auto* barline = reinterpret_cast<BarlineRecord*>(s.At(36));
        EXPECT_EQ(barline->m_wMidiHandle, 100 + i) << "the link's handle is kept";
        EXPECT_EQ(barline->m_bKind, kBarlineSingle);
        EXPECT_EQ(barline->m_nMeasure, 2) << "the measures are numbered again";
    }
    EXPECT_EQ(link.m_nBarMapRebuilds, 1);
    // Two refreshes in each of the four staves.
    EXPECT_EQ(link.m_aRefreshedMeasures.size(), 8u) << "the barline and its measure's start";
}

TEST(SystemBarlines, ReachIntoTheGapsAsTheStaffTableSays)
{
    // Stave 1 stops its barlines at its bottom, stave 2 at its top; a barline
    // at the system's start ignores them. The first stave reaches 20 up into
    // the system's gap above it, the last reaches nothing below.
    struct Row {
        const char* name;
        int x;
        std::vector<std::vector<int>> extents;
    };
    // Tops and bottoms count from each stave's own top. The system starts at y 180 and stave 0 at
    // 200, hence -20; a height of 40 and a gap of 60 give 100 downwards and -60 upwards. In the
    // system, stave 1 therefore ends at its own bottom, 40, and stave 2 starts at its own top, 0.
    // At the start the staves below the first begin at 0 and reach down only.
    const Row rows[] = {
        {"at the system's start", 2, {{-20, 100}, {0, 100}, {0, 100}, {0, 40}}},
        {"in the system", 200, {{-20, 100}, {-60, 40}, {0, 100}, {-60, 40}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemOfStaves s;
        // The table belongs to the system, so fetching it with cursor 0 on stave 0 serves the
        // entries of the other staves too.
        SystemStaffTable* table = GetStaffTable(s.context(), 0);
        table->m_aEntries[1].m_wGroupBits = kNotJoinedBelow;
        table->m_aEntries[2].m_wGroupBits = kNotJoinedAbove;
        ASSERT_GE(InsertBarlineAt(s.context(), SystemOfStaves::Point(row.x), kBarlineSingle), 0);
        EXPECT_EQ(Extents(s, row.x), row.extents);
    }
}

TEST(SystemBarlines, RefusedWhereAStaveCannotTakeIt)
{
    struct Row {
        const char* name;
        // Run on a new system before the snapshot, so the bytes it changes count as the state to
        // be kept.
        std::function<void(SystemOfStaves&)> spoil;
        SPoint point;
    };
    // The system's rectangle ends at y 560, so 570 is below it. The other two rows spoil stave 3,
    // the last one, so an insertion that wrote to staves 0..2 before finding the obstacle would
    // show in their bytes.
    const Row rows[] = {
        {"outside the system", [](SystemOfStaves&) {}, {150, 570}},
        {"a stave ending before x",
         [](SystemOfStaves& s) {
             s.Select(3);
             // Moves the stave's end record to 150, so the barline at 200 would stand beyond it.
             s.Object(GetStaveHeader(s.context(), 0)->m_nLastObject)->m_rcBox = {150, 0, 151, 40};
         },
         SystemOfStaves::Point(200)},
        {"a stave at its size limit",
         [](SystemOfStaves& s) {
             s.Select(3);
             // Fills the stave with records of 18 bytes until it has its full size and fewer than
             // 18 bytes free, or until NewObject gives nothing more.
             while (GetStaveHeader(s.context(), 0)->m_nSize < kMaxStaveSize ||
                    GetStaveHeader(s.context(), 0)->m_nFree >= 18) {
                 GoToObject(s.context(), 0, GetStaveHeader(s.context(), 0)->m_nLastObject);
                 if (NewObject(s.context(), 0, 18, OT_DYNS) == nullptr)
                     break;
             }
         },
         SystemOfStaves::Point(200)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemOfStaves s;
        row.spoil(s);
        RecordingMidiLink link;
        std::vector<std::vector<std::uint8_t>> before;
        for (int i = 0; i < 4; ++i)
            before.push_back(s.Stream(i));
        // Stream() left cursor 0 on stave 3; the insertion is to start from stave 0.
        s.Select(0);
        EXPECT_EQ(InsertBarlineAt(s.context(), row.point, kBarlineSingle), -1);
        // All or nothing: the staves that could have taken the barline must be byte for byte the
        // same as well.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.Stream(i), before[static_cast<std::size_t>(i)]) << "stave " << i;
        EXPECT_TRUE(link.m_aEvents.empty());
    }
}

TEST(SystemBarlines, ChangedKindsPassTheirRepeatFlags)
{
    struct Row {
        const char* name;
        int kind;
        bool start;
        bool end;
    };
    const Row rows[] = {
        {"right repeat", kBarlineRightRepeat, false, true},
        {"double repeat", kBarlineDoubleRepeat, true, true},
        {"left repeat", kBarlineLeftRepeat, true, false},
        {"double barline", kBarlineDouble, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemOfStaves s;
        RecordingMidiLink link;
        ASSERT_EQ(InsertBarlineAt(s.context(), SystemOfStaves::Point(200), kBarlineSingle), 36);
        s.Select(1);
        // Only stave 1 gets this byte. Its low half is 2 and its high half 3, the two numbers the
        // request for that stave must carry at the end of the row.
        reinterpret_cast<BarlineRecord*>(s.At(36))->m_bRepeats = 0x32;
        s.Select(1);
        // The point is one unit right of the barline and in stave 1, so the hit need not be exact
        // nor in the first stave.
        EXPECT_EQ(ChangeBarlineAt(s.context(), SystemOfStaves::Point(201, 1), row.kind), 36);
        ASSERT_EQ(link.m_aFlagChanges.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const auto& [request, handle] = link.m_aFlagChanges[static_cast<std::size_t>(i)];
            EXPECT_EQ(request.m_bRepeatStart, row.start);
            EXPECT_EQ(request.m_bRepeatEnd, row.end);
            // The handle given at insertion comes back, so the change goes to the event already
            // there.
            EXPECT_EQ(handle, 100 + i);
            EXPECT_EQ(request.m_nStave, i);
            EXPECT_EQ(request.m_nStaffId, i) << "the part the staff shows";
            EXPECT_EQ(reinterpret_cast<BarlineRecord*>(s.At(36))->m_bKind, row.kind);
        }
        EXPECT_EQ(link.m_aFlagChanges[1].first.m_bRepeatLow, 2);
        EXPECT_EQ(link.m_aFlagChanges[1].first.m_bRepeatHigh, 3);
    }
}

TEST(SystemBarlines, DeletedFromEveryStaveOrNone)
{
    SystemOfStaves s;
    RecordingMidiLink link;
    ASSERT_EQ(InsertBarlineAt(s.context(), SystemOfStaves::Point(200), kBarlineSingle), 36);
    // Written straight into staves 0..2, leaving stave 3 without a barline at 300 for the refusal
    // below.
    for (int i = 0; i < 3; ++i)
        s.Barline(i, 300);
    std::vector<std::vector<std::uint8_t>> before;
    for (int i = 0; i < 4; ++i)
        before.push_back(s.Stream(i));
    s.Select(0);
    EXPECT_EQ(DeleteBarlineAt(s.context(), SystemOfStaves::Point(300)), -1)
        << "the last stave has none at 300";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.Stream(i), before[static_cast<std::size_t>(i)]) << "stave " << i;
    // The refusal must come before any event is deleted, not only before the records change.
    EXPECT_TRUE(link.m_aDeletedEvents.empty());

    s.Select(0);
    EXPECT_EQ(DeleteBarlineAt(s.context(), SystemOfStaves::Point(200)), 36)
        << "cursor 0 on the object after it";
    ASSERT_EQ(link.m_aDeletedEvents.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(link.m_aDeletedEvents[static_cast<std::size_t>(i)].handle, 100 + i);
        EXPECT_EQ(link.m_aDeletedEvents[static_cast<std::size_t>(i)].stave, i);
        // The barlines at 300 outlast the deletion at 200; stave 3 never had one and ends up
        // empty.
        EXPECT_EQ(s.Xs(i, OT_BARL), i < 3 ? Xs{300} : Xs{});
    }
}

TEST(SystemBarlines, CloseBarlinesBecomeOne)
{
    struct Row {
        const char* name;
        int second;
        Xs left;
    };
    // The limit lies between the rows: 207 - 200 = 7 is close enough to merge, 208 - 200 = 8 is
    // not.
    const Row rows[] = {
        {"7 units apart", 207, {200}},
        {"8 units apart", 208, {200, 208}},
    };
    for (const Row& row : rows) {
        // Both modes must agree on the limit, so each row runs twice, each time on a new system.
        for (const bool relayout : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (relayout ? ", relayout" : ", merge"));
            SystemOfStaves s;
            ASSERT_GE(InsertBarlineAt(s.context(), SystemOfStaves::Point(200), kBarlineSingle), 0);
            ASSERT_GE(
                InsertBarlineAt(s.context(), SystemOfStaves::Point(row.second), kBarlineSingle), 0);
            s.Select(1);
            // 0 says that the clean-up ran, not how many barlines went: the row where nothing is
            // merged returns it too.
            EXPECT_EQ(MergeCloseBarlines(s.context(), relayout), 0);
            EXPECT_EQ(GetStaveIndex(s.context(), 0), 1);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(s.Xs(i, OT_BARL), row.left) << "stave " << i;
        }
    }
}

TEST(SystemBarlines, APairThatCannotBeMergedIsPassedOver)
{
    // The second barline stands in the first stave only, so deleting it
    // system-wide is refused: the clean-up must still end.
    SystemOfStaves s;
    ASSERT_GE(InsertBarlineAt(s.context(), SystemOfStaves::Point(200), kBarlineSingle), 0);
    // 5 units from the barline at 200, so the pair counts as close and its deletion is tried.
    s.Barline(0, 205);
    s.Select(0);
    EXPECT_EQ(MergeCloseBarlines(s.context(), true), 0);
    EXPECT_EQ(s.Xs(0, OT_BARL), (Xs{200, 205}));
    EXPECT_EQ(s.Xs(3, OT_BARL), Xs{200});
}

TEST(SystemBarlines, MergeModeAlignsEachPassOnTheFirstStave)
{
    SystemOfStaves s;
    RecordingMidiLink link;
    // Each x is within 3 of the first stave's 200, on either side, so the four count as one
    // barline and are set to 200.
    const int xs[] = {200, 203, 198, 201};
    for (int i = 0; i < 4; ++i)
        s.Barline(i, xs[i], i == 0 ? kBarlineRightRepeat : kBarlineSingle);
    s.Select(0);
    // Offset 36 is the first stave's barline, right after the clef. Only this one gets the repeat
    // values, so finding them in the other staves shows that the merged barline takes them from
    // the first.
    reinterpret_cast<BarlineRecord*>(s.At(36))->m_bRepeats = 0x21;
    reinterpret_cast<BarlineRecord*>(s.At(36))->m_bRepeatValue = 7;
    EXPECT_EQ(MergeCloseBarlines(s.context(), false), 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.Xs(i, OT_BARL), Xs{200});
        // Offsets() is evaluated before At() reads the stream, so cursor 0 is on stave i by then.
        const auto* barline = reinterpret_cast<BarlineRecord*>(s.At(s.Offsets(i, OT_BARL)[0]));
        EXPECT_EQ(barline->m_bKind, kBarlineRightRepeat);
        EXPECT_EQ(barline->m_bRepeats, 0x21);
        EXPECT_EQ(barline->m_bRepeatValue, 7);
    }
    EXPECT_EQ(link.m_aDeletedEvents.size(), 4u) << "the old barlines' events go";
    EXPECT_EQ(link.m_aEvents.size(), 4u) << "the merged barline's are made";
}

TEST(SystemBarlines, MergeModeEndsWhenRecordsShareTheBarlinesX)
{
    // Each stave holds two barlines at one x, each after a chord at that x
    // (the pair cannot be deleted as close: the chord stands under the
    // point). A merged barline goes in before the chord, and a later pass
    // took it again, merging without end; now the second of the pair stays
    // as it is and the passes go on to the next x.
    SystemOfStaves s;
    for (int i = 0; i < 4; ++i) {
        s.Select(i);
        // Gives the order chord, barline, chord, barline, with the four records at x 200.
        for (int bar = 0; bar < 2; ++bar) {
            s.Writer().Record(OT_VRTE, SystemOfStaves::Box(200, 200));
            s.Writer().Record(OT_BARL, SystemOfStaves::Box(200, 200));
        }
        // Something to the right of the pair, so that the passes have a next x to go on to.
        s.Barline(i, 300);
    }
    s.Select(0);
    EXPECT_EQ(MergeCloseBarlines(s.context(), false), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.Xs(i, OT_BARL), (Xs{200, 200, 300})) << "stave " << i;
}

TEST(SystemBarlines, MergeModeLeavesBarlinesThatCannotBeReplaced)
{
    // Stave 3 ends at 150, left of the first stave's barline at 200: the
    // merged barline could not go in, so the pass keeps its barlines.
    SystemOfStaves s;
    // Barlines at 200, 201 and 202. A merge would set them to 200, so the different values show
    // that they were left alone.
    for (int i = 0; i < 3; ++i)
        s.Barline(i, 200 + i);
    s.Select(3);
    // The end record's box now starts at 150, which makes stave 3 too short for a barline at 200.
    s.Object(GetStaveHeader(s.context(), 0)->m_nLastObject)->m_rcBox = {150, 0, 151, 40};
    s.Select(0);
    EXPECT_EQ(MergeCloseBarlines(s.context(), false), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.Xs(i, OT_BARL), Xs{200 + i}) << "stave " << i;
}

TEST(SystemBarlines, RelayoutReshapesEveryBarline)
{
    SystemOfStaves s;
    for (int i = 0; i < 4; ++i) {
        s.Barline(i, 200);
        s.Barline(i, 300);
    }
    // The barlines were written with boxes 0..40 before these bits are set, so the new extents can
    // only come from the relayout reading the table. At 100 units apart none of them merge.
    SystemStaffTable* table = GetStaffTable(s.context(), 0);
    table->m_aEntries[1].m_wGroupBits = kNotJoinedBelow;
    table->m_aEntries[2].m_wGroupBits = kNotJoinedAbove;
    s.Select(0);
    EXPECT_EQ(MergeCloseBarlines(s.context(), true), 0);
    // The same extents as for a barline inserted in the system, so both ways of making one must
    // follow the same rules.
    const std::vector<std::vector<int>> expected = {{-20, 100}, {-60, 40}, {0, 100}, {-60, 40}};
    EXPECT_EQ(Extents(s, 200), expected);
    EXPECT_EQ(Extents(s, 300), expected);
}

TEST(SystemBarlines, MergeInAScopeNumbersTheMeasures)
{
    SystemOfStaves s;
    for (int i = 0; i < 4; ++i) {
        s.Barline(i, 200);
        s.Barline(i, 205);
    }
    s.Select(2);
    // Unlike MergeCloseBarlines, this call takes a level to cover and also numbers the measures.
    // The fixture's Barline() sets no number, so the 2 below comes from here.
    EXPECT_EQ(MergeCloseBarlinesIn(s.context(), SL_SCORE, true), 0);
    EXPECT_EQ(GetStaveIndex(s.context(), 0), 2) << "cursor 0 is put back";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(s.Xs(i, OT_BARL), Xs{200});
        EXPECT_EQ(reinterpret_cast<BarlineRecord*>(s.At(s.Offsets(i, OT_BARL)[0]))->m_nMeasure, 2);
    }
    // Left to the end because the checks above need the cursor. Without a selected system the
    // result is -1, not 0.
    ResetCursor(s.context(), 0);
    EXPECT_EQ(MergeCloseBarlines(s.context(), true), -1) << "no system selected";
}

TEST(SystemBarlines, MergeInAScopeNumbersTheMeasuresAndTheBarMapOnce)
{
    // Over a scope the barlines go in and out without renumbering the part
    // each time (quadratic in its barlines): the part is numbered once and
    // the MIDI bar map rebuilt once afterwards; the measures each barline
    // touches are still refreshed in the MIDI as they change.
    SystemOfStaves s;
    RecordingMidiLink link;
    // The first barlines are uneven across the staves and need aligning, while 300 and 302 are a
    // close pair within each stave, so one call has both kinds of work to do.
    const int xs[] = {200, 203, 198, 201};
    for (int i = 0; i < 4; ++i) {
        s.Barline(i, xs[i]);
        s.Barline(i, 300);
        s.Barline(i, 302);
    }
    s.Select(1);
    EXPECT_EQ(MergeCloseBarlinesIn(s.context(), SL_SCORE, false), 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(s.Xs(i, OT_BARL), (Xs{200, 302})) << "the later of a close pair goes";
        const std::vector<int> offsets = s.Offsets(i, OT_BARL);
        // The barlines left count on from 2: the one at 200 gets 2 and the one at 302 gets 3.
        EXPECT_EQ(reinterpret_cast<BarlineRecord*>(s.At(offsets[0]))->m_nMeasure, 2);
        EXPECT_EQ(reinterpret_cast<BarlineRecord*>(s.At(offsets[1]))->m_nMeasure, 3);
    }
    EXPECT_FALSE(link.m_aRefreshedMeasures.empty());
    // Several barlines change in four staves, yet the count is 1; a rebuild for each change would
    // raise it.
    EXPECT_EQ(link.m_nBarMapRebuilds, 1);
}

TEST(SystemBarlines, UndoHooksMergeAndNumber)
{
    // The start-up installs the editing operations' hooks for undo.
    IUndoHooks* hooks = GetUndoHooks();
    ASSERT_NE(hooks, nullptr);
    SystemOfStaves s;
    for (int i = 0; i < 4; ++i) {
        s.Barline(i, 200);
        s.Barline(i, 205);
        s.Barline(i, 300);
    }
    s.Select(0);
    hooks->MergeCloseBarlines(s.context(), true);
    // Numbering follows the merge: with 205 gone, the barline at 300 is the second and gets 3.
    // Numbered before the merge it would be the third and get 4.
    hooks->RenumberMeasures(s.context());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(s.Xs(i, OT_BARL), (Xs{200, 300}));
        const std::vector<int> offsets = s.Offsets(i, OT_BARL);
        EXPECT_EQ(reinterpret_cast<BarlineRecord*>(s.At(offsets[1]))->m_nMeasure, 3);
    }
}

TEST(SystemBarlines, MergeScopes)
{
    // Two systems of one stave, each with barlines at 200 and 205; cursor 0
    // stands in the second system.
    struct Row {
        const char* name;
        int level;
        std::vector<std::size_t> counts; // barlines left in systems 0 and 1
    };
    // Cursor 0 is in system 1, so the first row leaves both barlines of system 0. The score has a
    // single part, so the other two levels cover the same systems.
    const Row rows[] = {
        {"the current system", SL_SYSTEM, {2, 1}},
        {"the current score part", SL_SCOREPART, {1, 1}},
        {"every score part", SL_SCORE, {1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score(ScoreShape{1, 1, 2, 1});
        GiveStaffTables(score, 1);
        // A global, so it is kept and put back at the end of the row; SystemOfStaves does the same
        // in its constructor and destructor, but this test builds on a plain TestScore.
        const std::int16_t savedResUnit = g_nResUnit;
        g_nResUnit = 4;
        // Ends with system 1 selected, which is where cursor 0 has to be for the merge below.
        for (int system = 0; system < 2; ++system) {
            ASSERT_TRUE(score.SelectStave(0, 0, 0, system, 0));
            GetStaveHeader(score.context, 0)->m_rcStaff = {100, 200, 500, 240};
            score.context->m_aCursors[0].m_pSystem->m_rcSystem = {100, 180, 500, 260};
            auto* stream = GetObjectStream(score.context, 0);
            // The stave-begin record is at offset 0 and the end record at 18. Their boxes put the
            // end at 399 on a stave 400 wide, well right of the barlines at 200 and 205.
            reinterpret_cast<VovObject*>(stream)->m_rcBox = {-9, 0, -8, 40};
            reinterpret_cast<VovObject*>(stream + 18)->m_rcBox = {399, 0, 400, 40};
            reinterpret_cast<VovObject*>(stream + 18)->m_nAnchorDx = 0;
            StaveWriter writer(score.context, 0);
            for (int x : {200, 205})
                reinterpret_cast<BarlineRecord*>(writer.At(writer.Barline(x)))->m_bKind =
                    kBarlineSingle;
        }
        EXPECT_EQ(MergeCloseBarlinesIn(score.context, row.level, true), 0);
        // Checked before the loop below selects the systems again.
        EXPECT_EQ(GetSystemIndex(score.context, 0), 1) << "cursor 0 is put back";
        for (int system = 0; system < 2; ++system) {
            ASSERT_TRUE(score.SelectStave(0, 0, 0, system, 0));
            std::size_t barlines = 0;
            for (std::uint8_t* object = FirstObject(score.context, 0); object != nullptr;
                 object = NextObject(score.context, 0))
                barlines += GetObjectType(object) == OT_BARL ? 1 : 0;
            EXPECT_EQ(barlines, row.counts[static_cast<std::size_t>(system)])
                << "system " << system;
        }
        g_nResUnit = savedResUnit;
    }
}
