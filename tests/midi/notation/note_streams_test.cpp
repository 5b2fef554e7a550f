// Reading a track's notes, ordering chords, quantising, cutting chords and
// choosing the clef, on streams written here and on files that mido and
// csvmidi write.

#include "midi/sequence/midi_sequence.h"
#include "notation_fixture.h"

namespace
{

// One note before and after quantizing, with the context settings it runs under. The divisors are
// parts of a whole note: 16 gives 384 / 16 = 24 ticks.
struct QuantizeCase {
    const char* name;
    // In the cases below, 1 rounds by the note-off and 2 rounds the length by lengthMode.
    int durationMode;
    // With durationMode 2, 0 rounds the length down, 1 rounds it up and 2 rounds to the nearest, a
    // half going up: 36 ticks on a grid of 24 give 24, 48 and 48.
    int lengthMode;
    int tuplets;
    int onsetDivisor;
    int durationDivisor;
    TestNote in;
    const char* out; // "key:start-end", or "" when the note is gone
};

} // namespace

class QuantizeTest : public NotationTest
{
};

// Start and end can round separately or the length can be carried along. With NoteOff, 13-80 on a
// grid of 24 becomes 24-72, each end going to its nearest line. With durationMode 2, 100-148
// starts at 96 and keeps its 48 ticks, ending at 144.
TEST_F(QuantizeTest, RoundsStartsAndEndsToTheGrids)
{
    // 96 ticks a quarter: the 1/16 grid is 24 ticks, 1/8 Triplet 16.
    const QuantizeCase cases[] = {
        {"a short note at the start drops out", 1, 0, 0, 16, 16, {60, 0, 10}, ""},
        {"NoteOff rounds the end on its own", 1, 0, 0, 16, 16, {60, 13, 80}, "60:24-72"},
        {"NoteOff with tuplets rounds the length up", 1, 0, 1, 24, 24, {60, 5, 40}, "60:0-64"},
        {"Justify: 1.5 grid units make 2", 2, 2, 0, 16, 16, {60, 0, 36}, "60:0-48"},
        {"Shorten: 1.5 grid units make 1", 2, 0, 0, 16, 16, {60, 0, 36}, "60:0-24"},
        {"Lengthen: 1.5 grid units make 2", 2, 1, 0, 16, 16, {60, 0, 36}, "60:0-48"},
        {"Lengthen: 1 grid unit and a tick make 2", 2, 1, 0, 16, 16, {60, 0, 25}, "60:0-48"},
        {"a note after the start keeps its length", 2, 0, 0, 16, 16, {60, 100, 148}, "60:96-144"},
    };
    for (const QuantizeCase& c : cases) {
        // Making the song starts the context afresh and sets 1/16 grids, so the modes and grids of
        // the case have to follow it.
        MakeSong(2);
        m_ctx.durationMode = c.durationMode;
        m_ctx.lengthMode = c.lengthMode;
        m_ctx.tuplets = c.tuplets;
        SetConversionGrids(m_ctx, c.onsetDivisor, c.durationDivisor);
        CVoiceStream stream;
        // The second note already lies on the grids and must come through unchanged. It also
        // closes the tick of the tested note, because OrderChords puts the last item in a group of
        // its own.
        Fill(stream, {c.in, {72, 384, 480}});
        QuantizeStream(m_ctx, stream);
        CVoiceStream ordered;
        // The comparison is made after ordering, so a note expected to be gone must be missing
        // from the ordered stream.
        OrderChords(m_ctx, stream, ordered);
        std::vector<std::string> expected;
        if (*c.out != '\0')
            expected.push_back(c.out);
        expected.push_back("72:384-480");
        EXPECT_EQ(Notes(ordered), expected) << c.name;
    }
}

