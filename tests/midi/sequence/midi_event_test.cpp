// The event base: times relative to a parent, time-ordered insertion with
// replacement and the end-of-track rule, searches, selection, deletion,
// copies and the type tests.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/system_events.h"
#include "midi_test_support.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>

namespace
{

// Each test builds events as locals or temporaries, inserts them into the fixture's track and
// reads back what the track then holds. Insertion stores a copy and returns its handle, with 0 for
// failure, so the source may go out of scope straight afterwards. The context is the shared state:
// song length, snapping and the edit-recording switch live there, and the fixture's views record
// the hints sent to them. Tests that count hints or undo records therefore clear those first,
// after their set-up has run.
void insertEndOfTrack(CMidiContext& ctx, CMidiTrack& track, std::int32_t tick)
{
    CMetaEvent end(kMetaEndOfTrack, 0, nullptr);
    end.SetTimeOffset(tick);
    end.InsertInTrack(ctx, track, true, false, 0, 0, false, false);
}

// The channel comes last here, so that it can default, although the constructor takes it first.
// The result has no parent, so its offset is also its absolute time until a test attaches it
// somewhere.
CControlEvent control(std::int32_t tick, int controller, int value, int channel = 0)
{
    CControlEvent event(channel, controller, value);
    event.SetTimeOffset(tick);
    return event;
}

// Protected inheritance still lets the test bodies reach the context, track and views, because
// each TEST_F body is a member of a class derived from this one.
class MidiEventTest : public ::testing::Test, protected MidiFixture
{
};

TEST_F(MidiEventTest, SetTimeClampsAtZeroAndExtendsTheSong)
{
    CControlEvent event = control(100, 7, 1);
    event.SetTime(m_ctx, -5);
    EXPECT_EQ(event.GetTimeOffset(), 0);
    EXPECT_EQ(event.GetAbsoluteTime(), 0);

    // Both later times are set against this length: 1500 passes 1000 and stretches the song, while
    // 1200 falls short of the new 1500 and must not shrink it.
    m_ctx.m_nSongLength = 1000;
    m_views.Clear();
    event.SetTime(m_ctx, 1500);
    EXPECT_EQ(m_ctx.GetSongLength(), 1500);
    EXPECT_EQ(m_ctx.m_nSongEnd, 1500);
    // One move past the end sends a single length hint, although both the song's length and its
    // end have changed.
    ASSERT_EQ(m_views.Of(kHintSongLength).size(), 1u);
    event.SetTime(m_ctx, 1200);
    EXPECT_EQ(m_ctx.GetSongLength(), 1500);
}

TEST_F(MidiEventTest, TimesAndBarsAreRelativeToTheParent)
{
    CMidiEvent measure(1);
    measure.SetTimeOffset(1920);
    measure.SetBarOffset(5);
    CControlEvent event = control(0, 7, 1);
    // The last argument is false, so the stored offset is not converted to the new parent. The
    // offset and bar set next are then read relative to the measure: 1920 + 240 = 2160, and bar 5
    // + 1 = 6.
    event.SetParent(m_ctx, &measure, false, false);
    event.SetTimeOffset(240);
    event.SetBarOffset(1);
    EXPECT_EQ(event.GetAbsoluteTime(), 2160);
    EXPECT_EQ(event.GetBar(), 6);

    // Moving the parent moves the child; SetTime on the child moves only it.
    measure.SetTimeOffset(3840);
    EXPECT_EQ(event.GetAbsoluteTime(), 4080);
    event.SetTime(m_ctx, 4000);
    // SetTime takes an absolute tick and stores the difference from the parent: 4000 - 3840 = 160.
    EXPECT_EQ(event.GetTimeOffset(), 160);
    EXPECT_EQ(measure.GetAbsoluteTime(), 3840);

    // Leaving the parent while keeping the position.
    event.SetParent(m_ctx, nullptr, false, true);
    // With the last argument true, the parent's share is folded into the event's own fields before
    // the link goes: 3840 + 160 = 4000, and bar 5 + 1 = 6.
    EXPECT_EQ(event.GetTimeOffset(), 4000);
    EXPECT_EQ(event.GetBar(), 6);
    // A parent chain through the event itself is refused.
    measure.SetParent(m_ctx, &event, false, false);
    // The measure is now a child of the event, so accepting this link would close a loop, and an
    // absolute time summed along the parents would never end. The event stays without a parent.
    event.SetParent(m_ctx, &measure, false, false);
    EXPECT_EQ(event.GetParent(), nullptr);
}

TEST_F(MidiEventTest, AnEventLaterThanTheEndOfTrackMovesTheEndAndKeepsItLast)
{
    insertEndOfTrack(m_ctx, *m_pTrack, 960);
    m_ctx.m_nSongLength = 960;
    // Both search directions are tried because they place an event differently among others at its
    // tick. Going backward puts it after its equals, which is where it could otherwise land behind
    // the end of track.
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        const std::int32_t t = forward ? 2000 : 3000;
        control(t, 7, 1).InsertInTrack(m_ctx, *m_pTrack, forward, false, 0, 0, false, false);
        ASSERT_TRUE(Events().back()->IsEndOfTrack());
        EXPECT_EQ(Events().back()->GetAbsoluteTime(), t);
        EXPECT_EQ(m_ctx.GetSongLength(), t);
    }
    control(500, 7, 1).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    // The two entries at 3000 are the last controller and, after it, the end of track that was
    // moved there. An event earlier than the end, such as the one at 500, moves nothing.
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{500, 2000, 3000, 3000}));
}

