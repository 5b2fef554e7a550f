// Notes: velocity with accent and fixed velocity, the pairing of note-offs
// with note-ons as a file is read (with and without the overlap switch, and
// the stray note-off), note insertion with its partner, overlap repair, tie
// chains, channel counts, parameter values and the pitch object.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/edit_command.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/pitch.h"
#include "midi_test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using Span = std::pair<std::int32_t, std::int32_t>;

// The notes of the fixture's track as (on, off) times in track order, and
// the number of unpaired note events.
std::vector<Span> notesOf(const MidiFixture& f, int* unpaired = nullptr)
{
    // A pair is listed once, by its note-on, so the spans come in the order of the note-ons. An
    // event whose partner cannot be found in this track, on or off, goes into the loose count
    // instead.
    std::vector<Span> notes;
    int loose = 0;
    for (CMidiEvent* e : f.Events()) {
        if (!e->IsNote())
            continue;
        const CNoteEvent* partner = AsNoteEvent(e)->GetPartnerIn(*f.m_pTrack);
        if (partner == nullptr) {
            ++loose;
            continue;
        }
        // Both halves of a pair get this far; without this test every pair would be listed twice,
        // the second time with its times swapped.
        if (e->IsNoteOn())
            notes.emplace_back(e->GetAbsoluteTime(), partner->GetAbsoluteTime());
    }
    if (unpaired != nullptr)
        *unpaired = loose;
    return notes;
}

// Builds a note event that belongs to no track and returns it by value. Velocity is not set here,
// so a test that needs a certain one sets it on the result.
CNoteEvent note(bool on, std::int32_t tick, int pitch = 60, int channel = 0)
{
    // Outside a track the channel is only the event's own byte.
    static CMidiContext scratch;
    CNoteEvent event(on);
    event.SetTimeOffset(tick);
    event.SetPitch(pitch);
    event.SetChannel(scratch, channel);
    return event;
}

// The accent adds its percentage of the velocity, then the sum is capped: 50 + 50 * 30 / 100 = 65,
// while 100 + 30 = 130 becomes 127. Fixed velocity gives 110 whatever was set.
TEST(NoteVelocity, AccentAndFixedVelocity)
{
    struct Row {
        const char* name;
        int velocity;
        bool accent;
        int percent;
        bool fixed;
        int expected;
    };
    const Row rows[] = {
        {"plain", 90, false, 0, false, 90},
        {"30 % accent on 100 is capped at 127", 100, true, 30, false, 127},
        {"30 % accent on 50", 50, true, 30, false, 65},
        {"fixed velocity", 40, false, 0, true, 110},
        {"fixed velocity wins over the accent", 100, true, 30, true, 110},
        {"out of range is clamped", 300, false, 0, false, 127},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CVoiceNoteEvent n(true, 0);
        n.SetAccent(row.accent, row.percent);
        n.SetFixedVelocity(row.fixed);
        // Accent and fixed flag are already set when the velocity arrives, so this covers that
        // order of calls and no other.
        n.SetVelocity(row.velocity);
        EXPECT_EQ(n.GetVelocity(), row.expected);
        // The accent flag outlives a fixed velocity: the row with both set expects velocity 110
        // and still reports an accent.
        EXPECT_EQ(n.IsAccented(), row.accent);
    }
}

// One track read twice, with the expected spans and loose events for each state of the overlap
// switch. Spans stand in the order of their note-ons. With the switch off no row leaves a loose
// event, because an unmatched note-off is not kept.
struct PairingRow {
    const char* name;
    Bytes track; // delta-time events, read as a file's track
    std::vector<Span> overlapOff;
    int looseOff;
    std::vector<Span> overlapOn;
    int looseOn;
};

