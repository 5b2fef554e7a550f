// LilyPond as the oracle of measure emission: a piano staff of four measures
// (data/lily/two_staves.ly) written as a two-stave system of a bound score,
// its measure events inserted at its barlines and its measures emitted one
// by one, is saved by the MIDI file writer and read by mido with the keys,
// onsets and lengths of LilyPond's own file, track by track; the stave
// keeps the measure lengths, chord ticks and beam records emission writes,
// and the notes' velocity copies it leaves alone.

#include "driver_fixture.h"
#include "lily_reader.h"
#include "midi/conversion/beam_records.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_emission.h"
#include "midi/conversion/measure_timing.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/playback_options.h"
#include "smf_test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace lily_emission
{
namespace
{

constexpr int kChordRoom = 30;             // x from chord to chord
constexpr std::uint8_t kBassClef = 2;      // "clef" byte 16
constexpr std::uint8_t kEighthValue = 5;   // stem value code
constexpr std::uint8_t kVelocityCopy = 77; // note byte 13, which emission leaves alone
constexpr int kMostAttempts = 5;           // emissions of a measure whose beam records change
constexpr std::int32_t kWholeTicks = 384;

// The ticks of a stem of the value code (no dots or tuplets here).
constexpr std::int32_t ticksOf(int value)
{
    return kWholeTicks >> (value - 2);
}

class LilyEmission : public DriverFixture
{
protected:
    // Writes a staff's measures into stave `stave`: its clef and time
    // signature, the chords, each run of eighths beamed as LilyPond beams
    // it (four to a group), ties, a barline between measures. The chords'
    // expected ticks within their measures, measure by measure.
    std::vector<std::vector<std::int32_t>>
    Write(int stave, const std::vector<LilyMeasure>& measures, bool bass)
    {
        StaveWriter writer = Stave(0, 0, stave);
        GetStaveHeader(C(), 0)->m_rcStaff = {0, 0, 2000, 40};
        if (bass)
            ClefView(writer.At(writer.Record(OT_CLEF))).m_bClef = kBassClef;
        const int time = writer.Record(OT_TMSG);
        TimeSignatureView(writer.At(time)).m_bNumerator = 4;
        TimeSignatureView(writer.At(time)).m_bDenominator = 4;
        std::vector<std::vector<std::int32_t>> ticks;
        int lastNote = -1;
        int x = 60;
        for (std::size_t m = 0; m < measures.size(); ++m) {
            ticks.emplace_back();
            std::int32_t tick = 0;
            std::vector<int> run; // the stems of the eighths in a row
            const auto closeRun = [&] {
                for (std::size_t i = 0; i < run.size(); ++i) {
                    StemRecord& stem = StemView(writer.At(run[i]));
                    stem.m_bShape |= kStemBeamed;
                    stem.m_bBeams = static_cast<std::uint8_t>((i > 0 ? 0x10 : 0) |
                                                              (i + 1 < run.size() ? 0x01 : 0));
                }
                run.clear();
            };
            for (const std::vector<LilyStem>& chord : measures[m].chords) {
                const LilyStem& lily = chord.front();
                StemPlan plan = StemWithNotes({lily.position});
                plan.value = static_cast<std::uint8_t>(lily.value);
                const int at = writer.Chord(x, {plan});
                const int stem = at + RecordSizeOf(writer.At(at));
                const int note = stem + RecordSizeOf(writer.At(stem));
                NoteView(writer.At(note)).m_bVelocity = 90;
                writer.At(note)[13] = kVelocityCopy;
                if (!lily.sounds && lastNote >= 0) {
                    writer.At(lastNote)[11] |= 0x80;
                    writer.At(note)[11] |= 0x08;
                }
                lastNote = note;
                if (lily.value == kEighthValue && run.size() < 4) {
                    run.push_back(stem);
                } else {
                    closeRun();
                    if (lily.value == kEighthValue)
                        run.push_back(stem);
                }
                ticks.back().push_back(tick);
                tick += ticksOf(lily.value);
                x += kChordRoom;
            }
            closeRun();
            if (m + 1 < measures.size())
                writer.Barline(x);
            x += kChordRoom;
        }
        return ticks;
    }

    // The measure events of stave `stave` (staff id stave + 1): its start,
    // every barline and its end, a whole note apart.
    void InsertMeasureEvents(int stave)
    {
        ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, stave));
        std::uint8_t* stream = GetObjectStream(C(), 0);
        std::int32_t tick = 0;
        for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at)) {
            if (at != 0 && !HasTag(stream + at, "barl") && !HasTag(stream + at, "send"))
                continue;
            RecordView<StaveEdgeRecord>(stream + at).m_wMidiHandle =
                Insert(0, 0, 0, stave, stave + 1, tick);
            if (at != 0)
                tick += kWholeTicks;
        }
    }

    // The offset of the record opening measure `m` of the stave in cursor 0.
    std::int32_t Opening(int m)
    {
        std::uint8_t* stream = GetObjectStream(C(), 0);
        std::int32_t at = 0;
        for (int seen = 0; seen < m; ++seen)
            do
                at += RecordSizeOf(stream + at);
            while (!HasTag(stream + at, "barl"));
        return at;
    }

    // Collects, times and emits measure `m` of the stave, again while its
    // beam records change, as a measure conversion does.
    void Emit(int stave, int m)
    {
        ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, stave));
        auto buffer = std::make_unique<MeasureBuffer>();
        for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
            std::uint8_t* stream = GetObjectStream(C(), 0);
            std::int32_t offset = Opening(m);
            ASSERT_EQ(CollectMeasure(C(), 0, stream, *buffer, offset), 1);
            TimeMeasure(*buffer, stream);
            ASSERT_EQ(EmitMeasure(State(), C(), 0, stream, *buffer, nullptr), 1);
            if (!ReconcileBeamRecords(C(), 0, *buffer, nullptr, State().repairCount))
                return;
        }
        ADD_FAILURE() << "the beam records of measure " << m << " never settled";
    }
};

} // namespace

