// MIDI input over fake devices: which devices a mask opens, a mask that is
// open already, failing and busy devices, closing, and what an incoming
// message becomes on its way through MIDI thru to a recording output of the
// timer library.

#include "app/app_flags.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/midi_input.h"
#include "midi/playback/midi_thru.h"
#include "midi/playback/timer_link.h"
#include "playback_fixture.h"
#include "support/fake_midi_inputs.h"

#include <gtest/gtest.h>

namespace
{

// The inputs and the link timer are process-wide. The constructor swaps in fakes and keeps what
// was set before, for the destructor to put back.
class MidiInput : public PlaybackFixture
{
protected:
    MidiInput()
    {
        m_pPreviousInputs = SetMidiInputs(&m_Inputs);
        m_pPreviousTimer = SetMidiLinkTimer(&m_Link);
        SetAppFlag(kAppFlagMidiThru, true);
    }
    ~MidiInput() override
    {
        // The devices are closed while the fakes are still set, so each is closed on the object
        // that opened it.
        CloseMidiInputs();
        OpenMidiInputs(0);
        SetMidiLinkTimer(m_pPreviousTimer);
        SetMidiInputs(m_pPreviousInputs);
        SetCurrentMidiDoc(nullptr);
    }

    // The text ids of the message boxes shown, in the order they came.
    std::vector<int> ShownIds() const
    {
        std::vector<int> ids;
        for (const platform::Message& message : m_Box.Calls())
            ids.push_back(message.textId);
        return ids;
    }

