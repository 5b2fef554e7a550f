// The content of measures in a score's MIDI mirror: controllers and lyrics
// placed from their measure events and moving with them, tempo, and time and
// key signatures at the partners of the first stave.

#include "midi/conversion/midi_measure_content.h"
#include "midi/playback/midi_player.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/ramp_events.h"
#include "mirror_fixture.h"
#include "platform/timer_library.h"

#include <climits>
#include <tuple>

namespace
{

using MeasureContentTest = MirrorFixture;

// The tempo at tick 0 of the song's first track.
std::uint32_t tempoAtStart(const CMidDoc& doc)
{
    // Stays 0 if the track has no tempo at tick 0. There is no early exit from the loop, so with
    // several such events the last one counts.
    std::uint32_t tempo = 0;
    CMidiTrack* first = doc.GetSequence().GetTrackBySlot(0);
    const CEventList& list = first->GetEvents();
    std::uint16_t h = list.GetHead();
    // Step hands out the event at h and moves h on, and a null result ends the walk. The later
    // tests read their tracks in the same way.
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        const CMetaEvent* meta = AsMetaEvent(event);
        if (event->GetAbsoluteTime() != 0 || meta == nullptr || !meta->IsMetaType(kMetaTempo))
            continue;
        const std::uint8_t* bytes = meta->GetDataBlock();
        // A tempo is stored as three bytes, highest first, in microseconds a quarter: 07 A1 20
        // gives 458752 + 41216 + 32 = 500000, which is 120 quarters a minute.
        tempo = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
    }
    return tempo;
}

// The rows share one document and depend on their order: a refused or skipped tempo must leave the
// value of the row before it in place.
TEST_F(MeasureContentTest, TemposInQuartersAMinute)
{
    struct Row {
        const char* name;
        int tempo;
        bool skip;
        int result;
        // Sixty million divided by the tempo, rounded to the nearest: 60000000 / 90 = 666666.67
        // becomes 666667. The last two rows repeat that number because they change nothing.
        std::uint32_t microseconds;
    };
    const Row rows[] = {
        {"120 a minute", 120, false, 1, 500000},
        {"a negative tempo counts by its size", -120, false, 1, 500000},
        {"90 a minute", 90, false, 1, 666667},
        {"0 is refused", 0, false, 0, 666667},
        {"skipped", 60, true, 0, 666667},
    };
    Empty();
    Insert(0, 0, 0, 0, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MidiLinkSetTempo(H(), C(), row.skip, 0, 0, 0, 0, row.tempo, 0, 0), row.result);
        EXPECT_EQ(tempoAtStart(*m_pDoc), row.microseconds);
    }
    // The conversion has its own guard for 0 and gives 0, where a plain division would have no
    // result.
    EXPECT_EQ(TempoToMicroseconds(0), 0U);
}

TEST_F(MeasureContentTest, ATempoBetweenMeasuresHangsFromThePartner)
{
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 1, 0, 0, 384);
    // The tempo belongs 96 ticks after measure a, between the measures at 0 and 384. The 12 comes
    // back below as the event's bar.
    ASSERT_EQ(MidiLinkSetTempo(H(), C(), false, 0, 12, a, b, 60, 96, 0), 1);
    bool found = false;
    // Tempos are looked for in the first track, while notes, controllers and lyrics in these tests
    // are read from Track(1).
    const CEventList& list = Track(0)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        if (!event->IsMetaType(kMetaTempo) || event->GetAbsoluteTime() != 96)
            continue;
        found = true;
        // The parent is the partner in this track, not the measure event a itself, which lies in
        // the stave's own track.
        EXPECT_EQ(event->GetParent(), Partners().front());
        EXPECT_EQ(event->GetBar(), 12);
    }
    // Without this flag a missing tempo would let the test pass, since the checks inside the loop
    // would not run.
    EXPECT_TRUE(found);
}

