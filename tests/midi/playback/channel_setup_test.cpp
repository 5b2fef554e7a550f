// The channel settings of a MIDI document: the setup sent to the outputs,
// resetting the settings, solo and mute on the enabled ports, and tracks
// moved off ports that are not enabled; keys of ports beyond 31 are refused
// where they are made.

#include "midi/playback/midi_device_masks.h"
#include "playback_fixture.h"

#include <climits>

using ChannelSetupTest = PlaybackFixture;

TEST_F(ChannelSetupTest, SetupSendsTheValuesInForceAtTheTick)
{
    // One track on channel 0 whose program goes up by one every 528 ticks.
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-all-gm-sounds.mid"), false));
    // Drops whatever loading sent, so that the checks see only the messages of the calls below.
    m_apOutputs[0]->Clear();

    // Unchanged values are not sent again without force.
    doc->SendChannelSetup(0, false, false);
    EXPECT_TRUE(ChannelMessages().empty());
    doc->SendChannelSetup(1100, false, false);
    // 1100 / 528 is a little over 2, so program 2 is in force. All notes off (controller 0x7B)
    // goes out before the program change.
    EXPECT_EQ(ChannelMessages(), (std::vector<std::uint32_t>{ChannelWord(0xB0, 0x7B),
                                                             ChannelWord(0xC0, 2)}));
    EXPECT_EQ(doc->m_aChannelSettings[0].bProgram, 2);
    EXPECT_EQ(m_Controls.Of("RefreshKey").back(), (ControlCall{"RefreshKey", {0, 7, 7}}));

    // INT_MAX is the play position.
    m_apOutputs[0]->Clear();
    // Exactly on the tick of the fifth change, which already counts: program 5.
    doc->m_nPlayPosition = 528 * 5;
    doc->SendChannelSetup(INT_MAX, false, false);
    EXPECT_EQ(ChannelMessages(), (std::vector<std::uint32_t>{ChannelWord(0xB0, 0x7B),
                                                             ChannelWord(0xC0, 5)}));

    // A value the user set is not taken from the song.
    m_apOutputs[0]->Clear();
    // With all three flags set, even a forced setup has nothing to send. The song's program at
    // tick 0 would be 0, but the 5 has to stay.
    doc->m_aChannelSettings[0].bFlags = CMidiChannelSettings::kProgramSet |
                                        CMidiChannelSettings::kVolumeSet |
                                        CMidiChannelSettings::kPanSet;
    doc->SendChannelSetup(0, true, false);
    EXPECT_TRUE(ChannelMessages().empty());
    EXPECT_EQ(doc->m_aChannelSettings[0].bProgram, 5);
}

