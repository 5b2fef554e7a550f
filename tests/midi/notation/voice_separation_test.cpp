// Voice separation, bar markers with their cuts at barlines and beats, and
// voice smoothing, on streams written here.

#include "midi/notation/stream_dump.h"
#include "midi/notation/voice_separation.h"
#include "notation_fixture.h"

namespace
{

// "key:start-end" of the notes of one voice, with "|" for each bar marker
// and "~" after a note tied to the next piece.
std::string Voice(CVoiceStream& stream)
{
    std::string text;
    // Follows the links instead of calling Rewind and Next, which would move the cursor and could
    // drop a note of length 0.
    for (CConvItem* item = stream.Head(); item != nullptr; item = item->next) {
        if (!text.empty())
            text += " ";
        if (item->IsBar()) {
            text += "|";
            continue;
        }
        text += std::to_string(item->GetKey()) + ":" + std::to_string(item->GetStart()) + "-" +
                std::to_string(item->GetEnd());
        if (item->tieFlags & kTieToNext)
            text += "~";
    }
    return text;
}

} // namespace

// Runs the separation and the bar markers on notes written in the test, and keeps the voices in
// m_voices for the checks. A test calls MakeSong first and sets the options of m_ctx after it.
// Tests of the smoothing skip Separate and fill m_voices themselves, so that they decide which
// voice holds which note.
class VoiceSeparationTest : public NotationTest
{
protected:
    // Separates `notes` (ordered highest first per tick) into the voices.
    int Separate(std::initializer_list<TestNote> notes)
    {
        CVoiceStream src;
        Fill(src, notes);
        // Comes back as the index of the highest voice in use, so 0 means that one voice was
        // enough.
        int highest = -1;
        SeparateVoices(m_ctx, src, m_voices, highest);
        return highest;
    }
    int Markers(std::initializer_list<TestNote> notes)
    {
        // The value returned is the one left after the markers are in. The one-voice cases further
        // down get 1 here, where Separate alone reports 0 for a single voice.
        int highest = Separate(notes);
        EXPECT_TRUE(InsertBarMarkers(m_ctx, m_voices, highest));
        return highest;
    }
    VoiceStreams m_voices;
};

TEST_F(VoiceSeparationTest, ChordsGoToFreeVoicesByLength)
{
    struct Case {
        const char* name;
        int maxVoices;
        std::initializer_list<TestNote> notes;
        int highest;
        std::vector<std::string> voices;
    };
    // Notes of a chord that have the same length share a voice, and each further length needs
    // another free one. With two voices, lengths 96 and 192 take both and the 288 finds none. In
    // the third case the voices sound until 192 and 288, so both notes at tick 96 are lost. In the
    // last, voice 0 ends at 96 and takes the note that starts at 96.
    const Case cases[] = {
        {"one length: one voice",
         4,
         {{72, 0, 96}, {64, 0, 96}, {60, 0, 96}},
         0,
         {"72:0-96 64:0-96 60:0-96", "", ""}},
        {"two voices: the third length drops",
         2,
         {{72, 0, 96}, {67, 0, 192}, {60, 0, 288}},
         1,
         {"72:0-96", "67:0-192", ""}},
        {"a chord finding both voices sounding is dropped whole",
         2,
         {{72, 0, 192}, {60, 0, 288}, {74, 96, 192}, {65, 96, 192}},
         1,
         {"72:0-192", "60:0-288", ""}},
        {"a voice is free again at its end",
         2,
         {{72, 0, 96}, {60, 0, 288}, {74, 96, 192}},
         1,
         {"72:0-96 74:96-192", "60:0-288", ""}},
    };
    for (const Case& c : cases) {
        // The voices outlive a case, so both their notes and their busy time are cleared.
        // Otherwise a voice left busy until 288 would turn away the next case's notes at tick 0.
        for (CVoiceStream& voice : m_voices)
            voice.DeleteAll(), voice.busyUntil = 0;
        MakeSong(1);
        m_ctx.maxVoices = c.maxVoices;
        EXPECT_EQ(Separate(c.notes), c.highest) << c.name;
        // An empty string is a check too: that voice must have received nothing.
        for (std::size_t v = 0; v < c.voices.size(); ++v)
            EXPECT_EQ(Voice(m_voices[v]), c.voices[v]) << c.name << " voice " << v;
    }
}