// Content keeps its distance from its measure event. With the measure at 384, the controllers
// start at 432 and the lyric at 480; moving the measure to 400 must bring them to 448 and 496.
TEST_F(MeasureContentTest, ControllersAndLyricsMoveWithTheirMeasure)
{
    Empty();
    Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t second = Insert(0, 0, 0, 0, 0, 384);
    ContentPlace place;
    place.wMeasure = second;
    place.nOffset = 48;
    // Differs from nOffset so that a mix-up shows: the ticks expected below are built from 48 and
    // 96, not from 30.
    place.nRecordOffset = 30;
    ASSERT_EQ(MidiLinkInsertVolumeEvent(H(), C(), 0, 0, place, 2, 0, 90), 1);
    ASSERT_EQ(MidiLinkInsertPedalEvent(H(), C(), 0, 0, place, 2, 0, true), 1);
    place.nOffset = 96;
    ASSERT_EQ(MidiLinkInsertLyric(H(), C(), 0, 0, place, "la"), 1);
    // Handle 0 names no event, so there is nothing to hang the lyric from and the insertion is
    // refused.
    place.wMeasure = 0;
    EXPECT_EQ(MidiLinkInsertLyric(H(), C(), 0, 0, place, "no measure"), 0);
    EXPECT_TRUE(m_pDoc->IsModified());

    ASSERT_EQ(MidiLinkMoveVoiceEvent(H(), C(), 400, 0, 0, second, false), 1);
    // A lyric's code is minus its text length minus 1, so "la" gives -3 and an empty text -1. The
    // extra 1 keeps an empty lyric negative and apart from the controller numbers.
    std::vector<std::pair<int, std::int32_t>> placed; // controller or -1 for lyric, tick
    const CEventList& list = Track(1)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        // Controller 7 is channel volume and 64 the sustain pedal, the two kinds inserted above.
        if (event->IsController(7) || event->IsController(64))
            placed.emplace_back(event->IsController(7) ? 7 : 64, event->GetAbsoluteTime());
        else if (event->IsMetaType(kMetaLyric))
            placed.emplace_back(-static_cast<int>(AsMetaEvent(event)->GetLength()) - 1,
                                event->GetAbsoluteTime());
    }
    // Sorted by code and then by tick, so the comparison does not depend on the order of the two
    // controllers that share tick 448.
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed,
              (std::vector<std::pair<int, std::int32_t>>{{-3, 496}, {-1, 0}, {7, 448}, {64, 448}}))
        << "the lyric \"la\" and the empty lyric at tick 0; the controllers 48 after the measure";
}

