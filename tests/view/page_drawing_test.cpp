// Pages drawn offscreen: the header, page numbers, tempo mark, staff lines,
// brackets, braces and part names found again in the pixels, against the
// music font's metadata and the text fonts' own metrics.

#include "page_drawing_fixture.h"

#include "geometry/smufl_metadata.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/tree_insert.h"
#include "view/view_options.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/instrument_templates.h"

#include <QFont>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace
{

// The ink box of a text in a face at a pixel size, relative to the pen at
// the baseline, as the font's own metrics give it.
QRectF textInk(const char* family, int pixels, bool bold, bool italic, const QString& text)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font).tightBoundingRect(text);
}

qreal textAdvance(const char* family, int pixels, bool bold, bool italic, const QString& text)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font).horizontalAdvance(text);
}

// A text style's height in device pixels at the page's 300 dpi on a 96-dpi
// image through the ratio.
int stylePixels(const PageDrawing& page, int height)
{
    return -page.ratio.Scale(-height * 300 / 96);
}

std::function<bool(QRgb)> exactly(COLORREF colour)
{
    return [colour](QRgb pixel) {
        return qRed(pixel) == GetRValue(colour) && qGreen(pixel) == GetGValue(colour) &&
               qBlue(pixel) == GetBValue(colour);
    };
}

// The text area's edges on the device.
int leftEdge(const PageDrawing& page)
{
    return page.ratio.Scale(100);
}
int rightEdge(const PageDrawing& page)
{
    return page.ratio.Scale(2550 - 100);
}

void addScorePart(PageDrawing& page)
{
    CScore& score = page.Score();
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    ASSERT_EQ(score.InsertScorePart(kSelectNext, "", ""), 1);
    ASSERT_EQ(InsertPage(score.GetHeader(), score.GetContext(), 0), 1);
    ASSERT_EQ(score.BuildScorePart(page.settings), 1);
}

} // namespace

// The title is centred on the text area, the composer line ends at its
// right edge, one title line below.
TEST(PageDrawing, TitleCentredAndComposerLineRightAligned)
{
    // The staves are drawn light grey (none is the active one), so only the
    // texts are dark.
    PageDrawing page(PageSettings(kSystemTypeSolo, 1, 2));
    ASSERT_EQ(page.Draw(), 1);
    const int titleLine = page.ratio.Scale(200);
    const std::optional<QRect> title = page.Ink(PageDark, QRect(0, 0, page.image.width(), titleLine));
    ASSERT_TRUE(title.has_value());
    const double centre = (leftEdge(page) + rightEdge(page)) / 2.0;
    EXPECT_NEAR((title->left() + title->right() + 1) / 2.0, centre, 1.0);
    const QRectF titleInk = textInk("Times New Roman", stylePixels(page, 29), true, false, "Sonata");
    EXPECT_NEAR(title->width(), titleInk.width(), 2.0);

    const std::optional<QRect> composer = page.Ink(
        PageDark, QRect(leftEdge(page), titleLine, rightEdge(page) - leftEdge(page) + 40, titleLine));
    ASSERT_TRUE(composer.has_value());
    const int pixels = stylePixels(page, 21);
    const QRectF ink = textInk("Arial", pixels, false, true, "Composer");
    const qreal advance = textAdvance("Arial", pixels, false, true, "Composer");
    EXPECT_NEAR(composer->right() + 1, rightEdge(page) - advance + ink.right(), 2.0);
    EXPECT_NEAR(composer->width(), ink.width(), 2.0);
}

// With two score parts the first page of each carries "%s - Part %d" with
// its own number; an empty title with one score part draws no header.
TEST(PageDrawing, EveryScorePartsTitleCarriesItsNumber)
{
    PageDrawing page(PageSettings(kSystemTypeSolo, 1, 1));
    addScorePart(page);
    const int titleLine = page.ratio.Scale(200);
    const int pixels = stylePixels(page, 29);
    for (const int part : {0, 1}) {
        ASSERT_EQ(page.Draw(part, 0), 1);
        const std::optional<QRect> title =
            page.Ink(PageDark, QRect(0, 0, page.image.width(), titleLine));
        ASSERT_TRUE(title.has_value());
        const QString text = QString("Sonata - Part %1").arg(part + 1);
        EXPECT_NEAR(title->width(), textInk("Times New Roman", pixels, true, false, text).width(),
                    2.0)
            << part;
    }

    PageDrawing untitled(PageSettings(kSystemTypeSolo, 1, 1));
    untitled.Context()->m_szTitle[0] = '\0';
    untitled.Context()->m_szSubtitle[0] = '\0';
    ASSERT_EQ(untitled.Draw(), 1);
    EXPECT_FALSE(untitled.Ink(PageDark, QRect(0, 0, untitled.image.width(), titleLine)));
}

