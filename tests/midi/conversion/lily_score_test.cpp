// LilyPond as the oracle of the whole conversion: each source of data/lily
// written as one stave of a bound score (a time signature opening each
// measure, the chords with their stems, tuplets and ties, a barline after
// each measure with the source's repeat signs and endings) and rebuilt by
// the score-to-MIDI driver must start its notes at the ticks of LilyPond's
// own MIDI file, as mido reads it.

#include "driver_fixture.h"
#include "lily_reader.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/score_to_midi.h"
#include "smf_test_support.h"

#include <array>
#include <gtest/gtest.h>
#include <set>

namespace
{

constexpr int kLilyChordRoom = 30; // x from chord to chord
constexpr std::uint8_t kLilyVelocity = 90; // a note's own velocity: 0 would write note-offs

class LilyScore : public DriverFixture
{
protected:
    // Writes the measures into stave 0; the note-on ticks LilyPond gives
    // them, from the song's start.
    std::set<std::int32_t> Write(const std::vector<LilyMeasure>& measures)
    {
        StaveWriter writer = Stave(0, 0, 0);
        GetStaveHeader(C(), 0)->m_rcStaff = {0, 0, 2000, 40};
        std::set<std::int32_t> expected;
        std::array<int, 2> lastNote{-1, -1}; // the last note written in each voice
        int x = 60;
        for (std::size_t m = 0; m < measures.size(); ++m) {
            const LilyMeasure& measure = measures[m];
            const int time = writer.Record(OT_TMSG);
            TimeSignatureView(writer.At(time)).m_bNumerator =
                static_cast<std::uint8_t>(measure.numerator);
            TimeSignatureView(writer.At(time)).m_bDenominator =
                static_cast<std::uint8_t>(measure.denominator);
            for (const std::vector<LilyStem>& chord : measure.chords) {
                std::vector<StemPlan> plans;
                for (const LilyStem& stem : chord) {
                    StemPlan plan = StemWithNotes(
                        stem.rest ? std::vector<int>{} : std::vector<int>{stem.position},
                        stem.voice, stem.voice == 0 ? kStemUp : kStemDown);
                    plan.value = static_cast<std::uint8_t>(stem.value);
                    plan.box = {static_cast<std::int16_t>(x),
                                static_cast<std::int16_t>(40 * stem.voice),
                                static_cast<std::int16_t>(x + 10),
                                static_cast<std::int16_t>(40 * stem.voice + 30)};
                    if (stem.actual != stem.normal)
                        plan.attachments = {OT_TUPL};
                    plans.push_back(plan);
                }
                const int at = writer.Chord(x, plans);
                std::int32_t record = at + RecordSizeOf(writer.At(at));
                for (const LilyStem& stem : chord) {
                    StemView(writer.At(record)).m_bDots = static_cast<std::uint8_t>(stem.dots);
                    record += RecordSizeOf(writer.At(record));
                    if (stem.actual != stem.normal) {
                        TupletRecord& tuplet = TupletView(writer.At(record));
                        tuplet.m_bMembers = 1;
                        tuplet.m_abRatio[0] = static_cast<std::uint8_t>(stem.actual);
                        tuplet.m_abRatio[1] = static_cast<std::uint8_t>(stem.normal);
                        record += RecordSizeOf(writer.At(record));
                    }
                    const auto voice = static_cast<std::size_t>(stem.voice % 2);
                    if (!stem.rest) {
                        // A stem that starts no sound continues the last
                        // note of its voice.
                        if (!stem.sounds && lastNote[voice] >= 0) {
                            writer.At(lastNote[voice])[11] |= 0x80;
                            writer.At(record)[11] |= 0x08;
                        }
                        NoteView(writer.At(record)).m_bVelocity = kLilyVelocity;
                        lastNote[voice] = record;
                        record += RecordSizeOf(writer.At(record));
                    }
                }
                x += kLilyChordRoom;
            }
            for (int tick : measure.expected)
                expected.insert(measure.start + tick);
            const int barline = writer.Barline(x);
            if (m + 1 < measures.size())
                MarkRepeats(BarlineView(writer.At(barline)), measure, measures[m + 1]);
            x += kLilyChordRoom;
        }
        return expected;
    }

