// Undo and redo: recording hooks, groups, the opposite list, the hints of an
// undo step, and the records' ownership of the events they hold.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/edit_command.h"
#include "midi/sequence/meta_event.h"
#include "midi_test_support.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Joins the GoogleTest fixture to the shared MIDI fixture, which supplies the context, the track
// and the recorded view hints. Each test gets fresh ones, so no undo history passes from one test
// to the next.
class EditCommandTest : public ::testing::Test, protected MidiFixture
{
protected:
    CMidiEditList& Undo() { return m_ctx.GetSequence().GetUndoList(); }
    CMidiEditList& Redo() { return m_ctx.GetSequence().GetRedoList(); }

    // Inserts a value for controller 7 on channel 0 and returns the event the track holds, looked
    // up by handle because the local one dies here. The insertion is itself recorded, so tests
    // that count records clear the undo list afterwards.
    CMidiEvent* AddControl(std::int32_t tick, int value)
    {
        CControlEvent event(0, 7, value);
        event.SetTimeOffset(tick);
        const std::uint16_t h =
            event.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
        return m_pTrack->EventAt(h);
    }
    static int ValueOf(CMidiContext& ctx, const CMidiEvent* event)
    {
        return event->GetParam(ctx, kParamData2);
    }
    // Reduces a list to the kinds of its records in list order, group markers included, so the
    // shape of a group can be compared at once.
    std::vector<int> Kinds(const CMidiEditList& list) const
    {
        std::vector<int> kinds;
        for (const CMidiEditCommand* record : list.Records())
            kinds.push_back(record->m_nKind);
        return kinds;
    }
};

TEST_F(EditCommandTest, AGroupOfThreeChangesUndoesIntoItsOpposite)
{
    CMidiEvent* events[3] = {AddControl(0, 10), AddControl(100, 20), AddControl(200, 30)};
    ClearEditList(&Undo());

    BeginEditGroup(m_ctx, nullptr, 0);
    for (CMidiEvent* event : events) {
        // The record must be made before the value changes, since it is what keeps the old value
        // for undo. With no list given it goes to the sequence's undo list.
        event->RecordChange(m_ctx, nullptr);
        event->SetFromMessage(0x00630000u | 0x0700u | 0xB0u); // value 99
    }
    EXPECT_NE(EndEditGroup(m_ctx, nullptr, 0), 0);
    // Drops the hints of the edits themselves, so the ones counted below come from the undo alone.
    m_views.Clear();

    EXPECT_EQ(UndoGroup(m_ctx, &Undo(), &Redo()), 1);
    EXPECT_EQ(ValueOf(m_ctx, events[0]), 10);
    EXPECT_EQ(ValueOf(m_ctx, events[1]), 20);
    EXPECT_EQ(ValueOf(m_ctx, events[2]), 30);
    EXPECT_TRUE(Undo().IsEmpty());
    EXPECT_EQ(Kinds(Redo()), (std::vector<int>{kEditGroupBegin, kEditChanged, kEditChanged,
                                               kEditChanged, kEditGroupEnd}));
    // The opposite records come in the reverse order of the undone ones.
    const auto records = Redo().Records();
    EXPECT_EQ(records[1]->m_wHandle, events[2]->GetHandle(0));
    EXPECT_EQ(records[3]->m_wHandle, events[0]->GetHandle(0));
    // Three changes in one group give one hint that names all three events, not a hint for each.
    const auto moved = m_views.Of(kHintEventMoved);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].aEvents.size(), 3u);
    EXPECT_EQ(moved[0].nTrack, 0);

    // And redo brings the change back.
    EXPECT_EQ(UndoGroup(m_ctx, &Redo(), &Undo()), 1);
    for (CMidiEvent* event : events)
        EXPECT_EQ(ValueOf(m_ctx, event), 99);
    EXPECT_EQ(Kinds(Undo()).size(), 5u);
}