TEST_F(QuantizeTest, CoarseResolutionKeepsGridsOfOneTick)
{
    // 24 ticks a quarter: 1/128 of a whole note would be 96 / 128 = 0.
    MakeSong(1);
    // MakeSong leaves 384 ticks here. The grids are worked out from this value, so it is replaced
    // before they are set.
    m_ctx.wholeTicks = 96;
    SetConversionGrids(m_ctx, 128, 128);
    EXPECT_EQ(m_ctx.onsetGrid, 1);
    EXPECT_EQ(m_ctx.durationGrid, 1);
    CVoiceStream stream;
    // On a grid of one tick every position is a grid line, so 3-7 must stay as it is.
    Fill(stream, {{60, 3, 7}});
    QuantizeStream(m_ctx, stream);
    EXPECT_EQ(Notes(stream), std::vector<std::string>{"60:3-7"});
}

class ChordOrderTest : public NotationTest
{
};

TEST_F(ChordOrderTest, SortsEachTickHighestFirst)
{
    MakeSong(1);
    CVoiceStream src;
    CVoiceStream dst;
    // The notes of a tick are given out of order, and the single note at 192 closes the tick
    // before it, so both chords are sorted in full.
    Fill(src,
         {{60, 0, 96}, {67, 0, 96}, {64, 0, 96}, {62, 96, 192}, {65, 96, 192}, {50, 192, 288}});
    OrderChords(m_ctx, src, dst);
    // Ordering moves the items into the target stream and leaves the source empty.
    EXPECT_TRUE(src.IsEmpty());
    EXPECT_EQ(Notes(dst), (std::vector<std::string>{"67:0-96", "64:0-96", "60:0-96", "65:96-192",
                                                    "62:96-192", "50:192-288"}));
}

TEST_F(ChordOrderTest, LastItemFormsAGroupOfItsOwn)
{
    MakeSong(1);
    CVoiceStream src;
    CVoiceStream dst;
    // All three notes start on tick 0, yet 67 comes last in the result: only 60 and 64 are sorted
    // together. This is why other tests add a later note to close the chord they look at.
    Fill(src, {{60, 0, 96}, {64, 0, 96}, {67, 0, 96}});
    OrderChords(m_ctx, src, dst);
    EXPECT_EQ(Notes(dst), (std::vector<std::string>{"64:0-96", "60:0-96", "67:0-96"}));
}

TEST_F(ChordOrderTest, TwoNotesOfOneKeyOnOneTickBothSurvive)
{
    MakeSong(1);
    CVoiceStream src;
    CVoiceStream dst;
    // The two notes on key 60 differ only in length. Just the count is checked, so their order
    // among themselves stays open.
    Fill(src, {{60, 0, 96}, {60, 0, 48}, {40, 96, 192}});
    OrderChords(m_ctx, src, dst);
    EXPECT_EQ(Notes(dst).size(), 3u);
}

// The limit is eight times the context's maximum voices, and the highest keys are the ones kept.
// Keys 20 to 119 are offered; with four voices 32 stay, from 119 down to 120 - 32 = 88.
TEST_F(ChordOrderTest, ATickKeepsEightHeadsForEachVoice)
{
    // A tick of a hundred notes used to overflow the group's fixed array.
    struct Case {
        int maxVoices;
        std::size_t kept;
    };
    for (const Case c : {Case{4, 32}, Case{2, 16}, Case{1, 8}}) {
        MakeSong(1);
        // Set after MakeSong, which starts the context again in each round.
        m_ctx.maxVoices = c.maxVoices;
        CVoiceStream src;
        CVoiceStream dst;
        for (int i = 0; i < 100; ++i)
            Fill(src, {{20 + i, 0, 96}});
        Fill(src, {{60, 96, 192}});
        OrderChords(m_ctx, src, dst);
        const auto notes = Notes(dst);
        // The extra one is the closing note at tick 96, which has a group of its own.
        ASSERT_EQ(notes.size(), c.kept + 1) << c.maxVoices;
        EXPECT_EQ(notes.front(), "119:0-96");
        EXPECT_EQ(notes[c.kept - 1], std::to_string(120 - c.kept) + ":0-96");
    }
}

class ChordCutTest : public NotationTest
{
};