    // The repeat signs of the barline between two measures: its dots, the
    // passes of a section it opens, and the ending it closes (high nibble)
    // and opens (low nibble).
    static void MarkRepeats(BarlineRecord& barline, const LilyMeasure& before,
                            const LilyMeasure& after)
    {
        if (before.closesRepeat || after.opensRepeat)
            barline.m_bKind = static_cast<std::uint8_t>(
                before.closesRepeat ? (after.opensRepeat ? kDotsBothSides : kDotsBefore)
                                    : kDotsAfter);
        const bool newEnding = after.ending != before.ending;
        const int closes = before.ending != 0 && newEnding ? 1 : 0;
        const int opens = newEnding ? after.ending : 0;
        barline.m_bRepeats = static_cast<std::uint8_t>(closes << 4 | opens);
        barline.m_bRepeatValue =
            static_cast<std::uint8_t>(after.opensRepeat ? after.passes : (opens != 0 ? 1 : 0));
    }

    static constexpr int kDotsAfter = 134;     // a repeated section starts here
    static constexpr int kDotsBefore = 135;    // one ends here
    static constexpr int kDotsBothSides = 138; // one ends and the next starts
};

} // namespace

TEST_F(LilyScore, ARebuiltScoreStartsItsNotesWhereLilyPondDoes)
{
    for (const char* name : {"dots_and_ties", "two_voices", "triplets", "time_change"}) {
        SCOPED_TRACE(name);
        Shape({1, 1, 1, 1});
        const std::vector<LilyMeasure> measures = ReadLilyMeasures(name);
        ASSERT_FALSE(measures.empty());
        const std::set<std::int32_t> expected = Write(measures);
        ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
        std::set<std::int32_t> onsets;
        for (const SongNote& note : Notes())
            onsets.insert(note.onset);
        EXPECT_EQ(onsets, expected);
    }
}

// With Lock to Time Signature off a measure lasts what its notes last: a
// pickup of one quarter puts the next measure one quarter in, as LilyPond
// plays its \partial.
TEST_F(LilyScore, APickupWithLockOffLastsItsNotes)
{
    const int kept = GetLockToTimeSigOption();
    SetLockToTimeSigOption(0, nullptr, 0, 0);
    Shape({1, 1, 1, 1});
    const std::vector<LilyMeasure> measures = ReadLilyMeasures("pickup");
    ASSERT_EQ(measures.size(), 3u);
    EXPECT_EQ(measures[1].start, 96) << "LilyPond's first full measure";
    const std::set<std::int32_t> expected = Write(measures);
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    std::set<std::int32_t> onsets;
    for (const SongNote& note : Notes())
        onsets.insert(note.onset);
    SetLockToTimeSigOption(kept, nullptr, 0, 0);
    EXPECT_EQ(onsets, expected);
}

// A repeated measure with two endings, written with its repeat barlines and
// endings, plays as LilyPond's unfolded file does: the measure, the first
// ending, the measure again, the second ending, then on. The program's saved
// MIDI file and LilyPond's, as mido reads them, hold the same notes in the
// same order (key, onset, length).
TEST_F(LilyScore, ARepeatWithTwoEndingsPlaysAsLilyPondUnfoldsIt)
{
    Shape({1, 1, 1, 1});
    const std::vector<LilyMeasure> measures = ReadLilyMeasures("repeat_endings");
    ASSERT_EQ(measures.size(), 5u);
    ASSERT_TRUE(measures[1].opensRepeat);
    ASSERT_EQ(measures[2].ending, 1);
    ASSERT_TRUE(measures[2].closesRepeat);
    ASSERT_EQ(measures[3].ending, 2);
    Write(measures);
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);

    ScratchDir folder;
    const std::string path = folder.Path("repeat.mid");
    ASSERT_EQ(MidiLinkSaveMidiFile(H(), C(), path, 2), 1);
    const std::vector<MidoNote> lilypond = ReadMidoNotes(LilyMidiPath("repeat_endings"));
    ASSERT_EQ(lilypond.size(), 18u) << "LilyPond's file is not unfolded";
    EXPECT_EQ(ReadMidoNotes(path), lilypond) << "track, key, onset, length in 384ths of a whole";
}
