// The score clipboard and the batch edits that go with it, on scores of 12
// systems of 4 staves a page, 60 records a stave (chords of one stem and one
// head in voices 0 and 1 by turns, a barline after every fourth chord).
// Targets in release on one core: a 10-page score part copied into a block
// in at most 3 ms and the block walked in at most 1 ms, the block at most
// 1.05 times the bytes of its staves, node images and tables; RemoveVoices
// of one voice through 100 pages at most 50 ms; key and time signatures
// unified over 64 pages at most 100 ms.

#include "bench_score.h"
#include "bench_target.h"
#include "editops/score_clipboard_copy.h"
#include "editops/score_clipboard_format.h"
#include "editops/score_clipboard_walker.h"
#include "editops/record_deletion.h"
#include "editops/selection_marks.h"
#include "editops/signature_unify.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_host.h"
#include "store/stave_walk.h"
#include "store/text_styles.h"
#include "store/undo_journal.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <vector>

namespace
{

// Builds synthetic scores in memory and times four operations on them: building the clipboard
// block, walking it, removing a voice and unifying signatures. BenchScore builds the score and is
// also the host the edits look up, registered for its whole lifetime, so one instance at a time
// should be live. Copy and walk change nothing in the score and share one instance across their
// runs; the two edits change it, so each run builds its own with the clock paused. Score size
// follows from the three constants below, so changing one shifts every figure the targets are set
// against.
constexpr int kSystems = 12;
constexpr int kStaves = 4;
constexpr int kRecords = 60;

class BenchScore : public IScoreHost
{
public:
    // Pages go into score parts of at most 50 pages each.
    explicit BenchScore(int pages) : m_nPages(pages)
    {
        m_pHeader = NewScoreHeader();
        m_pContext = StartBenchScore(m_pHeader);
        // The first part comes from StartBenchScore; this loop adds a part only from the second
        // batch on. 100 pages give parts of 50 and 50, 64 pages give 50 and 14, and 10 pages stay
        // in one part.
        for (int done = 0; done < pages; done += kPagesPerPart) {
            if (done > 0) {
                // addPages leaves its last page selected, so the page is let go before a new part
                // is inserted after the current one.
                UnselectPage(m_pContext, 0);
                InsertScorePart(m_pHeader, m_pContext, kSelectNext, "Part", "P");
            }
            addPages(std::min(kPagesPerPart, pages - done));
        }
        // Building leaves the cursor at the end of the score. It goes back to the first part,
        // page, system and stave, from the outside in, since each level is chosen within the one
        // above. BuildScoreClipboardBlock is given only the context, so this selection and the
        // flag below are all that tell it what to copy.
        SelectScorePart(m_pContext, 0, 0);
        SelectPage(m_pContext, 0, 0);
        SelectSystem(m_pContext, 0, 0);
        SelectStave(m_pContext, 0, 0);
        SetSelectionFlags(m_pContext, SL_SCOREPART, true);
        // The lookup ignores which context is asked for and answers with this object, which is
        // enough while a single score exists.
        m_Previous = SetScoreHostLookup([this](ScoreContext*) -> IScoreHost* { return this; });
    }
    ~BenchScore() override
    {
        // The registered lookup holds a pointer to this object, so the former one goes back before
        // the score is closed and the object ends.
        SetScoreHostLookup(m_Previous);
        CloseJournal(m_pHeader);
    }
    BenchScore(const BenchScore&) = delete;
    BenchScore& operator=(const BenchScore&) = delete;

    ScoreHeader* GetHeader() const override { return m_pHeader; }
    ScoreContext* GetContext() override
    {
        // Fetching the context also makes this score's header the current one, so code that works
        // from the current header finds the right score.
        SetCurrentScoreHeader(m_pHeader);
        return m_pContext;
    }
    CTextStyleTable* GetTextStyles() override { return &m_Styles; }
    int CopyCursorPosition(int, int, int) override { return 0; }
    int GetStaffEntryPart(int cursor, int n) const override
    {
        // Gives -1 both when the cursor has no staff table and when n lies outside 0 to m_nCount -
        // 1.
        const SystemStaffTable* table = GetStaffTable(m_pContext, cursor);
        return table != nullptr && n >= 0 && n < table->m_nCount ? table->m_aEntries[n].m_bPart
                                                                  : -1;
    }
    int SelectStaveOfPart(int, int) override { return -1; }
    void BeginEdit(int) override {}
    void EndEdit(bool) override {}

