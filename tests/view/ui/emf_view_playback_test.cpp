// The score view while a score plays: a started note's stem and the sung
// syllable are repainted magenta, every message is acknowledged, a note
// ending on a page not shown drops that page's notes, and the flush leaves
// no magenta, even when a queued note's staff is gone.

#include "painted_areas.h"
#include "played_colour.h"
#include "window_fixture.h"

#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/records/chord_records.h"
#include "store/text_styles.h"
#include "support/stave_stream_fixture.h"
#include "platform/painter_dc.h"

#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <vector>

namespace view_playback
{
namespace
{

using view_test::MagentaIn;
using view_test::WindowFixture;

// The chord's x in its stave, stave units.
constexpr int kChordX = 600;
constexpr int kStemSize = 36;

// A window at 50 % over a new score whose first stave (of page `chordPage`)
// holds one chord with a lyric of `verses`.
struct PlayingWindow {
    explicit PlayingWindow(const std::vector<std::string>& verses, int pages = 1, int chordPage = 0)
        : window(pages)
    {
        CScore& score = window.drawing.Score();
        ScoreContext* context = score.GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, chordPage);
        if (chordPage > 0) {
            // Added pages are empty: the chord's page gets a system of one
            // stave.
            const SRect rect{100, 300, 2450, 401};
            EXPECT_EQ(score.InsertSystem(0, &rect), 1);
            EXPECT_EQ(score.InsertStave(0, &rect), 1);
        }
        SelectSystem(context, 0, 0);
        SelectStave(context, 0, 0);
        StaveWriter writer(context, 0);
        chord = writer.Chord(kChordX, {StemPlan{}});
        reinterpret_cast<VovObject*>(writer.At(chord))->m_rcBox.right = kChordX + 40;
        stem = chord + static_cast<int>(sizeof(ChordRecord));
        head = stem + kStemSize;
        CFormattedText text;
        for (std::size_t n = 0; n < verses.size(); ++n)
            text.SetLine(static_cast<int>(n), verses[n].c_str(), kKindWordEnd);
        CChordCursor lyric(&score, 0, chord);
        lyric.SetLyric(text.GetText().c_str());
        lyric.SetLyricAttr(1);
        pos = score.GetScorePos(0);
        SRect staff{};
        score.GetStaveRect(0, staff);
        // The chord's column from the staff's top to well under it, in the
        // window's pixels at 50 %.
        column = QRect((staff.left + kChordX - 30) / 2, (staff.top - 100) / 2, 100 / 2 + 30,
                       (staff.bottom - staff.top + 700) / 2);
        stemArea = QRect((staff.left + kChordX - 10) / 2, (staff.top - 60) / 2, 40,
                         (staff.bottom - staff.top + 120) / 2);
        lyricBand = QRect(column.left(), (staff.bottom + 10) / 2, column.width(), 300 / 2);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        window.view->OnUpdate(0);
        window.view->Services().onPlaybackAck = [this](std::uint32_t message) { acks.push_back(message); };
    }
    void Send(std::uint32_t message, int offset, std::uint32_t packed)
    {
        window.view->OnPlaybackMessage(message, static_cast<std::uint32_t>(offset),
                                       static_cast<std::int32_t>(packed));
    }
    QImage Screen() { return window.Screen(); }
    CPlayedNoteQueue& Played() { return window.drawing.Score().PlayedNotes(); }

