// The playback console offscreen over a song of 16 tracks, each playing
// on four channels (64 track rows):
//
//   PaneBuild       the track pane made for the 64 rows (target 30 ms);
//   VolumeStep      one step of a row's volume bar: the scroll, the
//                   messages and the refresh of the rows on its key
//                   (target 100 us);
//   PanePaint       the pane painted into an image (target 3 ms);
//   ConsoleOpen     the console made, refreshed and painted once (target
//                   60 ms);
//   PlayPosition    one play-position update: bar, text and a repaint
//                   scheduled (target 20 us);
//   RefreshAll      the console reloaded from the document (target 15 ms).
//
// The document is made headless, as tests make it, from a file written
// here; it has no timer library, so messages go nowhere.

#include "bench_run.h"
#include "bench_target.h"
#include "midi/console/console_track_pane.h"
#include "midi/console/mc_scroll_bar.h"
#include "midi/console/playback_console.h"
#include "midi/playback/mid_doc.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kTracks = 16;
constexpr int kChannelsPerTrack = 4;

void putBig(std::vector<char>& bytes, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A format 1 file: track t plays one note on each of channels 4t % 16 ..
// 4t % 16 + 3.
std::string writeSong()
{
    std::vector<char> bytes{'M', 'T', 'h', 'd'};
    putBig(bytes, 6, 4);
    putBig(bytes, 1, 2);
    putBig(bytes, kTracks, 2);
    putBig(bytes, 96, 2);
    for (int t = 0; t < kTracks; ++t) {
        std::vector<char> events;
        for (int c = 0; c < kChannelsPerTrack; ++c) {
            const int channel = (t * kChannelsPerTrack + c) % 16;
            for (const int byte : {0, 0x90 | channel, 60, 100, 96, 0x80 | channel, 60, 0})
                events.push_back(static_cast<char>(byte));
        }
        for (const int byte : {0, 0xFF, 0x2F, 0})
            events.push_back(static_cast<char>(byte));
        for (const char c : {'M', 'T', 'r', 'k'})
            bytes.push_back(c);
        putBig(bytes, static_cast<std::uint32_t>(events.size()), 4);
        bytes.insert(bytes.end(), events.begin(), events.end());
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / "orvanta-bench-console.mid").string();
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

CMidDoc& song()
{
    static const std::unique_ptr<CMidDoc> doc = [] {
        auto made = std::make_unique<CMidDoc>();
        const std::string path = writeSong();
        if (!made->OpenMidiFile(path, false))
            std::abort();
        std::filesystem::remove(path);
        return made;
    }();
    doc->MakeCurrent();
    return *doc;
}

void PaneBuild(benchmark::State& state)
{
    bench::DescribeRun(state, "the 64-row track pane built", {bench::TimeAtMost(30, "ms")});
    song();
    for (auto _ : state) {
        CConsoleTrackPane pane(nullptr);
        pane.Build();
        benchmark::DoNotOptimize(pane.Rows().size());
    }
}
BENCHMARK(PaneBuild)->Unit(benchmark::kMillisecond);

void VolumeStep(benchmark::State& state)
{
    bench::DescribeRun(state, "one step of a row's volume bar", {bench::TimeAtMost(100, "us")});
    song();
    CConsoleTrackPane pane(nullptr);
    pane.Build();
    CConsoleTrackRow& row = *pane.Rows().front();
    int code = kScrollLineDown;
    for (auto _ : state) {
        row.OnColumn(kColVolume, code, 0, true);
        code = row.ShownVolume() >= 127 ? kScrollLineUp
               : row.ShownVolume() <= 0 ? kScrollLineDown
                                        : code;
    }
}
BENCHMARK(VolumeStep)->Unit(benchmark::kMicrosecond);

void PanePaint(benchmark::State& state)
{
    bench::DescribeRun(state, "the 64-row track pane painted", {bench::TimeAtMost(3, "ms")});
    song();
    CConsoleTrackPane pane(nullptr);
    pane.Build();
    QImage image(pane.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        pane.render(&painter);
    }
}
BENCHMARK(PanePaint)->Unit(benchmark::kMillisecond);

void ConsoleOpen(benchmark::State& state)
{
    bench::DescribeRun(state, "the console opened over 64 rows", {bench::TimeAtMost(60, "ms")});
    song();
    for (auto _ : state) {
        CPlaybackConsole console;
        console.Initialise(QRect());
        QImage image(console.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        console.render(&painter);
    }
}
BENCHMARK(ConsoleOpen)->Unit(benchmark::kMillisecond);

void PlayPosition(benchmark::State& state)
{
    bench::DescribeRun(state, "one play-position update", {bench::TimeAtMost(20, "us")});
    CMidDoc& doc = song();
    CPlaybackConsole console;
    console.Initialise(QRect());
    std::int32_t tick = 0;
    for (auto _ : state) {
        doc.m_nPlayPosition = tick;
        tick = (tick + 7) % 96;
        console.OnPlayPosition();
    }
    doc.m_nPlayPosition = INT32_MAX;
}
BENCHMARK(PlayPosition)->Unit(benchmark::kMicrosecond);

void RefreshAll(benchmark::State& state)
{
    bench::DescribeRun(state, "the console reloaded from the document",
                       {bench::TimeAtMost(15, "ms")});
    song();
    CPlaybackConsole console;
    console.Initialise(QRect());
    for (auto _ : state)
        console.RefreshAll();
}
BENCHMARK(RefreshAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
