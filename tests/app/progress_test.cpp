/*
 * Drives the progress dialog through the free Progress functions and checks the dialog, the status
 * bar and the return values, where 1 means carry on and 0 means cancelled. The operation is state
 * shared by the whole process, so the fixture installs its own main window and progress window
 * before each test and takes them out afterwards. Begins nest on one dialog, and each needs its
 * own end, even after a cancel. User input is simulated by queueing a zero timer that fires inside
 * a step, since a cancellable step is where pending events get processed.
 */
#include "app/main_window.h"
#include "app/progress_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// The progress dialog installed as the progress window, over a main window
// with a status bar and a button that counts its clicks: the "other window"
// of the operation.
class ProgressDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asking a QMainWindow for its status bar creates one, so the mirrored messages have
        // somewhere to appear.
        m_frame.statusBar();
        m_button = new QPushButton(QStringLiteral("Command"), &m_frame);
        m_frame.setCentralWidget(m_button);
        QObject::connect(m_button, &QPushButton::clicked, [this] { ++m_nClicks; });
        m_frame.show();
        SetMainWindow(&m_frame);
        m_pPrevious = platform::SetProgressWindow(&m_window);
        s_pWindow = &m_window;
    }
    void TearDown() override
    {
        // A failed ASSERT leaves its test with levels still open. They are closed here while
        // m_window is still installed, so that the next test starts at level one.
        while (platform::GetProgressState().open)
            ProgressEnd();
        platform::SetProgressWindow(m_pPrevious);
        SetMainWindow(nullptr);
    }

    // Static, so that the captureless lambdas in the cancel table can reach the dialog. The two
    // helpers below dereference it and therefore need an open operation.
    static CProgressDlg* Dialog() { return s_pWindow->Dialog(); }
    static QString Message() { return Dialog()->findChild<QLabel*>("message")->text(); }
    static QPushButton* CancelButton() { return Dialog()->findChild<QPushButton*>("cancel"); }
    QString Status() const { return m_frame.statusBar()->currentMessage(); }

    // Runs `event` while the next step lets the interface run.
    static void DuringNextStep(std::function<void()> event)
    {
        // A zero timer fires only when events are next processed, so a step that processes none
        // leaves the event pending.
        QTimer::singleShot(0, std::move(event));
    }

    QMainWindow m_frame;
    QPushButton* m_button = nullptr;
    int m_nClicks = 0;
    CProgressWindow m_window;
    platform::IProgressWindow* m_pPrevious = nullptr;
    static inline CProgressWindow* s_pWindow = nullptr;
};

} // namespace

TEST_F(ProgressDialog, ShowsTheNestedOperationsOnOneDialog)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_RECOGNITION, true), 1);
    CProgressDlg* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(CancelButton()->isVisible());
    EXPECT_EQ(Message(), QStringLiteral("Recognition process, please wait..."));
    EXPECT_EQ(Status(), Message()) << "mirrored in the status bar";
    ProgressSetPos(400);
    EXPECT_EQ(dialog->findChild<QProgressBar*>("bar")->value(), 400);
    ProgressSetText("Page 2 of 5");
    EXPECT_EQ(Message(), QStringLiteral("Page 2 of 5"));
    EXPECT_EQ(Status(), QStringLiteral("Page 2 of 5"));

    EXPECT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
    EXPECT_EQ(Dialog(), dialog) << "the same dialog";
    EXPECT_EQ(Message(), QStringLiteral("MIDI creation, please wait..."));
    EXPECT_EQ(dialog->findChild<QProgressBar*>("bar")->value(), 0);
    // Ends the inner level only; the outer one still holds the dialog.
    EXPECT_EQ(ProgressEnd(), 1);
    EXPECT_EQ(Dialog(), dialog);

    // A QPointer turns null when its object is destroyed, which tells a deleted dialog from a
    // merely hidden one.
    QPointer<CProgressDlg> watch(dialog);
    EXPECT_EQ(ProgressEnd(), 1);
    EXPECT_TRUE(watch.isNull()) << "freed";
    EXPECT_EQ(Status(), QStringLiteral("Ready"));
}

// The bar moves a twentieth of its range at a time, and to its ends: the
// steps between leave it where it was drawn last.
TEST_F(ProgressDialog, TheBarMovesByVisibleSteps)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_RECOGNITION, true), 1);
    const QProgressBar* bar = Dialog()->findChild<QProgressBar*>("bar");
    const struct Row {
        int position;
        int shown;
    } rows[] = {
        {10, 0},    // a hundredth of the range: not yet
        {49, 0},    //
        {50, 50},   // a twentieth
        {60, 50},   //
        {990, 990}, //
        {999, 990}, //
        {1000, 1000}, // the end
        {995, 1000},  //
        {0, 0},       // the start
    };
    // The order of the rows matters, because each position is compared with the last one drawn: 60
    // is only 10 past the drawn 50 and 999 only 9 past 990, so both leave the bar alone, while
    // 1000 is an end and is drawn at once.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        ProgressSetPos(row.position);
        EXPECT_EQ(bar->value(), row.shown);
    }
    EXPECT_EQ(platform::GetProgressState().position, 0) << "the display keeps every position";
}