    // The bytes the block must carry: stave blocks, node images, tables.
    std::size_t ContentBytes()
    {
        // Counts a single score part image, which holds for scores of up to 50 pages. For the
        // 10-page score that is one part, 10 pages, 120 systems and the sizes of the stave blocks.
        std::size_t bytes = sizeof(ScoreTablesImage) + sizeof(ScorePartImage) +
                            m_nPages * (sizeof(ScorePageImage) + kSystems * sizeof(ScoreSystemImage));
        ForEachStaveBlock(*m_pContext, [&bytes](std::uint8_t* block) {
            bytes += StaveHeaderOf(block)->m_nSize;
        });
        return bytes;
    }

private:
    static constexpr int kPagesPerPart = 50;

    void addPages(int pages)
    {
        // The master table belongs to the part cursor 0 stands in, so it is filled once for each
        // part, after the part exists and before its systems are inserted. Entry t is given part
        // number t.
        SystemStaffTable& master = m_pContext->m_aCursors[0].m_pScorePart->m_Master;
        master.m_nDefined = 1;
        master.m_nCount = kStaves;
        for (int t = 0; t < kStaves; ++t)
            master.m_aEntries[t].m_bPart = static_cast<std::uint8_t>(t);
        for (int p = 0; p < pages; ++p) {
            InsertPage(m_pHeader, m_pContext, kSelectNext);
            for (int s = 0; s < kSystems; ++s) {
                // Systems are 240 high and start 250 apart, so they never overlap: the last starts
                // at 2850 and ends at 3090. Within one, the fourth stave ends 220 below the
                // system's top.
                const auto top = static_cast<std::int16_t>(100 + 250 * s);
                InsertSystem(m_pHeader, m_pContext, kSelectNext,
                             {100, top, 2380, static_cast<std::int16_t>(top + 240)});
                for (int t = 0; t < kStaves; ++t) {
                    const auto staveTop = static_cast<std::int16_t>(top + 60 * t);
                    InsertStave(m_pContext, kSelectNext,
                                {100, staveTop, 2380, static_cast<std::int16_t>(staveTop + 40)});
                    fill();
                }
                // The stave is let go so that the next system is inserted at system level; the
                // system is let go likewise before the next page.
                UnselectStave(m_pContext, 0);
            }
            UnselectSystem(m_pContext, 0);
        }
    }

