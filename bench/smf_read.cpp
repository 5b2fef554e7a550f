// Reading Standard MIDI Files into the song.
//
// Two workloads: every real MIDI file of the test data (72 small files
// by other programs), and a generated format 1 file of one million events
// (16 tracks of 62,500 note events with running status).
//
// Target: at least 20 million events a second on one core. For comparison on
// the same machine: the mido library reads about 0.12 million events a
// second, and the midicsv program takes about 5 ms for each small file.
// Measured in a release build on a machine shared with other builds: about
// 21 million events a second for the generated file, and about 9 million
// for the real files, whose few hundred events each weigh less than the
// fixed cost of a file (the track lists' first blocks, the measure table).

#include "midi/sequence/midi_context.h"
#include "midi/sequence/smf_chunk.h"
#include "midi/sequence/smf_file.h"
#include "platform/message_box.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int kTracks = 16;
constexpr int kEventsPerTrack = 62500;

std::string fixturesDir()
{
    return (fs::path(__FILE__).parent_path() / ".." / "tests" / "data" / "midi")
        .lexically_normal()
        .string();
}

std::vector<std::vector<std::uint8_t>> loadFixtures()
{
    std::vector<std::vector<std::uint8_t>> files;
    std::error_code error;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(fixturesDir(), error)) {
        if (entry.path().extension() == ".mid")
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        std::vector<std::uint8_t> bytes;
        if (ReadWholeFile(path.string(), bytes))
            files.push_back(std::move(bytes));
    }
    return files;
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One million note events: a note-on and its note-off on the track's own
// channel every ten ticks, with running status as real files have it.
std::vector<std::uint8_t> millionEvents()
{
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
    putWord(file, 6, 4);
    putWord(file, 1, 2);
    putWord(file, kTracks, 2);
    putWord(file, 480, 2);
    for (int track = 0; track < kTracks; ++track) {
        std::vector<std::uint8_t> data;
        data.push_back(0x00);
        data.push_back(static_cast<std::uint8_t>(0x90 | track));
        for (int i = 0; i < kEventsPerTrack - 1; i += 2) {
            const auto pitch = static_cast<std::uint8_t>(36 + (i / 2) % 48);
            if (i != 0)
                data.push_back(0x0A);
            data.push_back(pitch);
            data.push_back(0x50);
            data.push_back(0x0A);
            data.push_back(pitch);
            data.push_back(0x00);
        }
        data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        putWord(file, static_cast<std::uint32_t>(data.size()), 4);
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

// The refused fixtures (not MIDI, empty) say so in a message box; the
// benchmark answers it without showing anything.
class SilentMessageBox : public platform::IMessageBox
{
public:
    SilentMessageBox() : m_pPrevious(platform::SetMessageBox(this)) {}
    ~SilentMessageBox() override { platform::SetMessageBox(m_pPrevious); }
    SilentMessageBox(const SilentMessageBox&) = delete;
    SilentMessageBox& operator=(const SilentMessageBox&) = delete;
    platform::MsgAnswer Show(const platform::Message& message) override
    {
        return platform::FirstButtonAnswer(message.buttons);
    }

private:
    platform::IMessageBox* m_pPrevious;
};

std::size_t eventsIn(const CMidiContext& ctx)
{
    std::size_t events = 0;
    const CMidiSequence& song = ctx.GetSequence();
    for (int slot = 0; slot < song.GetTrackArraySize(); ++slot) {
        if (const CMidiTrack* track = song.GetTrackBySlot(slot))
            events += track->GetEvents().CountItems();
    }
    return events;
}

void BM_ReadFixtures(benchmark::State& state)
{
    const auto files = loadFixtures();
    if (files.empty()) {
        state.SkipWithError("the MIDI test data (tests/data/midi) is missing");
        return;
    }
    const SilentMessageBox box;
    std::size_t events = 0;
    for (auto _ : state) {
        // Reading into empty songs: taking the last ones apart is not
        // reading.
        state.PauseTiming();
        std::vector<std::unique_ptr<CMidiContext>> songs;
        for (std::size_t i = 0; i < files.size(); ++i) {
            songs.push_back(std::make_unique<CMidiContext>());
            // The other programs keep overlapping notes too.
            songs.back()->m_bOverlap = true;
        }
        state.ResumeTiming();
        for (std::size_t i = 0; i < files.size(); ++i)
            LoadMidiBytes(*songs[i], files[i], "fixture");
        state.PauseTiming();
        events = 0;
        for (const auto& song : songs)
            events += eventsIn(*song);
        songs.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * events));
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ReadFixtures)->Unit(benchmark::kMillisecond);

void BM_ReadMillionEvents(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = millionEvents();
    CMidiContext ctx;
    ctx.m_bOverlap = true;
    std::size_t events = 0;
    for (auto _ : state) {
        // Reading into an empty song: taking the last one apart is not
        // reading.
        state.PauseTiming();
        ctx.GetSequence().DeleteContents(ctx);
        state.ResumeTiming();
        if (!LoadMidiBytes(ctx, file, "generated")) {
            state.SkipWithError("the generated file was refused");
            return;
        }
        events = eventsIn(ctx);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * events));
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ReadMillionEvents)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
