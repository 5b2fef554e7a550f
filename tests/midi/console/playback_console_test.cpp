// The playback console window and the Mini Console bar offscreen over MIDI
// documents on the virtual clock: tempo shown and sent in every metre, the
// position bar, Default, closing through the conversion's question, the
// console's height, its corner, and the play bar's slider and layouts.

#include "console_fixture.h"
#include "midi/console/bitmap_buttons.h"
#include "midi/console/console_controls.h"
#include "midi/console/console_track_pane.h"
#include "midi/console/mc_combo_box.h"
#include "midi/console/mc_scroll_bar.h"
#include "midi/console/mini_console_bar.h"
#include "midi/console/playback_console.h"
#include "midi/playback/midi_device_masks.h"
#include "midi/playback/output_device_table.h"
#include "midi/sequence/midi_sequence.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <fstream>

namespace
{
class Console : public ConsoleFixture
{
protected:
    // The document's metre at tick 0.
    void SetMetre(int numerator, int power)
    {
        m_pDoc->GetSequence().InsertTimeSigAt(*m_pDoc, numerator, power, 0, 0, 0);
        m_pDoc->GetSequence().UpdateTimingAt(*m_pDoc, 0, 0, 0, 0);
    }
    CPlaybackConsole& Show()
    {
        m_pConsole = std::make_unique<CPlaybackConsole>();
        m_pConsole->Initialise(QRect());
        return *m_pConsole;
    }
    std::uint32_t TempoAtZero()
    {
        std::uint32_t u = 0;
        m_pDoc->GetSequence().GetTempoAt(*m_pDoc, u, 0);
        return u;
    }
    void TearDown() override
    {
        m_pConsole.reset();
        ConsoleFixture::TearDown();
    }

    std::unique_ptr<CPlaybackConsole> m_pConsole;
};
} // namespace

TEST_F(Console, FourFourAtOneTwentyShowsOneTwentyAndAStepSendsTheTempo)
{
    NewSong();
    CPlaybackConsole& console = Show();
    EXPECT_EQ(console.TempoText(), QStringLiteral("120"));
    EXPECT_EQ(console.TempoBar().GetPos(), 120);
    m_Timer.m_aSent.clear();
    console.OnTempoScroll(kScrollLineDown, 0);
    ASSERT_FALSE(m_Timer.Commands(0x89).empty());
    EXPECT_EQ(m_Timer.Commands(0x89).front(), 0x89u << 24 | 495868u);
    EXPECT_EQ(console.TempoText(), QStringLiteral("121"));
    EXPECT_EQ(TempoAtZero(), 495868u) << "a step writes the tempo event";
}