TEST_F(VoiceSeparationTest, SingleVoiceTakesAChordCutToOneEnd)
{
    MakeSong(1);
    m_ctx.maxVoices = 1;
    m_ctx.singleVoice = 1;
    CVoiceStream stream;
    Fill(stream, {{76, 0, 192}, {72, 0, 96}});
    // The chord ends at its shortest note: 76 is cut at 96, where 72 ends, and its rest becomes a
    // note of its own from 96 to 192. That piece has no tie, so no "~" is expected. OrderChords
    // has to follow, since the separation takes its notes in order, highest first at each tick.
    CutChordsSingleVoice(stream);
    CVoiceStream ordered;
    OrderChords(m_ctx, stream, ordered);
    int highest = -1;
    SeparateVoices(m_ctx, ordered, m_voices, highest);
    EXPECT_EQ(highest, 0);
    EXPECT_EQ(Voice(m_voices[0]), "76:0-96 72:0-96 76:96-192");
}

TEST_F(VoiceSeparationTest, SplitUnisonsDividesAtTheWidestInterval)
{
    struct Case {
        const char* name;
        std::initializer_list<TestNote> chord;
        const char* upper;
        const char* lower;
    };
    // The chord splits at its widest interval, and the first one from the top wins when several
    // are equal. In the first chord 5 is the widest, so only C5 goes up. Three unisons have
    // intervals 0 and 0, so the split falls after the first note.
    const Case cases[] = {
        {"C5 G4 E4 C4: after C5 (5, 3, 4 semitones)",
         {{72, 0, 96}, {67, 0, 96}, {64, 0, 96}, {60, 0, 96}},
         "72:0-96",
         "67:0-96 64:0-96 60:0-96"},
        {"unisons: the first of three",
         {{60, 0, 96}, {60, 0, 96}, {60, 0, 96}},
         "60:0-96",
         "60:0-96 60:0-96"},
    };
    for (const Case& c : cases) {
        for (CVoiceStream& voice : m_voices)
            voice.DeleteAll(), voice.busyUntil = 0;
        MakeSong(1);
        // Without this option a chord of one length stays together in voice 0, as in the first
        // case of the chord test above.
        m_ctx.splitUnisons = 1;
        EXPECT_EQ(Separate(c.chord), 1) << c.name;
        EXPECT_EQ(Voice(m_voices[0]), c.upper) << c.name;
        EXPECT_EQ(Voice(m_voices[1]), c.lower) << c.name;
    }
}

TEST_F(VoiceSeparationTest, NotesAreCutAtBarlinesAndOffBeats)
{
    struct Case {
        const char* name;
        int divideByBeats;
        std::initializer_list<TestNote> notes;
        const char* voice;
    };
    // A measure is 384 ticks and a beat 96. The barline cuts a note even with divideByBeats at 0;
    // the cut at a beat needs the option and a suitable start. The note from 48 starts half a beat
    // in and is cut at 96, while the one from 64, two thirds into the beat, runs across 96 whole.
    // Two measures give three markers, the last one closing the song, so an empty second measure
    // shows as "| |".
    const Case cases[] = {
        {"a whole note from beat 3 is cut at the barline",
         0,
         {{60, 192, 576}},
         "| 60:192-384~ | 60:384-576 |"},
        {"a dotted quarter half a beat in is cut at beat 2",
         1,
         {{60, 48, 192}},
         "| 60:48-96~ 60:96-192 | |"},
        {"without Divide by Beats it is kept", 0, {{60, 48, 192}}, "| 60:48-192 | |"},
        {"a quarter triplet is not cut", 1, {{60, 64, 192}}, "| 60:64-192 | |"},
        {"a note from a beat is not cut", 1, {{60, 96, 288}}, "| 60:96-288 | |"},
    };
    for (const Case& c : cases) {
        for (CVoiceStream& voice : m_voices)
            voice.DeleteAll(), voice.busyUntil = 0;
        MakeSong(2);
        m_ctx.divideByBeats = c.divideByBeats;
        m_ctx.smoothVoices = 0;
        EXPECT_EQ(Markers(c.notes), 1) << c.name;
        EXPECT_EQ(Voice(m_voices[0]), c.voice) << c.name;
    }
}

