// The MIDI mirror of a large score built through the bridge as the
// score-to-MIDI conversion builds it, with view updates locked between the
// rebuild brackets and no edit recorded for undo:
//
//   BuildMirror        32 pages of 12 systems of 4 staves, 4 measures to a
//                      staff and 8 notes to a measure: 6,144 measure
//                      events with their 1,536 partners and 49,152 notes
//                      (about 110,000 events; target 60 ms, and at most
//                      100 bytes held per event);
//   RefitFirstMeasure  the first measure fitted again, which moves every
//                      later measure of its score part (target 2 ms).
//
// The documents are made headless, as tests make them.

#include "bench_target.h"
#include "bound_score.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/midi_measure_fit.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/sequence/object_pool.h"
#include "store/score_header.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{

using mirror_score::kMeasuresPerStaff;
using mirror_score::kNotesPerMeasure;
using mirror_score::kPages;
using mirror_score::kStaves;
using mirror_score::kSystemsPerPage;
constexpr std::int32_t kMeasureTicks = 384;
constexpr std::int32_t kNoteTicks = kMeasureTicks / kNotesPerMeasure;

// The bound score whose mirror the benchmarks build.
class CMirroredScore : public CBoundScore
{
public:
    // The whole mirror between the rebuild brackets; the handles of staff
    // 0's first two measure events.
    std::pair<std::uint16_t, std::uint16_t> Build()
    {
        ScoreHeader* h = Header();
        ScoreContext* c = Context();
        MidiLinkBeginUpdate(h, c);
        MidiLinkEnableViewUpdates(h, c, 0);
        // A rebuild is no edit to undo: the conversion records none.
        const int recording = MidiLinkSetEditRecording(h, c, 0);
        std::vector<std::uint16_t> first;
        std::int32_t systemStart = 0;
        for (int page = 0; page < kPages; ++page) {
            for (int system = 0; system < kSystemsPerPage; ++system) {
                for (int stave = 0; stave < kStaves; ++stave) {
                    for (int measure = 0; measure < kMeasuresPerStaff; ++measure) {
                        VoiceEventRequest request;
                        request.m_nPage = page;
                        request.m_nSystem = system;
                        request.m_nStave = stave;
                        request.m_nStaffId = stave;
                        request.m_nTime = systemStart + measure * kMeasureTicks;
                        const std::uint16_t handle = MidiLinkInsertVoiceEvent(h, c, request);
                        if (first.size() < 2 && stave == 0)
                            first.push_back(handle);
                        NoteRequest note;
                        note.place.wMeasure = handle;
                        note.nDuration = kNoteTicks;
                        for (int n = 0; n < kNotesPerMeasure; ++n) {
                            note.place.nOffset = n * kNoteTicks;
                            note.nNoteValue = 60 + n;
                            MidiLinkInsertNote(h, c, 0, stave, note);
                        }
                    }
                }
                systemStart += kMeasuresPerStaff * kMeasureTicks;
            }
        }
        MidiLinkEnableViewUpdates(h, c, 1);
        MidiLinkSetEditRecording(h, c, recording);
        MidiLinkEndUpdate(h, c);
        return {first.at(0), first.at(1)};
    }

};

constexpr int kNotes = kPages * kSystemsPerPage * kStaves * kMeasuresPerStaff * kNotesPerMeasure;
// A note-on and a note-off per note, a measure event per measure of every
// staff and a partner per measure of the score part's first staff.
constexpr int kEvents = 2 * kNotes + kPages * kSystemsPerPage * kStaves * kMeasuresPerStaff +
                        kPages * kSystemsPerPage * kMeasuresPerStaff;

std::size_t heldBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + SongPoolHeldBytes();
}

// The bytes a mirror holds per event: what the heap holds after the build
// and not before it (the bound, empty document already made), large blocks
// and the song pool's blocks (both taken straight from the system)
// included. It runs once, first, as the song's pools keep their blocks for
// every later build.
void MirrorMemory(benchmark::State& state)
{
    bench::DescribeRun(state, "memory of a 32-page score's MIDI mirror",
                       {bench::AtMost("bytes_per_event", 100, "bytes")});
    for (auto _ : state) {
        CMirroredScore score;
        const std::size_t before = heldBytes();
        benchmark::DoNotOptimize(score.Build());
        state.counters["bytes_per_event"] = static_cast<double>(heldBytes() - before) / kEvents;
    }
}
BENCHMARK(MirrorMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each pass builds a fresh mirror: building into the last pass's would
// measure a song growing with every pass.
void BuildMirror(benchmark::State& state)
{
    bench::DescribeRun(state, "the MIDI mirror of a 32-page score built",
                       {bench::TimeAtMost(60, "ms")});
    for (auto _ : state) {
        state.PauseTiming();
        auto score = std::make_unique<CMirroredScore>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(score->Build());
        state.PauseTiming();
        score.reset();
        state.ResumeTiming();
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(BuildMirror)->Unit(benchmark::kMillisecond);

void RefitFirstMeasure(benchmark::State& state)
{
    bench::DescribeRun(state, "the first measure of the mirror fitted again",
                       {bench::TimeAtMost(2, "ms")});
    CMirroredScore score;
    const auto [first, second] = score.Build();
    MidiLinkEnableViewUpdates(score.Header(), score.Context(), 0);
    bool shorter = false;
    for (auto _ : state) {
        // Each fit moves every later measure of the score part.
        shorter = !shorter;
        benchmark::DoNotOptimize(MidiLinkFitMeasure(score.Header(), score.Context(), 0, 0, first,
                                                    second, shorter ? 192 : 384, false));
    }
}
BENCHMARK(RefitFirstMeasure)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