TEST_F(EditCommandTest, AGroupOfOnlyMarkersIsRemoved)
{
    AddControl(0, 1);
    ClearEditList(&Undo());
    RecordGroupBegin(&Undo(), 0);
    RecordGroupBegin(&Undo(), 0);
    // The inner end finds nothing since its begin marker, so it removes that marker, records no
    // end and answers 0. The outer marker remains until its own end does the same.
    EXPECT_EQ(RecordGroupEnd(&Undo(), 0), 0);
    EXPECT_EQ(Kinds(Undo()), std::vector<int>{kEditGroupBegin});
    EXPECT_EQ(RecordGroupEnd(&Undo(), 0), 0);
    EXPECT_TRUE(Undo().IsEmpty());

    // An empty inner group goes at its own end; the group with a change stays.
    RecordGroupBegin(&Undo(), 0);
    m_pTrack->GetHeadEvent()->RecordChange(m_ctx, &Undo());
    RecordGroupBegin(&Undo(), 0);
    EXPECT_EQ(RecordGroupEnd(&Undo(), 0), 0);
    EXPECT_NE(RecordGroupEnd(&Undo(), 0), 0);
    EXPECT_EQ(Kinds(Undo()), (std::vector<int>{kEditGroupBegin, kEditChanged, kEditGroupEnd}));
}

TEST_F(EditCommandTest, ALoneRecordIsUndoneAsAStepOfItsOwn)
{
    AddControl(0, 1);
    CMidiEvent* added = AddControl(100, 2);
    ASSERT_EQ(Kinds(Undo()), (std::vector<int>{kEditInserted, kEditInserted}));
    // Only the newest record is undone, because no group markers tie the two insertions together.
    // On the redo list its opposite is wrapped in a group of its own.
    EXPECT_EQ(UndoGroup(m_ctx, &Undo(), &Redo()), 1);
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(Kinds(Undo()), std::vector<int>{kEditInserted});
    EXPECT_EQ(Kinds(Redo()), (std::vector<int>{kEditGroupBegin, kEditDeleted, kEditGroupEnd}));
    // The deletion record holds the very event that left the track, not a copy. That is why redo
    // can restore it with the same address and handle.
    EXPECT_EQ(Redo().Records()[1]->GetObject(), added);

    // Redo puts the same event back under its old handle.
    const std::uint16_t handle = added->GetHandle(0);
    EXPECT_EQ(UndoGroup(m_ctx, &Redo(), &Undo()), 1);
    EXPECT_EQ(m_pTrack->EventAt(handle), added);
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_EQ(m_views.Of(kHintEventsInserted).back().aEvents, std::vector<CMidiEvent*>{added});
}

TEST_F(EditCommandTest, UndoingWithoutAnOppositeListFreesWhatLeftTheTrack)
{
    AddControl(0, 1);
    AddControl(100, 2);
    // With no opposite list each pass only shortens the undo list, one lone record at a time,
    // until nothing is left.
    while (!Undo().IsEmpty())
        UndoGroup(m_ctx, &Undo(), nullptr);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Redo().IsEmpty());
}

TEST_F(EditCommandTest, UndoingADeletionPutsTheEventBackInItsPlace)
{
    AddControl(0, 1);
    CMidiEvent* middle = AddControl(100, 2);
    AddControl(200, 3);
    ClearEditList(&Undo());
    BeginEditGroup(m_ctx, nullptr, 0);
    middle->Delete(m_ctx, nullptr, true, nullptr);
    EndEditGroup(m_ctx, nullptr, 0);
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{0, 200}));
    m_views.Clear();
    UndoGroup(m_ctx, &Undo(), &Redo());
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{0, 100, 200}));
    // The pointer is the same as before the deletion, so other holders of the event still find it
    // after the undo.
    EXPECT_EQ(Events()[1], middle);
    EXPECT_EQ(m_views.Of(kHintEventsInserted).size(), 1u);
    // Redo deletes it again, and the hint names it as removed.
    UndoGroup(m_ctx, &Redo(), &Undo());
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{0, 200}));
    EXPECT_EQ(m_views.Of(kHintEventsRemoved).back().aEvents, std::vector<CMidiEvent*>{middle});
}

TEST_F(EditCommandTest, UndoingATrackNameDeletionRenamesTheTrack)
{
    // The length of 4 leaves out the string's terminating zero, which is not part of the name.
    CMetaEvent name(kMetaTrackName, 4, reinterpret_cast<const std::uint8_t*>("Lead"));
    const std::uint16_t h = name.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    ClearEditList(&Undo());
    BeginEditGroup(m_ctx, nullptr, 0);
    m_pTrack->EventAt(h)->Delete(m_ctx, nullptr, false, nullptr);
    EndEditGroup(m_ctx, nullptr, 0);
    m_views.Clear();
    UndoGroup(m_ctx, &Undo(), &Redo());
    ASSERT_EQ(m_views.Of(kHintTrackRenamed).size(), 1u);
    EXPECT_EQ(m_views.Of(kHintTrackRenamed)[0].nTrack, 0);
    EXPECT_EQ(m_views.m_aRenamed, std::vector<int>{0});
}

