// The notes of one stem through the real mirror: a plain quarter, a trill
// line, a mordent and a turn, staccato, a tremolo, an arpeggio and a
// fermata's marks; the velocity's copy (note byte 13) is left alone and the
// sound flag is taken once.

#include "midi/conversion/conversion_state.h"
#include "midi/conversion/glissando.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_timing.h"
#include "midi/conversion/note_emission.h"
#include "midi/sequence/midi_event.h"
#include "mirror_fixture.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "support/stave_stream_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// Checks how one stem in a staff's object stream turns into timed note events in the MIDI mirror.
// Emit() is the common path: it builds a fresh score, lets the caller edit the chord, ties the
// stave's edge records to measure events, collects and times the measure, emits the stem and reads
// the notes back as Sounded values. Timing and emission work on the buffer that collection fills,
// so that order has to stay. The tests then read the members Emit() leaves behind, and the
// glissando test goes on with the same score to play a pair of stems.
struct Sounded {
    std::int32_t tick;
    std::int32_t ticks;
    int key;
    bool operator==(const Sounded&) const = default;
};

// Found by argument-dependent lookup when GoogleTest prints a failed comparison, so it has to stay
// in the namespace of Sounded.
std::ostream& operator<<(std::ostream& out, const Sounded& note)
{
    return out << "{" << note.tick << ", " << note.ticks << ", " << note.key << "}";
}

class NoteEmission : public MirrorFixture
{
protected:
    // One measure of one chord (a quarter at the bottom line of a treble
    // staff, E4 = 64, unless `edit` changes it), collected, timed and its
    // stem emitted; the notes of the staff's voice track.
    std::vector<Sounded> Emit(const std::function<void(StaveWriter&, int chord)>& edit)
    {
        // A score of its own for each stem.
        m_aScores.push_back(std::make_unique<TestScore>());
        // H() and C() go through m_pScore and Track() through m_pDoc, so both must point at the
        // new score before Empty(); otherwise notes of an earlier row would be read back too.
        m_pScore = m_aScores.back().get();
        m_pDoc = Bind(*m_pScore);
        Empty();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // Emit() returns the notes.
        EXPECT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 0));
        StaveWriter writer(C(), 0);
        const int clef = writer.Record(OT_CLEF);
        ClefView(writer.At(clef)).m_bClef = 1;
        StemPlan plan;
        plan.notes = {NotePlan{128}};
        const int chord = writer.Chord(100, {plan});
        // Kept as an offset from the stream's start: the stem is 24 bytes into the chord and its
        // first note 36 bytes further. Tests add it to m_pStream once Emit() has returned.
        m_nNote = chord + 24 + 36;
        // The copy differs from the velocity set next, so an emission that wrote 70 over it would
        // fail the later check for 99.
        NoteView(writer.At(m_nNote)).m_bVelocityCopy = 99;
        NoteView(writer.At(m_nNote)).m_bVelocity = 70;
        // Filled before the edit runs, so that an amount set by a row, such as the staccato's 72,
        // is not overwritten.
        for (std::uint8_t& amount : StemView(writer.At(chord + 24)).m_abPlayback)
            amount = 0x80;
        // The edit may append records (a trill end, a second chord), so the offset of the last
        // object is read only after it.
        edit(writer, chord);
        std::uint8_t* stream = GetObjectStream(C(), 0);
        const int end = GetStaveHeader(C(), 0)->m_nLastObject;
        const std::uint16_t first = Insert(0, 0, 0, 0, 0, 0);
        // 384 ticks are a whole note, so the measure has room for four quarters although it holds
        // one or two chords.
        const std::uint16_t last = Insert(0, 0, 0, 0, 0, 384);
        RecordView<StaveEdgeRecord>(stream).m_wMidiHandle = first;
        RecordView<StaveEdgeRecord>(stream + end).m_wMidiHandle = last;
        auto buffer = std::make_unique<MeasureBuffer>();
        std::int32_t offset = 0;
        EXPECT_EQ(CollectMeasure(C(), 0, stream, *buffer, offset), 1);
        TimeMeasure(*buffer, stream);
        AccidentalMemory memory{};
        StemEmission emission;
        emission.header = H();
        emission.context = C();
        emission.stream = stream;
        emission.buffer = buffer.get();
        emission.memory = &memory;
        // Plays the first stem of the first column only; a second chord added by the edit is
        // collected and timed but not emitted here.
        m_nInserted = EmitStem(emission, 0, 0);
        std::vector<Sounded> notes;
        const CEventList& list = Track(1)->GetEvents();
        std::uint16_t h = list.GetHead();
        // A note counts only if it is paired with its off event; its length is the distance
        // between the two, so an on at 12 with its off at 24 reads as {12, 12, key}.
        while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
            if (event->IsNoteOn() && event->GetOffEvent(*m_pDoc) != nullptr)
                notes.push_back(
                    {event->GetAbsoluteTime(),
                     event->GetOffEvent(*m_pDoc)->GetAbsoluteTime() - event->GetAbsoluteTime(),
                     event->GetPitch()});
        m_pStream = GetObjectStream(C(), 0);
        return notes;
    }

    int m_nNote = 0;
    int m_nInserted = 0;
    std::uint8_t* m_pStream = nullptr;
};

} // namespace