TEST_F(Console, TheTempoShownFollowsTheMetre)
{
    struct Case {
        const char* name;
        int numerator, power;
        bool score;
        const char* shown;
    };
    const Case cases[] = {
        {"6/8", 6, 3, false, "240"},
        {"2/2 of a score", 2, 1, true, "120"},
        {"2/2 of a file", 2, 1, false, " 60"},
        {"3/2 of a score", 3, 1, true, " 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewSong();
        SetMetre(c.numerator, c.power);
        std::optional<TestScoreBinding> binding;
        if (c.score)
            binding.emplace(*m_pDoc, m_Score);
        m_pDoc->MakeCurrent();
        CPlaybackConsole& console = Show();
        EXPECT_EQ(console.TempoText().toStdString(), c.shown);
        m_pConsole.reset();
    }
}

TEST_F(Console, AThumbDragSendsTempoAllAlongAndWritesItOnRelease)
{
    NewSong();
    CPlaybackConsole& console = Show();
    m_Timer.m_aSent.clear();
    console.OnTempoScroll(kScrollThumbTrack, 130);
    console.OnTempoScroll(kScrollThumbTrack, 140);
    EXPECT_EQ(m_Timer.Commands(0x89).size(), 2u);
    EXPECT_EQ(TempoAtZero(), 500000u) << "nothing written while dragging";
    console.OnTempoScroll(kScrollThumbPosition, 140);
    EXPECT_EQ(TempoAtZero(), (70u + 60000000u) / 140u);
}

TEST_F(Console, AZeroTempoInTheFileShowsOneTwenty)
{
    // A format 0 file whose only tempo is 0 microseconds a quarter.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "zero-tempo-console.mid";
    {
        const unsigned char bytes[] = {'M', 'T',  'h',  'd', 0,   0,    0,    6, 0,    0,  0,
                                       1,   0,    96,   'M', 'T', 'r',  'k',  0, 0,    0,  19,
                                       0,   0xFF, 0x51, 3,   0,   0,    0,    0, 0x90, 60, 100,
                                       96,  0x80, 60,   0,   0,   0xFF, 0x2F, 0};
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    m_pDoc = MakeDoc();
    ASSERT_TRUE(m_pDoc->OpenMidiFile(path.string(), false));
    Record();
    CPlaybackConsole& console = Show();
    EXPECT_EQ(console.TempoText(), QStringLiteral("120"));
    std::filesystem::remove(path);
}

TEST_F(Console, SetTempoOfZeroSendsNothing)
{
    NewSong();
    SetMetre(6, 3);
    CPlaybackConsole& console = Show();
    m_Timer.m_aSent.clear();
    // One beat of an eighth a minute is no quarter at all.
    console.SetTempo(1);
    EXPECT_TRUE(m_Timer.Commands(0x89).empty());
}

TEST_F(Console, APlayRangeBoundsThePositionBar)
{
    Open("test-multichannel-chords-3.mid");
    m_pDoc->m_nPlayRangeStart = 384;
    m_pDoc->m_nPlayRangeEnd = 768;
    CPlaybackConsole& console = Show();
    int minimum = 0;
    int maximum = 0;
    console.PositionBar().GetRange(minimum, maximum);
    EXPECT_EQ(minimum, 384);
    EXPECT_EQ(maximum, 768);
    EXPECT_EQ(console.PositionBar().GetPos(), 384);
    console.OnPositionScroll(kScrollBottom, 0);
    EXPECT_EQ(console.PositionBar().GetPos(), 768);
    console.OnPositionScroll(kScrollTop, 0);
    EXPECT_EQ(console.PositionBar().GetPos(), 384);
}

TEST_F(Console, AfterAThumbDragTwoPlayPositionsAreIgnored)
{
    Open("test-multichannel-chords-3.mid");
    CPlaybackConsole& console = Show();
    console.OnPositionScroll(kScrollThumbTrack, 10);
    m_pDoc->m_nPlayPosition = 200;
    console.OnPlayPosition();
    EXPECT_EQ(g_ConsolePositionSkip, 2);
    console.OnPositionScroll(kScrollThumbPosition, 0);
    const int released = console.PositionBar().GetPos();
    m_pDoc->m_nPlayPosition = 300;
    console.OnPlayPosition();
    console.OnPlayPosition();
    EXPECT_EQ(console.PositionBar().GetPos(), released);
    console.OnPlayPosition();
    EXPECT_EQ(console.PositionBar().GetPos(), 300);
    EXPECT_EQ(g_ConsolePositionSkip, 0);
}

TEST_F(Console, DefaultSendsItsCommandAndRestoresTheRefreshedTempo)
{
    NewSong();
    CPlaybackConsole& console = Show();
    console.OnTempoScroll(kScrollPageDown, 0);
    EXPECT_EQ(console.TempoText(), QStringLiteral("130"));
    m_Timer.m_aSent.clear();
    console.OnDefault();
    EXPECT_EQ(m_Timer.Commands(0x98), std::vector<std::uint32_t>{0x98u << 24});
    EXPECT_EQ(console.TempoText(), QStringLiteral("120"));
    EXPECT_EQ(TempoAtZero(), 500000u);
}

TEST_F(Console, AScoresDefaultRebuildsItsMidiAndPlayGoesToTheScoresView)
{
    Open("test-c-major-scale.mid");
    TestScoreBinding binding(*m_pDoc, m_Score);
    m_pDoc->MakeCurrent();
    CPlaybackConsole& console = Show();
    console.OnDefault();
    EXPECT_EQ(m_Score.m_nMidiResets, 1) << "channels, default settings and the MIDI afresh";

    // With the score's window open its view plays: the command goes there.
    m_Score.m_bHasView = true;
    console.OnTransport(kIdcPlay);
    EXPECT_EQ(m_Score.m_nPlayCommands, 1);
    EXPECT_FALSE(m_pDoc->GetPlayer().IsActive());
    // Without one the document plays by itself.
    m_Score.m_bHasView = false;
    console.OnTransport(kIdcPlay);
    EXPECT_TRUE(m_pDoc->GetPlayer().IsActive());
    m_pDoc->Stop();
}

// Dialog units follow the font's average letter; a label with wider
// letters grows rather than lose the ends of its text, also at the
// window's left edge and for the tempo shown later.
TEST_F(Console, EveryLabelShowsItsWholeText)
{
    Open("test-multichannel-chords-3.mid");
    CPlaybackConsole& console = Show();
    console.OnTempoScroll(kScrollBottom, 0);
    EXPECT_EQ(console.TempoText(), QStringLiteral("300"));
    int checked = 0;
    for (const QLabel* label : console.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->isHidden() || label->text().isEmpty())
            continue;
        ++checked;
        EXPECT_GE(label->x(), 0) << label->text().toStdString();
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    }
    EXPECT_GE(checked, 10);
}

// L and R show, enabled, only for one port whose device has a volume for
// each side: a click leaves at least one side checked, a double click
// chooses its side alone, the volume shown is the chosen side's, and a step
// sets that side alone (0x84, then the general 0x85). The all-ports entry
// and a port without side volumes keep both sides checked and disabled.
TEST_F(Console, OnlyAPortWithSideVolumesLetsASideBeChosen)
{
    constexpr int kAllPorts = 255;
    NewSong();
    MidiOutputTable& table = GetOutputDeviceTable();
    const MidiOutputTable kept = table;
    table.nCount = 2;
    table.aRows[1].strName = "Two sides";
    table.aRows[1].bSideVolumes = true;
    table.aRows[1].bLeftVolume = 40;
    table.aRows[1].bRightVolume = 60;
    m_pDoc->m_dwOutputMask |= 0b11;
    // Both ports enabled, so that the port list offers them and "All".
    const MidiDeviceMasks keptMasks{GetInputMaskByte(), GetOutputMaskByte()};
    SetMaskBytes({keptMasks.dwInputs, 0b11});
    CPlaybackConsole& console = Show();
    console.show();
    QCheckBox& left = console.LeftSide();
    QCheckBox& right = console.RightSide();
    const auto choosePort = [&](int port) {
        CMCComboBox& ports = console.PortCombo();
        for (int i = 0; i < ports.GetCount(); ++i)
            if (ports.GetItemData(i) == port) {
                ports.SetCurSel(i);
                console.ShowGeneralVolume();
                return true;
            }
        return false;
    };
    const auto bothSetAndFixed = [&] {
        return left.isChecked() && right.isChecked() && !left.isEnabled() && !right.isEnabled() &&
               !left.isVisible() && !right.isVisible();
    };

    ASSERT_TRUE(choosePort(kAllPorts));
    EXPECT_TRUE(bothSetAndFixed());
    ASSERT_TRUE(choosePort(1));
    EXPECT_TRUE(left.isEnabled() && right.isEnabled() && left.isVisible());
    EXPECT_LT(console.PortCombo().geometry().right(), left.geometry().left())
        << "the port list leaves L and R their place";
    EXPECT_EQ(console.VolumeText(), QStringLiteral("60%")) << "both sides: the louder";
    QTest::mouseClick(&left, Qt::LeftButton);
    EXPECT_FALSE(left.isChecked());
    EXPECT_TRUE(right.isChecked());
    QTest::mouseClick(&right, Qt::LeftButton);
    EXPECT_TRUE(left.isChecked()) << "unchecking the last side checks the other";
    EXPECT_FALSE(right.isChecked());
    EXPECT_EQ(console.VolumeText(), QStringLiteral("40%"));
    QTest::mouseDClick(&right, Qt::LeftButton);
    EXPECT_FALSE(left.isChecked());
    EXPECT_TRUE(right.isChecked());
    EXPECT_EQ(console.VolumeText(), QStringLiteral("60%"));

    m_Timer.m_aSent.clear();
    console.OnVolumeScroll(kScrollPageUp, 0);
    EXPECT_TRUE(m_Timer.Commands(0x83).empty());
    EXPECT_EQ(m_Timer.Commands(0x84), std::vector<std::uint32_t>{0x84u << 24 | 1u << 12 | 50u});
    EXPECT_EQ(m_Timer.Commands(0x85), std::vector<std::uint32_t>{0x85u << 24 | 1u << 12 | 50u});
    EXPECT_EQ(table.aRows[1].bLeftVolume, 40);
    EXPECT_EQ(table.aRows[1].bRightVolume, 50);

    table.aRows[1].bSideVolumes = false;
    ASSERT_TRUE(choosePort(1));
    EXPECT_TRUE(bothSetAndFixed());
    EXPECT_GT(console.PortCombo().geometry().right(), right.geometry().left());
    m_Timer.m_aSent.clear();
    console.OnVolumeScroll(kScrollPageUp, 0);
    EXPECT_TRUE(m_Timer.Commands(0x83).empty() && m_Timer.Commands(0x84).empty());
    EXPECT_EQ(table.aRows[1].bLeftVolume, 40);
    EXPECT_EQ(table.aRows[1].bRightVolume, 40);
    table = kept;
    SetMaskBytes(keptMasks);
}

TEST_F(Console, GeneralVolumeAndTranspositionSendTheirCommands)
{
    NewSong();
    CPlaybackConsole& console = Show();
    EXPECT_EQ(console.VolumeText(), QStringLiteral("80%"));
    m_Timer.m_aSent.clear();
    console.OnVolumeScroll(kScrollPageUp, 0);
    EXPECT_EQ(console.VolumeText(), QStringLiteral("70%"));
    EXPECT_EQ(m_Timer.Commands(0x85), std::vector<std::uint32_t>{0x85u << 24 | 70u});
    console.TransposeCombo().SetCurSel(24 - 3);
    console.OnGeneralTransposition();
    EXPECT_EQ(m_pDoc->m_nGeneralTransposition, 3);
    EXPECT_EQ(m_Timer.Commands(0x82), std::vector<std::uint32_t>{0x82u << 24 | 0xFFFu << 12 | 3u});
    console.OnVolumeScroll(kScrollBottom, 0);
}

namespace
{
// The program's controls over a document of the fixture, with the
// conversion recorded.
class ConsoleWindow : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        m_Controls.m_fnConvert = [this](CMidDoc& /*doc*/) { ++m_nConversions; };
        m_Controls.m_fnBeep = [this] { ++m_nBeeps; };
        m_pDoc = std::make_unique<CMidDoc>(Services());
        EXPECT_TRUE(m_pDoc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), true));
        m_pDoc->MakeCurrent();
    }
    MidDocServices Services()
    {
        MidDocServices services;
        services.pTimer = m_pLibrary.get();
        services.pControls = &m_Controls;
        return services;
    }
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void TearDown() override
    {
        m_pDoc.reset();
        Settle();
    }

    CConsoleControls m_Controls;
    int m_nConversions = 0;
    int m_nBeeps = 0;
};
} // namespace

