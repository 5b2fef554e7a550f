// The note column layout and the drawing of chords, beams, ties and slurs
// on a dense page.
//
// The page: A4 at 300 dots per inch, twelve systems of one staff 80 units
// high (a space of 20), each holding fifty chords in beam groups of four
// (600 chords in 150 groups): eighths and sixteenths on changing pitches,
// every third note with an accidental, every fifth dotted, a tie from each
// group's second note to its third (on one pitch), and a slur over each
// group. The layout run lays out every chord again (its stems, heads,
// accidental columns and beam group); the drawing run draws the twelve rows
// at 100 % into an image cleared beforehand (the clearing is not timed).
// Targets in release on one core: at most 3 ms for the layout of all the
// chords, at most 8 ms for the drawing.

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "layout/note_column_layout.h"
#include "platform/painter_dc.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/staff_row.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "view/notation_drawing.h"
#include "view/score_renderer.h"
#include "vovdoc/score_object.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{

constexpr int kSystems = 12;
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr int kStaffLeft = 150;
constexpr int kStaffWidth = 2180;
constexpr int kStaffHeight = 80;
constexpr int kFirstStaff = 250;
constexpr int kPitch = 270;
constexpr int kChords = 50;
constexpr int kGroup = 4;

SRect rect(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

void putWord(std::uint8_t* at, int value)
{
    const auto word = static_cast<std::int16_t>(value);
    std::memcpy(at, &word, 2);
}

struct ChordPage {
    ChordPage()
    {
        header = NewScoreHeader();
        context = InitScoreHeader(header);
        SetCurrentScoreHeader(header);
        InsertScorePart(header, context, kSelectNext, "Part", "P");
        InsertPage(header, context, kSelectNext);
        for (int s = 0; s < kSystems; ++s) {
            const int top = kFirstStaff + s * kPitch;
            InsertSystem(header, context, kSelectNext,
                         rect(kStaffLeft, top, kStaffLeft + kStaffWidth, top + kStaffHeight));
            InsertStave(context, kSelectNext,
                        rect(kStaffLeft, top, kStaffLeft + kStaffWidth, top + kStaffHeight));
        }
        score = std::make_unique<CScore>(header, context);
        for (int s = 0; s < kSystems; ++s)
            fill(s);
        // The boxes the drawing works from.
        layoutAll();
    }
    ~ChordPage()
    {
        score.reset();
        CloseJournal(header);
    }

    void SelectRow(int cursor, int system)
    {
        ResetCursor(context, cursor);
        SelectScorePart(context, cursor, 0);
        SelectPage(context, cursor, 0);
        SelectSystem(context, cursor, system);
        SelectStave(context, cursor, 0);
    }

    std::uint8_t* add(int type, SRect box = {})
    {
        GoToObject(context, 1, GetStaveHeader(context, 1)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 1, g_VovObjTypes[type].m_bSize, type);
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            reinterpret_cast<VovObject*>(record)->m_rcBox = box;
        return record;
    }
    int offset() { return GetObjectOffset(context, 1); }

    void curve(std::uint8_t* record, int x0, int x1, int y)
    {
        const int points[8] = {x0, y, x0 + 10, y - 15, x1 - 10, y - 15, x1, y};
        for (int n = 0; n < 8; ++n)
            putWord(record + 22 + 2 * n, points[n]);
        reinterpret_cast<VovObject*>(record)->m_rcBox = rect(x0, y - 15, x1, y);
    }

    void fill(int system)
    {
        SelectRow(1, system);
        const int step = (kStaffWidth - 100) / kChords;
        std::vector<int> chords;
        for (int c = 0; c < kChords; ++c) {
            const int member = c % kGroup;
            const int x = 100 + c * step;
            const int position = member == 2 ? 128 + (c / kGroup) % 6 + 1 : 128 + (c + member) % 8;
            const int id = system * 100 + c / kGroup + 1;
            chords.push_back(GetStaveHeader(context, 1)->m_nLastObject);
            add(OT_VRTE, rect(x, 0, x + 24, kStaffHeight))[16] = 1;
            auto* stem = reinterpret_cast<StemRecord*>(add(OT_STEM, rect(x, -50, x + 24, 60)));
            stem->m_bValue = static_cast<std::uint8_t>(c % 3 == 0 ? 6 : 5);
            stem->m_bDots = static_cast<std::uint8_t>(c % 5 == 0 ? 1 : 0);
            stem->m_bShape = kStemUp | kStemBeamed | 0x10;
            const int beams = stem->m_bValue - 4;
            stem->m_bBeams = static_cast<std::uint8_t>((member > 0 ? beams << 4 : 0) |
                                                       (member < kGroup - 1 ? beams : 0));
            std::uint8_t* group = add(member == 0 ? OT_BEAM : OT_BEAM_PART, rect(x, -50, x + 74, -30));
            if (member == 0) {
                putWord(group + 16, id);
                group[18] = kGroup;
                group[19] = 3;
            } else {
                putWord(group + 8, id);
                group[10] = kGroup;
                group[11] = static_cast<std::uint8_t>(member);
            }
            std::uint8_t* note = add(OT_NOTE);
            note[9] = static_cast<std::uint8_t>(position);
            note[12] = static_cast<std::uint8_t>(c % 3 == 0 ? 128 : c % 3 == 1 ? 0 : 32);
            if (member == 1) {
                note[11] = 0x80;
                std::uint8_t* tie = add(OT_TIEB);
                putWord(tie + 16, id);
                curve(tie, x + 20, x + step, 90);
            } else if (member == 2) {
                note[11] = 0x08;
                std::uint8_t* tie = add(OT_TIE_END);
                putWord(tie + 16, id);
                curve(tie, x - step + 20, x, 90);
            }
            if (member == 0) {
                std::uint8_t* slur = add(OT_SLUR);
                putWord(slur + 16, id);
                curve(slur, x, x + 3 * step + 24, -70);
            } else if (member == kGroup - 1) {
                std::uint8_t* slur = add(OT_SLUR_END);
                putWord(slur + 16, id);
                curve(slur, x - 3 * step, x + 24, -70);
            }
        }
        m_aChords.push_back(chords);
    }

    int layoutAll()
    {
        int laid = 0;
        for (int s = 0; s < kSystems; ++s) {
            SelectRow(0, s);
            for (int chord : m_aChords[static_cast<std::size_t>(s)])
                laid += LayoutNoteColumn(*score, chord, kColumnRelayout, 0, 0) >= 0 ? 1 : 0;
        }
        return laid;
    }

    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CScore> score;
    std::vector<std::vector<int>> m_aChords;
};

void BM_LayoutEveryChord(benchmark::State& state)
{
    ChordPage page;
    int laid = 0;
    for (auto _ : state)
        laid = page.layoutAll();
    state.counters["chords"] = laid;
}
BENCHMARK(BM_LayoutEveryChord)->Unit(benchmark::kMillisecond);

void BM_DrawChordsBeamsTiesAndSlurs(benchmark::State& state)
{
    ChordPage page;
    CScoreRenderer renderer(*page.score);
    CNotationDrawing notation(*page.score, renderer);
    renderer.m_pSeams = &notation;
    const CScaleRatio ratio{1, 1};
    QImage image(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
    const LRect whole{0, 0, image.width(), image.height()};
    CPainterDC dc(image);
    for (auto _ : state) {
        state.PauseTiming();
        dc.FillSolidRect(whole, RGB(255, 255, 255));
        state.ResumeTiming();
        for (int s = 0; s < kSystems; ++s) {
            page.SelectRow(1, s);
            CStaffMetrics metrics = StaffMetricsOf(page.context, 1, &ratio);
            renderer.DrawStaffObjects(1, &dc, &metrics);
        }
    }
}
BENCHMARK(BM_DrawChordsBeamsTiesAndSlurs)->Unit(benchmark::kMillisecond);

} // namespace