    WindowFixture window;
    int chord = -1;
    int stem = -1;
    int head = -1;
    ScorePos pos = 0;
    QRect column;
    QRect stemArea;
    QRect lyricBand;
    std::vector<std::uint32_t> acks;
};

// Line n of a lyric event: n + 1 in the top three bits.
std::uint32_t lyricLine(ScorePos pos, int line)
{
    return pos | static_cast<std::uint32_t>(line + 1) << 29;
}

// The window's page painted into an image of the window's size, only
// `area` drawn, over a colour no drawing uses.
QImage paintOnly(CEMFView& view, const QRect& area)
{
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    CPainterDC dc(image);
    view.PageView().Paint(dc, {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    return image;
}

struct RepaintRow {
    const char* name;
    QRect rect;
};

// Each row's rectangle, repainted on its own, holds exactly the pixels the
// paint of the whole window puts there (and enough drawn to compare); the
// whole paint.
QImage ExpectRepaintsDrawTheWhole(CEMFView& view, const std::vector<RepaintRow>& rows)
{
    const QImage whole = paintOnly(view, QRect(QPoint(0, 0), view.viewport()->size()));
    const COLORREF paper = view.Staves().m_Options.m_crPageBackground;
    const QRgb background = qRgb(paper & 0xFF, (paper >> 8) & 0xFF, (paper >> 16) & 0xFF);
    for (const RepaintRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QRect rect = row.rect.intersected(whole.rect());
        const QImage part = paintOnly(view, rect);
        int ink = 0;
        int differing = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                ink += whole.pixel(x, y) != background ? 1 : 0;
                differing += part.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
            }
        EXPECT_GT(ink, rect.width()) << "too little drawn there to compare";
        EXPECT_EQ(differing, 0);
    }
    return whole;
}

} // namespace

TEST(EMFViewPlayback, TheStemAndTheSungSyllableAreMagentaUntilTheFlush)
{
    PlayingWindow w({"la"});
    EXPECT_EQ(MagentaIn(w.Screen(), w.column), 0);
    PaintedAreas painted(*w.window.view->viewport());
    // The paint of the window's layout comes first.
    painted.Painted();

    painted.Forget();
    w.Send(kMsgPlayNoteStart, w.head, w.pos);
    const QRegion noteArea = painted.Painted();
    EXPECT_TRUE(noteArea.intersects(w.stemArea)) << "the stem's rectangle is repainted";
    EXPECT_LT(noteArea.boundingRect().width(), w.window.view->viewport()->width() / 2)
        << "not the whole window";
    const QImage playing = w.Screen();
    EXPECT_GT(MagentaIn(playing, w.stemArea), 0) << "the sounding stem";
    EXPECT_EQ(MagentaIn(playing, w.lyricBand), 0) << "no syllable sung yet";

    painted.Forget();
    w.Send(kMsgPlayLyric, w.chord, lyricLine(w.pos, 0));
    EXPECT_TRUE(painted.Painted().intersects(w.lyricBand));
    EXPECT_GT(MagentaIn(w.Screen(), w.lyricBand), 0) << "the sung syllable";

    w.Send(kMsgPlayNoteEnd, w.head, w.pos);
    EXPECT_EQ(MagentaIn(w.Screen(), w.stemArea), 0) << "the note ended";
    w.Send(kMsgPlayNoteStart, w.head, w.pos);
    w.Send(kMsgPlayFlush, 0, w.pos);
    EXPECT_EQ(MagentaIn(w.Screen(), w.column), 0) << "nothing magenta after the flush";
    EXPECT_EQ(w.Played().LiveCount(), 0);
    EXPECT_EQ(w.acks, (std::vector<std::uint32_t>{kMsgPlayNoteStart, kMsgPlayLyric,
                                                  kMsgPlayNoteEnd, kMsgPlayNoteStart,
                                                  kMsgPlayFlush}))
        << "every message acknowledged";
}

TEST(EMFViewPlayback, LyricLinesAndIgnoredEvents)
{
    struct Row {
        const char* name;
        std::uint32_t message;
        bool onChord;          // the record is the chord, else the stave's first record
        int line;              // -1: no line bits
        bool firstVerse;       // magenta expected on verse 1
        bool secondVerse;      // and on verse 2
    };
    const Row rows[] = {
        {"line bits 0 name the last line, wrapped by the row's two", kMsgPlayLyric, true, -1,
         false, true},
        {"the first line", kMsgPlayLyric, true, 0, true, false},
        {"a record that is no note or chord is acknowledged and ignored", kMsgPlayEventStart,
         false, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayingWindow w({"one", "two"});
        const std::uint32_t packed = row.line < 0 ? w.pos : lyricLine(w.pos, row.line);
        w.Send(row.message, row.onChord ? w.chord : 0, packed);
        const QImage screen = w.Screen();
        // The two verses split the lyric band under the chord.
        const int middle = w.lyricBand.top() + w.lyricBand.height() / 3;
        const QRect first(w.lyricBand.left(), w.lyricBand.top(), w.lyricBand.width(),
                          middle - w.lyricBand.top());
        const QRect second(w.lyricBand.left(), middle, w.lyricBand.width(),
                           w.lyricBand.bottom() - middle);
        EXPECT_EQ(MagentaIn(screen, first) > 0, row.firstVerse);
        EXPECT_EQ(MagentaIn(screen, second) > 0, row.secondVerse);
        EXPECT_EQ(w.acks, std::vector<std::uint32_t>{row.message});
    }
}

TEST(EMFViewPlayback, ANoteEndingOnAnotherPageDropsThatPage)
{
    PlayingWindow w({"la"}, 2);
    const ScorePos secondPage = w.pos | 1u << 16;
    w.Played().Update({static_cast<std::int16_t>(w.chord), static_cast<std::int16_t>(w.stem),
                       secondPage, 0},
                      true);
    w.Send(kMsgPlayNoteStart, w.head, w.pos);
    ASSERT_EQ(w.Played().LiveCount(), 2);
    w.Send(kMsgPlayNoteEnd, w.head, secondPage);
    EXPECT_EQ(w.Played().LiveCount(), 1) << "the second page's note is gone";
    EXPECT_EQ(w.window.drawing.Score().GetPageIndex(w.window.view->PageView().m_nCursor), 0)
        << "the page shown stays";
    EXPECT_EQ(w.acks.size(), 2u);
}

// In the continuous layout the pages are one strip: a note starting on the
// second page scrolls the strip down to it and is drawn there, at that
// page's place; the flush clears it.
TEST(EMFViewPlayback, TheContinuousLayoutFollowsANoteOntoTheNextPage)
{
    PlayingWindow w({"la"}, 2, 1);
    CEMFView& view = *w.window.view;
    view.OnTrueScrollVertical();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.PageView().m_nTrueScroll, kTrueScrollVertical);
    const QImage before = w.Screen();
    EXPECT_EQ(MagentaIn(before, before.rect()), 0);
    const int top = view.PageView().Scroll().PixelPos().y;

    w.Send(kMsgPlayNoteStart, w.head, w.pos);
    EXPECT_GT(view.PageView().Scroll().PixelPos().y, top + before.height())
        << "scrolled past the first screen, down to the second page";
    const QImage playing = w.Screen();
    EXPECT_GT(MagentaIn(playing, playing.rect()), 0) << "the stem sounds on the second page";
    EXPECT_EQ(view.PageView().m_lastPlayedPage.m_nKey, 1) << "score part 0, page 1";

    w.Send(kMsgPlayFlush, 0, w.pos);
    const QImage flushed = w.Screen();
    EXPECT_EQ(MagentaIn(flushed, flushed.rect()), 0);
    EXPECT_EQ(w.acks, (std::vector<std::uint32_t>{kMsgPlayNoteStart, kMsgPlayFlush}));
}

// A queued note whose staff no longer exists is passed over: the flush
// still ends, empties the queue and is acknowledged.
TEST(EMFViewPlayback, TheFlushPassesOverAStaffThatIsGone)
{
    PlayingWindow w({"la"});
    w.Played().Update({static_cast<std::int16_t>(w.chord), static_cast<std::int16_t>(w.stem),
                       w.pos | 9u << 16, 0},
                      true);
    w.Send(kMsgPlayNoteStart, w.head, w.pos);
    EXPECT_GT(MagentaIn(w.Screen(), w.stemArea), 0);
    w.Send(kMsgPlayFlush, 0, w.pos);
    EXPECT_EQ(w.Played().LiveCount(), 0);
    EXPECT_EQ(MagentaIn(w.Screen(), w.column), 0);
    EXPECT_EQ(w.acks, (std::vector<std::uint32_t>{kMsgPlayNoteStart, kMsgPlayFlush}));
}

// A repaint of part of the window draws there exactly what a paint of the
// whole window draws, whatever the stave's drawing passes over outside it:
// a played stem, syllables and the hyphen and extender that join them,
// staff lines between chords, each rectangle repainted on its own.
TEST(EMFViewPlayback, ARepaintOfPartOfTheWindowDrawsWhatTheWholePaintDraws)
{
    WindowFixture window;
    CScore& score = window.drawing.Score();
    ScoreContext* context = score.GetContext();
    view_test::SelectFirstStave(context);
    // Two verses: "hel - lo world ___" and "a b c d".
    const struct {
        int x;
        const char* first;
        std::uint8_t firstKind;
        const char* second;
    } chords[] = {
        {500, "hel", kKindHyphen, "a"},
        {700, "lo", kKindWordEnd, "b"},
        {900, "world", kKindExtender, "c"},
        {1300, "", kKindExtender, "d"},
    };
    StaveWriter writer(context, 0);
    std::vector<int> offsets;
    for (const auto& chord : chords) {
        const int offset = writer.Chord(chord.x, {StemPlan{}});
        reinterpret_cast<VovObject*>(writer.At(offset))->m_rcBox.right =
            static_cast<std::int16_t>(chord.x + 40);
        offsets.push_back(offset);
    }
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        CFormattedText text;
        text.SetLine(0, chords[k].first, chords[k].firstKind);
        text.SetLine(1, chords[k].second, kKindWordEnd);
        CChordCursor lyric(&score, 0, offsets[k]);
        lyric.SetLyric(text.GetText().c_str());
        lyric.SetLyricAttr(1);
    }
    const ScorePos pos = score.GetScorePos(0);
    SRect staff{};
    score.GetStaveRect(0, staff);
    view_test::SelectFirstPage(context);
    CEMFView& view = *window.view;
    view.OnUpdate(0);
    // The second chord sounds.
    view.OnPlaybackMessage(kMsgPlayNoteStart,
                           static_cast<std::uint32_t>(offsets[1]) + sizeof(ChordRecord) + kStemSize,
                           static_cast<std::int32_t>(pos));