    // Devices 0 to 2. Bit 3 of a mask therefore names a device that is not there.
    CFakeMidiInputs m_Inputs{{"Keys", "Pads", "Drums"}};
    // Built on the library of the base class, which is constructed before the members here.
    CTimerLink m_Link{*m_pLibrary};
    platform::IMidiInputs* m_pPreviousInputs = nullptr;
    IMidiTimer* m_pPreviousTimer = nullptr;
};

struct MaskRow {
    const char* name;
    std::uint32_t mask;
    std::uint32_t open;               // the open-input mask after
    std::vector<std::string> calls;   // what the devices were asked
};

// Bits 16 to 31 stay in the open mask though no device is asked for them: 0xFFFF0002 opens device
// 1 alone. A missing device is asked to open, is not started and loses its bit, so 0b1001 becomes
// 0b0001.
TEST_F(MidiInput, AMaskOpensAndStartsDevicesZeroToFifteen)
{
    const MaskRow rows[] = {
        {"one device", 0b1, 0b1, {"open 0", "start 0"}},
        {"two devices", 0b101, 0b101, {"open 0", "start 0", "open 2", "start 2"}},
        {"bits above 15 open nothing", 0xFFFF0002, 0xFFFF0002, {"open 1", "start 1"}},
        {"a device that is not there loses its bit", 0b1001, 0b0001,
         {"open 0", "start 0", "open 3"}},
    };
    for (const MaskRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Closes the devices of the row before, and comes before the log is cleared so that their
        // stop and close do not count towards this row.
        OpenMidiInputs(0);
        m_Inputs.m_aLog.clear();
        OpenMidiInputs(row.mask);
        EXPECT_EQ(m_Inputs.m_aLog, row.calls);
        EXPECT_EQ(GetOpenMidiInputs(), row.open);
    }
}

TEST_F(MidiInput, TheSameMaskDoesNotReopenAndAnotherClosesFirst)
{
    OpenMidiInputs(0b11);
    m_Inputs.m_aLog.clear();
    OpenMidiInputs(0b11);
    EXPECT_TRUE(m_Inputs.m_aLog.empty());
    OpenMidiInputs(0b100);
    // Each old device is stopped before it is closed, and both are closed before the new one
    // opens.
    EXPECT_EQ(m_Inputs.m_aLog, (std::vector<std::string>{"stop 0", "close 0", "stop 1", "close 1",
                                                         "open 2", "start 2"}));
    EXPECT_FALSE(m_Inputs.IsOpen(0));
    EXPECT_TRUE(m_Inputs.IsOpen(2));
}

TEST_F(MidiInput, FailingDevicesAreToldAndDropTheirBit)
{
    // The two kinds of failure are told differently: a busy device gets the fixed text 63006,
    // another failure gets 49109 with the device's own words.
    m_Inputs.m_OpenFailures[0] = {platform::MidiInError::Busy, "Device or resource busy"};
    m_Inputs.m_OpenFailures[1] = {platform::MidiInError::Failed, "ALSA error making port connection"};
    OpenMidiInputs(0b111);
    // Device 2 still opens after the two before it failed: 0b111 becomes 0b100.
    EXPECT_EQ(GetOpenMidiInputs(), 0b100u);
    ASSERT_EQ(ShownIds(), (std::vector<int>{63006, 49109}));
    EXPECT_EQ(m_Box.Calls()[0].Text(),
              "Can't connect to MIDI device. \nPlease check cable connections and \"Midi "
              "devices...\" settings in Orvanta.");
    EXPECT_EQ(m_Box.Calls()[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(m_Box.Calls()[1].Text(), "ALSA error making port connection");
}

TEST_F(MidiInput, ADeviceThatDoesNotCloseStaysInTheMask)
{
    OpenMidiInputs(0b11);
    // Device 0 closes and loses its bit; device 1 keeps its own, which lets the second
    // CloseMidiInputs try it again.
    m_Inputs.m_CloseFailures[1] = {platform::MidiInError::Failed, "cannot close"};
    CloseMidiInputs();
    EXPECT_EQ(GetOpenMidiInputs(), 0b10u);
    EXPECT_EQ(ShownIds(), std::vector<int>{49109});
    m_Inputs.m_CloseFailures.clear();
    CloseMidiInputs();
    EXPECT_EQ(GetOpenMidiInputs(), 0u);
}

TEST_F(MidiInput, ThruTakesTheThruChannelAndDropsActiveSensing)
{
    std::unique_ptr<CMidDoc> doc = MakeDoc();
    doc->MakeCurrent();
    // Bit 1 is port 1, the port the thru target below names.
    doc->m_dwOutputMask = 0b10;
    // Port 1, channel nibble 3: a message that carries a channel gets its low four bits replaced,
    // so 0x90 goes out as 0x93 and 0xC5 as 0xC3.
    MidiThruSetTarget(1, 3);
    OpenMidiInputs(0b1);
    // Drops whatever the set-up sent, so that the words below come from the deliveries alone.
    m_apOutputs[1]->Clear();

    m_Inputs.Deliver(0, 0x00403C90);                                   // note-on, channel 1
    // A system message has no channel; its low four bits are part of the status and have to pass
    // unchanged.
    m_Inputs.Deliver(0, 0x000000F8);                                   // clock
    m_Inputs.Deliver(0, 0x000000FE);                                   // active sensing
    m_Inputs.Deliver(0, 0x00004BC5, platform::MidiInMessage::MoreData); // program change
    m_Inputs.Deliver(0, 0x00003C80, platform::MidiInMessage::LongData); // not a short message
    EXPECT_EQ(m_apOutputs[1]->Words(),
              (std::vector<std::uint32_t>{0x00403C93, 0x000000F8, 0x00004BC3}));
    EXPECT_TRUE(m_apOutputs[0]->Words().empty()) << "only the document's ports";

    SetAppFlag(kAppFlagMidiThru, false);
    m_Inputs.Deliver(0, 0x00403C90);
    EXPECT_EQ(m_apOutputs[1]->Count(), 3U) << "with thru off nothing is played";
    // The document is destroyed at the end of this body, before the fixture's destructor runs, so
    // the input is closed, the document is no longer current and the thru target is published anew
    // while it still exists.
    CloseMidiInputs();
    SetCurrentMidiDoc(nullptr);
    PublishMidiThruTarget();
}

} // namespace
