// Save as PDF of a dense 10-page score.
//
// The score: Letter at 300 dots per inch, made as a new score of four parts
// in eight systems, then nine pages more of eight systems; every stave
// holds 32 chords in eight beam groups of four (eighths and sixteenths, a
// tie and a slur in each group, bench/beamed_chords.h), laid out, with a
// barline after each group and a hairpin under it. Every run writes the
// whole score into a PDF file through the print run, fonts embedded, as the
// program's services have it (no view is open), and reports the file's
// size. Targets in release on one core: at most 1 s a score and a file
// under 2 MB.
//
// Figures taken before the renderer drew the notation itself measured
// pages without their notes: their staves held only trills, hairpins and
// barlines, and a chord, beam, tie or slur printed without a view was left
// out.

#include "beamed_chords.h"
#include "bench_run.h"
#include "bench_target.h"

#include "app/process_services.h"
#include "layout/note_column_layout.h"
#include "print/pdf_export.h"
#include "print/print_pages.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "view/score_renderer.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/page_layout.h"
#include "vovdoc/score_object.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kPages = 10;
constexpr int kSystems = 8;
constexpr int kParts = 4;
constexpr int kChords = 32;
constexpr int kLeft = 100;
constexpr int kRight = 2450;
constexpr int kStaveHeight = 100;
constexpr int kStavePitch = 90;
constexpr int kSystemPitch = 380;
constexpr int kFirstTop = 300;

SRect rect(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

NewScoreSettings denseSettings()
{
    NewScoreSettings settings;
    SetPageFormatDefaults(settings.m_Format);
    settings.m_nSystemType = kSystemTypeSolo;
    settings.m_nSystems = kSystems;
    settings.m_nStavesPerSystem = kParts;
    SystemStaffTable& table = settings.m_StaffTable;
    table.m_nDefined = 1;
    table.m_nCount = kParts;
    for (int n = 0; n < kParts; ++n) {
        table.m_aEntries[n] = {};
        table.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
        table.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
        table.m_aEntries[n].m_nGapBelow = 200;
    }
    settings.m_strTitle = "Dense";
    return settings;
}

struct DenseScore {
    DenseScore()
    {
        doc.CreateScore();
        CScore& score = *doc.GetScore();
        NewScoreSettings settings = denseSettings();
        score.CreateNewScore(settings);
        context = score.GetContext();
        for (int page = 1; page < kPages; ++page) {
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, page - 1);
            InsertPage(score.GetHeader(), context, kSelectNext);
            for (int s = 0; s < kSystems; ++s) {
                const int top = kFirstTop + s * kSystemPitch;
                const SRect system = rect(kLeft, top, kRight, top + kParts * kStavePitch);
                score.InsertSystem(s == 0 ? 0 : kSelectNext, &system);
                for (int t = 0; t < kParts; ++t) {
                    const int y = top + t * kStavePitch;
                    const SRect stave = rect(kLeft, y, kRight, y + kStaveHeight);
                    score.InsertStave(t == 0 ? 0 : kSelectNext, &stave);
                }
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        for (int page = 0; page < kPages; ++page)
            for (int s = 0; SelectStaveOf(page, s, 0); ++s)
                for (int t = 0; SelectStaveOf(page, s, t); ++t)
                    fill();
    }

    bool SelectStaveOf(int page, int system, int stave)
    {
        ResetCursor(context, 1);
        return SelectScorePart(context, 1, 0) != 0 && SelectPage(context, 1, page) != 0 &&
               SelectSystem(context, 1, system) != 0 && SelectStave(context, 1, stave) != 0;
    }

    std::uint8_t* add(int type, SRect box)
    {
        GoToObject(context, 1, GetStaveHeader(context, 1)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 1, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = box;
        return record;
    }

    // The chords of the stave cursor 1 selects, laid out; after each group
    // a barline and under it a hairpin.
    void fill()
    {
        const int step = (kRight - kLeft - 200) / kChords;
        CBeamedChordWriter writer(context, 1, kStaveHeight);
        const std::vector<int> chords = writer.Write(100, step, kChords, ++filled * 100);
        for (int group = 0; group < kChords / kBeamGroup; ++group) {
            const int x = 100 + (group + 1) * kBeamGroup * step - step / 2;
            add(OT_BARL, rect(x, 0, x + 4, kStaveHeight));
            add(OT_DYNA, rect(x - 3 * step, 140, x - step, 180))[18] = 1;
        }
        for (int chord : chords)
            LayoutNoteColumn(*doc.GetScore(), chord, kColumnRelayout, 1, 0);
    }

    CEMFDoc doc;
    ScoreContext* context = nullptr;
    // The staves filled so far: each numbers its groups from its own hundred.
    int filled = 0;
};

void BM_SaveDenseScoreAsPdf(benchmark::State& state)
{
    bench::DescribeRun(state, "Save as PDF of a dense 10-page score",
                       {bench::TimeAtMost(1000, "ms"), bench::AtMost("file_bytes", 2e6, "bytes")});
    DenseScore dense;
    CScoreRenderer staves(*dense.doc.GetScore());
    const PrintRange range = MakePrintRange(dense.context, 0, true);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("dense.pdf"));
    for (auto _ : state) {
        std::string error;
        if (!SaveScorePdf(*dense.doc.GetScore(), staves, range, path.toStdString(), &error))
            state.SkipWithError(error.c_str());
    }
    state.counters["pages"] = range.m_nMaxPage;
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_SaveDenseScoreAsPdf)->Unit(benchmark::kMillisecond);

} // namespace

// The score is laid out and printed with what the program's start-up
// installs (its placement, text styles and the rest).
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    InstallProcessServices(ProcessServices{});
    const int result = RunBenchmarks(argc, argv);
    RemoveProcessServices();
    return result;
}