    // Window pixels at 50 % of a stave-unit rectangle of the first stave.
    const auto area = [&](int left, int top, int right, int bottom) {
        return QRect((staff.left + left) / 2, (staff.top + top) / 2, (right - left) / 2,
                     (bottom - top) / 2);
    };
    const int height = staff.bottom - staff.top;
    const QImage whole = ExpectRepaintsDrawTheWhole(
        view, {
                  {"the played stem", area(690, -60, 770, height + 60)},
                  {"the first verse's hyphen and syllables",
                   area(480, height + 10, 780, height + 200)},
                  {"the middle of the extender", area(1050, height + 10, 1150, height + 200)},
                  {"the second verse alone", area(400, height + 100, 1400, height + 300)},
                  {"staff lines between chords", area(780, 0, 880, height)},
                  {"a strip across the whole stave", area(0, height / 2, 2000, height / 2 + 10)},
              });
    EXPECT_GT(MagentaIn(whole, area(690, -60, 770, height + 60)), 0);
}

// A cross-staff note is drawn on the neighbouring stave, outside the band of
// the stave that holds it and away from its chord: a repaint there draws
// the note and its stem as the whole paint does, for a note moved down from
// the upper stave and one moved up from the lower; a played one shows
// magenta in the window.
TEST(EMFViewPlayback, ARepaintOverACrossStaffNoteDrawsWhatTheWholePaintDraws)
{
    WindowFixture window;
    CScore& score = window.drawing.Score();
    ScoreContext* context = score.GetContext();
    view_test::SelectFirstStave(context);
    SRect upper{};
    score.GetStaveRect(0, upper);
    SelectStave(context, 0, 1);
    SRect lower{};
    ASSERT_NE(score.GetStaveRect(0, lower), 0) << "a system of two staves";
    const int height = upper.bottom - upper.top;
    // The lower stave's top in the upper stave's units.
    const int gap = lower.top - upper.top;
    // Staff positions: two spaces under the bottom line, a space above it,
    // two spaces over the top line.
    constexpr std::uint8_t kUnderBottom = 124;
    constexpr std::uint8_t kOverBottom = 130;
    constexpr std::uint8_t kOverTop = 140;
    constexpr std::uint8_t kToStaveBelow = 0x10;
    constexpr std::uint8_t kToStaveAbove = 0x20;
    const auto box = [](int left, int top, int bottom) {
        return SRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                     static_cast<std::int16_t>(left + 10), static_cast<std::int16_t>(bottom)};
    };
    const auto crossing = [&](std::uint8_t direction, std::uint8_t position,
                              std::uint8_t placement, SRect stemBox) {
        StemPlan plan;
        plan.direction = direction;
        plan.notes = {NotePlan{.position = position, .placement = placement}};
        plan.box = stemBox;
        return plan;
    };
    SelectStave(context, 0, 0);
    StaveWriter above(context, 0);
    // An up stem standing on the lower stave, its note under it.
    const int underLower = above.Chord(
        600, {crossing(kStemUp, kUnderBottom, kToStaveBelow,
                       box(600, gap + height / 2, gap + 3 * height / 2 + 20))});
    // A down stem from a note on the lower stave reaching under that stave.
    above.Chord(1000, {crossing(kStemDown, kOverBottom, kToStaveBelow,
                                box(1000, gap + height / 2, gap + height + 60))});
    SelectStave(context, 0, 1);
    StaveWriter below(context, 0);
    // An up stem from the lower stave to a note over the upper stave.
    below.Chord(1400, {crossing(kStemUp, kOverTop, kToStaveAbove,
                                box(1400, -gap - height, height / 2))});
    const ScorePos pos = [&] {
        SelectStave(context, 0, 0);
        return score.GetScorePos(0);
    }();
    view_test::SelectFirstPage(context);
    CEMFView& view = *window.view;
    view.OnUpdate(0);
    view.OnPlaybackMessage(kMsgPlayNoteStart,
                           static_cast<std::uint32_t>(underLower) + sizeof(ChordRecord) +
                               kStemSize,
                           static_cast<std::int32_t>(pos));

    // Window pixels at 50 % of a rectangle in the upper stave's units.
    const auto area = [&](int left, int top, int right, int bottom) {
        return QRect((upper.left + left) / 2, (upper.top + top) / 2, (right - left) / 2,
                     (bottom - top) / 2);
    };
    const QRect underLowerNote = area(570, gap + height + 10, 660, gap + 2 * height);
    const QImage whole = ExpectRepaintsDrawTheWhole(
        view, {
                  {"a note under the lower stave", underLowerNote},
                  {"its stem on the lower stave", area(590, gap + 10, 640, gap + height)},
                  {"a stem reaching under the lower stave",
                   area(990, gap + height + 10, 1040, gap + height + 70)},
                  {"a note over the upper stave", area(1370, -height, 1460, -10)},
                  {"a strip across both staves", area(0, height / 2, 2000, gap + height / 2)},
              });
    EXPECT_GT(MagentaIn(whole, underLowerNote), 0) << "the played note";
    EXPECT_GT(MagentaIn(window.Screen(), underLowerNote), 0) << "repainted in the window";
}

} // namespace view_playback
