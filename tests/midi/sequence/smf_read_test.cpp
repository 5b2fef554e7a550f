// Reading Standard MIDI Files: real files written by other programs, read as
// midicsv and mido read them; damaged and unusual files kept as a few bytes;
// the limits of tracks and events; the time base from the header.

#include "midi/sequence/measure_table.h"
#include "midi/sequence/midi_error_box.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/smf_file.h"
#include "platform/input_file.h"
#include "smf_test_support.h"
#include "support/scripted_message_box.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

Bytes chunk(const char* id, const Bytes& data, std::uint32_t declared = UINT32_MAX)
{
    const std::uint32_t size =
        declared != UINT32_MAX ? declared : static_cast<std::uint32_t>(data.size());
    Bytes out(id, id + 4);
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<std::uint8_t>(size >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes header(int format, int tracks, int division)
{
    return chunk("MThd",
                 {0, static_cast<std::uint8_t>(format), static_cast<std::uint8_t>(tracks >> 8),
                  static_cast<std::uint8_t>(tracks), static_cast<std::uint8_t>(division >> 8),
                  static_cast<std::uint8_t>(division)});
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// `plain` in a RIFF "RMID" form, with an INFO list before the data as some
// programs write, padded to an even length.
Bytes riffForm(const Bytes& plain)
{
    Bytes inside = {'R', 'M', 'I', 'D'};
    const Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    inside.insert(inside.end(), list.begin(), list.end());
    Bytes data = {'d', 'a', 't', 'a'};
    for (int shift : {0, 8, 16, 24})
        data.push_back(static_cast<std::uint8_t>(plain.size() >> shift));
    inside.insert(inside.end(), data.begin(), data.end());
    inside.insert(inside.end(), plain.begin(), plain.end());
    if (inside.size() & 1)
        inside.push_back(0);
    Bytes riff = {'R', 'I', 'F', 'F'};
    for (int shift : {0, 8, 16, 24})
        riff.push_back(static_cast<std::uint8_t>(inside.size() >> shift));
    riff.insert(riff.end(), inside.begin(), inside.end());
    return riff;
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};
const Bytes kOneNote = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};

// The file with every chunk other than "MThd" and "MTrk" cut out: what the
// other programs can read of a file with a foreign chunk.
Bytes withoutForeignChunks(const Bytes& file)
{
    Bytes out;
    for (std::size_t at = 0; at + 8 <= file.size();) {
        const std::size_t size = std::size_t{file[at + 4]} << 24 | std::size_t{file[at + 5]} << 16 |
                                 std::size_t{file[at + 6]} << 8 | file[at + 7];
        const std::size_t end = std::min(file.size(), at + 8 + size);
        const std::string id(file.begin() + static_cast<long>(at),
                             file.begin() + static_cast<long>(at) + 4);
        if (id == "MThd" || id == "MTrk")
            out.insert(out.end(), file.begin() + static_cast<long>(at),
                       file.begin() + static_cast<long>(end));
        at = end;
    }
    return out;
}

std::vector<std::string> without(const std::vector<std::string>& lines, const std::string& kind)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (line.find(" " + kind + " ") == std::string::npos)
            kept.push_back(line);
    }
    return kept;
}

// How a fixture is checked, when not by both programs exactly.
struct FixtureRow {
    // Which programs read the file as it is: "both", "midicsv" or "mido".
    const char* szOracle = "both";
    // The truth comes from another fixture (same notes, no illegal bytes).
    const char* szTruthFile = nullptr;
    // Only these kinds are compared (empty: all).
    std::vector<std::string> aKinds;
    // Lines of this kind are left out of the truth (the reader drops them).
    const char* szDropped = nullptr;
    // The data ends inside the end of track: the track ends without one.
    bool bTruncated = false;
    // The other programs read the file without its foreign chunks.
    bool bForeignChunks = false;
    // Refused with this message.
    int nRefusedWith = 0;

    FixtureRow& Oracle(const char* oracle)
    {
        szOracle = oracle;
        return *this;
    }
    FixtureRow& TruthFile(const char* file)
    {
        szTruthFile = file;
        return *this;
    }
    FixtureRow& Kinds(std::vector<std::string> kinds)
    {
        aKinds = std::move(kinds);
        return *this;
    }
    FixtureRow& Dropped(const char* kind)
    {
        szDropped = kind;
        return *this;
    }
    FixtureRow& Truncated()
    {
        bTruncated = true;
        return *this;
    }
    FixtureRow& ForeignChunks()
    {
        bForeignChunks = true;
        return *this;
    }
    FixtureRow& RefusedWith(int id)
    {
        nRefusedWith = id;
        return *this;
    }
};

