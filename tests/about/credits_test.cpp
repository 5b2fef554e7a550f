// The credits: the pages in order under their captions, Next and Escape,
// and the scrambled form the string table keeps them in.

#include "about/about_strings.h"
#include "about/credits_dlg.h"
#include "about/credits_text.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace credits
{

// The texts of the string table's about.tsv as written there, by id.
std::map<int, std::string> storedTexts()
{
    std::map<int, std::string> texts;
    std::ifstream file(ORVANTA_ABOUT_STRINGS);
    for (std::string line; std::getline(file, line);) {
        const std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        texts[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return texts;
}

TEST(Credits, PagesInOrderUntilTheFifthNextCloses)
{
    CCreditsDlg dialog;
    dialog.show();
    struct Step {
        int page;
        const char* caption;
        const char* button;
    };
    const Step steps[] = {
        {0, "Publisher", "Next"}, {1, "Publisher", "Next"}, {2, "Developers", "Next"},
        {3, "Developers", "Next"}, {4, "Music", "OK"},
    };
    for (const Step& step : steps) {
        if (step.page > 0)
            QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.Page()->toPlainText().toStdString(), CreditsPage(step.page)) << step.page;
        EXPECT_EQ(dialog.windowTitle().toStdString(), step.caption) << step.page;
        EXPECT_EQ(dialog.NextButton()->text().toStdString(), step.button) << step.page;
        EXPECT_TRUE(dialog.isVisible()) << step.page;
    }
    QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(Credits, EscapeClosesAtAnyPage)
{
    for (int nexts = 0; nexts < kCreditsPages; ++nexts) {
        CCreditsDlg dialog;
        dialog.show();
        for (int i = 0; i < nexts; ++i)
            QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()) << nexts;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << nexts;
    }
}

// Every byte comes back from scrambling twice, and none crosses between
// the line breaks (0..31) and the rest.
TEST(Credits, ScramblingRoundTrips)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::string scrambled = ScrambleCreditsText(one);
        EXPECT_EQ(ScrambleCreditsText(scrambled), one) << byte;
        EXPECT_EQ(static_cast<unsigned char>(scrambled[0]) > 31, byte > 31) << byte;
        if (byte > 31) {
            EXPECT_NE(scrambled, one) << byte;
        }
    }
    // Each page's stored form is what the string table holds, and reads as
    // text once unscrambled.
    const std::map<int, std::string> stored = storedTexts();
    for (int page = 0; page < kCreditsPages; ++page) {
        ASSERT_TRUE(stored.count(IDS_CREDITS_FIRST_PAGE + page)) << page;
        EXPECT_EQ(CreditsStoredForm(CreditsPage(page)), stored.at(IDS_CREDITS_FIRST_PAGE + page)) << page;
        EXPECT_NE(CreditsPage(page).find(' '), std::string::npos) << page;
    }
    // A character that scrambles into a backslash is written doubled.
    const std::string backslash = ScrambleCreditsText("\\");
    EXPECT_EQ(CreditsStoredForm("a" + backslash + "b\r\n"),
              ScrambleCreditsText("a") + "\\\\" + ScrambleCreditsText("b") + "\\r\\n");
}

// Shift and a double click show the page's stored form, selected and on the
// clipboard; without Shift nothing changes.
TEST(Credits, ShiftAndADoubleClickGiveTheStoredForm)
{
    CCreditsDlg dialog;
    dialog.show();
    QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
    const QPoint corner(2, 2);
    QTest::mouseDClick(&dialog, Qt::LeftButton, Qt::NoModifier, corner);
    EXPECT_EQ(dialog.Page()->toPlainText().toStdString(), CreditsPage(1));
    QTest::mouseDClick(&dialog, Qt::LeftButton, Qt::ShiftModifier, corner);
    const std::string expected = storedTexts().at(IDS_CREDITS_FIRST_PAGE + 1);
    EXPECT_EQ(dialog.Page()->toPlainText().toStdString(), expected);
    EXPECT_EQ(dialog.Page()->textCursor().selectedText().toStdString(), expected);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
}

} // namespace credits
