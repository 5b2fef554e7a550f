// File > New with the stored record: the whole new score built by the
// document (systems, opening clefs, edge barlines, common time, undo
// baseline, bracketing). Target on one core in release: at most 5 ms.

#include "app/process_services.h"
#include "bench_run.h"
#include "dialogs/new_doc_dialog.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_document.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_FileNew(benchmark::State& state)
{
    for (auto _ : state) {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        benchmark::DoNotOptimize(CreateFromNewDocDialog(doc, record));
    }
}
BENCHMARK(BM_FileNew)->Unit(benchmark::kMillisecond);

} // namespace

// The placement's seams build the clefs and barlines, as in the program.
int main(int argc, char** argv)
{
    InstallProcessServices(ProcessServices{});
    const int result = RunBenchmarks(argc, argv);
    RemoveProcessServices();
    return result;
}
