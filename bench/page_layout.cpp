// Structural transactions on a large score: Begin, a system inserted into
// (or, every other time, removed from) the working copy, End with the score
// laid out again page by page.
//
// The score has 64 pages of 12 systems of 4 staves, each stave holding 60
// records, and pages just tall enough for 12 systems, so it keeps its
// shape: the transactions alternate between removing a system and putting
// one back. Targets: at most 20 ms per transaction on one core, and the
// resident memory after 100 transactions at most 1.2 times that after 10
// (the journal's rings bound what it keeps).

#include "bench_target.h"
#include "platform/memory_block.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/page_layout.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <unistd.h>

namespace
{

constexpr int kPages = 64;
constexpr int kSystems = 12;
constexpr int kStaves = 4;
constexpr int kRecords = 60;
constexpr int kStaffSize = 40;
constexpr int kGap = 20;

// Resident memory in bytes, from /proc.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void fillStave(ScoreContext* context)
{
    GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
    for (int n = 0; n < kRecords; ++n)
        NewObject(context, 0, g_VovObjTypes[OT_BRTH].m_bSize, OT_BRTH);
}

void appendSystem(ScoreHeader* header, ScoreContext* context, int where)
{
    InsertSystem(header, context, where, {100, 100, 2450, 400});
    for (int stave = 0; stave < kStaves; ++stave) {
        InsertStave(context, stave > 0 ? kSelectNext : 0, {100, 100, 2450, 140});
        fillStave(context);
    }
    UnselectStave(context, 0);
}

struct LargeScore {
    CEMFDoc doc;

    LargeScore()
    {
        NewScoreSettings settings;
        SetPageFormatDefaults(settings.m_Format);
        // A page holds exactly 12 systems: the last ends at 100 + 11 * 240
        // + 220 + 40 = 3000 over a limit of height - bottom margin.
        settings.m_Format.m_awWords[7] = 3100;
        settings.m_nSystems = 0;
        settings.m_nStavesPerSystem = kStaves;
        settings.m_StaffTable.m_nDefined = 1;
        settings.m_StaffTable.m_nCount = kStaves;
        for (int n = 0; n < kStaves; ++n) {
            settings.m_StaffTable.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
            settings.m_StaffTable.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
            settings.m_StaffTable.m_aEntries[n].m_nGapBelow = kGap;
        }
        doc.CreateScore();
        CScore& score = *doc.GetScore();
        score.CreateNewScore(settings);
        ScoreHeader* header = doc.GetHeader();
        ScoreContext* context = score.GetContext();
        context->m_StaffTypes.m_aTypes[0].m_nSize = kStaffSize;
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        for (int page = 0; page < kPages; ++page) {
            if (page > 0)
                InsertPage(header, context, kSelectNext);
            else
                SelectPage(context, 0, 0);
            for (int system = 0; system < kSystems; ++system)
                appendSystem(header, context, system > 0 ? kSelectNext : 0);
            UnselectSystem(context, 0);
        }
        InitUndoBaseline(header);
        transaction(false);
    }

    // One transaction: a system removed after the first of a page, or put
    // back there.
    void transaction(bool insert)
    {
        static int page = 0;
        CScoreCore working(doc.GetHeader(), nullptr);
        if (doc.BeginScoreTransaction(working) == 0)
            return;
        ScoreContext* context = working.GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, page);
        SelectSystem(context, 0, 0);
        if (insert) {
            appendSystem(doc.GetHeader(), context, kSelectNext);
            page = (page + 7) % kPages;
        } else {
            SelectSystem(context, 0, 1);
            working.DeleteSystem();
        }
        doc.EndScoreTransaction(working, false, nullptr);
    }
};

void BM_StructuralTransaction(benchmark::State& state)
{
    // The targets are the 100 transactions'; the test build runs 12.
    if (state.range(0) == 100)
        bench::DescribeRun(state, "a structural transaction on a 64-page score",
                           {bench::TimeAtMost(20, "ms"), bench::AtMost("rss_ratio", 1.2, "x")});
    else
        bench::DescribeRun(state, "a structural transaction on a 64-page score, 12 in a run");
    LargeScore score;
    bool insert = false;
    int done = 0;
    (void)state.range(0);
    double after10 = 0;
    for (auto _ : state) {
        score.transaction(insert);
        insert = !insert;
        if (++done == 10)
            after10 = residentBytes();
    }
    const double after = residentBytes();
    state.counters["rss_after_10_MB"] = after10 / 1e6;
    state.counters["rss_after_all_MB"] = after / 1e6;
    state.counters["rss_ratio"] = after10 > 0 ? after / after10 : 0;
    state.counters["pages"] = score.doc.GetScore()->GetPageCount(1);
}
// The argument is the number of transactions.
BENCHMARK(BM_StructuralTransaction)->Arg(100)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StructuralTransaction)->Arg(12)->Iterations(12)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