const std::map<std::string, FixtureRow>& fixtureRows()
{
    static const std::map<std::string, FixtureRow> rows = {
        // midicsv takes the data bytes of F1..F3 for delta times.
        {"test-illegal-message-f1-xx.mid", FixtureRow().Oracle("mido")},
        {"test-illegal-message-f2-xx-xx.mid", FixtureRow().Oracle("mido")},
        {"test-illegal-message-f3-xx.mid", FixtureRow().Oracle("mido")},
        // The undefined F4 and F5 are dropped; mido refuses them.
        {"test-illegal-message-f4.mid", FixtureRow().Oracle("midicsv").Dropped("F4")},
        {"test-illegal-message-f5.mid", FixtureRow().Oracle("midicsv").Dropped("F5")},
        // mido refuses the undefined F9 and FD; they are read as system events.
        {"test-illegal-message-f9.mid", FixtureRow().Oracle("midicsv")},
        {"test-illegal-message-fd.mid", FixtureRow().Oracle("midicsv")},
        // Every illegal message at once: neither program reads it right; its
        // notes are those of the file with F4 alone.
        {"test-illegal-message-all.mid", FixtureRow()
                                             .Oracle("midicsv")
                                             .TruthFile("test-illegal-message-f4.mid")
                                             .Kinds({"80", "90"})},
        // mido refuses running status after system exclusive.
        {"test-running-status-sysex.mid", FixtureRow().Oracle("midicsv")},
        {"test-corrupt-file-missing-byte.mid", FixtureRow().Oracle("midicsv").Truncated()},
        // Neither program skips the foreign chunk.
        {"test-non-midi-track.mid", FixtureRow().Oracle("midicsv").ForeignChunks()},
        {"test-not-a-midi-file.mid", FixtureRow().RefusedWith(kIdsNotMidiFile)},
        // An empty file is no MIDI file either, and is said so.
        {"test-empty-file.mid", FixtureRow().RefusedWith(kIdsNotMidiFile)},
    };
    return rows;
}

// How the fixture `name` is checked: its row, else by both programs exactly.
FixtureRow fixtureRow(const std::string& name)
{
    const auto found = fixtureRows().find(name);
    return found != fixtureRows().end() ? found->second : FixtureRow{};
}

class SmfReadTest : public ::testing::Test
{
protected:
    ScriptedMessageBox m_box;
    CMidiContext m_ctx;
};

// Every real file either reads as the other programs read it, event for
// event (track, time, kind, channel), or is refused with its message.
TEST_F(SmfReadTest, EveryFixtureReadsAsOtherProgramsReadIt)
{
    const std::string dir = MidiFixturesDir();
    if (dir.empty())
        FAIL() << "the MIDI test data is missing (" << ORVANTA_FIXTURES_DIR "/midi" << ")";
    if (!HasProgram("midicsv") || !HasMido())
        GTEST_SKIP() << "midicsv or python3-mido is missing; run tools/setup";
    ScratchDir scratch;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".mid")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    // The file each one's truth is read from; the other programs read them
    // all in one run each.
    std::vector<std::string> truthPaths;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const FixtureRow row = fixtureRow(name);
        std::string truthPath =
            row.szTruthFile != nullptr ? (fs::path(dir) / row.szTruthFile).string() : file.string();
        if (row.bForeignChunks) {
            truthPath = scratch.Path(name);
            WriteBytes(truthPath, withoutForeignChunks(ReadBytes(file.string())));
        }
        truthPaths.push_back(truthPath);
    }
    std::map<std::string, std::vector<std::optional<std::vector<std::string>>>> truths;
    for (const char* tool : {"midicsv", "mido"})
        truths[tool] = TruthsOf(tool, truthPaths);

    for (std::size_t index = 0; index < files.size(); ++index) {
        const fs::path& file = files[index];
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const FixtureRow row = fixtureRow(name);
        CMidiContext ctx;
        // Overlapping notes of one pitch are kept, as the other programs keep
        // them.
        ctx.m_bOverlap = true;
        const std::size_t messagesBefore = m_box.Calls().size();
        SmfReadReport report;
        const bool read = LoadMidiFile(ctx, file.string(), &report);
        if (row.nRefusedWith != 0) {
            EXPECT_FALSE(read);
            ASSERT_EQ(m_box.Calls().size(), messagesBefore + 1);
            EXPECT_EQ(m_box.Calls().back().textId, row.nRefusedWith);
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(m_box.Calls().size(), messagesBefore);

        if (row.bForeignChunks) {
            EXPECT_EQ(report.nSkippedChunks, 1);
        }
        std::vector<std::string> ours = SongLines(ctx);
        if (row.bTruncated) {
            EXPECT_EQ(report.nTruncatedTracks, 1);
            ours = without(ours, "FF2F");
        }
        for (const char* tool : {"midicsv", "mido"}) {
            if (std::string(row.szOracle) != "both" && std::string(row.szOracle) != tool)
                continue;
            SCOPED_TRACE(tool);
            std::optional<std::vector<std::string>> truth = truths[tool][index];
            ASSERT_TRUE(truth.has_value());
            if (row.szDropped != nullptr)
                *truth = without(*truth, row.szDropped);
            if (row.bTruncated)
                *truth = without(*truth, "FF2F");
            if (!row.aKinds.empty())
                EXPECT_EQ(Only(ours, row.aKinds), Only(*truth, row.aKinds));
            else
                EXPECT_EQ(ours, *truth);
        }
    }
}