TEST_F(EditCommandTest, TimingGroupsRefitTheSong)
{
    AddControl(0, 1)->RecordChange(m_ctx, nullptr);
    ClearEditList(&Undo());
    // The timing flag is given only at the beginning of the group; the end passes 0. Undo must
    // still take it from the group and announce the new song length.
    BeginEditGroup(m_ctx, nullptr, kEditGroupTiming);
    m_pTrack->GetHeadEvent()->RecordChange(m_ctx, nullptr);
    EndEditGroup(m_ctx, nullptr, 0);
    m_views.Clear();
    UndoGroup(m_ctx, &Undo(), nullptr);
    EXPECT_EQ(m_views.Of(kHintSongLength).size(), 1u);
    ASSERT_FALSE(m_views.m_aControls.empty());
    EXPECT_EQ(m_views.m_aControls.back().first, kControlSongLength);
}

TEST_F(EditCommandTest, RecordingWithoutAListClearsTheRedoList)
{
    CMidiEvent* event = AddControl(0, 1);
    UndoGroup(m_ctx, &Undo(), &Redo());
    EXPECT_FALSE(Redo().IsEmpty());
    // A new edit makes the undone one impossible to redo, so the redo list is emptied. The event
    // of the first insertion was held by that list, so its pointer must not be used after this
    // line.
    AddControl(10, 2);
    EXPECT_TRUE(Redo().IsEmpty());
    (void)event;
}

TEST_F(EditCommandTest, WithTheUndoSwitchOffNothingIsRecorded)
{
    // Switching recording off does not stop the editing itself: the event is still inserted. The
    // recording calls then answer null or 0, and undoing the empty list answers 0.
    m_ctx.m_bEditRecording = false;
    CMidiEvent* event = AddControl(0, 1);
    EXPECT_EQ(event->RecordChange(m_ctx, nullptr), nullptr);
    EXPECT_EQ(event->RecordCustom(m_ctx, nullptr), nullptr);
    EXPECT_EQ(BeginEditGroup(m_ctx, nullptr, 0), 0);
    EXPECT_EQ(EndEditGroup(m_ctx, nullptr, 0), 0);
    EXPECT_TRUE(Undo().IsEmpty());
    EXPECT_EQ(UndoGroup(m_ctx, &Undo(), nullptr), 0);
}

TEST_F(EditCommandTest, ARecordThatCannotBeMadeLeavesTheObjectWithTheCaller)
{
    CMidiEvent* event = AddControl(0, 1);
    ClearEditList(&Undo());
    // Set only after the event is in the track and the list is clear, so that the failures hit the
    // making of records and not the setup.
    SetMidiAllocFailure([](std::size_t) { return true; });
    EXPECT_EQ(event->RecordChange(m_ctx, nullptr), nullptr);
    // Deleting still works; the event comes back to the caller (and goes)
    // since no record took it.
    EXPECT_NE(event->Delete(m_ctx, nullptr, false, nullptr), nullptr);
    // An empty function ends the forced failures; without this call later allocations would fail
    // too.
    SetMidiAllocFailure({});
    EXPECT_TRUE(Undo().IsEmpty());
    EXPECT_TRUE(Events().empty());
}

TEST_F(EditCommandTest, AnInsertionWhoseEventIsGoneUndoesToNothing)
{
    CMidiEvent* event = AddControl(0, 1);
    // The record stays in the list throughout, so it can be handed to UndoCommand twice. Both
    // attempts find no event to remove and answer 0.
    CMidiEditCommand* record = Undo().GetTail();
    // The event leaves its track without a record.
    m_ctx.m_bEditRecording = false;
    event->Delete(m_ctx, nullptr, false, nullptr);
    m_ctx.m_bEditRecording = true;
    EXPECT_EQ(UndoCommand(m_ctx, *record, nullptr, nullptr), 0);
    record->m_nTrack = 40; // a track that does not exist
    EXPECT_EQ(UndoCommand(m_ctx, *record, nullptr, nullptr), 0);
}

} // namespace