// Signatures are accepted through score part 0 only and are then read back by tick. They are
// inserted at the later measure first, so the lookup has to go by time and not by order of
// insertion.
TEST_F(MeasureContentTest, SignaturesGoToThePartnersOfTheFirstScorePart)
{
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 0, 0, 0, 288);
    Insert(0, 0, 0, 0, 0, 480);
    EXPECT_EQ(MidiLinkInsertTimeSignature(H(), C(), 1, 0, b, 3, 4), 0) << "score part 1";
    // A refused signature must come back as 0, since a measure with no beats would have no length.
    EXPECT_EQ(MidiLinkInsertTimeSignature(H(), C(), 0, 0, b, 0, 4), 0) << "numerator 0";
    ASSERT_EQ(MidiLinkInsertTimeSignature(H(), C(), 0, 0, b, 2, 4), 1);
    ASSERT_EQ(MidiLinkInsertTimeSignature(H(), C(), 0, 0, a, 3, 1024), 1);
    int numerator = 0;
    int power = 0;
    int clocks = 0;
    int thirtySeconds = 0;
    // The denominator is returned as a power of two: 4 is 2 to the power 2, hence the pair 2 and
    // 2. A lookup at exactly 288 already sees the signature placed there.
    m_pDoc->GetSequence().GetTimeSigAt(*m_pDoc, numerator, power, clocks, thirtySeconds, 288);
    EXPECT_EQ(std::make_pair(numerator, power), std::make_pair(2, 2));
    // 1024 would be power 10, which is held at 7, that is 128. The earlier measure keeps its own
    // signature although the other was inserted first.
    m_pDoc->GetSequence().GetTimeSigAt(*m_pDoc, numerator, power, clocks, thirtySeconds, 0);
    EXPECT_EQ(std::make_pair(numerator, power), std::make_pair(3, 7))
        << "a denominator beyond 128 is kept at a power of 7";

    ASSERT_EQ(MidiLinkInsertKeySignature(H(), C(), 0, 0, b, 2, false), 1);
    int key = 0;
    int minor = 0;
    // Asked at 300, a little after the measure at 288, because a key stays in force past the tick
    // where it stands.
    Track(1)->GetKeySigAt(*m_pDoc, key, minor, 300);
    EXPECT_EQ(key, 2);
    Track(0)->GetKeySigAt(*m_pDoc, key, minor, 300);
    EXPECT_EQ(key, 2) << "the partner's track too";

    // Starts at -1, so the 0 expected below proves that the call wrote the tick.
    std::int32_t tick = -1;
    ASSERT_EQ(MidiLinkGetMeasureSignature(H(), C(), 0, 0, a, numerator, power, tick, true), 1);
    EXPECT_EQ(tick, 0) << "the measure before the next one";
    // This score was not bound. The answer -1 keeps that case apart from the 1 given for a bound
    // one.
    TestScore other;
    EXPECT_EQ(MidiLinkGetMeasureSignature(other.header, other.context, 0, 0, a, numerator, power,
                                          tick, false),
              -1);
}

// Each voice index from 0 to 3 owns two bits of the shift byte, starting at bit 2 * index. The low
// bit of the pair turns the shift on and the high bit makes it go up: 3 adds 12, 1 subtracts 12, 2
// and 0 leave the pitch alone.
TEST(NotePitches, OctaveShiftsByVoiceIndexStayInTheMidiRange)
{
    struct Row {
        const char* name;
        int pitch;
        int index;
        // For voice 1 the pair is bits 2 and 3: 0x0C holds 3 there and turns 60 into 72, 0x04
        // holds 1 and gives 48. One byte has room for four pairs, so a fifth voice finds none.
        std::uint8_t shift;
        // Held between 0 and 127: 120 + 12 = 132 becomes 127, and 5 - 12 = -7 becomes 0.
        int expected;
    };
    const Row rows[] = {
        {"0x0C raises voice 1", 60, 1, 0x0C, 72},
        {"0x04 lowers voice 1", 60, 1, 0x04, 48},
        {"0x0C leaves voice 0", 60, 0, 0x0C, 60},
        {"only the high bit does nothing", 60, 1, 0x08, 60},
        {"voice 3 uses the top bits", 60, 3, 0xC0, 72},
        {"raised past 127 stays 127", 120, 0, 0x03, 127},
        {"lowered below 0 stays 0", 5, 0, 0x01, 0},
        {"a fifth voice is not shifted", 60, 4, 0xFF, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShiftedPitch(row.pitch, row.index, row.shift), row.expected);
    }
}

