// The score clipboard block of a 10-page selection: 12 systems of 4 staves a
// page, 60 records a stave (chords of one stem and one head, a barline after
// every fourth chord), the score part marked whole. Targets in release on
// one core: the copy into a block at most 3 ms, the walk of the block at
// most 1 ms, the block at most 1.05 times the bytes of its staves, node
// images and tables.

#include "bench_score.h"
#include "editops/score_clipboard_copy.h"
#include "editops/score_clipboard_format.h"
#include "editops/score_clipboard_walker.h"
#include "editops/selection_marks.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_host.h"
#include "store/stave_walk.h"
#include "store/text_styles.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{

constexpr int kPages = 10;
constexpr int kSystems = 12;
constexpr int kStaves = 4;
constexpr int kRecords = 60;

class BenchScore : public IScoreHost
{
public:
    BenchScore()
    {
        m_pHeader = NewScoreHeader();
        m_pContext = StartBenchScore(m_pHeader);
        for (int p = 0; p < kPages; ++p) {
            InsertPage(m_pHeader, m_pContext, kSelectNext);
            for (int s = 0; s < kSystems; ++s) {
                const auto top = static_cast<std::int16_t>(100 + 250 * s);
                InsertSystem(m_pHeader, m_pContext, kSelectNext,
                             {100, top, 2380, static_cast<std::int16_t>(top + 240)});
                for (int t = 0; t < kStaves; ++t) {
                    const auto staveTop = static_cast<std::int16_t>(top + 60 * t);
                    InsertStave(m_pContext, kSelectNext,
                                {100, staveTop, 2380, static_cast<std::int16_t>(staveTop + 40)});
                    fill();
                }
                UnselectStave(m_pContext, 0);
            }
            UnselectSystem(m_pContext, 0);
        }
        SelectPage(m_pContext, 0, 0);
        SelectSystem(m_pContext, 0, 0);
        SelectStave(m_pContext, 0, 0);
        SetSelectionFlags(m_pContext, SL_SCOREPART, true);
        m_Previous = SetScoreHostLookup([this](ScoreContext*) -> IScoreHost* { return this; });
    }
    ~BenchScore() override
    {
        SetScoreHostLookup(m_Previous);
        CloseJournal(m_pHeader);
    }
    BenchScore(const BenchScore&) = delete;
    BenchScore& operator=(const BenchScore&) = delete;

    ScoreHeader* GetHeader() const override { return m_pHeader; }
    ScoreContext* GetContext() override
    {
        SetCurrentScoreHeader(m_pHeader);
        return m_pContext;
    }
    CTextStyleTable* GetTextStyles() override { return &m_Styles; }
    int CopyCursorPosition(int, int, int) override { return 0; }
    int GetStaffEntryPart(int, int) const override { return -1; }
    int SelectStaveOfPart(int, int) override { return -1; }
    void BeginEdit(int) override {}
    void EndEdit(bool) override {}

    // The bytes the block must carry: stave blocks, node images, tables.
    std::size_t ContentBytes()
    {
        std::size_t bytes = sizeof(ScoreTablesImage) + sizeof(ScorePartImage) +
                            kPages * (sizeof(ScorePageImage) + kSystems * sizeof(ScoreSystemImage));
        ForEachStaveBlock(*m_pContext, [&bytes](std::uint8_t* block) {
            bytes += StaveHeaderOf(block)->m_nSize;
        });
        return bytes;
    }

private:
    std::uint8_t* add(int type, int x)
    {
        GoToObject(m_pContext, 0, GetStaveHeader(m_pContext, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(m_pContext, 0, g_VovObjTypes[type].m_bSize, type);
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            reinterpret_cast<VovObject*>(record)->m_rcBox = {
                static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + 12), 40};
        return record;
    }
    // 60 records: 17 chords of three records and 3 barlines, then the edges.
    void fill()
    {
        FirstObject(m_pContext, 0);
        int records = 2;
        for (int n = 0; records + 3 <= kRecords; ++n) {
            if (n > 0 && n % 4 == 0 && records + 4 <= kRecords) {
                add(OT_BARL, 40 * n - 10);
                ++records;
            }
            add(OT_VRTE, 40 * n)[16] = 1;
            auto* stem = reinterpret_cast<StemRecord*>(add(OT_STEM, 40 * n));
            stem->m_bValue = 4;
            stem->m_bShape = kStemUp | 0x10;
            add(OT_NOTE, 0)[9] = 132;
            records += 3;
        }
        while (records++ < kRecords)
            add(OT_DYNS, 2000);
    }

    ScoreHeader* m_pHeader = nullptr;
    ScoreContext* m_pContext = nullptr;
    CTextStyleTable m_Styles;
    ScoreHostLookup m_Previous;
};

void BM_CopyTenPages(benchmark::State& state)
{
    BenchScore score;
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> block = BuildScoreClipboardBlock(score.GetContext());
        size = block.size();
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["block_bytes"] = static_cast<double>(size);
    state.counters["block_per_content"] =
        static_cast<double>(size) / static_cast<double>(score.ContentBytes());
}
BENCHMARK(BM_CopyTenPages)->Unit(benchmark::kMillisecond);

void BM_WalkTenPages(benchmark::State& state)
{
    BenchScore score;
    const std::vector<std::uint8_t> block = BuildScoreClipboardBlock(score.GetContext());
    ScoreClipboardLayout layout;
    ClipboardError error;
    for (auto _ : state) {
        const bool walked = WalkScoreClipboard(block.data(), block.size(), layout, error);
        benchmark::DoNotOptimize(walked);
    }
    state.counters["staves"] = 0;
    for (const ClipboardPage& page : layout.m_aPages)
        for (const ClipboardSystem& system : page.m_aSystems)
            state.counters["staves"] += static_cast<double>(system.m_aStaves.size());
}
BENCHMARK(BM_WalkTenPages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