TEST_F(ConsoleWindow, EscCloseAndTheWindowsCloseGoThroughTheConversionsQuestion)
{
    ASSERT_NE(m_Controls.Console(), nullptr) << "a file opens with its console";
    EXPECT_EQ(m_Controls.Console()->Pane()->Rows().size(), 3u);
    QTest::keyClick(m_Controls.Console(), Qt::Key_Escape);
    EXPECT_EQ(m_Controls.Console(), nullptr);
    EXPECT_FALSE(m_pDoc->m_bConsoleVisible);
    EXPECT_EQ(m_nConversions, 1);
    Settle();

    m_pDoc->ToggleConsole(false);
    ASSERT_NE(m_Controls.Console(), nullptr);
    m_Controls.Console()->OnCloseConsole();
    EXPECT_EQ(m_nConversions, 2);
    Settle();

    m_pDoc->ToggleConsole(false);
    ASSERT_NE(m_Controls.Console(), nullptr);
    QCloseEvent close;
    QApplication::sendEvent(m_Controls.Console(), &close);
    EXPECT_EQ(m_nConversions, 3);
    Settle();

    // The pane's Esc hides the console without converting.
    m_pDoc->ToggleConsole(false);
    ASSERT_NE(m_Controls.Console(), nullptr);
    QTest::keyClick(m_Controls.Console()->Pane(), Qt::Key_Escape);
    EXPECT_EQ(m_Controls.Console(), nullptr);
    EXPECT_EQ(m_nConversions, 3);
}

