// The properties dialogs, Score Header and Arrange Systems built, shown
// and closed on the offscreen platform, each once before the timing (the
// first opening loads styles and fonts). Targets in release on one core:
//   each dialog                                at most 5 ms
//   the font chooser of "Set Font..."          at most 30 ms

#include "bench_run.h"
#include "bench_target.h"
#include "dialogs/arpeggio_prop_dlg.h"
#include "dialogs/object_properties_dlg.h"
#include "dialogs/properties/arpeggio_properties_qt.h"
#include "dialogs/properties/note_properties_qt.h"
#include "dialogs/properties/object_properties_qt.h"
#include "dialogs/properties/trill_properties_qt.h"
#include "dialogs/score_layout/arrange_systems_dlg.h"
#include "dialogs/score_layout/score_header_dlg.h"
#include "dialogs/stem_prop_dlg.h"
#include "dialogs/trill_prop_dlg.h"
#include "store/records/chord_records.h"
#include "view/ui/chord_font_dlg.h"

#include <QApplication>
#include <QFont>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{

// Builds, shows and closes the dialog that `make` returns, once untimed and
// then in every run.
template <typename Make> void showAndClose(benchmark::State& state, Make make)
{
    const auto once = [&] {
        auto dialog = make();
        dialog->show();
        QApplication::processEvents();
        dialog->close();
        QApplication::processEvents();
    };
    once();
    for (auto _ : state)
        once();
}

void BM_ObjectProperties(benchmark::State& state)
{
    bench::DescribeRun(state, "Object Properties dialog", {bench::TimeAtMost(5, "ms")});
    ObjectPropertiesDlg record;
    record.nFirst = 64;
    record.nSecond = 90;
    showAndClose(state, [&] { return std::make_unique<CObjectPropertiesDlg>(record, nullptr); });
}
BENCHMARK(BM_ObjectProperties)->Unit(benchmark::kMillisecond);

void BM_NoteProperties(benchmark::State& state)
{
    bench::DescribeRun(state, "Note Properties dialog", {bench::TimeAtMost(5, "ms")});
    // A stem with a staccato and an accent: two tabs.
    StemRecord stem{};
    stem.m_bArticulations = 0x80 | 0x08;
    CStemPropDlgModel model;
    model.LoadFromStem(stem);
    showAndClose(state, [&] { return std::make_unique<CStemPropDlg>(model, nullptr); });
}
BENCHMARK(BM_NoteProperties)->Unit(benchmark::kMillisecond);

void BM_TrillProperties(benchmark::State& state)
{
    bench::DescribeRun(state, "Trill Properties dialog", {bench::TimeAtMost(5, "ms")});
    TrillPropDlg record;
    showAndClose(state, [&] { return std::make_unique<CTrillPropDlg>(record, nullptr); });
}
BENCHMARK(BM_TrillProperties)->Unit(benchmark::kMillisecond);

void BM_ArpeggioProperties(benchmark::State& state)
{
    bench::DescribeRun(state, "Arpeggio Properties dialog", {bench::TimeAtMost(5, "ms")});
    ArpeggioPropDlg record;
    showAndClose(state, [&] { return std::make_unique<CArpeggioPropDlg>(record, nullptr); });
}
BENCHMARK(BM_ArpeggioProperties)->Unit(benchmark::kMillisecond);

void BM_ScoreHeader(benchmark::State& state)
{
    bench::DescribeRun(state, "Score Header dialog", {bench::TimeAtMost(5, "ms")});
    ScoreHeaderChoice choice;
    choice.m_strTitle = "Sonata";
    showAndClose(state, [&] { return std::make_unique<CScoreHeaderDlg>(choice, nullptr); });
}
BENCHMARK(BM_ScoreHeader)->Unit(benchmark::kMillisecond);

void BM_ArrangeSystems(benchmark::State& state)
{
    bench::DescribeRun(state, "Arrange Systems dialog", {bench::TimeAtMost(5, "ms")});
    ArrangeSystemsChoice choice;
    choice.m_nSpacing = 400;
    showAndClose(state, [&] { return std::make_unique<CArrangeSystemsDlg>(choice, nullptr); });
}
BENCHMARK(BM_ArrangeSystems)->Unit(benchmark::kMillisecond);

void BM_FontChooser(benchmark::State& state)
{
    bench::DescribeRun(state, "the font chooser of Set Font...", {bench::TimeAtMost(30, "ms")});
    const QFont font(QStringLiteral("Serif"), 24);
    showAndClose(state, [&] { return std::make_unique<CChordFontDlg>(font, 0, nullptr); });
}
BENCHMARK(BM_FontChooser)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