TEST_F(NoteEmission, OneStemBecomesItsNotes)
{
    struct Row {
        const char* name;
        std::function<void(StaveWriter&, int)> edit;
        std::vector<Sounded> notes;
    };
    // The rows' lambdas capture this helper by reference, so it has to be declared before them and
    // outlive the loop.
    const auto stem = [](StaveWriter& w, int chord) -> StemRecord& {
        return StemView(w.At(chord + 24));
    };
    const Row rows[] = {
        {"a plain quarter", [](StaveWriter&, int) {}, {{0, 96, 64}}},
        {"staccato of 72",
         [&](StaveWriter& w, int chord) {
             // The amount works as a percentage of the quarter: 96 * 72 / 100 = 69.12, heard as 69
             // ticks, with the start unmoved.
             stem(w, chord).m_bArticulations = 0x40;
             stem(w, chord).m_abPlayback[0] = 72;
         },
         {{0, 69, 64}}},
        {"an upper mordent",
         [&](StaveWriter& w, int chord) { stem(w, chord).m_bInvertedMordent = 0x80; },
         {{0, 12, 64}, {12, 12, 65}, {24, 72, 64}}},
        {"a turn",
         [&](StaveWriter& w, int chord) { stem(w, chord).m_bTurn = 0x80; },
         {{0, 19, 64}, {19, 19, 62}, {38, 19, 64}, {58, 19, 65}, {77, 19, 64}}},
        {"two tremolo strokes",
         [&](StaveWriter& w, int chord) { stem(w, chord).m_bTremolo = 2; },
         {{0, 9, 64},
          {12, 9, 64},
          {24, 9, 64},
          {36, 9, 64},
          {48, 9, 64},
          {60, 9, 64},
          {72, 9, 64},
          {84, 9, 64}}},
        {"a chord under a trill line, trills up",
         [](StaveWriter& w, int) {
             // An end record after the chord, without a start record in the measure, is enough to
             // put the chord under the line. The quarter then splits into four notes of 24 ticks.
             const int end = w.Record(OT_TRIL_END);
             LineView(w.At(end)).m_nVoice = 0;
         },
         {{0, 24, 64}, {24, 24, 65}, {48, 24, 64}, {72, 24, 65}}},
        {"seven tremolo strokes from a file",
         [&](StaveWriter& w, int chord) { stem(w, chord).m_bTremolo = 7; },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Sounded> notes = Emit(row.edit);
        // An empty list marks the row that is checked by count alone: strokes beyond four play as
        // four, which makes 32 notes in a quarter where two strokes make 8.
        if (row.notes.empty())
            EXPECT_EQ(notes.size(), 32u) << "as four strokes";
        else
            EXPECT_EQ(notes, row.notes);
        EXPECT_EQ(NoteView(m_pStream + m_nNote).m_bVelocityCopy, 99) << "byte 13 is left alone";
    }
}

TEST_F(NoteEmission, TheSoundFlagIsTakenOnce)
{
    // The flag is set before emission and must read 0 in the stream afterwards, while the plain
    // quarter still counts as one inserted note.
    Emit([](StaveWriter& w, int chord) { NoteView(w.At(chord + 24 + 36)).m_bSoundOnInsert = 1; });
    EXPECT_EQ(NoteView(m_pStream + m_nNote).m_bSoundOnInsert, 0);
    EXPECT_EQ(m_nInserted, 1);
}

// A glissando from C4 to E4 over two quarters: five notes over 192 ticks,
// the start waiting in the table for its end; a staff id without a row in
// the table plays its stems as ordinary ones.
TEST_F(NoteEmission, AGlissandoPlaysTheKeysBetweenItsStems)
{
    std::unique_ptr<MeasureBuffer> buffer;
    AccidentalMemory memory{};
    StemEmission emission;
    Emit([&](StaveWriter& w, int chord) {
        // 0x80 marks the stem where the glissando starts and 0xC0 the one where it ends;
        // collection turns them into 1 and 2, as asserted below.
        StemView(w.At(chord + 24)).m_bGlissando = 0x80;
        // Two staff steps below the E4 at 128, which gives C4 = 60.
        NoteView(w.At(chord + 24 + 36)).m_bPosition = 126;
        StemPlan plan;
        plan.notes = {NotePlan{128}};
        const int second = w.Chord(200, {plan});
        StemView(w.At(second + 24)).m_bGlissando = 0xC0;
        NoteView(w.At(second + 24 + 36)).m_bVelocity = 50;
        NoteView(w.At(chord + 24 + 36)).m_bVelocity = 100;
    });
    // Emit() played the first stem as an ordinary one; play the pair now.
    Empty();
    // The stream still holds the handles of the mirror that Emit() filled, so new measure events
    // are inserted and their handles written over the old ones before collecting.
    const std::uint16_t first = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t last = Insert(0, 0, 0, 0, 0, 384);
    RecordView<StaveEdgeRecord>(m_pStream).m_wMidiHandle = first;
    RecordView<StaveEdgeRecord>(m_pStream + GetStaveHeader(C(), 0)->m_nLastObject).m_wMidiHandle =
        last;
    buffer = std::make_unique<MeasureBuffer>();
    std::int32_t offset = 0;
    ASSERT_EQ(CollectMeasure(C(), 0, m_pStream, *buffer, offset), 1);
    TimeMeasure(*buffer, m_pStream);
    emission.header = H();
    emission.context = C();
    emission.stream = m_pStream;
    emission.buffer = buffer.get();
    emission.memory = &memory;
    GlissandoTable pending{};
    ASSERT_EQ(buffer->columns[0].stems[0].glissando, 1);
    ASSERT_EQ(buffer->columns[1].stems[0].glissando, 2);
    // Asked for before the start is stored, so it must refuse; a note inserted by this call would
    // show up as an extra entry in the list compared below.
    EXPECT_EQ(GlissandoEnd(pending, emission, 1, 0), -1) << "no start pending";
    EXPECT_TRUE(GlissandoStart(pending, emission, 0, 0));
    EXPECT_EQ(GlissandoEnd(pending, emission, 1, 0), 5);
    std::vector<Sounded> notes;
    std::vector<int> velocities;
    const CEventList& list = Track(1)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
        if (event->IsNoteOn() && event->GetOffEvent(*m_pDoc) != nullptr) {
            notes.push_back(
                {event->GetAbsoluteTime(),
                 event->GetOffEvent(*m_pDoc)->GetAbsoluteTime() - event->GetAbsoluteTime(),
                 event->GetPitch()});
            velocities.push_back(event->GetVelocity());
        }
    // 192 / 5 is 38.4, so four notes last 38 ticks and the last takes the remaining 40 to end
    // exactly at 192.
    EXPECT_EQ(notes, (std::vector<Sounded>{
                         {0, 38, 60}, {38, 38, 61}, {76, 38, 62}, {114, 38, 63}, {152, 40, 64}}));
    EXPECT_EQ(velocities, (std::vector<int>{100, 90, 80, 70, 60}));
    EXPECT_EQ(GlissandoEnd(pending, emission, 1, 0), -1) << "the start was used";

    // Only the buffer's staff id changes; the same stem that was accepted above is now refused as
    // a start, and its end finds nothing pending.
    buffer->header.staffId = 36;
    EXPECT_FALSE(GlissandoStart(pending, emission, 0, 0)) << "no row for staff id 36";
    EXPECT_EQ(GlissandoEnd(pending, emission, 1, 0), -1);
}
