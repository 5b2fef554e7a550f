// Scanning speed: ImgAcquire of a 300-dpi A4 page from SANE's pnm backend
// into a handle, beside scanimage reading the same page to /dev/null in the
// same run (the goal: within 1.2 times scanimage's time), and adding a
// 10-page Group 4 TIFF file to the rows of Begin Recognition (goal: 200 ms
// at most). The page is the engraved A4 page, made a PGM by ImageMagick and
// copied ten times into one file by libtiff's tiffcp; the SANE configuration
// is private and loads only the pnm backend.

#include "bench_run.h"
#include "bench_target.h"
#include "images/scan_acquire.h"

#include "engraved_a4_page.h"
#include "images/page_list_rows.h"
#include "platform/sane_scan_source.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

struct ScanBenchFiles {
    fs::path folder;
    std::string pgm;
    std::string tenPages;
    bool made = false;
};

const ScanBenchFiles& Files()
{
    static const ScanBenchFiles files = [] {
        ScanBenchFiles made;
        made.folder =
            fs::temp_directory_path() / ("orvanta-scan-bench-" + std::to_string(::getpid()));
        fs::create_directories(made.folder);
        std::ofstream{made.folder / "dll.conf"} << "pnm\n";
        ::setenv("SANE_CONFIG_DIR", made.folder.c_str(), 1);
        const EngravedA4Page& page = TheEngravedA4Page();
        made.pgm = (made.folder / "page.pgm").string();
        made.tenPages = (made.folder / "ten.tif").string();
        const std::string tiff = "'" + page.m_strTiff + "'";
        // The page is Group 4 already: libtiff's tiffcp copies it ten times
        // over as it is, where ImageMagick took a minute on a busy machine
        // decoding and encoding every copy.
        std::string tenCopies = "tiffcp";
        for (int copy = 0; copy < 10; ++copy) {
            tenCopies += ' ';
            tenCopies += tiff;
        }
        tenCopies += " '";
        tenCopies += made.tenPages;
        tenCopies += '\'';
        made.made =
            page.Made() &&
            std::system(("convert " + tiff + " -depth 8 '" + made.pgm + "'").c_str()) == 0 &&
            std::system(tenCopies.c_str()) == 0;
        return made;
    }();
    return files;
}

struct Cleanup {
    ~Cleanup()
    {
        std::error_code ignored;
        if (!Files().folder.empty())
            fs::remove_all(Files().folder, ignored);
    }
};

void BM_ScanimageToNull(benchmark::State& state)
{
    bench::DescribeRun(state, "scanimage reading an A4 page");
    const ScanBenchFiles& files = Files();
    if (!files.made) {
        state.SkipWithError("the page could not be made");
        return;
    }
    const std::string command =
        "scanimage -d pnm:0 --filename '" + files.pgm + "' > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("scanimage failed");
}

void BM_ImgAcquireA4(benchmark::State& state)
{
    bench::DescribeRun(state, "an A4 page scanned through SANE",
                       {bench::TimeAtMostTimes(1.2, "BM_ScanimageToNull")});
    const ScanBenchFiles& files = Files();
    if (!files.made) {
        state.SkipWithError("the page could not be made");
        return;
    }
    platform::CSaneScanSource source{{{"filename", files.pgm}}};
    SetScanSource(&source);
    SetScanDeviceName("pnm:0");
    for (auto _ : state) {
        CBlockingScanWait wait;
        ImageHandle handle;
        if (ImgAcquire(wait, false, &handle, true) != 0)
            state.SkipWithError("the acquisition failed");
        benchmark::DoNotOptimize(handle.get());
    }
    SetScanSource(nullptr);
}

void BM_AddTenPageTiff(benchmark::State& state)
{
    bench::DescribeRun(state, "a 10-page TIFF added to the page list",
                       {bench::TimeAtMost(200, "ms")});
    const ScanBenchFiles& files = Files();
    if (!files.made) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    for (auto _ : state) {
        CPageListRows rows;
        if (rows.AddFile(files.tenPages, {}) != 10)
            state.SkipWithError("the file did not add ten pages");
    }
}

// scanimage is a process of its own: the time is the wall clock's.
BENCHMARK(BM_ScanimageToNull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImgAcquireA4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddTenPageTiff)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const Cleanup cleanup;
    return RunBenchmarks(argc, argv);
}
