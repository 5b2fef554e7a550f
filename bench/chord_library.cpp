// The chord library at five thousand chords, and chord symbols drawn on a
// page.
//
// The library: the built-in chords repeated with their positions moved up
// the neck and every tenth one marked primary, until 5,000 chords, saved as
// a version 3 ".GCL" file. Loading reads that file; sorting sorts a fresh
// copy of the loaded list (the copy is not timed); FindExact looks for a
// chord the library lacks, so it compares against every entry. The drawing
// run draws 200 chord symbols, label and diagram at the default scale, in
// the boxes the placement gives them (7 by 7 staff spaces of 20 units) over
// twelve systems of an A4 page of 300 dots per inch drawn at 100 % on a
// screen image, as the page benchmarks draw it, cleared beforehand (the
// clearing is not timed): what the symbols add to drawing that page. The
// argument is the display flags: 1 label, 2 diagram, 3 both.
// Targets in release on one core: loading at most 1 ms, sorting at most
// 2 ms, FindExact at most 20 µs, the 200 symbols at most 4 ms.

#include "bench_target.h"
#include "dialogs/chord_library.h"

#include "dialogs/chord_drawing.h"
#include "dialogs/chord_symbol.h"
#include "platform/painter_dc.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kLibraryChords = 5000;
constexpr int kSymbols = 200;
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr int kSpace = 20;
constexpr int kSystems = 12;

ChordLibrary bigLibrary()
{
    ChordLibrary builtIn;
    builtIn.LoadBuiltInChords();
    ChordLibrary big;
    for (int i = 0; big.Count() < kLibraryChords; ++i) {
        GuitarChord c = builtIn.Chords()[static_cast<std::size_t>(i % builtIn.Count())];
        const int shift = i / builtIn.Count();
        const int position = ((c.m_bPosition & kPositionMask) + shift) % 12 + 1;
        c.m_bPosition = static_cast<std::uint8_t>(position | (i % 10 == 0 ? kPrimaryChord : 0));
        big.AppendChord(c);
    }
    return big;
}

// The file the loading run reads, written once and removed at exit.
struct LibraryFile {
    fs::path path =
        fs::temp_directory_path() / ("orvanta-bench-chords-" + std::to_string(::getpid()) + ".gcl");
    LibraryFile()
    {
        std::string error;
        bigLibrary().SaveChordFile(path, &error);
    }
    ~LibraryFile()
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

const fs::path& libraryFile()
{
    static const LibraryFile file;
    return file.path;
}

void BM_LoadVersion3File(benchmark::State& state)
{
    bench::DescribeRun(state, "5,000-chord library file loaded", {bench::TimeAtMost(1, "ms")});
    const fs::path& file = libraryFile();
    for (auto _ : state) {
        ChordLibrary library;
        benchmark::DoNotOptimize(library.LoadChordFile(file));
    }
}
BENCHMARK(BM_LoadVersion3File)->Unit(benchmark::kMicrosecond);

void BM_SortChords(benchmark::State& state)
{
    bench::DescribeRun(state, "5,000 chords sorted", {bench::TimeAtMost(2, "ms")});
    ChordLibrary loaded;
    loaded.LoadChordFile(libraryFile());
    for (auto _ : state) {
        state.PauseTiming();
        ChordLibrary library = loaded;
        state.ResumeTiming();
        library.SortChords();
        benchmark::DoNotOptimize(library.Chords().data());
    }
}
BENCHMARK(BM_SortChords)->Unit(benchmark::kMicrosecond);

void BM_FindExact(benchmark::State& state)
{
    bench::DescribeRun(state, "an exact lookup among 5,000 chords", {bench::TimeAtMost(20, "us")});
    ChordLibrary library;
    library.LoadChordFile(libraryFile());
    GuitarChord absent{};
    ResetToDefaultChord(absent);
    SetLabel(absent, 5, 0, "m", "13", "(add9)");
    SetStringMark(absent, 0, 4, kMarkDot);
    for (auto _ : state)
        benchmark::DoNotOptimize(library.FindExact(absent));
}
BENCHMARK(BM_FindExact)->Unit(benchmark::kMicrosecond);

void BM_DrawChordSymbols(benchmark::State& state)
{
    const char* const shown[] = {"", "labels", "diagrams", "labels and diagrams"};
    bench::DescribeRun(state, std::string("200 chord symbols drawn, ") + shown[state.range(0) & 3],
                       {bench::TimeAtMost(4, "ms")});
    ChordLibrary builtIn;
    builtIn.LoadBuiltInChords();
    QImage image(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
    const auto dc = std::make_unique<CPainterDC>(image);
    const int perSystem = (kSymbols + kSystems - 1) / kSystems;
    const int pitch = (kPageHeight - 500) / kSystems;
    const ChordTextStyle style;
    for (auto _ : state) {
        state.PauseTiming();
        image.fill(Qt::white);
        state.ResumeTiming();
        for (int i = 0; i < kSymbols; ++i) {
            const int system = i / perSystem;
            const int left = 150 + (i % perSystem) * 8 * kSpace;
            const int top = 250 + system * pitch;
            const LRect box{left, top, left + 7 * kSpace, top + 7 * kSpace};
            const GuitarChord& chord =
                builtIn.Chords()[static_cast<std::size_t>(i * 7 % builtIn.Count())];
            DrawChordSymbol(*dc, chord, static_cast<int>(state.range(0)), kChordDefaultScale, box,
                            0, style);
        }
    }
}
BENCHMARK(BM_DrawChordSymbols)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
