/*
 * Drives the progress functions against a window that logs its calls, and checks both their
 * answers and what reaches the display. Begin and End calls nest over one shared state: the first
 * Begin opens the display and the matching last End closes it. Where cancelling is allowed, some
 * calls pump the window, and that is where a test can act as the user. Because the state outlives
 * a test, the fixture closes whatever is still open before it puts the previous window back.
 */
#include "platform/progress.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::GetProgressState;

namespace
{

// A progress window that records what it is asked to show and lets a test
// act as the user while it pumps.
class RecordingWindow : public platform::IProgressWindow
{
public:
    void Open(bool cancel) override { m_log.push_back(cancel ? "open cancel" : "open"); }
    void Close() override { m_log.push_back("close"); }
    void ShowMessage(const std::string& text) override { m_log.push_back("message " + text); }
    // The position is stored last, so m_bar.back() is the position most recently shown.
    void ShowBar(int low, int high, int position) override { m_bar = {low, high, position}; }
    void Pump() override
    {
        ++m_nPumps;
        if (m_onPump) {
            // The action is moved out and the member emptied before the call, so it runs for one
            // pump only and may itself pump or set a new action without being overwritten
            // afterwards.
            auto act = std::move(m_onPump);
            m_onPump = {};
            act();
        }
    }

    std::vector<std::string> m_log;
    std::vector<int> m_bar;
    int m_nPumps = 0;
    std::function<void()> m_onPump;
};

class Progress : public ::testing::Test
{
protected:
    void SetUp() override { m_pPrevious = platform::SetProgressWindow(&m_window); }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave nested operations open. They are ended
        // while m_window is still installed, so the next test starts with no display.
        while (GetProgressState().open)
            ProgressEnd();
        platform::SetProgressWindow(m_pPrevious);
    }

    RecordingWindow m_window;
    platform::IProgressWindow* m_pPrevious = nullptr;
};

} // namespace

TEST_F(Progress, NestedOperationsShareOneDisplay)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_RECOGNITION, true), 1);
    EXPECT_EQ(ProgressSetPos(400), 1);
    EXPECT_EQ(ProgressGetPos(), 400);

    // A MIDI rebuild inside the recognition, which cannot itself be cancelled.
    EXPECT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
    EXPECT_EQ(GetProgressState().message, "MIDI creation, please wait...");
    EXPECT_EQ(ProgressGetPos(), 0) << "the bar restarts";
    EXPECT_TRUE(GetProgressState().cancelAllowed) << "the display keeps its own setting";
    ProgressSetRange(0, 50);
    ProgressSetPos(30);
    // Ending the inner operation answers 1 and leaves the display open, because the outer Begin
    // has not been matched yet.
    EXPECT_EQ(ProgressEnd(), 1);
    EXPECT_TRUE(GetProgressState().open);
    EXPECT_EQ(ProgressGetPos(), 0) << "the bar restarts for the outer operation";
    EXPECT_EQ(GetProgressState().high, 1000);
    EXPECT_EQ(GetProgressState().message, "MIDI creation, please wait...")
        << "until the outer operation sets its own";
    EXPECT_EQ(ProgressEnd(), 1);
    EXPECT_FALSE(GetProgressState().open);
    EXPECT_EQ(ProgressEnd(), 0);

    // The log holds one open and one close for two Begin and End pairs, and the second message is
    // not followed by a return to the first.
    const std::vector<std::string> expected = {"open cancel",
                                               "message Recognition process, please wait...",
                                               "message MIDI creation, please wait...", "close"};
    EXPECT_EQ(m_window.m_log, expected);
}

TEST_F(Progress, PairsInsideALoadDoNotCloseItsDisplay)
{
    {
        // The scope object counts as the outer operation: it opens the display here and ends it at
        // the closing brace, with no explicit ProgressEnd.
        CProgressScope load(IDS_PROGRESS_LOADING_VOV);
        EXPECT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
        EXPECT_EQ(ProgressEnd(), 1);
        EXPECT_TRUE(GetProgressState().open) << "the load still shows its progress";
        EXPECT_EQ(ProgressStepIt(), 1);
    }
    EXPECT_FALSE(GetProgressState().open);
    EXPECT_EQ(m_window.m_log.back(), "close");
}

TEST_F(Progress, OnlyCancellableDisplaysLetTheInterfaceRun)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
    ProgressStepIt();
    ProgressSetText("x");
    ProgressEnd();
    EXPECT_EQ(m_window.m_nPumps, 0);

    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true), 1);
    EXPECT_EQ(m_window.m_nPumps, 0) << "opening does not pump";
    ProgressStepIt();
    ProgressSetPos(5);
    ProgressDeltaPos(5);
    ProgressSetText("x");
    ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false);
    // The five are the step, the set, the delta, the text and the nested Begin. That Begin passes
    // false, yet it pumps because the display was opened with Cancel.
    EXPECT_EQ(m_window.m_nPumps, 5);
    ProgressSetRange(0, 10);
    ProgressSetStep(1);
    ProgressGetPos();
    ProgressEnd();
    EXPECT_EQ(m_window.m_nPumps, 5) << "range, step, reading and ending do not pump";
}

