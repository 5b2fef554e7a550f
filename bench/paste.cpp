// Pasting into a score of 64 pages of 12 systems of 4 parts, a MIDI link
// installed, each paste undone (untimed) before the next. Targets in
// release on one core:
// - staff content of 4 staves of 16 two-note chords (about 260 records)
//   pasted at a point, the whole Edit > Paste: at most 5 ms;
// - 2 systems pasted, transaction and layout included: at most 40 ms;
// - a score built from chosen parts (the System Manager's Apply to New):
//   parts 1 and 3 made into a new score part with its signatures, barlines,
//   unified keys and times and whole rests in empty measures: at most 80 ms.

#include "app/process_services.h"
#include "bench_run.h"
#include "bench_target.h"
#include "editops/measure_numbers.h"
#include "editops/note_insertion.h"
#include "editops/score_clipboard.h"
#include "editops/score_clipboard_copy.h"
#include "laid_out_score.h"
#include "layout/stave_records.h"
#include "store/records/record_view.h"
#include "store/stave_block.h"
#include "support/recording_midi_link.h"
#include "transposition/staff_paste_hooks.h"
#include "vovdoc/commands/score_from_parts.h"
#include "vovdoc/commands/selection_delete_paste.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{

constexpr int kSystemsPerPage = 12;
constexpr int kParts = 4;
constexpr int kRecords = 60;
// The page of the target score the pastes go to.
constexpr int kTargetPage = 32;
// The copied chords: 16 of two notes a stave, 120 units apart, from x 200.
constexpr int kChords = 16;
constexpr int kChordStep = 120;
// The staff positions of the chords' notes (the middle line and a third up).
constexpr int kMiddleLine = 130;

// Selects the stave of `cursor` on the first score part's page.
bool SelectStaveOf(ScoreContext* context, int cursor, int page, int system, int stave)
{
    ResetCursor(context, cursor);
    return SelectScorePart(context, cursor, 0) && SelectPage(context, cursor, page) &&
           SelectSystem(context, cursor, system) && SelectStave(context, cursor, stave);
}

// The page point of a staff position at a stave x.
SPoint StavePoint(ScoreContext* context, int page, int system, int stave, int x, int position)
{
    SelectStaveOf(context, 3, page, system, stave);
    const SRect rect = *GetStaveRect(context, 3);
    ResetCursor(context, 3);
    const int height = rect.bottom - rect.top;
    return {static_cast<std::int16_t>(rect.left + x),
            static_cast<std::int16_t>(rect.bottom - ((height * (position - 128)) >> 3))};
}

// A one-system score of 4 staves, each holding the copied chords, all marked,
// copied onto `clipboard`.
bool CopyStaffContent(CMemoryScoreClipboard& clipboard)
{
    CEMFDoc source;
    NewScoreSettings record = StoredNewDocumentRecord();
    const StaffEntry staff = record.m_StaffTable.m_aEntries[0];
    record.m_nSystems = 1;
    record.m_nStavesPerSystem = kParts;
    record.m_StaffTable.m_nCount = kParts;
    for (int n = 0; n < kParts; ++n) {
        record.m_StaffTable.m_aEntries[n] = staff;
        record.m_StaffTable.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
        record.m_StaffTable.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
    }
    if (CreateFromNewDocDialog(source, record) == 0)
        return false;
    ScoreContext* context = source.GetScore()->GetContext();
    for (int stave = 0; stave < kParts; ++stave) {
        for (int chord = 0; chord < kChords; ++chord) {
            for (const int position : {kMiddleLine, kMiddleLine + 2}) {
                const SPoint point =
                    StavePoint(context, 0, 0, stave, 200 + chord * kChordStep, position);
                if (!SelectStaveOf(context, 0, 0, 0, stave))
                    return false;
                NoteEntry entry;
                if (InsertNoteAt(context, point, entry) < 0)
                    return false;
            }
        }
        SelectStaveOf(context, 3, 0, 0, stave);
        ForEachStaveRecord(*source.GetScore(), 3, [](int, std::uint8_t* at) {
            RecordHeaderOf(at).m_bFlags |= kObjSelected;
            return true;
        });
        GetStaveHeader(context, 3)->m_abKept[0] |= kNodeSelected;
    }
    ResetCursor(context, 3);
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    return CopySelectionToClipboard(source.GetHeader(), clipboard) > 0;
}

// The 64-page target; `systems` systems in all. Its measures are numbered
// as the program keeps a score's, so that a paste renumbers only the
// measures its barlines move, and the undo baseline is taken of that.
bool BuildTarget(CEMFDoc& doc, int systems)
{
    if (!BuildLaidOutScore(doc, {.staves = kParts,
                                 .systems = systems,
                                 .systemsPerPage = kSystemsPerPage,
                                 .records = kRecords}))
        return false;
    RenumberMeasures(doc.GetScore()->GetContext(), 0);
    InitUndoBaseline(doc.GetHeader());
    return true;
}

// Takes the last undoable step back.
void UndoLast(CEMFDoc& doc)
{
    ScoreContext* active = nullptr;
    if (Undo(doc.GetHeader(), &active) != 0 && active != nullptr)
        doc.GetScore()->AttachContext(active);
}