    std::uint8_t* add(int type, int x)
    {
        // Moves to the stave's last object first, so records land in the order of the calls.
        // Callers write through the returned pointer before adding the next record.
        GoToObject(m_pContext, 0, GetStaveHeader(m_pContext, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(m_pContext, 0, g_VovObjTypes[type].m_bSize, type);
        // Records with a part tag get no box; for them x is unused, as with the notes, which pass
        // 0.
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            reinterpret_cast<VovObject*>(record)->m_rcBox = {
                static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + 12), 40};
        return record;
    }
    // 60 records: the edges, a clef, a key of two sharps and a 3/4 time,
    // then chords of three records with a barline after every fourth.
    void fill()
    {
        FirstObject(m_pContext, 0);
        add(OT_CLEF, 5)[16] = 1;
        std::uint8_t* key = add(OT_KYSG, 30);
        key[20] = 16;
        key[21] = 2;
        std::uint8_t* time = add(OT_TMSG, 60);
        time[18] = 3;
        time[19] = 4;
        // Starts at 5 for the two edges, clef, key and time. 17 chords of three records and 4
        // barlines then bring it to 5 + 51 + 4 = 60.
        int records = 5;
        for (int n = 0; records + 3 <= kRecords; ++n) {
            // A barline goes in only if a whole chord still fits behind it. Before the last chord
            // the count is 56, and 56 + 4 just reaches 60.
            if (n > 0 && n % 4 == 0 && records + 4 <= kRecords) {
                add(OT_BARL, 100 + 40 * n - 10);
                ++records;
            }
            add(OT_VRTE, 100 + 40 * n)[16] = 1;
            auto* stem = reinterpret_cast<StemRecord*>(add(OT_STEM, 100 + 40 * n));
            stem->m_bValue = 4;
            stem->m_bShape = kStemUp | 0x10;
            stem->m_bVoice = static_cast<std::uint8_t>(n % 2);
            add(OT_NOTE, 0)[9] = 132;
            records += 3;
        }
        // Fills up a stave the chords leave short. With 60 records they end exactly on the limit
        // and nothing is added; another kRecords can leave a remainder.
        while (records++ < kRecords)
            add(OT_DYNS, 2000);
    }

    int m_nPages;
    ScoreHeader* m_pHeader = nullptr;
    ScoreContext* m_pContext = nullptr;
    CTextStyleTable m_Styles;
    ScoreHostLookup m_Previous;
};

void BM_CopyTenPages(benchmark::State& state)
{
    bench::DescribeRun(state, "a 10-page score part copied to a block",
                       {bench::TimeAtMost(3, "ms"), bench::AtMost("block_per_content", 1.05, "x")});
    BenchScore score(10);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> block = BuildScoreClipboardBlock(score.GetContext());
        size = block.size();
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["block_bytes"] = static_cast<double>(size);
    // Worked out after the timed loop, so summing the staves costs the copy nothing.
    state.counters["block_per_content"] =
        static_cast<double>(size) / static_cast<double>(score.ContentBytes());
}
BENCHMARK(BM_CopyTenPages)->Unit(benchmark::kMillisecond);

void BM_WalkTenPages(benchmark::State& state)
{
    bench::DescribeRun(state, "the 10-page block walked", {bench::TimeAtMost(1, "ms")});
    BenchScore score(10);
    // Built once outside the loop, so only the walk is timed.
    const std::vector<std::uint8_t> block = BuildScoreClipboardBlock(score.GetContext());
    ScoreClipboardLayout layout;
    ClipboardError error;
    for (auto _ : state) {
        const bool walked = WalkScoreClipboard(block.data(), block.size(), layout, error);
        benchmark::DoNotOptimize(walked);
    }
    // Counted from the layout the walks filled: 10 pages of 12 systems of 4 staves make 480, and a
    // smaller figure means the walk stopped early.
    state.counters["staves"] = 0;
    for (const ClipboardPage& page : layout.m_aPages)
        for (const ClipboardSystem& system : page.m_aSystems)
            state.counters["staves"] += static_cast<double>(system.m_aStaves.size());
}
BENCHMARK(BM_WalkTenPages)->Unit(benchmark::kMillisecond);

// Each run edits a fresh score, made while the clock is stopped.
void BM_RemoveVoiceHundredPages(benchmark::State& state)
{
    bench::DescribeRun(state, "a voice removed through 100 pages", {bench::TimeAtMost(50, "ms")});
    std::array<VoiceFilter, kMaxParts> filters{};
    // The same filter goes to every part, so all four staves of each system are edited.
    for (VoiceFilter& filter : filters)
        filter = {0, 1, 0, 0};
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchScore score(100);
        state.ResumeTiming();
        bool wholeRest = false;
        removed = RemoveVoices(&score, SL_SCORE, filters, wholeRest);
    }
    state.counters["bytes_removed"] = removed;
}
// The count is fixed because the library otherwise picks it from measured time alone, and each run
// also needs an untimed build of 4800 staves.
BENCHMARK(BM_RemoveVoiceHundredPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnifyKeyAndTimeSixtyFourPages(benchmark::State& state)
{
    bench::DescribeRun(state, "keys and times unified over 64 pages",
                       {bench::TimeAtMost(100, "ms")});
    for (auto _ : state) {
        state.PauseTiming();
        // Every stave gets the same key and time from fill(), over two parts of 50 and 14 pages.
        BenchScore score(64);
        state.ResumeTiming();
        UnifyKeySignatures(score.GetContext(), 0);
        UnifyTimeSignatures(score.GetContext(), 0);
    }
}
BENCHMARK(BM_UnifyKeyAndTimeSixtyFourPages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
