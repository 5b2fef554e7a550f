// LilyPond as the oracle of measure timing: the measures of each source in
// data/lily are written as stave streams (the chords in order, each with
// its stems: value, dots, tuplet, voice 0 up and high, voice 1 down and
// low), collected and timed; the column starts of the stems that begin a
// sound must be the note-on ticks of the MIDI file LilyPond made of the
// same source, as mido reads them (lily_measures.py reads both).

#include "lily_reader.h"
#include "measure_stream.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_timing.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

namespace
{

// The column starts, in ticks, of the stems of the measure that begin a
// sound.
std::vector<int> soundingStarts(const LilyMeasure& measure)
{
    MeasureStream s;
    const std::int32_t time = s.Add(OT_TMSG);
    TimeSignatureView(s.At(time)).m_bNumerator = static_cast<std::uint8_t>(measure.numerator);
    TimeSignatureView(s.At(time)).m_bDenominator = static_cast<std::uint8_t>(measure.denominator);
    std::set<std::int32_t> sounding;
    for (const std::vector<LilyStem>& chord : measure.chords) {
        ChordView(s.At(s.Add(OT_VRTE))).m_bStems = static_cast<std::uint8_t>(chord.size());
        for (const LilyStem& stem : chord) {
            StemSpec spec;
            spec.value = static_cast<std::uint8_t>(stem.value);
            spec.dots = static_cast<std::uint8_t>(stem.dots);
            spec.notes = stem.rest ? std::vector<int>{} : std::vector<int>{stem.position};
            spec.direction = stem.voice == 0 ? kStemUp : kStemDown;
            spec.top = static_cast<std::int16_t>(40 * stem.voice);
            spec.bottom = static_cast<std::int16_t>(40 * stem.voice + 30);
            const std::int32_t at = s.Stem(spec);
            if (stem.actual != stem.normal) {
                TupletRecord& tuplet = TupletView(s.At(s.Add(OT_TUPL)));
                tuplet.m_bMembers = 1;
                tuplet.m_abRatio[0] = static_cast<std::uint8_t>(stem.actual);
                tuplet.m_abRatio[1] = static_cast<std::uint8_t>(stem.normal);
            }
            if (stem.sounds)
                sounding.insert(at);
        }
    }
    s.Close();
    auto buffer = std::make_unique<MeasureBuffer>();
    std::int32_t offset = 0;
    EXPECT_EQ(CollectMeasure(nullptr, 0, s.Data(), *buffer, offset), 1);
    TimeMeasure(*buffer, s.Data());
    std::set<int> starts;
    for (int c = 0; c < buffer->header.columnCount; ++c) {
        const ChordColumn& column = buffer->columns[static_cast<std::size_t>(c)];
        for (const StemSlot& slot : column.stems)
            if (slot.stemOffset != 0 && sounding.count(slot.stemOffset) != 0)
                starts.insert(UnitsToTicks(column.start));
    }
    return {starts.begin(), starts.end()};
}

} // namespace

TEST(LilyPondTiming, ColumnStartsAreTheNoteOnsOfLilyPondsFile)
{
    const struct {
        const char* name;
        int measures;
    } cases[] = {
        {"dots_and_ties", 4},
        {"two_voices", 3},
        {"triplets", 3},
        {"time_change", 4},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::vector<LilyMeasure> measures = ReadLilyMeasures(row.name);
        ASSERT_EQ(static_cast<int>(measures.size()), row.measures);
        for (std::size_t m = 0; m < measures.size(); ++m) {
            SCOPED_TRACE(testing::Message() << "measure " << m + 1);
            EXPECT_FALSE(measures[m].expected.empty());
            EXPECT_EQ(soundingStarts(measures[m]), measures[m].expected);
        }
    }
}