// A note lengthened by 10 % stops at the first later measure start it
// crosses; the measure events it passes at the first one's tick are marked
// carried, the one that cuts it is not.
TEST_F(MeasureContentTest, ALengthenedNoteIsCutAtALaterMeasureStart)
{
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    // b and c share tick 384, so both are passed together and both must carry the mark, while d at
    // 500 is the next start the note reaches.
    const std::uint16_t b = Insert(0, 0, 1, 0, 0, 384);
    const std::uint16_t c = Insert(0, 0, 2, 0, 0, 384);
    const std::uint16_t d = Insert(0, 0, 3, 0, 0, 500);
    NoteRequest note;
    note.place.wMeasure = a;
    note.place.nOffset = 300;
    note.place.nRecordOffset = 40;
    // The bit above the pitch is dropped: 0x100 | 64 must be stored as pitch 64.
    note.nNoteValue = 0x100 | 64;
    note.nDuration = 384;
    // 10 % of 384 is 38 ticks, so the note would run from 300 to about 722. The measure at 500
    // lies before that and sets the end.
    note.nLengthening = 10;
    note.nVelocity = 80;
    ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, 0, note), 1);

    const CMidiEvent* on = nullptr;
    const CEventList& list = Track(1)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        if (event->IsNoteOn())
            on = event;
    }
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->GetAbsoluteTime(), 300);
    EXPECT_EQ(on->GetPitch(), 64);
    EXPECT_EQ(on->GetVelocity(), 80);
    // The 40 is the record offset given above; it is kept in the event's bar field and takes no
    // part in its tick.
    EXPECT_EQ(on->GetBar(), 40);
    EXPECT_EQ(on->GetParent(), Track(1)->EventAt(a));
    ASSERT_NE(on->GetOffEvent(*m_pDoc), nullptr);
    EXPECT_EQ(on->GetOffEvent(*m_pDoc)->GetAbsoluteTime(), 500);
    // Bit 0x08 of the carry byte says that a note sounds on across this measure's start.
    const auto carried = [&](std::uint16_t handle) {
        return (AsMeasureEvent(Track(1)->EventAt(handle))->GetCarryByte() & 0x08) != 0;
    };
    EXPECT_TRUE(carried(b));
    EXPECT_TRUE(carried(c));
    EXPECT_FALSE(carried(d));

    // A whole-measure note takes the measure's length from its signature.
    NoteRequest whole;
    whole.place.wMeasure = d;
    whole.nDuration = 1 << 30;
    ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, 0, whole), 1);
    // No signature was inserted, so the measure counts as four quarters of 96, or 384 ticks, from
    // its start at 500. The song may end later than that, hence the lower bound.
    EXPECT_GE(m_pDoc->GetSongLength(), 500 + 384);
}

// Two notes of one pitch must not overlap. If the earlier one would end strictly inside the new
// one, its note-off moves back to the new note's start.
TEST_F(MeasureContentTest, AnEarlierNoteEndingInsideANewOneEndsWhereItBegins)
{
    struct Row {
        const char* name;
        int pitch;           // of the new note; the earlier one is 60 from 0 to 200
        std::int32_t offset; // and duration of the new note
        std::int32_t duration;
        // Worked for the first row: the earlier note ends at 200 and the new one runs from 100 to
        // 300, so the end moves to 100. With a start at 200, or another pitch, the end stays at
        // 200.
        std::int32_t earlierEnd;
        bool overlapsAllowed; // the song's switch that keeps overlapping notes
    };
    const Row rows[] = {
        {"its note-off inside the new note", 60, 100, 200, 100, false},
        {"inside, while the song allows overlaps", 60, 100, 200, 100, true},
        {"ending where the new note starts", 60, 200, 100, 200, true},
        {"another pitch", 61, 100, 200, 200, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the song for every row, since notes left from the row before would be cut as
        // well.
        Empty();
        const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
        Insert(0, 0, 0, 0, 0, 384);
        // Set before either note goes in. The second row expects the same cut as the first, so the
        // switch does not prevent it.
        m_pDoc->m_bOverlap = row.overlapsAllowed;
        NoteRequest earlier;
        earlier.place.wMeasure = a;
        earlier.nNoteValue = 60;
        earlier.nDuration = 200;
        earlier.nVelocity = 80;
        ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, 0, earlier), 1);
        NoteRequest later = earlier;
        later.nNoteValue = row.pitch;
        later.place.nOffset = row.offset;
        later.nDuration = row.duration;
        ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, 0, later), 1);

        const CEventList& list = Track(1)->GetEvents();
        const CMidiEvent* first = nullptr;
        std::int32_t previous = 0;
        std::uint16_t h = list.GetHead();
        while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
            // The first note-on met is the earlier note: it starts at 0, while the new one starts
            // at 100 or later.
            if (first == nullptr && event->IsNoteOn())
                first = event;
            // The moved note-off has to be moved in the list too. Changing only its tick would
            // leave a later event ahead of it.
            EXPECT_GE(event->GetAbsoluteTime(), previous) << "the track stays in time order";
            previous = event->GetAbsoluteTime();
        }
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->GetOffEvent(*m_pDoc), nullptr);
        EXPECT_EQ(first->GetAbsoluteTime(), 0);
        EXPECT_EQ(first->GetOffEvent(*m_pDoc)->GetAbsoluteTime(), row.earlierEnd);
    }
}