// Cut short anywhere or with bytes changed, a real file reads or is refused;
// it never takes the reader past its bytes (the sanitizers watch this).
TEST_F(SmfReadTest, DamagedCopiesOfRealFilesNeverCrash)
{
    const std::string dir = MidiFixturesDir();
    if (dir.empty())
        FAIL() << "the MIDI test data is missing";
    std::uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const char* name :
         {"test-karaoke-kar.mid", "test-multichannel-chords-1.mid", "test-running-status-sysex.mid",
          "test-smpte-offset.mid", "test-vlq-4-byte.mid", "test-illegal-message-all.mid"}) {
        SCOPED_TRACE(name);
        const Bytes original = ReadBytes(dir + "/" + name);
        ASSERT_FALSE(original.empty());
        for (std::size_t length = 0; length <= original.size(); length += 13) {
            CMidiContext ctx;
            LoadMidiBytes(
                ctx, Bytes(original.begin(), original.begin() + static_cast<long>(length)), name);
        }
        for (int round = 0; round < 40; ++round) {
            Bytes damaged = original;
            for (int flips = 0; flips < 3; ++flips)
                damaged[next() % damaged.size()] = static_cast<std::uint8_t>(next());
            CMidiContext ctx;
            if (LoadMidiBytes(ctx, damaged, name)) {
                EXPECT_LE(ctx.GetSequence().GetTrackCount(), CMidiSequence::kMaxTracks);
            }
        }
    }
}

// Files that LilyPond, abc2midi and csvmidi make from the small sources kept
// beside the tests read as midicsv and mido read them.
TEST_F(SmfReadTest, FilesMadeByOtherProgramsRead)
{
    struct Maker {
        const char* szName;
        const char* szProgram;
        std::string sCommand; // %s: the source, %o: the output
    };
    const Maker makers[] = {
        {"LilyPond, two staves with tempo and key", "lilypond",
         "cd '%d' && lilypond --loglevel=ERROR -o lily '%s' && mv lily.midi '%o'"},
        {"abc2midi, a reel with repeats", "abc2midi", "abc2midi '%s' -o '%o' -silent"},
        {"csvmidi, every kind of message", "csvmidi", "csvmidi '%s' '%o'"},
    };
    const char* sources[] = {"two_staves.ly", "reel.abc", "messages.csv"};
    if (!HasProgram("midicsv") || !HasMido())
        GTEST_SKIP() << "midicsv or python3-mido is missing; run tools/setup";
    ScratchDir scratch;
    for (std::size_t i = 0; i < std::size(makers); ++i) {
        const Maker& maker = makers[i];
        SCOPED_TRACE(maker.szName);
        if (!HasProgram(maker.szProgram)) {
            ADD_FAILURE() << maker.szProgram << " is missing; run tools/setup";
            continue;
        }
        const std::string source = std::string(ORVANTA_SMF_DATA) + "/" + sources[i];
        const std::string output = scratch.Path(std::string(sources[i]) + ".mid");
        std::string command = maker.sCommand;
        for (const auto& [key, value] :
             {std::pair{std::string("%s"), source}, {"%o", output}, {"%d", scratch.Path("")}}) {
            for (std::size_t at; (at = command.find(key)) != std::string::npos;)
                command.replace(at, key.size(), value);
        }
        ASSERT_TRUE(RunCommand(command).has_value()) << command;

        CMidiContext ctx;
        ctx.m_bOverlap = true;
        ASSERT_TRUE(LoadMidiFile(ctx, output));
        const auto ours = SongLines(ctx);
        EXPECT_EQ(ours, TruthOf("midicsv", output));
        EXPECT_EQ(ours, TruthOf("mido", output));
    }
}