TEST_F(ChordCutTest, SingleVoiceCutsAtTheShortestNote)
{
    MakeSong(1);
    CVoiceStream stream;
    // C5 to 96 and E5 to 192, highest first as ordered.
    Fill(stream, {{76, 0, 192}, {72, 0, 96}});
    // The chord is cut at 96, where its shortest note ends. The rest of 76 becomes a new note,
    // 96-192, placed after the chord.
    CutChordsSingleVoice(stream);
    EXPECT_EQ(Notes(stream), (std::vector<std::string>{"76:0-96", "72:0-96", "76:96-192"}));
    // The piece carries the split velocity instead of the 100 that Fill gives, which tells it from
    // a note that was played.
    EXPECT_EQ(stream.Tail()->velocity, kSplitVelocity);
}

TEST_F(ChordCutTest, SingleVoiceCutsANoteAtTheNextStart)
{
    MakeSong(1);
    CVoiceStream stream;
    // The first note sounds on past the start of the second, so it is cut at 96 although it is
    // alone on its tick.
    Fill(stream, {{60, 0, 192}, {62, 96, 192}});
    CutChordsSingleVoice(stream);
    // The piece follows its chord.
    EXPECT_EQ(Notes(stream), (std::vector<std::string>{"60:0-96", "60:96-192", "62:96-192"}));
}

// A chord is cut when it has more different lengths than there are voices. With ends 96, 192 and
// 288 and two voices, everything is cut at 96 and the rests form a new chord there. Which key is
// longest matters: the same three lengths give five notes when the highest is the longest, and six
// when the lowest is, because 60 is then cut again at 192.
TEST_F(ChordCutTest, VoicesCutWhatTheVoicesCannotHoldHighestFirst)
{
    struct Case {
        const char* name;
        int maxVoices;
        std::initializer_list<TestNote> chord;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {"as many lengths as voices: kept",
         2,
         {{72, 0, 192}, {60, 0, 96}},
         {"72:0-192", "60:0-96"}},
        {"three lengths, two voices: the highest is cut",
         2,
         {{72, 0, 288}, {67, 0, 192}, {60, 0, 96}},
         {"72:0-96", "67:0-96", "60:0-96", "72:96-288", "67:96-192"}},
        {"the note ending at the cut is passed over, and pieces are cut again",
         2,
         {{72, 0, 96}, {67, 0, 192}, {60, 0, 288}},
         {"72:0-96", "67:0-96", "60:0-96", "67:96-192", "60:96-192", "60:192-288"}},
    };
    for (const Case& c : cases) {
        MakeSong(1);
        CVoiceStream stream;
        Fill(stream, c.chord);
        CutChordsForVoices(stream, c.maxVoices);
        EXPECT_EQ(Notes(stream), c.out) << c.name;
    }
}

TEST_F(ChordCutTest, TenThousandNotesOnOneTickStayBounded)
{
    // One tick of 10,000 notes used to be cut into about n^2 / 6 pieces.
    // Now the tick keeps 32 notes (8 heads for each of 4 voices), and 32
    // different lengths cut into chords of 29, 26, ... 2 pieces.
    struct Case {
        const char* name;
        bool manyLengths;
        std::size_t notesAfterCut;
    };
    // A note after them closes the tick (the last item is a group of its
    // own).
    for (const Case c :
         {Case{"one length", false, 33},
          Case{"10,000 lengths", true, 33 + 29 + 26 + 23 + 20 + 17 + 14 + 11 + 8 + 5 + 2}}) {
        MakeSong(30);
        CVoiceStream raw;
        // Each note gets an end of its own in the second case, so the 32 notes that are kept
        // differ in length whichever they are.
        for (int i = 0; i < 10000; ++i)
            Fill(raw, {{127 - i % 128, 0, c.manyLengths ? i + 1 : 96}});
        // Tick 11520 is 30 measures of 384 and lies past the longest end, 10,000, so this note
        // closes the tick without causing a cut.
        Fill(raw, {{60, 11520, 11616}});
        CVoiceStream ordered;
        OrderChords(m_ctx, raw, ordered);
        EXPECT_EQ(Notes(ordered).size(), 33u) << c.name;
        CutChordsForVoices(ordered, 4);
        EXPECT_EQ(Notes(ordered).size(), c.notesAfterCut) << c.name;
    }
}

