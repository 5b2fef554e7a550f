// Measure events: their order and keys in a track, moves, neighbours, passes,
// the repeat structure they give the measure table, and the page limit.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/edit_command.h"
#include "midi/sequence/measure_event.h"
#include "midi/sequence/measure_table.h"
#include "midi_test_support.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

class MeasureEventTest : public ::testing::Test, protected MidiFixture
{
protected:
    CVoiceEvent* AddMeasure(std::int32_t tick, int page, int system, int staff = 0)
    {
        CVoiceEvent measure;
        const std::uint8_t key[4] = {0, static_cast<std::uint8_t>(page),
                                     static_cast<std::uint8_t>(system),
                                     static_cast<std::uint8_t>(staff)};
        measure.SetPositionKey(key);
        measure.SetTimeOffset(tick);
        return AsMeasureEvent(m_pTrack->EventAt(measure.InsertVoiceOrdered(m_ctx, *m_pTrack)));
    }
    CMidiEvent* AddControl(std::int32_t tick)
    {
        CControlEvent event(0, 7, 1);
        event.SetTimeOffset(tick);
        return m_pTrack->EventAt(event.InsertVoiceOrdered(m_ctx, *m_pTrack));
    }
    static std::int32_t Key(int page, int system, int ordinal)
    {
        return page << 16 | system << 8 | ordinal;
    }
};

TEST_F(MeasureEventTest, OrdinalsCountTheMeasuresOfASystem)
{
    CVoiceEvent* first = AddMeasure(0, 0, 0);
    CVoiceEvent* second = AddMeasure(384, 0, 0);
    CVoiceEvent* third = AddMeasure(768, 0, 0);
    CVoiceEvent* next = AddMeasure(1152, 0, 1);
    EXPECT_EQ(m_pTrack->GetVoiceEventKey(first->GetHandle(0)), Key(0, 0, 1));
    EXPECT_EQ(m_pTrack->GetVoiceEventKey(third->GetHandle(0)), Key(0, 0, 3));
    EXPECT_EQ(m_pTrack->GetVoiceEventKey(next->GetHandle(0)), Key(0, 1, 1));
    EXPECT_EQ(m_pTrack->FindVoiceEventByKey(Key(0, 0, 2)), second->GetHandle(0));
    EXPECT_EQ(m_pTrack->FindVoiceEventByKey(Key(0, 0, 4)), 0);
    EXPECT_EQ(m_pTrack->FindVoiceEventByKey(Key(0, 0, 0)), 0);
    EXPECT_EQ(m_pTrack->FindVoiceEventByKey(-1), 0xFFFF);
    EXPECT_EQ(m_pTrack->FindVoiceEventAtOrAfter(Key(0, 0, 3)), third->GetHandle(0));
    EXPECT_EQ(m_pTrack->CountVoiceEventsInSystem(Key(0, 0, 1)), 3);
    EXPECT_EQ(m_pTrack->FindVoiceEventAt(500), second->GetHandle(0));
    EXPECT_EQ(m_pTrack->GetMeasureEventCount(), 4);
    EXPECT_TRUE(first->IsSystemStart(m_ctx));
    EXPECT_FALSE(second->IsSystemStart(m_ctx));
    EXPECT_TRUE(next->IsSystemStart(m_ctx));
    EXPECT_EQ(m_pTrack->GetFirstMeasureOfPage(0), first);
}

TEST_F(MeasureEventTest, ANewMeasureBeforeTheFirstOfItsSystemStartsTheSystem)
{
    CVoiceEvent* old = AddMeasure(384, 0, 0);
    CVoiceEvent* added = AddMeasure(0, 0, 0);
    EXPECT_EQ(m_pTrack->GetFirstSystemStart(), added);
    EXPECT_TRUE(added->IsSystemStart(m_ctx));
    EXPECT_FALSE(old->IsSystemStart(m_ctx));
    EXPECT_EQ(added->GetNextMeasure(m_ctx), old);
}