TEST_F(ChannelSetupTest, ResetKeepsPrograms)
{
    struct Row {
        const char* szName;
        bool bBound;
        bool bKeep;
        std::int8_t chTranspose; // after the reset
    };
    // The transposition survives only when the document is bound to a score and the caller asks to
    // keep it; either one alone is not enough.
    const Row rows[] = {
        {"stand-alone", false, false, 0},
        {"stand-alone asked to keep", false, true, 0},
        {"bound", true, false, 0},
        {"bound and asked to keep", true, true, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const std::unique_ptr<CMidDoc> doc = MakeDoc();
        // Declared after the document, so the binding is destroyed before the document it refers
        // to.
        std::optional<TestScoreBinding> binding;
        if (row.bBound)
            binding.emplace(*doc, m_Score);
        // A key is the port times 16 plus the channel: port 0 channel 0, port 5 channel 1, and
        // port 31 channel 15, the last key with an entry.
        for (int key : {0x000, 0x051, 0x1FF}) {
            CMidiChannelSettings& entry = doc->m_aChannelSettings[static_cast<std::size_t>(key)];
            // No field starts at the value a reset gives it, so a field the reset missed cannot
            // pass the checks.
            entry = {2, 33, 90, 10, 3, 0x87};
        }
        doc->m_wSoloKey = 0x051;
        m_Controls.m_aCalls.clear();
        doc->ResetPartSettings(row.bKeep);
        for (int key : {0x000, 0x051, 0x1FF}) {
            const CMidiChannelSettings& entry =
                doc->m_aChannelSettings[static_cast<std::size_t>(key)];
            EXPECT_EQ(entry.bProgram, 33);
            EXPECT_EQ(entry.wInstrument, 0);
            EXPECT_EQ(entry.bVolume, 100);
            EXPECT_EQ(entry.bPan, 64);
            EXPECT_EQ(entry.bFlags, 0);
            EXPECT_EQ(entry.chTranspose, row.chTranspose);
        }
        EXPECT_EQ(doc->m_wSoloKey, CMidDoc::kNoKey);
        EXPECT_EQ(m_Controls.Of("RefreshKey").back(), (ControlCall{"RefreshKey", {0xFFF, 2, 14}}));
    }
}

TEST_F(ChannelSetupTest, SoloWithMaskByte5TouchesPorts0And2Only)
{
    // 0x05 has bits 0 and 2 set, which enables ports 0 and 2.
    platform::WriteProfileInt("Midi Devs", "OutDevs", 0x05);
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_EQ(GetOutputMaskByte(), 0x05);
    // Port 2, channel 3. The other 31 keys of the two enabled ports are silenced with flag 0x80,
    // and port 1 keeps its flags and receives no message.
    doc->Solo(0x023);
    EXPECT_EQ(doc->m_wSoloKey, 0x023);
    for (int channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(m_pLibrary->GetKeyFlags(channel), 0x80) << channel;
        EXPECT_EQ(m_pLibrary->GetKeyFlags(0x010 | channel), 0) << "port 1 is not enabled";
        EXPECT_EQ(m_pLibrary->GetKeyFlags(0x020 | channel), channel == 3 ? 0 : 0x80) << channel;
    }
    EXPECT_EQ(doc->m_aChannelSettings[0x013].bFlags, 0);
    EXPECT_EQ(m_apOutputs[0]->Count(), 16u) << "all notes off on every channel of port 0";
    EXPECT_EQ(m_apOutputs[1]->Count(), 0u);
    EXPECT_EQ(m_apOutputs[2]->Count(), 16u);
    EXPECT_EQ(doc->GetSoloKey(), 0x023);

    doc->Unsolo();
    EXPECT_EQ(m_pLibrary->GetKeyFlags(0x000), 0);
    EXPECT_EQ(m_pLibrary->GetKeyFlags(0x021), 0);
    EXPECT_EQ(doc->GetSoloKey(), CMidDoc::kNoKey) << "every key sounds";
    // Muted directly in the settings, without Solo. Of the 32 enabled keys 31 still sound, and a
    // solo key is reported only when a single one does.
    doc->m_aChannelSettings[0x005].bFlags = CMidiChannelSettings::kMuted;
    EXPECT_EQ(doc->GetSoloKey(), CMidDoc::kNoKey) << "all but one key sound";
}

TEST_F(ChannelSetupTest, TracksMoveOffDisabledPortsAndPortsBeyond31AreRefused)
{
    // Ports 1 and 2 are enabled and port 0 is not.
    platform::WriteProfileInt("Midi Devs", "OutDevs", 0b110);
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), false));
    // Loading moved the tracks from the disabled port 0 to port 1.
    CMidiTrack& track = *doc->GetSequence().GetTrackBySlot(0);
    EXPECT_EQ(track.GetChannelMapEntry(0), 0x010);
    EXPECT_EQ(doc->CountKeyUsers(0x010), 2);

    struct Row {
        const char* szName;
        std::uint16_t wBefore;
        int nPort;
        std::uint16_t wAfter;
    };
    // 0xFF asks for no particular port, so 0x035 (port 3, channel 5) goes to port 1 and becomes
    // 0x015. Asked for port 2, it becomes 0x025. The channel in the low four bits is kept in each
    // row, and a port out of range leaves the entry as it was.
    const Row rows[] = {
        {"an enabled port stays", 0x024, 0xFF, 0x024},
        {"a disabled port goes to the lowest enabled", 0x035, 0xFF, 0x015},
        {"or to the port asked for", 0x035, 2, 0x025},
        {"bits 11..15 stay", 0x8035, 2, 0x8025},
        {"port 40 is refused", 0x035, 40, 0x035},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        ASSERT_TRUE(track.SetChannelMapEntry(5, row.wBefore));
        doc->RemapTrackPorts(0, row.nPort);
        EXPECT_EQ(track.GetChannelMapEntry(5), row.wAfter);
    }
    // For these two slots the test asks only that the calls return.
    doc->RemapTrackPorts(127, 2);
    doc->RemapTrackPorts(300, 2);

    // A key of port 32 or more has no settings entry and no output.
    EXPECT_FALSE(track.SetChannelMapEntry(5, 32 << 4 | 5));
    // Port 127, channel 5. A refused key leaves the entry alone, so it still holds the 0x035 of
    // the last row above.
    EXPECT_FALSE(track.SetChannelMapEntry(5, 0x7F5));
    EXPECT_EQ(track.GetChannelMapEntry(5), 0x035);
    EXPECT_TRUE(track.SetChannelMapEntry(5, 0xFFF)) << "no channel";
    EXPECT_EQ(doc->ChannelSettings(0xFFF).bVolume, 100) << "read from a spare entry";
    // The spare entry is fresh at each call: the 7 written here is gone at the next read, so a key
    // without a channel cannot carry a setting over to another caller.
    doc->ChannelSettings(0xFFF).bVolume = 7;
    EXPECT_EQ(doc->ChannelSettings(0xFFF).bVolume, 100);
    // Map entry 5 still holds 0xFFF, so the setup has to cope with an entry that names no channel.
    doc->SendChannelSetup(0, true, false);

    // With no port enabled nothing moves.
    SetMaskBytes({1, 0});
    ASSERT_TRUE(track.SetChannelMapEntry(5, 0x035));
    doc->RemapTrackPorts(0, 0xFF);
    EXPECT_EQ(track.GetChannelMapEntry(5), 0x035);
}