// The bytes use running status: after 0x90, the group 0x0A 0x3C 0x40 is another note-on ten ticks
// later. In the second row the note-ons fall at 0 and 10 and the note-offs at 20 and 30. The off
// at 20 takes the on at 10, and the off at 30 is left the on at 0. The span 10-20 then lies inside
// 0-30 and survives only with the switch on.
TEST(NotePairing, NoteOffsFindTheirNoteOnsAsAFileIsRead)
{
    const PairingRow rows[] = {
        {"a note-on of velocity 0 ends the note",
         {0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3C, 0x00},
         {{0, 96}},
         0,
         {{0, 96}},
         0},
        {"two note-ons then two note-offs: the first off takes the latest on",
         {0x00, 0x90, 0x3C, 0x40, 0x0A, 0x3C, 0x40, 0x0A, 0x80, 0x3C, 0x40, 0x0A, 0x3C, 0x40},
         {{0, 30}},
         0,
         {{0, 30}, {10, 20}},
         0},
        {"a note-on at 0, a note from 10 to 20 and an off at 30 give one note",
         {0x00, 0x90, 0x3C, 0x40, 0x0A, 0x3C, 0x41, 0x0A, 0x3C, 0x00, 0x0A, 0x3C, 0x00},
         {{0, 30}},
         0,
         {{0, 30}, {10, 20}},
         0},
        {"a stray note-off is dropped and takes no earlier note with it",
         {0x00, 0x90, 0x3C, 0x40, 0x0A, 0x80, 0x3C, 0x40, 0x0A, 0x90, 0x3C, 0x40, 0x0A, 0x80, 0x3C,
          0x40, 0x0A, 0x3C, 0x40},
         {{0, 10}, {20, 30}},
         0,
         {{0, 10}, {20, 30}},
         1},
        {"a note-off with no note-on at all", {0x00, 0x80, 0x3C, 0x40}, {}, 0, {}, 1},
        {"other pitches and channels do not pair",
         {0x00, 0x90, 0x3C, 0x40, 0x00, 0x91, 0x3C, 0x40, 0x0A, 0x80,
          0x3E, 0x40, 0x00, 0x81, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x40},
         {{0, 10}, {0, 10}},
         0,
         {{0, 10}, {0, 10}},
         1},
    };
    for (const PairingRow& row : rows) {
        for (bool overlap : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (overlap ? ", overlap on" : ", overlap off"));
            // A new fixture for each reading, so that no event or channel count is carried over
            // from the one before.
            MidiFixture f;
            // This has to be set before the events are read, since pairing and the removal of
            // inner notes happen as each event is added.
            f.m_ctx.m_bOverlap = overlap;
            ReadEventsInto(f.m_ctx, *f.m_pTrack, row.track);
            int loose = 0;
            // The call also fills the loose count that the next check reads, so these two checks
            // must keep their order.
            EXPECT_EQ(notesOf(f, &loose), overlap ? row.overlapOn : row.overlapOff);
            EXPECT_EQ(loose, overlap ? row.looseOn : row.looseOff);
        }
    }
}

// The track holds note-ons for keys 60 and 64 on channel 3 and a note-off for 60 alone. The
// note-off does not count, so the use count is 2. The console hears of the channel once, not once
// per note.
TEST(NotePairing, ChannelUseIsCountedPerNoteOnAndTheConsoleIsTold)
{
    MidiFixture f;
    ReadEventsInto(f.m_ctx, *f.m_pTrack,
                   {0x00, 0x93, 0x3C, 0x40, 0x00, 0x93, 0x40, 0x40, 0x0A, 0x83, 0x3C, 0x40});
    EXPECT_EQ(f.m_pTrack->GetUseCount(3), 2u);
    EXPECT_EQ(f.m_pTrack->GetChannelMask(), 1u << 3);
    EXPECT_EQ(f.m_ctx.GetSequence().m_dwChannelMask, 1u << 3);
    ASSERT_EQ(f.m_views.m_aControls.size(), 1u);
    EXPECT_EQ(f.m_views.m_aControls[0], (std::pair<int, int>{kControlChannelUsed, 3}));

    f.m_ctx.m_bEditRecording = false;
    // Finds the first note-on that has a partner, or the first that has none. At the start key 60
    // is the paired one and key 64 the open one.
    const auto firstOn = [&](bool paired) -> CMidiEvent* {
        for (CMidiEvent* e : f.Events()) {
            if (e->IsNoteOn() && (e->GetPartner(f.m_ctx) != nullptr) == paired)
                return e;
        }
        return nullptr;
    };
    // Taking the paired note-on removes its note-off as well, which is why the track is empty
    // after only two deletions. The count drops from 2 to 1 here, and the channel bit is cleared
    // only when the last note-on goes.
    firstOn(true)->Delete(f.m_ctx, nullptr, false, nullptr);
    EXPECT_EQ(f.m_pTrack->GetUseCount(3), 1u);
    firstOn(false)->Delete(f.m_ctx, nullptr, false, nullptr);
    EXPECT_TRUE(f.Events().empty());
    EXPECT_EQ(f.m_pTrack->GetChannelMask(), 0u);
    EXPECT_EQ(f.m_ctx.GetSequence().m_dwChannelMask, 0u);
    EXPECT_EQ(f.m_views.m_aControls.back(), (std::pair<int, int>{kControlChannelUnused, 3}));
}

