// Writing Standard MIDI Files: round trips read back by midicsv and mido, the
// RIFF wrapper's sizes, the split of a format 0 song into format 1, the time
// signature as other programs expect it, repeats written out, and files
// replaced only when the new one is whole.

#include "midi/sequence/measure_table.h"
#include "midi/sequence/midi_error_box.h"
#include "midi/sequence/smf_chunk.h"
#include "midi/sequence/smf_file.h"
#include "smf_test_support.h"
#include "support/scripted_message_box.h"

#include <bit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

const std::vector<std::string> kNotesAndTempos = {"80", "90", "FF51"};

std::uint32_t littleEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// The plain MIDI file inside a RIFF file's "data" chunk.
std::vector<std::uint8_t> riffData(const std::vector<std::uint8_t>& riff)
{
    const std::uint32_t size = littleEndianAt(riff, 16);
    return std::vector<std::uint8_t>(riff.begin() + 20, riff.begin() + 20 + size);
}

// The lines of midicsv's own output whose record is `record`.
std::vector<std::string> midicsvRecords(const std::string& path, const std::string& record)
{
    std::vector<std::string> found;
    std::istringstream in(RunCommand("midicsv '" + path + "'").value_or(""));
    for (std::string line; std::getline(in, line);) {
        if (line.find(", " + record + ",") != std::string::npos)
            found.push_back(line);
    }
    return found;
}

class SmfWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasProgram("midicsv") || !HasProgram("csvmidi") || !HasMido())
            GTEST_SKIP() << "midicsv, csvmidi or python3-mido is missing; run tools/setup";
    }

    // A song read from the CSV text, through csvmidi.
    void LoadCsv(CMidiContext& ctx, const std::string& csv)
    {
        const std::string source = m_scratch.Path("source.csv");
        const std::string file = m_scratch.Path("source.mid");
        std::ofstream(source) << csv;
        ASSERT_TRUE(RunCommand("csvmidi '" + source + "' '" + file + "'").has_value());
        ASSERT_TRUE(LoadMidiFile(ctx, file));
    }

    ScriptedMessageBox m_box;
    ScratchDir m_scratch;
};

