// The timing of a collected measure: column starts and lane ends, voices
// entering when another moves on, graces on the beat (and a main chord of
// no length), the measure word with Lock to Time Signature and whole rests,
// the voice overflow of a score part limited to two voices, a rest apart
// from the run that ends first, a lone stem going on with a voice ending
// next, and lanes over seeded random measures of one to four voices.

#include "measure_stream.h"
#include "midi/conversion/grace_placement.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_timing.h"
#include "midi/conversion/playback_options.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>

namespace
{

constexpr std::int32_t kTick = 210;

StemSpec note(std::uint8_t value, int position = 130, std::uint8_t direction = kStemUp)
{
    StemSpec spec;
    spec.value = value;
    spec.notes = {position};
    spec.direction = direction;
    return spec;
}

StemSpec voiced(StemSpec spec, int voice)
{
    spec.voice = voice;
    return spec;
}

// Keeps the playback options of the program as they were.
class MeasureTiming : public ::testing::Test
{
protected:
    MeasureTiming() : m_nLock(GetLockToTimeSigOption()), m_nGrace(GetGraceNoteTimingOption())
    {
        ResetVoiceOverflow();
    }
    ~MeasureTiming() override
    {
        SetLockToTimeSigOption(m_nLock, nullptr, 0, 0);
        SetGraceNoteTimingOption(m_nGrace, nullptr, 0, 0);
        ResetVoiceOverflow();
    }

    // Collects and times the first measure of the stream.
    MeasureBuffer& Time(MeasureStream& stream, int allowedVoices = 4)
    {
        stream.Close();
        std::int32_t offset = 0;
        EXPECT_EQ(CollectMeasure(nullptr, 0, stream.Data(), *m_pBuffer, offset), 1);
        m_pBuffer->header.allowedVoices = allowedVoices;
        EXPECT_EQ(TimeMeasure(*m_pBuffer, stream.Data()), 1);
        return *m_pBuffer;
    }

    std::unique_ptr<MeasureBuffer> m_pBuffer = std::make_unique<MeasureBuffer>();
    int m_nLock;
    int m_nGrace;
};

} // namespace

TEST_F(MeasureTiming, SecondQuarterStartsWhenItsLaneIsFree)
{
    MeasureStream s;
    s.Chord({note(4, 134), note(3, 122, kStemDown)});
    s.Chord({note(4, 134)});
    const MeasureBuffer& b = Time(s);
    EXPECT_EQ(b.columns[1].start, 96 * kTick);
    EXPECT_EQ(b.columns[1].stems[0].laneEnd, 192 * kTick);
    EXPECT_EQ(b.columns[1].stems[1].laneEnd, 192 * kTick) << "the half note's lane is still busy";
    EXPECT_EQ(b.header.contentLength, 192 * kTick);
    EXPECT_FALSE(GetVoiceOverflow());
}

TEST_F(MeasureTiming, AColumnOfAnIdleLaneEntersWhenAnotherVoiceMovesOn)
{
    MeasureStream s;
    s.Chord({voiced(note(4), 0), voiced(note(3), 1)});
    s.Chord({voiced(note(5), 2)});
    const MeasureBuffer& b = Time(s);
    EXPECT_EQ(b.columns[1].start, 96 * kTick);
    EXPECT_EQ(b.columns[1].nextEnd, 144 * kTick);
    EXPECT_EQ(b.columns[1].lastEnd, 192 * kTick);
}

