// Painting a dense page through the score view's paint path.
//
// The page: A4 at 300 dots per inch, twelve systems of four staves, each
// stave holding 150 records (135 chords and 15 barlines). The first run
// paints the whole page at 100 % into an offscreen image through
// CPageView::Paint, straight or through the view's memory surface; the
// second scrolls a 1200 x 900 client by one line and paints the strip that
// came into view, as the window does after moving its contents. Targets in
// release on one core: at most 10 ms a page and 2 ms a line.
//
// The first paint is timed alone, not averaged over repeats: after opening
// (a fresh process for each sample, every cache of the drawing cold) and
// after a resize (a view that painted before, given a client size it has not
// had, so that a memory surface is made afresh). Each paints the whole page
// at 100 %, straight or through the memory surface. Target: at most 10 ms.
//
// Figures taken before the renderer drew the notation itself left the
// chords out: the page's renderer draws them now, as the view's did.

#include "bench_score.h"
#include "bench_target.h"
#include "platform/painter_dc.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "view/page_renderer.h"
#include "view/page_view.h"
#include "view/score_renderer.h"
#include "view/zoom_table.h"
#include "vovdoc/score_object.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kSystems = 12;
constexpr int kStaves = 4;
constexpr int kChords = 135;
constexpr int kBarlines = 15;
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr int kLeft = 150;
constexpr int kWidth = 2180;
constexpr int kStaffHeight = 40;
constexpr int kStaffPitch = 62;
constexpr int kSystemPitch = 270;
constexpr int kFirstTop = 250;
constexpr int kZoom100 = 9;
constexpr double kFirstPaintTargetMs = 10;

SRect rect(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

struct DensePage {
    DensePage()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header, kPageWidth);
        context->m_Format.m_awWords[7] = kPageHeight;
        InsertPage(header, context, kSelectNext);
        for (int s = 0; s < kSystems; ++s) {
            const int top = kFirstTop + s * kSystemPitch;
            InsertSystem(header, context, kSelectNext,
                         rect(kLeft, top, kLeft + kWidth, top + kStaves * kStaffPitch));
            for (int t = 0; t < kStaves; ++t) {
                const int staff = top + t * kStaffPitch;
                InsertStave(context, kSelectNext, rect(kLeft, staff, kLeft + kWidth, staff + kStaffHeight));
            }
        }
        score = std::make_unique<CScore>(header, context);
        for (int s = 0; s < kSystems; ++s)
            for (int t = 0; t < kStaves; ++t)
                fill(s, t);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        // The page takes its format from the score part: A4 high as well as
        // wide, so that it scrolls.
        GetEffectivePageFormat(context, 0)->m_awWords[7] = kPageHeight;
    }
    ~DensePage()
    {
        score.reset();
        CloseJournal(header);
    }

    void add(int type, SRect box)
    {
        GoToObject(context, 1, GetStaveHeader(context, 1)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 1, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = box;
    }

    void fill(int system, int stave)
    {
        ResetCursor(context, 1);
        SelectScorePart(context, 1, 0);
        SelectPage(context, 1, 0);
        SelectSystem(context, 1, system);
        SelectStave(context, 1, stave);
        const int step = (kWidth - 100) / (kChords + kBarlines);
        for (int n = 0; n < kChords + kBarlines; ++n) {
            const int x = 100 + n * step;
            if (n % 10 == 9)
                add(OT_BARL, rect(x, 0, x + 4, kStaffHeight));
            else
                add(OT_VRTE, rect(x, 0, x + 8, kStaffHeight));
        }
    }

    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CScore> score;
};

struct PaintedView {
    explicit PaintedView(LSize client) : image(client.cx, client.cy, QImage::Format_ARGB32_Premultiplied)
    {
        LastZoomIndex() = kZoom100;
        view = std::make_unique<CPageView>(*page.score, pages, staves);
        view->Layout(client);
        image.fill(Qt::white);
    }
    DensePage page;
    CScoreRenderer staves{*page.score};
    CPageRenderer pages{*page.score, staves};
    std::unique_ptr<CPageView> view;
    QImage image;
};