// Songs read from real files and written in every kind read back, in
// midicsv and in mido, with the same notes, times and tempos: track by track
// for format 1, merged for format 0.
TEST_F(SmfWriteTest, RoundTripsReadBackTheSame)
{
    struct Source {
        const char* szName;
        std::string sPath;
    };
    const std::string fixtures = MidiFixturesDir();
    std::vector<Source> sources = {{"csvmidi, every kind of message", ""},
                                   {"csvmidi, two tracks on one channel", ""}};
    {
        const std::string made = m_scratch.Path("messages.mid");
        ASSERT_TRUE(RunCommand(std::string("csvmidi '") + ORVANTA_SMF_DATA + "/messages.csv' '" +
                               made + "'")
                        .has_value());
        sources[0].sPath = made;
        // Two hands of one piano, each in its track.
        const std::string csv = m_scratch.Path("hands.csv");
        std::ofstream(csv) << "0, 0, Header, 1, 2, 96\n"
                              "1, 0, Start_track\n1, 0, Note_on_c, 0, 72, 90\n"
                              "1, 96, Note_off_c, 0, 72, 0\n1, 96, End_track\n"
                              "2, 0, Start_track\n2, 0, Note_on_c, 0, 48, 90\n"
                              "2, 192, Note_off_c, 0, 48, 0\n2, 192, End_track\n"
                              "0, 0, End_of_file\n";
        sources[1].sPath = m_scratch.Path("hands.mid");
        ASSERT_TRUE(RunCommand("csvmidi '" + csv + "' '" + sources[1].sPath + "'").has_value());
    }
    if (!fixtures.empty()) {
        sources.push_back(
            {"format 1, a track per channel", fixtures + "/test-multichannel-chords-1.mid"});
        sources.push_back({"format 1, karaoke", fixtures + "/test-karaoke-kar.mid"});
        sources.push_back({"format 0, a scale", fixtures + "/test-c-major-scale.mid"});
        sources.push_back({"format 0, long delta times", fixtures + "/test-vlq-4-byte.mid"});
    }
    const struct {
        const char* szName;
        int nKind;
    } kinds[] = {{"format 0", kSmfFormat0},
                 {"format 1", kSmfFormat1},
                 {"format 0 in RIFF", kSmfRiffFormat0},
                 {"format 1 in RIFF", kSmfRiffFormat1}};

    // Every song written in every kind first, each to a file of its own;
    // the other programs then read them all in one run each.
    struct Written {
        std::size_t nSource;
        std::size_t nKind;
        std::string sPlain;
    };
    std::vector<Written> written;
    std::vector<std::string> paths;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        SCOPED_TRACE(sources[s].szName);
        paths.push_back(sources[s].sPath);
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            SCOPED_TRACE(kinds[k].szName);
            CMidiContext ctx;
            ctx.m_bOverlap = true;
            ASSERT_TRUE(LoadMidiFile(ctx, sources[s].sPath));
            const std::string name = std::to_string(s) + "-" + std::to_string(k);
            const std::string file = m_scratch.Path("written-" + name + ".mid");
            ASSERT_TRUE(ctx.GetSequence().WriteMidiFile(ctx, file, kinds[k].nKind));
            std::string plain = file;
            if (kinds[k].nKind == kSmfRiffFormat0 || kinds[k].nKind == kSmfRiffFormat1) {
                plain = m_scratch.Path("plain-" + name + ".mid");
                WriteBytes(plain, riffData(ReadBytes(file)));
            }
            written.push_back({s, k, plain});
            paths.push_back(plain);
        }
    }
    std::map<std::string, std::map<std::string, std::optional<std::vector<std::string>>>> truth;
    for (const char* tool : {"midicsv", "mido"}) {
        const auto read = TruthsOf(tool, paths);
        for (std::size_t i = 0; i < paths.size(); ++i)
            truth[tool][paths[i]] = read[i];
    }

    for (const Written& file : written) {
        const Source& source = sources[file.nSource];
        SCOPED_TRACE(source.szName);
        SCOPED_TRACE(kinds[file.nKind].szName);
        const auto& original = truth["midicsv"][source.sPath];
        ASSERT_TRUE(original.has_value());
        const bool originalFormat0 = (*original)[0].rfind("header 0", 0) == 0;
        const int kind = kinds[file.nKind].nKind;
        const bool format0 = kind == kSmfFormat0 || kind == kSmfRiffFormat0;
        for (const char* tool : {"midicsv", "mido"}) {
            SCOPED_TRACE(tool);
            const auto& back = truth[tool][file.sPlain];
            ASSERT_TRUE(back.has_value());
            if (format0 || originalFormat0)
                EXPECT_EQ(Merged(Only(*back, kNotesAndTempos)),
                          Merged(Only(*original, kNotesAndTempos)));
            else
                EXPECT_EQ(Only(*back, kNotesAndTempos), Only(*original, kNotesAndTempos));
        }
    }
}

