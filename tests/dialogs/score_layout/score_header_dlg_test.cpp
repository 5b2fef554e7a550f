// The Score Header dialog: what it opens with, the limits counted in the
// score's Windows-1252 characters, typing that ticks a box, and "Set
// Font..." changing only the fields a font chooser knows.

#include "dialogs/score_layout/header_font.h"
#include "dialogs/score_layout/score_header_dlg.h"
#include "view/ui/chord_font_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// The character set, width, quality and pitch are set to distinctive values, because a font
// chooser has no controls for them and their loss would otherwise go unnoticed.
ScoreHeaderChoice startChoice()
{
    ScoreHeaderChoice choice;
    choice.m_strTitle = "Sonat\xe9"; // Windows-1252 e acute
    choice.m_strSubtitle = "Anon";
    choice.m_strPartName = "Flute";
    // One bit for each line of the header: 0x1 shows the title and 0x4 the part name, so here only
    // the part name is ticked.
    choice.m_bVisibility = 0x4;
    std::strcpy(choice.m_TitleFont.m_szFaceName, "Times New Roman");
    // Negative means a character height, positive a cell height. The sign has to survive a change
    // of font.
    choice.m_TitleFont.m_nHeight = -29;
    choice.m_TitleFont.m_nWeight = 700;
    choice.m_TitleFont.m_nWidth = 7;
    choice.m_TitleFont.m_bCharSet = 0xA2;
    choice.m_TitleFont.m_bQuality = 3;
    choice.m_TitleFont.m_bPitchAndFamily = 0x12;
    choice.m_dwTitleColour = 0x0000FF;
    return choice;
}

} // namespace

TEST(ScoreHeaderDlg, OpensWithTheScoresTextsAndShownBits)
{
    ScoreHeaderChoice choice = startChoice();
    CScoreHeaderDlg dialog(choice);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Score Header");
    // The single byte 0xE9 must arrive as one Unicode character. Reading the score's text as UTF-8
    // would lose it.
    EXPECT_EQ(dialog.Title()->text(), QString::fromUtf8("Sonat\u00e9"));
    EXPECT_EQ(dialog.Composer()->text(), "Anon");
    EXPECT_EQ(dialog.PartName()->text(), "Flute");
    EXPECT_FALSE(dialog.TitleShown()->isChecked());
    EXPECT_FALSE(dialog.ComposerShown()->isChecked());
    EXPECT_TRUE(dialog.PartNameShown()->isChecked());
    EXPECT_EQ(dialog.TitleShown()->text(), "&Title");
    EXPECT_EQ(dialog.ComposerShown()->text(), "&Composer");
    EXPECT_EQ(dialog.PartNameShown()->text(), "&Part name");
    EXPECT_EQ(dialog.TitleFont()->text(), "Set Font...");
    EXPECT_EQ(dialog.ComposerFont()->text(), "Set Font...");
    // The limits count characters, which in Windows-1252 are also bytes, so the edit fields can
    // enforce them without looking at the encoding.
    EXPECT_EQ(dialog.Title()->maxLength(), 47);
    EXPECT_EQ(dialog.Composer()->maxLength(), 47);
    EXPECT_EQ(dialog.PartName()->maxLength(), 127);
    EXPECT_EQ(dialog.focusWidget(), dialog.Title());
}

TEST(ScoreHeaderDlg, LimitsCountTheScoresCharacters)
{
    ScoreHeaderChoice choice = startChoice();
    CScoreHeaderDlg dialog(choice);
    dialog.show();
    dialog.Title()->clear();
    QApplication::clipboard()->setText(QString(60, QChar('x')));
    dialog.Title()->paste();
    EXPECT_EQ(dialog.Title()->text().size(), 47) << "60 pasted characters keep 47";
    // In UTF-8 these 47 letters would take 94 bytes. They must all be kept, because each is one
    // byte in the score.
    dialog.Composer()->setText(QString(47, QChar(0xE9)));
    dialog.PartName()->setText(QString(130, QChar('p')));
    dialog.accept();
    EXPECT_EQ(choice.m_strTitle, std::string(47, 'x'));
    EXPECT_EQ(choice.m_strSubtitle, std::string(47, '\xe9')) << "47 accented letters, 47 bytes";
    EXPECT_EQ(choice.m_strPartName, std::string(127, 'p'));
}

