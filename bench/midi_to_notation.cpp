// A whole conversion of a MIDI song into a new score (MidiToNotation) with
// the options' defaults (1/16 grid, NoteOn / NoteOff, four voices, Divide by
// Beats and Smooth Voices, automatic density): stage 1 writes every staff,
// stage 2 rebuilds the new score's MIDI image through the program's
// score-to-MIDI link, stage 3 places the rests of multi-voice chords and
// ties the linked notes. Each stage is timed from the progress display's
// stage messages.
//
// Workload: NotationFile (smf_files.h): a tempo track and 8 staff tracks of
// 4/4 at 480 ticks a quarter, sixteenths, eighths, two-note chords,
// triplets and ties over barlines; 512 measures (about 94,000 notes on 64
// pages). The song is read and the empty score document made before the
// clock runs.
//
// Targets on one core, release: stages 1 to 3 at most 20 ms per 1,000
// notes; peak memory (VmHWM) at most 200 MB.
//
// Measured in a release build on one core of a machine shared with other
// builds (3 iterations each), the code before and after alternately on the
// same core:
//   512 measures  92,520 notes: 17.0 to 17.2 ms per 1,000 notes at a load
//                 of about 10 (before: 22.7 to 26.7), 29 to 30 ms at a load
//                 of about 24 (before: 40 to 52); stage 1 1.0 s, stage 2
//                 0.26 to 0.3 s, stage 3 0.25 s; peak 46 MB (met).
// What went: the key at each measure of each staff read by walking the
// track from its first event (a sixth of the time; stage 1 now reads each
// track's keys once, track_keys.h), and the first-use check of the tag
// table every record step passed (its table is now made by the compiler).
// What stays is the store's record walks that every inserted note makes:
// the note's insertion and its chord's layout (its beam group walked from
// the stave's first chord), chord stepping. Before the first chord of a
// measure stopped being moved right once its box stopped moving, 892 ms
// per 1,000 notes.

#include "bench_target.h"
#include "midi/notation/score/midi_to_notation.h"

#include "bench_run.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/notation/midi_to_vov_options.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "platform/progress.h"
#include "peak_memory.h"
#include "smf_files.h"
#include "store/midi_link.h"
#include "vovdoc/emf_doc.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

// OK with the dialog's defaults.
class DefaultOptions : public IMidiToVovDialog
{
public:
    bool DoModal(MidiToVovOptions& options) override
    {
        options.byChannel = 0;
        options.onsetIndex = kGridDefaultIndex;
        options.durationIndex = kGridDefaultIndex;
        options.maxVoicesIndex = 3;
        options.endMode = 0;
        options.lengthMode = 2;
        options.measuresPerSystemIndex = 0;
        options.systemsPerPageIndex = 0;
        return true;
    }
};

// The times at which the progress display showed each stage's message and
// closed.
class StageClock : public platform::IProgressWindow
{
public:
    void Open(bool /*cancel*/) override {}
    void Close() override
    {
        if (stage1End == Clock::time_point{})
            stage1End = Clock::now();
    }
    void ShowMessage(const std::string& text) override
    {
        for (int stage = 1; stage <= 3; ++stage)
            if (text.find("Stage " + std::to_string(stage)) != std::string::npos &&
                starts[static_cast<std::size_t>(stage - 1)] == Clock::time_point{})
                starts[static_cast<std::size_t>(stage - 1)] = Clock::now();
    }
    void ShowBar(int /*low*/, int /*high*/, int /*position*/) override {}
    void Pump() override {}

    void Reset() { *this = StageClock(); }
    double Milliseconds(Clock::time_point from, Clock::time_point to) const
    {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }

    std::array<Clock::time_point, 3> starts{};
    // Stage 1 closes its display; stage 2 runs from there to stage 3's
    // message (the rebuild's own display shows stage 2's message when the
    // score is bound).
    Clock::time_point stage1End{};
};

std::string WriteSong(int measures)
{
    const std::vector<std::uint8_t> bytes = NotationFile(measures);
    const std::string path = "/tmp/orvanta_bench_notation_" + std::to_string(::getpid()) + "_" +
                             std::to_string(measures) + ".mid";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

void BM_MidiToNotation(benchmark::State& state)
{
    const std::string what =
        "a MIDI song of " + std::to_string(state.range(0)) + " measures made a score";
    // The targets are the 512 measures'; the shorter songs show the growth
    // and keep the test build's pass short.
    if (state.range(0) == 512)
        bench::DescribeRun(
            state, what,
            {bench::AtMost("ms_per_1000_notes", 20, "ms"), bench::AtMost("peak_MB", 200, "MB")});
    else
        bench::DescribeRun(state, what);
    const int measures = static_cast<int>(state.range(0));
    const std::string path = WriteSong(measures);
    CMidDoc song;
    const bool read = song.OpenMidiFile(path, false);
    std::remove(path.c_str());
    if (!read) {
        state.SkipWithError("the song was not read");
        return;
    }
    long fileNotes = 0;
    const CMidiSequence& sequence = song.GetSequence();
    for (int t = 1; t < sequence.GetTrackCount(); ++t)
        fileNotes += static_cast<long>(sequence.GetTrackByNumber(t)->GetEvents().CountItems() / 2);

    CScoreMidiLink link;
    IMidiLink* previousLink = SetMidiLink(&link);
    DefaultOptions options;
    IMidiToVovDialog* previousDialog = SetMidiToVovDialog(&options);
    StageClock stages;
    platform::IProgressWindow* previousWindow = platform::SetProgressWindow(&stages);
    std::array<double, 3> stageMs{};
    double totalMs = 0;
    int made = 0;
    bool bound = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CEMFDoc>();
        doc->CreateScore();
        stages.Reset();
        song.MakeCurrent();
        state.ResumeTiming();
        bool empty = false;
        const Clock::time_point start = Clock::now();
        made = MidiToNotation(doc->GetHeader(), doc->GetScore(), song, empty);
        bound = MidiLinkFind(doc->GetHeader(), nullptr) != nullptr;
        const Clock::time_point end = Clock::now();
        state.PauseTiming();
        totalMs = stages.Milliseconds(start, end);
        stageMs[0] = stages.Milliseconds(stages.starts[0], stages.stage1End);
        stageMs[1] = stages.Milliseconds(stages.stage1End, stages.starts[2]);
        stageMs[2] = stages.Milliseconds(stages.starts[2], end);
        doc.reset();
        state.ResumeTiming();
    }
    platform::SetProgressWindow(previousWindow);
    SetMidiToVovDialog(previousDialog);
    SetMidiLink(previousLink);
    if (made != 1)
        state.SkipWithError("the conversion made no score");
    if (!bound)
        state.SkipWithError("the new score has no MIDI document to rebuild");
    const double thousands = static_cast<double>(fileNotes) / 1000.0;
    state.counters["file_notes"] = static_cast<double>(fileNotes);
    state.counters["ms_per_1000_notes"] = totalMs / thousands;
    state.counters["stage1_ms"] = stageMs[0];
    state.counters["stage2_ms"] = stageMs[1];
    state.counters["stage3_ms"] = stageMs[2];
    state.counters["peak_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}

} // namespace

BENCHMARK(BM_MidiToNotation)
    ->Arg(16)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
