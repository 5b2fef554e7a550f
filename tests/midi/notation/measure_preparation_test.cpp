// Note values, rests, ties and chord marks of measure preparation, and the
// beams and stems decided before a measure is written.

#include "midi/notation/measure_preparation.h"
#include "midi/notation/stream_dump.h"
#include "midi/notation/voice_separation.h"
#include "notation_fixture.h"

#include <algorithm>

namespace
{

// "value.dots" of every note and rest of a voice (a rest "r", a chord
// member negative, a tie "~", a triplet "t"), "|" for each bar marker.
std::string Values(CVoiceStream& stream)
{
    std::string text;
    for (CConvItem* item = stream.Head(); item != nullptr; item = item->next) {
        if (!text.empty())
            text += " ";
        if (item->IsBar()) {
            text += "|";
            continue;
        }
        text += (item->IsRest() ? "r" : "") + std::to_string(item->valueCode) + "." +
                std::to_string(item->dots) + (item->triplet ? "t" : "") +
                (item->tieFlags & kTieToNext ? "~" : "");
    }
    return text;
}

// The beams of the notes of a voice: "left/right" each.
std::string Beams(CVoiceStream& stream)
{
    std::string text;
    for (CConvItem* item = stream.Head(); item != nullptr; item = item->next) {
        if (!item->IsNote())
            continue;
        if (!text.empty())
            text += " ";
        text += std::to_string(item->beamLeft) + "/" + std::to_string(item->beamRight);
    }
    return text;
}

} // namespace

class MeasurePreparationTest : public NotationTest
{
protected:
    // Separates, marks and prepares the notes in one voice.
    void Prepare(std::initializer_list<TestNote> notes)
    {
        CVoiceStream src;
        Fill(src, notes);
        int highest = -1;
        SeparateVoices(m_ctx, src, m_voices, highest);
        ASSERT_TRUE(InsertBarMarkers(m_ctx, m_voices, highest));
        PrepareMeasures(m_ctx, m_voices, highest);
        m_count = highest;
    }
    // Beams measure `measure` of voice 0 as the measure writer does.
    void Beam(int measure)
    {
        m_ctx.rangeStart = SongMeasureStart(m_ctx, measure);
        m_ctx.rangeEnd = SongMeasureEnd(m_ctx, measure);
        CVoiceStream& stream = m_voices[0];
        ClearOpenBeams(stream, m_ctx.rangeStart);
        stream.Rewind();
        while (!stream.AtEnd() &&
               !(stream.Current()->IsBar() && stream.Current()->measure == measure))
            stream.Next();
        stream.Next();
        BeamMeasure(m_ctx, stream);
    }
    VoiceStreams m_voices;
    int m_count = 0;
};

TEST_F(MeasurePreparationTest, NoteValueOfALength)
{
    struct Case {
        int length;
        int tuplets;
        int valueCode;
        int dots;
        int triplet;
        int remainder;
    };
    // 384 ticks a whole note, the 1/16 grid: 24 ticks, a tolerance of 6.
    const Case cases[] = {
        {384, 0, 2, 0, 0, 0}, {192, 0, 3, 0, 0, 0},  {96, 0, 4, 0, 0, 0}, {288, 0, 3, 1, 0, 0},
        {336, 0, 3, 2, 0, 0}, {360, 0, 3, 2, 0, 24}, {90, 0, 4, 0, 0, 0}, {64, 1, 4, 0, 1, 0},
        {32, 1, 5, 0, 1, 0},  {64, 0, 5, 0, 0, 16},  {0, 1, 8, 0, 0, 0},  {768, 0, 2, 2, 0, 96},
    };
    MakeSong(1);
    for (const Case& c : cases) {
        m_ctx.tuplets = c.tuplets;
        CConvRest rest(0, c.length, 0, 0);
        EXPECT_EQ(NoteValue(m_ctx, rest), c.remainder) << c.length;
        EXPECT_EQ(rest.valueCode, c.valueCode) << c.length;
        EXPECT_EQ(rest.dots, c.dots) << c.length;
        EXPECT_EQ(rest.triplet, c.triplet) << c.length;
    }
}

TEST_F(MeasurePreparationTest, RestsTiesAndChordMarks)
{
    struct Case {
        const char* name;
        std::initializer_list<TestNote> notes;
        const char* values;
    };
    const Case cases[] = {
        {"a gap becomes a rest and the end of the measure too",
         {{60, 96, 192}},
         "| r4.0 4.0 r3.0 |"},
        {"a gap of 5 ticks is no rest", {{60, 5, 384}}, "| 2.0 |"},
        {"a chord member is marked", {{64, 0, 384}, {60, 0, 384}}, "| 2.0 -2.0 |"},
        {"what a value cannot hold is tied on", {{60, 0, 360}}, "| 3.2~ 6.0 r6.0 |"},
        {"a dotted half and a quarter", {{60, 0, 288}, {62, 288, 384}}, "| 3.1 4.0 |"},
    };
    for (const Case& c : cases) {
        for (CVoiceStream& voice : m_voices)
            voice.DeleteAll(), voice.busyUntil = 0;
        MakeSong(1);
        m_ctx.divideByBeats = 0;
        Prepare(c.notes);
        EXPECT_EQ(Values(m_voices[0]), c.values) << c.name;
    }
}

