#include "app/main_window.h"
#include "app/progress.h"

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

// A main window with a status bar and a button that counts its clicks: the
// "other window" of the operation.
class Progress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame.statusBar();
        m_button = new QPushButton(QStringLiteral("Command"), &m_frame);
        m_frame.setCentralWidget(m_button);
        QObject::connect(m_button, &QPushButton::clicked, [this] { ++m_nClicks; });
        m_frame.show();
        SetMainWindow(&m_frame);
    }
    void TearDown() override
    {
        while (ProgressDialog() != nullptr)
            ProgressEnd();
        SetMainWindow(nullptr);
    }

    QString Status() const { return m_frame.statusBar()->currentMessage(); }
    static QString Message() { return ProgressDialog()->findChild<QLabel*>("message")->text(); }
    static QPushButton* CancelButton()
    {
        return ProgressDialog()->findChild<QPushButton*>("cancel");
    }

    // Runs `event` while the next step function lets the interface run.
    static void DuringNextStep(std::function<void()> event)
    {
        QTimer::singleShot(0, std::move(event));
    }

    QMainWindow m_frame;
    QPushButton* m_button = nullptr;
    int m_nClicks = 0;
};

} // namespace

TEST_F(Progress, NestedOperationsShareOneDialog)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_RECOGNITION, true), 1);
    ASSERT_NE(ProgressDialog(), nullptr);
    EXPECT_TRUE(ProgressDialog()->isVisible());
    EXPECT_EQ(Message(), QStringLiteral("Recognition process, please wait..."));
    EXPECT_EQ(Status(), Message()) << "mirrored in the status bar";
    EXPECT_EQ(ProgressSetPos(400), 1);
    EXPECT_EQ(ProgressGetPos(), 400);
    ProgressSetText("Page 2 of 5");
    EXPECT_EQ(Message(), QStringLiteral("Page 2 of 5"));

    // A MIDI rebuild inside the recognition.
    CProgressDlg* dialog = ProgressDialog();
    EXPECT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
    EXPECT_EQ(ProgressDialog(), dialog);
    EXPECT_EQ(Message(), QStringLiteral("MIDI creation, please wait..."));
    EXPECT_EQ(ProgressGetPos(), 0);
    EXPECT_EQ(dialog->High(), 1000);
    EXPECT_TRUE(dialog->CancelAllowed()) << "the open dialog keeps its own setting";
    ProgressSetRange(0, 50);
    ProgressSetPos(30);
    EXPECT_EQ(ProgressEnd(), 1);
    EXPECT_EQ(ProgressDialog(), dialog);
    EXPECT_EQ(ProgressGetPos(), 0) << "the bar restarts for the outer operation";
    EXPECT_EQ(dialog->High(), 1000);
    EXPECT_EQ(Message(), QStringLiteral("MIDI creation, please wait..."))
        << "until it sets its own";

    QPointer<CProgressDlg> watch(dialog);
    EXPECT_EQ(ProgressEnd(), 1);
    EXPECT_EQ(ProgressDialog(), nullptr);
    EXPECT_TRUE(watch.isNull()) << "freed";
    EXPECT_EQ(Status(), QStringLiteral("Ready"));
    EXPECT_EQ(ProgressEnd(), 0);
}

TEST_F(Progress, PairsInsideALoadDoNotEndItsDialog)
{
    {
        CProgressScope load(IDS_PROGRESS_LOADING_VOV);
        CProgressDlg* dialog = ProgressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
        EXPECT_EQ(ProgressEnd(), 1);
        EXPECT_EQ(ProgressDialog(), dialog) << "the load still shows its progress";
        EXPECT_EQ(ProgressStepIt(), 1);
    }
    EXPECT_EQ(ProgressDialog(), nullptr);
}