TEST_F(MidiEventTest, TheReplacementTable)
{
    // Each row inserts one event at tick 480 into a track holding events at 0, 480 and 960. An
    // event that is kept gives four events, at index 1 before the old one or index 2 after it; a
    // replacement leaves three.
    struct Row {
        const char* name;
        std::function<CMidiEvent*()> make; // the new event, at tick 480
        bool forward;
        bool replace;
        std::size_t count; // events of the track afterwards
        int newIndex;      // where the new contents stand
        bool replaced;
    };
    // These are static so that the lambdas in the rows can return their addresses without
    // capturing anything. A replacing insertion writes the target's handle into its source, so
    // sameControl enters the second replacing row still carrying a handle from the previous row's
    // fixture.
    static CControlEvent sameControl = control(480, 7, 99);
    static CControlEvent otherController = control(480, 10, 99);
    static CControlEvent otherChannel = control(480, 7, 99, 1);
    static CProgramEvent program(0, 5);
    const Row rows[] = {
        {"same controller, forward, kept before", [] { return &sameControl; }, true, false, 4, 1,
         false},
        {"same controller, backward, kept after", [] { return &sameControl; }, false, false, 4, 2,
         false},
        {"same controller, forward, replaced", [] { return &sameControl; }, true, true, 3, 1, true},
        {"same controller, backward, replaced", [] { return &sameControl; }, false, true, 3, 1,
         true},
        {"another controller is kept", [] { return &otherController; }, true, true, 4, 1, false},
        {"another channel is kept", [] { return &otherChannel; }, true, true, 4, 1, false},
        {"a program change replaces one of its channel",
         [] {
             program.SetTimeOffset(480);
             return &program;
         },
         true, true, 3, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh fixture for each row keeps the events, hints and modified flag of one row out of
        // the next.
        MidiFixture f;
        control(0, 7, 1).InsertInTrack(f.m_ctx, *f.m_pTrack, true, false, 0, 0, false, false);
        CMidiEvent* old = nullptr;
        // The program row needs a program change already standing at 480, since a controller there
        // would not count as the same kind and nothing would be replaced.
        if (dynamic_cast<CProgramEvent*>(row.make()) != nullptr) {
            CProgramEvent first(0, 1);
            first.SetTimeOffset(480);
            first.InsertInTrack(f.m_ctx, *f.m_pTrack, true, false, 0, 0, false, false);
        } else {
            control(480, 7, 50)
                .InsertInTrack(f.m_ctx, *f.m_pTrack, true, false, 0, 0, false, false);
        }
        old = f.Events()[1];
        // Taken before the insertion, because a replacement has to keep this handle and an added
        // event has to get a different one.
        const std::uint16_t oldHandle = old->GetHandle(0);
        control(960, 7, 1).InsertInTrack(f.m_ctx, *f.m_pTrack, true, false, 0, 0, false, false);
        f.m_views.Clear();

        CMidiEvent* made = row.make();
        // The version must be read before the insertion, as it marks the point from which changes
        // are asked for below.
        const std::uint32_t version = f.m_pTrack->GetEvents().GetVersion();
        const std::uint16_t h =
            made->InsertInTrack(f.m_ctx, *f.m_pTrack, row.forward, row.replace, 0, 0, false, true);
        ASSERT_NE(h, 0);
        const std::vector<CMidiEvent*> events = f.Events();
        ASSERT_EQ(events.size(), row.count);
        EXPECT_EQ(f.Times()[static_cast<std::size_t>(row.newIndex)], 480);
        EXPECT_EQ(events[static_cast<std::size_t>(row.newIndex)]->GetParam(f.m_ctx, kParamData2),
                  made->GetParam(f.m_ctx, kParamData2));
        if (row.replaced) {
            EXPECT_EQ(h, oldHandle);
            EXPECT_EQ(made->GetHandle(0), oldHandle);
            // The pointer is compared as well as the handle: the old object stays in the list and
            // takes over the new contents, so pointers and handles held elsewhere remain good.
            EXPECT_EQ(events[1], old);
            // Replaced in place, and still a change an index over the list
            // must see.
            std::vector<std::uint16_t> changed;
            EXPECT_TRUE(f.m_pTrack->GetEvents().GetChangesSince(version, changed));
            EXPECT_NE(std::find(changed.begin(), changed.end(), oldHandle), changed.end());
            EXPECT_EQ(f.m_views.Of(kHintEventChanged).size(), 1u);
            EXPECT_TRUE(f.m_views.Of(kHintEventsInserted).empty());
        } else {
            EXPECT_NE(h, oldHandle);
            EXPECT_EQ(f.m_views.Of(kHintEventsInserted).size(), 1u);
        }
        EXPECT_TRUE(f.m_ctx.IsModified());
    }
}

TEST_F(MidiEventTest, ReplacementKeepsTheTargetsParentAndRecordsTheChange)
{
    CMidiEvent measure(1);
    measure.SetTimeOffset(400);
    control(480, 7, 50).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    CMidiEvent* target = Events()[0];
    // Attaching with the position kept turns the target's offset into 480 - 400 = 80 while its
    // absolute tick stays 480.
    target->SetParent(m_ctx, &measure, false, true);
    ClearEditList(&m_ctx.GetSequence().GetUndoList());

    control(480, 7, 99).InsertInTrack(m_ctx, *m_pTrack, true, true, 0, 0, false, false);
    EXPECT_EQ(target->GetParent(), &measure);
    // The replacing event has no parent and an offset of 480. Copying that offset unconverted
    // would put the target at 400 + 480 = 880.
    EXPECT_EQ(target->GetTimeOffset(), 80);
    EXPECT_EQ(target->GetParam(m_ctx, kParamData2), 99);
    const auto records = m_ctx.GetSequence().GetUndoList().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_nKind, kEditChanged);
}