// A note inserted with the sound flag plays from a ring of its own; while
// the player holds a ring, the next one is inserted silently.
TEST_F(MeasureContentTest, AnInsertedNoteSoundsOnlyWhileThePlayerIsIdle)
{
    Empty();
    NoteRequest note;
    note.place.wMeasure = Insert(0, 0, 0, 0, 0, 0);
    note.nDuration = 72;
    note.bSound = true;
    CMidiPlayer& player = m_pDoc->GetPlayer();
    // Ring 0 means that the player holds nothing. The test needs this start, as a busy player
    // would keep the first note silent.
    ASSERT_EQ(player.GetRing(), 0U);
    ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, 0, note), 1);
    const std::uint32_t ring = player.GetRing();
    ASSERT_NE(ring, 0U) << "the note sounds";
    EXPECT_TRUE(player.m_bToneMode);
    // The library's thread plays the ring as soon as it runs (the test clock
    // jumps to each deadline), so the note is looked for at the output once
    // the thread has nothing left to do.
    ASSERT_TRUE(m_pClock->WaitUntilParked());
    bool sounded = false;
    for (int port = 0; port < kPorts; ++port)
        for (const std::uint32_t word : ChannelMessages(port))
            sounded = sounded || (word & 0xF0U) == 0x90U;
    EXPECT_TRUE(sounded) << "the note was played from its ring";

    note.place.nOffset = 96;
    ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, 0, note), 1);
    // The insertion itself still succeeds. Only the sound is left out, which shows in the ring
    // staying the same.
    EXPECT_EQ(player.GetRing(), ring) << "the player holds a ring: nothing more sounds";
    // Ends the playing that the first note began before the fixture goes away.
    player.Stop(false);
}

// A ramp is a linked pair its length apart, the first hung from the measure;
// a percentage of 0 gives the default ramp from 50 to 105.
TEST_F(MeasureContentTest, DynamicRampsAndChanges)
{
    Empty();
    ContentPlace place;
    place.wMeasure = Insert(0, 0, 0, 0, 0, 384);
    place.nOffset = 24;
    // The start lands at 384 + 24 = 408 and the end 192 later, at 600. The 0 is the percentage
    // that selects the default levels.
    ASSERT_EQ(MidiLinkInsertDynamicRange(H(), C(), 0, 0, place, true, 7, 0, 192), 1);
    place.nOffset = 48;
    // Unlike the ramp, this is a single event that holds both levels and its duration: at 384 + 48
    // = 432, from 80 to 120 over 96 ticks.
    ASSERT_EQ(MidiLinkInsertDynamicChange(H(), C(), 0, 0, place, 80, 120, 96), 1);
    std::vector<std::tuple<bool, std::int32_t, int>> ramps; // start kind, tick, level
    const CValueEvent* change = nullptr;
    const CEventList& list = Track(1)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        if (const CSpanEvent* ramp = AsHairpinEvent(event)) {
            ramps.emplace_back(ramp->IsSpanStart(), ramp->GetAbsoluteTime(), ramp->GetLevel());
            // Both halves must be linked and must carry the id passed in, so that either end leads
            // to the other.
            EXPECT_NE(ramp->GetSpanPartner(), nullptr);
            EXPECT_EQ(ramp->GetIdWord(), 7);
        }
        if (const CValueEvent* value = AsVelocityRampEvent(event))
            change = value;
    }
    // Compared in list order without sorting, so the start has to come before its end in the
    // track.
    EXPECT_EQ(ramps, (std::vector<std::tuple<bool, std::int32_t, int>>{{true, 408, 50},
                                                                       {false, 600, 105}}));
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->GetAbsoluteTime(), 432);
    EXPECT_EQ(std::make_pair(change->GetStartLevel(), change->GetEndLevel()),
              std::make_pair(std::uint8_t{80}, std::uint8_t{120}));
    EXPECT_EQ(change->GetDuration(*m_pDoc), 96);
}