// Damaged and unusual files, a few bytes each, with what the reader makes of
// them.
TEST_F(SmfReadTest, DamagedAndUnusualFiles)
{
    struct Row {
        const char* szName;
        Bytes file;
        bool bRead;
        int nMessage;                     // 0: none
        std::vector<std::size_t> aEvents; // events per track read
        int nSkipped = 0;
        int nTruncated = 0;
        // Part of the message's detail, for a refused file.
        const char* szDetail = "";
    };
    const Row rows[] = {
        {"a track ends at its declared size; the next chunk follows it",
         join({header(1, 2, 96), chunk("MTrk", kEndOfTrack), chunk("MTrk", kOneNote)}),
         true,
         0,
         {1, 3}},
        {"a size beyond the file ends where the data ends",
         join({header(0, 1, 96), chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C}, 1000)}),
         true,
         0,
         {1},
         0,
         1},
        {"a chunk of another kind is skipped",
         join({header(1, 1, 96), chunk("XFIH", {1, 2, 3, 4, 5}), chunk("MTrk", kOneNote)}),
         true,
         0,
         {3},
         1},
        {"a longer header chunk is read for its first six bytes",
         join({chunk("MThd", {0, 1, 0, 1, 0, 96, 0xAA, 0xBB}), chunk("MTrk", kOneNote)}),
         true,
         0,
         {3}},
        {"running status does not carry over into the next track",
         join({header(1, 2, 96), chunk("MTrk", {0x00, 0x90, 0x3C, 0x40}),
               chunk("MTrk", {0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})}),
         true,
         0,
         {1, 1},
         0,
         1},
        {"a header chunk too short for its words",
         join({chunk("MThd", {0, 1, 0, 1}), chunk("MTrk", kOneNote)}),
         false,
         kIdsNotMidiFile,
         {}},
        {"a header alone that promises no track: no tracks", header(0, 0, 96), true, 0, {}},
        {"a header alone that promises tracks",
         header(1, 3, 96),
         false,
         kIdsNotMidiFile,
         {},
         0,
         0,
         "promises 3 tracks"},
        {"a header chunk of length 0xFFFFFFFF would swallow the tracks",
         join({{'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 1, 0, 96},
               chunk("MTrk", kOneNote)}),
         false,
         kIdsNotMidiFile,
         {},
         0,
         0,
         "size 4294967295 at offset 4 runs past the end"},
        {"a header chunk one byte longer than the file",
         chunk("MThd", {0, 0, 0, 1, 0, 96}, 7),
         false,
         kIdsNotMidiFile,
         {},
         0,
         0,
         "size 7 at offset 4"},
        {"shorter than a chunk header", {'M', 'T', 'h', 'd', 0}, false, kIdsNotMidiFile, {}},
        {"a track chunk where the header belongs",
         chunk("MTrk", kOneNote),
         false,
         kIdsNotMidiFile,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CMidiContext ctx;
        const std::size_t before = m_box.Calls().size();
        SmfReadReport report;
        EXPECT_EQ(LoadMidiBytes(ctx, row.file, "bytes", &report), row.bRead);
        if (row.nMessage != 0) {
            ASSERT_EQ(m_box.Calls().size(), before + 1);
            EXPECT_EQ(m_box.Calls().back().textId, row.nMessage);
            EXPECT_EQ(m_box.Calls().back().Text(), "This is not MIDI file");
            EXPECT_NE(m_box.Calls().back().detail.find(row.szDetail), std::string::npos)
                << m_box.Calls().back().detail;
            EXPECT_EQ(ctx.GetSequence().GetTrackArraySize(), 0);
        } else {
            EXPECT_EQ(m_box.Calls().size(), before);
        }
        if (!row.bRead)
            continue;
        std::vector<std::size_t> events;
        for (int slot = 0; slot < ctx.GetSequence().GetTrackArraySize(); ++slot)
            events.push_back(ctx.GetSequence().GetTrackBySlot(slot)->GetEvents().CountItems());
        EXPECT_EQ(events, row.aEvents);
        EXPECT_EQ(report.nSkippedChunks, row.nSkipped);
        EXPECT_EQ(report.nTruncatedTracks, row.nTruncated);
    }
}

TEST_F(SmfReadTest, AHeaderAloneGivesAnEmptySongOfTheDefaultLength)
{
    // A header that promises no track (one that promises some is refused).
    ASSERT_TRUE(LoadMidiBytes(m_ctx, header(1, 0, 96), "bytes"));
    EXPECT_EQ(m_ctx.GetSequence().GetTrackCount(), 0);
    EXPECT_EQ(m_ctx.GetSongLength(), 100000);
}

TEST_F(SmfReadTest, ARiffFileReadsAsThePlainFileInside)
{
    const Bytes plain = join({header(0, 1, 96), chunk("MTrk", kOneNote)});
    const Bytes riff = riffForm(plain);

    ASSERT_TRUE(LoadMidiBytes(m_ctx, riff, "riff"));
    EXPECT_EQ(m_ctx.GetSequence().m_ParentChunk.dwId, kChunkData);
    EXPECT_EQ(m_ctx.GetSequence().m_ParentChunk.dwSize, plain.size());
    const auto riffLines = SongLines(m_ctx);
    CMidiContext plainCtx;
    ASSERT_TRUE(LoadMidiBytes(plainCtx, plain, "plain"));
    EXPECT_EQ(riffLines, SongLines(plainCtx));
    EXPECT_TRUE(plainCtx.GetSequence().m_ParentChunk.IsEmpty());
}

