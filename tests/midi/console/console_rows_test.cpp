// The console's track rows and pane over a real MIDI file with tracks on
// channels 1, 2 and 1: what each column sends and writes, solo and mute,
// drum names, channel moves, part names, inserting and removing rows, keys.

#include "console_fixture.h"
#include "midi/console/bitmap_buttons.h"
#include "midi/console/color_label.h"
#include "midi/console/console_track_pane.h"
#include "midi/console/mc_combo_box.h"
#include "midi/console/mc_scroll_bar.h"
#include "midi/playback/midi_device_masks.h"
#include "midi/playback/output_device_table.h"
#include "midi/sequence/midi_track.h"
#include "store/part_midi.h"
#include "store/part_midi_reads.h"
#include "store/voice_colours.h"
#include "vovdoc/program_names.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <cstring>
#include <optional>
#include <string>

namespace
{
// The tests work on a pane of track rows over the current document, whose timer commands are
// recorded. A test sets a control and calls OnColumn with the column, as if the control had
// notified its row, then compares what the rows show with the document's channel settings and the
// recorded words. Those settings are indexed by a key, the port shifted left by four bits plus the
// channel counted from 0, so rows with equal keys change together. The document must be current
// before the pane is built. A second fixture binds the same song to a score and checks what
// reaches the score's voice.
constexpr const char* kSong = "test-multichannel-chords-3.mid";

// Packs a channel message with the status in the lowest byte, then the two data bytes, and the
// port on top. Controller 7 with value 101 on port 0 gives 0x006507B0. The casts come before the
// shifts so that a large port does not overflow a signed int.
std::uint32_t channelWord(int port, int status, int data1, int data2)
{
    return static_cast<std::uint32_t>(port) << 24 | static_cast<std::uint32_t>(data2) << 16 |
           static_cast<std::uint32_t>(data1) << 8 | static_cast<std::uint32_t>(status);
}

// Makes names that contain their own number, so a test can tell from the text both which entry it
// got and whether the list holds programs or drums. The set is ignored.
class NumberedNames : public IProgramNameSource
{
public:
    std::string ProgramName(int /*set*/, int program) const override
    {
        return "Program " + std::to_string(program);
    }
    std::string DrumName(int /*set*/, int key) const override
    {
        return "Drum " + std::to_string(key);
    }
};

// The distance the console is asked to move by a left-button drag of the
// pane from `from` by `by`.
QPoint DragDistance(CConsoleTrackPane& pane, QPoint from, QPoint by)
{
    // The distances are added up because a drag may be reported in several parts.
    QPoint moved;
    pane.m_fnMoveConsole = [&moved](QPoint distance) { moved += distance; };
    QTest::mousePress(&pane, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + by), pane.mapToGlobal(QPointF(from + by)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&pane, &move);
    QTest::mouseRelease(&pane, Qt::LeftButton, {}, from + by);
    // The callback refers to the local variable above, so it must be removed before the function
    // returns.
    pane.m_fnMoveConsole = nullptr;
    return moved;
}

class ConsoleRows : public ConsoleFixture
{
protected:
    // Open makes the document current, so it has to come before Build, which makes the rows from
    // the current document.
    void SetUp() override
    {
        Open(kSong);
        m_Pane.Build();
    }
    // Looks the row up anew at each call. After a row was inserted or removed, the same index can
    // mean another row. The index is not checked.
    CConsoleTrackRow& Row(int index) { return *m_Pane.Rows()[static_cast<std::size_t>(index)]; }

    // As a member of the derived fixture the pane is destroyed before the base's document, so the
    // rows do not outlive what they show.
    CConsoleTrackPane m_Pane{nullptr};
};
} // namespace

TEST_F(ConsoleRows, ThreeTracksGiveThreeRowsInThreeBands)
{
    ASSERT_EQ(m_Pane.Rows().size(), 3u);
    // Keys count channels from 0, so the tracks on channels 1, 2 and 1 give 0x000, 0x001 and
    // 0x000.
    EXPECT_EQ(Row(0).GetKey(), 0x000);
    EXPECT_EQ(Row(1).GetKey(), 0x001);
    EXPECT_EQ(Row(2).GetKey(), 0x000);
    EXPECT_EQ(Row(0).BandBrush(), m_Pane.BandBrush(0));
    EXPECT_EQ(Row(1).BandBrush(), m_Pane.BandBrush(1));
    EXPECT_EQ(Row(2).BandBrush(), m_Pane.BandBrush(0));
    EXPECT_NE(m_Pane.BandBrush(0), m_Pane.BandBrush(1));
    // A row takes 15 consecutive control ids, so row 2 starts 30 above the first and the next free
    // id is 45 above it.
    EXPECT_EQ(Row(2).GetFirstId(), kFirstRowId + 2 * 15);
    EXPECT_EQ(m_Pane.NextId(), kFirstRowId + 3 * 15);
}