TEST_F(MidiEventTest, SeveralEventsOfOneKindAtATickCollapseOnReplace)
{
    // Insertion without replacement lets equal events pile up at one tick, which gives the
    // replacing insertion three candidates.
    for (int value : {1, 2, 3})
        control(480, 7, value).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    m_ctx.m_bEditRecording = false;
    control(480, 7, 9).InsertInTrack(m_ctx, *m_pTrack, true, true, 0, 0, false, true);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0]->GetParam(m_ctx, kParamData2), 9);
    // One of the three is overwritten and stays in the list; the other two are removed, with one
    // hint each.
    EXPECT_EQ(m_views.Of(kHintEventsRemoved).size(), 2u);
}

TEST_F(MidiEventTest, InsertionThatCannotCloneInsertsNothing)
{
    control(0, 7, 1).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    // The hook makes every allocation it governs fail, so the copy for the track cannot be made.
    // It has to be reset before the test goes on, or later allocations would fail too.
    SetMidiAllocFailure([](std::size_t) { return true; });
    EXPECT_EQ(control(10, 7, 1).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false),
              0);
    SetMidiAllocFailure({});
    EXPECT_EQ(Events().size(), 1u);
}

TEST_F(MidiEventTest, FindSameFindsTheLastOneAtOrBeforeTheTarget)
{
    // Each value is its tick divided by 100, so a value found below names the event: 2 is the one
    // at tick 200.
    for (int t : {0, 100, 200, 300})
        control(t, 7, t / 100).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    control(150, 10, 0).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    const CControlEvent probe = control(0, 7, 0);
    // Handle 0 means nothing was found and is turned into -1, which no inserted event has as its
    // value.
    const auto valueAt = [&](std::uint16_t h) {
        return h == 0 ? -1 : m_pTrack->EventAt(h)->GetParam(m_ctx, kParamData2);
    };
    EXPECT_EQ(valueAt(probe.FindSame(m_ctx, *m_pTrack, true, false, 250, 0)), 2);
    // With the direction flag false, the search gives the first match at or after 250, the one at
    // 300, instead of the one at 200.
    EXPECT_EQ(valueAt(probe.FindSame(m_ctx, *m_pTrack, false, false, 250, 0)), 3);
    EXPECT_EQ(valueAt(probe.FindSame(m_ctx, *m_pTrack, true, true, 250, 0)), -1);
    EXPECT_EQ(valueAt(probe.FindSame(m_ctx, *m_pTrack, true, true, 200, 0)), 2);
    // A tick of -1 searches from the end of the track. It does not stand for the probe's own time,
    // which is 0 and would have found the value 0.
    EXPECT_EQ(valueAt(probe.FindSame(m_ctx, *m_pTrack, true, false, -1, 0)), 3);
}