TEST_F(ProgressDialog, WithoutCancelNothingRunsUntilTheEnd)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
    EXPECT_FALSE(CancelButton()->isVisible());
    EXPECT_TRUE(Dialog()->findChild<QLabel*>("icon")->isVisible()) << "the icon instead";
    bool ran = false;
    DuringNextStep([&] { ran = true; });
    EXPECT_EQ(ProgressStepIt(), 1);
    EXPECT_EQ(ProgressSetText("Track 1"), 1);
    EXPECT_FALSE(ran) << "no event was processed";
    QTest::keyClick(Dialog(), Qt::Key_Escape);
    EXPECT_TRUE(Dialog()->isVisible()) << "Escape cannot cancel it";
    EXPECT_EQ(ProgressStepIt(), 1);
    EXPECT_EQ(ProgressEnd(), 1);
    // Lets the queued timer fire while the local it writes to still exists, and shows that the
    // event was held back, not lost.
    QApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST_F(ProgressDialog, CancelEndsTheOperationAndFreesTheDialog)
{
    struct Row {
        const char* name;
        std::function<void()> cancel;
    };
    // Each action looks the dialog up when it runs, not when the table is built, because every row
    // gets a new dialog.
    const Row rows[] = {
        {"Cancel button", [] { QTest::mouseClick(CancelButton(), Qt::LeftButton); }},
        {"Escape", [] { QTest::keyClick(Dialog(), Qt::Key_Escape); }},
        {"close box", [] { Dialog()->close(); }},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true), 1) << row.name;
        // The inner level does not offer Cancel itself, yet the cancel below still works through
        // the outer level that does.
        ASSERT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1) << row.name;
        QPointer<CProgressDlg> watch(Dialog());
        EXPECT_EQ(ProgressStepIt(), 1) << row.name;
        DuringNextStep(row.cancel);
        EXPECT_EQ(ProgressStepIt(), 0) << row.name;
        EXPECT_TRUE(watch.isNull()) << row.name << ": released on cancel";
        // The cancelled state outlasts the dialog: steps keep returning 0 until both levels have
        // ended.
        EXPECT_EQ(ProgressStepIt(), 0) << row.name;
        EXPECT_EQ(ProgressEnd(), 0) << row.name << ": the inner level";
        EXPECT_EQ(ProgressEnd(), 0) << row.name << ": the outer level";
        EXPECT_EQ(Status(), QStringLiteral("Ready")) << row.name;
    }
    EXPECT_EQ(ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true), 1);
    EXPECT_NE(Dialog(), nullptr) << "the next operation gets a new dialog";
    EXPECT_EQ(ProgressStepIt(), 1);
    EXPECT_EQ(ProgressEnd(), 1);
}

TEST_F(ProgressDialog, InputToOtherWindowsIsDroppedWhileAStepRuns)
{
    // Without an operation the click and the key work...
    QTest::mouseClick(m_button, Qt::LeftButton);
    m_button->setFocus();
    QTest::keyClick(m_button, Qt::Key_Space);
    ASSERT_EQ(m_nClicks, 2);

    // ...during a step they do nothing, while the interface runs.
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true), 1);
    bool timerRan = false;
    DuringNextStep([&] {
        timerRan = true;
        QTest::mouseClick(m_button, Qt::LeftButton);
        // The same click sent through the native window instead of straight to the widget, hence
        // the centre mapped to the frame's coordinates. Both routes must be blocked.
        QTest::mouseClick(m_frame.windowHandle(), Qt::LeftButton, {},
                          m_button->mapTo(&m_frame, m_button->rect().center()));
        QTest::keyClick(m_button, Qt::Key_Space);
    });
    EXPECT_EQ(ProgressStepIt(), 1);
    // Without this check an unchanged count would prove nothing, as the clicks might never have
    // been sent.
    EXPECT_TRUE(timerRan) << "the interface ran";
    EXPECT_EQ(m_nClicks, 2);
    EXPECT_EQ(ProgressEnd(), 1);

    QTest::mouseClick(m_button, Qt::LeftButton);
    // Exactly one more than the 2 from before, so the dropped input was not kept and replayed.
    EXPECT_EQ(m_nClicks, 3) << "input works again after the operation";
}