TEST_F(ConsoleRows, AVolumeStepMovesTheOtherRowOnTheSameChannel)
{
    ASSERT_EQ(Row(0).ShownVolume(), 100);
    // Down means a larger value on these bars, so one line step takes the volume from 100 to 101.
    Row(0).OnColumn(kColVolume, kScrollLineDown, 0, true);
    EXPECT_EQ(Row(0).ShownVolume(), 101);
    EXPECT_EQ(Row(2).ShownVolume(), 101) << "row 2 plays on the same key";
    EXPECT_EQ(Row(1).ShownVolume(), 100);
    // One step sends exactly two words: the controller message, and then a command with 0x81 in
    // the top byte that carries the row's key from bit 12 upwards.
    ASSERT_EQ(m_Timer.m_aSent.size(), 2u);
    EXPECT_EQ(m_Timer.m_aSent[0].first, channelWord(0, 0xB0, 7, 101));
    EXPECT_EQ(m_Timer.m_aSent[1].first, 0x81u << 24 | 0x000u << 12 | 0u);
    EXPECT_EQ(m_pDoc->m_aChannelSettings[0].bVolume, 101);
    // A file's own document, not playing: the volume goes into the song.
    const CMidiEvent* written = m_pDoc->GetSequence().FindControlChangeAt(*m_pDoc, 7, 0x000, 0);
    ASSERT_NE(written, nullptr);
}

