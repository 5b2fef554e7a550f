// Lyric typing and playback highlighting on a dense page (12 systems of 4
// staves, 40 chords a stave) in a score view window at 100 %. Targets in
// release on one core: a Space typed along the first stave's row, with the
// lyric laid out again, at most 100 us; the continuations of 40 chords of
// four verses laid out at most 50 us; the played notes' Update and Contains
// 50 ns each; one played note from its message to its stem repainted at
// most 300 us; a flush of 64 queued notes at most 5 ms.

#include "bench_run.h"
#include "bench_target.h"
#include "dense_page.h"
#include "vov_bench_score.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "notation_tools/lyric_typing.h"
#include "store/chord_cursor.h"
#include "store/chord_lyrics.h"
#include "store/formatted_text.h"
#include "store/score_cursor.h"
#include "view/ui/emf_view.h"
#include "view/zoom_table.h"
#include "vovdoc/emf_doc.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

constexpr int kChords = 40;
constexpr int kChordStep = 56;
constexpr int kVerses = 4;
// The 'stem' and 'not~' after a chord's 24 bytes.
constexpr int kStemBytes = 36;
constexpr int kChordBytes = 24;

// The dense page in a score view window at 100 %, the first stave of the
// first system in cursor 0 with a lyric of four verses under each chord:
// every fourth syllable of verse 2 continued by an extender.
struct LyricPage {
    static constexpr int kZoom100 = 9;
    CEMFDoc doc;
    std::unique_ptr<CEMFView> view;
    std::vector<int> chords;
    ScorePos pos = 0;

    LyricPage()
    {
        ScoreContext* context = StartVovBenchScore(doc);
        InsertScorePart(doc.GetHeader(), context, kSelectNext, "Part", "P");
        DensePage::Fill(doc.GetHeader(), context, kChords, kChordStep);
        Select();
        CScore& score = Score();
        chords = RowChordOffsets(context, 0);
        for (std::size_t k = 0; k < chords.size(); ++k) {
            CFormattedText text;
            for (int verse = 0; verse < kVerses; ++verse) {
                const bool continued = verse == 1 && k % 4 == 1;
                text.SetLine(verse, continued ? "" : "la",
                             continued ? kKindExtender : kKindWordEnd);
            }
            CChordCursor chord(&score, 0, chords[k]);
            chord.SetLyric(text.GetText().c_str());
            chord.SetLyricAttr(1);
        }
        pos = score.GetScorePos(0);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        LastZoomIndex() = kZoom100;
        view = std::make_unique<CEMFView>(doc, nullptr);
        view->resize(1200, 900);
        view->show();
        view->OnUpdate(0);
        QCoreApplication::processEvents();
        Select();
    }
    CScore& Score() { return *doc.GetScore(); }
    void Select()
    {
        ScoreContext* context = Score().GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, 0);
        SelectStave(context, 0, 0);
    }
    int Head(std::size_t k) const { return chords[k] + kChordBytes + kStemBytes; }
    PlayedNote Note(std::size_t k) const
    {
        return {static_cast<std::int16_t>(chords[k]),
                static_cast<std::int16_t>(chords[k] + kChordBytes), pos, 0};
    }
};

// Space on the syllable being typed: it is committed and the typing goes on
// under the next chord, whose lyric is laid out again; at the row's end the
// typing starts again at the first chord (not timed).
void BM_SpaceAlongTheRow(benchmark::State& state)
{
    bench::DescribeRun(state, "a Space typed along a lyric row", {bench::TimeAtMost(100, "us")});
    LyricPage page;
    TheEditorState().SetModeWord(kModeInsert);
    CScore& score = page.Score();
    StartLyricTyping(score, page.chords.front(), 0, {});
    for (auto _ : state) {
        if (score.Interaction().TextEditor().m_nObject == page.chords.back()) {
            state.PauseTiming();
            EndTextEdit(score);
            page.Select();
            StartLyricTyping(score, page.chords.front(), 0, {});
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(OnLyricKey(score, ' ', true, 0));
    }
    EndTextEdit(score);
}
BENCHMARK(BM_SpaceAlongTheRow)->Unit(benchmark::kMicrosecond);

// The continuations of the row's 40 chords of four verses laid out.
void BM_LayoutLyrics(benchmark::State& state)
{
    bench::DescribeRun(state, "the continuations of 40 chords of 4 verses laid out",
                       {bench::TimeAtMost(50, "us")});
    LyricPage page;
    CScore& score = page.Score();
    for (auto _ : state)
        score.LayoutLyrics(0);
}
BENCHMARK(BM_LayoutLyrics)->Unit(benchmark::kMicrosecond);

// A note started and ended in turn, over a ring kept half full.
void BM_PlayedNotesUpdate(benchmark::State& state)
{
    bench::DescribeRun(state, "the played notes' Update", {bench::TimeAtMost(50, "ns")});
    CPlayedNoteQueue queue;
    for (int stem = 1; stem <= 32; ++stem)
        queue.Update({10, static_cast<std::int16_t>(stem), 0, 0}, true);
    bool started = true;
    const PlayedNote note{10, 100, 0, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(queue.Update(note, started));
        started = !started;
    }
}
BENCHMARK(BM_PlayedNotesUpdate);

// The stem drawing's question over a full ring, for a stem it does not hold.
void BM_PlayedNotesContains(benchmark::State& state)
{
    bench::DescribeRun(state, "the played notes' Contains", {bench::TimeAtMost(50, "ns")});
    CPlayedNoteQueue queue;
    for (int stem = 1; stem <= CPlayedNoteQueue::kRingSize; ++stem)
        queue.Update({10, static_cast<std::int16_t>(stem), 0, 0}, true);
    const PlayedNote asked{-1, 1000, 0, -1};
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.Contains(asked));
}
BENCHMARK(BM_PlayedNotesContains);

// One played note: its message handled and the stem's area repainted, the
// note started and ended in turn.
void BM_PlayedNoteToRepaintedStem(benchmark::State& state)
{
    bench::DescribeRun(state, "a played note to its repainted stem",
                       {bench::TimeAtMost(300, "us")});
    LyricPage page;
    const int head = page.Head(5);
    bool started = true;
    for (auto _ : state) {
        page.view->OnPlaybackMessage(started ? kMsgPlayNoteStart : kMsgPlayNoteEnd,
                                     static_cast<std::uint32_t>(head),
                                     static_cast<std::int32_t>(page.pos));
        QCoreApplication::processEvents();
        started = !started;
    }
}
BENCHMARK(BM_PlayedNoteToRepaintedStem)->Unit(benchmark::kMicrosecond);

// The flush of 64 sounding notes and the repaint that follows; the notes
// are queued again untimed.
void BM_FlushOf64(benchmark::State& state)
{
    bench::DescribeRun(state, "a flush of 64 queued played notes", {bench::TimeAtMost(5, "ms")});
    LyricPage page;
    CPlayedNoteQueue& played = page.Score().PlayedNotes();
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 0; n < CPlayedNoteQueue::kRingSize; ++n)
            played.Update(page.Note(static_cast<std::size_t>(n) % page.chords.size()), true);
        state.ResumeTiming();
        page.view->OnPlaybackMessage(kMsgPlayFlush, 0, static_cast<std::int32_t>(page.pos));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FlushOf64)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
