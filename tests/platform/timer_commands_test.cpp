// The timer library's outputs and commands: what reaches each port, through
// the state of each channel key, and what the player's and the console's
// command words change.

#include "timer_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// The message as a port receives it: the port byte dropped.
constexpr std::uint32_t Sent(std::uint32_t word)
{
    return word & 0xFFFFFF;
}

constexpr std::uint32_t Controller(int channel, int number, int value)
{
    return static_cast<std::uint32_t>(value) << 16 | static_cast<std::uint32_t>(number) << 8 |
           0xB0u | static_cast<std::uint32_t>(channel);
}

} // namespace

using TimerCommandTest = TimerFixture;

TEST_F(TimerCommandTest, ThruGoesOutAtOnceToTheMaskedPortsAsItIs)
{
    // Muted and transposed keys do not touch thru.
    Library().MidiMessage(0x81000000u | 0x000u << 12 | 0x80u, 0);
    Library().MidiMessage(0x82000000u | 0xFFFu << 12 | 5u, 0);
    m_pClock->Advance(7000);
    EXPECT_EQ(Library().MidiMessage(0x7F000000u | 0x403C90u, 0b101), 1);
    EXPECT_EQ(Output(0).Messages(), (std::vector<RecordedMidiMessage>{{7000, 0x403C90u}}));
    EXPECT_TRUE(Output(1).Messages().empty());
    EXPECT_EQ(Output(2).Messages(), (std::vector<RecordedMidiMessage>{{7000, 0x403C90u}}));
    EXPECT_TRUE(Library().IsPortOpen(0)) << "a port is opened for what goes out at once";
}

TEST_F(TimerCommandTest, MutedKeyDropsItsNoteOnsOnly)
{
    const std::uint32_t ring = NewRing();
    Put(ring, 0, NoteOn(0, 1, 60));
    Put(ring, 0, NoteOn(0, 2, 62));
    Put(ring, 10, NoteOff(0, 1, 60));
    Put(ring, 10, NoteOff(0, 2, 62));
    Put(ring, 20, NoteOn(0, 1, 64, 0));
    Put(ring, 20, 0x00000A00u | 0xC1u);
    Start(ring);
    // Key 0x001 (port 0, channel 1) mutes after its first note began: its
    // note-off still ends that note, a later note-on is dropped, and other
    // messages of the key pass.
    Library().MidiMessage(0x81000000u | 0x001u << 12 | 0x80u, 0);
    Library().StopTimer();
    Library().StartTimer(1, 0, 0, 0, 0, &m_Window, ring, 0, 0b111);
    Settle();
    EXPECT_EQ(Library().GetKeyFlags(0x001), 0x80);

    Output(0).Clear();
    const std::uint32_t again = NewRing();
    Put(again, 0, NoteOn(0, 1, 67));
    Put(again, 0, NoteOn(0, 2, 69));
    Put(again, 0, 0x00000A00u | 0xC1u);
    Start(again);
    Settle();
    EXPECT_EQ(Output(0).Words(),
              (std::vector<std::uint32_t>{Sent(NoteOn(0, 2, 69)), Sent(0x00000A00u | 0xC1u)}));

    // Cleared, the key sounds again; key 0xFFF sets every key.
    Library().MidiMessage(0x81000000u | 0xFFFu << 12 | 0x80u, 0);
    EXPECT_EQ(Library().GetKeyFlags(0x1F5), 0x80);
    Library().MidiMessage(0x81000000u | 0xFFFu << 12, 0);
    Output(0).Clear();
    Library().MidiMessage(NoteOn(0, 1, 71), 0);
    EXPECT_EQ(Output(0).Words(), (std::vector<std::uint32_t>{Sent(NoteOn(0, 1, 71))}));
}

