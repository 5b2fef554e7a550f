// Score-wide edits on a score of 64 pages of 12 systems of 4 staves, each
// stave holding 60 records of which two hairpins (start and end, one with
// its flag set): SetAllHairpins over the whole score, and Arrange Systems
// giving 3 systems to each page in its score transaction; then the
// Transpose sheet built and shown offscreen, and its preview painted.
// Targets in release on one core:
//   SetAllHairpins                                   at most 10 ms
//   Arrange Systems, 3 a page, transaction included  at most 30 ms
//   (also measured with 12 a page, which the score's 64 pages hold)
//   the Transpose sheet opened                       at most 50 ms
//   its preview painted                              at most 1 ms

#include "app/process_services.h"
#include "bench_run.h"
#include "bench_target.h"
#include "dialogs/transpose/transpose_dlg.h"
#include "dialogs/transpose/transpose_preview.h"
#include "dialogs/transpose/transpose_sheet.h"
#include "laid_out_score.h"
#include "transposition/transpose_pitch.h"
#include "platform/painter_dc.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/vov_object.h"
#include "vovdoc/commands/arrange_systems.h"
#include "vovdoc/commands/object_properties.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{

constexpr int kPages = 64;
constexpr int kSystemsPerPage = 12;
constexpr int kStaves = 4;
constexpr int kRecords = 60;
// Two hairpins of two parts each come after the other records.
constexpr int kHairpinRecords = 4;

// Two hairpins at the end of every stave of the first score part, the
// first with its flag set.
void AddHairpins(CEMFDoc& doc)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
            for (int stave = 0; SelectStave(context, 3, stave) != 0; ++stave) {
                for (int n = 0; n < kHairpinRecords; ++n) {
                    const int last = GetStaveHeader(context, 3)->m_nLastObject;
                    if (GoToObject(context, 3, last) < 0)
                        GoToObject(context, 3, last);
                    const int type = n % 2 == 0 ? OT_DYNA : OT_DYNA_END;
                    std::uint8_t* record =
                        NewObject(context, 3, g_VovObjTypes[type].m_bSize, type);
                    if (record == nullptr)
                        continue;
                    LineView(record).m_wId = static_cast<std::uint16_t>(1 + n / 2);
                    LineView(record).m_bValue = n < 2 ? 1 : 0;
                }
                UnselectStave(context, 3);
            }
            UnselectSystem(context, 3);
        }
        UnselectPage(context, 3);
    }
    ResetCursor(context, 3);
}

class WideScore
{
public:
    WideScore()
    {
        m_bMade = BuildLaidOutScore(m_Doc, {.staves = kStaves,
                                            .systems = kPages * kSystemsPerPage,
                                            .systemsPerPage = kSystemsPerPage,
                                            .records = kRecords - kHairpinRecords});
        AddHairpins(m_Doc);
    }
    bool Made() const { return m_bMade; }
    CEMFDoc& Doc() { return m_Doc; }

private:
    CEMFDoc m_Doc;
    bool m_bMade = false;
};

void BM_SetAllHairpins(benchmark::State& state)
{
    bench::DescribeRun(state, "SetAllHairpins over 64 pages", {bench::TimeAtMost(10, "ms")});
    WideScore score;
    if (!score.Made()) {
        state.SkipWithError("the score could not be made");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        value = (value + 1) % 128;
        benchmark::DoNotOptimize(SetAllHairpins(*score.Doc().GetScore(), value, 127 - value, 1));
    }
    state.counters["systems"] = CountLaidOutSystems(score.Doc());
}
BENCHMARK(BM_SetAllHairpins)->Unit(benchmark::kMillisecond);

// The dialog's answer: a number of systems a page.
class SystemsAPage : public IArrangeSystemsDialog
{
public:
    explicit SystemsAPage(int systems) : m_nSystems(systems) {}
    int ArrangeSystems(ArrangeSystemsChoice& choice) override
    {
        choice.m_nSystemsPerPage = m_nSystems;
        return kArrangeSystemsPerPage;
    }

private:
    int m_nSystems;
};

// With 3 a page the 768 systems would need 256 pages, more than a score
// part holds: the transaction's layout refuses and takes the change back
// (counted as not changed), which is the work of the target. With 12 a page
// the score keeps its 64 pages and the change stays.
void BM_ArrangeSystems(benchmark::State& state)
{
    if (state.range(0) == 3)
        bench::DescribeRun(state, "Arrange Systems, 3 a page, 64 pages",
                           {bench::TimeAtMost(30, "ms")});
    else
        bench::DescribeRun(state, "Arrange Systems, 12 a page, 64 pages");
    WideScore score;
    if (!score.Made()) {
        state.SkipWithError("the score could not be made");
        return;
    }
    SystemsAPage dialog(static_cast<int>(state.range(0)));
    int changed = 0;
    for (auto _ : state)
        changed += OnArrangeSystems(score.Doc(), dialog);
    state.counters["changed"] = changed;
}
BENCHMARK(BM_ArrangeSystems)->Arg(3)->Arg(12)->Iterations(10)->Unit(benchmark::kMillisecond);

CTransposeSheet FreshSheet()
{
    TransposeSheetChoice choice;
    choice.m_nKey = 0;
    choice.m_nClef = 1;
    choice.m_nLastMeasure = 8;
    choice.m_nThrough = 8;
    choice.m_aPartNames = {"Violin", "Viola", "Cello", "Bass"};
    return CTransposeSheet(choice, 1, [](int, int) { return 0; }, [](int, int) { return 1; });
}

void BM_OpenTransposeSheet(benchmark::State& state)
{
    bench::DescribeRun(state, "the Transpose sheet opened", {bench::TimeAtMost(50, "ms")});
    const auto once = [] {
        CTransposeSheet sheet = FreshSheet();
        CTransposeDlg dialog(sheet);
        dialog.show();
        QApplication::processEvents();
        dialog.close();
        QApplication::processEvents();
    };
    once(); // the first opening loads styles and fonts
    for (auto _ : state)
        once();
}
BENCHMARK(BM_OpenTransposeSheet)->Unit(benchmark::kMillisecond);

void BM_PaintTransposePreview(benchmark::State& state)
{
    bench::DescribeRun(state, "the Transpose preview painted", {bench::TimeAtMost(1, "ms")});
    constexpr int kWidth = 200;
    constexpr int kHeight = 120;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    int key = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        key = key % 7 + 1;
        CPainterDC dc(image);
        DrawTransposePreview(dc, LRect{0, 0, kWidth, kHeight}, kTransposeKey, 1, key,
                             TransposePreviewColours{});
    }
}
BENCHMARK(BM_PaintTransposePreview)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    InstallProcessServices(ProcessServices{});
    return RunBenchmarks(argc, argv);
}