// The RIFF sizes count the pad byte that makes the data even in length.
TEST_F(SmfWriteTest, RiffSizesCountThePadByte)
{
    for (const int events : {1, 2}) {
        SCOPED_TRACE(events);
        CMidiContext ctx;
        std::string csv = "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n";
        for (int i = 0; i < events; ++i)
            csv += "1, " + std::to_string(i * 10) + ", Control_c, 0, 7, 100\n";
        csv += "1, 100, End_track\n0, 0, End_of_file\n";
        LoadCsv(ctx, csv);
        const std::vector<std::uint8_t> plain = BuildMidiFileBytes(ctx, kSmfFormat0);
        const std::vector<std::uint8_t> riff = BuildMidiFileBytes(ctx, kSmfRiffFormat0);
        const std::size_t padded = plain.size() + (plain.size() & 1);
        ASSERT_EQ(riff.size(), 20 + padded);
        EXPECT_EQ(std::string(riff.begin(), riff.begin() + 4), "RIFF");
        EXPECT_EQ(littleEndianAt(riff, 4), riff.size() - 8);
        EXPECT_EQ(std::string(riff.begin() + 8, riff.begin() + 16), "RMIDdata");
        EXPECT_EQ(littleEndianAt(riff, 16), riff.size() - 20);
        EXPECT_EQ(std::vector<std::uint8_t>(riff.begin() + 20,
                                            riff.begin() + 20 + static_cast<long>(plain.size())),
                  plain);
        if (plain.size() & 1) {
            EXPECT_EQ(riff.back(), 0);
        }
        // And it reads back as the plain file does.
        CMidiContext back;
        ASSERT_TRUE(LoadMidiBytes(back, riff, "riff"));
        EXPECT_EQ(SongLines(back), SongLines(ctx));
    }
}

// A format 0 song saved as format 1 is split by channel: a chunk of the
// events without a channel, then one per channel.
TEST_F(SmfWriteTest, Format0SavedAs1GivesAChunkPerChannelAndOne)
{
    const std::string fixtures = MidiFixturesDir();
    if (fixtures.empty())
        FAIL() << "the MIDI test data is missing";
    const std::string source = fixtures + "/test-multichannel-chords-0.mid";
    CMidiContext ctx;
    ASSERT_TRUE(LoadMidiFile(ctx, source));
    const int channels = std::popcount(ctx.GetSequence().m_dwChannelMask);
    const std::string written = m_scratch.Path("split.mid");
    ASSERT_TRUE(ctx.GetSequence().WriteMidiFile(ctx, written, kSmfFormat1));

    const auto back = TruthOf("midicsv", written);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ((*back)[0], "header 1 " + std::to_string(channels + 1) + " 96");
    std::set<std::string> channelsOfChunk[16];
    for (const std::string& line : *back) {
        std::istringstream in(line);
        std::string track, time, kind, channel;
        in >> track >> time >> kind >> channel;
        if (track != "header" && kind != "FF2F")
            channelsOfChunk[std::stoi(track)].insert(channel);
    }
    EXPECT_EQ(channelsOfChunk[0], std::set<std::string>{"-"});
    for (int chunk = 1; chunk <= channels; ++chunk)
        EXPECT_EQ(channelsOfChunk[chunk].size(), 1u) << "chunk " << chunk;
    // The same events at the same times; at one tick the channels now come
    // chunk by chunk.
    auto sorted = [](std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted(Merged(Only(*back, kNotesAndTempos))),
              sorted(Merged(Only(*TruthOf("midicsv", source), kNotesAndTempos))));
}

// The third byte of a time signature counts MIDI clocks (24 a quarter), as
// other programs read it, whatever the song's ticks per quarter.
TEST_F(SmfWriteTest, TimeSignaturesCountMidiClocks)
{
    struct Row {
        const char* szName;
        int nDivision;
        int nNumerator;
        int nPower;
        const char* szWritten;
    };
    const Row rows[] = {
        {"4/4 at 96 ticks a quarter", 96, 4, 2, "4, 2, 24, 8"},
        {"4/4 at 480 ticks a quarter", 480, 4, 2, "4, 2, 24, 8"},
        {"6/8 at 480 ticks a quarter", 480, 6, 3, "6, 3, 12, 8"},
        {"2/2 at 1024 ticks a quarter", 1024, 2, 1, "2, 1, 48, 8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CMidiContext ctx;
        LoadCsv(ctx, "0, 0, Header, 1, 1, " + std::to_string(row.nDivision) +
                         "\n1, 0, Start_track\n1, 0, End_track\n0, 0, End_of_file\n");
        ctx.GetSequence().InsertTimeSigAt(ctx, row.nNumerator, row.nPower, 0, 0, 0);
        const std::string written = m_scratch.Path("meter.mid");
        ASSERT_TRUE(ctx.GetSequence().WriteMidiFile(ctx, written, kSmfFormat1));
        const auto found = midicsvRecords(written, "Time_signature");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find(row.szWritten), std::string::npos) << found[0];
    }
}