TEST_F(MeasureEventTest, EventsOfAMeasureHangFromItAndMoveWithIt)
{
    AddMeasure(0, 0, 0);
    CVoiceEvent* second = AddMeasure(384, 0, 0);
    CVoiceEvent* third = AddMeasure(768, 0, 0);
    CMidiEvent* inSecond = AddControl(400);
    CMidiEvent* inThird = AddControl(800);
    // Events inserted in measure order hang from the measure before them.
    CMidiEvent* placed = AddControl(500);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetParent(), second);

    // A new measure takes over the events after it.
    CVoiceEvent* between = AddMeasure(450, 0, 0);
    EXPECT_EQ(placed->GetParent(), between);
    EXPECT_EQ(inSecond->GetParent(), second);
    EXPECT_EQ(inThird->GetParent(), third);

    EXPECT_EQ(second->MoveTo(m_ctx, 284), -100);
    EXPECT_EQ(second->GetAbsoluteTime(), 284);
    EXPECT_EQ(third->GetAbsoluteTime(), 668);
    EXPECT_EQ(inThird->GetAbsoluteTime(), 700);
    EXPECT_EQ(between->GetAbsoluteTime(), 350);

    // Deleted, a measure leaves its events to the one before.
    between->Delete(m_ctx, m_pTrack, false, nullptr);
    EXPECT_EQ(placed->GetParent(), second);
    EXPECT_EQ(placed->GetAbsoluteTime(), 400);
}

// A system whose first measure holds nothing (its notes were deleted): its
// measures go, and nothing of the next system with them.
TEST(MeasureEventSystems, ASystemWithAnEmptyFirstMeasureTakesNothingElseAlong)
{
    for (const int measures : {2, 3}) {
        SCOPED_TRACE(measures);
        MidiFixture song;
        const auto measure = [&](std::int32_t tick, int system) {
            CVoiceEvent event;
            const std::uint8_t key[4] = {0, 0, static_cast<std::uint8_t>(system), 0};
            event.SetPositionKey(key);
            event.SetTimeOffset(tick);
            event.InsertVoiceOrdered(song.m_ctx, *song.m_pTrack);
        };
        const auto control = [&](std::int32_t tick) {
            CControlEvent event(0, 7, 1);
            event.SetTimeOffset(tick);
            event.InsertVoiceOrdered(song.m_ctx, *song.m_pTrack);
        };
        measure(0, 0);
        for (int n = 1; n <= measures; ++n)
            measure(384 * n, 1);
        const std::int32_t inLast = 384 * measures + 16;
        control(inLast);
        const std::int32_t next = 384 * (measures + 1);
        measure(next, 2);
        control(next + 48);
        song.m_pTrack->FindSystemRange(song.m_ctx, 0, 0, 1, nullptr, nullptr, nullptr, true);
        EXPECT_EQ(song.m_pTrack->GetMeasureEventCount(), 2);
        EXPECT_EQ(song.m_pTrack->CountVoiceEventsInSystem(2 << 8 | 1), 1)
            << "the next system stays";
        EXPECT_EQ(song.Times(), (std::vector<std::int32_t>{0, inLast, next, next + 48}));
    }
}