TEST_F(MeasureTiming, GracesOnTheBeatBorrowFromTheMainChord)
{
    struct Row {
        const char* name;
        std::uint8_t grace;
        std::uint8_t main;
        std::int32_t graceTicks;
        std::int32_t mainStart;
        std::int32_t mainTicks;
    };
    const Row rows[] = {
        {"a sixteenth grace before a quarter", 6, 4, 6, 6, 90},
        {"a quarter grace before a sixteenth is halved once", 4, 6, 12, 12, 12},
        {"a main chord of no length borrows nothing", 5, 15, 12, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetGraceNoteTimingOption(0, nullptr, 0, 0);
        MeasureStream s;
        s.Chord({note(row.grace)}, true);
        s.Chord({note(row.main)});
        const MeasureBuffer& b = Time(s);
        EXPECT_EQ(b.columns[0].start, 0);
        EXPECT_EQ(b.columns[0].grace, 1);
        EXPECT_EQ(b.columns[0].stems[0].duration, row.graceTicks * kTick);
        EXPECT_EQ(b.columns[1].start, row.mainStart * kTick);
        EXPECT_EQ(b.columns[1].stems[0].duration, row.mainTicks * kTick);
    }
}

TEST_F(MeasureTiming, GraceShareHalvesUntilTwiceFitsAndNeverRunsAway)
{
    struct Row {
        std::int32_t total;
        std::int32_t room;
        int halvings;
        std::int32_t borrowed;
    };
    const Row rows[] = {
        {1260, 96 * kTick, 0, 1260}, {5040, 5040, 1, 2520},  {5040, 5039, 2, 1260}, {5040, 0, 0, 0},
        {5040, -210, 0, 0},          {0x7FFFFFFF, 1, 30, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.total << " in " << row.room);
        const GraceShare share = ShareGraceTime(row.total, row.room);
        EXPECT_EQ(share.halvings, row.halvings);
        EXPECT_EQ(share.borrowed, row.borrowed);
    }
}

TEST_F(MeasureTiming, MeasureWordWithLockToTimeSignatureAndWholeRests)
{
    struct Row {
        const char* name;
        int lock;
        bool wholeRest;
        std::uint32_t word;
    };
    const Row rows[] = {
        {"two quarters in 3/4, locked", 1, false, 192u * kTick | kMeasureLastsSignature},
        {"two quarters in 3/4, free", 0, false, 192u * kTick},
        {"a whole rest lasts the measure even when free", 0, true,
         288u * kTick | kMeasureLastsSignature},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLockToTimeSigOption(row.lock, nullptr, 0, 0);
        MeasureStream s;
        const std::int32_t time = s.Add(OT_TMSG);
        TimeSignatureView(s.At(time)).m_bNumerator = 3;
        TimeSignatureView(s.At(time)).m_bDenominator = 4;
        if (row.wholeRest) {
            StemSpec rest = note(2);
            rest.notes.clear();
            s.Chord({rest});
        } else {
            s.Chord({note(4)});
            s.Chord({note(4)});
        }
        const MeasureBuffer& b = Time(s);
        EXPECT_EQ(b.header.measureWord, row.word);
        EXPECT_EQ(b.header.wholeRestMeasure, row.wholeRest);
    }
}

TEST_F(MeasureTiming, AStemFittingNoneOfTwoVoicesOverflows)
{
    for (std::uint8_t direction : {kStemUp, kStemDown}) {
        SCOPED_TRACE(direction == kStemUp ? "stem up" : "stem down");
        ResetVoiceOverflow();
        MeasureStream s;
        StemSpec upper = note(5, 134);
        upper.beams = 0x01; // beams on to the right
        StemSpec lower = note(5, 122, kStemDown);
        lower.beams = 0x01;
        lower.top = 40;
        lower.bottom = 70;
        s.Chord({upper, lower});
        StemSpec loose = note(4, 128, direction);
        s.Chord({loose});
        const MeasureBuffer& b = Time(s, 2);
        EXPECT_TRUE(GetVoiceOverflow());
        EXPECT_TRUE(b.header.voiceOverflow);
        const int lane = direction == kStemUp ? 1 : 0;
        EXPECT_NE(b.columns[1].stems[lane].stemOffset, 0);
        EXPECT_EQ(b.columns[1].stemCount, lane + 1);
    }
}

namespace
{

// An eighth of a third voice, going down between the other two.
StemSpec ThirdVoiceEighth()
{
    StemSpec eighth = note(5, 126, kStemDown);
    eighth.top = 40;
    eighth.bottom = 70;
    return eighth;
}

// A beamed run of four sixteenths going up over a lower voice's dotted
// quarter, a third voice's eighth going down beside the run's third
// sixteenth.
void WriteRunOverTwoLowerVoices(MeasureStream& s)
{
    // Sixteenth `part` of four under one beam record: the first stem
    // carries the beam, the others a part of it.
    const auto sixteenth = [&](int part) {
        const std::int32_t at = s.Add(OT_STEM);
        StemRecord& stem = StemView(s.At(at));
        stem.m_bValue = 6;
        stem.m_bBeams = part == 0 ? 0x02 : part == 3 ? 0x20 : 0x22;
        stem.m_bShape = static_cast<std::uint8_t>(kStemUp | kStemBeamed | (1 << 4));
        stem.m_Header.m_rcBox = {0, 0, 10, 30};
        if (part == 0) {
            BeamRecord& beam = BeamView(s.At(s.Add(OT_BEAM)));
            beam.m_nId = 7;
            beam.m_bStems = 4;
        } else {
            BeamPartRecord& beam = BeamPartView(s.At(s.Add(OT_BEAM_PART)));
            beam.m_nId = 7;
            beam.m_bStems = 4;
            beam.m_bPart = static_cast<std::uint8_t>(part);
        }
        const std::int32_t head = s.Add(OT_NOTE);
        NoteView(s.At(head)).m_bPosition = static_cast<std::uint8_t>(130 + part);
        NoteView(s.At(head)).m_bVelocity = 80;
    };
    const auto chord = [&](int stems) {
        ChordView(s.At(s.Add(OT_VRTE))).m_bStems = static_cast<std::uint8_t>(stems);
    };
    StemSpec dottedQuarter = note(4, 122, kStemDown);
    dottedQuarter.dots = 1;
    dottedQuarter.top = 40;
    dottedQuarter.bottom = 70;
    chord(2);
    sixteenth(0);
    s.Stem(dottedQuarter);
    chord(1);
    sixteenth(1);
    chord(2);
    sixteenth(2);
    s.Stem(ThirdVoiceEighth());
    chord(1);
    sixteenth(3);
}

} // namespace

// A third voice entering beside a beamed run of sixteenths: a lower
// voice's eighth under the run's third sixteenth, over another lower
// voice's dotted quarter, takes a lane of its own and sounds with the
// sixteenth, not after the dotted quarter.
TEST_F(MeasureTiming, AThirdVoiceBesideABeamedRunEntersWithIt)
{
    MeasureStream s;
    WriteRunOverTwoLowerVoices(s);
    const MeasureBuffer& b = Time(s, 3);
    EXPECT_EQ(b.columns[2].start, 48 * kTick);
    EXPECT_EQ(b.columns[3].start, 72 * kTick);
    EXPECT_NE(b.columns[2].stems[2].stemOffset, 0) << "the eighth has a lane of its own";
    EXPECT_EQ(b.header.contentLength, 144 * kTick);
    EXPECT_FALSE(GetVoiceOverflow());
}

// The third voice's next eighth, alone after the run, goes on with the
// voices that end then (96), not with the dotted quarter that still sounds
// (144), which it would fit as well.
TEST_F(MeasureTiming, ALoneStemGoesOnWithAVoiceEndingNext)
{
    MeasureStream s;
    WriteRunOverTwoLowerVoices(s);
    ChordView(s.At(s.Add(OT_VRTE))).m_bStems = 1;
    s.Stem(ThirdVoiceEighth());
    const MeasureBuffer& b = Time(s, 3);
    EXPECT_EQ(b.columns[4].start, 96 * kTick);
    EXPECT_NE(b.columns[4].stems[2].stemOffset, 0) << "the third voice's lane";
    EXPECT_EQ(b.header.contentLength, 144 * kTick);
    EXPECT_FALSE(GetVoiceOverflow());
}

// A lower voice's sixteenth rest after its dotted quarter, under an upper
// voice's run of four sixteenths that ends first: the rest stands level
// with the dotted quarter, apart from the run, and waits for it (144; the
// lower voice's sixteenth after it 168). One standing level with the run
// goes on with it (96) as before.
TEST_F(MeasureTiming, ARestApartFromTheRunThatEndsFirstIsTheOtherVoices)
{
    struct Row {
        const char* name;
        std::int16_t restTop;
        std::int16_t restBottom;
        std::int32_t restStart;
        std::int32_t nextStart;
    };
    const Row rows[] = {
        {"level with the dotted quarter", 45, 65, 144, 168},
        {"level with the run", 5, 25, 96, 120},
    };
    const auto low = [](StemSpec spec) {
        spec.top = 40;
        spec.bottom = 70;
        return spec;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MeasureStream s;
        StemSpec dottedQuarter = low(note(4, 122, kStemDown));
        dottedQuarter.dots = 1;
        s.Chord({note(6, 134), dottedQuarter});
        for (int k = 1; k < 4; ++k)
            s.Chord({note(6, 134)});
        StemSpec rest;
        rest.value = 6;
        rest.notes = {};
        rest.direction = 0;
        rest.top = row.restTop;
        rest.bottom = row.restBottom;
        s.Chord({rest});
        s.Chord({low(note(6, 122, kStemDown))});
        const MeasureBuffer& b = Time(s);
        EXPECT_EQ(b.columns[4].start, row.restStart * kTick);
        EXPECT_EQ(b.columns[5].start, row.nextStart * kTick);
        EXPECT_FALSE(GetVoiceOverflow());
    }
}

// Seeded random measures of one to four voices in 4/4: every column starts
// at the onset of its stems, explicit-voice stems keep their lane, no stem
// passes the allowed voices, and no column starts before its predecessor.
TEST_F(MeasureTiming, LanesOfRandomMeasures)
{
    const std::uint8_t values[] = {3, 4, 5, 6};
    for (bool explicitVoices : {true, false}) {
        for (unsigned seed = 1; seed <= 60; ++seed) {
            std::mt19937 random(seed);
            const int voices = explicitVoices ? 1 + static_cast<int>(random() % 4) : 2;
            // onset (ticks) -> stems starting there, by voice
            std::map<int, std::map<int, std::uint8_t>> onsets;
            for (int v = 0; v < voices; ++v) {
                int at = 0;
                while (at < 384) {
                    std::uint8_t value = values[random() % 4];
                    while ((1536 >> value) > 384 - at)
                        ++value;
                    onsets[at][v] = value;
                    at += 1536 >> value;
                }
            }
            MeasureStream s;
            for (const auto& [at, stems] : onsets) {
                std::vector<StemSpec> chord;
                for (const auto& [v, value] : stems) {
                    StemSpec spec = note(value, 140 - 6 * v, v % 2 == 0 ? kStemUp : kStemDown);
                    spec.top = static_cast<std::int16_t>(40 * v);
                    spec.bottom = static_cast<std::int16_t>(40 * v + 30);
                    spec.voice = explicitVoices ? v : -1;
                    chord.push_back(spec);
                }
                s.Chord(chord);
            }
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << voices << " voices"
                                            << (explicitVoices ? ", explicit" : ""));
            const MeasureBuffer& b = Time(s);
            ASSERT_EQ(b.header.columnCount, static_cast<int>(onsets.size()));
            int c = 0;
            std::int32_t previous = 0;
            for (const auto& [at, stems] : onsets) {
                const ChordColumn& column = b.columns[static_cast<std::size_t>(c++)];
                EXPECT_EQ(column.start, at * kTick) << "column " << c - 1;
                EXPECT_GE(column.start, previous);
                previous = column.start;
                for (int lane = 0; lane < kColumnStems; ++lane) {
                    const StemSlot& slot = column.stems[static_cast<std::size_t>(lane)];
                    if (slot.stemOffset == 0)
                        continue;
                    EXPECT_LT(lane, voices) << "column " << c - 1;
                    const int voice =
                        explicitVoices
                            ? StemView(s.Data() + slot.stemOffset).m_bVoice & 0x3F
                            : (StemView(s.Data() + slot.stemOffset).m_Header.m_rcBox.top / 40);
                    EXPECT_EQ(lane, voice) << "column " << c - 1;
                }
            }
            EXPECT_EQ(b.header.contentLength, 384 * kTick);
            EXPECT_FALSE(GetVoiceOverflow());
        }
    }
}