class NoteInsertTest : public ::testing::Test, protected MidiFixture
{
protected:
    // Inserts a note and its partner through the fixture's track and returns the handle of the
    // event that stands for it, or 0 when nothing of the note is left. A duration of 0 means the
    // snap step, not an empty note.
    std::uint16_t Insert(bool on, std::int32_t tick, std::int32_t duration, int pitch = 60)
    {
        CNoteEvent n = note(on, tick, pitch);
        return n.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, duration, false, true);
    }
};

// The note-on would belong at 10 - 20 = -10 and is held at tick 0, which shortens the note to
// 0-10.
TEST_F(NoteInsertTest, AnOffEventWithADurationGetsItsOnEventEarlier)
{
    const std::uint16_t h = Insert(false, 10, 20);
    ASSERT_NE(h, 0);
    EXPECT_EQ(notesOf(*this), (std::vector<Span>{{0, 10}}));
    // The returned handle names the note-on that was made, not the note-off that was passed in.
    EXPECT_TRUE(m_pTrack->EventAt(h)->IsNoteOn());
    // Both halves are announced together in one insertion hint.
    EXPECT_EQ(m_views.Of(kHintEventsInserted).back().aEvents.size(), 2u);
    // Not before tick 0.
    Insert(false, 100, 500, 62);
    // The second note-on would fall at 100 - 500 = -400 and is held at 0 too. Its pitch is 62, so
    // overlap repair leaves the first note as it was, and both notes start at tick 0.
    EXPECT_EQ(notesOf(*this).front(), (Span{0, 10}));
    EXPECT_EQ(notesOf(*this).back(), (Span{0, 100}));
}

TEST_F(NoteInsertTest, DurationZeroIsTheSnapStepAndNotesGoInTimeOrder)
{
    CMetaEvent end(kMetaEndOfTrack, 0, nullptr);
    end.SetTimeOffset(1000);
    end.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    // With this step the note at 500 gets the length 48 and ends at 548.
    m_ctx.m_nSnapStep = 48;
    Insert(true, 500, 0);
    // Inserted second but sorted first. Its end, 100 + 960 = 1060, lies beyond the end of track at
    // 1000, so the end of track moves to 1060 and stays behind the note-off of the same tick.
    Insert(true, 100, 960, 64);
    EXPECT_EQ(notesOf(*this), (std::vector<Span>{{100, 1060}, {500, 548}}));
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{100, 500, 548, 1060, 1060}));
    EXPECT_TRUE(Events().back()->IsEndOfTrack());
}

