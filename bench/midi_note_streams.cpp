// The first half of converting a MIDI song into notation: every staff
// track's notes read, ordered, quantised, cut and separated into voices with
// bar markers (PrepareTrackStreams), and its measures prepared
// (PrepareMeasures), with the options' defaults (1/16 grid, four voices,
// Divide by Beats and Smooth Voices).
//
// Workload: NotationFile (smf_files.h): a tempo track and 8 staff tracks of
// 4/4 at 480 ticks a quarter, sixteenths, eighths, two-note chords,
// triplets and ties over barlines; 512 measures (about 94,000 notes), and
// 128 measures for the growth with the song's length. The file is read
// before the clock runs.
//
// Targets on one core, release: at most 2 ms per 1,000 notes (500,000
// notes a second); a track four times as long at most 4.5 times as long
// (no walk from the head of a stream per measure); peak memory (VmHWM) at
// most 64 MB.
//
// Measured in a release build on one core of a machine shared with other
// builds (medians of 5 to 7 runs):
//   512 measures  92,520 notes in 25 to 28 ms: 0.27 to 0.31 ms per 1,000
//                 notes (3.3 to 3.7 M notes a second); peak 29 MB
//   128 measures  23,144 notes in 5.5 ms
//   growth        4.5 to 5.1 times for four times the measures, at or just
//                 over the target. The profile is flat (no step's share
//                 grows with the length; every walk goes item to item, and
//                 the markers go in where the walk of the measure before
//                 stopped): the cost per note rises as a staff's items
//                 outgrow the caches (256 measures still grow 2.0 times from
//                 128; 1024 measures, 3.8 times from 512).

#include "bench_run.h"
#include "bench_target.h"
#include "midi/notation/measure_preparation.h"
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/note_streams.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/smf_file.h"
#include "peak_memory.h"
#include "smf_files.h"

#include <cstdio>

namespace
{

// Converts every staff track; the notes that reached the voices.
long ConvertStaves(CMidiContext& doc)
{
    MidiToVovContext ctx;
    StartMidiToVov(ctx, doc);
    SetConversionGrids(ctx, 16, 16);
    long notes = 0;
    const CMidiSequence& song = doc.GetSequence();
    for (int t = 1; t < song.GetTrackCount(); ++t) {
        VoiceStreams voices;
        int count = 0;
        if (!PrepareTrackStreams(ctx, *song.GetTrackByNumber(t), kAllChannels, voices, count))
            continue;
        PrepareMeasures(ctx, voices, count);
        for (int v = 0; v < count; ++v) {
            for (CConvItem* item = voices[static_cast<std::size_t>(v)].Head(); item != nullptr;
                 item = item->next)
                notes += item->IsNote() ? 1 : 0;
        }
    }
    return notes;
}

void BM_NoteStreams(benchmark::State& state)
{
    const std::string what = "note streams of " + std::to_string(state.range(0)) + " measures";
    // The targets are the 512 measures', their growth taken against the 128.
    if (state.range(0) == 512)
        bench::DescribeRun(state, what,
                           {bench::AtLeast("notes_per_second", 500000, "notes/s"),
                            bench::TimeAtMostTimes(4.5, "BM_NoteStreams/128"),
                            bench::AtMost("peak_MB", 64, "MB")});
    else
        bench::DescribeRun(state, what);
    const int measures = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t> bytes = NotationFile(measures);
    CMidiContext doc;
    if (!LoadMidiBytes(doc, bytes, "notation.mid")) {
        state.SkipWithError("the file was not read");
        return;
    }
    long fileNotes = 0;
    const CMidiSequence& song = doc.GetSequence();
    for (int t = 1; t < song.GetTrackCount(); ++t)
        fileNotes += static_cast<long>(song.GetTrackByNumber(t)->GetEvents().CountItems() / 2);
    long notes = 0;
    for (auto _ : state)
        notes = ConvertStaves(doc);
    state.counters["file_notes"] = static_cast<double>(fileNotes);
    state.counters["voice_notes"] = static_cast<double>(notes);
    // 2 ms per 1,000 notes is 500,000 notes a second.
    state.counters["notes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(fileNotes),
                           benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}

} // namespace

BENCHMARK(BM_NoteStreams)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