TEST(ScoreHeaderDlg, OnlyTypingTheFirstCharacterTicksTheBox)
{
    ScoreHeaderChoice choice = startChoice();
    // The fields start empty and the boxes clear, so each tick seen later comes from the typing.
    choice.m_strTitle.clear();
    choice.m_strSubtitle.clear();
    choice.m_strPartName.clear();
    choice.m_bVisibility = 0;
    CScoreHeaderDlg dialog(choice);
    dialog.show();
    // setText doesn't count as an edit by the user, so filling a field from code must leave its
    // box alone.
    dialog.Composer()->setText("B");
    EXPECT_FALSE(dialog.ComposerShown()->isChecked()) << "a text set by the program";
    QTest::keyClicks(dialog.Title(), "L");
    EXPECT_TRUE(dialog.TitleShown()->isChecked()) << "the first letter typed";
    // The user's own choice has to stand: "ento" is added to a field that already holds "L", so
    // the box is not ticked again.
    dialog.TitleShown()->setChecked(false);
    QTest::keyClicks(dialog.Title(), "ento");
    EXPECT_FALSE(dialog.TitleShown()->isChecked()) << "later letters leave the box";
    dialog.Title()->selectAll();
    // The field is empty again after this, which makes the next letter a first character once more
    // and ticks the box.
    QTest::keyClick(dialog.Title(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog.TitleShown()->isChecked()) << "clearing leaves the box";
    QTest::keyClicks(dialog.Title(), "A");
    EXPECT_TRUE(dialog.TitleShown()->isChecked()) << "retyped";
    QTest::keyClicks(dialog.PartName(), "V");
    EXPECT_TRUE(dialog.PartNameShown()->isChecked());
    dialog.accept();
    // 0x1 for the title and 0x4 for the part name. The composer has a text but was never ticked,
    // so its bit stays out.
    EXPECT_EQ(choice.m_bVisibility, 0x5);
    EXPECT_EQ(choice.m_strTitle, "A");
}

TEST(ScoreHeaderDlg, CancelKeepsTheChoice)
{
    ScoreHeaderChoice choice = startChoice();
    CScoreHeaderDlg dialog(choice);
    dialog.show();
    dialog.Title()->setText("Other");
    dialog.reject();
    EXPECT_EQ(choice.m_strTitle, "Sonat\xe9");
}

TEST(ScoreHeaderDlg, AStrikeOutFontKeepsTheBytesTheChooserDoesNotKnow)
{
    const ScoreHeaderChoice start = startChoice();
    // A copy, which WriteFontToDescription later receives with its old contents. The fields that a
    // QFont can't express keep their values that way.
    FontDescription font = start.m_TitleFont;
    QFont chosen = FontOfDescription(font);
    EXPECT_EQ(chosen.family(), "Times New Roman");
    EXPECT_EQ(chosen.pixelSize(), 29);
    EXPECT_EQ(chosen.weight(), QFont::Bold);
    chosen.setStrikeOut(true);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    chosen.setFamily("Arial");
    chosen.setPixelSize(40);
    chosen.setWeight(QFont::Normal);
    WriteFontToDescription(chosen, font);
    EXPECT_EQ(font.m_bStrikeOut, 1);
    EXPECT_EQ(font.m_bItalic, 1);
    EXPECT_EQ(font.m_bUnderline, 1);
    EXPECT_STREQ(font.m_szFaceName, "Arial");
    // The 40 pixels go back with the sign that the height had before, so -29 becomes -40.
    EXPECT_EQ(font.m_nHeight, -40) << "a character height stays one";
    EXPECT_EQ(font.m_nWeight, 400);
    EXPECT_EQ(font.m_bCharSet, 0xA2);
    EXPECT_EQ(font.m_nWidth, 7);
    EXPECT_EQ(font.m_bQuality, 3);
    EXPECT_EQ(font.m_bPitchAndFamily, 0x12);
}

// "Set Font..." runs the font chooser; its OK changes the dialog's font,
// which the header dialog's own OK hands back.
TEST(ScoreHeaderDlg, SetFontChangesTheTitleFontOnOk)
{
    ScoreHeaderChoice choice = startChoice();
    CScoreHeaderDlg dialog(choice);
    dialog.show();
    bool chooserSeen = false;
    // Queued before the click, because the click doesn't return until the chooser is closed. The
    // timer fires inside the chooser's own event loop and works it from there.
    QTimer::singleShot(0, [&] {
        auto* chooser = dynamic_cast<CChordFontDlg*>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda, so chooserSeen tells the test outside whether the
        // chooser was reached.
        ASSERT_NE(chooser, nullptr);
        chooserSeen = true;
        // Starting from the chooser's current font keeps the face, size and weight, so strike-out
        // is the only change.
        QFont font = chooser->CurrentFont();
        font.setStrikeOut(true);
        chooser->findChild<QFontDialog*>()->setCurrentFont(font);
        chooser->accept();
    });
    QTest::mouseClick(dialog.TitleFont(), Qt::LeftButton);
    EXPECT_TRUE(chooserSeen);
    // The chooser's OK reaches only the dialog's working copy. The caller's choice changes with
    // the second OK, and a Cancel there would drop the new font.
    EXPECT_EQ(dialog.Working().m_TitleFont.m_bStrikeOut, 1);
    EXPECT_EQ(choice.m_TitleFont.m_bStrikeOut, 0) << "not before OK";
    dialog.accept();
    EXPECT_EQ(choice.m_TitleFont.m_bStrikeOut, 1);
    EXPECT_EQ(choice.m_TitleFont.m_bCharSet, 0xA2);
    EXPECT_EQ(choice.m_dwTitleColour, 0x0000FFu);
}
