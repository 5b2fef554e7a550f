#pragma once
// A score for the tempo buffer: a TestScore seen as the buffer's score, and a
// writer of the records its walks read (barlines with their measure
// lengths, chords with their offsets, tempo marks and ramp lines).

#include "midi/playback/ct_buffer.h"
#include "midi/playback/tempo_score.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"

// The song's ticks of a whole note, the unit of measure lengths and offsets.
inline constexpr std::uint32_t kWholeNote = 384;

class TestTempoScore : public ITempoScore
{
public:
    explicit TestTempoScore(TestScore& score) : m_Score(score) {}
    ScoreHeader* Header() const override { return m_Score.header; }
    ScoreContext* Context() override
    {
        SetCurrentScoreHeader(m_Score.header);
        return m_Score.context;
    }
    ScoreContext* GetContext() const override { return m_Score.context; }
    int GetStaffEntryPart(int, int n) const override { return n >= 0 ? m_nPart + n : -1; }
    int StepScorePosBack(ScorePos, ScorePos*, int) override { return 0; }
    int CheckScorePos(ScorePos, int) override { return 1; }

    int m_nPart = 0;

private:
    TestScore& m_Score;
};

// Writes records into the stave selected on cursor 0 of a one-stave score.
class TempoStave
{
public:
    explicit TempoStave(TestScore& score, int width = 1000) : m_Score(score), m_Writer(score.context, 0)
    {
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        StaveHeader* header = GetStaveHeader(score.context, 0);
        header->m_rcStaff = {0, 0, static_cast<std::int16_t>(width), 40};
        // The stave's end stands at its right edge.
        RecordView<VovObject>(m_Writer.At(header->m_nLastObject)).m_rcBox = {
            static_cast<std::int16_t>(width), 0, static_cast<std::int16_t>(width), 40};
    }

    // A barline at x (its box x..x+2) opening measure `number` of `length`
    // ticks, with barline id `id`.
    int Barline(int x, int number, std::uint32_t length, std::uint16_t id = 0)
    {
        const int at = m_Writer.Barline(x);
        auto& barline = RecordView<BarlineRecord>(m_Writer.At(at));
        barline.m_nMeasure = static_cast<std::int16_t>(number);
        barline.m_nMeasureTicks = static_cast<std::int32_t>(length);
        barline.m_wMidiHandle = id != 0 ? id : static_cast<std::uint16_t>(100 + number);
        return at;
    }
    // A chord record alone at x (box x..x+12) at `offset` in its measure.
    int Chord(int x, std::uint32_t offset)
    {
        const int at = m_Writer.Record(OT_VRTE, box(x, 12));
        RecordView<ChordRecord>(m_Writer.At(at)).m_nTime = static_cast<std::int32_t>(offset);
        return at;
    }
    int Tempo(int x, int bpm)
    {
        const int at = m_Writer.Record(OT_TEMP, box(x, 20));
        RecordView<TempoWordRecord>(m_Writer.At(at)).m_nBpm = bpm;
        return at;
    }
    // A metronome mark of a quarter at `bpm`.
    int Metronome(int x, int bpm)
    {
        const int at = m_Writer.Record(OT_TEMK, box(x, 20));
        auto& mark = RecordView<MetronomeRecord>(m_Writer.At(at));
        mark.m_bValue = 4;
        mark.m_wTempo = static_cast<std::uint16_t>(bpm);
        return at;
    }
    // A ritardando (or accelerando) line from x to right with its end part.
    void Ramp(bool accelerando, int x, int right, std::uint16_t id, int startPercent, int endPercent)
    {
        const int start = m_Writer.Record(accelerando ? OT_ACCT : OT_RITT,
                                          {static_cast<std::int16_t>(x), 0,
                                           static_cast<std::int16_t>(right), 10});
        auto& line = RecordView<ExtenderLineRecord>(m_Writer.At(start));
        line.m_wId = id;
        line.m_nTableValue = static_cast<std::int16_t>(startPercent);
        const int end = m_Writer.Record(accelerando ? OT_ACCT_PART : OT_RITT_PART);
        auto& part = RecordView<ExtenderPartRecord>(m_Writer.At(end));
        part.m_wId = id;
        part.m_nTableValue = static_cast<std::int16_t>(endPercent);
    }
    std::uint8_t* Block() { return GetScoreCursor(m_Score.context, 0)->m_pStave; }

private:
    static SRect box(int x, int width)
    {
        return {static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + width), 10};
    }

    TestScore& m_Score;
    StaveWriter m_Writer;
};

inline ControllerPoint TempoPoint(int measure, std::uint32_t dX, int value, std::uint8_t flags = 0)
{
    ControllerPoint point;
    point.nMeasure = static_cast<std::int16_t>(measure);
    point.dX = dX;
    point.nValue = static_cast<std::int16_t>(value);
    point.bFlags = flags;
    return point;
}
