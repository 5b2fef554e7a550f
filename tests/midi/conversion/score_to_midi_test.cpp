// The score-to-MIDI drivers over a bound score: the whole score rebuilt,
// systems and staves converted with the staff state carried across
// systems, measure refreshes after edits agreeing with a full rebuild.

#include "driver_fixture.h"
#include "midi/conversion/measure_conversion.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/conversion/staff_conversion.h"

#include <gtest/gtest.h>
#include <random>

namespace
{

class ScoreToMidi : public DriverFixture
{
};

} // namespace

TEST_F(ScoreToMidi, TwoSystemsPlayOneAfterTheOther)
{
    Shape({1, 1, 2, 1});
    for (int system = 0; system < 2; ++system) {
        StaveWriter writer = Stave(0, system, 0);
        Quarters(writer, 100, {130, 131, 132, 133});
        Quarters(writer, 300, {134, 135, 136, 137});
    }
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    const std::vector<SongNote> notes = Notes();
    ASSERT_EQ(notes.size(), 16u);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].onset, static_cast<std::int32_t>(96 * i)) << i;
        EXPECT_EQ(notes[i].length, 96) << i;
    }
    EXPECT_EQ(notes[0].key, 67);
    EXPECT_EQ(notes[7].key, 79);
    // sbeg, two barlines and send of each system; the second starts where
    // the first ends.
    EXPECT_EQ(MeasureTicks(1), (std::vector<std::int32_t>{0, 384, 768, 768, 768, 1152, 1536,
                                                          1536}));
    EXPECT_FALSE(TheConversionState().walkInProgress);
    EXPECT_TRUE(TheConversionState().endUpdatePending);
    EXPECT_TRUE(TheConversionState().pushMeasureSettings);
}

TEST_F(ScoreToMidi, WithSyncOffNothingIsConverted)
{
    Shape({1, 1, 1, 1});
    StaveWriter writer = Stave(0, 0, 0);
    Quarters(writer, 100, {130, 131, 132, 133});
    CScoreMidiLink link;
    const bool wasOn = link.EnableMidiSync(false);
    EXPECT_EQ(RebuildMidi(C(), 0, 0), 0);
    EXPECT_EQ(RefreshMidiMeasure(C(), 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(RefreshMidiFrom(C(), 0, 0, 0, 0, 0, false), 0);
    EXPECT_TRUE(Notes().empty());
    link.EnableMidiSync(wasOn);
    EXPECT_EQ(RebuildMidi(C(), 0, 0), 1);
    EXPECT_EQ(Notes().size(), 4u);
}

TEST_F(ScoreToMidi, AStaffStartsWhereThePreviousSystemEnded)
{
    Shape({1, 1, 2, 1});
    StaveWriter first = Stave(0, 0, 0);
    for (int m = 0; m < 10; ++m)
        Quarters(first, 100 + 200 * m, {130, 131, 132, 133});
    StaveWriter second = Stave(0, 1, 0);
    Quarters(second, 100, {134, 135});
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    const std::vector<SongNote> rebuilt = Notes();
    ASSERT_EQ(rebuilt.size(), 42u);
    EXPECT_EQ(rebuilt[40].onset, 3840);
    const std::vector<std::int32_t> ticks = MeasureTicks(1);
    ASSERT_EQ(ticks.size(), 15u);
    EXPECT_EQ(ticks[12], 3840) << "the second system's begin";
    // The second system converted on its own takes its start from the
    // first system's last measure event.
    EXPECT_EQ(RefreshMidiFrom(C(), 0, 0, 1, 0, 0, false), 1);
    EXPECT_EQ(Notes(), rebuilt);
    EXPECT_EQ(MeasureTicks(1), ticks);
}

TEST_F(ScoreToMidi, AMeasureOfSixtyFiveChordsIsLeftSilent)
{
    Shape({1, 1, 1, 1});
    StaveWriter writer = Stave(0, 0, 0);
    Quarters(writer, 100, {130, 131, 132, 133});
    std::vector<int> full(65, 132);
    Quarters(writer, 300, full, 7);
    Quarters(writer, 3000, {134, 135, 136, 137});
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    const std::vector<SongNote> notes = Notes();
    ASSERT_EQ(notes.size(), 8u) << "the first and the last measure";
    EXPECT_EQ(notes[0].key, 67);
    EXPECT_EQ(notes[4].key, 74);
}


// After each seeded random edit of a note's pitch, a stem's value or a
// note's accidental, refreshing the measure it lies in gives the song a full
// rebuild gives.
TEST_F(ScoreToMidi, ARefreshedMeasureEqualsAFullRebuild)
{
    Shape({1, 1, 2, 2});
    struct Place {
        int system;
        int stave;
        int chord;
    };
    std::vector<Place> chords;
    std::mt19937 random(1717);
    std::uniform_int_distribution<int> position(124, 140);
    for (int system = 0; system < 2; ++system)
        for (int stave = 0; stave < 2; ++stave) {
            StaveWriter writer = Stave(0, system, stave);
            for (int m = 0; m < 3; ++m)
                for (int chord : Quarters(writer, 100 + 200 * m,
                                          {position(random), position(random), position(random),
                                           position(random)}))
                    chords.push_back({system, stave, chord});
        }
    CScoreMidiLink link;
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    std::uniform_int_distribution<std::size_t> pick(0, chords.size() - 1);
    std::uniform_int_distribution<int> kind(0, 2);
    const std::uint8_t values[] = {3, 4, 5};
    const std::uint8_t accidentals[] = {0, 0x80, 0x20, 0x08};
    for (int edit = 0; edit < 40; ++edit) {
        const Place& at = chords[pick(random)];
        ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, at.system, at.stave));
        std::uint8_t* chord = GetObjectStream(C(), 0) + at.chord;
        std::uint8_t* stem = chord + RecordSizeOf(chord);
        std::uint8_t* note = stem + RecordSizeOf(stem);
        switch (kind(random)) {
        case 0:
            note[9] = static_cast<std::uint8_t>(position(random));
            break;
        case 1:
            StemView(stem).m_bValue = values[random() % 3];
            break;
        default:
            note[10] = accidentals[random() % 4];
            break;
        }
        link.RefreshMidiMeasure(C(), 0, at.chord);
        const std::vector<SongNote> refreshed = Notes();
        ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
        ASSERT_EQ(refreshed, Notes()) << "edit " << edit;
    }
}
