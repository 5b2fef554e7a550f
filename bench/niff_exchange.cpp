// Exporting a large score as NIFF.
//
// The score: 100 pages in two score parts of 50 (a score part holds at most
// 64 pages), each page 4 systems x 4 staves x 4 measures x 8 eighth notes
// in beamed groups of four, with a slur over each group, a tie into every
// next measure, a dynamic mark a measure, a hairpin a stave, a lyric on
// every chord, and clef, key and time signature at every system's start.
// Targets in release on one core, variant C (two files): at most 1 ms a
// page, writing included (100 ms for both files), and a peak heap while a
// file is built and written of at most 8 times the larger file's size.

#include "bench_target.h"
#include "counted_heap.h"
#include "niff_import_each_run.h"
#include "niff/export/niff_export.h"
#include "niff/import/niff_import.h"
#include "niff/import/niff_import_file.h"
#include "store/chord_cursor.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{

constexpr int kScoreParts = 2;
constexpr int kPagesPerPart = 50;
constexpr int kSystems = 4;
constexpr int kStaves = 4;
constexpr int kMeasures = 4;
constexpr int kNotes = 8;
// Units of a measure and of a note within it.
constexpr int kMeasureWidth = 560;
constexpr int kNoteWidth = 60;

using Bytes = std::vector<std::uint8_t>;

template <class Record> void put(Bytes& out, const Record& record)
{
    const std::size_t at = out.size();
    out.resize(at + sizeof(Record));
    std::memcpy(out.data() + at, &record, sizeof(Record));
}

template <class Record> Record boxed(const char* tag, int left, int top, int right, int bottom)
{
    Record record{};
    std::memcpy(record.m_Header.m_szTag, tag, 4);
    record.m_Header.m_bSize = sizeof(Record);
    record.m_Header.m_rcBox =
        SRect{std::int16_t(left), std::int16_t(top), std::int16_t(right), std::int16_t(bottom)};
    return record;
}

template <class Record> Record part(const char* tag)
{
    Record record{};
    std::memcpy(record.m_Header.m_szTag, tag, 4);
    record.m_Header.m_bSize = sizeof(Record);
    return record;
}

// One stave's records, the offsets (from the first) of its chords and of
// its barlines, whose measure numbers the caller sets.
Bytes staveRecords(std::vector<int>& chords, std::vector<int>& barlines)
{
    Bytes out;
    ClefRecord clef = boxed<ClefRecord>("clef", 10, 0, 40, 100);
    clef.m_bClef = 1;
    put(out, clef);
    KeySignatureRecord key = boxed<KeySignatureRecord>("kysg", 45, 0, 75, 100);
    key.m_bKind = 1;
    key.m_bCount = 2;
    put(out, key);
    TimeSignatureRecord time = boxed<TimeSignatureRecord>("tmsg", 80, 0, 100, 100);
    time.m_bNumerator = 4;
    time.m_bDenominator = 4;
    put(out, time);
    std::uint16_t group = 1;
    const std::uint16_t hairpin = group++;
    std::uint16_t tie = 0;
    for (int m = 0; m < kMeasures; ++m) {
        const int x0 = 120 + m * kMeasureWidth;
        BarlineRecord barline = boxed<BarlineRecord>("barl", x0 - 10, 0, x0 - 8, 100);
        barline.m_bKind = 0x81;
        barlines.push_back(int(out.size()));
        put(out, barline);
        DynamicRecord dynamic = boxed<DynamicRecord>("dyns", x0, 110, x0 + 30, 130);
        dynamic.m_bMark = 5;
        put(out, dynamic);
        std::uint16_t slur = 0;
        std::uint16_t beam = 0;
        for (int n = 0; n < kNotes; ++n) {
            const int x = x0 + n * kNoteWidth;
            if (n % 4 == 0) {
                slur = group++;
                CurveRecord start = boxed<CurveRecord>("slur", x, 0, x + 3 * kNoteWidth, 20);
                start.m_wId = slur;
                start.m_aPoints[0] = {std::int16_t(x), 10};
                start.m_aPoints[1] = {std::int16_t(x + 20), 0};
                start.m_aPoints[2] = {std::int16_t(x + 160), 0};
                start.m_aPoints[3] = {std::int16_t(x + 180), 10};
                put(out, start);
            }
            chords.push_back(int(out.size()));
            ChordRecord chord = boxed<ChordRecord>("vrte", x, 20, x + 20, 90);
            chord.m_bStems = 1;
            put(out, chord);
            StemRecord stem = boxed<StemRecord>("stem", x, 20, x + 20, 90);
            stem.m_bValue = 5;
            stem.m_bShape = std::uint8_t(0x10 | kStemUp | kStemBeamed);
            stem.m_bBeams = n % 4 == 0 ? 0x01 : n % 4 == 3 ? 0x10 : 0x11;
            put(out, stem);
            NoteRecord note{};
            std::memcpy(note.m_szTag, "not~", 4);
            note.m_bSize = sizeof(NoteRecord);
            note.m_bPosition = std::uint8_t(128 + n);
            put(out, note);
            if (n == 0 && tie != 0) {
                CurveRecord end = boxed<CurveRecord>("tie-", x - 40, 80, x, 95);
                std::memcpy(end.m_Header.m_szTag, "tie-", 4);
                end.m_wId = tie;
                put(out, end);
                tie = 0;
            }
            if (n == kNotes - 1 && m + 1 < kMeasures) {
                tie = group++;
                CurveRecord start = boxed<CurveRecord>("tieb", x, 80, x + 80, 95);
                start.m_wId = tie;
                put(out, start);
            }
            if (n % 4 == 0) {
                beam = group++;
                BeamRecord start = boxed<BeamRecord>("beam", x, 10, x + 3 * kNoteWidth, 20);
                start.m_nId = std::int16_t(beam);
                start.m_bStems = 4;
                put(out, start);
            } else {
                BeamPartRecord next = part<BeamPartRecord>("bea~");
                next.m_nId = std::int16_t(beam);
                next.m_bStems = 4;
                next.m_bPart = std::uint8_t(n % 4);
                put(out, next);
            }
            if (n % 4 == 3) {
                CurveRecord end = boxed<CurveRecord>("slu-", x - 3 * kNoteWidth, 0, x, 20);
                end.m_wId = slur;
                put(out, end);
            }
            if (m == 0 && n == 0) {
                LineRecord start = boxed<LineRecord>("dyna", x, 110, x + 400, 130);
                start.m_wId = hairpin;
                put(out, start);
            }
            if (m == kMeasures - 1 && n == 0) {
                LineRecord end = boxed<LineRecord>("dyn-", x, 110, x + 10, 130);
                end.m_wId = hairpin;
                put(out, end);
            }
        }
    }
    return out;
}