// Graces before the beat, after the measure was fitted: a run takes its
// time from the note before it; a run at the start is lent to the previous
// measure, or sounds on the beat at the start of the score; the next
// measure's leading graces are appended and placed before the fitted end;
// with no time before the beat nothing is borrowed.
TEST_F(MeasureTiming, GracesBeforeTheBeat)
{
    struct Row {
        const char* name;
        bool leadingGrace;      // the measure starts with the grace, else quarter, grace, quarter
        std::int32_t start;     // the measure's start tick
        bool appendNext;        // the next measure (a grace and a quarter) lends its grace
        std::int32_t fittedEnd; // ticks
        int columns;
        int leading;
        std::int32_t graceStart; // ticks; -1: not placed here
        std::int32_t firstTicks; // the first column's duration after the placement
        std::int32_t lastTicks;  // the last quarter's, when it is not the first
    };
    const Row rows[] = {
        {"between two quarters", false, 384, false, 192, 3, 0, 84, 84, 96},
        {"at the start, lent to the measure before", true, 384, false, 96, 2, 1, -1, 12, 96},
        {"at the start of the score, on the beat", true, 0, false, 96, 2, 0, 0, 12, 84},
        {"the next measure's grace before the fitted end", false, 384, true, 192, 4, 0, 180, 84,
         84},
        {"no time before the fitted end: nothing borrowed", false, 384, true, 96, 4, 0, 96, 84, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetGraceNoteTimingOption(1, nullptr, 0, 0);
        MeasureStream s;
        const StemSpec grace = note(5);
        if (row.leadingGrace) {
            s.Chord({grace}, true);
            s.Chord({note(4)});
        } else {
            s.Chord({note(4)});
            s.Chord({grace}, true);
            s.Chord({note(4)});
        }
        MeasureBuffer& b = Time(s);
        b.header.measureStart = row.start * kTick;
        auto next = std::make_unique<MeasureBuffer>();
        MeasureStream following;
        following.Chord({grace}, true);
        following.Chord({note(4)});
        following.Close();
        std::int32_t offset = 0;
        ASSERT_EQ(CollectMeasure(nullptr, 0, following.Data(), *next, offset), 1);
        TimeMeasure(*next, following.Data());
        PlaceGraceNotesBeforeBeat(b, s.Data(), row.fittedEnd * kTick,
                                  row.appendNext ? next.get() : nullptr, nullptr);
        EXPECT_EQ(b.header.columnCount, row.columns);
        EXPECT_EQ(b.header.timedColumns, row.columns);
        EXPECT_EQ(b.header.leadingGraces, row.leading);
        EXPECT_EQ(b.header.appendedGraces, row.appendNext ? 1 : 0);
        const int graceColumn = row.appendNext ? 3 : row.leadingGrace ? 0 : 1;
        const ChordColumn& graceChord = b.columns[static_cast<std::size_t>(graceColumn)];
        if (row.graceStart >= 0) {
            EXPECT_EQ(graceChord.start, row.graceStart * kTick);
            EXPECT_EQ(graceChord.stems[0].duration, 12 * kTick);
        }
        EXPECT_EQ(b.columns[0].stems[0].duration, row.firstTicks * kTick);
        const int lastQuarter = row.leadingGrace ? 1 : 2;
        EXPECT_EQ(b.columns[static_cast<std::size_t>(lastQuarter)].stems[0].duration,
                  row.lastTicks * kTick);
    }
}