TEST_F(ConsoleWindow, TheConsoleFitsItsRowsAndARebuildNeverMakesItTaller)
{
    CPlaybackConsole* console = m_Controls.Console();
    ASSERT_NE(console, nullptr);
    const CConsoleTrackPane& pane = *console->Pane();
    EXPECT_EQ(console->height(), pane.y() + pane.FittedHeight() + console->Margin());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(console->geometry().bottom(), area.bottom());
    console->resize(console->width(), console->height() - 10);
    const int squeezed = console->height();
    console->OnControlsNotify(0, 14, 0);
    EXPECT_LE(console->height(), squeezed);
    EXPECT_EQ(console->Pane()->Rows().size(), 3u);
}

TEST_F(ConsoleWindow, ShiftAndCtrlAtOpeningPutTheConsoleAtTheCorner)
{
    m_pDoc->ToggleConsole(false);
    Settle();
    m_Controls.m_fnShiftCtrlHeld = [] { return true; };
    m_pDoc->ToggleConsole(false);
    m_Controls.m_fnShiftCtrlHeld = nullptr;
    ASSERT_NE(m_Controls.Console(), nullptr);
    EXPECT_EQ(m_Controls.Console()->pos(), QPoint(0, 0));
    EXPECT_GE(m_nBeeps, 1);
    EXPECT_TRUE(g_bConsolePositionKept);
}