// A repeated section comes out twice, later events shifted by its length,
// and a note sounding at the repeat ends there.
TEST_F(SmfWriteTest, RepeatsAreWrittenOutWithHeldNotesReleased)
{
    CMidiContext ctx;
    LoadCsv(ctx, "0, 0, Header, 0, 1, 96\n"
                 "1, 0, Start_track\n"
                 "1, 0, Note_on_c, 0, 60, 100\n"
                 "1, 100, Note_off_c, 0, 60, 0\n"
                 "1, 700, Note_on_c, 0, 64, 100\n"
                 "1, 800, Note_off_c, 0, 64, 0\n"
                 "1, 800, End_track\n"
                 "0, 0, End_of_file\n");
    // Measures of 384 ticks; the first two are repeated.
    CMeasureTable& table = ctx.GetMeasureTable();
    ASSERT_GE(table.GetCount(), 3);
    table.GetRow(0)->m_bRepeatFlags = kRepeatStart;
    table.GetRow(0)->m_bRepeatCount = 2;
    table.GetRow(1)->m_bRepeatFlags = kRepeatEnd;
    const std::string written = m_scratch.Path("repeat.mid");
    ASSERT_TRUE(ctx.GetSequence().WriteMidiFile(ctx, written, kSmfFormat0));

    EXPECT_EQ(midicsvRecords(written, "Note_on_c"),
              (std::vector<std::string>{
                  "1, 0, Note_on_c, 0, 60, 100", "1, 700, Note_on_c, 0, 64, 100",
                  "1, 768, Note_on_c, 0, 60, 100", "1, 1468, Note_on_c, 0, 64, 100"}));
    EXPECT_EQ(midicsvRecords(written, "Note_off_c"),
              (std::vector<std::string>{
                  "1, 100, Note_off_c, 0, 60, 0", "1, 768, Note_off_c, 0, 64, 64",
                  "1, 868, Note_off_c, 0, 60, 0", "1, 1568, Note_off_c, 0, 64, 0"}));
}

// Without the overlap switch a note-on of a sounding note and a note-off of
// a silent one are not written.
TEST_F(SmfWriteTest, RepeatedNoteOnsAndStrayNoteOffsAreFilteredWithoutOverlap)
{
    const std::string csv = "0, 0, Header, 0, 1, 96\n"
                            "1, 0, Start_track\n"
                            "1, 0, Note_on_c, 0, 60, 100\n"
                            "1, 10, Note_on_c, 0, 60, 100\n"
                            "1, 20, Note_off_c, 0, 60, 0\n"
                            "1, 30, Note_off_c, 0, 60, 0\n"
                            "1, 40, Note_off_c, 0, 62, 0\n"
                            "1, 50, End_track\n"
                            "0, 0, End_of_file\n";
    for (const bool overlap : {true, false}) {
        SCOPED_TRACE(overlap ? "overlap on" : "overlap off");
        CMidiContext ctx;
        ctx.m_bOverlap = true;
        LoadCsv(ctx, csv);
        ctx.m_bOverlap = overlap;
        const std::string written = m_scratch.Path("overlap.mid");
        ASSERT_TRUE(ctx.GetSequence().WriteMidiFile(ctx, written, kSmfFormat0));
        const auto back = TruthOf("midicsv", written);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(Only(*back, {"80", "90"}).size(), overlap ? 6u : 3u);
    }
}