TEST_F(Progress, CancelAnswersZeroUntilTheOperationEnds)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true), 1);
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
    // The cancel arrives during the pump inside the next ProgressStepIt, so that same call already
    // answers 0.
    m_window.m_onPump = [] { platform::ProgressCancel(); };
    EXPECT_EQ(ProgressStepIt(), 0);
    EXPECT_EQ(m_window.m_log.back(), "close") << "closed at once, after the pump";
    EXPECT_EQ(ProgressStepIt(), 0);
    EXPECT_EQ(ProgressSetText("y"), 0);
    // Closing the display does not unwind the nesting: each Begin still needs its End, and both
    // answer 0 after a cancel.
    EXPECT_EQ(ProgressEnd(), 0) << "the inner operation";
    EXPECT_EQ(ProgressEnd(), 0) << "the outer operation";
    const auto closes = std::count(m_window.m_log.begin(), m_window.m_log.end(), "close");
    EXPECT_EQ(closes, 1);

    // Cancelled outside a pump: closed by the next call.
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true), 1);
    // With no pump running, the cancel is only noted. The window stays open, as the last log entry
    // shows, until ProgressGetPos finds the request and closes it.
    platform::ProgressCancel();
    EXPECT_EQ(m_window.m_log.back(), "message Transposition, please wait...");
    EXPECT_EQ(ProgressGetPos(), 0);
    EXPECT_EQ(m_window.m_log.back(), "close");

    // A display without Cancel cannot be cancelled.
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_MIDI_CREATION, false), 1);
    platform::ProgressCancel();
    EXPECT_EQ(ProgressStepIt(), 1);
    EXPECT_EQ(ProgressEnd(), 1);
}

TEST_F(Progress, TheBarKeepsItsRules)
{
    ASSERT_EQ(ProgressBegin(IDS_PROGRESS_PROCESSING, false), 1);
    // ProgressSetStep answers the step it replaces, so the first call gives the initial 10 and the
    // second gives 250.
    EXPECT_EQ(ProgressSetStep(250), 10) << "the step starts at 10";
    EXPECT_EQ(ProgressSetStep(250), 250);
    struct Row {
        const char* name;
        std::function<void()> change;
        int position;
    };
    // The rows build on each other and must keep their order. From 900 a step of 250 would reach
    // 1150, past the top of 1000, so it restarts at 0, whereas setting 5000 stops at 1000. The
    // range 100 to 200 lifts 0 to 100, and the last range, cut to 16 bits, becomes 5 to 50 and
    // pulls 100 down to 50.
    const Row rows[] = {
        {"step", [] { ProgressStepIt(); }, 250},
        {"set", [] { ProgressSetPos(900); }, 900},
        {"a step past the top starts again", [] { ProgressStepIt(); }, 0},
        {"set past the top", [] { ProgressSetPos(5000); }, 1000},
        {"back", [] { ProgressDeltaPos(-300); }, 700},
        {"back past the bottom", [] { ProgressDeltaPos(-3000); }, 0},
        {"a new range takes the position in", [] { ProgressSetRange(100, 200); }, 100},
        {"bounds are 16 bits", [] { ProgressSetRange(0x10000 + 5, 0x10000 + 50); }, 50},
    };
    for (const Row& row : rows) {
        row.change();
        EXPECT_EQ(ProgressGetPos(), row.position) << row.name;
        EXPECT_EQ(m_window.m_bar.back(), row.position) << row.name << ": shown";
    }
    EXPECT_EQ(GetProgressState().low, 5);
}

TEST_F(Progress, WithoutADisplayEveryFunctionAnswersZero)
{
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
    for (const Row& row : rows) {
        EXPECT_EQ(row.call(), 0) << row.name;
    }
    // The calls must not reach the window either, not even as a close from the unmatched
    // ProgressEnd.
    EXPECT_TRUE(m_window.m_log.empty());
}

TEST(ProgressHeadless, RunsWithoutAWindow)
{
    platform::IProgressWindow* previous = platform::SetProgressWindow(nullptr);
    // The id 0 gives the general message, and cancelling is allowed here although there is no
    // window to pump.
    ASSERT_EQ(ProgressBegin(0, true), 1);
    EXPECT_EQ(GetProgressState().message, "Time consuming operation, please wait...");
    EXPECT_EQ(ProgressStepIt(), 1) << "never cancelled";
    // One step of the initial size 10, counted from 0.
    EXPECT_EQ(ProgressGetPos(), 10);
    EXPECT_EQ(ProgressEnd(), 1);
    platform::SetProgressWindow(previous);
}