// Resetting dynamics gives the notes of a voice the velocities of its ramps:
// a ramp in the range starts the reset, a range that does not follow a
// measure event is refused, and a ramp begun in an earlier measure counts
// only when the measure marks it for that voice.
TEST_F(MeasureContentTest, ResettingDynamicsSetsTheVelocitiesOfTheVoicesRamps)
{
    // Collects the note-ons from the first tick up to, but not including, the second, so a
    // measure's range leaves out the downbeat of the next.
    const auto velocities = [&](std::int32_t from, std::int32_t to) {
        std::vector<int> found;
        const CEventList& list = Track(1)->GetEvents();
        std::uint16_t h = list.GetHead();
        while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
            if (event->IsNoteOn() && event->GetAbsoluteTime() >= from &&
                event->GetAbsoluteTime() < to)
                found.push_back(event->GetVelocity());
        }
        return found;
    };
    // Four notes that do not fall and are not all alike, the first below the inserted velocity of
    // 80. Values that were left untouched fail this.
    const auto rising = [](const std::vector<int>& v) {
        return v.size() == 4 && v.front() < 80 && std::is_sorted(v.begin(), v.end()) &&
               v.front() < v.back();
    };
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 0, 0, 0, 384);
    const std::uint16_t c = Insert(0, 0, 0, 0, 0, 768);
    Insert(0, 0, 0, 0, 0, 1536);
    // A crescendo from the first measure's start into the third measure,
    // placed before the notes of its column as a ramp applies to the notes
    // after it.
    ContentPlace place;
    place.wMeasure = a;
    // Lasts from tick 0 to 1000 and so passes over the second measure, 384 to 768, without
    // starting or ending in it. That is the case where the measure's mark decides.
    ASSERT_EQ(MidiLinkInsertDynamicRange(H(), C(), 0, 0, place, true, 1, 0, 1000), 1);
    for (const std::uint16_t measure : {a, b}) {
        for (int beat = 0; beat < 4; ++beat) {
            NoteRequest note;
            note.place.wMeasure = measure;
            note.place.nOffset = beat * 96;
            note.nDuration = 96;
            note.nVelocity = 80;
            ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, 0, note), 1);
        }
    }
    ASSERT_EQ(velocities(0, 768), std::vector<int>(8, 80)) << "placed, not yet applied";

    const CEventList& list = Track(1)->GetEvents();
    // A range begins with the event right after a measure event. Going two steps on from a starts
    // one event too late, and the refusal must leave the velocities alone.
    EXPECT_EQ(MidiLinkResetDynamics(H(), C(), 0, 0, list.GetNext(list.GetNext(a)), b, 0), 0)
        << "the range must follow a measure event";
    EXPECT_EQ(velocities(0, 768), std::vector<int>(8, 80));

    // Succeeds for voice 1 but finds no ramp that applies to it, so the notes stay at 80.
    ASSERT_EQ(MidiLinkResetDynamics(H(), C(), 0, 0, list.GetNext(b), c, 1), 1);
    EXPECT_EQ(velocities(384, 768), std::vector<int>(4, 80)) << "another voice's marks";
    ASSERT_EQ(MidiLinkResetDynamics(H(), C(), 0, 0, list.GetNext(b), c, 0), 1);
    EXPECT_EQ(velocities(384, 768), std::vector<int>(4, 80))
        << "the ramp begun before is not marked in the second measure";
    // Bit 0 is the mark for voice 0. Setting it is the only change between the reset that left the
    // notes alone and the next one.
    AsMeasureEvent(Track(1)->EventAt(b))->SetDynamicsMarks(0x01);
    ASSERT_EQ(MidiLinkResetDynamics(H(), C(), 0, 0, list.GetNext(b), c, 0), 1);
    EXPECT_NE(velocities(384, 768), std::vector<int>(4, 80)) << "marked: the ramp applies";

    // No mark is needed in the first measure, because the ramp's own start lies inside the range.
    ASSERT_EQ(MidiLinkResetDynamics(H(), C(), 0, 0, list.GetNext(a), b, 0), 1);
    EXPECT_TRUE(rising(velocities(0, 384))) << "the ramp in the range starts the reset";
}

} // namespace