// The newly inserted note keeps its full span and the existing one gives way. What sticks out on
// either side stays as a note of its own: 240-480 laid into 0-960 leaves 0-240 and 480-960.
TEST_F(NoteInsertTest, OverlapsOfOnePitchAreRepaired)
{
    struct Row {
        const char* name;
        Span existing;
        Span inserted;
        std::vector<Span> expected;
    };
    const Row rows[] = {
        {"same start, longer existing note is shortened",
         {0, 960},
         {0, 480},
         {{0, 480}, {480, 960}}},
        {"inside an existing note splits it",
         {0, 960},
         {240, 480},
         {{0, 240}, {240, 480}, {480, 960}}},
        {"an existing note ending inside ends where the new one starts",
         {0, 300},
         {200, 600},
         {{0, 200}, {200, 600}}},
        {"an existing note inside the new one is removed", {100, 200}, {0, 480}, {{0, 480}}},
        {"notes that do not overlap stay", {0, 100}, {100, 200}, {{0, 100}, {100, 200}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row works on this local fixture and not on the one the test class inherits, so its
        // undo list holds just the two insertions and their repairs.
        MidiFixture f;
        CNoteEvent a = note(true, row.existing.first);
        a.InsertInTrack(f.m_ctx, *f.m_pTrack, true, false, 0,
                        row.existing.second - row.existing.first, false, false);
        CNoteEvent b = note(true, row.inserted.first);
        EXPECT_NE(b.InsertInTrack(f.m_ctx, *f.m_pTrack, true, false, 0,
                                  row.inserted.second - row.inserted.first, false, false),
                  0);
        std::vector<Span> notes = notesOf(f);
        // Sorted by start and then end, so the comparison does not depend on how the track orders
        // events of the same tick.
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(notes, row.expected);
        int loose = 0;
        notesOf(f, &loose);
        // Repair shortens, splits and removes notes; none of this may leave a half without its
        // partner.
        EXPECT_EQ(loose, 0);
        // The use count must follow the repair as well: the split case starts with two note-ons
        // and ends with three, the removal case ends with one.
        EXPECT_EQ(f.m_pTrack->GetUseCount(0), row.expected.size());

        // Everything can be taken back.
        while (!f.m_ctx.GetSequence().GetUndoList().IsEmpty())
            UndoGroup(f.m_ctx, &f.m_ctx.GetSequence().GetUndoList(), nullptr);
        // The repairs are undone along with the insertions. If one were not recorded, a leftover
        // piece or a wrong use count would show here.
        EXPECT_TRUE(f.Events().empty());
        EXPECT_EQ(f.m_pTrack->GetUseCount(0), 0u);
    }
}

TEST_F(NoteInsertTest, WithTheOverlapSwitchOnNotesAreKept)
{
    // The same kind of nesting that is split with the switch off: 240-480 inside 0-960 now leaves
    // both notes whole.
    m_ctx.m_bOverlap = true;
    Insert(true, 0, 960);
    Insert(true, 240, 240);
    std::vector<Span> notes = notesOf(*this);
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<Span>{{0, 960}, {240, 480}}));
}

TEST_F(NoteInsertTest, AZeroLengthNoteIsRemovedAgain)
{
    // Not the empty note of this test: duration 0 stands for the snap step, which makes this one
    // 100-124.
    EXPECT_NE(Insert(true, 100, 0), 0);
    // An off-event at 0 has its on-event at 0 too: nothing is left of it.
    EXPECT_EQ(Insert(false, 0, 10), 0);
    EXPECT_EQ(notesOf(*this), (std::vector<Span>{{100, 124}}));
    // Undo takes the insertion and the removal back in order.
    while (!m_ctx.GetSequence().GetUndoList().IsEmpty())
        UndoGroup(m_ctx, &m_ctx.GetSequence().GetUndoList(), nullptr);
    EXPECT_TRUE(Events().empty());
}

TEST_F(NoteInsertTest, DeletingANoteDeletesItsPartner)
{
    Insert(true, 0, 100);
    m_ctx.m_bEditRecording = false;
    // Index 1 is the note-off at 100. Deletion works from either half, and the views get two
    // removal hints for the pair.
    Events()[1]->Delete(m_ctx, nullptr, true, nullptr);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(m_views.Of(kHintEventsRemoved).size(), 2u);
}