namespace
{

// A track of about `bytes` bytes whose every data byte counts: runs of
// notes under running status between system exclusive messages of a few
// kilobytes, all of them different.
Bytes patternedTrack(int seed, std::size_t bytes)
{
    Bytes events;
    for (int run = 0; events.size() < bytes; ++run) {
        // Each event its delta time, then its status (or none, running) and
        // data.
        events.insert(events.end(), {0x00, static_cast<std::uint8_t>(0x90 | (seed & 0x0F))});
        for (int i = 0; i < 40; ++i) {
            const auto pitch = static_cast<std::uint8_t>((seed * 7 + run * 3 + i) % 128);
            if (i != 0)
                events.push_back(0x00);
            events.insert(events.end(), {pitch, static_cast<std::uint8_t>(1 + (i + run) % 127),
                                         static_cast<std::uint8_t>(1 + i % 5), pitch, 0x00});
        }
        // A system exclusive message: its length, then its bytes and F7.
        const std::size_t length = 3000 + static_cast<std::size_t>(run % 7) * 100;
        events.insert(events.end(), {0x00, 0xF0, static_cast<std::uint8_t>(0x80 | length >> 7),
                                     static_cast<std::uint8_t>(length & 0x7F)});
        for (std::size_t i = 0; i + 1 < length; ++i)
            events.push_back(static_cast<std::uint8_t>(
                (i * 31 + static_cast<std::size_t>(seed) + static_cast<std::size_t>(run)) % 0x80));
        events.push_back(0xF7);
    }
    events.insert(events.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    return events;
}

// A file of `tracks` tracks of about `trackBytes` each, format 0 for one
// track, with a foreign chunk between the first two tracks.
Bytes patternedFile(int tracks, std::size_t trackBytes)
{
    Bytes file = header(tracks == 1 ? 0 : 1, tracks, 480);
    for (int track = 0; track < tracks; ++track) {
        const Bytes chunkBytes = chunk("MTrk", patternedTrack(track, trackBytes));
        file.insert(file.end(), chunkBytes.begin(), chunkBytes.end());
        if (track == 0 && tracks > 1) {
            const Bytes foreign = chunk("XFIH", Bytes(5000, 0x41));
            file.insert(file.end(), foreign.begin(), foreign.end());
        }
    }
    return file;
}

bool pageResident(const std::uint8_t* page)
{
    unsigned char in = 0;
    return ::mincore(const_cast<std::uint8_t*>(page), 1, &in) == 0 && (in & 1) != 0;
}

} // namespace

// A file read from disk gives back each track's pages once the track is
// read, and reads the same song, byte for byte as it would be written again,
// as the same bytes read where they are kept whole: no track loses a byte to
// the pages given back before it.
TEST_F(SmfReadTest, AFileReadGivesBackEachTrackAsItGoes)
{
    struct Row {
        const char* szName;
        Bytes file;
        // The bytes after the last track's chunk: a RIFF form's pad byte.
        std::size_t nAfterTracks;
    };
    const Bytes inRiff = patternedFile(3, 40001);
    const Bytes riff = riffForm(inRiff);
    const Row rows[] = {
        {"format 1 in mapped pages", patternedFile(4, 40000), 0},
        {"format 1 in a huge page and a tail", patternedFile(6, 400000), 0},
        {"format 0 in mapped pages", patternedFile(1, 200000), 0},
        {"a RIFF form", riff, inRiff.size() % 2},
        {"a small file in the heap", patternedFile(2, 4000), 0},
    };
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    ScratchDir scratch;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const std::string path = scratch.Path("file.mid");
        WriteBytes(path, row.file);
        platform::CFileBytes bytes;
        ASSERT_EQ(platform::ReadInputFile(path, kMaxMidiFileBytes, bytes),
                  platform::InputFileError::None);
        CMidiContext fromFile;
        SmfReadReport fileReport;
        ASSERT_TRUE(LoadMidiFileBytes(fromFile, bytes, "file.mid", &fileReport));
        CMidiContext whole;
        SmfReadReport wholeReport;
        ASSERT_TRUE(LoadMidiBytes(whole, row.file, "file.mid", &wholeReport));

        EXPECT_EQ(fileReport.eError, SmfError::None);
        EXPECT_EQ(fileReport.nTrackChunks, wholeReport.nTrackChunks);
        EXPECT_EQ(fileReport.nSkippedChunks, wholeReport.nSkippedChunks);
        EXPECT_EQ(fileReport.nMalformedEvents, 0u);
        EXPECT_EQ(SongLines(fromFile), SongLines(whole));
        EXPECT_EQ(BuildMidiFileBytes(fromFile, kSmfFormat1),
                  BuildMidiFileBytes(whole, kSmfFormat1));
        if (row.file.size() < platform::CFileBytes::kMappedFileBytes)
            continue;
        const std::size_t givenBack = (row.file.size() - row.nAfterTracks) / page * page;
        std::size_t resident = 0;
        for (std::size_t at = 0; at < givenBack; at += page)
            resident += pageResident(bytes.data() + at) ? 1 : 0;
        EXPECT_EQ(resident, 0u);
    }
    EXPECT_TRUE(m_box.Calls().empty());
}