// An event of an overfull measure lies past the next measure's start, among
// another measure's events: a deleted measure leaves it too to the one
// before, at its time, and it never hangs from a measure that is gone.
TEST_F(MeasureEventTest, AnEventPastItsMeasuresEndLosesNoParent)
{
    CVoiceEvent* before = AddMeasure(0, 0, 0);
    CVoiceEvent* first = AddMeasure(384, 0, 1);
    AddControl(400);
    AddMeasure(768, 0, 1);
    CVoiceEvent* after = AddMeasure(1152, 0, 2);
    // Hanging from the system's first measure, past the next system's start.
    CMidiEvent* late = AddControl(1300);
    late->SetParent(m_ctx, first, true, true);
    ASSERT_EQ(late->GetAbsoluteTime(), 1300);
    m_pTrack->FindSystemRange(m_ctx, 0, 0, 1, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(m_pTrack->GetMeasureEventCount(), 2);
    EXPECT_EQ(late->GetParent(), before) << "left to the measure before the system";
    EXPECT_EQ(late->GetAbsoluteTime(), 1300);
    after->Delete(m_ctx, m_pTrack, false, nullptr);
    EXPECT_EQ(late->GetParent(), before);
    EXPECT_EQ(late->GetAbsoluteTime(), 1300);
}

// The measures of one system are found, and deleted with their events.
TEST_F(MeasureEventTest, ASystemsMeasuresAreFoundAndDeleted)
{
    CVoiceEvent* before = AddMeasure(0, 0, 0);
    CVoiceEvent* first = AddMeasure(384, 0, 1);
    AddControl(400);
    CVoiceEvent* last = AddMeasure(768, 0, 1);
    AddControl(800);
    CVoiceEvent* after = AddMeasure(1152, 0, 2);
    CMidiEvent* kept = AddControl(1200);
    std::uint16_t previous = 0, next = 0;
    std::int32_t end = 0;
    m_pTrack->FindSystemRange(m_ctx, 0, 0, 1, &previous, &next, &end, false);
    EXPECT_EQ(previous, before->GetHandle(0));
    EXPECT_EQ(next, after->GetHandle(0));
    EXPECT_EQ(end, 1152);
    EXPECT_NE(first, last);

    m_pTrack->FindSystemRange(m_ctx, 0, 0, 1, &previous, &next, &end, true);
    EXPECT_EQ(m_pTrack->GetMeasureEventCount(), 2);
    EXPECT_EQ(m_pTrack->CountVoiceEventsInSystem(Key(0, 1, 1)), 0);
    EXPECT_EQ(kept->GetParent(), after);
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{0, 800, 1152, 1200}));
}

TEST_F(MeasureEventTest, NeighbourGaps)
{
    CVoiceEvent* first = AddMeasure(0, 0, 0);
    AddControl(100);
    CVoiceEvent* second = AddMeasure(384, 0, 0);
    EXPECT_EQ(second->GetNeighbourGap(m_ctx, false), INT_MAX);
    EXPECT_EQ(first->GetNeighbourGap(m_ctx, false), 384);
    EXPECT_EQ(second->GetNeighbourGap(m_ctx, true), 384);
    CVoiceEvent* third = AddMeasure(768, 0, 0);
    // Nothing between them.
    EXPECT_EQ(second->GetNeighbourGap(m_ctx, false), INT_MAX);
    EXPECT_EQ(third->GetNeighbourGap(m_ctx, false), INT_MAX);
}