TEST_F(ConsoleWindow, ARowChannelComingIntoUseAddsARow)
{
    CPlaybackConsole* console = m_Controls.Console();
    ASSERT_NE(console, nullptr);
    const int height = console->height();
    console->OnControlsNotify(0, 15, 1 << 16 | 7);
    EXPECT_EQ(console->Pane()->Rows().size(), 4u);
    EXPECT_EQ(console->height(), height + console->Pane()->RowPitch());
    console->OnControlsNotify(0, 16, 1 << 16 | 7);
    EXPECT_EQ(console->Pane()->Rows().size(), 3u);
    EXPECT_EQ(console->height(), height);
}

namespace
{
class MiniConsole : public ConsoleFixture
{
protected:
    void SetUp() override { NewSong(); }
    CMiniConsoleBar m_Bar{nullptr};
};
} // namespace

TEST_F(MiniConsole, TheSliderSendsItsRatioOncePerPositionAndSpringsBack)
{
    m_Bar.OnSliderScroll(kScrollThumbTrack, 0);
    m_Bar.OnSliderScroll(kScrollThumbTrack, 0);
    EXPECT_EQ(m_Timer.Commands(0x9D), std::vector<std::uint32_t>{0x9Du << 24 | 100u << 12 | 300u});
    EXPECT_EQ(m_Timer.m_aSent.back().second, 0xFFFFFFFFu);
    m_Bar.OnSliderScroll(kScrollThumbTrack, 100);
    EXPECT_EQ(m_Timer.Commands(0x9D).back(), 0x9Du << 24 | 300u << 12 | 100u);
    m_Timer.m_aSent.clear();
    m_Bar.OnSliderScroll(kScrollThumbPosition, 100);
    EXPECT_EQ(m_Bar.Slider().GetPos(), 50);
    EXPECT_EQ(m_Timer.Commands(0x9D), std::vector<std::uint32_t>{0x9Du << 24 | 100u << 12 | 100u});
    m_Timer.m_aSent.clear();
    m_Bar.OnSliderScroll(kScrollThumbPosition, 50);
    EXPECT_TRUE(m_Timer.m_aSent.empty()) << "released at the centre: nothing changes";
    m_Bar.OnSliderScroll(kScrollLineDown, 0);
    EXPECT_TRUE(m_Timer.m_aSent.empty());
}

