// The main frame's own duties on the running application: the timer
// library's messages posted from its clock thread, the bar arrangements kept
// in the settings at close, and the guard around every event.

#include "app/main_frame.h"
#include "app/timer_messages.h"
#include "app_fixture.h"
#include "midi/playback/mid_doc.h"
#include "platform/message_target.h"
#include "platform/settings_store.h"
#include "platform/string_table.h"
#include "store/text_styles.h"

#include <QCoreApplication>
#include <stdexcept>
#include <thread>

namespace
{

// The MIDI document's handlers of the timer messages, recorded.
class RecordingMidiHandlers : public IMidiDocumentHandlers
{
public:
    void OnTimerTakenEvent(CMidDoc&, int flag) override
    {
        m_aCalls.push_back("refill " + std::to_string(flag));
    }
    void SetMessageKey(CMidDoc&, std::uint32_t track) override
    {
        m_aCalls.push_back("key " + std::to_string(track));
    }
    // The playback is shown in a score view, which records what it is sent.
    platform::IMessageTarget* PlaybackView(CMidDoc&) override { return &m_View; }

    class View : public platform::IMessageTarget
    {
    public:
        void Post(std::uint32_t message, std::uint32_t, std::int32_t) override
        {
            m_aPosted.push_back(message);
        }
        std::vector<std::uint32_t> m_aPosted;
    };
    View m_View;
    std::vector<std::string> m_aCalls;
};

// An object whose handling of any event fails.
class FailingReceiver : public QObject
{
public:
    bool event(QEvent* /*event*/) override { throw std::runtime_error("handler failed"); }
};

class Frame : public AppFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }
};

} // namespace

TEST_F(Frame, TimerMessagesFromTheClockThreadReachTheCurrentMidiDocument)
{
    RecordingMidiHandlers handlers;
    AppSeams seams = m_Seams.Seams();
    seams.pMidiDocument = &handlers;
    const CAppSeamsScope scope(seams);
    CMidDoc song;
    ASSERT_TRUE(song.NewSong(false));
    song.MakeCurrent();

    platform::IMessageTarget& target = App().GetMainFrame()->TimerMessageTarget();
    std::thread clock([&target] {
        target.Post(kMsgSelectTrack, 7, 0);
        target.Post(kMsgRingLow, 0, 0);
        // A played event of a track the song does not have: dropped,
        // ring refill and all.
        target.Post(kMsgTakenEvent, 0, static_cast<std::int32_t>(5u << 24 | 1u));
    });
    clock.join();
    // Nothing is handled on the clock thread: the messages wait in the queue.
    EXPECT_TRUE(handlers.m_aCalls.empty());
    QCoreApplication::sendPostedEvents(App().GetMainFrame());
    EXPECT_EQ(handlers.m_aCalls, (std::vector<std::string>{"key 7", "refill 1"}));
    EXPECT_TRUE(handlers.m_View.m_aPosted.empty());
    EXPECT_EQ(App().GetMainFrame()->LastTimerResult(), 1);
}

TEST_F(Frame, ClosingKeepsTheArrangementOfEachLayoutUnderItsProfileName)
{
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("score.vov")), nullptr);
    App().GetMainFrame()->close();
    // Layouts 0 (left when the score came) and 1 (current at close) are
    // valid; the others were never used.
    const int expected[] = {1, 1, 0, 0, 0};
    for (int n = 0; n < kLayoutCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(platform::GetSettingInt(IDS_LAYOUT_PROFILE_FIRST + 2 * n + 1), expected[n]);
        const auto state = platform::GetProfileBinary(
            platform::LoadString(IDS_LAYOUT_PROFILE_FIRST + 2 * n), "State");
        EXPECT_EQ(state.has_value() && !state->empty(), expected[n] == 1);
    }
    EXPECT_EQ(platform::LoadString(IDS_LAYOUT_PROFILE_FIRST + 2), "ControlBars\\ToolBarVOV");
}

TEST_F(Frame, AnExceptionInAnEventStopsPlaybackAndTellsTheUser)
{
    FailingReceiver receiver;
    m_aLog.clear();
    QEvent event(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&receiver, &event));
    EXPECT_EQ(m_aLog, (std::vector<std::string>{"close timer", "close inputs",
                                                "message " + std::to_string(IDS_CRITICAL_ERROR)}));
    EXPECT_EQ(g_pTextStyles, nullptr);
    // The program goes on: the next event is handled, and a second failure
    // finds the styles already gone.
    EXPECT_TRUE(App().GetMainFrame()->isVisible());
    EXPECT_TRUE(QCoreApplication::sendEvent(&receiver, &event));
    EXPECT_EQ(ShownIds(), (std::vector<int>{IDS_CRITICAL_ERROR, IDS_CRITICAL_ERROR}));
}

// Help > About opens the About box, which comes with a subsystem of its
// own: until one is installed the item (and its button) is not offered,
// rather than doing nothing when chosen.
TEST_F(Frame, AboutIsOfferedOnlyWithAnAboutBox)
{
    constexpr int kIdAppAbout = 57664;
    CMainFrame& frame = *App().GetMainFrame();
    EXPECT_FALSE(frame.QueryCommand(kIdAppAbout).IsEnabled());

    struct AboutBox : ISplashAndAbout {
        bool HasAboutBox() const override { return true; }
        void ShowAboutBox(bool) override { ++m_nShown; }
        int m_nShown = 0;
    } about;
    AppSeams seams = m_Seams.Seams();
    seams.pSplash = &about;
    const CAppSeamsScope scope(seams);
    EXPECT_TRUE(frame.ExecuteCommand(kIdAppAbout));
    EXPECT_EQ(about.m_nShown, 1);
}