// Ends the program when the score cannot be made as it must be.
void require(bool made, const char* what)
{
    if (made)
        return;
    std::fprintf(stderr, "the bench score's %s could not be made\n", what);
    std::abort();
}

// The score of `pagesPerPart` pages a score part.
std::unique_ptr<CEMFDoc> benchScore(int pagesPerPart)
{
    return [pagesPerPart] {
        auto made = std::make_unique<CEMFDoc>();
        made->CreateScore();
        ScoreHeader* header = made->GetHeader();
        CScore& score = *made->GetScore();
        ScoreContext* context = score.GetContext();
        context->m_Format.m_awWords[0] = 1;
        context->m_Format.m_awWords[6] = 2480;
        context->m_Format.m_awWords[7] = 3508;
        std::vector<int> chords;
        std::vector<int> barlines;
        Bytes records = staveRecords(chords, barlines);
        int measure = 1;
        for (int p = 0; p < kScoreParts; ++p) {
            UnselectScorePart(context, 0);
            InsertScorePart(header, context, 0, "Part", "P");
            // Four staves of their own: each keeps its own time.
            SystemStaffTable& master = context->m_aCursors[0].m_pScorePart->m_Master;
            master.m_nDefined = 1;
            master.m_nCount = kStaves;
            for (int t = 0; t < kStaves; ++t) {
                master.m_aEntries[t].m_bPart = std::uint8_t(t);
                master.m_aEntries[t].m_bStaveSlot = std::uint8_t(t);
            }
            for (int g = 0; g < pagesPerPart; ++g) {
                // Each new node goes after the one selected at its level.
                UnselectSystem(context, 0);
                require(InsertPage(header, context, g == 0 ? 0 : kSelectNext) != 0, "page");
                for (int s = 0; s < kSystems; ++s) {
                    // The system's measures go on from the last system's.
                    for (int barline : barlines)
                        BarlineView(records.data() + barline).m_nMeasure = std::int16_t(measure++);
                    UnselectStave(context, 0);
                    require(InsertSystem(header, context, s == 0 ? 0 : kSelectNext,
                                         {100, std::int16_t(100 + 800 * s), 2380,
                                          std::int16_t(700 + 800 * s)}) != 0,
                            "system");
                    for (int t = 0; t < kStaves; ++t)
                        require(InsertStave(context, t == 0 ? 0 : kSelectNext,
                                            {100, std::int16_t(100 + 200 * t), 2380,
                                             std::int16_t(200 + 200 * t)}) != 0,
                                "stave");
                    for (int t = 0; t < kStaves; ++t) {
                        UnselectStave(context, 0);
                        require(SelectStave(context, 0, t) != 0, "select");
                        const int first = GetStaveHeader(context, 0)->m_nLastObject;
                        if (GoToObject(context, 0, first) < 0)
                            GoToObject(context, 0, first);
                        std::uint8_t* at = InsertObjectSpace(context, 0, int(records.size()));
                        require(at != nullptr, "records");
                        std::memcpy(at, records.data(), records.size());
                        for (int chord : chords)
                            CChordCursor(&score, 0, first + chord).SetLyric("\x04\x0dla");
                    }
                }
            }
        }
        ResetCursor(context, 0);
        return made;
    }();
}

