// The text editor against the desktop: the clipboard (Windows-1252 in the
// score, Unicode on the desktop) and the caret placed with a real font's
// metrics.

#include "editing/qt_text_clipboard.h"
#include "editing/text_editor.h"
#include "editing/virtual_keys.h"
#include "geometry/scale_ratio.h"
#include "platform/painter_dc.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace
{

std::string line(int style, const std::string& text)
{
    return std::string{kLineMark, static_cast<char>(style)} + text;
}

} // namespace

TEST(TextEditorDesktop, AnAccentedLetterSurvivesTheClipboard)
{
    CQtTextClipboard clipboard;
    CTextEditor editor;
    editor.m_bLyricMode = true;
    editor.m_nLineCaret = 2;
    editor.BeginEdit(0, 4, line(13, "caf\xE9").c_str(), 0);
    editor.OnKeyDown(VK_END, kModShift);
    ASSERT_TRUE(editor.CopyToClipboard(clipboard));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("caf\u00e9"));
    editor.OnKeyDown(VK_END, 0);
    ASSERT_TRUE(editor.Paste(clipboard));
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "caf\xE9"
                                                "caf\xE9"));

    // Characters Windows-1252 lacks arrive as '?'.
    QGuiApplication::clipboard()->setText(QStringLiteral("\u00e9\u0416\u20ac"));
    EXPECT_EQ(clipboard.GetText(), std::optional<std::string>("\xE9?\x80"));
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(editor.CanPaste(clipboard));
}

// A click lands on the nearest boundary between characters as the font
// measures them; at the view's zoom the click's offset is scaled first.
TEST(TextEditorDesktop, TheCaretGoesWhereTheClickIs)
{
    const auto dc = CPainterDC::CreateImageDC(400, 100, 96);
    CFont font;
    LogFont description;
    description.lfHeight = -20;
    description.lfFaceName = "Liberation Sans";
    ASSERT_TRUE(font.CreateFontIndirect(description));
    const CSelectObject<CFont> select(*dc, &font);
    const int w = dc->GetTextExtent("W").cx;
    const int wi = dc->GetTextExtent("Wi").cx;
    const int wil = dc->GetTextExtent("Wil").cx;

    CTextEditor editor;
    editor.m_bLyricMode = true;
    editor.m_nLineCaret = 2;
    editor.m_rcBox = {100, 10, 300, 40};
    editor.BeginEdit(0, 4, line(13, "Will").c_str(), 0);
    struct Row {
        const char* name;
        int x;
        int y;
        int lineCaret;
    };
    const Row rows[] = {
        {"just past W's middle", 100 + (w + 1) / 2 + 1, 20, 3},
        {"nearer the end of i", 100 + wi + (wil - wi) / 2 - 1, 20, 4},
        {"past the box's right", 300, 20, 6},
        {"left of the box", 100, 20, 2},
        {"below the box", 150, 41, 2},
    };
    for (const Row& row : rows) {
        editor.SetClickPoint(row.x, row.y, true, 0);
        editor.CaretFromPoint(*dc, nullptr);
        EXPECT_EQ(editor.m_nLineCaret, row.lineCaret) << row.name;
    }
    EXPECT_FALSE(editor.CaretFromPoint(*dc, nullptr)) << "the point is used once";

    // At 1:2 a click at 2 x the extent of "Wi" lands after the i.
    const CScaleRatio half{50, 100};
    editor.SetClickPoint(100 + 2 * wi, 20, true, 0);
    EXPECT_TRUE(editor.CaretFromPoint(*dc, &half));
    EXPECT_EQ(editor.m_nLineCaret, 4);

    // Dragging selects from where the caret was.
    editor.SetClickPoint(100 + 2 * wil, 20, false, 0);
    editor.CaretFromPoint(*dc, &half);
    EXPECT_EQ(editor.m_nAnchor, 4);
    EXPECT_EQ(editor.m_nCaret, 5);

    editor.SetOrigin(1000, 2000);
    editor.ShowCaret(*dc, true, &half);
    EXPECT_EQ(editor.m_nCaretX, wil);
    EXPECT_EQ(editor.CaretRect().left, (100 + 1000) / 2 + wil);
    EXPECT_EQ(editor.CaretRect().top, (10 + 2000) / 2);
    EXPECT_EQ(editor.CaretRect().Width(), 1);
    EXPECT_GE(editor.CaretRect().Height(), 20);
    editor.ShowCaret(*dc, false, &half);
    EXPECT_TRUE(editor.CaretRect().IsEmpty());
}