TEST_F(MidiEventTest, DeleteWithUndoOffFreesAtOnceAndWithUndoOnHandsOver)
{
    control(10, 7, 1).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    control(20, 7, 2).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    CMidiSequence& sequence = m_ctx.GetSequence();
    ClearEditList(&sequence.GetUndoList());

    m_ctx.m_bEditRecording = false;
    // The result is non-null here, with another event still in the track, and null below when the
    // last one goes. Null also comes back when nothing was deleted, so it cannot tell the two
    // apart.
    EXPECT_NE(Events()[0]->Delete(m_ctx, nullptr, true, nullptr), nullptr);
    EXPECT_TRUE(sequence.GetUndoList().IsEmpty());
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(m_views.Of(kHintEventsRemoved).size(), 1u);

    m_ctx.m_bEditRecording = true;
    CMidiEvent* event = Events()[0];
    EXPECT_EQ(event->Delete(m_ctx, nullptr, true, nullptr), nullptr);
    EXPECT_TRUE(Events().empty());
    const auto records = sequence.GetUndoList().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_nKind, kEditDeleted);
    // The undo record holds the very same object and not a copy, so the event must not be freed
    // while the record needs it.
    EXPECT_EQ(records[0]->GetObject(), event);
}

// An event that no track holds at its handle belongs to whoever made it:
// deleting it through a track does nothing, and the owner still has it.
TEST_F(MidiEventTest, DeleteLeavesAnEventNoTrackHoldsWithItsOwner)
{
    control(10, 7, 1).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    CControlEvent own = control(10, 7, 2);
    // The handle and slot now match an event that the track really holds. Delete must therefore
    // compare the object itself with the one stored at the handle, or it would remove the wrong
    // event.
    own.SetHandle(Events()[0]->GetHandle(0));
    own.SetTrackSlot(m_pTrack->GetNumber());
    EXPECT_EQ(own.Delete(m_ctx, nullptr, true, nullptr), nullptr);
    EXPECT_EQ(own.Delete(m_ctx, m_pTrack, true, nullptr), nullptr);
    // The unique_ptr frees this event at the end of the test, so a Delete that freed it as well
    // would destroy it twice.
    auto made = std::make_unique<CControlEvent>(control(20, 7, 3));
    EXPECT_EQ(made->Delete(m_ctx, m_pTrack, true, nullptr), nullptr);
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_TRUE(m_views.Of(kHintEventsRemoved).empty());
    EXPECT_EQ(made->GetAbsoluteTime(), 20);
}