TEST_F(TimerCommandTest, TranspositionMovesNotesAndTheirOffsFollow)
{
    struct Row {
        const char* szName;
        std::vector<std::uint32_t> aWords; // transpositions and messages, in order
        std::vector<std::uint32_t> aExpected;
    };
    const Row rows[] = {
        {"a key's own",
         {0x82000000u | 0x011u << 12 | 2u, NoteOn(1, 1, 60), NoteOff(1, 1, 60)},
         {Sent(NoteOn(1, 1, 62)), Sent(NoteOff(1, 1, 62))}},
        {"the general one adds to it",
         {0x82000000u | 0x011u << 12 | 2u, 0x82000000u | 0xFFFu << 12 | 12u, NoteOn(1, 1, 60),
          NoteOff(1, 1, 60)},
         {Sent(NoteOn(1, 1, 74)), Sent(NoteOff(1, 1, 74))}},
        {"downward",
         {0x82000000u | 0x011u << 12 | 0xFDu, NoteOn(1, 1, 60), 1u << 24 | 0x503CA1u,
          NoteOff(1, 1, 60)},
         {Sent(NoteOn(1, 1, 57)), 0x5039A1u, Sent(NoteOff(1, 1, 57))}},
        {"a note struck again ends what it sounded before",
         {0x82000000u | 0x011u << 12 | 1u, NoteOn(1, 1, 60), 0x82000000u | 0x011u << 12 | 3u,
          NoteOn(1, 1, 60), NoteOff(1, 1, 60)},
         {Sent(NoteOn(1, 1, 61)), Sent(NoteOff(1, 1, 61)), Sent(NoteOn(1, 1, 63)),
          Sent(NoteOff(1, 1, 63))}},
        {"a change while the note sounds: the note-off ends the sounding note",
         {0x82000000u | 0x011u << 12 | 2u, NoteOn(1, 1, 60), 0x82000000u | 0x011u << 12 | 7u,
          NoteOff(1, 1, 60)},
         {Sent(NoteOn(1, 1, 62)), Sent(NoteOff(1, 1, 62))}},
        {"a note moved beyond 127 is not sent",
         {0x82000000u | 0x011u << 12 | 10u, NoteOn(1, 1, 120), NoteOff(1, 1, 120),
          NoteOn(1, 1, 100)},
         {Sent(NoteOn(1, 1, 110))}},
        {"other keys and channel messages keep their numbers",
         {0x82000000u | 0x011u << 12 | 2u, NoteOn(1, 2, 60), 1u << 24 | 0x0A07B1u},
         {Sent(NoteOn(1, 2, 60)), 0x0A07B1u}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        Library().MidiMessage(0x98000000u, 0);
        Output(1).Clear();
        for (std::uint32_t word : row.aWords)
            Library().MidiMessage(word, 0);
        EXPECT_EQ(Output(1).Words(), row.aExpected);
    }
    EXPECT_EQ(Library().GetTransposition(0x011), 2);
    Library().MidiMessage(0x98000000u, 0);
    EXPECT_EQ(Library().GetTransposition(0x011), 0);
    EXPECT_EQ(Library().GetGeneralTransposition(), 0);
}

TEST_F(TimerCommandTest, ResetSilencesOpenChannelsAndKeepsPrograms)
{
    Library().MidiMessage(0x00000500u | 0xC0u, 0);        // program 5 on port 0
    Library().MidiMessage(0x00000000u | Controller(0, 7, 90), 0);
    Library().MidiMessage(NoteOn(0, 0, 60), 0);
    Output(0).Clear();
    EXPECT_EQ(Library().MidiMessage(0x86000000u, 0), 1);

    // Every channel of the open port 0 gets all sound off and a controller
    // reset (which leaves program, volume and pan); the closed ports get
    // nothing.
    std::vector<std::uint32_t> expected;
    for (int channel = 0; channel < 16; ++channel) {
        expected.push_back(Controller(channel, 120, 0));
        expected.push_back(Controller(channel, 121, 0));
    }
    EXPECT_EQ(Output(0).Words(), expected);
    EXPECT_TRUE(Output(1).Messages().empty());
    // The note ended: closing the port later sends no note-off for it.
    Output(0).Clear();
    Library().DisableSound();
    EXPECT_TRUE(Output(0).Messages().empty());
}

TEST_F(TimerCommandTest, SoundOnlyOnEnabledPortsAndClosingEndsSoundingNotes)
{
    const std::uint32_t ring = NewRing();
    Put(ring, 0, NoteOn(0, 0, 60));
    Put(ring, 0, NoteOn(1, 0, 62));
    Library().EnableSound(0b001);
    Library().StartTimer(1, 0, 0, 0, 0, &m_Window, ring, 0, 0b001);
    Settle();
    EXPECT_EQ(Output(0).Words(), (std::vector<std::uint32_t>{Sent(NoteOn(0, 0, 60))}));
    EXPECT_TRUE(Output(1).Messages().empty()) << "port 1 has no sound enabled";
    EXPECT_EQ(Output(1).Opens(), 0);

    Library().StopTimer();
    Output(0).Clear();
    Library().DisableSound();
    EXPECT_EQ(Output(0).Words(), (std::vector<std::uint32_t>{Sent(NoteOff(0, 0, 60))}));
    EXPECT_FALSE(Output(0).IsOpen());
    EXPECT_EQ(Output(0).Closes(), 1);
}

TEST_F(TimerCommandTest, OutputMaskReleasesPortsAndRefusedOpensDropMessages)
{
    Library().MidiMessage(NoteOn(0, 0, 60), 0);
    Library().MidiMessage(NoteOn(2, 0, 60), 0);
    EXPECT_TRUE(Output(0).IsOpen());

    // Mask 0 releases every port, after ending what sounds there, and no
    // port opens until a mask lets it.
    Output(0).Clear();
    EXPECT_EQ(Library().MidiMessage(0x99000000u, 0), 1);
    EXPECT_EQ(Output(0).Words(), (std::vector<std::uint32_t>{Sent(NoteOff(0, 0, 60))}));
    EXPECT_FALSE(Output(0).IsOpen());
    EXPECT_FALSE(Output(2).IsOpen());
    Library().MidiMessage(NoteOn(0, 0, 61), 0);
    EXPECT_FALSE(Output(0).IsOpen());

    Library().MidiMessage(0x99000000u, 0b100);
    Library().MidiMessage(NoteOn(0, 0, 62), 0);
    Library().MidiMessage(NoteOn(2, 0, 62), 0);
    EXPECT_FALSE(Output(0).IsOpen());
    EXPECT_TRUE(Output(2).IsOpen());

    // A device that will not open loses what is sent to it, nothing more.
    Output(1).RefuseOpen(true);
    Library().MidiMessage(NoteOn(1, 0, 60), 0);
    EXPECT_TRUE(Output(1).Messages().empty());
    Library().MidiMessage(NoteOn(9, 0, 60), 0); // no device on port 9
}

TEST_F(TimerCommandTest, StartNoteAndStopNoteSoundAtOnce)
{
    EXPECT_EQ(Library().StartNote(2, 9, 38, 100), 1);
    EXPECT_EQ(Library().StopNote(2, 9, 38), 1);
    EXPECT_EQ(Output(2).Words(),
              (std::vector<std::uint32_t>{Sent(NoteOn(2, 9, 38)), Sent(NoteOff(2, 9, 38))}));
}

TEST_F(TimerCommandTest, KeyMovesVolumesAndDefaults)
{
    Library().MidiMessage(0x81000000u | 0x012u << 12 | 0x80u, 0);
    Library().MidiMessage(0x82000000u | 0x012u << 12 | 3u, 0);
    Library().MidiMessage(NoteOn(1, 3, 60), 0); // key 0x013 sounds before the move
    Library().MidiMessage(0x82000000u | 0x013u << 12 | 4u, 0);
    Library().MidiMessage(NoteOn(1, 3, 60), 0);
    EXPECT_EQ(Library().MidiMessage(0x9C000000u | 0x013u << 12 | 0x015u, 0), 1);
    EXPECT_EQ(Library().GetTransposition(0x015), 4);
    EXPECT_EQ(Library().GetTransposition(0x013), 0);
    // The moved key's sounding note ends through its new channel.
    Output(1).Clear();
    Library().MidiMessage(NoteOff(1, 5, 60), 0);
    EXPECT_EQ(Output(1).Words(), (std::vector<std::uint32_t>{Sent(NoteOff(1, 5, 64))}));

    Library().MidiMessage(0x83000000u | 3u << 12 | 100u, 0);
    Library().MidiMessage(0x84000000u | 3u << 12 | 60u, 0);
    Library().MidiMessage(0x85000000u | 4u << 12 | 127u, 0);
    EXPECT_EQ(Library().GetPortVolume(3, false), 100);
    EXPECT_EQ(Library().GetPortVolume(3, true), 60);
    EXPECT_EQ(Library().GetPortVolume(4, false), 127);
    EXPECT_EQ(Library().GetPortVolume(4, true), 127);
    // The general volume sets both sides of a device without side volumes;
    // one with them keeps the sides 0x83 and 0x84 gave it.
    Output(2).GiveSideVolumes(true);
    EXPECT_FALSE(Library().OutputPortHasSideVolumes(1));
    EXPECT_TRUE(Library().OutputPortHasSideVolumes(2));
    for (const int port : {1, 2}) {
        const auto side = static_cast<std::uint32_t>(port) << 12;
        Library().MidiMessage(0x83000000u | side | 30u, 0);
        Library().MidiMessage(0x84000000u | side | 90u, 0);
        Library().MidiMessage(0x85000000u | side | 50u, 0);
    }
    EXPECT_EQ(Library().GetPortVolume(1, false), 50);
    EXPECT_EQ(Library().GetPortVolume(1, true), 50);
    EXPECT_EQ(Library().GetPortVolume(2, false), 30);
    EXPECT_EQ(Library().GetPortVolume(2, true), 90);
    EXPECT_EQ(Library().MidiMessage(0x9D000000u | 0x123456u, 0xFFFFFFFFu), 1);
    EXPECT_EQ(Library().GetPlayBarSetting(), 0x123456u);

    Library().MidiMessage(0x98000000u, 0);
    EXPECT_EQ(Library().GetKeyFlags(0x012), 0);
    EXPECT_EQ(Library().GetTransposition(0x015), 0);
    EXPECT_EQ(Library().GetPortVolume(3, false), platform::CTimerOutputs::kDefaultPortVolume);
    EXPECT_EQ(Library().GetPortVolume(4, true), platform::CTimerOutputs::kDefaultPortVolume);
}

TEST_F(TimerCommandTest, UnknownWordsAreRefused)
{
    EXPECT_EQ(Library().MidiMessage(0x20000090u, 0), 0);
    EXPECT_EQ(Library().MidiMessage(0x9E000000u, 0), 0);
    EXPECT_EQ(Library().MidiMessage(0x87000000u, 0), 0) << "a time base of 0";
    EXPECT_EQ(Library().MidiMessage(0x90000000u, 0), 1);
    EXPECT_EQ(Library().StartRecord(), 0);
    EXPECT_EQ(Library().StopRecord(), 0);
    for (int port = 0; port < kRecordedPorts; ++port)
        EXPECT_TRUE(Output(port).Messages().empty());
    EXPECT_EQ(Library().CountOutputPorts(), 3);
    EXPECT_EQ(Library().OutputPortName(2), "Port 2");
    EXPECT_EQ(Library().OutputPortName(3), "");
}