std::string folder()
{
    static const std::string path = [] {
        const std::filesystem::path made =
            std::filesystem::temp_directory_path() / "orvanta_bench_niff";
        std::filesystem::create_directories(made);
        return made.string();
    }();
    return path;
}

void BM_NiffExportVariantC(benchmark::State& state)
{
    const std::string what = "NIFF export of " + std::to_string(2 * state.range(0)) + " pages";
    // The targets are the 100-page score's; the test build's two pages have none.
    if (state.range(0) == kPagesPerPart)
        bench::DescribeRun(
            state, what,
            {bench::AtMost("ms_per_page", 1, "ms"), bench::AtMost("heap_to_file", 8, "x")});
    else
        bench::DescribeRun(state, what);
    const int pagesPerPart = int(state.range(0));
    const std::unique_ptr<CEMFDoc> doc = benchScore(pagesPerPart);
    CScore& score = *doc->GetScore();
    const std::string path = folder() + "/score.nif";
    std::size_t largest = 0;
    for (auto _ : state) {
        const std::size_t base = counted_heap::LiveBytes();
        counted_heap::ResetPeak();
        CNiffExport exporter(score);
        if (exporter.ExportParts(path, true, false, false, false) != 0) {
            state.SkipWithError("the export failed");
            break;
        }
        state.PauseTiming();
        state.counters["heap_to_file"] = 0;
        largest = 0;
        for (int p = 1; p <= kScoreParts; ++p) {
            const std::string file = folder() + "/score_part" + std::to_string(p) + ".nif";
            std::error_code error;
            largest = std::max<std::size_t>(largest, std::filesystem::file_size(file, error));
        }
        state.counters["heap_to_file"] =
            largest != 0 ? double(counted_heap::PeakBytes() - base) / double(largest) : 0;
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(largest);
    state.counters["ms_per_page"] = benchmark::Counter(
        double(kScoreParts * pagesPerPart) * 1e-3,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The test build's smoke pass exports one page a score part.
BENCHMARK(BM_NiffExportVariantC)->Arg(kPagesPerPart)->Arg(1)->Unit(benchmark::kMillisecond);

// The larger file of the export above loaded and indexed whole: bytes a
// second, and the heap the index takes beyond the file's bytes a page (the
// file's own bytes, from 1 MB on, are mapped apart from the heap).
void BM_NiffLoadAndIndex(benchmark::State& state)
{
    bench::DescribeRun(state, "a NIFF file of " + std::to_string(state.range(0)) +
                                  " pages loaded and indexed");
    const int pagesPerPart = int(state.range(0));
    const std::string path = folder() + "/load.nif";
    {
        const std::unique_ptr<CEMFDoc> doc = benchScore(pagesPerPart);
        // One part, as a score made in the program has.
        AddInstrumentTemplate(doc->GetScore()->GetContext()->m_Templates);
        CNiffExport exporter(*doc->GetScore());
        if (exporter.ExportParts(path, true, false, false, false) != 0) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    const std::string file = folder() + "/load_part1.nif";
    std::error_code error;
    const std::size_t size = std::filesystem::file_size(file, error);
    double indexPerPage = 0;
    for (auto _ : state) {
        const std::size_t base = counted_heap::LiveBytes();
        counted_heap::ResetPeak();
        CNiffFile loaded;
        if (!loaded.Load(file)) {
            state.SkipWithError("the load failed");
            break;
        }
        const std::size_t beyondFile = counted_heap::PeakBytes() - base;
        indexPerPage = double(beyondFile > size ? beyondFile - size : beyondFile) / pagesPerPart;
        benchmark::DoNotOptimize(loaded.Staves().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
    state.counters["file_bytes"] = double(size);
    state.counters["heap_bytes_per_page"] = indexPerPage;
}
BENCHMARK(BM_NiffLoadAndIndex)->Arg(kPagesPerPart)->Arg(1)->Unit(benchmark::kMillisecond);

// The same file imported whole into a fresh document bound to its MIDI
// document: the frame, every stave's content, the ties, and the MIDI image
// built once at the end. Milliseconds a page.
void BM_NiffImport(benchmark::State& state)
{
    bench::DescribeRun(state,
                       "a NIFF file of " + std::to_string(state.range(0)) + " pages imported");
    const int pagesPerPart = int(state.range(0));
    const std::string path = folder() + "/import.nif";
    {
        const std::unique_ptr<CEMFDoc> doc = benchScore(pagesPerPart);
        AddInstrumentTemplate(doc->GetScore()->GetContext()->m_Templates);
        CNiffExport exporter(*doc->GetScore());
        if (exporter.ExportParts(path, true, false, false, false) != 0) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    const std::string file = folder() + "/import_part1.nif";
    ImportNiffEachIteration(state, file);
    state.counters["ms_per_page"] = benchmark::Counter(
        double(pagesPerPart) * 1e-3,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NiffImport)->Arg(kPagesPerPart)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process, so that each export measures the
    // exporter on memory the process already has rather than the kernel's
    // clearing of fresh pages (bench/niff_chunks.cpp measures that apart).
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
