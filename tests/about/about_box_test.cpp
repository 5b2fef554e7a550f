// The About box: its chime and Shift, OK and the splash mode's timer, the
// counters panel, the credits behind its icon, and the hyperlink control.

#include "about/about_dlg.h"
#include "about/about_help_dlg.h"
#include "about/credits_dlg.h"
#include "about/hyperlink_ctrl.h"
#include "about/splash_and_about.h"
#include "about/splash_dlg.h"
#include "about/usage_counters.h"
#include "about_fakes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace about_box
{

using namespace about_fakes;
using Calls = std::vector<std::string>;

// The box with recording services; `held` are the keys held down.
struct Box {
    // The refusals and held keys must be in place before the dialog is made, because the box tries
    // its chime as it is constructed.
    explicit Box(bool splashMode, Qt::KeyboardModifiers keys = Qt::NoModifier, int refusals = 0)
        : playback(sound.m_aCalls), held(keys)
    {
        sound.m_nRefusals = refusals;
        AboutServices services;
        services.pSound = &sound;
        services.pPlayback = &playback;
        services.timers = timers.Maker();
        // Read at the moment the box asks, so a test can press or release Shift on an open box by
        // setting `held`. The lambda holds `this`, so a Box must stay where it was built.
        services.heldKeys = [this] { return held; };
        services.counters = [] {
            UsageCounters counters;
            counters.strVersion = " 3.4.0";
            counters.nRegistryVersion = 93;
            counters.nRunCount = 12;
            // 1 × 3600 + 2 × 60 + 5 seconds, which the counters panel has to show as 1:02:05.
            counters.dwRunningSeconds = 3725;
            counters.nRecognitions = 4;
            counters.nMidiConversions = 2;
            counters.strCompilationDate = "May  7 2005";
            return counters;
        };
        dialog = std::make_unique<CAboutDlg>(splashMode, services);
        dialog->show();
    }
    ~Box()
    {
        // Closed before the services it holds go.
        dialog.reset();
    }

    ManualTimers timers;
    // The playback double writes into this object's call list, so sound and playback calls land in
    // one list and their order can be compared. It is declared first so that the list outlives the
    // reference to it.
    RecordingSound sound;
    RecordingPlayback playback;
    Qt::KeyboardModifiers held;
    std::unique_ptr<CAboutDlg> dialog;
};

// Takes the URLs the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    UrlRecorder()
    {
        // Only these two schemes are caught. Qt keeps one handler per scheme, so a newer recorder
        // takes over from an older one that is still alive.
        for (const char* scheme : {"mailto", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        for (const char* scheme : {"mailto", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList m_aUrls;
public slots:
    // Qt calls this by the name given to setUrlHandler, so it has to remain a slot with that name
    // and a QUrl argument.
    void open(const QUrl& url) { m_aUrls.append(url.toString()); }
};

TEST(AboutBox, ShiftKeepsItSilent)
{
    const Box quiet(false, Qt::ShiftModifier);
    EXPECT_EQ(quiet.sound.m_aCalls, Calls{});
    const Box heard(false);
    EXPECT_EQ(heard.sound.m_aCalls, Calls{"play"});
    // The timer is made in this mode too but not started, so the list has one entry and the entry
    // is inactive.
    EXPECT_TRUE(heard.timers.m_apTimers.size() == 1 && !heard.timers.m_apTimers[0]->m_bActive)
        << "no timer outside splash mode";
}

// OK with Shift held plays the chime again and the box stays; the 15-second
// timer of splash mode acts as OK, and stops.
TEST(AboutBox, OkWithShiftReplaysAndStays)
{
    struct Row {
        const char* name;
        bool splashMode;
        // The way the row triggers OK: a click on the button, or the splash timer running out.
        std::function<void(Box&)> ok;
    };
    const Row rows[] = {
        {"OK pressed", false, [](Box& box) { QTest::mouseClick(box.dialog->OkButton(), Qt::LeftButton); }},
        {"OK pressed in splash mode", true,
         [](Box& box) { QTest::mouseClick(box.dialog->OkButton(), Qt::LeftButton); }},
        {"the splash mode's timer", true, [](Box& box) { box.timers.m_apTimers[0]->Fire(); }},
    };
    for (const Row& row : rows) {
        Box box(row.splashMode);
        // Index 0 exists in the plain row as well, since the box makes its timer in both modes and
        // starts it only in splash mode.
        ManualTimer& timer = *box.timers.m_apTimers[0];
        EXPECT_EQ(timer.m_bActive, row.splashMode) << row.name;
        if (row.splashMode) {
            EXPECT_EQ(timer.m_Period, std::chrono::milliseconds(15000)) << row.name;
        }
        // Shift goes down only after the box has opened, so the opening chime is already logged;
        // the OK that follows must add the second "play".
        box.held = Qt::ShiftModifier;
        row.ok(box);
        EXPECT_TRUE(box.dialog->isVisible()) << row.name;
        EXPECT_EQ(box.sound.m_aCalls, (Calls{"play", "play"})) << row.name;
        // In the plain row the timer never ran; in the splash rows the click must stop it just as
        // its own firing does.
        EXPECT_FALSE(timer.m_bActive) << row.name << ": the timer fires once";

        // With Shift released, the same button now closes the box as accepted, and stopping the
        // chime is the last call logged.
        box.held = Qt::NoModifier;
        QTest::mouseClick(box.dialog->OkButton(), Qt::LeftButton);
        EXPECT_FALSE(box.dialog->isVisible()) << row.name;
        EXPECT_EQ(box.dialog->result(), QDialog::Accepted) << row.name;
        EXPECT_EQ(box.sound.m_aCalls.back(), "stop") << row.name;
    }

    // Without Shift the timer closes the box.
    Box timed(true);
    timed.timers.m_apTimers[0]->Fire();
    EXPECT_FALSE(timed.dialog->isVisible());
    // Escape stops the chime and closes the box, in splash mode too.
    Box escaped(true);
    // Escape ends as Rejected where OK ends as Accepted. The timer must be stopped too, or it
    // would later act on a closed box.
    QTest::keyClick(escaped.dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(escaped.dialog->isVisible());
    EXPECT_EQ(escaped.dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(escaped.timers.m_apTimers[0]->m_bActive);
    EXPECT_EQ(escaped.sound.m_aCalls, (Calls{"play", "stop"}));
}

// A device the playback holds refuses the chime: the playback pauses, the
// outputs go, the chime is tried again, and when the box goes the playback
// comes back; a chime that plays touches no playback.
TEST(AboutBox, ARefusedChimePausesThePlaybackUntilTheBoxGoes)
{
    // Both lists are compared with the whole log from the start, so `afterwards` repeats
    // `whileOpen` and adds what closing the box brings.
    struct Row {
        const char* name;
        int refusals;
        Calls whileOpen;
        Calls afterwards;
    };
    // With one refusal the second try succeeds; with two it fails as well. The calls are the same
    // in both rows, which shows that the box tries again only once and resumes the playback either
    // way.
    const Row rows[] = {
        {"the device is free", 0, {"play"}, {"play", "stop"}},
        {"the device is taken", 1, {"play", "pause", "release", "play"},
         {"play", "pause", "release", "play", "stop", "resume"}},
        {"the device stays taken", 2, {"play", "pause", "release", "play"},
         {"play", "pause", "release", "play", "stop", "resume"}},
    };
    for (const Row& row : rows) {
        auto box = std::make_unique<Box>(false, Qt::NoModifier, row.refusals);
        EXPECT_EQ(box->sound.m_aCalls, row.whileOpen) << row.name;
        // Only the dialog goes; the Box stays, so the log can still be read after the closing
        // calls.
        box->dialog.reset();
        EXPECT_EQ(box->sound.m_aCalls, row.afterwards) << row.name;
    }
}

TEST(AboutBox, TheCountersPanelOpensWithShiftCtrlAndADoubleClick)
{
    Box box(false);
    const int shortHeight = box.dialog->height();
    EXPECT_FALSE(box.dialog->IsFullHeight());
    // Five pixels above the lower edge of the short box. The point is still inside once the box
    // has grown, so it also serves for the double click that shrinks it.
    const QPoint inside(box.dialog->width() / 2, shortHeight - 5);
    QTest::mouseDClick(box.dialog.get(), Qt::LeftButton, Qt::ShiftModifier, inside);
    EXPECT_FALSE(box.dialog->IsFullHeight()) << "Shift alone opens nothing";
    QTest::mouseDClick(box.dialog.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, inside);
    EXPECT_TRUE(box.dialog->IsFullHeight());
    EXPECT_GT(box.dialog->height(), shortHeight);
    // The widget returns its text with plain "\n" line ends, while FormatUsageCounters writes
    // "\r\n". The version keeps the leading space it was given.
    EXPECT_EQ(box.dialog->Counters()->toPlainText().toStdString(),
              "\tApplication version:\t 3.4.0\n\tRegistry version:\t93\n\tInstance version:\t12\n"
              "\tTotal running time:\t1:02:05\n\tRecognitions cnt:\t4\n\tMIDI Convs cnt:\t2\n"
              "\tCompilation date:\tMay  7 2005");
    // The same double click works as a switch: a second one takes the box back to its short
    // height.
    QTest::mouseDClick(box.dialog.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, inside);
    EXPECT_EQ(box.dialog->height(), shortHeight);
}

TEST(UsageCounters, RunningTimeAsHoursMinutesSeconds)
{
    struct Row {
        std::uint32_t seconds;
        const char* shown;
    };
    // 59 seconds checks the zero padding, and 360000 seconds, 100 × 3600, checks that hours
    // neither wrap into days nor stop at two digits.
    const Row rows[] = {{3725, "1:02:05"}, {0, "0:00:00"}, {59, "0:00:59"}, {360000, "100:00:00"}};
    for (const Row& row : rows) {
        UsageCounters counters;
        counters.dwRunningSeconds = row.seconds;
        const std::string text = FormatUsageCounters(counters);
        // The tab before and the line end after the value make the match cover the whole field, so
        // extra digits on either side would fail.
        EXPECT_NE(text.find(std::string("\tTotal running time:\t") + row.shown + "\r\n"), std::string::npos)
            << row.seconds << ": " << text;
    }
}

// A double click on the icon shows the credits; elsewhere it does not.
TEST(AboutBox, TheIconOpensTheCredits)
{
    Box box(false);
    int creditsShown = 0;
    // Runs inside the modal loop of the credits and has to close them, or the double click that
    // opened them would not return.
    const auto closeCredits = [&creditsShown] {
        if (auto* credits = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            credits != nullptr && dynamic_cast<CCreditsDlg*>(credits) != nullptr) {
            ++creditsShown;
            credits->reject();
        }
    };
    // Queued before the double click, because that call blocks while the credits are open; the
    // timer fires once their event loop runs.
    QTimer::singleShot(0, closeCredits);
    // The event is sent to the dialog and not to the icon, so the icon's centre is mapped into the
    // dialog's coordinates.
    const QPoint icon = box.dialog->Icon()->mapTo(box.dialog.get(), box.dialog->Icon()->rect().center());
    QTest::mouseDClick(box.dialog.get(), Qt::LeftButton, Qt::NoModifier, icon);
    EXPECT_EQ(creditsShown, 1);
    QTest::mouseDClick(box.dialog.get(), Qt::LeftButton, Qt::NoModifier,
                       box.dialog->OkButton()->mapTo(box.dialog.get(), QPoint(-20, 2)));
    EXPECT_EQ(creditsShown, 1);
}

// A click opens the link's target, else its text, a text with "@" as a
// mail address; a press let go outside the control opens nothing.
TEST(Hyperlink, AClickReachesTheDesktopWithMailtoAdded)
{
    struct Row {
        const char* text;
        const char* target;
        const char* opened;
    };
    const Row rows[] = {
        {"team@orvanta.example", "", "mailto:team@orvanta.example"},
        {"https://www.orvanta.example/", "", "https://www.orvanta.example/"},
        {"the manual", "https://www.orvanta.example/manual/", "https://www.orvanta.example/manual/"},
    };
    for (const Row& row : rows) {
        // Made anew for each row, so its list holds only what this row opened.
        const UrlRecorder recorder;
        CHyperlinkCtrl link(QString::fromUtf8(row.text));
        link.SetTarget(row.target);
        // Gives the control the size of its text; mouseClick without a position presses its
        // centre, which then lies on the link.
        link.resize(link.sizeHint());
        link.show();
        QTest::mouseClick(&link, Qt::LeftButton);
        EXPECT_EQ(recorder.m_aUrls, QStringList{QString::fromUtf8(row.opened)}) << row.text;
        EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

        // Takes both schemes over from the first recorder, so its list shows the press and release
        // below alone.
        const UrlRecorder outside;
        QTest::mousePress(&link, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        // Ten pixels past the right edge: the press was inside the control, but the release is
        // not.
        QTest::mouseRelease(&link, Qt::LeftButton, Qt::NoModifier, QPoint(link.width() + 10, 2));
        EXPECT_TRUE(outside.m_aUrls.isEmpty()) << row.text;
    }
    CAboutHelpDlg help;
    // Stops the test if the count differs, so the loop below cannot pass by running over an empty
    // list.
    ASSERT_EQ(help.Links().size(), 3u);
    for (const CHyperlinkCtrl* link : help.Links())
        EXPECT_TRUE(link->Text().startsWith(QStringLiteral("https://"))) << link->Text().toStdString();
}

TEST(Splash, HidesAfterThreeSecondsOrWhenClosed)
{
    ManualTimers timers;
    CSplashDlg splash(timers.Maker());
    splash.ShowSplash();
    EXPECT_TRUE(splash.isVisible());
    // Has to hold before index 0 is used; ShowSplash should have left exactly one timer.
    ASSERT_EQ(timers.m_apTimers.size(), 1u);
    EXPECT_EQ(timers.m_apTimers[0]->m_Period, std::chrono::milliseconds(3000));
    timers.m_apTimers[0]->Fire();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(timers.m_apTimers[0]->m_bActive);

    // The second showing ends by Close without the timer firing, and Close must stop the timer as
    // well as hide the window.
    splash.ShowSplash();
    splash.Close();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(timers.m_apTimers[0]->m_bActive);
}

// The session ends while the box greets a start: the box goes at once, as
// cancelled, rather than standing out its 15 seconds.
TEST(SplashAndAbout, ASessionEndClosesTheBoxAsCancelled)
{
    CSplashAndAbout splashAndAbout;
    bool closed = false;
    // ShowAboutBox runs a modal loop and returns only when the box is gone, so the closing is
    // queued beforehand and happens inside that loop.
    QTimer::singleShot(0, [&] {
        auto* box = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
        // Leaves only the lambda when it fails; `closed` then stays false for the check after
        // ShowAboutBox.
        ASSERT_NE(box, nullptr);
        splashAndAbout.CloseAboutBox();
        // Read while ShowAboutBox is still running, when the box still exists and its result can
        // be asked for.
        closed = !box->isVisible() && box->result() == QDialog::Rejected;
    });
    splashAndAbout.ShowAboutBox(true);
    EXPECT_TRUE(closed);
    // Without a box nothing happens.
    splashAndAbout.CloseAboutBox();
}

} // namespace about_box

#include "about_box_test.moc"
