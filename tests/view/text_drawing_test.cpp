// Text objects: the width fitting that always ends, boxes measured in the
// Liberation faces, and the text being edited drawn on its grey field with
// its selection inverted.

#include "staff_drawing_fixture.h"
#include "store/text_cursor.h"
#include "store/text_styles.h"
#include "view/scaled_font.h"
#include "view/text_measure.h"
#include "view/text_width_fit.h"
#include "vovdoc/score_view.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// A view whose client context is an image at the resolution the fixture's
// drawing has, as a window's measuring and drawing share their screen.
class ImageView : public IScoreView
{
public:
    explicit ImageView(const QImage& drawing)
        : m_nDpi(static_cast<int>(std::lround(drawing.dotsPerMeterY() * 0.0254)))
    {
    }
    std::unique_ptr<CDC> GetClientDC() override
    {
        return CPainterDC::CreateImageDC(400, 100, m_nDpi);
    }
    bool IsMarkingKeyDown() const override { return false; }

private:
    int m_nDpi;
};

// Adds a style named so that its eighth character is a blank: the texts in
// it are fitted to their boxes. Its index.
int fittedStyle(CScore& score)
{
    std::vector<TextStyle> styles = score.m_TextStyles.Entries();
    TextStyle fitted = styles[2];
    std::memset(fitted.m_szName, 0, sizeof fitted.m_szName);
    std::strcpy(fitted.m_szName, "Caption fitted");
    std::strcpy(fitted.m_Font.m_szFaceName, "Liberation Serif");
    fitted.m_Font.m_nWidth = 0;
    styles.push_back(fitted);
    score.m_TextStyles.SetEntries(styles);
    return static_cast<int>(styles.size()) - 1;
}

// A text of the style whose box top holds its baseline (a new text).
int newText(StaffDrawing& d, const char* text, int style, SRect box)
{
    StaveWriter writer = d.Writer();
    const int offset = writer.Record(OT_TEXT, box);
    writer.At(offset)[18] = 1;
    CTextCursor cursor(&d.score, 1, offset);
    cursor.SetText(text);
    cursor.SetTextAttr(style);
    return offset;
}

} // namespace

TEST(TextWidthFit, EndsAtTheNearestWidthWhateverTheFontDoes)
{
    struct Row {
        const char* name;
        int start;
        int box;
        std::function<int(int)> measure;
        int expected;
    };
    const Row rows[] = {
        {"widens to the box", 3, 95, [](int w) { return 10 * w; }, 10},
        {"narrows to the box", 30, 95, [](int w) { return 10 * w; }, 9},
        {"exactly on the box", 3, 90, [](int w) { return 10 * w; }, 9},
        {"a font that ignores the width", 7, 500, [](int) { return 120; }, 7},
        {"stops at a width of 1", 5, 0, [](int w) { return 10 * w; }, 1},
        {"a width that never gets there", 1, 1000000, [](int w) { return w; }, 1 + kMaxWidthSteps},
        {"a face that stops growing", 1, 1000, [](int w) { return std::min(w, 50); }, 50},
    };
    for (const Row& row : rows) {
        int calls = 0;
        const int width = FitCharacterWidth(row.start, row.box, [&](int w) {
            ++calls;
            return row.measure(w);
        });
        EXPECT_EQ(width, row.expected) << row.name;
        EXPECT_LE(calls, kMaxWidthSteps + 1) << row.name;
    }
}