TEST_F(MidiEventTest, SelectionFollowsTheEventAndItsViewItems)
{
    control(100, 7, 1).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    control(200, 7, 2).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    // With this step, ticks 200 and 100 would snap to 192 and 96. The range starts checked below
    // are the exact ticks, which shows that selecting does not snap.
    m_ctx.m_nSnapStep = 96;
    CEventViewItem item;
    CMidiEvent* first = Events()[0];
    CMidiEvent* second = Events()[1];
    first->AttachView(&item);
    m_views.Clear();

    second->Select(m_ctx, true, true, nullptr);
    // Without a measure table the edit position is the event's own tick.
    EXPECT_EQ(m_ctx.m_nRangeStart, 200);
    first->Select(m_ctx, true, true, nullptr);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_EQ(item.dwFlags & CEventViewItem::kSelected, CEventViewItem::kSelected);
    EXPECT_EQ(m_ctx.m_nRangeStart, 100);
    EXPECT_EQ(m_views.Of(kHintSelection).size(), 2u);
    const CMidiRange range = m_ctx.GetSequence().GetSelectionTimeRange(m_ctx);
    EXPECT_EQ(range.nStart, 100);
    EXPECT_EQ(range.nEnd, 200);

    first->Select(m_ctx, false, true, nullptr);
    EXPECT_FALSE(first->IsSelected());
    EXPECT_EQ(item.dwFlags & CEventViewItem::kSelected, 0u);

    m_views.Clear();
    m_ctx.GetSequence().ClearSelection(m_ctx, nullptr);
    EXPECT_FALSE(second->IsSelected());
    ASSERT_EQ(m_views.Of(kHintSelection).size(), 1u);
    // Clearing sends one hint for the whole selection, and it lists only the event that was still
    // selected, not the one deselected earlier.
    EXPECT_EQ(m_views.Of(kHintSelection)[0].aEvents, std::vector<CMidiEvent*>{second});

    // Deleting a selected event takes it out of the selection.
    second->Select(m_ctx, true, false, nullptr);
    m_ctx.m_bEditRecording = false;
    // With recording off this frees the event, so from here on only the selection list may be
    // looked at, not the pointer.
    second->Delete(m_ctx, nullptr, false, nullptr);
    EXPECT_TRUE(m_ctx.GetSequence().GetSelection().IsEmpty());
    // The item is a local and dies before the fixture's track does, so it is detached while both
    // still exist.
    first->DetachView(&item);
    EXPECT_EQ(first->GetAttachedItems(), nullptr);
}

TEST_F(MidiEventTest, CopiesClearViewItemsAndCopyFromRestoresEveryField)
{
    control(100, 7, 1).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    CMidiEvent* live = Events()[0];
    CEventViewItem item;
    live->AttachView(&item);
    const CMidiEventPtr saved = live->CloneEvent();
    EXPECT_EQ(saved->GetAttachedItems(), nullptr);
    // The copy keeps the handle, so it still names the same event in the track, but it drops the
    // view items, which belong to the live object alone.
    EXPECT_EQ(saved->GetHandle(0), live->GetHandle(0));

    // Tick, controller, value and channel all differ from the saved event, so a field that
    // CopyFrom left out would show up below.
    CControlEvent other = control(999, 10, 50, 3);
    EXPECT_TRUE(other.CopyFrom(*saved));
    EXPECT_EQ(other.GetHandle(0), live->GetHandle(0));
    EXPECT_EQ(other.GetTrackSlot(), 0);
    EXPECT_EQ(other.GetAbsoluteTime(), 100);
    EXPECT_EQ(other.GetChannel(), 0);
    EXPECT_TRUE(other.IsController(7));
}

TEST_F(MidiEventTest, AnEventMadeWhereAFreedOneWasHasNoViewItems)
{
    // The song's pool hands a freed event's room to the next event; the
    // items the views attached to the old one must not come with it.
    alignas(CControlEvent) std::byte room[sizeof(CControlEvent)];
    CEventViewItem item;
    // The global form of placement new is used so that no allocation function of the class itself
    // can step in; the event has to be built in exactly this room.
    auto* old = ::new (static_cast<void*>(room)) CControlEvent(0, 7, 1);
    old->AttachView(&item);
    ASSERT_EQ(old->GetAttachedItems(), &item);
    // The item is left attached on purpose. The bytes may still hold the old list pointer, so the
    // next constructor has to reset it itself.
    old->~CControlEvent();
    auto* made = ::new (static_cast<void*>(room)) CControlEvent(0, 7, 2);
    EXPECT_EQ(made->GetAttachedItems(), nullptr);
    made->~CControlEvent();
}