// A score's note keeps its voice, base velocity and accent in both halves
// of the pair, whichever half is inserted, through undo and redo; a hairpin
// or velocity ramp finds it by its voice and takes it back to its base
// velocity.
TEST_F(NoteInsertTest, AScoreNoteKeepsItsVoiceInBothHalves)
{
    struct Row {
        const char* name;
        bool on;
        std::int32_t tick;
    };
    // Both rows end in the same pair, 100 to 200. The first counts the duration of 100 forwards
    // from the note-on, the second backwards from the note-off.
    const Row rows[] = {
        {"note-on inserted, its note-off made", true, 100},
        {"note-off inserted, its note-on made", false, 200},
    };
    constexpr std::uint8_t kVoice = 3;
    constexpr int kBase = 70;
    // The accented velocity is 70 + 70 * 20 / 100 = 84. It stays below the cap of 127, so a lost
    // accent or base velocity cannot hide behind the limit.
    constexpr int kAccent = 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CVoiceNoteEvent voice(row.on, kVoice);
        voice.SetTimeOffset(row.tick);
        voice.SetAccent(true, kAccent);
        voice.SetBaseVelocity(kBase);
        voice.SetVelocity(kBase);
        ASSERT_NE(voice.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 100, false, false), 0);
        // A failed ASSERT inside this lambda leaves only the lambda; the test goes on after the
        // call.
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            ASSERT_EQ(Events().size(), 2u);
            for (CMidiEvent* e : Events()) {
                // The half made by the insertion must have the voice class too, as a plain note
                // event would have nowhere to keep the voice.
                const auto* half = dynamic_cast<const CVoiceNoteEvent*>(e);
                ASSERT_NE(half, nullptr);
                EXPECT_EQ(AsNoteEvent(e), half);
                EXPECT_EQ(half->GetSourceId(), kVoice);
                EXPECT_EQ(half->GetBaseVelocity(), kBase);
                EXPECT_EQ(half->GetAccentPercentage(), kAccent);
                EXPECT_EQ(half->GetVelocity(), kBase + kBase * kAccent / 100);
                // Following the partner twice has to lead back to the same object. After redo this
                // shows that both halves name each other again.
                EXPECT_EQ(half->GetPartner(m_ctx)->GetPartner(m_ctx), half);
            }
        };
        check("inserted");
        CMidiEditList& undo = m_ctx.GetSequence().GetUndoList();
        CMidiEditList& redo = m_ctx.GetSequence().GetRedoList();
        // Each undone group is put on the other list. Redo below is the same call with the two
        // lists exchanged.
        while (!undo.IsEmpty())
            UndoGroup(m_ctx, &undo, &redo);
        EXPECT_TRUE(Events().empty());
        while (!redo.IsEmpty())
            UndoGroup(m_ctx, &redo, &undo);
        check("redone");
        m_ctx.m_bEditRecording = false;
        // The rows share one fixture and the check expects exactly two events, so the pair has to
        // go before the next row. Deleting one half is enough.
        Events().front()->Delete(m_ctx, nullptr, false, nullptr);
        m_ctx.m_bEditRecording = true;
        ASSERT_TRUE(Events().empty());
    }
}

// A note names its partner beside its parent: hanging the note from an
// event, moving that event and taking the note off it again keep both
// halves paired, each at its own time.
TEST_F(NoteInsertTest, ANoteHungFromAParentKeepsItsPartner)
{
    ASSERT_NE(Insert(true, 100, 50), 0);
    auto* on = AsNoteEvent(Events()[0]);
    auto* off = AsNoteEvent(Events()[1]);
    ASSERT_TRUE(on != nullptr && off != nullptr && on->IsNoteOn());
    // The parent is a local object outside any track. The last step takes the note off it, so
    // neither half still points to it when the test ends.
    CControlEvent parent(0, 7, 100);
    parent.SetTimeOffset(40);
    struct Step {
        const char* name;
        CMidiEvent* parent;
        std::int32_t parentTime;
        std::int32_t onTime;
    };
    // Hanging the note leaves its time at 100, which is 60 past the parent's 40. Moving the parent
    // to 70 therefore puts the note at 130, and taking it off keeps that time.
    const Step steps[] = {
        {"hung from the parent", &parent, 40, 100},
        {"the parent moved", &parent, 70, 130},
        {"taken off the parent", nullptr, 70, 130},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        parent.SetTimeOffset(step.parentTime);
        // Only the note-on is given the parent; the checks below expect the note-off to follow
        // with its own time, 50 ticks later.
        on->SetParent(m_ctx, step.parent, false, true);
        for (CNoteEvent* half : {on, off})
            EXPECT_EQ(half->GetParent(), step.parent);
        EXPECT_EQ(on->GetAbsoluteTime(), step.onTime);
        EXPECT_EQ(off->GetAbsoluteTime(), step.onTime + 50);
        EXPECT_EQ(on->GetOffEvent(m_ctx), off);
        EXPECT_EQ(off->GetOnEvent(m_ctx), on);
        // With -1 the note gives the handle of its partner, with 0 its own.
        EXPECT_EQ(on->GetHandle(-1), off->GetHandle(0));
        EXPECT_EQ(on->GetDuration(m_ctx), 50);
    }
}