class ClefTest : public NotationTest
{
};

TEST_F(ClefTest, MeanKeyChoosesTheClef)
{
    struct Case {
        std::initializer_list<TestNote> notes;
        int clef;
    };
    // The mean is a whole number with the fraction dropped: 55 and 66 give 60.5, read as 60, which
    // is still bass. Treble begins at 61. A stream without items gets no clef.
    const Case cases[] = {
        {{{60, 0, 96}}, kClefBass},
        {{{61, 0, 96}}, kClefTreble},
        {{{55, 0, 96}, {66, 96, 192}}, kClefBass},   // mean 60
        {{{56, 0, 96}, {67, 96, 192}}, kClefTreble}, // mean 61
        {{}, kClefNone},
    };
    for (const Case& c : cases) {
        CVoiceStream stream;
        Fill(stream, c.notes);
        EXPECT_EQ(ChooseClef(stream), c.clef);
    }
    CVoiceStream bars;
    // A stream that holds a bar but no note is not empty, and it reads treble instead of no clef.
    bars.Append(std::make_unique<CConvBar>(0, 384, 0));
    EXPECT_EQ(ChooseClef(bars), kClefTreble);
}

// A trailing space ends a word and gives 13, text without one gives 14, and an underscore or empty
// text gives 15. The left flag adds 16 to each, so 13 becomes 29.
TEST(LyricFlagTest, FlagsMarkWordEndsAndExtenders)
{
    struct Case {
        const char* in;
        bool left;
        const char* text;
        int flag;
    };
    const Case cases[] = {
        {"lo ", false, "lo", 13}, {"Hel", false, "Hel", 14}, {"_", false, "_", 15},
        {"", false, "", 15},      {"lo ", true, "lo", 29},   {"Hel", true, "Hel", 30},
        {"_", true, "_", 31},
    };
    for (const Case& c : cases) {
        // LyricFlag changes the string it is given, taking off the trailing space, so it works on
        // a copy and the text is checked afterwards.
        std::string text = c.in;
        EXPECT_EQ(LyricFlag(text, c.left), c.flag) << c.in;
        EXPECT_EQ(text, c.text);
    }
}

// The files: the same song written by mido and by csvmidi.
class NoteFileTest : public NotationTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // Runs the script with the writer under test and returns the path of the new file. The counter
    // gives each file of one test its own name; it starts again with the next test, which may then
    // write over earlier files.
    std::string Make(const std::string& args)
    {
        const std::string path = ::testing::TempDir() + "notation-" + GetParam() + "-" +
                                 std::to_string(++m_files) + ".mid";
        // An assertion that leaves the function cannot be used where a value is returned, so a
        // failure is recorded here and the path is returned all the same.
        EXPECT_TRUE(RunTool(Python() + " " + NotationScript("make_midi.py") + " " + GetParam() +
                            " " + path + " " + args))
            << args;
        return path;
    }
    // The number counts from 0 and must be that of a track the loaded song has, since the pointer
    // is not checked.
    CMidiTrack& Track(int n) { return *m_doc.GetSequence().GetTrackByNumber(n); }

private:
    int m_files = 0;
};

TEST_P(NoteFileTest, LyricsFollowTheirNotesVerseFourFirst)
{
    LoadSong(Make("lyrics 96"));
    CVoiceStream raw;
    ReadTrackNotes(m_ctx, Track(1), kAllChannels, raw);
    std::vector<std::string> lyrics;
    // Every item adds a line, even one without a lyric, so the lines stay in step with the notes.
    // An empty line would mean no lyric, while "[]15" is a syllable with empty text.
    for (CConvItem* item = raw.Head(); item != nullptr; item = item->next) {
        std::string line;
        if (item->lyric != nullptr)
            for (const LyricSyllable& s : *item->lyric)
                line += "[" + s.text + "]" + std::to_string(s.flag);
        lyrics.push_back(line);
    }
    EXPECT_EQ(lyrics, (std::vector<std::string>{"[Hel]14", "[lo]13", "[_]15", "[]15",
                                                "[three]14[two]13[one]14"}));
}