TEST_F(LilyEmission, APianoStaffEmittedMeasureByMeasurePlaysWhatLilyPondPlays)
{
    const int lock = GetLockToTimeSigOption();
    SetLockToTimeSigOption(1, nullptr, 0, 0);
    Shape({1, 1, 1, 2});
    Empty();
    std::vector<std::vector<std::vector<std::int32_t>>> chordTicks;
    for (int stave = 0; stave < 2; ++stave) {
        const std::vector<LilyMeasure> measures = ReadLilyMeasures("two_staves", stave);
        ASSERT_EQ(measures.size(), 4u) << "stave " << stave;
        chordTicks.push_back(Write(stave, measures, stave == 1));
        InsertMeasureEvents(stave);
    }
    for (int stave = 0; stave < 2; ++stave)
        for (int m = 0; m < 4; ++m)
            Emit(stave, m);
    ASSERT_EQ(MidiLinkEndUpdate(H(), C()), 1);
    SetLockToTimeSigOption(lock, nullptr, 0, 0);

    ScratchDir folder;
    const std::string path = folder.Path("emitted.mid");
    ASSERT_EQ(MidiLinkSaveMidiFile(H(), C(), path, 2), 1);
    std::vector<MidoNote> ours = ReadMidoNotes(path);
    std::vector<MidoNote> lilypond = ReadMidoNotes(LilyMidiPath("two_staves"));
    ASSERT_FALSE(lilypond.empty()) << "mido read nothing of LilyPond's file";
    std::sort(ours.begin(), ours.end());
    std::sort(lilypond.begin(), lilypond.end());
    EXPECT_EQ(ours, lilypond) << "tracks of notes: key, onset, length in 384ths of a whole";

    for (int stave = 0; stave < 2; ++stave) {
        SCOPED_TRACE("stave " + std::to_string(stave));
        ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, stave));
        const std::uint8_t* stream = GetObjectStream(C(), 0);
        std::vector<std::vector<std::int32_t>> ticks(1);
        std::vector<std::int32_t> lengths;
        int heads = 0;
        int tails = 0;
        for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at)) {
            if (HasTag(stream + at, "barl")) {
                lengths.push_back(BarlineView(stream + at).m_nMeasureTicks);
                ticks.emplace_back();
            } else if (HasTag(stream + at, "vrte")) {
                ticks.back().push_back(ChordView(stream + at).m_nTime);
            } else if (HasTag(stream + at, "not~")) {
                EXPECT_EQ(stream[at + 13], kVelocityCopy) << "note at " << at;
            }
            heads += HasTag(stream + at, "beam") ? 1 : 0;
            tails += HasTag(stream + at, "bea~") ? 1 : 0;
        }
        EXPECT_EQ(lengths, std::vector<std::int32_t>(3, kWholeTicks)) << "each barline's measure";
        EXPECT_EQ(ticks, chordTicks[static_cast<std::size_t>(stave)]);
        // The treble's three groups of four eighths; the bass has none.
        EXPECT_EQ(heads, stave == 0 ? 3 : 0);
        EXPECT_EQ(tails, stave == 0 ? 9 : 0);
    }
}

} // namespace lily_emission