void BM_PasteStaffContentAtAPoint(benchmark::State& state)
{
    bench::DescribeRun(state, "staff content pasted at a point, 64-page score",
                       {bench::TimeAtMost(5, "ms")});
    RecordingMidiLink link;
    CMemoryScoreClipboard clipboard;
    CEMFDoc doc;
    if (!CopyStaffContent(clipboard) || !BuildTarget(doc, kMaxPages * kSystemsPerPage)) {
        state.SkipWithError("the scores could not be made");
        return;
    }
    int pasted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ScoreContext* context = doc.GetScore()->GetContext();
        const SPoint click = StavePoint(context, kTargetPage, 0, 0, 300, kMiddleLine);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, kTargetPage);
        state.ResumeTiming();
        pasted += PasteFromClipboard(doc, clipboard, &click, false) == kDeletedStaffContent;
        state.PauseTiming();
        UndoLast(doc);
        state.ResumeTiming();
    }
    state.counters["pasted"] = pasted;
    state.counters["bytes"] = static_cast<double>(clipboard.GetScoreBlock().size());
}
BENCHMARK(BM_PasteStaffContentAtAPoint)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_PasteTwoSystems(benchmark::State& state)
{
    bench::DescribeRun(state, "2 systems pasted into a 64-page score",
                       {bench::TimeAtMost(40, "ms")});
    RecordingMidiLink link;
    CMemoryScoreClipboard clipboard;
    CEMFDoc doc;
    // Two systems short of full, so that the two pasted ones fit.
    if (!BuildTarget(doc, kMaxPages * kSystemsPerPage - 2)) {
        state.SkipWithError("the score could not be made");
        return;
    }
    ScoreContext* context = doc.GetScore()->GetContext();
    for (const bool marked : {true, false}) {
        for (const int system : {0, 1}) {
            SelectStaveOf(context, 3, 0, system, 0);
            std::uint8_t& kept = context->m_aCursors[3].m_pSystem->m_abKept[0];
            kept = marked ? kept | kNodeSelected : kept & ~kNodeSelected;
        }
        std::uint8_t& page = context->m_aCursors[3].m_pPage->m_abKept[0];
        page = marked ? page | kHoldsSelection : page & ~kHoldsSelection;
        ResetCursor(context, 3);
        if (marked) {
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            if (CopySelectionToClipboard(doc.GetHeader(), clipboard) <= 0) {
                state.SkipWithError("the systems could not be copied");
                return;
            }
        }
    }
    int pasted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        context = doc.GetScore()->GetContext();
        const SPoint click = StavePoint(context, kTargetPage, 2, 0, 300, kMiddleLine);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, kTargetPage);
        state.ResumeTiming();
        pasted += PasteFromClipboard(doc, clipboard, &click, false) == kDeletedSystems;
        state.PauseTiming();
        UndoLast(doc);
        state.ResumeTiming();
    }
    state.counters["pasted"] = pasted;
}
BENCHMARK(BM_PasteTwoSystems)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BuildScorePartFromTwoOfFourParts(benchmark::State& state)
{
    // The target is the 64-page score's; the test build's two pages have none.
    if (state.range(0) == 64)
        bench::DescribeRun(state, "a score part built from 2 of 4 parts, 64 pages",
                           {bench::TimeAtMost(80, "ms")});
    else
        bench::DescribeRun(state, "a score part built from 2 of 4 parts, 2 pages");
    RecordingMidiLink link;
    CEMFDoc source;
    if (!BuildLaidOutScore(source, {.staves = kParts,
                                    .systems = static_cast<int>(state.range(0)) * kSystemsPerPage,
                                    .systemsPerPage = kSystemsPerPage,
                                    .records = kRecords})) {
        state.SkipWithError("the score could not be made");
        return;
    }
    ScoreContext* from = source.GetScore()->GetContext();
    const int keep[kParts] = {0, 1, 0, 1};
    int built = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<CEMFDoc>();
        target->CreateScore();
        // The source score part is cursor 0's; cursor 3 must stand on one too.
        for (const int cursor : {0, 3}) {
            ResetCursor(from, cursor);
            SelectScorePart(from, cursor, 0);
        }
        OldPartMap map{};
        ScoreContext* to = target->GetScore()->GetContext();
        state.ResumeTiming();
        built += BuildScorePartFromParts(target->GetHeader(), to, from, keep, kParts, {}, map,
                                         true) == 1;
        state.PauseTiming();
        ResetCursor(to, 3);
        SelectScorePart(to, 3, 0);
        pages = GetPageCount(to, 3);
        target.reset();
        state.ResumeTiming();
    }
    state.counters["built"] = built;
    state.counters["pages"] = pages;
}
// By the number of pages: 64 for the target, 2 for the test build's pass.
BENCHMARK(BM_BuildScorePartFromTwoOfFourParts)
    ->Arg(64)
    ->Arg(2)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    InstallProcessServices(ProcessServices{});
    // The paste's re-pitching and voice layout, as the program installs them.
    const StaffPasteHooks hooks = MakeStaffPasteHooks();
    const platform::CServiceSlot<const StaffPasteHooks*>::CScope installed{StaffPasteHooksSlot(),
                                                                           &hooks};
    return RunBenchmarks(argc, argv);
}