TEST_F(MeasurePreparationTest, RestsAreDividedAtBeats)
{
    MakeSong(1);
    m_ctx.divideByBeats = 1;
    // The quarter from the second eighth is cut at beat 2; the rest after
    // it, from 144 to the barline, is a half note and a tied eighth (a
    // tied rest keeps its mark), and its half is cut at beat 3.
    Prepare({{60, 0, 48}, {62, 48, 144}});
    EXPECT_EQ(Values(m_voices[0]), "| 5.0 5.0~ 5.0 r5.0~ r4.1 r5.0 |");
}

TEST_F(MeasurePreparationTest, StemsAndFlagsFollowTheVoice)
{
    MakeSong(1);
    m_ctx.divideByBeats = 0;
    m_ctx.smoothVoices = 0;
    Prepare({{72, 0, 48}, {60, 0, 384}});
    const std::vector<std::string> lines = DumpVoiceStreams(m_voices, 2);
    // Voice 0's eighth: stem up and flagged; voice 1's whole note: no flags.
    EXPECT_NE(lines[1].find("val5 dots0 trip0 tie0 flags9"), std::string::npos) << lines[1];
    const auto whole = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("1: note", 0) == 0;
    });
    ASSERT_NE(whole, lines.end());
    EXPECT_NE(whole->find("val2 dots0 trip0 tie0 flags0"), std::string::npos) << *whole;
}

TEST_F(MeasurePreparationTest, BeamsGroupEighthsByTheMetre)
{
    struct Case {
        const char* name;
        int numerator;
        int divideByBeats;
        const char* beams;
    };
    const Case cases[] = {
        {"4/4: two beats a group", 4, 0, "0/1 1/1 1/1 1/0 0/1 1/1 1/1 1/0"},
        {"4/4 with Divide by Beats: a beat a group", 4, 1, "0/1 1/0 0/1 1/0 0/1 1/0 0/1 1/0"},
        {"3/4: a beat a group", 3, 0, "0/1 1/0 0/1 1/0 0/1 1/0"},
    };
    for (const Case& c : cases) {
        for (CVoiceStream& voice : m_voices)
            voice.DeleteAll(), voice.busyUntil = 0;
        MakeSong(1, {{0, c.numerator, 2}});
        m_ctx.divideByBeats = c.divideByBeats;
        CVoiceStream src;
        for (int i = 0; i < 2 * c.numerator; ++i)
            Fill(src, {{60 + i, 48 * i, 48 * i + 48}});
        int highest = -1;
        SeparateVoices(m_ctx, src, m_voices, highest);
        ASSERT_TRUE(InsertBarMarkers(m_ctx, m_voices, highest));
        PrepareMeasures(m_ctx, m_voices, highest);
        Beam(0);
        EXPECT_EQ(Beams(m_voices[0]), c.beams) << c.name;
    }
}

TEST_F(MeasurePreparationTest, ARestBreaksTheBeam)
{
    MakeSong(1);
    m_ctx.divideByBeats = 0;
    Prepare({{60, 0, 48}, {62, 96, 144}, {64, 144, 192}});
    Beam(0);
    EXPECT_EQ(Beams(m_voices[0]), "0/0 0/1 1/0");
}

TEST_F(MeasurePreparationTest, HighBeamGroupsTurnTheirStemsDown)
{
    struct Case {
        int key;
        int clef;
        bool down;
    };
    // Four eighths of one key: their mean is that key.
    for (const Case c : {Case{74, kClefTreble, true}, Case{71, kClefTreble, false},
                         Case{51, kClefBass, true}, Case{50, kClefBass, false}}) {
        for (CVoiceStream& voice : m_voices)
            voice.DeleteAll(), voice.busyUntil = 0;
        MakeSong(1);
        m_ctx.divideByBeats = 0;
        Prepare({{c.key, 0, 48},
                 {c.key, 48, 96},
                 {c.key, 96, 144},
                 {c.key, 144, 192},
                 {c.key, 192, 384}});
        m_ctx.clef = c.clef;
        Beam(0);
        SetStemDirections(m_ctx, m_voices, m_count, 0);
        int down = 0;
        for (CConvItem* item = m_voices[0].Head(); item != nullptr; item = item->next)
            down += (item->noteFlags & kNoteStemDown) ? 1 : 0;
        EXPECT_EQ(down, c.down ? 4 : 0) << c.key;
    }
}