// "- %d -" at page height - 160 in its three places; absent on the first
// page without first-page numbers, with none, and when the last system's
// bottom + 80 reaches the line.
TEST(PageDrawing, PageNumbers)
{
    struct Row {
        const char* name;
        std::uint16_t mode;
        int systems;
        bool drawn;
    };
    const Row rows[] = {
        {"middle", 0x0, 10, true},         {"left", 0x4, 10, true},
        {"right", 0x8, 10, true},          {"not on the first page", 0x1, 10, false},
        {"none", 0x2, 10, false},          {"no room below the last system", 0x0, 11, false},
    };
    // Without a number on the first page, the second page still has one.
    {
        PageDrawing page(PageSettings(kSystemTypeSolo, 1, 1));
        page.staves->m_Options.m_wPageNumbers = 0x1;
        ScoreContext* context = page.Context();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        ASSERT_EQ(InsertPage(page.Score().GetHeader(), context, kSelectNext), 1);
        const SRect rect{100, 100, 2450, 201};
        ASSERT_EQ(page.Score().InsertSystem(0, &rect), 1);
        ASSERT_EQ(page.Score().InsertStave(0, &rect), 1);
        ASSERT_EQ(page.Draw(0, 1), 1);
        const int line = page.ratio.Scale(3300 - 160);
        EXPECT_TRUE(page.Ink(PageDark, QRect(0, line - 4, page.image.width(), 60)));
    }
    for (const Row& row : rows) {
        // Light grey staves: only the number is dark.
        PageDrawing page(PageSettings(kSystemTypeSolo, 1, row.systems));
        page.staves->m_Options.m_wPageNumbers = row.mode;
        ASSERT_EQ(page.Draw(), 1) << row.name;
        const int line = page.ratio.Scale(3300 - 160);
        const std::optional<QRect> number =
            page.Ink(PageDark, QRect(0, line - 4, page.image.width(), page.image.height() - line + 4));
        ASSERT_EQ(number.has_value(), row.drawn) << row.name;
        if (!row.drawn)
            continue;
        EXPECT_GE(number->top(), line) << row.name;
        EXPECT_LE(number->bottom(), line + 40) << row.name;
        const double middle = (leftEdge(page) + rightEdge(page)) / 2.0;
        if (row.mode == 0x0) {
            EXPECT_NEAR((number->left() + number->right() + 1) / 2.0, middle, 3.0);
        }
        if (row.mode == 0x4) {
            EXPECT_NEAR(number->left(), leftEdge(page), 4.0);
        }
        if (row.mode == 0x8) {
            EXPECT_LT(number->right(), rightEdge(page));
            EXPECT_GT(number->left(), middle);
        }
    }
}

// The initial tempo is drawn only over a first staff lower than 150.
TEST(PageDrawing, TempoMarkOnlyBelowTheTopLimit)
{
    for (const int top : {150, 151}) {
        NewScoreSettings settings = PageSettings(kSystemTypeSolo, 1, 1);
        settings.m_nTempo = 96;
        settings.m_bShowTitle = false;
        settings.m_bShowSubtitle = false;
        settings.m_Format.m_awWords[8] = static_cast<std::uint16_t>(top);
        PageDrawing page(std::move(settings), {1, 1});
        page.staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
        ASSERT_EQ(page.Draw(), 1);
        const std::optional<QRect> mark = page.Ink(PageDark, QRect(0, 0, 1000, top));
        EXPECT_EQ(mark.has_value(), top == 151) << top;
        if (mark) {
            EXPECT_GE(mark->left(), 100 + 12) << "half a unit right of the staff";
        }
    }
}

