// Speed of the line-symbol writer: 100 symbols written into a document's
// page of 12 staves (six systems of two), each stave holding 16 chords of
// one stem and one note: on every stave four crescendos and four
// decrescendos, over and under it by turns, each over two chords (96
// hairpins, through the hairpin tool in Insert mode), and on the first
// stave of the first four systems a tuplet bracket over three chords. The
// document is made again outside the timing before every write.
//
// Target on one core of a release build: CLineSymbolSet::WriteToScore at
// most 5 ms.
//
// And the curve attachment the writer calls for every curve: 100 curves
// entered with AttachTieOrSlur into the same page, its chords paired by
// note position: on every stave four ties between the notes of a pair and
// four slurs over a pair, and on the first four staves a slur over four
// chords. Target: the 100 curves at most 5 ms.

#include "bench_target.h"
#include "document_page.h"
#include "twelve_staves.h"

#include "editing/editor_state.h"
#include "images/recognition_options.h"
#include "recognition/localizers/line_symbols.h"
#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/stave_selection.h"
#include "recognition/symbols/tie_slur_attachment.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "support/recording_midi_link.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{

using namespace twelve_staves;

constexpr int kChords = 16;
constexpr int kHairpinsPerStave = 8;
constexpr int kBracketSystems = 4;
constexpr int kChordStep = 130;

// Page x of a chord's left edge.
int ChordX(int chord)
{
    return 220 + kChordStep * chord;
}

std::uint8_t* Append(ScoreContext* context, int type, int pageX)
{
    GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
    std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
    if (record != nullptr)
        reinterpret_cast<VovObject*>(record)->m_rcBox = {Edge(pageX - kLeft), 0, Edge(pageX - kLeft + 20),
                                                        Edge(kStaffHeight)};
    return record;
}

// A document whose page holds the staves and their chords; cursor 0 on the
// page.
// The position code of a chord's note: by turns, or (`paired`) the same for
// the two chords of each pair, which a tie may join.
int NoteCode(int chord, bool paired)
{
    return 130 + (paired ? chord / 2 : chord) % 5;
}

struct ChordDocument : BenchDocumentPage {
    bool ok = false;

    explicit ChordDocument(bool paired = false)
    {
        if (!Start())
            return;
        ScoreHeader* header = doc.GetHeader();
        for (int system = 0; system < kSystems; ++system) {
            const int first = system * kStavesPerSystem;
            InsertSystem(header, context, kSelectNext,
                         {Edge(kLeft), Edge(StaveTop(first)), Edge(kRight),
                          Edge(StaveTop(first + kStavesPerSystem - 1) + kStaffHeight)});
            for (int s = first; s < first + kStavesPerSystem; ++s) {
                if (InsertStave(context, kSelectNext, {Edge(kLeft), Edge(StaveTop(s)), Edge(kRight),
                                                       Edge(StaveTop(s) + kStaffHeight)}) != 1)
                    return;
                FirstObject(context, 0);
                for (int chord = 0; chord < kChords; ++chord) {
                    std::uint8_t* vrte = Append(context, OT_VRTE, ChordX(chord));
                    auto* stem = reinterpret_cast<StemRecord*>(Append(context, OT_STEM, ChordX(chord) + 18));
                    std::uint8_t* note = Append(context, OT_NOTE, ChordX(chord));
                    if (vrte == nullptr || stem == nullptr || note == nullptr)
                        return;
                    ChordView(vrte).m_bStems = 1;
                    // The chord's and its stem's boxes reach up to the stem's end.
                    reinterpret_cast<VovObject*>(vrte)->m_rcBox.top = -2 * kSpacing;
                    stem->m_Header.m_rcBox.top = -2 * kSpacing;
                    stem->m_bValue = 4;
                    stem->m_bShape = static_cast<std::uint8_t>(kStemUp | 2 << 4);
                    NoteView(note).m_bPosition = static_cast<std::uint8_t>(NoteCode(chord, paired));
                }
            }
            UnselectStave(context, 0);
        }
        Finish(kStavesPerSystem);
        ok = true;
    }
};

// The page's staves, for the localizer and for the set.
struct StaffLines {
    CRecognitionPage page;
    StaffRecords records;
    PageStaffTable table{};

    explicit StaffLines(CLocalizer& localizer)
    {
        SetPageDescriptor(page.Descriptor(), kPageWidth, kPageHeight, 0);
        page.SetResolution(300);
        records.SetStaves(localizer, page.Descriptor());
        table.Count = kStaves;
        for (int s = 0; s < kStaves; ++s)
            table.Staves[s] = records.staves[static_cast<std::size_t>(s)];
    }
};

// The 100 symbols, as the finder leaves them.
void AddSymbols(CLineSymbolSet& set)
{
    for (int s = 0; s < kStaves; ++s) {
        for (int k = 0; k < kHairpinsPerStave; ++k) {
            auto h = std::make_unique<CLineSymbol>();
            h->m_nSymbolId = k % 2 == 0 ? kCrescendoSymbolId : kDecrescendoSymbolId;
            h->m_nStave = s;
            const int left = ChordX(2 * k) - 4;
            const int right = ChordX(2 * k + 1) + 24;
            const int top = k % 4 < 2 ? StaveTop(s) - 60 : StaveTop(s) + kStaffHeight + 30;
            h->m_rect = {left, top, right, top + 30};
            h->m_area = h->m_rect;
            set.m_Curves.push_back(std::move(h));
        }
    }
    for (int system = 0; system < kBracketSystems; ++system) {
        const int s = system * kStavesPerSystem;
        auto b = std::make_unique<CTupletBracket>();
        b->m_pSet = &set;
        b->m_nSide = 1;
        b->SetStave(s, kStaves);
        const int left = ChordX(4 * system) - 4;
        const int right = ChordX(4 * system + 2) + 24;
        const int top = StaveTop(s) - 50;
        b->SetLeftHook({left, top, left + 3, top + 15});
        b->SetRightHook({right - 3, top, right, top + 15});
        set.m_Brackets.push_back(std::move(b));
    }
}