TEST_F(MeasureEventTest, PassesOfARepeatedMeasure)
{
    struct Row {
        const char* szName;
        std::uint8_t bFlags;
        std::uint32_t dwMask;
        int nCount, nLast;
    };
    const Row rows[] = {
        {"a repeat start with pass 1", 0x01, 0b1, 2, 2},
        {"passes 1 and 3", 0x00, 0b101, 2, 3},
        {"no passes", 0x00, 0, 0, 0},
        {"a repeat start with passes 1 to 3", 0x01, 0b111, 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CMeasureVoiceEvent measure;
        measure.SetRepeatFlags(row.bFlags);
        measure.SetPassMask(row.dwMask);
        EXPECT_EQ(measure.GetPassCount(), row.nCount);
        EXPECT_EQ(measure.GetLastPass(), row.nLast);
    }
    CMeasureVoiceEvent measure;
    measure.AddPass(2);
    measure.SetPassCount(3);
    EXPECT_EQ(measure.GetPassMask(), 0b1110u);
    measure.RemovePass(3);
    EXPECT_EQ(measure.GetPassMask(), 0b1010u);
    // A plain measure event keeps only the replay bit of its options.
    CVoiceEvent plain;
    plain.SetOptionWord(0xFFFF);
    EXPECT_EQ(plain.GetOptionWord(), 0x0008);
}

// The track keeps one entry per page for 64 pages; a page beyond them is
// refused rather than written past the entries.
TEST_F(MeasureEventTest, PagesOf64OrMoreAreRefused)
{
    CVoiceEvent measure;
    const std::uint8_t key[4] = {0, 64, 0, 0};
    measure.SetPositionKey(key);
    EXPECT_EQ(measure.GetKeyPage(), 0);
    EXPECT_NE(AddMeasure(0, 63, 0), nullptr);
    EXPECT_EQ(m_pTrack->GetFirstMeasureOfPage(63)->GetKeyPage(), 63);
    EXPECT_EQ(m_pTrack->GetFirstMeasureOfPage(64), nullptr);
    EXPECT_EQ(m_pTrack->FindVoiceEventByKey(Key(64, 0, 1)), 0);
    EXPECT_EQ(m_pTrack->FindVoiceEventAtOrAfter(Key(200, 0, 1)), 0);
}

// The repeat structure of a score from the measure events of track 0.
TEST_F(MeasureEventTest, RepeatStructureFromTheMeasureEvents)
{
    struct Mark {
        std::uint8_t bFlags;
        std::uint32_t dwPasses;
        std::uint16_t wOptions;
    };
    struct Row {
        const char* szName;
        std::vector<Mark> aMarks; // one per measure event, a measure apart
        std::vector<std::uint8_t> aFlags;
        std::vector<int> aCounts;
    };
    const Row rows[] = {
        {"a repeat end without a start repeats from the beginning",
         {{0, 0, 0}, {0, 0, 0}, {0x02, 0, 0}, {0, 0, 0}},
         {kRepeatStart, kRepeatEnd, 0, 0, 0},
         {2, 0, 0, 0, 0}},
        {"an ending for passes 1 and 3 makes three passes",
         {{0x01, 0, 0}, {0x04, 0b101, 0}, {0x02, 0, 0}, {0, 0, 0}},
         {kRepeatStart, kEndingStart | kRepeatEnd, 0, 0, 0},
         {3, 0, 0, 0, 0}},
        {"a jump to the start on the last barline",
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0x80}},
         {0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        MidiFixture f;
        f.m_ctx.SetSongLength(384 * 4, false, false, nullptr);
        ASSERT_TRUE(f.m_ctx.FitMeasuresToSongLength());
        for (std::size_t i = 0; i < row.aMarks.size(); ++i) {
            CMeasureVoiceEvent measure;
            measure.SetRepeatFlags(row.aMarks[i].bFlags);
            measure.SetPassMask(row.aMarks[i].dwPasses);
            measure.SetOptionWord(row.aMarks[i].wOptions);
            measure.SetTimeOffset(static_cast<std::int32_t>(384 * i));
            ASSERT_NE(measure.InsertVoiceOrdered(f.m_ctx, *f.m_pTrack), 0);
        }
        CMeasureTable& table = f.m_ctx.GetMeasureTable();
        ASSERT_TRUE(f.m_ctx.GetSequence().BuildMeasuresFromVoiceEvents(f.m_ctx, table));
        for (std::size_t i = 0; i < row.aFlags.size(); ++i) {
            EXPECT_EQ(table.GetMeasure(static_cast<int>(i)).m_bRepeatFlags & 0x0F, row.aFlags[i])
                << "row " << i;
            EXPECT_EQ(table.GetMeasure(static_cast<int>(i)).m_bRepeatCount, row.aCounts[i])
                << "row " << i;
        }
        if (row.aMarks.back().wOptions & 0x80) {
            EXPECT_EQ(table.GetMeasure(3).m_wJumpTarget, kJumpToStart);
        }
    }
}

} // namespace