// One filled rectangle per staff line, a space apart from the staff's top,
// in the staff colour; magenta for a marked stave; light grey for the staves
// other than the active one when the active staff is shown.
TEST(PageDrawing, StaffLinesAndTheirColours)
{
    PageDrawing page(PageSettings(kSystemTypeSolo, 2, 1), {1, 1});
    page.staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
    ASSERT_EQ(page.Draw(), 1);
    ScoreContext* context = page.Context();
    ASSERT_TRUE(SelectStave(context, 1, 0) || true);
    ResetCursor(context, 2);
    SelectScorePart(context, 2, 0);
    SelectPage(context, 2, 0);
    SelectSystem(context, 2, 0);
    SelectStave(context, 2, 0);
    const CStaffMetrics m = StaffMetricsOf(context, 2, &page.ratio);
    std::vector<int> rows;
    const int x = 1000;
    for (int y = m.m_nZoomOrgY - 5; y < m.m_nZoomOrgY + m.m_nZoomHeight + 20; ++y)
        if (PageDark(page.image.pixel(x, y)) && !PageDark(page.image.pixel(x, y - 1)))
            rows.push_back(y);
    ASSERT_EQ(rows.size(), 5u);
    for (int line = 0; line < 5; ++line)
        EXPECT_EQ(rows[line], m.m_nZoomOrgY + line * m.m_nZoomSpace) << line;
    const std::optional<QRect> first = page.Ink(PageDark, QRect(0, rows[0], 2550, 1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->left(), m.m_nZoomOrgX);
    EXPECT_EQ(first->right(), m.m_nZoomOrgX + m.m_nZoomWidth - 1);

    // Marked stave 1, and the active staff shown with cursor 0 on stave 0.
    GetStaveHeader(context, 2)->m_abKept[0] = 0;
    SelectStave(context, 2, 1);
    GetStaveHeader(context, 2)->m_abKept[0] |= kNodeSelected;
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 0);
    SelectStave(context, 0, 0);
    ASSERT_EQ(page.Draw(), 1);
    const QRect second = page.StaveRect(0, 1);
    EXPECT_TRUE(page.Ink(exactly(kMarkedColour), second));
    page.staves->m_Options.m_wOptions |= kViewShowActiveStaff;
    GetStaveHeader(context, 2)->m_abKept[0] = 0;
    ASSERT_EQ(page.Draw(), 1);
    EXPECT_TRUE(page.Ink(exactly(kInactiveStaffColour), second));
    EXPECT_FALSE(page.Ink(exactly(kInactiveStaffColour), page.StaveRect(0, 0)));
    EXPECT_TRUE(page.Ink(exactly(RGB(0, 0, 0)), page.StaveRect(0, 0)));
}

// A bracket's bar runs from one staff unit above the first staff to one
// below the last, two units wide, a space left of the staves, with its end
// glyphs outside that run; a brace reaches from the first staff's top to
// four spaces below the last staff's top, as wide as the font's glyph is
// for that height.
TEST(PageDrawing, BracketsAndBraces)
{
    for (const bool brace : {false, true}) {
        NewScoreSettings settings = PageSettings(kSystemTypeSolo, 2, 1);
        settings.m_bShowTitle = settings.m_bShowSubtitle = false;
        settings.m_StaffTable.m_aEntries[0].m_wGroupBits = brace ? 0x200 : 0x30;
        settings.m_StaffTable.m_aEntries[1].m_wGroupBits = brace ? 0x400 : 0x50;
        PageDrawing page(std::move(settings), {1, 1});
        page.staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
        ASSERT_EQ(page.Draw(), 1);
        const QRect first = page.StaveRect(0, 0);
        const QRect last = page.StaveRect(0, 1);
        ScoreContext* context = page.Context();
        ResetCursor(context, 2);
        SelectScorePart(context, 2, 0);
        SelectPage(context, 2, 0);
        SelectSystem(context, 2, 0);
        SelectStave(context, 2, 1);
        const CStaffMetrics m = StaffMetricsOf(context, 2, &page.ratio);
        const int space = m.m_nZoomSpace;
        if (!brace) {
            const int unit = m.m_nZoomUnit;
            const int x = first.left() - space;
            const int top = first.top() - unit;
            const int bottom = m.m_nZoomOrgY + m.m_nZoomHeight + unit;
            const std::optional<QRect> bar =
                page.Ink(PageDark, QRect(x, top, 2 * unit, bottom - top));
            ASSERT_TRUE(bar);
            EXPECT_EQ(*bar, QRect(x, top, 2 * unit, bottom - top));
            const std::optional<QRect> all =
                page.Ink(PageDark, QRect(x - space, 0, 3 * space, 2 * last.bottom()));
            ASSERT_TRUE(all);
            EXPECT_LT(all->top(), top) << "the top end glyph above the bar";
            EXPECT_GT(all->bottom(), bottom) << "the bottom end glyph below it";
            continue;
        }
        const std::optional<QRect> ink =
            page.Ink(AnyInkOf, QRect(0, 0, first.left(), 2 * last.bottom()));
        ASSERT_TRUE(ink);
        const int height = last.top() + 4 * space - first.top();
        EXPECT_NEAR(ink->top(), first.top(), 1);
        EXPECT_NEAR(ink->bottom() + 1, last.top() + 4 * space, 1);
        const std::optional<QRectF> box = SmuflBox("brace");
        ASSERT_TRUE(box);
        EXPECT_NEAR(ink->width(), height * box->width() / box->height(), 2.0);
        EXPECT_NEAR(ink->left(), first.left() - 2 * space, 1);
    }
}