// A half whose insertion is taken back, with no redo list to keep it, goes
// for good, and the other half names no partner any more: the handle it
// named goes to the next event inserted, a note of the same pitch that is
// no partner of it.
TEST_F(NoteInsertTest, AHalfTakenBackLeavesTheOtherUnpaired)
{
    ASSERT_NE(Insert(true, 0, 100), 0);
    ASSERT_EQ(Events().size(), 2u);
    // The number is kept, not the pointer, because the event itself is destroyed by the undo
    // below.
    const std::uint16_t offHandle = Events()[1]->GetHandle(0);
    // The last record is the insertion of the note-off, as the checks on its kind and handle
    // confirm. Undoing this one record, not the whole group, is what splits the pair.
    std::unique_ptr<CMidiEditCommand> record = m_ctx.GetSequence().GetUndoList().TakeTail();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_nKind, kEditInserted);
    ASSERT_EQ(record->m_wHandle, offHandle);
    ASSERT_EQ(UndoCommand(m_ctx, *record, nullptr, nullptr), 1);
    ASSERT_EQ(Events().size(), 1u);
    auto* on = AsNoteEvent(Events()[0]);
    ASSERT_NE(on, nullptr);
    EXPECT_FALSE(on->IsPaired());

    m_ctx.m_bEditRecording = false;
    m_ctx.m_bOverlap = true;
    const CNoteEvent stray = note(false, 300);
    // The new event must get the freed handle, or the test proves nothing: a note-on still holding
    // the old number would now find a real note-off of its own pitch 60.
    ASSERT_EQ(stray.InsertUnpaired(m_ctx, *m_pTrack, false, CEventList::kNoHandle), offHandle);
    EXPECT_EQ(on->GetPartner(m_ctx), nullptr);
    // An unpaired note has no end, and its duration is reported as INT_MAX.
    EXPECT_EQ(on->GetDuration(m_ctx), INT_MAX);
}

// The file reader's copy of a note (InsertUnpaired) is what InsertCopy
// makes before it pairs: a note of the original's own class at the tail,
// with no partner, outside the selection, its channel counted when it is a
// note-on.
TEST_F(NoteInsertTest, AnUnpairedCopyIsTheOriginalsOwnKindAtTheTail)
{
    struct Row {
        const char* name;
        bool voice;
        bool on;
    };
    const Row rows[] = {
        {"a file's note-on", false, true},
        {"a file's note-off", false, false},
        {"a score's note-on", true, true},
        {"a score's note-off", true, false},
    };
    constexpr std::uint8_t kVoice = 5;
    constexpr int kChannel = 3;
    m_ctx.m_bEditRecording = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<CNoteEvent> made =
            row.voice ? std::make_unique<CVoiceNoteEvent>(row.on, kVoice)
                      : std::make_unique<CNoteEvent>(row.on);
        made->SetTimeOffset(40);
        made->SetPitch(64);
        made->SetChannel(m_ctx, kChannel);
        // The track gets a copy of its own; the object made here stays with the test and serves
        // below as the measure for the class.
        ASSERT_NE(made->InsertUnpaired(m_ctx, *m_pTrack, false, CEventList::kNoHandle), 0);
        CMidiEvent* original = Events().back();
        // The original is selected first, so that a copy which took over the selected state would
        // be caught.
        original->Select(m_ctx, true, false, nullptr);
        ASSERT_TRUE(original->IsSelected());
        // Read after the original is in the track, so the later comparison shows the effect of the
        // second copy alone.
        const std::uint32_t counted = m_pTrack->GetUseCount(kChannel);

        const std::uint16_t h =
            AsNoteEvent(original)->InsertUnpaired(m_ctx, *m_pTrack, false, CEventList::kNoHandle);
        ASSERT_NE(h, 0);
        EXPECT_EQ(h, m_pTrack->GetEvents().GetTail());
        const CMidiEvent* copy = m_pTrack->EventAt(h);
        // On a dereferenced polymorphic object typeid gives the actual class, so a voice note cut
        // down to a plain note would fail here.
        EXPECT_EQ(typeid(*original), typeid(*made));
        EXPECT_EQ(typeid(*copy), typeid(*made));
        EXPECT_FALSE(copy->IsSelected());
        EXPECT_EQ(copy->GetPartner(m_ctx), nullptr);
        EXPECT_EQ(copy->IsNoteOn(), row.on);
        EXPECT_EQ(copy->GetPitch(), 64);
        EXPECT_EQ(copy->GetChannel(), kChannel);
        EXPECT_EQ(copy->GetAbsoluteTime(), 40);
        // A note without a voice answers 255.
        EXPECT_EQ(copy->GetSourceId(), row.voice ? kVoice : 255);
        EXPECT_EQ(m_pTrack->GetUseCount(kChannel), counted + (row.on ? 1 : 0));

        // Leaves the next row an empty track and no selection. These events have no partners, so
        // each has to be deleted on its own.
        m_ctx.GetSequence().ClearSelection(m_ctx, nullptr);
        while (!Events().empty())
            Events().front()->Delete(m_ctx, nullptr, false, nullptr);
    }
}