TEST_F(SmfWriteTest, AFailedWriteLeavesTheOldFile)
{
    CMidiContext ctx;
    LoadCsv(ctx, "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Note_on_c, 0, 60, 100\n"
                 "1, 96, Note_off_c, 0, 60, 0\n1, 96, End_track\n0, 0, End_of_file\n");
    const std::string path = m_scratch.Path("kept.mid");
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    WriteBytes(path, old);

    SetMidiFileWriteFailure([](const std::string&) { return true; });
    EXPECT_FALSE(ctx.GetSequence().WriteMidiFile(ctx, path, kSmfFormat1));
    SetMidiFileWriteFailure(nullptr);
    EXPECT_EQ(ReadBytes(path), old);
    ASSERT_EQ(m_box.Calls().size(), 1u);
    EXPECT_EQ(m_box.Calls()[0].Text(), "Unable to open file " + path);
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_scratch.Path("")))
        ++files;
    EXPECT_EQ(files, 3); // source.csv, source.mid, kept.mid

    EXPECT_TRUE(ctx.GetSequence().WriteMidiFile(ctx, path, kSmfFormat1));
    EXPECT_EQ(ReadBytes(path), BuildMidiFileBytes(ctx, kSmfFormat1));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read, fs::perms::others_read);
}

TEST_F(SmfWriteTest, AFolderThatDoesNotExistCannotBeWritten)
{
    CMidiContext ctx;
    ASSERT_TRUE(ctx.GetSequence().NewSong(ctx));
    const std::string path = m_scratch.Path("absent/song.mid");
    EXPECT_FALSE(ctx.GetSequence().WriteMidiFile(ctx, path, kSmfFormat0));
    ASSERT_EQ(m_box.Calls().size(), 1u);
    EXPECT_EQ(m_box.Calls()[0].Text(), "Unable to open file " + path);
}

// A new song is written as other programs expect a song to begin: the SMPTE
// offset, 120 quarters a minute and 4/4 in the first track.
TEST_F(SmfWriteTest, ANewSongReadsBackWithItsTempoAndMeter)
{
    CMidiContext ctx;
    ASSERT_TRUE(ctx.GetSequence().NewSong(ctx));
    const std::string written = m_scratch.Path("new.mid");
    ASSERT_TRUE(ctx.GetSequence().WriteMidiFile(ctx, written, kSmfFormat0));
    EXPECT_EQ(midicsvRecords(written, "Tempo"), std::vector<std::string>{"1, 0, Tempo, 500000"});
    EXPECT_EQ(midicsvRecords(written, "Time_signature"),
              std::vector<std::string>{"1, 0, Time_signature, 4, 2, 24, 8"});
    EXPECT_EQ(midicsvRecords(written, "SMPTE_offset"),
              std::vector<std::string>{"1, 0, SMPTE_offset, 0, 0, 0, 0, 0"});
}

// The document's instrument settings go into the file (at tick 0) and not
// into the song: the save takes them back.
TEST_F(SmfWriteTest, VoiceSettingsGoIntoTheFileOnly)
{
    CMidiContext ctx;
    LoadCsv(ctx, "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Program_c, 2, 10\n"
                 "1, 0, Note_on_c, 2, 60, 100\n1, 96, Note_off_c, 2, 60, 0\n1, 96, End_track\n"
                 "0, 0, End_of_file\n");
    const std::vector<std::string> before = SongLines(ctx);
    CMidiChannelSettings& settings =
        ctx.ChannelSettings(ctx.GetSequence().GetTrackBySlot(0)->GetChannelMapEntry(2));
    settings.bProgram = 40;
    settings.bVolume = 90;
    settings.bFlags = CMidiChannelSettings::kProgramSet | CMidiChannelSettings::kVolumeSet;
    const std::string written = m_scratch.Path("voices.mid");
    ASSERT_TRUE(ctx.GetSequence().WriteMidiFile(ctx, written, kSmfFormat0));
    EXPECT_EQ(midicsvRecords(written, "Program_c"),
              std::vector<std::string>{"1, 0, Program_c, 2, 40"});
    EXPECT_EQ(midicsvRecords(written, "Control_c"),
              std::vector<std::string>{"1, 0, Control_c, 2, 7, 90"});
    EXPECT_EQ(SongLines(ctx), before);
    EXPECT_TRUE(ctx.GetSequence().GetUndoList().IsEmpty());
}

} // namespace
