// The Error Check window offscreen: a clean score shows no window, only
// "Error check has been finished."; a faulty one shows the window at the
// measure with "Ignore", which ends the check past the last fault; Quit
// Check resets the position.

#include "error_check_scores.h"

#include "dialogs/error_check/error_check_dlg.h"
#include "dialogs/error_check/error_check_strings.h"
#include "platform/message_box.h"
#include "support/scripted_message_box.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Member order matters: the score, host and message box are declared before the window, so they
// are built first and outlive it.
struct WindowFixture {
    CheckedScore score;
    TestErrorCheckHost host;
    ScriptedMessageBox messages;
    // The initializer installs the scripted box and keeps the one it replaces. The destructor body
    // puts that back before the members are destroyed, so the global pointer never outlasts
    // messages.
    platform::IMessageBox* previous = platform::SetMessageBox(&messages);
    CQtErrorCheckWindow window{host, [] { return nullptr; }};

    WindowFixture()
    {
        host.m_aOpen = {&score.Doc()};
        host.m_pActive = &score.Doc();
    }
    ~WindowFixture() { platform::SetMessageBox(previous); }

    // Needs an open window, as Window() is dereferenced unchecked; tests assert it first. The id
    // is the Qt object name, and "(none)" tells a missing label from an empty one.
    QString label(const char* id) const
    {
        const auto* label = window.Window()->findChild<QLabel*>(id);
        return label != nullptr ? label->text() : QString("(none)");
    }
    QPushButton* button(const char* id) const { return window.Window()->findChild<QPushButton*>(id); }
    // Counts a message when both the text and the icon match; each match adds 1.
    int finishedMessages() const
    {
        int shown = 0;
        for (const platform::Message& message : messages.Calls())
            shown += message.textId == IDS_ERROR_CHECK_FINISHED &&
                     message.icon == platform::MsgIcon::Information;
        return shown;
    }
};

} // namespace

TEST(ErrorCheckDlg, ACleanScoreOnlySaysTheCheckIsFinished)
{
    WindowFixture fixture;
    fixture.window.ShowErrorCheck(fixture.score.Doc());
    EXPECT_EQ(fixture.window.Window(), nullptr);
    EXPECT_EQ(fixture.finishedMessages(), 1);
    // The total rules out any other message beside the finishing one.
    EXPECT_EQ(fixture.messages.Calls().size(), 1u);
}

TEST(ErrorCheckDlg, TheWindowShowsTheFaultAndIgnoreEndsTheCheck)
{
    WindowFixture fixture;
    fixture.score.TimeSignature(3, 4);
    fixture.score.Quarters(3);
    fixture.score.Barline(2);
    fixture.score.Quarters(4);
    fixture.score.Barline(3);
    fixture.window.ShowErrorCheck(fixture.score.Doc());
    ASSERT_NE(fixture.window.Window(), nullptr);
    EXPECT_EQ(fixture.window.Window()->windowTitle(), "Error Check");
    // The barline numbered 2 opens the faulty measure: four quarters in 3/4, after a correct first
    // measure.
    EXPECT_EQ(fixture.label("1088"), "2");
    EXPECT_EQ(fixture.label("1089"), "1");
    EXPECT_EQ(fixture.label("1091"), "1");
    EXPECT_EQ(fixture.label("1092"), "1");
    EXPECT_TRUE(fixture.label("1090").startsWith("One or more voicelines exceed"));
    ASSERT_NE(fixture.button("1024"), nullptr);
    EXPECT_EQ(fixture.button("1024")->text(), "Ignore");
    EXPECT_EQ(fixture.finishedMessages(), 0);

    QTest::mouseClick(fixture.button("1024"), Qt::LeftButton);
    // Polls while events are processed, so the window may close in a later turn of the event loop
    // than the click.
    QTRY_VERIFY(fixture.window.Window() == nullptr);
    EXPECT_EQ(fixture.finishedMessages(), 1);
    EXPECT_EQ(fixture.score.Position().m_nMeasure, 1) << "positions reset at the end";
    EXPECT_EQ(fixture.score.Position().m_bHighlight, 0);
}

TEST(ErrorCheckDlg, QuitCheckResetsThePosition)
{
    WindowFixture fixture;
    fixture.score.TimeSignature(2, 4);
    fixture.score.Barline(1);
    // Three quarters overfill the 2/4 measure, and no closing barline is needed for the fault to
    // be found.
    fixture.score.Quarters(3);
    fixture.window.ShowErrorCheck(fixture.score.Doc());
    ASSERT_NE(fixture.window.Window(), nullptr);
    EXPECT_EQ(fixture.label("1088"), "1") << "opened by the barline at the stave's start";
    fixture.window.ShowErrorCheck(fixture.score.Doc());
    EXPECT_NE(fixture.window.Window(), nullptr) << "a second call activates the one window";
    EXPECT_EQ(fixture.score.Position().m_bHighlight, 1);
    QTest::mouseClick(fixture.window.Window()->findChild<QPushButton*>("1025"), Qt::LeftButton);
    QTRY_VERIFY(fixture.window.Window() == nullptr);
    EXPECT_EQ(fixture.score.Position().m_bHighlight, 0);
    // Quitting closes the window without the finishing message, unlike Ignore past the last fault.
    EXPECT_EQ(fixture.finishedMessages(), 0);
}