// Two voices of a staff with a hairpin each in one measure: resetting one
// voice's dynamics sets its notes by its own ramp only, never by the other
// voice's (which gave a crescendo's notes the diminuendo's velocities).
TEST_F(MeasureContentTest, EachVoiceTakesOnlyItsOwnHairpin)
{
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 0, 0, 0, 384);
    ContentPlace place;
    place.wMeasure = a;
    // The hairpins lie on the same ticks, 0 to 384, but run in opposite directions, so a note that
    // takes the wrong one gets a visibly wrong velocity. The tag and the ids 10 and 11 tell them
    // apart.
    for (const std::uint8_t voice : {0, 1}) {
        HairpinEnd start;
        start.voiceTag = voice;
        start.id = static_cast<std::uint16_t>(10 + voice);
        start.level = voice == 0 ? 50 : 105;
        ASSERT_EQ(MidiLinkStartHairpin(H(), C(), 0, 0, place, start, voice == 0 ? 105 : 50, 384),
                  1);
    }
    for (int beat = 0; beat < 4; ++beat) {
        // The voices alternate at each beat, so a reset meets the other voice's note between its
        // own and has to pass over it.
        for (const std::uint8_t voice : {0, 1}) {
            NoteRequest note;
            note.place.wMeasure = a;
            note.place.nOffset = beat * 96;
            note.nDuration = 96;
            note.nVelocity = 80;
            // The pitch is what sorts the notes by voice when they are read back: 72 for voice 0
            // and 48 for voice 1.
            note.nNoteValue = voice == 0 ? 72 : 48;
            note.bFirst = voice;
            note.bVoice = voice;
            ASSERT_EQ(MidiLinkInsertNote(H(), C(), 0, 0, note), 1);
        }
    }
    // Both resets run before anything is read, so the second one must also leave the first voice's
    // new velocities as they are.
    for (const int voice : {0, 1})
        ASSERT_EQ(MidiLinkResetMeasureDynamics(H(), C(), 0, 0, a, b, voice), 1);
    std::vector<int> upper;
    std::vector<int> lower;
    const CEventList& list = Track(1)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
        if (event->IsNoteOn() && event->GetVelocity() != 0)
            (event->GetPitch() == 72 ? upper : lower).push_back(event->GetVelocity());
    // The notes stand at 0, 96, 192 and 288 of the 384 ticks, so the last one comes before the
    // ramp's end. Voice 0 climbs and voice 1 falls over the same range, and none of them keeps the
    // 80 it was inserted with.
    EXPECT_EQ(upper, (std::vector<int>{45, 63, 81, 100})) << "voice 0's crescendo";
    EXPECT_EQ(lower, (std::vector<int>{100, 82, 64, 45})) << "voice 1's diminuendo";
}