class TieTest : public ::testing::Test, protected MidiFixture
{
protected:
    void SetUp() override
    {
        // Two pairs of one pitch tied at tick 480, and the chain ends at 960.
        Insert(0, 480);
        Insert(480, 960);
        // Two events stand at 480, the note-off of the first pair and the note-on of the second.
        // Both get the tie flag, and this joins 0-480 and 480-960.
        for (CMidiEvent* e : Events()) {
            if (e->GetAbsoluteTime() == 480)
                e->SetTied(true);
        }
    }
    void Insert(std::int32_t from, std::int32_t to)
    {
        m_ctx.m_bOverlap = true;
        CNoteEvent n = note(true, from);
        n.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, to - from, false, false);
    }
    CNoteEvent* SecondOn() const
    {
        for (CMidiEvent* e : Events()) {
            // The time alone is not enough, as the first pair's note-off is at 480 too.
            if (e->IsNoteOn() && e->GetAbsoluteTime() == 480)
                return AsNoteEvent(e);
        }
        return nullptr;
    }
};

TEST_F(TieTest, TheChainSoundsAsOneNote)
{
    CNoteEvent* second = SecondOn();
    ASSERT_NE(second, nullptr);
    // For a tied note GetTime gives the start of the chain, while GetAbsoluteTime stays the
    // event's own time.
    EXPECT_EQ(second->GetTime(m_ctx), 0);
    EXPECT_EQ(second->GetAbsoluteTime(), 480);
    CMidiEvent* firstOn = Events()[0];
    EXPECT_EQ(firstOn->GetTiedDuration(m_ctx), 960);
    // The duration column shows the whole chain, 960, whereas GetDuration covers only the note's
    // own pair, 480.
    EXPECT_EQ(firstOn->GetParam(m_ctx, kParamDuration), 960);
    EXPECT_EQ(firstOn->GetDuration(m_ctx), 480);
    EXPECT_EQ(second->TiePrevious(m_ctx, false), firstOn);

    // At the junction neither end sounds its pitch.
    EXPECT_EQ((second->GetPlayMessage(m_ctx, 0) >> 8) & 0xFF, 0u);
    // The shift by 8 picks the key number out of the packed message. The note-off at 960 ends the
    // chain, and like the note-on at 0 it keeps key 60.
    EXPECT_EQ((second->GetPartner(m_ctx)->GetPlayMessage(m_ctx, 0) >> 8) & 0xFF, 60u);
    EXPECT_EQ((firstOn->GetPlayMessage(m_ctx, 0) >> 8) & 0xFF, 60u);
    EXPECT_EQ(second->IsStatus(m_ctx), 0);

    // Selecting any pair selects the whole chain, with one hint.
    m_views.Clear();
    second->Select(m_ctx, true, true, nullptr);
    for (CMidiEvent* e : Events())
        EXPECT_TRUE(e->IsSelected()) << e->GetAbsoluteTime();
    EXPECT_EQ(m_views.Of(kHintSelection).size(), 1u);
    // Clearing works from the chain's first note just as selecting did from its second: all four
    // events lose the selection.
    firstOn->Select(m_ctx, false, false, nullptr);
    for (CMidiEvent* e : Events())
        EXPECT_FALSE(e->IsSelected());
}