// The index over the measure events follows changes one by one; after any
// mix of insertions, deletions and moves it must answer as an index built
// from the list itself: the measures in list order, each knowing its
// neighbours and its key, and the first measure of every page.
class MeasureIndexTest : public MeasureEventTest
{
protected:
    void ExpectIndexMatchesList(const char* step)
    {
        SCOPED_TRACE(step);
        std::vector<CVoiceEvent*> expected;
        std::vector<CVoiceEvent*> firstOfPage(4, nullptr);
        for (CMidiEvent* event : Events()) {
            CVoiceEvent* measure = AsMeasureEvent(event);
            if (measure == nullptr)
                continue;
            expected.push_back(measure);
            auto& first = firstOfPage[static_cast<std::size_t>(measure->GetKeyPage())];
            if (first == nullptr)
                first = measure;
        }
        ASSERT_EQ(m_pTrack->GetMeasureEvents(), expected);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected[i]->GetPrevMeasure(m_ctx), i == 0 ? nullptr : expected[i - 1]);
            EXPECT_EQ(expected[i]->GetNextMeasure(m_ctx),
                      i + 1 == expected.size() ? nullptr : expected[i + 1]);
        }
        for (int page = 0; page < 4; ++page)
            EXPECT_EQ(m_pTrack->GetFirstMeasureOfPage(page),
                      firstOfPage[static_cast<std::size_t>(page)]);
        ExpectKeyLookupsMatch(expected);
    }

    // The lookups by packed key, against keys counted from the list: each
    // measure's key, the first measure of a key and at or after it, the
    // first run of a system; and a measure after a tick.
    void ExpectKeyLookupsMatch(const std::vector<CVoiceEvent*>& measures)
    {
        const auto systemOf = [](const CVoiceEvent* m) {
            return std::uint32_t(m->GetKeyScorePart()) << 24 |
                   std::uint32_t(m->GetKeyPage()) << 16 | std::uint32_t(m->GetKeySystem()) << 8;
        };
        std::vector<std::uint32_t> keys;
        for (std::size_t i = 0; i < measures.size(); ++i) {
            const bool same = i > 0 && systemOf(measures[i - 1]) == systemOf(measures[i]);
            keys.push_back(systemOf(measures[i]) | (same ? ((keys.back() & 0xFF) + 1) & 0xFF : 1));
        }
        const auto first = [&](auto accept) -> std::uint16_t {
            for (std::size_t j = 0; j < keys.size(); ++j)
                if (accept(keys[j]))
                    return measures[j]->GetHandle(0);
            return 0;
        };
        const bool inTimeOrder =
            std::is_sorted(measures.begin(), measures.end(),
                           [](const CVoiceEvent* a, const CVoiceEvent* b) {
                               return a->GetAbsoluteTime() < b->GetAbsoluteTime();
                           });
        for (std::size_t i = 0; i < measures.size(); ++i) {
            const std::uint32_t k = keys[i];
            EXPECT_EQ(static_cast<std::uint32_t>(m_pTrack->GetVoiceEventKey(measures[i]->GetHandle(0))), k);
            EXPECT_EQ(m_pTrack->FindVoiceEventByKey(static_cast<std::int32_t>(k)),
                      first([k](std::uint32_t o) { return o == k; }));
            for (const std::uint32_t wanted : {k, k + 1, k + 0x100})
                EXPECT_EQ(m_pTrack->FindVoiceEventAtOrAfter(static_cast<std::int32_t>(wanted)),
                          first([wanted](std::uint32_t o) { return o >= wanted; }));
            int run = 0;
            for (const std::uint32_t o : keys) {
                if (((o ^ k) & 0x00FFFF00) == 0)
                    ++run;
                else if (run != 0)
                    break;
            }
            EXPECT_EQ(m_pTrack->CountVoiceEventsInSystem(static_cast<std::int32_t>(k)), run);
            // What comes back starts later; with the measures in time order
            // (the changes here leave them out of order at times) it is the
            // first that does.
            const std::int32_t tick = measures[i]->GetAbsoluteTime();
            const CMidiEvent* after = m_pTrack->EventAt(m_pTrack->FindVoiceEventAfter(tick));
            if (after != nullptr) {
                EXPECT_GT(after->GetAbsoluteTime(), tick);
            }
            const auto later = std::find_if(measures.begin(), measures.end(),
                                            [tick](const CVoiceEvent* m) {
                                                return m->GetAbsoluteTime() > tick;
                                            });
            if (inTimeOrder) {
                EXPECT_EQ(after, later != measures.end() ? *later : nullptr);
            }
        }
    }

    // One random change: a measure or control event added, an event
    // deleted, a measure moved with what hangs from it, or an event given
    // a new time and moved to its place.
    void RandomChange(std::mt19937& random)
    {
        const std::vector<CMidiEvent*> events = Events();
        const auto tick = static_cast<std::int32_t>(random() % 4000);
        switch (random() % 5) {
        case 0:
            AddMeasure(tick, static_cast<int>(random() % 4), static_cast<int>(random() % 3));
            break;
        case 1:
            AddControl(tick);
            break;
        case 2: {
            CMidiEvent* victim = events[random() % events.size()];
            if (!victim->IsEndOfTrack())
                victim->Delete(m_ctx, nullptr, false, nullptr);
            break;
        }
        case 3: {
            const std::vector<CVoiceEvent*>& measures = m_pTrack->GetMeasureEvents();
            if (!measures.empty())
                measures[random() % measures.size()]->MoveTo(m_ctx, tick);
            break;
        }
        default: {
            CMidiEvent* moved = events[random() % events.size()];
            if (moved->IsEndOfTrack())
                break;
            moved->SetTime(m_ctx, tick);
            m_pTrack->ResortEvent(m_ctx, moved->GetHandle(0));
            break;
        }
        }
    }
};