TEST_F(MiniConsole, LayoutsByDockAndFloatingSize)
{
    const int h = m_Bar.BackgroundHeight();
    EXPECT_TRUE(m_Bar.IsWide());
    EXPECT_EQ(m_Bar.CalcDynamicLayout(h + 10, kLayoutLengthIsHeight), m_Bar.NarrowSize());
    EXPECT_FALSE(m_Bar.IsWide());
    EXPECT_GT(m_Bar.Slider().y(), m_Bar.Button(kIdMiniPlay).geometry().bottom())
        << "the narrow slider lies below the buttons";
    EXPECT_EQ(m_Bar.CalcDynamicLayout(h, kLayoutLengthIsHeight), m_Bar.WideSize());
    EXPECT_EQ(
        m_Bar.CalcDynamicLayout(0, kLayoutStretch | kLayoutHorizontal | kLayoutHorizontalDock),
        QSize(0x7FFF, h));
    EXPECT_TRUE(m_Bar.IsWide());
    m_Bar.CalcDynamicLayout(0, kLayoutStretch | kLayoutVerticalDock);
    EXPECT_FALSE(m_Bar.IsWide());
    m_Bar.CalcDynamicLayout(h + 10, kLayoutCommit);
    EXPECT_FALSE(m_Bar.IsWide()) << "a commit keeps the layout";
}

// Floating, the bar's bottom edge dragged down past the wide height lays it
// out narrow and the floating window grows to it; dragged back up it is wide
// again. Docked, the same press drags nothing.
TEST_F(MiniConsole, TheFloatingBarsBottomEdgeDraggedSetsItsLayout)
{
    QToolBar floating; // a toolbar without a frame is a window: floating
    auto* bar = new CMiniConsoleBar(&floating);
    floating.addWidget(bar);
    floating.show();
    QMainWindow frame;
    QToolBar* docked = frame.addToolBar(QStringLiteral("Mini Console"));
    auto* dockedBar = new CMiniConsoleBar(docked);
    docked->addWidget(dockedBar);
    frame.show();
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(bar->mapFromGlobal(global)), QPointF(global),
                          Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    };
    const auto drag = [&](int distance) {
        const QPoint edge = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() - 2));
        send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
        send(QEvent::MouseMove, edge + QPoint(0, distance / 2), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, edge + QPoint(0, distance), Qt::NoButton);
    };
    ASSERT_TRUE(bar->IsWide());
    drag(30);
    EXPECT_FALSE(bar->IsWide());
    EXPECT_EQ(bar->size(), bar->NarrowSize());
    EXPECT_GE(floating.height(), bar->NarrowSize().height()) << "the window followed";
    drag(-40);
    EXPECT_TRUE(bar->IsWide());
    EXPECT_EQ(bar->size(), bar->WideSize());

    bar = dockedBar;
    drag(30);
    EXPECT_TRUE(bar->IsWide()) << "a docked bar is laid out by its dock";
}

TEST_F(MiniConsole, ButtonsShowTheTransportAndTheirDisabledImages)
{
    m_Bar.OnButton(kIdMiniPlay);
    m_Bar.OnControlsNotify(0, 12, 0);
    EXPECT_EQ(m_Bar.Button(kIdMiniPlay).GetState(), 2);
    EXPECT_EQ(m_Bar.Button(kIdMiniStop).GetState(), 1);
    m_Bar.OnButton(kIdMiniStop);
    EXPECT_EQ(m_Bar.Button(kIdMiniPlay).GetState(), 0);
    m_Bar.EnableControls(false);
    EXPECT_FALSE(m_Bar.Button(kIdMiniPlay).isEnabled());
    EXPECT_NE(m_Bar.Button(kIdMiniPlay).CurrentImage(), nullptr);
    EXPECT_EQ(m_Bar.Button(kIdMiniPlay).toolTip(), QStringLiteral("Play/Pause playing"));
}