// A brace group of one staff, which a new score of one part gets, draws no
// brace: nothing is drawn left of the staff.
TEST(PageDrawing, ABraceOfOneStaffIsNotDrawn)
{
    NewScoreSettings settings = PageSettings(kSystemTypeSolo, 1, 1);
    settings.m_bShowTitle = settings.m_bShowSubtitle = false;
    settings.m_StaffTable.m_aEntries[0].m_wGroupBits = 0x700;
    PageDrawing page(std::move(settings), {1, 1});
    page.staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
    ASSERT_EQ(page.Draw(), 1);
    const QRect staff = page.StaveRect(0, 0);
    EXPECT_FALSE(page.Ink(AnyInkOf, QRect(0, 0, staff.left(), 2 * staff.bottom())));
}

// Part names: the first system is labelled with names; later systems are
// bare in the names-only mode and carry abbreviations of at most six
// characters at three quarters of the first system's size in the mode of
// names and abbreviations.
TEST(PageDrawing, PartNames)
{
    for (const int mode : {kPartNamesOnly, kPartNamesAndAbbreviations}) {
        NewScoreSettings settings = PageSettings(kSystemTypeSolo, 1, 2);
        settings.m_bShowTitle = settings.m_bShowSubtitle = false;
        settings.m_Format.m_awWords[10] = 600;
        PageDrawing page(std::move(settings), {1, 1});
        page.staves->m_Options.m_wOptions =
            static_cast<std::uint16_t>((page.staves->m_Options.m_wOptions & ~kViewShowActiveStaff &
                                        ~kViewPartNamesMask) |
                                       mode << 2);
        ScoreContext* context = page.Context();
        ResetCursor(context, 1);
        SelectScorePart(context, 1, 0);
        ASSERT_EQ(SetInstrumentNames(context, 1, 0, "Cello", "Violoncello"), 1);
        ASSERT_EQ(page.Draw(), 1);
        const QRect first = page.StaveRect(0, 0);
        const QRect second = page.StaveRect(1, 0);
        const std::optional<QRect> name =
            page.Ink(PageDark, QRect(0, first.top() - 40, first.left(), first.height() + 80));
        ASSERT_TRUE(name) << mode;
        const int pixels = stylePixels(page, 14);
        EXPECT_NEAR(name->width(), textInk("Times New Roman", pixels, true, true, "Cello").width(),
                    2.0);
        const std::optional<QRect> label =
            page.Ink(PageDark, QRect(0, second.top() - 40, second.left(), second.height() + 80));
        if (mode == kPartNamesOnly) {
            EXPECT_FALSE(label);
            continue;
        }
        ASSERT_TRUE(label);
        EXPECT_NEAR(label->width(),
                    textInk("Times New Roman", pixels * 3 / 4, true, true, "Violon").width(), 2.0);
    }
}

