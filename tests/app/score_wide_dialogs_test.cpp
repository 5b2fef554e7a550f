// The score-wide commands' dialogs on the screen, driven on Qt's offscreen
// platform: what each shows and hands back.

#include "app/qt_auto_save_dialog.h"
#include "app/qt_score_wide_dialogs.h"
#include "box_driver.h"
#include "platform/title_bar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace
{

QPushButton* buttonOf(QDialog& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

QCheckBox* checkOf(QDialog& dialog, const QString& text)
{
    for (QCheckBox* check : dialog.findChildren<QCheckBox*>())
        if (check->text() == text)
            return check;
    return nullptr;
}

} // namespace

// The backup file's name is folded away until a double click on the
// dialog's background shows it; another double click folds it again.
TEST(ScoreWideDialogs, AutoSaveFileSpecificationUnfoldsOnADoubleClick)
{
    AutoSaveOptions options;
    options.m_strPath = "/tmp/AutoSave.VOV";
    std::vector<bool> shown;
    CQtAutoSaveDialog dialog;
    DriveBox<QDialog>([&] { return dialog.DoModal(options) ? 1 : 0; },
                      [&](QDialog& box) {
                          // The spin boxes hold line edits of their own.
                          QLineEdit* path = nullptr;
                          for (QLineEdit* edit : box.findChildren<QLineEdit*>())
                              if (edit->text() == QStringLiteral("/tmp/AutoSave.VOV"))
                                  path = edit;
                          ASSERT_NE(path, nullptr);
                          shown.push_back(path->isVisible());
                          QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(2, 2));
                          shown.push_back(path->isVisible());
                          QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(2, 2));
                          shown.push_back(path->isVisible());
                          box.reject();
                      });
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
}

// The dialog is as wide as its title needs in the window manager's title
// bar: sized to its fields alone, it showed "Auto Save Opt...".
TEST(ScoreWideDialogs, AutoSaveOptionsIsWideEnoughForItsTitle)
{
    AutoSaveOptions options;
    CQtAutoSaveDialog dialog;
    int width = 0;
    int needed = 0;
    DriveBox<QDialog>([&] { return dialog.DoModal(options) ? 1 : 0; },
                      [&](QDialog& box) {
                          EXPECT_EQ(box.windowTitle(), QStringLiteral("Auto Save Options"));
                          width = box.width();
                          needed = platform::TitleBarWidth(box);
                          box.reject();
                      });
    EXPECT_GE(width, needed);
}

// A number typed below the least of actions ("1" where 5 is the least)
// becomes that least, as the field then shows it, rather than leaving the
// value before in place without a word.
TEST(ScoreWideDialogs, AutoSaveActionsTypedBelowTheLeastBecomeTheLeast)
{
    AutoSaveOptions options;
    options.m_Rule = AutoSaveRule{15, 75, kAutoSaveEveryActions};
    CQtAutoSaveDialog dialog;
    QString shown;
    const int accepted = DriveBox<QDialog>([&] { return dialog.DoModal(options) ? 1 : 0; },
                                           [&](QDialog& box) {
                                               QSpinBox* actions = nullptr;
                                               for (QSpinBox* spin : box.findChildren<QSpinBox*>())
                                                   if (spin->suffix() == QStringLiteral(" actions"))
                                                       actions = spin;
                                               ASSERT_NE(actions, nullptr);
                                               actions->setFocus();
                                               actions->selectAll();
                                               QTest::keyClicks(actions, QStringLiteral("1"));
                                               QTest::keyClick(actions, Qt::Key_Return);
                                               shown = actions->text();
                                           });
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(options.m_Rule.m_nActions, kAutoSaveMinActions);
    EXPECT_EQ(shown, QStringLiteral("5 actions")) << "the field shows what is kept";
    EXPECT_EQ(CheckAutoSaveOptions(options), AutoSaveField::None);
}

// The System Report shows its figures and ends with the button pressed;
// "Do not show System Reports anymore" counts only with "Open VOV file".
TEST(ScoreWideDialogs, SystemReportTakesItsCheckBoxOnlyWithOpenVovFile)
{
    struct Row {
        const char* button;
        SystemReportButton result;
        bool dontShowAgain;
    };
    const Row rows[] = {
        {"Open VOV file", SystemReportButton::OpenScore, true},
        {"Open &Image Editor", SystemReportButton::OpenImageEditor, false},
        {"Open Super &System", SystemReportButton::OpenSuperSystem, false},
        {"Cancel", SystemReportButton::Cancel, false},
    };
    const SystemReportFigures figures{1, 1, 4, 1, 1, 4, 1, 1};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        bool dontShowAgain = false;
        QString report;
        const int result = DriveBox<QDialog>(
            [&] { return static_cast<int>(ShowQtSystemReport(figures, dontShowAgain)); },
            [&](QDialog& box) {
                report = box.findChild<QPlainTextEdit*>()->toPlainText();
                QCheckBox* check = checkOf(box, QStringLiteral("Do not show System Reports anymore"));
                ASSERT_NE(check, nullptr);
                check->setChecked(true);
                QPushButton* button = buttonOf(box, QString::fromLatin1(row.button));
                ASSERT_NE(button, nullptr);
                button->click();
            });
        EXPECT_EQ(result, static_cast<int>(row.result));
        EXPECT_EQ(dontShowAgain, row.dontShowAgain);
        EXPECT_TRUE(report.startsWith(QStringLiteral("Number of Systems Found = 1  system(s) found on 1 pages")))
            << report.toStdString();
    }
}

// Unify Score opens with key and time unified from the topmost staff and
// hands back its checks and radios; a check that is off keeps its radios
// disabled.
TEST(ScoreWideDialogs, UnifyScoreEnablesEachChoiceByItsCheck)
{
    UnifyScoreChoice choice;
    bool clefRadiosEnabled = true;
    CQtScoreWideDialogs dialogs;
    const int result = DriveBox<QDialog>([&] { return dialogs.UnifyScore(choice) ? 1 : 0; },
                                         [&](QDialog& box) {
                                             for (QRadioButton* radio : box.findChildren<QRadioButton*>())
                                                 if (radio->text() == QStringLiteral("&Parse every measure"))
                                                     clefRadiosEnabled = radio->isEnabled();
                                             checkOf(box, QStringLiteral("Insert Empty &Rests"))->setChecked(true);
                                             box.accept();
                                         });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(clefRadiosEnabled);
    EXPECT_TRUE(choice.m_bKeyAndTime);
    EXPECT_FALSE(choice.m_bKeyAndTimeFromFirstSystem);
    EXPECT_FALSE(choice.m_bClefs);
    EXPECT_TRUE(choice.m_bEmptyRests);
}
