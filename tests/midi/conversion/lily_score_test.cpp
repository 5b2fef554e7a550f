// LilyPond as the oracle of the whole conversion: each source of data/lily
// written as one stave of a bound score (a time signature opening each
// measure, the chords with their stems, tuplets and ties, a barline after
// each measure) and rebuilt by the score-to-MIDI driver must start its
// notes at the ticks of LilyPond's own MIDI file, as mido reads it.

#include "driver_fixture.h"
#include "lily_reader.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/score_to_midi.h"

#include <array>
#include <gtest/gtest.h>
#include <set>

namespace
{

constexpr int kLilyChordRoom = 30; // x from chord to chord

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
        for (const LilyMeasure& measure : measures) {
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
                        lastNote[voice] = record;
                        record += RecordSizeOf(writer.At(record));
                    }
                }
                x += kLilyChordRoom;
            }
            for (int tick : measure.expected)
                expected.insert(measure.start + tick);
            writer.Barline(x);
            x += kLilyChordRoom;
        }
        return expected;
    }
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