TEST_F(ConsoleRows, BarStepsStopAtTheEnds)
{
    struct Case {
        int value, code, thumb, expected;
    };
    // Steps are clamped to 0 and 127, so a page down from 120 ends at 127. The thumb value is used
    // only for the thumb code: 60 becomes 33. A code that is not known, here 9, leaves the value
    // alone.
    const Case cases[] = {
        {120, kScrollPageDown, 0, 127},
        {5, kScrollPageUp, 0, 0},
        {127, kScrollPageDown, 0, 127},
        {0, kScrollLineUp, 0, 0},
        {127, kScrollLineDown, 0, 127},
        {60, kScrollThumbTrack, 33, 33},
        {60, kScrollTop, 0, 0},
        {60, kScrollBottom, 0, 127},
        {60, 9, 0, 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowScrollStep(c.value, c.code, c.thumb), c.expected)
            << c.value << " code " << c.code;
}

TEST_F(ConsoleRows, SoloMutesEveryOtherChannelAndTheLastUnmutedOneIsSolo)
{
    // The button is set first because OnColumn acts on the button's present state, as it does
    // after a real click.
    Row(1).SoloButton()->SetOn(true);
    Row(1).OnColumn(kColSolo, 0, 0, true);
    EXPECT_EQ(m_pDoc->m_wSoloKey, 0x001);
    EXPECT_TRUE(Row(0).ShownMute());
    EXPECT_TRUE(Row(2).ShownMute());
    EXPECT_FALSE(Row(1).ShownMute());
    EXPECT_TRUE(Row(1).ShownSolo());
    // Channels 2 to 15 have no row here, yet solo mutes them too. The rows alone would not show
    // this.
    for (int channel = 2; channel < 16; ++channel)
        EXPECT_NE(m_pDoc->m_aChannelSettings[channel].bFlags & CMidiChannelSettings::kMuted, 0)
            << channel;

    // Unmuting channel 1 leaves two channels playing: no solo.
    Row(0).MuteButton()->SetOn(false);
    Row(0).OnColumn(kColMute, 0, 0, true);
    // Solo is worked out from the mutes. With keys 0x000 and 0x001 both sounding there is no
    // single channel left, so the solo key is cleared.
    EXPECT_EQ(m_pDoc->m_wSoloKey, CMidDoc::kNoKey);
    EXPECT_FALSE(Row(1).ShownSolo());
    EXPECT_FALSE(Row(2).ShownMute()) << "row 2 shares channel 1";
    // Muting it again leaves channel 2 alone: it is the solo channel.
    Row(0).MuteButton()->SetOn(true);
    Row(0).OnColumn(kColMute, 0, 0, true);
    EXPECT_EQ(m_pDoc->m_wSoloKey, 0x001);
    EXPECT_TRUE(Row(1).ShownSolo());
}

TEST_F(ConsoleRows, ChannelTenSwapsProgramNamesForDrumNames)
{
    NumberedNames names;
    // The name source is shared by the whole program and points to a local object here, so the
    // previous one has to be put back before the test ends.
    IProgramNameSource* previous = SetProgramNameSource(&names);
    // The list was filled when the pane was built, before the numbered names were set, so it is
    // filled again.
    Row(1).FillInstrumentList();
    EXPECT_EQ(Row(1).InstrumentCombo()->GetItemText(0).toStdString(), "Program 0");
    // The list counts from 0, so entry 9 is channel 10, whose entries are drum keys instead of
    // programs.
    Row(1).ChannelCombo()->SetCurSel(9);
    Row(1).OnColumn(kColChannel, 1, 0, true);
    EXPECT_EQ(Row(1).GetKey(), 0x009);
    EXPECT_EQ(Row(1).InstrumentCombo()->GetCount(), 128);
    EXPECT_EQ(Row(1).InstrumentCombo()->GetItemText(35).toStdString(), "Drum 35");
    // The move is sent as one command with the old key from bit 12 and the new key at the bottom:
    // 0x9C001009.
    EXPECT_EQ(m_Timer.Commands(0x9C),
              std::vector<std::uint32_t>{0x9Cu << 24 | 0x001u << 12 | 0x009u});
    Row(1).ChannelCombo()->SetCurSel(3);
    Row(1).OnColumn(kColChannel, 1, 0, true);
    EXPECT_EQ(Row(1).InstrumentCombo()->GetItemText(35).toStdString(), "Program 35");
    SetProgramNameSource(previous);
}

TEST_F(ConsoleRows, AChannelMoveCarriesSettingsToAFreeKeyAndTakesAUsedKeysOwn)
{
    // Volume and pan get values that differ from the defaults, so that the check after the move
    // can tell carried settings from fresh ones.
    Row(1).OnColumn(kColVolume, kScrollThumbPosition, 90, true);
    Row(1).OnColumn(kColPan, kScrollThumbPosition, 20, true);
    Row(1).ChannelCombo()->SetCurSel(5);
    Row(1).OnColumn(kColChannel, 1, 0, true);
    const CMidiChannelSettings& moved = m_pDoc->m_aChannelSettings[0x005];
    EXPECT_EQ(moved.bVolume, 90);
    EXPECT_EQ(moved.bPan, 20);
    // The mask keeps the low 11 bits of the map entry, which hold the port and the channel.
    EXPECT_EQ(m_pDoc->GetSequence().GetTrackBySlot(Row(1).GetTrack())->GetChannelMapEntry(1) &
                  0x7FF,
              0x005);

    // Channel 1 is in use by two tracks: its settings stay, the row shows
    // them.
    Row(1).ChannelCombo()->SetCurSel(0);
    Row(1).OnColumn(kColChannel, 1, 0, true);
    // Had the row brought its own settings along, the two tracks already on this key would jump
    // from volume 100 to 90.
    EXPECT_EQ(m_pDoc->m_aChannelSettings[0x000].bVolume, 100);
    EXPECT_EQ(Row(1).ShownVolume(), 100);
    EXPECT_EQ(Row(1).ShownPan(), 64);
}

// A row's port list holds the enabled output ports. It follows the slot's
// port; a port it does not list leaves the choice as it was, and a list made
// again keeps the choice, else takes the first port.
TEST_F(ConsoleRows, APortListFollowsTheSlotsPortAndTheEnabledPorts)
{
    MidiOutputTable& table = GetOutputDeviceTable();
    // The device table and the masks are shared by the whole program. Copies are kept here and put
    // back at the end.
    const MidiOutputTable keptTable = table;
    const MidiDeviceMasks keptMasks{GetInputMaskByte(), GetOutputMaskByte()};
    table.nCount = 3;
    // Binary 101 enables ports 0 and 2 of the three. The mask must be set before Build, which
    // fills the port lists.
    SetMaskBytes({keptMasks.dwInputs, 0b101});
    m_Pane.Build();
    CConsoleTrackRow& row = Row(1);
    CMCComboBox& ports = *static_cast<CMCComboBox*>(row.Control(kColPort));
    CMidiTrack& track = *m_pDoc->GetSequence().GetTrackBySlot(row.GetTrack());
    // Only the low four bits are the channel. Keeping them lets the steps below change the port
    // alone.
    const int channel = track.GetChannelMapEntry(row.GetSlot()) & 0x0F;
    // Reads the device numbers behind the entries, as place and device differ: with ports 0 and 2
    // listed, device 2 is entry 1.
    const auto listed = [&] {
        std::vector<int> devices;
        for (int i = 0; i < ports.GetCount(); ++i)
            devices.push_back(ports.GetItemData(i));
        return devices;
    };
    EXPECT_EQ(listed(), (std::vector<int>{0, 2}));
    EXPECT_EQ(ports.GetItemData(ports.GetCurSel()), 0);

    // The steps build on each other and must keep their order. Step 2 leaves the slot on port 1,
    // which is not listed, so the choice stays 2. Step 3 enables port 1, and the new list finds
    // it. Step 4 takes it away again, and with the slot and the choice both on port 1, the first
    // entry is left.
    const struct {
        const char* what;
        int slotPort;       // -1: the slot's port stays
        std::uint8_t mask;  // 0: the enabled ports stay
        std::vector<int> listed;
        int chosen;
    } steps[] = {
        {"the slot moves to a listed port", 2, 0, {0, 2}, 2},
        {"a port the list does not hold keeps the choice", 1, 0, {0, 2}, 2},
        {"the port enabled, the list made again chooses it", -1, 0b111, {0, 1, 2}, 1},
        {"neither the slot's nor the chosen port listed: the first", -1, 0b101, {0, 2}, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.slotPort >= 0) {
            // The port goes above the four channel bits: port 2 with channel value 1 gives 0x21.
            track.SetChannelMapEntry(row.GetSlot(),
                                     static_cast<std::uint16_t>(step.slotPort << 4 | channel));
            row.Refresh(kColPort, kColPort);
        }
        if (step.mask != 0) {
            SetMaskBytes({keptMasks.dwInputs, step.mask});
            // Notification 13 makes the row build its port list again from the enabled ports.
            // Changing the mask alone does not touch a list already made.
            row.OnDocumentNotify(13, 0, 0);
        }
        EXPECT_EQ(listed(), step.listed);
        EXPECT_EQ(ports.GetItemData(ports.GetCurSel()), step.chosen);
        EXPECT_EQ(ports.LabelText(), ports.GetItemText(ports.GetCurSel()));
    }
    SetMaskBytes(keptMasks);
    table = keptTable;
}

TEST_F(ConsoleRows, AFilesPartNameKeepsThirtyCharacters)
{
    const QString thirty = QStringLiteral("Alto saxophone in E flat, solo");
    // The length matters to the test: the text has to be longer than the 25 characters a score
    // keeps, which the next test uses.
    ASSERT_EQ(thirty.size(), 30);
    QLineEdit* edit = Row(1).NameEdit();
    edit->setText(thirty);
    Row(1).OnColumn(kColPartName, 0, 0, true);
    Row(1).ReadNameText();
    EXPECT_EQ(Row(1).NameEdit()->text(), thirty);
}

TEST_F(ConsoleRows, AScoresPartNameIsCutToTwentyFive)
{
    TestScoreBinding binding(*m_pDoc, m_Score);
    // The document is made current again once it is bound to the score, in the same order as in
    // the bound fixture below.
    m_pDoc->MakeCurrent();
    const QString thirty = QStringLiteral("Alto saxophone in E flat, solo");
    QLineEdit* edit = Row(1).NameEdit();
    edit->setText(thirty);
    Row(1).OnColumn(kColPartName, 0, 0, true);
    std::string name;
    m_pDoc->GetSequence().GetTrackBySlot(Row(1).GetTrack())->GetProgramAndName(*m_pDoc, 1, name);
    // The name is read from the track and not from the edit field, which still holds what was
    // typed. The first 25 characters are "Alto saxophone in E flat,".
    EXPECT_EQ(name, thirty.left(25).toStdString());
}

TEST_F(ConsoleRows, AnInsertedRowRenumbersLaterRowsAndItsRemovalUndoesIt)
{
    const int height = m_Pane.height();
    const int pitch = m_Pane.RowPitch();
    ASSERT_GT(pitch, 0);
    const QRect lastBefore = Row(2).GetRect();
    // The new row for track 1, slot 5 goes behind the existing row of track 1. It becomes row 2
    // and the old row 2 becomes row 3.
    m_Pane.InsertRow(1, 5);
    ASSERT_EQ(m_Pane.Rows().size(), 4u);
    EXPECT_EQ(Row(2).GetTrack(), 1);
    EXPECT_EQ(Row(2).GetSlot(), 5);
    EXPECT_EQ(Row(3).GetFirstId(), kFirstRowId + 3 * 15);
    // The controls inside a moved row get new ids as well, counted from the row's first id.
    // Otherwise two rows would share ids.
    EXPECT_EQ(Row(3).VolumeBar()->GetDlgCtrlID(), kFirstRowId + 3 * 15 + kColVolume);
    EXPECT_EQ(Row(3).TransposeCombo()->GetDlgCtrlID(), kFirstRowId + 3 * 15 + kColTranspose);
    EXPECT_EQ(Row(3).GetRect(), lastBefore.translated(0, pitch));
    EXPECT_EQ(m_Pane.height(), height + pitch);
    m_Pane.InsertRow(1, 5);
    EXPECT_EQ(m_Pane.Rows().size(), 4u) << "a row that exists is not made twice";

    m_Pane.RemoveRow(1, 5);
    ASSERT_EQ(m_Pane.Rows().size(), 3u);
    EXPECT_EQ(Row(2).GetFirstId(), kFirstRowId + 2 * 15);
    // The removal must restore ids, place and height exactly, so that repeated inserting and
    // removing does not make the rows drift.
    EXPECT_EQ(Row(2).GetRect(), lastBefore);
    EXPECT_EQ(m_Pane.height(), height);
    m_Pane.RemoveRow(1, 5);
    EXPECT_EQ(m_Pane.height(), height) << "removing a missing row shrinks nothing";
}

TEST_F(ConsoleRows, SpaceTypesInANameAndPlaysElsewhere)
{
    m_Pane.show();
    QLineEdit* edit = Row(1).NameEdit();
    edit->setText(QStringLiteral("Bass"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(edit->text(), QStringLiteral("Bass "));
    EXPECT_FALSE(m_pDoc->GetPlayer().IsActive());
    // The volume bar has no use for the space key, so it starts playing. The edit field above kept
    // the key for its text.
    QTest::keyClick(Row(1).VolumeBar(), Qt::Key_Space);
    EXPECT_TRUE(m_pDoc->GetPlayer().IsPlaying());
    bool escaped = false;
    m_Pane.m_fnEscape = [&escaped] { escaped = true; };
    QTest::keyClick(&m_Pane, Qt::Key_Escape);
    EXPECT_TRUE(escaped);
}

TEST_F(ConsoleRows, TheBackgroundDragsTheConsole)
{
    m_Pane.show();
    // The press is at the left, close to the pane's bottom edge, where it must reach the
    // background and not a control.
    EXPECT_EQ(DragDistance(m_Pane, QPoint(5, m_Pane.height() - 2), QPoint(30, 12)), QPoint(30, 12));
}

namespace
{
QImage Rendered(CConsoleTrackPane& pane)
{
    QImage image(pane.size(), QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined pixels. The fill gives a fixed colour to whatever the pane leaves
    // unpainted, so that two renderings can be compared.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    pane.render(&painter);
    return image;
}

void SetAllLive(CConsoleTrackPane& pane, bool live)
{
    for (const auto& row : pane.Rows())
        row->SetLive(live);
}

QPoint CentreOf(const CConsoleTrackRow& row, int kind)
{
    return row.Control(kind)->geometry().center();
}
} // namespace

// An idle row is drawn by the pane from its picture: the pixels are those
// its controls paint when shown, also after a change while it was idle.
TEST_F(ConsoleRows, IdleRowsLookAsTheirControlsPaintThemselves)
{
    ASSERT_FALSE(Row(0).IsLive());
    // The idle rendering is taken first and serves as the standard for the live one, which has to
    // match it pixel by pixel.
    const QImage idle = Rendered(m_Pane);
    SetAllLive(m_Pane, true);
    EXPECT_EQ(Rendered(m_Pane), idle);

    SetAllLive(m_Pane, false);
    // The values change while the rows are idle, so their stored pictures are out of date and must
    // be made again before the next painting.
    Row(0).OnColumn(kColVolume, kScrollPageUp, 0, true);
    Row(1).OnColumn(kColMute, 0, 0, true);
    const QImage changed = Rendered(m_Pane);
    EXPECT_NE(changed, idle) << "the rows' pictures were not made again";
    SetAllLive(m_Pane, true);
    EXPECT_EQ(Rendered(m_Pane), changed);
}

// Only the row under the pointer shows its controls. A press reaching the
// pane over an idle row's button works the button; one over its track
// number (a text the pane leaves alone) still drags the console.
TEST_F(ConsoleRows, TheRowUnderThePointerShowsItsControlsAndTakesItsPress)
{
    // The pane must be on show, because isVisible is false for any child of a hidden window.
    m_Pane.show();
    m_Pane.HoverAt(CentreOf(Row(1), kColVolume));
    EXPECT_TRUE(Row(1).IsLive());
    EXPECT_TRUE(Row(1).VolumeBar()->isVisible());
    EXPECT_FALSE(Row(0).IsLive());
    EXPECT_FALSE(Row(0).VolumeBar()->isVisible());
    // Moving to another row has to put the earlier one back to idle, so only one of them shows its
    // controls.
    m_Pane.HoverAt(CentreOf(Row(2), kColPan));
    EXPECT_TRUE(Row(2).IsLive());
    EXPECT_FALSE(Row(1).IsLive());

    const bool muted = Row(0).ShownMute();
    // The click goes to the pane because an idle row's button is hidden and cannot receive it. The
    // pane has to wake the row and pass the press on, or the first click on a row would do
    // nothing.
    QTest::mouseClick(&m_Pane, Qt::LeftButton, {}, CentreOf(Row(0), kColMute));
    EXPECT_NE(Row(0).ShownMute(), muted) << "the press on an idle row's Mute was lost";
    EXPECT_TRUE(Row(0).IsLive());

    EXPECT_EQ(DragDistance(m_Pane, CentreOf(Row(2), kColTrack), QPoint(7, 3)), QPoint(7, 3));
}

// Tab goes from one row's part name to the next row's, shown for it, and
// Shift+Tab back, as when every row showed its controls.
TEST_F(ConsoleRows, TabMovesBetweenThePartNamesOfTheRows)
{
    m_Pane.show();
    m_Pane.activateWindow();
    // Keyboard focus needs an active window. Without one the focus checks below would say nothing
    // about the rows, so the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_Pane));
    // The row is made live first, since a hidden edit field cannot take the focus.
    Row(0).SetLive(true);
    Row(0).NameEdit()->setFocus();
    ASSERT_TRUE(Row(0).NameEdit()->hasFocus());
    QTest::keyClick(Row(0).NameEdit(), Qt::Key_Tab);
    EXPECT_TRUE(Row(1).NameEdit()->hasFocus());
    EXPECT_TRUE(Row(1).IsLive());
    EXPECT_FALSE(Row(0).IsLive());
    // Qt reports Shift+Tab as its own key, Key_Backtab, with the shift modifier still set.
    QTest::keyClick(Row(1).NameEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Row(0).NameEdit()->hasFocus());
}

TEST_F(ConsoleRows, AFilesVoiceColourCannotBeChanged)
{
    // The answer is prepared before the column is used, as the row puts up its message during the
    // call.
    m_Box.Script(platform::MsgAnswer::Ok);
    Row(1).OnColumn(kColColour, 0, 0, true);
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].textId, 126);
    EXPECT_EQ(m_Box.Calls()[0].icon, platform::MsgIcon::Error);
}

TEST_F(ConsoleRows, ScrollingStopsAtBothEndsOfTheContent)
{
    // A pane smaller than its three rows both ways.
    m_Pane.resize(120, 30);
    const QRect start = m_Pane.Content();
    // Pointers to the scroll function and to the rectangle's edge let the same sequence run for
    // both directions.
    struct Axis {
        const char* name;
        void (CConsoleTrackPane::*scroll)(int, int);
        int (QRect::*edge)() const;
    };
    for (const Axis& axis :
         {Axis{"vertical", &CConsoleTrackPane::ScrollVertically, &QRect::top},
          Axis{"horizontal", &CConsoleTrackPane::ScrollHorizontally, &QRect::left}}) {
        SCOPED_TRACE(axis.name);
        const auto edge = [&] { return (m_Pane.Content().*axis.edge)(); };
        (m_Pane.*axis.scroll)(kScrollLineUp, 0);
        EXPECT_EQ(edge(), (start.*axis.edge)()) << "nothing above the top";
        (m_Pane.*axis.scroll)(kScrollBottom, 0);
        // Scrolling forward moves the content up or left, so its edge gets smaller. The value at
        // the far end is kept to check that a further page down does not pass it.
        const int bottom = edge();
        EXPECT_LT(bottom, (start.*axis.edge)());
        (m_Pane.*axis.scroll)(kScrollPageDown, 0);
        EXPECT_EQ(edge(), bottom) << "nothing below the bottom";
        (m_Pane.*axis.scroll)(kScrollLineUp, 0);
        EXPECT_GT(edge(), bottom);
        (m_Pane.*axis.scroll)(kScrollTop, 0);
        EXPECT_EQ(edge(), (start.*axis.edge)());
        (m_Pane.*axis.scroll)(kScrollLineUp + 100, 0);
        EXPECT_EQ(edge(), (start.*axis.edge)()) << "an unknown code moves nothing";
    }
}

namespace
{
// The same song bound to a score of the store: what the columns hand the
// score for the row's voice.
class BoundConsoleRows : public ConsoleRows
{
protected:
    // Does not call the base's SetUp, which would build the pane at once: the binding has to exist
    // before the rows are made. The voice colour table is shared by the whole program, so it is
    // copied before a test can change it.
    void SetUp() override
    {
        std::memcpy(m_aColours, g_VoiceColours, sizeof m_aColours);
        Open(kSong);
        m_pBinding = std::make_unique<TestScoreBinding>(*m_pDoc, m_Score);
        m_pDoc->MakeCurrent();
        m_Pane.Build();
    }
    void TearDown() override
    {
        ConsoleRows::TearDown();
        std::memcpy(g_VoiceColours, m_aColours, sizeof m_aColours);
    }
    ScoreContext* Context() { return m_pBinding->Score().context; }
    // The score voice a row writes: its track's voice of the first part.
    int VoiceOf(const CConsoleTrackRow& row)
    {
        // The part number is required by the call but not used, since the tests read the first
        // part only.
        int scorePart = 0;
        int voice = 0;
        m_pDoc->TrackToPartVoice(row.GetTrack(), scorePart, voice);
        return voice;
    }
    VoiceMidi ScoreVoice(const CConsoleTrackRow& row)
    {
        // Starts out zeroed, so a failed read is reported by the check below and gives zeros
        // instead of random values.
        VoiceMidi voice{};
        EXPECT_EQ(GetVoiceMidi(Context(), kWorkCursor, 0, VoiceOf(row), &voice), 1);
        return voice;
    }

    // Belongs to the most derived fixture, so it is destroyed before the pane, the document and
    // the score it was made with.
    std::unique_ptr<TestScoreBinding> m_pBinding;
    std::uint32_t m_aColours[kVoiceColourCount]{};
};
} // namespace

TEST_F(BoundConsoleRows, PanTranspositionMuteAndLockGoToTheScoresVoice)
{
    CConsoleTrackRow& row = Row(1);
    auto* lock = static_cast<CToggleBitmapButton*>(row.Control(kColLock));
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(row.Shows(kColLock)) << "a score's image shows the lock";
    // The starting state is read and not assumed. The test then sets the opposite and later
    // returns to it.
    const bool locked = lock->IsOn();
    EXPECT_EQ(locked, ScoreVoice(row).m_bInUse != 0) << "the lock shows the voice's flag";

    row.OnColumn(kColPan, kScrollThumbPosition, 40, true);
    // The transposition list runs from high to low with 0 at entry 24, so entry 21 is 3 semitones
    // up.
    row.TransposeCombo()->SetCurSel(24 - 3);
    row.OnColumn(kColTranspose, 1, 0, true);
    row.MuteButton()->SetOn(true);
    row.OnColumn(kColMute, 0, 0, true);
    lock->SetOn(!locked);
    row.OnColumn(kColLock, 0, 0, true);

    const VoiceMidi voice = ScoreVoice(row);
    EXPECT_EQ(voice.m_nPan, 40 - 64) << "the score keeps the pan around the centre";
    // Choosing a transposition in the row also clears the voice's template flag, which marks the
    // value as the voice's own.
    EXPECT_EQ(voice.m_bTranspositionFromTemplate, 0);
    EXPECT_EQ(voice.m_nTransposition, 3);
    EXPECT_EQ(voice.m_bMuted, 1);
    EXPECT_EQ(voice.m_bInUse != 0, !locked);
    EXPECT_TRUE(m_Score.m_bModified);
    EXPECT_FALSE(m_pDoc->IsModified()) << "the image of a score stays unmodified";

    // A flag changed in the score shows on the next refresh.
    SetVoicesInUse(Context(), kWorkCursor, 0, VoiceOf(row), locked ? 1 : 0);
    // The lock was changed in the score behind the row's back. The row does not notice by itself
    // and has to be refreshed.
    row.Refresh(kColLock, kColLock);
    EXPECT_EQ(lock->IsOn(), locked);

    // Unmuting passes the mute back and every row's solo state with it.
    row.MuteButton()->SetOn(false);
    row.OnColumn(kColMute, 0, 0, true);
    EXPECT_EQ(ScoreVoice(row).m_bMuted, 0);
}

TEST_F(BoundConsoleRows, AVoiceColourIsChosenOnlyInThePartColourMode)
{
    CConsoleTrackRow& row = Row(0);
    m_pDoc->GetSequence().GetTrackBySlot(row.GetTrack())->AddVoicePort(*m_pDoc, 0, 2, 0);
    std::vector<std::uint32_t> asked;
    std::optional<std::uint32_t> answer = 0x00336699u;
    // Stands in for the colour dialog: it notes the colour it was opened with and returns the
    // current answer. As it captures by reference, the loop below can change the answer for each
    // case.
    m_Pane.m_fnChooseColour = [&](std::uint32_t initial, QWidget* /*parent*/) {
        asked.push_back(initial);
        return answer;
    };

    // The view's voice colours: the user is told, nothing is asked.
    m_Box.Script(platform::MsgAnswer::Ok);
    row.OnColumn(kColColour, 0, 0, true);
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].textId, 126);
    EXPECT_TRUE(asked.empty());

    // With this view option the colour becomes a matter of the score, so the row asks for a colour
    // instead of showing the message.
    m_Score.m_nViewOptions = 2;
    g_VoiceColours[2] = 0x00102030u;
    // The table was written directly, so the label has to be refreshed before it can hand its
    // colour to the dialog.
    row.Refresh(kColColour, kColColour);
    // The case with the new colour has to be last. The two before it leave the table unchanged, so
    // all three open the dialog on 0x00102030.
    const struct {
        const char* name;
        std::optional<std::uint32_t> answer;
        std::uint32_t expected;
        int viewUpdates;
    } cases[] = {
        {"Cancel changes nothing", std::nullopt, 0x00102030u, 0},
        {"the same colour changes nothing", 0x00102030u, 0x00102030u, 0},
        {"a new colour goes into the score's table", 0x00336699u, 0x00336699u, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        answer = c.answer;
        // The counter keeps running over the cases, so the updates are counted as a difference
        // from here.
        const int updates = m_Score.m_nViewUpdates;
        row.OnColumn(kColColour, 0, 0, true);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], 0x00102030u) << "the dialog opens on the label's colour";
        EXPECT_EQ(g_VoiceColours[2], c.expected);
        EXPECT_EQ(m_Score.m_nViewUpdates - updates, c.viewUpdates);
        const QColor shown = static_cast<CColorLabel*>(row.Control(kColColour))->GetColor();
        // The stored colour has red in its lowest byte: 0x00336699 is red 0x99, green 0x66 and
        // blue 0x33.
        EXPECT_EQ(shown,
                  QColor(c.expected & 0xFF, c.expected >> 8 & 0xFF, c.expected >> 16 & 0xFF));
    }
    EXPECT_EQ(m_Box.Calls().size(), 1u);
}
