// The automatic drum track:
//
//   GenerateDrums   the drum track of the MIDI image of a 1,000-measure
//                   score (4 staves, 8 notes to a measure of each) from a
//                   two-bar pattern of 16 strokes (target 5 ms);
//   DialogSetUp     the Automatic Drum Track dialog made over a style
//                   folder of 500 styles, every header read (target
//                   100 ms).
//
// The style files lie in a temporary folder named to the program as its
// data folder.

#include "bench_target.h"
#include "midi/conversion/drum_track.h"

#include "bench_run.h"
#include "midi/app/drum_track_dialog.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "store/score_header.h"
#include "store/undo_journal.h"
#include "vovdoc/drum_pattern_list.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kMeasures = 1000;
constexpr int kStaves = 4;
constexpr int kNotesPerMeasure = 8;
constexpr std::int32_t kMeasureTicks = 384;
constexpr std::int32_t kNoteTicks = kMeasureTicks / kNotesPerMeasure;
constexpr int kDialogStyles = 500;
constexpr const char* kPatternName = "Two Bar Rock";

void put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// A style of two 4/4 bars, 8 eighths each: kick and snare on the beats,
// closed hi-hat between them.
std::string styleBytes()
{
    std::string out = "OVDP";
    put16(out, 1);
    out += static_cast<char>(0);
    put16(out, 4);
    put16(out, 2);
    const std::uint32_t count = 16;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((count >> (8 * i)) & 0xFF);
    for (int bar = 0; bar < 2; ++bar)
        for (int eighth = 0; eighth < 8; ++eighth) {
            put16(out, static_cast<unsigned>(bar));
            out += static_cast<char>(eighth / 2);
            put16(out, eighth % 2 == 0 ? 0 : 500);
            out += static_cast<char>(eighth % 2 != 0 ? 42 : (eighth / 2) % 2 == 0 ? 36 : 38);
            put16(out, 250);
            out += static_cast<char>(100);
        }
    return out;
}

// A data folder of its own with `styles` copies of the style (and the
// pattern's own name), named to the program while it lives.
class CStyleFolder
{
public:
    explicit CStyleFolder(int styles)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvanta-bench-styles-XXXXXX").string();
        m_Root = ::mkdtemp(pattern.data());
        const std::filesystem::path folder = m_Root / "Style";
        std::filesystem::create_directories(folder);
        const std::string bytes = styleBytes();
        std::ofstream(folder / (std::string(kPatternName) + ".ovd"), std::ios::binary) << bytes;
        for (int n = 1; n < styles; ++n)
            std::ofstream(folder / ("Style " + std::to_string(n) + ".ovd"), std::ios::binary)
                << bytes;
        ::setenv("ORVANTA_DATA_DIR", m_Root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_Root / "user").c_str(), 1);
    }
    ~CStyleFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }
    CStyleFolder(const CStyleFolder&) = delete;
    CStyleFolder& operator=(const CStyleFolder&) = delete;

private:
    std::filesystem::path m_Root;
};

// A score of the store bound to its hidden MIDI document, whose song is
// that of a 1,000-measure score as the conversion builds it.
class CDrummedScore
{
public:
    CDrummedScore() : m_pHeader(NewScoreHeader()), m_pContext(InitScoreHeader(m_pHeader))
    {
        MidiLinkCreateDoc(m_pHeader, m_pContext);
        ScoreHeader* h = m_pHeader;
        ScoreContext* c = m_pContext;
        MidiLinkBeginUpdate(h, c);
        MidiLinkEnableViewUpdates(h, c, 0);
        const int recording = MidiLinkSetEditRecording(h, c, 0);
        for (int stave = 0; stave < kStaves; ++stave)
            for (int measure = 0; measure < kMeasures; ++measure) {
                VoiceEventRequest request;
                request.m_nSystem = measure / 4;
                request.m_nStave = stave;
                request.m_nStaffId = stave;
                request.m_nTime = measure * kMeasureTicks;
                NoteRequest note;
                note.place.wMeasure = MidiLinkInsertVoiceEvent(h, c, request);
                note.nDuration = kNoteTicks;
                for (int n = 0; n < kNotesPerMeasure; ++n) {
                    note.place.nOffset = n * kNoteTicks;
                    note.nNoteValue = 60 + n;
                    MidiLinkInsertNote(h, c, 0, stave, note);
                }
            }
        MidiLinkEnableViewUpdates(h, c, 1);
        MidiLinkSetEditRecording(h, c, recording);
        MidiLinkEndUpdate(h, c);
        m_Patterns.AddFrom(kPatternName, 0);
    }
    ~CDrummedScore()
    {
        MidiLinkRemoveDoc(m_pHeader);
        CloseJournal(m_pHeader);
    }
    CDrummedScore(const CDrummedScore&) = delete;
    CDrummedScore& operator=(const CDrummedScore&) = delete;

    void Generate() { GenerateDrumTrack(m_pHeader, m_pContext, m_Patterns); }
    // Removes the track the last generation added; the strokes it held.
    int RemoveDrums()
    {
        CMidDoc* doc = MidiLinkFind(m_pHeader, m_pContext);
        CMidiSequence& song = doc->GetSequence();
        int last = CMidiSequence::kNoTrack;
        for (int slot = song.GetFirstTrackIndex(); slot != CMidiSequence::kNoTrack;
             slot = song.GetNextTrackIndex(slot))
            last = slot;
        const CEventList& list = song.GetTrackBySlot(last)->GetEvents();
        int events = 0;
        std::uint16_t h = list.GetHead();
        while (list.Step(h, true) != nullptr)
            ++events;
        song.DeleteTrack(*doc, last, false, false);
        return events;
    }

private:
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;
    CDrumPatternList m_Patterns;
};

void GenerateDrums(benchmark::State& state)
{
    bench::DescribeRun(state, "drum track of a 1,000-measure score", {bench::TimeAtMost(5, "ms")});
    const CStyleFolder folder(1);
    CDrummedScore score;
    int events = 0;
    for (auto _ : state) {
        score.Generate();
        state.PauseTiming();
        events = score.RemoveDrums();
        state.ResumeTiming();
    }
    state.counters["drum_events"] = events;
}
BENCHMARK(GenerateDrums)->Unit(benchmark::kMillisecond);

void DialogSetUp(benchmark::State& state)
{
    bench::DescribeRun(state, "Automatic Drum Track dialog over 500 styles",
                       {bench::TimeAtMost(100, "ms")});
    const CStyleFolder folder(kDialogStyles);
    const CDrumPatternList patterns;
    int rows = 0;
    for (auto _ : state) {
        CQtDrumTrackDialog dialog(patterns, nullptr);
        rows = dialog.StyleList()->topLevelItemCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["styles"] = rows;
}
BENCHMARK(DialogSetUp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
