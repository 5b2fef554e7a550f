// A score played as the program plays it, on the timer library's virtual
// clock, into the score view that shows it: the hidden MIDI document bound
// to the score converts it, the library plays the song to recording
// outputs, the frame's router hands each of its messages to the document
// through the program's playback handlers, and the document posts what the
// view shows to the view's message target, which acknowledges each one as
// the program's view does. What is checked is what the view painted into
// its window (the backing store, not a fresh rendering): after each note
// start that note's stem is magenta, after each sung syllable the syllable
// is, and after the flush that ends the song nothing is.

#include "painted_areas.h"
#include "played_colour.h"
#include "timer_fixture.h"
#include "window_fixture.h"

#include "app/app_seams.h"
#include "app/timer_messages.h"
#include "app/view_message_target.h"
#include "midi/app/playback_seams.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/midi_thru.h"
#include "midi/sequence/midi_context.h"
#include "platform/settings_test_file.h"
#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/score_header.h"
#include "support/fake_midi_inputs.h"
#include "support/stave_stream_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace played_stems_clock
{
namespace
{

using view_test::MagentaIn;
using view_test::SelectFirstPage;
using view_test::SelectFirstStave;
using view_test::WindowFixture;

// The four quarter notes of the first stave's measure, stave units apart.
constexpr std::array<int, 4> kChordX = {600, 700, 800, 900};
constexpr std::array<int, 4> kPositions = {130, 132, 134, 136};
// A chord's column in stave units from its x: its note head and stem.
constexpr int kColumnLeft = -10;
constexpr int kColumnRight = 70;
// How far the music moves between two looks at the window, and the longest
// the song of four quarter notes may take (ns of the virtual clock).
constexpr std::int64_t kLookStep = 10'000'000;
constexpr std::int64_t kLongestSong = 20'000'000'000;

// New MIDI documents play through the test's timer library and post to its
// frame queue.
class ClockFrames : public IMidiLinkFrames
{
public:
    MidDocServices DocumentServices() override { return m_Services; }
    MidDocServices m_Services;
};

// What the bridge sends the library directly (all notes off, thru) is not
// looked at here.
class SilentLinkTimer : public IMidiTimer
{
public:
    void MidiMessage(std::uint32_t /*word*/, std::uint32_t /*second*/) override {}
};

class PlayedStemsOnTheClock : public TimerFixture
{
protected:
    void SetUp() override
    {
        m_Frames.m_Services.pTimer = m_pLibrary.get();
        m_Frames.m_Services.pWindow = &m_Window;
        m_pPreviousFrames = SetMidiLinkFrames(&m_Frames);
        m_pPreviousTimer = SetMidiLinkTimer(&m_LinkTimer);
        MidiLinkEnable(1);
        m_Seams.pMidiDocument = &m_Handlers;
        m_pScope = std::make_unique<CAppSeamsScope>(m_Seams);

        CScore& score = m_View.drawing.Score();
        ScoreContext* context = score.GetContext();
        SelectFirstStave(context);
        StaveWriter writer(context, 0);
        for (std::size_t k = 0; k < kChordX.size(); ++k) {
            const int chord = writer.Chord(kChordX[k], {StemWithNotes({kPositions[k]})});
            reinterpret_cast<VovObject*>(writer.At(chord))->m_rcBox.right =
                static_cast<std::int16_t>(kChordX[k] + 40);
            m_aChords.push_back(chord);
        }
        writer.Barline(kChordX.back() + 80);
        for (const int chord : m_aChords) {
            CFormattedText text;
            text.SetLine(0, "la", kKindWordEnd);
            CChordCursor lyric(&score, 0, chord);
            lyric.SetLyric(text.GetText().c_str());
            lyric.SetLyricAttr(1);
        }
        SRect staff{};
        score.GetStaveRect(0, staff);
        // Each chord's column from above the staff to under its lyric, and
        // the lyric band under the staff, in the window's pixels at 50 %.
        for (const int x : kChordX) {
            const QRect column((staff.left + x + kColumnLeft) / 2, (staff.top - 100) / 2,
                               (kColumnRight - kColumnLeft) / 2,
                               (staff.bottom - staff.top + 700) / 2);
            m_aStemAreas.emplace_back(column.left(), column.top(), column.width(),
                                      (staff.bottom - staff.top + 200) / 2);
            m_aLyricAreas.emplace_back(column.left(), (staff.bottom + 10) / 2, column.width(),
                                       300 / 2);
        }
        SelectFirstPage(context);

        ScoreHeader* header = score.GetHeader();
        SetCurrentScoreHeader(header);
        ASSERT_EQ(MidiLinkCreateDoc(header, context), 1);
        m_pDoc = MidiLinkFind(header, context);
        ASSERT_NE(m_pDoc, nullptr);
        ASSERT_EQ(RebuildMidi(context, 0, 0), 1);
        SelectFirstPage(context);
        CEMFView& view = *m_View.view;
        view.OnUpdate(0);
        // The score view's target and acknowledgement, as the program's.
        m_pTarget = std::make_unique<CViewMessageTarget>(
            *view.viewport(), [this](std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
                m_aShown.push_back({message, wParam, lParam});
                m_View.view->OnPlaybackMessage(message, wParam, lParam);
            });
        view.Services().onPlaybackAck = [header, context](std::uint32_t message) {
            MidiLinkAckNotification(header, context, message);
        };
        ASSERT_EQ(MidiLinkSetNotifyWindow(header, context, m_pTarget.get()), 1);
    }
    void TearDown() override
    {
        m_pClock->HoldAt(platform::ITimerClock::kNever);
        CScore& score = m_View.drawing.Score();
        MidiLinkStop(score.GetHeader(), score.GetContext());
        MidiLinkRemoveDoc(score.GetHeader());
        SetMidiLinkTimer(m_pPreviousTimer);
        SetMidiLinkFrames(m_pPreviousFrames);
        SetCurrentScoreHeader(nullptr);
    }

    // What the view's window holds now, as painted.
    QImage Painted() const
    {
        QWidget* top = m_View.view->window();
        const QImage window =
            top->windowHandle()->screen()->grabWindow(top->winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
        const QPoint at = m_View.view->viewport()->mapTo(top, QPoint(0, 0));
        return window.copy(QRect(at, m_View.view->viewport()->size()));
    }
    // The chord whose records hold `offset`.
    int ChordOf(std::uint32_t offset) const
    {
        int found = -1;
        for (std::size_t k = 0; k < m_aChords.size(); ++k)
            if (static_cast<int>(offset) >= m_aChords[k])
                found = static_cast<int>(k);
        return found;
    }

    TempSettingsFile m_Settings;
    ClockFrames m_Frames;
    SilentLinkTimer m_LinkTimer;
    IMidiLinkFrames* m_pPreviousFrames = nullptr;
    IMidiTimer* m_pPreviousTimer = nullptr;
    CFakeMidiInputs m_Inputs;
    CPlaybackSeams m_Handlers{{}, &m_Inputs};
    AppSeams m_Seams;
    std::unique_ptr<CAppSeamsScope> m_pScope;
    WindowFixture m_View;
    std::vector<int> m_aChords;
    std::vector<QRect> m_aStemAreas;
    std::vector<QRect> m_aLyricAreas;
    CMidDoc* m_pDoc = nullptr;
    std::unique_ptr<CViewMessageTarget> m_pTarget;
    std::vector<PostedMessage> m_aShown;
    CTimerMessageRouter m_Router;
};

} // namespace

// Every note start the view is told of shows that chord's stem magenta in
// the window, every syllable its chord's syllable; the song's end flushes
// the played notes and leaves no magenta; every message was acknowledged.
TEST_F(PlayedStemsOnTheClock, EachStartedStemIsMagentaAndTheFlushLeavesNone)
{
    const QImage before = Painted();
    ASSERT_EQ(MagentaIn(before, before.rect()), 0);
    CScore& score = m_View.drawing.Score();
    ScoreHeader* header = score.GetHeader();
    ScoreContext* context = score.GetContext();
    // The music moves on a step at a time, and at each step the frame's
    // loop hands the library's messages on before it moves again.
    m_pClock->HoldAt(0);
    ASSERT_EQ(MidiLinkPlayPauseAt(header, context, 0), 1);

    PaintedAreas painted(*m_View.view->viewport());
    std::vector<int> stemsSeen;
    std::vector<int> syllablesSeen;
    bool flushed = false;
    for (std::int64_t until = kLookStep;; until += kLookStep) {
        ASSERT_LT(until, kLongestSong) << "the song never ended";
        m_pClock->HoldAt(until);
        Settle();
        const std::vector<PostedMessage> posted = Posted();
        if (posted.empty() && MidiLinkIsPlaying(header, context) == 0)
            break;
        // Each message of the library goes to the router; what the view
        // was posted in turn runs, and once it painted, its window is
        // looked at.
        for (const PostedMessage& message : posted) {
            m_aShown.clear();
            painted.Forget();
            m_Router.Dispatch(message.nMessage, message.wParam, message.lParam);
            QCoreApplication::sendPostedEvents();
            for (const PostedMessage& shown : m_aShown) {
                if (shown.nMessage == kMsgPlayFlush) {
                    flushed = true;
                    continue;
                }
                const int k = ChordOf(shown.wParam);
                if (k < 0 || (shown.nMessage != kMsgPlayNoteStart && shown.nMessage != kMsgPlayLyric))
                    continue;
                SCOPED_TRACE("chord " + std::to_string(k) + ", message " +
                             std::to_string(shown.nMessage));
                const bool stem = shown.nMessage == kMsgPlayNoteStart;
                const QRect& area = (stem ? m_aStemAreas : m_aLyricAreas)[static_cast<std::size_t>(k)];
                EXPECT_TRUE(painted.Painted().intersects(area)) << "not repainted";
                EXPECT_GT(MagentaIn(Painted(), area), 0) << "not magenta in the window";
                (stem ? stemsSeen : syllablesSeen).push_back(k);
            }
        }
    }
    EXPECT_EQ(stemsSeen, (std::vector<int>{0, 1, 2, 3})) << "each note start in turn";
    EXPECT_EQ(syllablesSeen, (std::vector<int>{0, 1, 2, 3})) << "each syllable in turn";
    EXPECT_TRUE(flushed) << "the song's end flushed the played notes";
    painted.Settle();
    const QImage after = Painted();
    EXPECT_EQ(MagentaIn(after, after.rect()), 0) << "magenta left after the flush";
    EXPECT_EQ(score.PlayedNotes().LiveCount(), 0);
    EXPECT_EQ(m_pDoc->GetPendingDisplayMessages(), 0) << "every message acknowledged";
}

} // namespace played_stems_clock