// A stave drawn alone is centred in its rectangle by the controller's share
// of it, in the dimmed colour, over the page background.
TEST(PageDrawing, StavePreviewIsCentredByTheControllerShare)
{
    PageDrawing page(PageSettings(kSystemTypeSolo, 1, 1), {1, 1});
    page.NewImage();
    const LRect rect{10, 10, 810, 200};
    page.pages->DrawStavePreview(page.dc.get(), rect, MakeScorePos(0, 0, 0, 0), page.ratio);
    const int height = rect.bottom - rect.top;
    const int y = rect.top + (height - ControllerBandUnscale(height, page.staves->m_Options) + 1) / 2;
    EXPECT_EQ(ControllerBandUnscale(190, page.staves->m_Options), 4 * 190 / (6 + 4));
    const std::optional<QRect> lines =
        page.Ink(exactly(page.staves->m_Options.m_crDimmed), QRect(0, 0, 900, 300));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->top(), y);
    EXPECT_EQ(lines->left(), rect.left);
    EXPECT_EQ(page.Score().m_bPreviewDraw, 0);
}

TEST(PageDrawing, ControllerBandShare)
{
    ViewDrawOptions options;
    options.m_bControllers = 0x12;
    options.m_bControllerSizes = 0x35;
    EXPECT_EQ(ControllerBandHeight(100, options), (5 * 100 + 4) / 8);
    options.m_bControllers = 0x22;
    EXPECT_EQ(ControllerBandHeight(100, options), (3 * 100 + 4) / 8);
    EXPECT_EQ(ControllerBandUnscale(100, options), 4 * 100 / 7);
    options.m_bControllers = 0x02;
    EXPECT_EQ(ControllerBandHeight(100, options), 0);
}

TEST(PageDrawing, PartTitleFormat)
{
    EXPECT_EQ(FormatPartTitle("%s - Part %d", "Sonata", 2), "Sonata - Part 2");
    EXPECT_EQ(FormatPartTitle("100% %s", "x", 1), "100% x");
}

// The name column is as wide as the labels it shows: full names on the
// first system, abbreviations of six characters after it (not three, which
// left the drawn abbreviations wider than their column).
TEST(PageDrawing, NameColumnMeasuresWhatIsDrawn)
{
    PageDrawing page(PageSettings(kSystemTypeSolo, 1, 2), {1, 1});
    page.NewImage();
    ScoreContext* context = page.Context();
    ResetCursor(context, 1);
    SelectScorePart(context, 1, 0);
    ASSERT_EQ(SetInstrumentNames(context, 1, 0, "Violoncello solo part", "Violoncello"), 1);
    CFont font;
    LogFont description;
    description.lfHeight = -30;
    description.lfFaceName = "Times New Roman";
    ASSERT_TRUE(font.CreateFontIndirect(description));
    const CSelectObject<CFont> use(*page.dc, &font);
    SelectPage(context, 1, 0);
    SelectSystem(context, 1, 0);
    EXPECT_EQ(page.pages->GetNameColumnWidth(1, font, page.dc.get()),
              page.dc->GetTextExtent("Violoncello solo").cx);
    SelectSystem(context, 1, 1);
    EXPECT_EQ(page.pages->GetNameColumnWidth(1, font, page.dc.get()),
              page.dc->GetTextExtent("Violon").cx);
    EXPECT_GT(page.dc->GetTextExtent("Violon").cx, page.dc->GetTextExtent("Vio").cx);
    EXPECT_EQ(page.pages->GetNameColumnWidth(1, font, nullptr), 0)
        << "no device context to measure with";
}

