// The slowest pages of the recognition's accuracy report, each recognised
// whole as File > Recognize recognises it (bench/recognition_accuracy.cpp's
// run: the Begin Recognition page list of one page, its Group 4 or grey
// TIFF read and thresholded at the level proposed, the page analysis, the
// program's sign recognition and the score written and set up): the real
// PDF page (Schubert's Ave Maria, the slowest of them all), the real 300-dpi
// scan, a 600-dpi engraving of chords, a noisy piano page and a 600-dpi
// page of beams. The page's file is made ready (a PDF page converted, a PNG
// scan saved as grey TIFF) before the clock starts.
//
// Target on one core of a release build, processor time: at most 0.3 s a
// page, the slowest included.

#include "app/process_services.h"
#include "bench_target.h"
#include "midi/conversion/score_midi_link.h"
#include "recognition/accuracy/accuracy_pages.h"
#include "recognition/accuracy/program_recognition.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{

// The pages, by their names in the report.
const std::vector<std::string> kPages = {"SchbAvMaSample-1", "D0392410-1.256", "chords_20_600-1", "piano_noisy-1",
                                         "beams_26_600-1"};

// The most a page may take, in seconds of one core.
constexpr double kPageTargetSeconds = 0.3;

void BM_RecognizeSlowPage(benchmark::State& state)
{
    const std::string& name = kPages[static_cast<std::size_t>(state.range(0))];
    bench::DescribeRun(state, name + " recognised as File > Recognize does",
                       {bench::TimeAtMost(kPageTargetSeconds * 1000, "ms")});
    std::vector<std::string> unknown;
    const std::vector<AccuracyPage> pages =
        ChosenPages(KeptPages(ORVANTA_RECOGNITION_PAGES, ORVANTA_SCANS), {name}, unknown);
    if (pages.size() != 1) {
        state.SkipWithError("the page is missing from the kept pages");
        return;
    }
    // As the program's start installs them, without its windows.
    CScoreMidiLink midiLink;
    ProcessServices services;
    services.pMidiLink = &midiLink;
    InstallProcessServices(services);
    CPageFiles files;
    std::string failure;
    const std::string file = files.Ready(pages[0].image, pages[0].dpi, failure);
    if (file.empty()) {
        RemoveProcessServices();
        state.SkipWithError(failure.c_str());
        return;
    }
    for (auto _ : state) {
        const ProgramRecognition run = RecognizeAsProgram(file, pages[0].page);
        if (!run.recognised) {
            state.SkipWithError(run.failure.c_str());
            break;
        }
    }
    RemoveProcessServices();
}
BENCHMARK(BM_RecognizeSlowPage)->DenseRange(0, static_cast<int>(kPages.size()) - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