TEST_F(MeasureIndexTest, AnswersAsARebuildAfterEachOfMixedChanges)
{
    std::mt19937 random(35);
    for (int i = 0; i < 8; ++i)
        AddMeasure(i * 384, i / 4, i % 4 / 2);
    ExpectIndexMatchesList("start");
    for (int step = 0; step < 400; ++step) {
        RandomChange(random);
        ExpectIndexMatchesList(("step " + std::to_string(step)).c_str());
        if (HasFailure())
            return;
    }
}

TEST_F(MeasureIndexTest, AnswersAsARebuildAfterRunsOfChangesBetweenLookups)
{
    // Runs both shorter and longer than the changes the list keeps account
    // of, so that both the update and the rebuild from the head are taken.
    struct Row {
        const char* name;
        int changesBetweenLookups;
    };
    const Row rows[] = {{"a few", 3}, {"just within the journal", 30}, {"beyond it", 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pTrack->RemoveAllEvents(m_ctx);
        std::mt19937 random(static_cast<unsigned>(row.changesBetweenLookups));
        for (int i = 0; i < 8; ++i)
            AddMeasure(i * 384, i / 4, i % 4 / 2);
        for (int run = 0; run < 8 && !HasFailure(); ++run) {
            for (int change = 0; change < row.changesBetweenLookups; ++change)
                RandomChange(random);
            ExpectIndexMatchesList(("run " + std::to_string(run)).c_str());
        }
    }
}

TEST_F(MeasureIndexTest, AnswersAsARebuildThroughUndoAndRedoOfGroups)
{
    // Undo and redo copy a measure's saved state over the live event, in
    // place: its node neither moves nor changes its item. The index must
    // still take the event out and put it back (the copy brings back the
    // saved position in the index with it).
    std::mt19937 random(7);
    for (int i = 0; i < 8; ++i)
        AddMeasure(i * 384, i / 4, i % 4 / 2);
    CMidiEditList& undo = m_ctx.GetSequence().GetUndoList();
    CMidiEditList& redo = m_ctx.GetSequence().GetRedoList();
    ClearEditList(&undo);
    for (int round = 0; round < 50 && !HasFailure(); ++round) {
        const std::string name = "round " + std::to_string(round);
        int groups = 0;
        for (int group = 0; group < 6; ++group) {
            BeginEditGroup(m_ctx, nullptr, 0);
            for (int change = 0; change < 3; ++change)
                RandomChange(random);
            if (EndEditGroup(m_ctx, nullptr, 0) != 0)
                ++groups;
            // Lookups between some steps only: the index is brought up to
            // date lazily, and both ways must answer alike.
            if (random() % 2 != 0)
                ExpectIndexMatchesList((name + ", a group done").c_str());
        }
        for (const bool undoing : {true, false}) {
            for (int group = 0; group < groups; ++group) {
                ASSERT_EQ(undoing ? UndoGroup(m_ctx, &undo, &redo) : UndoGroup(m_ctx, &redo, &undo), 1);
                if (random() % 2 != 0)
                    ExpectIndexMatchesList((name + (undoing ? ", undone" : ", redone")).c_str());
            }
            ExpectIndexMatchesList((name + (undoing ? ", all undone" : ", all redone")).c_str());
        }
    }
}