TEST_F(Progress, WithoutCancelNothingRunsUntilTheEnd)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
    EXPECT_FALSE(CancelButton()->isVisible());
    EXPECT_TRUE(ProgressDialog()->findChild<QLabel*>("icon")->isVisible());
    bool ran = false;
    DuringNextStep([&] { ran = true; });
    EXPECT_EQ(ProgressStepIt(), 1);
    EXPECT_EQ(ProgressSetText("Track 1"), 1);
    EXPECT_FALSE(ran) << "no event was processed";
    QTest::keyClick(ProgressDialog(), Qt::Key_Escape);
    EXPECT_NE(ProgressDialog(), nullptr) << "Escape cannot cancel it";
    EXPECT_EQ(ProgressEnd(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST_F(Progress, CancelEndsTheOperationAndFreesTheDialog)
{
    struct Row {
        const char* name;
        std::function<void()> cancel;
    };
    const Row rows[] = {
        {"Cancel button", [] { QTest::mouseClick(CancelButton(), Qt::LeftButton); }},
        {"Escape", [] { QTest::keyClick(ProgressDialog(), Qt::Key_Escape); }},
        {"close box", [] { ProgressDialog()->close(); }},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true), 1) << row.name;
        ASSERT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1) << row.name;
        EXPECT_TRUE(CancelButton()->isVisible()) << row.name;
        QPointer<CProgressDlg> watch(ProgressDialog());
        EXPECT_EQ(ProgressStepIt(), 1) << row.name;
        DuringNextStep(row.cancel);
        EXPECT_EQ(ProgressStepIt(), 0) << row.name;
        EXPECT_TRUE(watch.isNull()) << row.name << ": released on cancel";
        EXPECT_EQ(ProgressStepIt(), 0) << row.name;
        EXPECT_EQ(ProgressSetPos(10), 0) << row.name;
        EXPECT_EQ(ProgressEnd(), 0) << row.name << ": the inner level";
        EXPECT_EQ(ProgressEnd(), 0) << row.name << ": the outer level";
        EXPECT_EQ(Status(), QStringLiteral("Ready")) << row.name;
    }
    // The next operation gets a new dialog.
    EXPECT_EQ(ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true), 1);
    EXPECT_EQ(ProgressStepIt(), 1);
    EXPECT_EQ(ProgressEnd(), 1);
}

TEST_F(Progress, InputToOtherWindowsIsDroppedWhileAStepRuns)
{
    // Without a dialog the click and the key work...
    QTest::mouseClick(m_button, Qt::LeftButton);
    m_button->setFocus();
    QTest::keyClick(m_button, Qt::Key_Space);
    ASSERT_EQ(m_nClicks, 2);

    // ...during a step they do nothing, while the dialog itself still works.
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true), 1);
    bool timerRan = false;
    DuringNextStep([&] {
        timerRan = true;
        QTest::mouseClick(m_button, Qt::LeftButton);
        QTest::mouseClick(m_frame.windowHandle(), Qt::LeftButton, {},
                          m_button->mapTo(&m_frame, m_button->rect().center()));
        QTest::keyClick(m_button, Qt::Key_Space);
    });
    EXPECT_EQ(ProgressStepIt(), 1);
    EXPECT_TRUE(timerRan) << "the interface ran";
    EXPECT_EQ(m_nClicks, 2);
    EXPECT_TRUE(m_frame.isVisible());
    EXPECT_EQ(ProgressEnd(), 1);

    QTest::mouseClick(m_button, Qt::LeftButton);
    EXPECT_EQ(m_nClicks, 3) << "input works again after the operation";
}

TEST_F(Progress, TheBarKeepsItsRules)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_PROCESSING, false), 1);
    EXPECT_EQ(ProgressSetStep(250), 10) << "the step starts at 10";
    EXPECT_EQ(ProgressSetStep(250), 250);
    EXPECT_EQ(ProgressStepIt(), 1);
    EXPECT_EQ(ProgressGetPos(), 250);
    ProgressSetPos(900);
    ProgressStepIt();
    EXPECT_EQ(ProgressGetPos(), 0) << "a step past the top starts again";
    ProgressSetPos(5000);
    EXPECT_EQ(ProgressGetPos(), 1000) << "kept inside the range";
    ProgressDeltaPos(-300);
    EXPECT_EQ(ProgressGetPos(), 700);
    ProgressDeltaPos(-3000);
    EXPECT_EQ(ProgressGetPos(), 0);
    ProgressSetRange(100, 200);
    EXPECT_EQ(ProgressGetPos(), 100);
    EXPECT_EQ(ProgressDialog()->findChild<QProgressBar*>("bar")->value(), 100);
    EXPECT_EQ(ProgressEnd(), 1);
}

TEST_F(Progress, WithoutADialogEveryFunctionAnswersZero)
{
    ASSERT_EQ(ProgressDialog(), nullptr);
    struct Row {
        const char* name;
        std::function<int()> call;
    };
    const Row rows[] = {
        {"End", [] { return ProgressEnd(); }},
        {"SetRange", [] { return ProgressSetRange(0, 10); }},
        {"SetStep", [] { return ProgressSetStep(5); }},
        {"SetPos", [] { return ProgressSetPos(5); }},
        {"DeltaPos", [] { return ProgressDeltaPos(5); }},
        {"StepIt", [] { return ProgressStepIt(); }},
        {"GetPos", [] { return ProgressGetPos(); }},
        {"SetText", [] { return ProgressSetText("x"); }},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.call(), 0) << row.name;
    EXPECT_EQ(ProgressDialog(), nullptr);
}