// A note read from the song keeps the MIDI note's length: quantized to
// start and end 0 it still answers that length, and with its end unset it
// ends where its note-off lay.
TEST_P(NoteFileTest, ANoteReadKeepsItsMidiLength)
{
    LoadSong(Make("bars 96 2 3"));
    CVoiceStream raw;
    ReadTrackNotes(m_ctx, Track(1), kAllChannels, raw);
    int notes = 0;
    for (CConvItem* item = raw.Head(); item != nullptr; item = item->next) {
        if (!item->IsNote())
            continue;
        ++notes;
        // The read values are kept, because the item is overwritten twice below to bring out the
        // length it remembers.
        const int start = item->start;
        const int end = item->end;
        ASSERT_LT(start, end);
        item->start = 0;
        item->end = 0;
        EXPECT_EQ(item->GetLength(), end - start) << "quantized to 0 at " << start;
        // The start goes back before the end is asked for; -1 marks the end as unset.
        item->start = start;
        item->end = -1;
        EXPECT_EQ(item->GetEnd(), end) << start;
    }
    // Without this, a track read without notes would pass, as the loop would check nothing.
    EXPECT_GT(notes, 0);
}

TEST_P(NoteFileTest, ChannelFilterTakesOneChannelOrAll)
{
    LoadSong(Make("bars 96 2 3"));
    struct Case {
        std::uint32_t filter;
        std::size_t notes;
    };
    // Track 2 plays on channel 1.
    for (const Case c : {Case{1, 2}, Case{0, 0}, Case{kAllChannels, 2}}) {
        CVoiceStream raw;
        ReadTrackNotes(m_ctx, Track(2), c.filter, raw);
        EXPECT_EQ(Notes(raw).size(), c.notes) << c.filter;
    }
}

TEST_P(NoteFileTest, ResolutionsGiveTheSameNotes)
{
    // The 1/16 grid is 6, 24 and 120 ticks at these resolutions. A tenth of a quarter is less than
    // half of that each time, 48 against 60 at 480, so it rounds away at all three.
    for (const int tpq : {24, 96, 480}) {
        LoadSong(Make("grid " + std::to_string(tpq)));
        ASSERT_EQ(m_ctx.wholeTicks, 4 * tpq);
        VoiceStreams voices;
        int count = 0;
        ASSERT_TRUE(PrepareTrackStreams(m_ctx, Track(1), kAllChannels, voices, count)) << tpq;
        std::vector<std::string> notes;
        for (CConvItem* item = voices[0].Head(); item != nullptr; item = item->next) {
            // The prepared voice can hold items other than notes, which are passed over. Times are
            // scaled to 96 ticks a quarter for one common expectation: tick 960 at 480 gives 960 *
            // 96 / 480 = 192.
            if (item->IsNote())
                notes.push_back(std::to_string(item->GetKey()) + "@" +
                                std::to_string(item->GetStart() * 96 / tpq) + "+" +
                                std::to_string(item->GetLength() * 96 / tpq));
        }
        // The tenth of a quarter is below the 1/16 grid and drops out.
        EXPECT_EQ(notes, (std::vector<std::string>{"60@0+96", "62@96+48", "65@192+192"})) << tpq;
    }
}