TEST(EventParam, ValuesOfEveryFamily)
{
    CMidiContext ctx;
    // 0x07A120 is 500000 microseconds per quarter note, and 60000000 / 500000 gives the 120 beats
    // per minute expected below.
    const std::uint8_t tempo[3] = {0x07, 0xA1, 0x20};
    // The first byte is signed: 0xFD is -3, three flats.
    const std::uint8_t flats[2] = {0xFD, 0};
    const std::uint8_t waltz[4] = {3, 2, 24, 8};
    CMetaEvent tempoEvent(kMetaTempo, 3, tempo);
    CMetaEvent keyEvent(kMetaKeySignature, 2, flats);
    CMetaEvent timeSig(kMetaTimeSignature, 4, waltz);
    CPitchBendEvent bend;
    bend.SetData1(0);
    // The bend value joins two 7-bit halves, this one being the upper: 64 * 128 + 0 = 8192, the
    // centre.
    bend.SetData2(64);
    CNoteEvent n = note(true, 50, 67);
    n.SetVelocity(90);
    CControlEvent controlEvent(4, 7, 100);
    struct Row {
        const char* name;
        // Points to the events declared above, which have to outlive the table.
        const CMidiEvent* event;
        int column;
        std::int32_t expected;
    };
    const Row rows[] = {
        {"tempo of 500000 is 120 beats per minute", &tempoEvent, kParamData2, 120},
        {"three flats", &keyEvent, kParamData2, -3},
        {"pitch bend centre", &bend, kParamData2, 8192},
        {"note pitch", &n, kParamData1, 67},
        {"note velocity", &n, kParamData2, 90},
        {"unpaired note duration", &n, kParamDuration, kNoParam},
        {"note time", &n, kParamTime, 50},
        {"note status", &n, kParamStatus, 0x90},
        {"control channel", &controlEvent, kParamChannel, 4},
        {"control value", &controlEvent, kParamData2, 100},
        {"control has no column 4", &controlEvent, kParamData1, kNoParam},
        {"time signature numerator", &timeSig, kParamData2, 3},
        {"time signature denominator power", &timeSig, 6, 2},
        {"time signature clocks", &timeSig, 7, 24},
        {"beyond the column count", &timeSig, 8, kNoParam},
        {"meta status column", &timeSig, kParamStatus, kNoParam},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.event->GetParam(ctx, row.column), row.expected) << row.name;
    // Columns count from 0, so eight columns end at 7. That is why the fourth data byte of the
    // time signature cannot be read and column 8 gives kNoParam.
    EXPECT_EQ(timeSig.GetParamCount(), 8);
    EXPECT_EQ(tempoEvent.GetParamCount(), 5);
}

// The position is 128 per semitone counted from note 60: note 12 gives (12 - 60) * 128 = -6144.
// Octave and pitch class are the quotient and remainder by 12, so 107 gives 8 and 11.
TEST(Pitch, DerivedValues)
{
    struct Row {
        int note, position, black, pitchClass, octave;
    };
    const Row rows[] = {
        {60, 0, 0, 0, 5},      {61, 128, 1, 1, 5},   {12, -6144, 0, 0, 1},
        {107, 6016, 0, 11, 8}, {70, 1280, 1, 10, 5},
    };
    for (const Row& row : rows) {
        const CPitch pitch(row.note);
        EXPECT_EQ(pitch.GetPosition(), row.position) << row.note;
        EXPECT_EQ(pitch.IsBlackKey(), row.black) << row.note;
        EXPECT_EQ(pitch.GetPitchClass(), row.pitchClass) << row.note;
        EXPECT_EQ(pitch.GetOctave(), row.octave) << row.note;
    }
    // A pitch made without a note is middle C, whose position is 0.
    EXPECT_EQ(CPitch().GetNote(), 60);
}

} // namespace