TEST(TextMeasure, AFittedTextFillsItsBoxToACharacterWidthStep)
{
    StaffDrawing d;
    d.NewImage();
    ImageView view(*d.image);
    d.score.Interaction().AttachView(&view);
    const int style = fittedStyle(d.score);
    const int text = newText(d,
                             "\x04\x01"
                             "Andante",
                             style, StaveBox(100, -200, 900, -200));
    EXPECT_EQ(MeasureTextRecord(d.score, 1, text), text);
    const auto& box = reinterpret_cast<const VovObject*>(d.Record(0, text))->m_rcBox;
    const TextStyle& fitted = *d.score.m_TextStyles.GetAt(style);
    ASSERT_GT(fitted.m_Font.m_nWidth, 0) << "the fitted width is kept in the style";
    // One step of the character width, measured as the view measures.
    const std::unique_ptr<CDC> dc = view.GetClientDC();
    const auto widthAt = [&](int width, const char* string) {
        FontDescription font = fitted.m_Font;
        font.m_nWidth = width;
        CFont made;
        EXPECT_TRUE(
            made.CreateFontIndirect(MakeScaledFont(font, d.score.GetContext(), 1, *dc, nullptr)));
        const CSelectObject<CFont> selected(*dc, &made);
        return dc->GetTextExtent(string).cx;
    };
    const int fittedWidth = fitted.m_Font.m_nWidth;
    const int step = widthAt(fittedWidth + 1, "Andante ") - widthAt(fittedWidth, "Andante ");
    ASSERT_GT(step, 0);
    EXPECT_LE(std::abs((box.right - box.left) - 801), step) << "fitted to the box";
    EXPECT_LT(box.top, -200) << "the baseline became the box's top less the ascent";
    EXPECT_GT(box.bottom, -200);
    EXPECT_EQ(d.Record(0, text)[18] & 1, 0) << "no longer a new text";

    // Drawn, its ink is the word at the fitted width: the box less the
    // trailing blank.
    EXPECT_EQ(d.DrawRow(), 1);
    const std::optional<QRect> ink = d.Ink(AnyInk);
    ASSERT_TRUE(ink);
    EXPECT_NEAR(ink->left(), kStaffLeft + 100, step);
    EXPECT_LE(ink->right(), kStaffLeft + box.right);
    EXPECT_NEAR(ink->width(), widthAt(fittedWidth, "Andante"), step);

    EXPECT_EQ(MeasureTextRecord(d.score, 1, -1), -1);
    d.score.Interaction().DetachView(&view);
    EXPECT_EQ(MeasureTextRecord(d.score, 1, text), -1) << "no view to measure with";
}

TEST(TextDrawing, TheEditedTextIsDrawnOnGreyWithItsSelectionInverted)
{
    StaffDrawing d;
    d.NewImage();
    const int text = newText(d, "\x04\x01Presto", 2, StaveBox(100, -300, 900, -100));
    d.Record(0, text)[18] = 0;
    CTextEditor& editor = d.score.Interaction().TextEditor();
    editor.BeginEdit(d.score.GetScorePos(1), text, CTextCursor(&d.score, 1, text).GetText(), 0);
    ASSERT_TRUE(editor.IsEditing());
    // "Presto" with "est" selected: positions count the line's two mark bytes.
    editor.m_nAnchor = 2 + 2;
    editor.m_nCaret = 2 + 5;
    EXPECT_EQ(d.DrawRow(), 1);
    const std::optional<QRect> grey = d.Ink(IsColour(RGB(208, 208, 208)));
    const std::optional<QRect> dark = d.Ink(IsColour(RGB(47, 47, 47)));
    ASSERT_TRUE(grey && dark);
    EXPECT_NEAR(grey->top(), kStaffTop - 300, 1);
    EXPECT_NEAR(grey->left(), kStaffLeft + 100, 1);
    EXPECT_GT(dark->left(), grey->left()) << "the selection starts after \"Pr\"";
    EXPECT_LT(dark->right(), grey->right());
    // The selected characters are drawn inverted: white on the dark field.
    EXPECT_TRUE(d.Ink([](QRgb p) { return qGray(p) > 240; }, *dark));
    // Outside the selection the text stays dark on grey.
    EXPECT_TRUE(d.Ink(
        IsDark, QRect(grey->left(), grey->top(), dark->left() - grey->left(), grey->height())));
    // The editor's box follows the drawn text, in document units.
    EXPECT_NEAR(editor.m_rcBox.left, kStaffLeft + 100, 1);
    EXPECT_NEAR(editor.m_rcBox.top, kStaffTop - 300, 1);
    EXPECT_EQ(editor.m_rcBox.right - editor.m_rcBox.left, grey->width());
}