TEST_F(SmfReadTest, AMissingFileCannotBeOpened)
{
    ScratchDir scratch;
    const std::string path = scratch.Path("absent.mid");
    SmfReadReport report;
    EXPECT_FALSE(LoadMidiFile(m_ctx, path, &report));
    EXPECT_EQ(report.eError, SmfError::CannotOpen);
    ASSERT_EQ(m_box.Calls().size(), 1u);
    EXPECT_EQ(m_box.Calls()[0].Text(), "Unable to open file " + path);
    EXPECT_EQ(m_box.Calls()[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(m_box.Calls()[0].Caption(), "");
}

// Only a regular file that a song could hold is read: anything else gets its
// message at once (a pipe without a writer must not keep the program
// waiting, a device or a huge file must not fill its memory).
TEST_F(SmfReadTest, OnlyARegularFileOfASaneSizeIsRead)
{
    ScratchDir scratch;
    const auto emptyFile = [&](const std::string& name) {
        WriteBytes(scratch.Path(name), {});
        return scratch.Path(name);
    };
    struct Row {
        const char* szName;
        std::function<std::string()> make; // the path to open
        SmfError eError;
        int nMessage;
    };
    const Row rows[] = {
        {"a folder", [&] { return scratch.Path(""); }, SmfError::CannotOpen, kIdsUnableToOpenFile},
        {"a named pipe without a writer",
         [&] {
             const std::string path = scratch.Path("pipe.mid");
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         SmfError::CannotOpen, kIdsUnableToOpenFile},
        {"a device", [] { return std::string("/dev/zero"); }, SmfError::CannotOpen,
         kIdsUnableToOpenFile},
        {"an empty file", [&] { return emptyFile("empty"); }, SmfError::NotMidi, kIdsNotMidiFile},
        {"an empty file named as a MIDI file", [&] { return emptyFile("empty.mid"); },
         SmfError::NotMidi, kIdsNotMidiFile},
        {"a file one byte larger than the limit (sparse)",
         [&] {
             const std::string path = scratch.Path("huge.mid");
             const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             EXPECT_GE(fd, 0);
             EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxMidiFileBytes + 1)), 0);
             ::close(fd);
             return path;
         },
         SmfError::TooLarge, kIdsFileTooLarge},
    };
    const std::map<int, std::string> texts = {
        {kIdsUnableToOpenFile, "Unable to open file %"},
        {kIdsNotMidiFile, "This is not MIDI file"},
        {kIdsFileTooLarge, "% is too large to be read as a MIDI file."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const std::string path = row.make();
        CMidiContext ctx;
        SmfReadReport report;
        const std::size_t before = m_box.Calls().size();
        EXPECT_FALSE(LoadMidiFile(ctx, path, &report));
        EXPECT_EQ(report.eError, row.eError);
        ASSERT_EQ(m_box.Calls().size(), before + 1);
        const platform::Message& message = m_box.Calls().back();
        EXPECT_EQ(message.textId, row.nMessage);
        std::string text = texts.at(row.nMessage);
        if (const std::size_t at = text.find('%'); at != std::string::npos)
            text.replace(at, 1, path);
        EXPECT_EQ(message.Text(), text);
        EXPECT_EQ(message.icon, platform::MsgIcon::Error);
        EXPECT_FALSE(message.detail.empty());
        EXPECT_EQ(ctx.GetSequence().GetTrackArraySize(), 0);
    }
}

// The check a caller makes before it closes anything (File > Open of a MIDI
// file closes every other document) refuses what the reading refuses, with
// the same message, the file's name in its detail; a song passes it
// without a word.
TEST_F(SmfReadTest, TheCheckBeforeOpeningRefusesWhatTheReadingRefuses)
{
    ScratchDir scratch;
    struct Row {
        const char* szName;
        Bytes file;
        bool bSong;
    };
    const Row rows[] = {
        {"a song", join({header(0, 1, 96), chunk("MTrk", kOneNote)}), true},
        {"a song after a chunk of another kind",
         join({header(1, 1, 96), chunk("XFIH", {1, 2}), chunk("MTrk", kOneNote)}), true},
        {"a header that promises no track", header(0, 0, 96), true},
        {"words, not a song",
         {'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
         false},
        {"a header alone that promises tracks", header(1, 3, 96), false},
        {"an empty file", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const std::string path = scratch.Path("checked.mid");
        WriteBytes(path, row.file);
        const std::size_t before = m_box.Calls().size();
        EXPECT_EQ(CheckMidiFile(path), row.bSong);
        CMidiContext ctx;
        EXPECT_EQ(LoadMidiFile(ctx, path), row.bSong) << "the reading agrees";
        if (row.bSong) {
            EXPECT_EQ(m_box.Calls().size(), before);
            continue;
        }
        ASSERT_EQ(m_box.Calls().size(), before + 2) << "the check's message, then the reading's";
        const platform::Message& checked = m_box.Calls()[before];
        const platform::Message& read = m_box.Calls()[before + 1];
        EXPECT_EQ(checked.textId, kIdsNotMidiFile);
        EXPECT_EQ(read.textId, kIdsNotMidiFile);
        EXPECT_EQ(checked.detail, read.detail);
        EXPECT_EQ(checked.detail.rfind(path + ": ", 0), 0u) << checked.detail;
    }
}

// Memory that runs out anywhere in a read ends it with the reader's message
// and an empty song, never with part of the song read as if it were all.
TEST_F(SmfReadTest, MemoryRunningOutEndsTheReadWithItsMessage)
{
    Bytes events;
    const Bytes name = {0x00, 0xFF, 0x03, 0x08, 'a', ' ', 'l', 'o', 'n', 'g', ' ', 'x'};
    events.insert(events.end(), name.begin(), name.end());
    for (int i = 0; i < 200; ++i)
        events.insert(events.end(), {0x00, 0x90, static_cast<std::uint8_t>(40 + i % 40), 0x40,
                                     0x10, 0x80, static_cast<std::uint8_t>(40 + i % 40), 0x40});
    events.insert(events.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    const Bytes file = join({header(1, 2, 96), chunk("MTrk", kOneNote), chunk("MTrk", events)});
    for (int failAt : {1, 2, 3, 10, 100, 400}) {
        SCOPED_TRACE("from allocation " + std::to_string(failAt) + " on");
        CMidiContext ctx;
        int allocations = 0;
        SetMidiAllocFailure([&](std::size_t) { return ++allocations >= failAt; });
        SmfReadReport report;
        const std::size_t before = m_box.Calls().size();
        const bool read = LoadMidiBytes(ctx, file, "short.mid", &report);
        SetMidiAllocFailure({});
        EXPECT_FALSE(read);
        EXPECT_EQ(report.eError, SmfError::OutOfMemory);
        ASSERT_EQ(m_box.Calls().size(), before + 1);
        EXPECT_EQ(m_box.Calls().back().Text(), "Not enough memory to read short.mid.");
        EXPECT_EQ(ctx.GetSequence().GetTrackArraySize(), 0);
    }
}

// One note after the longest silence a file holds (37 bytes in all): the
// measure table stops at its bound instead of growing with the silence,
// and the song end still covers the song.
TEST_F(SmfReadTest, ALongSilenceReadsWithABoundedMeasureTable)
{
    const Bytes track = {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40, 0x60,
                         0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes file = join({header(0, 1, 96), chunk("MTrk", track)});
    ASSERT_EQ(file.size(), 37u);
    ASSERT_TRUE(LoadMidiBytes(m_ctx, file, "silence.mid"));
    const CMidiTrack* read = m_ctx.GetSequence().GetTrackBySlot(0);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetEvents().CountItems(), 3u);
    const CMidiEvent* on = read->GetHeadEvent();
    EXPECT_TRUE(on->IsNoteOn());
    EXPECT_EQ(on->GetAbsoluteTime(), 0x0FFFFFFF);
    ASSERT_NE(on->GetPartner(m_ctx), nullptr);
    EXPECT_EQ(on->GetPartner(m_ctx)->GetAbsoluteTime(), 0x0FFFFFFF + 0x60);
    EXPECT_EQ(m_ctx.GetMeasureTable().GetCount(), CMeasureTable::kMaxRows);
    EXPECT_EQ(m_ctx.GetMeasureTable().GetMeasureStart(1), 384);
    EXPECT_GE(m_ctx.m_nSongEnd, m_ctx.GetSongLength());
}

// Slot 127 means "no track": the 128th track chunk would collide with it.
TEST_F(SmfReadTest, ReadingStopsAt127TracksWithAMessage)
{
    Bytes file = header(1, 130, 96);
    for (int i = 0; i < 130; ++i) {
        const Bytes track = chunk("MTrk", kOneNote);
        file.insert(file.end(), track.begin(), track.end());
    }
    SmfReadReport report;
    ASSERT_TRUE(LoadMidiBytes(m_ctx, file, "many.mid", &report));
    EXPECT_EQ(m_ctx.GetSequence().GetTrackCount(), 127);
    EXPECT_EQ(report.eError, SmfError::TooManyTracks);
    ASSERT_EQ(m_box.Calls().size(), 1u);
    EXPECT_EQ(m_box.Calls()[0].Text(),
              "many.mid has more than 127 tracks; only the first 127 were read.");
    EXPECT_EQ(m_box.Calls()[0].icon, platform::MsgIcon::Warning);
}

// A track's list holds 65,533 events; the rest are dropped, and said so.
TEST_F(SmfReadTest, EventsBeyondWhatATrackHoldsAreDroppedWithAWarning)
{
    Bytes events = {0x00, 0xB0, 0x07, 0x40};
    for (int i = 1; i < 65540; ++i) {
        events.push_back(0x01);
        events.push_back(0x07);
        events.push_back(static_cast<std::uint8_t>(i & 0x7F));
    }
    SmfReadReport report;
    ASSERT_TRUE(
        LoadMidiBytes(m_ctx, join({header(0, 1, 96), chunk("MTrk", events)}), "big.mid", &report));
    EXPECT_EQ(m_ctx.GetSequence().GetTrackBySlot(0)->GetEvents().CountItems(), 65533u);
    EXPECT_EQ(report.nDroppedEvents, 7u);
    ASSERT_EQ(m_box.Calls().size(), 1u);
    EXPECT_EQ(
        m_box.Calls()[0].Text(),
        "Track 1 of big.mid has more than 65533 events; the 7 events after them were left out.");
}

// A track of 200,000 events keeps what its list holds and says the rest were
// left out; it is truncated only when its bytes ran out before its end of
// track, not because the end of track was among the events left out.
TEST_F(SmfReadTest, ATrackTooLongForItsListIsNotTruncated)
{
    struct Row {
        const char* szName;
        bool bEndOfTrack;
        std::uint32_t nDropped;
        int nTruncated;
    };
    const Row rows[] = {
        {"ending with its end of track", true, 200000 - 65533, 0},
        {"cut before its end of track", false, 200000 - 1 - 65533, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // 199,999 control changes with running status, then the end of track
        // or nothing.
        Bytes events = {0x00, 0xB0, 0x07, 0x40};
        for (int i = 1; i < 199999; ++i)
            events.insert(events.end(), {0x01, 0x07, static_cast<std::uint8_t>(i & 0x7F)});
        if (row.bEndOfTrack)
            events.insert(events.end(), kEndOfTrack.begin(), kEndOfTrack.end());
        CMidiContext ctx;
        SmfReadReport report;
        ASSERT_TRUE(LoadMidiBytes(ctx, join({header(0, 1, 96), chunk("MTrk", events)}), "long.mid",
                                  &report));
        EXPECT_EQ(ctx.GetSequence().GetTrackBySlot(0)->GetEvents().CountItems(), 65533u);
        EXPECT_EQ(report.eError, SmfError::TooManyEvents);
        EXPECT_EQ(report.nDroppedEvents, row.nDropped);
        EXPECT_EQ(report.nTruncatedTracks, row.nTruncated);
    }
}

TEST_F(SmfReadTest, TheTimeBaseComesFromTheDivision)
{
    struct Row {
        const char* szName;
        int nDivision;
        bool bSmpte;
        int nTimeBase;
        int nWholeNoteTicks;
        int nFramesPerSecond;
    };
    const Row rows[] = {
        {"SMPTE, 25 frames of 40 ticks", 0xE728, true, 1000, 384, 25},
        {"SMPTE, 30 frames of 4 ticks", 0xE204, true, 120, 384, 30},
        {"480 ticks per quarter", 480, false, 192, 1920, 0},
        {"96 ticks per quarter", 96, false, 192, 384, 0},
        {"no ticks per quarter", 0, false, 192, 384, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CMidiContext ctx;
        ASSERT_TRUE(
            LoadMidiBytes(ctx, join({header(0, 1, row.nDivision), chunk("MTrk", kOneNote)}), "t"));
        EXPECT_EQ(ctx.m_bSmpte, row.bSmpte);
        EXPECT_EQ(ctx.m_wTimeBase, row.nTimeBase);
        EXPECT_EQ(ctx.m_wWholeNoteTicks, row.nWholeNoteTicks);
        EXPECT_EQ(ctx.m_nFramesPerSecond, row.nFramesPerSecond);
    }
}

} // namespace