TEST_P(NoteFileTest, TenThousandNotesOnOneTick)
{
    for (const char* lengths : {"one", "many"}) {
        // With Overlap Notes on the song keeps every note as the file has
        // it, 78 of them on each key.
        m_doc.m_bOverlap = true;
        LoadSong(Make(std::string("tick 480 10000 ") + lengths));
        CVoiceStream raw;
        ReadTrackNotes(m_ctx, Track(1), kAllChannels, raw);
        // Reading alone drops nothing; the limit on a tick takes effect later, while the streams
        // are prepared.
        EXPECT_EQ(Notes(raw).size(), 10000u) << lengths;
        VoiceStreams voices;
        int count = 0;
        ASSERT_TRUE(PrepareTrackStreams(m_ctx, Track(1), kAllChannels, voices, count)) << lengths;
        std::size_t onTick = 0;
        std::size_t notes = 0;
        for (CVoiceStream& voice : voices) {
            for (CConvItem* item = voice.Head(); item != nullptr; item = item->next) {
                notes += item->IsNote() ? 1 : 0;
                // The condition covers both tests, so this counts the notes that start on tick 0,
                // while the line before counts all notes, pieces included.
                onTick += item->IsNote() && item->GetStart() == 0 ? 1 : 0;
            }
        }
        // What four voices of eight heads show on the tick, and the pieces
        // cut off them over the following measures.
        EXPECT_GT(onTick, 0u) << lengths;
        EXPECT_LE(onTick, 32u) << lengths;
        EXPECT_LT(notes, 1000u) << lengths;
    }
}

TEST_P(NoteFileTest, OverlappingKeysSetSplitUnisonsOnlyWithOverlapNotes)
{
    const std::string path = Make("overlap 96");
    LoadSong(path);
    EXPECT_EQ(m_ctx.splitUnisons, 0);
    m_doc.m_bOverlap = true;
    // The context takes the option up when a conversion is started, so the same file is loaded
    // again after the change.
    LoadSong(path);
    EXPECT_EQ(m_ctx.splitUnisons, 1);
}

INSTANTIATE_TEST_SUITE_P(Writers, NoteFileTest, ::testing::Values("mido", "csvmidi"));

TEST_F(NotationTest, OddTimeSignaturesReadAsSoundValues)
{
    // csvmidi writes a time signature of numerator 0 and denominator power
    // 9 at 24 ticks a quarter: the numerator reads 4, the power 7 (1/128),
    // and a beat of 96 / 128 ticks is 0, so the beat rules are skipped
    // instead of dividing by it.
    const std::string csv = ::testing::TempDir() + "odd-time.csv";
    const std::string path = ::testing::TempDir() + "odd-time.mid";
    // Each quoted argument becomes one line of the CSV file. The first track holds only the time
    // signature, the second the single note.
    ASSERT_TRUE(RunTool("printf '%s\\n' '0, 0, Header, 1, 2, 24' '1, 0, Start_track' "
                        "'1, 0, Time_signature, 0, 9, 24, 8' '1, 0, End_track' "
                        "'2, 0, Start_track' '2, 1, Note_on_c, 0, 60, 80' "
                        "'2, 40, Note_off_c, 0, 60, 0' '2, 40, End_track' "
                        "'0, 0, End_of_file' > " +
                        csv + " && csvmidi " + csv + " " + path));
    LoadSong(path);
    const ConvTimeSig sig = ReadTimeSigAt(m_ctx, 0);
    EXPECT_EQ(sig.numerator, 4);
    EXPECT_EQ(sig.denominator, 128);
    EXPECT_EQ(m_ctx.beatTicks, 0);
    // A whole note is 96 ticks here, so this grid would come to 0 and is held at one tick.
    SetConversionGrids(m_ctx, 128, 128);
    // Beat division is on while a beat is 0 ticks, so preparing the track has to get past the beat
    // rules.
    m_ctx.divideByBeats = 1;
    VoiceStreams voices;
    int count = 0;
    // Tracks count from 0, so this is the second one, with the note. A single note needs one
    // voice.
    ASSERT_TRUE(PrepareTrackStreams(m_ctx, *m_doc.GetSequence().GetTrackByNumber(1), kAllChannels,
                                    voices, count));
    EXPECT_EQ(count, 1);
}