TEST_F(MidiEventTest, TypeTestsAndDefaults)
{
    CNoteEvent note;
    CControlEvent controlEvent;
    CProgramEvent programEvent;
    CMetaEvent meta;
    CMidiEvent measure(1);
    CMidiEvent span(4);
    CMidiEvent value(6);
    EXPECT_EQ(AsNoteEvent(&note), &note);
    CVoiceNoteEvent off(false, 0);
    EXPECT_EQ(AsNoteEvent(&off), &off);
    EXPECT_EQ(AsNoteEvent(&controlEvent), nullptr);
    // 0x90 is the note-on status byte, but the object is a plain CMidiEvent. Casting it to a note
    // by its status alone would read members it does not have.
    CMidiEvent noteStatus(0x90);
    EXPECT_EQ(AsNoteEvent(&noteStatus), nullptr) << "a note's status on an event of another class";
    EXPECT_EQ(AsControlEvent(&controlEvent), &controlEvent);
    EXPECT_EQ(AsProgramEvent(&programEvent), &programEvent);
    EXPECT_EQ(AsMetaEvent(&meta), &meta);
    EXPECT_EQ(AsMetaEvent(nullptr), nullptr);
    EXPECT_EQ(AsVoiceEvent(&measure), &measure);
    EXPECT_EQ(AsSpanEvent(&span), &span);
    EXPECT_EQ(AsValueEvent(&value), &value);
    EXPECT_EQ(AsVoiceEvent(&note), nullptr);

    EXPECT_EQ(measure.GetTrackSlot(), 127);
    // MIDI channels run from 0 to 15, so 16 marks an event without one, and asking for its channel
    // parameter gives kNoParam.
    EXPECT_EQ(measure.GetChannel(), 16);
    EXPECT_EQ(measure.GetChannelMapEntry(m_ctx), 0x0FFF);
    EXPECT_EQ(measure.GetParam(m_ctx, kParamStatus), 1);
    EXPECT_EQ(measure.GetParam(m_ctx, kParamChannel), kNoParam);
    EXPECT_TRUE(measure.MatchesFilter(1u << kFilterOther));
    std::uint8_t key[4];
    EXPECT_FALSE(controlEvent.GetPositionKey(key));
    // The array starts uninitialised, so this shows that the first byte is written even when the
    // call returns false.
    EXPECT_EQ(key[0], 0xFF);
}

TEST_F(MidiEventTest, EventAtRaisesForATrackOutsideTheArray)
{
    control(0, 7, 1).InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    const CMidiEvent* event = Events()[0];
    EXPECT_EQ(event->EventAt(m_ctx, 0, event->GetHandle(0)), event);
    // Slot 127 is the default of an event that is in no track, so it gives null, whereas other
    // slots without a track raise an exception.
    EXPECT_EQ(event->EventAt(m_ctx, 127, 1), nullptr);
    EXPECT_THROW(event->EventAt(m_ctx, 5, 1), std::out_of_range);
    EXPECT_THROW(event->EventAt(m_ctx, -1, 1), std::out_of_range);
    CMidiTrack* extra = m_ctx.GetSequence().InsertExtraTrack(0);
    EXPECT_EQ(m_ctx.GetSequence().GetTrackBySlot(0xFF), extra);
    // The extra track's number is -1, which is 0xFF when held in one byte, the slot it was just
    // found under.
    EXPECT_EQ(extra->GetNumber(), -1);
}

TEST(MidiContext, SnapToGridRoundsToTheNearestLine)
{
    CMidiContext ctx;
    ctx.m_nSnapStep = 96;
    struct Row {
        std::int32_t tick, origin, step, expected;
    };
    // A tick halfway between lines goes up: 48 gives 96. Lines are counted from the origin: 150 -
    // 10 = 140 is nearest to 96, giving 106. A step of 0 falls back on the context's 96, so 500
    // gives 480.
    const Row rows[] = {
        {0, 0, 96, 0},      {47, 0, 96, 0},   {48, 0, 96, 96}, {100, 0, 96, 96},
        {150, 10, 96, 106}, {500, 0, 0, 480}, {10, 0, 7, 7},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ctx.SnapToGrid(row.tick, row.origin, row.step), row.expected) << row.tick;
    ctx.m_bSnap = false;
    EXPECT_EQ(ctx.SnapToGrid(500, 0, 0), 500);
}

TEST(MidiContext, BoundDocumentsLeaveStepOnEdits)
{
    CMidiContext ctx;
    ctx.m_bBound = true;
    CMidiHint hint;
    // A selection hint leaves the document's contents alone, so the bound context stays in step;
    // the insertion hint after it is an edit and clears the flag.
    ctx.Notify(nullptr, kHintSelection, &hint);
    EXPECT_TRUE(ctx.m_bInStep);
    ctx.Notify(nullptr, kHintEventsInserted, &hint);
    EXPECT_FALSE(ctx.m_bInStep);
}

} // namespace
