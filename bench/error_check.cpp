// The Error Check over a whole score without errors.
//
// The score: a document of 64 pages x 12 systems x 4 staves, each stave a
// clef, 4/4 and four measures of four quarters closed by barlines. Target
// in release on one core:
//   the check from the score's start to its end       at most 40 ms

#include "bench_run.h"
#include "bench_target.h"
#include "chord_score.h"
#include "dialogs/error_check/error_check.h"
#include "store/records/staff_records.h"
#include "vov_bench_score.h"
#include "vovdoc/emf_doc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kPages = 64;
constexpr int kSystems = 12;
constexpr int kStaves = 4;
constexpr int kStaffGap = 500;
constexpr int kMeasures = 4;
constexpr int kBeats = 4;
constexpr int kQuarterWidth = 100;

// One open score document, always active; views are not there to redraw.
class OneDocumentHost : public IErrorCheckHost
{
public:
    explicit OneDocumentHost(CEMFDoc& doc) : m_Doc(doc) {}
    CEMFDoc* ActiveScoreDocument() override { return &m_Doc; }
    std::vector<CEMFDoc*> OpenScoreDocuments() override { return {&m_Doc}; }
    void LeaveEditModes() override {}
    void RedrawViews(CEMFDoc&) override {}
    void ShowPosition(CEMFDoc&) override {}

private:
    CEMFDoc& m_Doc;
};

void BM_ErrorCheckWholeScore(benchmark::State& state)
{
    bench::DescribeRun(state, "Error Check over 64 pages", {bench::TimeAtMost(40, "ms")});
    CEMFDoc doc;
    ScoreContext* context = StartVovBenchScore(doc);
    ScoreHeader* header = doc.GetHeader();
    InsertScorePart(header, context, kSelectNext, "Part", "P");
    BenchStaves(header, context).Build(kPages, kSystems, kStaves, kStaffGap, [](BenchStaves& s, int) {
        s.Add(OT_CLEF, Box(10, 0, 30, 80));
        TimeSignatureRecord& sign = TimeSignatureView(s.Add(OT_TMSG, Box(40, 0, 60, 80)));
        sign.m_bNumerator = kBeats;
        sign.m_bDenominator = 4;
        int x = 100;
        for (int measure = 0; measure < kMeasures; ++measure) {
            for (int beat = 0; beat < kBeats; ++beat, x += kQuarterWidth)
                s.Chord(Box(x, 0, x + 12, 160), 128 + beat);
            s.Add(OT_BARL, Box(x, 0, x + 2, 80));
            x += 40;
        }
    });
    OneDocumentHost host(doc);
    CErrorCheck check(host);
    check.SetDocument(&doc);
    for (auto _ : state) {
        state.PauseTiming();
        ResetErrorCheckPositions(host);
        state.ResumeTiming();
        if (check.RunCheck() != 1) {
            state.SkipWithError("the check stopped at a measure");
            break;
        }
    }
}
BENCHMARK(BM_ErrorCheckWholeScore)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