void BM_PaintDensePage(benchmark::State& state)
{
    bench::DescribeRun(state,
                       state.range(0) != 0 ? "a dense page painted through the memory surface"
                                           : "a dense page painted directly",
                       {bench::TimeAtMost(10, "ms")});
    PaintedView painted({kPageWidth, kPageHeight});
    const bool throughSurface = state.range(0) != 0;
    const LRect all{0, 0, kPageWidth, kPageHeight};
    for (auto _ : state) {
        CPainterDC dc(painted.image);
        if (throughSurface)
            painted.view->m_nViewFlags |= kViewFlagRedrawSurface;
        painted.view->Paint(dc, all);
    }
}
BENCHMARK(BM_PaintDensePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Milliseconds of one whole paint of the view's client, straight or through
// its memory surface.
double timePaint(PaintedView& painted, LSize client, bool throughSurface)
{
    CPainterDC dc(painted.image);
    if (throughSurface)
        painted.view->m_nViewFlags |= kViewFlagRedrawSurface;
    const auto start = std::chrono::steady_clock::now();
    painted.view->Paint(dc, {0, 0, client.cx, client.cy});
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The first paint of a process: each sample in a child of its own, which
// builds the page and paints it once.
void BM_FirstPaintAfterOpen(benchmark::State& state)
{
    const bool throughSurface = state.range(0) != 0;
    for (auto _ : state) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            PaintedView painted({kPageWidth, kPageHeight});
            const double ms = timePaint(painted, {kPageWidth, kPageHeight}, throughSurface);
            const bool sent = ::write(pipe[1], &ms, sizeof ms) == sizeof ms;
            ::_exit(sent ? 0 : 1);
        }
        ::close(pipe[1]);
        double ms = 0;
        const bool read = child > 0 && ::read(pipe[0], &ms, sizeof ms) == sizeof ms;
        ::close(pipe[0]);
        int status = 0;
        if (child > 0)
            ::waitpid(child, &status, 0);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the painting child failed");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
    bench::DescribeRun(state,
                       throughSurface ? "first paint after opening, through the memory surface"
                                      : "first paint after opening, direct",
                       {bench::TimeAtMost(kFirstPaintTargetMs, "ms")});
}
BENCHMARK(BM_FirstPaintAfterOpen)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A paint at a client size the view has not had, in a process that painted
// before: the sizes take turns.
void BM_FirstPaintAfterResize(benchmark::State& state)
{
    const bool throughSurface = state.range(0) != 0;
    const LSize sizes[] = {{kPageWidth, kPageHeight}, {kPageWidth - 40, kPageHeight - 30}};
    PaintedView painted(sizes[0]);
    timePaint(painted, sizes[0], throughSurface);
    int turn = 0;
    for (auto _ : state) {
        const LSize client = sizes[++turn % 2];
        painted.view->Layout(client);
        state.SetIterationTime(timePaint(painted, client, throughSurface) / 1000);
    }
    bench::DescribeRun(state,
                       throughSurface ? "first paint after a resize, through the memory surface"
                                      : "first paint after a resize, direct",
                       {bench::TimeAtMost(kFirstPaintTargetMs, "ms")});
}
BENCHMARK(BM_FirstPaintAfterResize)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ScrollOneLine(benchmark::State& state)
{
    bench::DescribeRun(state, "a one-line scroll and its strip painted",
                       {bench::TimeAtMost(2, "ms")});
    constexpr LSize kClient{1200, 900};
    PaintedView painted(kClient);
    CScrollModel& scroll = painted.view->Scroll();
    int direction = 1;
    for (auto _ : state) {
        SPoint moved{};
        if (!scroll.ScrollBy(0, direction * scroll.Y().m_nLine, false, &moved)) {
            direction = -direction;
            scroll.ScrollBy(0, direction * scroll.Y().m_nLine, false, &moved);
        }
        CPainterDC dc(painted.image);
        const LRect strip = moved.y > 0 ? LRect{0, kClient.cy - moved.y, kClient.cx, kClient.cy}
                                        : LRect{0, 0, kClient.cx, -moved.y};
        painted.view->Paint(dc, strip);
    }
}
BENCHMARK(BM_ScrollOneLine)->Unit(benchmark::kMillisecond);

} // namespace