// The controllers laid over the staves draw their curves over each staff's
// lines widened by the controller's share; the tempo controller over the
// first staff only; without controllers nothing is asked.
TEST(PageDrawing, ControllerBandsGoToTheControllers)
{
    struct Recording : IScoreControllers {
        std::vector<std::pair<LRect, bool>>* bands;
        void AttachDocument(CScoreCore&, bool) override {}
        bool UpdateControllers() override { return false; }
        bool HasPoints() const override { return false; }
        void ClearPoints() override {}
        void PackPoints() override {}
        bool ScalePoints(double) override { return false; }
        void ApplySettings() override {}
        void InvalidateControllers(ScorePos) override {}
        bool UpdateWindows(CScoreCore&, int, int) override { return false; }
        void DrawStaffCurves(CDC&, const LRect& band, ScorePos, bool lines) override
        {
            bands->push_back({band, lines});
        }
    };
    std::vector<std::pair<LRect, bool>> bands;
    const ScoreControllersFactory previous =
        SetScoreControllersFactory([&bands](CScoreCore&) {
            auto made = std::make_unique<Recording>();
            made->bands = &bands;
            return made;
        });
    for (const std::uint8_t display : {std::uint8_t{0x13}, std::uint8_t{0x22}}) {
        bands.clear();
        PageDrawing page(PageSettings(kSystemTypeSolo, 2, 1), {1, 1});
        page.staves->m_Options.m_bControllers = display;
        ASSERT_EQ(page.Draw(), 1);
        ASSERT_EQ(bands.size(), display == 0x13 ? 2u : 1u);
        EXPECT_EQ(bands[0].second, display == 0x13) << "line view";
        SRect staff{};
        SRect band{};
        ScoreContext* context = page.Context();
        ResetCursor(context, 2);
        SelectScorePart(context, 2, 0);
        SelectPage(context, 2, 0);
        SelectSystem(context, 2, 0);
        SelectStave(context, 2, 0);
        ASSERT_EQ(page.Score().GetStaffBand(2, staff, band), 1);
        // The stave's lines, not the room between its neighbours: windows
        // of neighbouring staves must not cover each other.
        const int widen = ControllerBandHeight(staff.bottom - staff.top, page.staves->m_Options);
        EXPECT_EQ(bands[0].first.top, staff.top - widen);
        EXPECT_EQ(bands[0].first.bottom, staff.bottom + widen);
        EXPECT_EQ(bands[0].first.left, staff.left);
        EXPECT_EQ(bands[0].first.right, staff.right);
    }
    SetScoreControllersFactory(previous);
}

// The Error Check's measure is filled in the highlight colour, at its stored
// rectangle scaled by the ratio, on the page of its stave alone and only
// while the highlight is on; the stave's lines stay drawn over it.
TEST(PageDrawing, ErrorCheckHighlightOfItsStave)
{
    PageDrawing page(PageSettings(kSystemTypeSolo, 2, 2), {1, 2});
    page.staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
    // A colour nothing else on the page takes (the staves of other systems
    // are drawn grey, as the highlight is by default).
    page.staves->m_Options.m_crHighlight = RGB(255, 0, 255);
    const COLORREF colour = page.staves->m_Options.m_crHighlight;
    ScoreContext* context = page.Context();
    page.StaveRect(1, 1); // selects the stave in cursor 2
    const SRect stave = *GetStaveRect(context, 2);
    ErrorCheckPosition& at = page.Score().m_ErrorCheck;
    at.m_nSystem = 1;
    at.m_nStave = 1;
    at.m_rcHighlight = {600, static_cast<std::int16_t>(stave.top - 60), 1000,
                        static_cast<std::int16_t>(stave.bottom + 60)};
    ASSERT_EQ(page.Draw(), 1);
    EXPECT_FALSE(page.Ink(exactly(colour))) << "the highlight is off";

    at.m_bHighlight = 1;
    ASSERT_EQ(page.Draw(), 1);
    const std::optional<QRect> ink = page.Ink(exactly(colour));
    ASSERT_TRUE(ink);
    EXPECT_NEAR(ink->left(), page.ratio.Scale(600), 1);
    EXPECT_NEAR(ink->right(), page.ratio.Scale(1000), 1);
    EXPECT_NEAR(ink->top(), page.ratio.Scale(stave.top - 60), 1);
    EXPECT_NEAR(ink->bottom(), page.ratio.Scale(stave.bottom + 60), 1);
    EXPECT_TRUE(page.Ink(exactly(RGB(0, 0, 0)), page.StaveRect(1, 1))) << "lines over the highlight";

    at.m_nStave = 0;
    at.m_nPage = 1;
    ASSERT_EQ(page.Draw(), 1);
    EXPECT_FALSE(page.Ink(exactly(colour))) << "another page's stave";
}