void BM_LineSymbolWriteToScore(benchmark::State& state)
{
    bench::DescribeRun(state, "100 hairpins and brackets written into a page",
                       {bench::TimeAtMost(5, "ms")});
    auto localizer = std::make_unique<CLocalizer>();
    const StaffLines lines(*localizer);
    localizer->SetSettings({.m_wFlags = kRecEndings | kRecTriplets});
    CLineSymbolSet& set = localizer->LineSymbols();
    int hairpins = 0;
    int tuplets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<ChordDocument>();
        if (!document->ok) {
            state.SkipWithError("no document");
            break;
        }
        set.Clear();
        set.Attach(lines.page, *localizer, lines.table);
        AddSymbols(set);
        document->SelectThePage();
        state.ResumeTiming();
        set.WriteToScore(document->context, 0, *document->doc.GetScore(), TheEditorState());
        state.PauseTiming();
        hairpins = document->Count("dyna");
        tuplets = document->Count("tupl");
        document.reset();
        state.ResumeTiming();
    }
    state.counters["symbols"] = static_cast<double>(set.m_Curves.size() + set.m_Brackets.size());
    state.counters["hairpins_written"] = hairpins;
    state.counters["tuplets_written"] = tuplets;
}
BENCHMARK(BM_LineSymbolWriteToScore)->Unit(benchmark::kMillisecond);

constexpr int kPairsPerStave = 8;
constexpr int kLongSlurStaves = 4;

struct Curve {
    int stave;
    SRect box; // page pixels
    SRect ends;
    int bend;
};

SRect PageRect(int left, int top, int right, int bottom)
{
    return {Edge(left), Edge(top), Edge(right), Edge(bottom)};
}

// The y of the note of a chord's code on stave `s` (128 the bottom line,
// a half spacing per step up).
int NoteY(int s, int code)
{
    return StaveTop(s) + kStaffHeight - (code - 128) * kSpacing / 2;
}

// The 100 curves over the heads: a tie or a slur over each pair of chords,
// and a slur over four chords on the first staves.
std::vector<Curve> Curves()
{
    std::vector<Curve> curves;
    for (int s = 0; s < kStaves; ++s) {
        for (int k = 0; k < kPairsPerStave; ++k) {
            const int y = NoteY(s, NoteCode(2 * k, true)) - kSpacing;
            const int x1 = ChordX(2 * k) + 20;
            const int x2 = ChordX(2 * k + 1);
            if (k % 2 == 0)
                curves.push_back({s, PageRect(x1, y - 8, x2, y), PageRect(x1, y, x2, y), kBendOne});
            else
                curves.push_back({s, PageRect(x1 - 10, y - 30, x2 + 10, y), PageRect(x1 - 10, y, x2 + 10, y - 20),
                                  kBendOne});
        }
    }
    for (int s = 0; s < kLongSlurStaves; ++s) {
        const int y = StaveTop(s) - kSpacing;
        curves.push_back({s, PageRect(ChordX(0), y - 30, ChordX(3) + 20, y), PageRect(ChordX(0), y, ChordX(3) + 20, y - 25),
                          kBendOne});
    }
    return curves;
}

void BM_AttachTieOrSlur(benchmark::State& state)
{
    bench::DescribeRun(state, "100 ties and slurs attached in a page",
                       {bench::TimeAtMost(5, "ms")});
    auto localizer = std::make_unique<CLocalizer>();
    StaffLines lines(*localizer);
    PageStaffTable* table = lines.page.AllocStaffTable();
    if (table == nullptr) {
        state.SkipWithError("no staff table");
        return;
    }
    *table = lines.table;
    const std::vector<Curve> curves = Curves();
    // The finder's two lists of curves taken (500 values each).
    std::vector<std::int16_t> even(500);
    std::vector<std::int16_t> odd(500);
    int ties = 0;
    int slurs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<ChordDocument>(true);
        if (!document->ok) {
            state.SkipWithError("no document");
            break;
        }
        document->SelectThePage();
        RectList(even).Clear();
        RectList(odd).Clear();
        const CurveLists lists{even, odd};
        ties = 0;
        slurs = 0;
        state.ResumeTiming();
        for (const Curve& c : curves) {
            if (SelectStaveByPageIndex(document->context, 0, c.stave) == 0)
                continue;
            int symbolId = 0;
            if (AttachTieOrSlur(c.box, c.ends, c.bend, *document->doc.GetScore(), document->context, lines.page, lists, c.stave, true,
                                symbolId) != 0)
                (symbolId == kTieSymbolId ? ties : slurs) += 1;
        }
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["curves"] = static_cast<double>(curves.size());
    state.counters["ties_made"] = ties;
    state.counters["slurs_made"] = slurs;
}
BENCHMARK(BM_AttachTieOrSlur)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