TEST_F(VoiceSeparationTest, CutPiecesAreMadeWithVelocity85)
{
    MakeSong(2);
    m_ctx.divideByBeats = 0;
    Markers({{60, 192, 576}});
    std::vector<std::string> lines = DumpVoiceStreams(m_voices, 1);
    // Marker, first piece, marker, second piece, closing marker. The first piece is the original
    // note, shortened, and keeps its velocity of 100; the piece after the barline is new and gets
    // 85.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[1].find("vel100"), std::string::npos) << lines[1];
    EXPECT_NE(lines[3].find("vel85"), std::string::npos) << lines[3];
}

TEST_F(VoiceSeparationTest, MarkersFollowTheTimeSignatures)
{
    // 3/4 then 2/4 from tick 576: the closing marker has the last length.
    MakeSong(3, {{0, 3, 2}, {576, 2, 2}});
    Markers({{60, 0, 96}});
    std::vector<std::string> lines = DumpVoiceStreams(m_voices, 1);
    // Two measures of 3 x 96 = 288 ticks end at 576, just where 2/4 begins; from there a measure
    // has 192.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "0: bar m0 0-288",
                         "0: note m0 0-96 key60 val0 dots0 trip0 tie0 flags0 beam0/0 vel100",
                         "0: bar m1 288-576", "0: bar m2 576-768", "0: bar m3 768-960"}));
}

TEST_F(VoiceSeparationTest, SmoothingExchangesAMeasureInTheWrongOrder)
{
    // Voice 0 holds C4-E4, voice 1 G4-C5 (each a line of two notes), and the
    // second measure is in order.
    MakeSong(2);
    CVoiceStream upper;
    CVoiceStream lower;
    Fill(m_voices[0], {{60, 0, 192}, {64, 192, 384}, {72, 384, 768}});
    Fill(m_voices[1], {{67, 0, 192}, {72, 192, 384}, {60, 384, 768}});
    // Separate did not run, so the index of the upper of the two voices in use is given by hand.
    int highest = 1;
    m_ctx.smoothVoices = 1;
    ASSERT_TRUE(InsertBarMarkers(m_ctx, m_voices, highest));
    // In the first measure 60 and 64 lie below 67 and 72, so the whole measure changes voices. In
    // the second, 72 is already above 60 and both notes stay.
    EXPECT_EQ(Voice(m_voices[0]), "| 67:0-192 72:192-384 | 72:384-768 |");
    EXPECT_EQ(Voice(m_voices[1]), "| 60:0-192 64:192-384 | 60:384-768 |");
}

TEST_F(VoiceSeparationTest, SmoothingExchangesCrossingSegments)
{
    // Beat 1 is in order, beat 2 crosses: voice 0 E4 under voice 1 A4.
    MakeSong(1);
    Fill(m_voices[0], {{72, 0, 96}, {64, 96, 192}, {72, 192, 384}});
    Fill(m_voices[1], {{60, 0, 96}, {69, 96, 192}, {60, 192, 384}});
    int highest = 1;
    m_ctx.smoothVoices = 1;
    ASSERT_TRUE(InsertBarMarkers(m_ctx, m_voices, highest));
    // Only the notes from 96 to 192 change places, 64 against 69; the notes before and after them
    // in the same measure keep their voices.
    EXPECT_EQ(Voice(m_voices[0]), "| 72:0-96 69:96-192 72:192-384 |");
    EXPECT_EQ(Voice(m_voices[1]), "| 60:0-96 64:96-192 60:192-384 |");
}

TEST_F(VoiceSeparationTest, ChordPassGivesTheLowerNotesToAResting)
{
    // Voice 0 strikes a chord while voice 1 rests through it: the chord's
    // lower notes move down. Voice 1 has a note later in the measure.
    MakeSong(1);
    Fill(m_voices[0], {{60, 0, 96}, {79, 96, 192}, {76, 96, 192}, {64, 96, 192}, {60, 192, 384}});
    Fill(m_voices[1], {{48, 0, 96}, {48, 288, 384}});
    int highest = 1;
    m_ctx.smoothVoices = 1;
    ASSERT_TRUE(InsertBarMarkers(m_ctx, m_voices, highest));
    // G5 E5 | C4: the widest interval (12) is the lowest, so half (2) stay.
    EXPECT_EQ(Voice(m_voices[0]), "| 60:0-96 79:96-192 76:96-192 60:192-384 |");
    // The moved note goes in by time, between the note ending at 96 and the one starting at 288.
    EXPECT_EQ(Voice(m_voices[1]), "| 48:0-96 64:96-192 48:288-384 |");
}
