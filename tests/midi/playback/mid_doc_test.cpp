// The MIDI document's life: its values at construction, a new song, a file
// opened with its channel setup, emptying, titles taken from the score,
// notification, the throttle of display messages, the control flags and
// the commands that take a dialog's result.

#include "midi/playback/current_mid_doc.h"
#include "midi/playback/midi_device_masks.h"
#include "midi/playback/output_device_table.h"
#include "playback_fixture.h"
#include "platform/settings_store.h"

#include <climits>

using MidDocTest = PlaybackFixture;

TEST_F(MidDocTest, ConstructionValues)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    // Construction alone makes a document the current one.
    EXPECT_EQ(GetCurrentMidiDoc(), doc.get());
    EXPECT_EQ(doc->m_nSongEnd, 10000);
    // No pair is soloed: 0xFF would be port 15, channel 16.
    EXPECT_EQ(doc->m_wSoloKey, CMidDoc::kNoKey);
    EXPECT_EQ(doc->m_nGeneralTransposition, 0);
    EXPECT_TRUE(doc->AreDisplayMessagesOn());
    EXPECT_TRUE(doc->m_bInStep);
    EXPECT_EQ(doc->m_wFileWholeNoteTicks, 384);
    EXPECT_EQ(doc->m_wWholeNoteTicks, 384);
    EXPECT_EQ(doc->m_wFileTimeBase, 192);
    EXPECT_EQ(doc->m_wTimeBase, 192);
    // 24 ticks are a sixteenth of the whole note of 384.
    EXPECT_EQ(doc->m_nSnapStep, 24);
    // INT_MAX stands for no position. DeleteContents puts the same value back.
    EXPECT_EQ(doc->m_nPlayPosition, INT_MAX);
    EXPECT_EQ(doc->m_nPlayRangeStart, INT_MAX);
    EXPECT_EQ(doc->m_wMessageKey, 0xFFF);
    EXPECT_EQ(doc->m_nThruChannel, -1);
    EXPECT_FALSE(doc->IsBound());
    // Checks the first key and key 511. A key holds the port above its low four bits and the
    // channel index in them.
    for (int key : {0, 0x1FF}) {
        const CMidiChannelSettings& entry = doc->m_aChannelSettings[static_cast<std::size_t>(key)];
        EXPECT_EQ(entry.wInstrument, 0);
        // MIDI programs run from 0 to 127, so 0xFF can mark a channel that has none yet.
        EXPECT_EQ(entry.bProgram, 0xFF);
        EXPECT_EQ(entry.bVolume, 100);
        EXPECT_EQ(entry.bPan, 64);
        EXPECT_EQ(entry.chTranspose, 0);
        EXPECT_EQ(entry.bFlags, 0);
    }
    // The output ports of the library fill the device table.
    const MidiOutputTable& table = GetOutputDeviceTable();
    EXPECT_EQ(table.nCount, kPorts);
    EXPECT_EQ(table.aRows[0].strName, "Built-in Synthesizer");
    EXPECT_EQ(table.aRows[2].strName, "Synth 2");
}

TEST_F(MidDocTest, ProgramNamesFollowTheChannelsDefinition)
{
    // The device table is shared by the whole program. It is copied here and put back at the end,
    // and the checks in between are EXPECTs, which do not leave the test early.
    const MidiOutputTable saved = GetOutputDeviceTable();
    GetOutputDeviceTable().nCount = 2;
    // The mask 0x0003 has bits 0 and 1 set, which makes channel indexes 0 and 1 the drum channels
    // of this definition. The empty entry before it keeps index 0 as the port's default.
    GetOutputDeviceTable().aRows[1].aDefinitions = {{}, {1, 8, 0x0003}};
    std::unique_ptr<CMidDoc> doc = MakeDoc();
    // Port 1, bank 1: channels 1 and 2 play Roland GS drums, the others
    // have MT32 names.
    EXPECT_EQ(doc->GetInstrumentName(0x10, 1, 38, false), "Acou Snare");
    // Key 0x12 has channel index 2, whose bit is clear, so it gets a melodic name from the same
    // definition.
    EXPECT_EQ(doc->GetInstrumentName(0x12, 1, 0, false), "Acou Piano 1");
    // Port 0's default: channel 10 is the drum channel.
    EXPECT_EQ(doc->GetInstrumentName(0x09, 0, 35, false), "Acou Bass Drum");
    // The last argument is true here and yet a piano comes back, because channel index 0 is no
    // drum channel in the default definition.
    EXPECT_EQ(doc->GetInstrumentName(0x00, 0, 0, true), "Grand Piano")
        << "the definition's drum channels decide";
    GetOutputDeviceTable() = saved;
}

TEST_F(MidDocTest, DeviceMasksComeFromTheProfile)
{
    struct Row {
        const char* szName;
        std::optional<int> inputs, outputs; // stored values
        std::uint32_t dwInputs, dwOutputs;  // the document's masks
    };
    // Bit 0 of the output mask is the mapper. If it is set, the other output bits are dropped, so
    // 0b101 becomes 1, while 0b110 stays. An empty output mask becomes 1 as well. The input mask
    // is taken as stored, even when it is 0. The row with nothing stored must come first, since
    // the values written by a row stay for the rows after it.
    const Row rows[] = {
        {"nothing stored", std::nullopt, std::nullopt, 1, 1},
        {"ports 0 and 2 keep the mapper alone", 3, 0b101, 3, 1},
        {"ports 1 and 2", 2, 0b110, 2, 0b110},
        {"no port gives the mapper", 0, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        if (row.inputs)
            platform::WriteProfileInt("Midi Devs", "InpDevs", *row.inputs);
        if (row.outputs)
            platform::WriteProfileInt("Midi Devs", "OutDevs", *row.outputs);
        // Made after the values are stored, because the document takes its masks from the profile
        // when it is constructed.
        const std::unique_ptr<CMidDoc> doc = MakeDoc();
        EXPECT_EQ(doc->m_dwInputMask, row.dwInputs);
        EXPECT_EQ(doc->m_dwOutputMask, row.dwOutputs);
        // This byte keeps the stored value, not the document's corrected mask: for 0b101 it stays
        // 5 while the document uses 1.
        EXPECT_EQ(GetOutputMaskByte(), row.outputs.value_or(1));
    }
}

TEST_F(MidDocTest, EveryReachableOperationMakesItsDocumentCurrent)
{
    const std::unique_ptr<CMidDoc> first = MakeDoc();
    std::unique_ptr<CMidDoc> second = MakeDoc();
    EXPECT_EQ(CountMidiDocuments(), 2);
    EXPECT_EQ(GetCurrentMidiDoc(), second.get());
    // The second document is current after its construction, so each call below goes to the one
    // that is not current and must switch over.
    first->NewSong(false);
    EXPECT_EQ(GetCurrentMidiDoc(), first.get());
    second->Notify(nullptr, kHintSelection, nullptr);
    EXPECT_EQ(GetCurrentMidiDoc(), second.get());
    first->DeleteContents();
    EXPECT_EQ(GetCurrentMidiDoc(), first.get());
    // The first document is current at this point. Only because of that does the end of the second
    // leave the current document as it was.
    second.reset();
    EXPECT_EQ(GetCurrentMidiDoc(), first.get()) << "another document going changes nothing";
    EXPECT_EQ(CountMidiDocuments(), 1);
}

TEST_F(MidDocTest, LoadSendsTheSetupOfEveryKeyOnce)
{
    // Three tracks: the first and the third on MIDI channel 1, the second on
    // channel 2, no program, volume or pan of their own.
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), true));
    // Each key gets four messages in this order: all notes off (controller 0x7B), program, volume
    // (controller 7) and pan (controller 10). The values 100 and 64 are the defaults from
    // construction, as the file brings none. Key 0 comes before key 1.
    const std::vector<std::uint32_t> setup = {
        ChannelWord(0xB0, 0x7B), ChannelWord(0xC0, 0), ChannelWord(0xB0, 7, 100),
        ChannelWord(0xB0, 10, 64), ChannelWord(0xB1, 0x7B), ChannelWord(0xC1, 0),
        ChannelWord(0xB1, 7, 100), ChannelWord(0xB1, 10, 64)};
    // Once when the settings reset after the load, once more when the file
    // is open: each time every key once, although two tracks share one.
    std::vector<std::uint32_t> expected = setup;
    expected.insert(expected.end(), setup.begin(), setup.end());
    EXPECT_EQ(ChannelMessages(0), expected);
    // The first and the third track share this key, which is why it has two users but only one
    // setup in each pass.
    EXPECT_EQ(doc->CountKeyUsers(0x000), 2);
    EXPECT_EQ(doc->CountKeyUsers(0x001), 1);
    // The load replaced the 0xFF for no program by 0, the program that was sent above.
    EXPECT_EQ(doc->m_aChannelSettings[0].bProgram, 0);
    // Filling in the settings during the load does not count as an edit.
    EXPECT_FALSE(doc->IsModified());
    // The mask leaves just the tempo flag, so other flags of the track cannot disturb the
    // comparison.
    EXPECT_EQ(doc->GetSequence().GetTrackByNumber(0)->GetFlags() & CMidiTrack::kTempoTrack,
              CMidiTrack::kTempoTrack);
    EXPECT_EQ(m_Controls.Of("Show"),
              (std::vector<ControlCall>{{"Show", {kMidiConsole, 1, 1}},
                                        {"Show", {kMidiPlayBar, 1, 1}}}));
    EXPECT_TRUE(doc->IsControlVisible(kMidiConsole));
    EXPECT_TRUE(doc->IsControlVisible(kMidiPlayBar));
}

TEST_F(MidDocTest, FileThatCannotBeReadLeavesTheDocumentUnopened)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    // The failure is reported once, and the load stops before it shows a control or sends a
    // message to the port.
    EXPECT_FALSE(doc->OpenMidiFile(Fixture("test-not-a-midi-file.mid"), true));
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].Text(), "This is not MIDI file");
    EXPECT_TRUE(m_Controls.Of("Show").empty());
    EXPECT_TRUE(ChannelMessages(0).empty());
}

TEST_F(MidDocTest, NewSongFitsItsMeasuresWithoutTheConsole)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(doc->GetSequence().GetTrackCount(), 2);
    EXPECT_GT(doc->GetMeasureTable().GetCount(), 0);
    // The song ends where its last measure ends. The index is the count less one, so the count
    // must be above 0, as checked before.
    EXPECT_EQ(doc->m_nSongEnd,
              doc->GetMeasureTable().GetMeasureEnd(doc->GetMeasureTable().GetCount() - 1));
    EXPECT_TRUE(doc->m_bEditRecording);
    // Opening a file shows the console and the play bar. A new song shows only the play bar.
    EXPECT_EQ(m_Controls.Of("Show"),
              (std::vector<ControlCall>{{"Show", {kMidiPlayBar, 1, 1}}}));
    EXPECT_FALSE(doc->IsControlVisible(kMidiConsole));
}

TEST_F(MidDocTest, DeleteContentsEmptiesTheSongAndHidesTheControls)
{
    // The play bar is shared by the open MIDI documents, so a second one must exist for the first
    // half of this test.
    std::unique_ptr<CMidDoc> other = MakeDoc();
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), true));
    doc->m_nPlayPosition = 500;
    // Drops the calls recorded while opening, so that the list below holds only what
    // DeleteContents does.
    m_Controls.m_aCalls.clear();
    doc->DeleteContents();
    EXPECT_EQ(doc->GetSequence().GetTrackCount(), 0);
    EXPECT_EQ(doc->GetMeasureTable().GetCount(), 0);
    EXPECT_EQ(doc->m_aChannelSettings[0].bVolume, 100);
    EXPECT_EQ(doc->m_nPlayPosition, INT_MAX);
    // Another MIDI document is open: the play bar stays.
    EXPECT_EQ(m_Controls.Of("Show"), (std::vector<ControlCall>{{"Show", {kMidiConsole, 0, 1}}}));

    other.reset();
    m_Controls.m_aCalls.clear();
    // The document is already empty, yet the hide calls are made again. As the last MIDI document
    // it now hides the play bar too.
    doc->DeleteContents();
    EXPECT_EQ(m_Controls.Of("Show"), (std::vector<ControlCall>{{"Show", {kMidiConsole, 0, 1}},
                                                               {"Show", {kMidiPlayBar, 0, 1}}}));
}

TEST_F(MidDocTest, TitleAndPathFromTheScore)
{
    struct Row {
        const char* szTitle;
        const char* szPath;
        const char* szMidiTitle;
        const char* szMidiPath;
        const char* szBaseTitle;
    };
    // The name is cut at its first dot and gets ".mid", so "Song.old.vov" becomes "Song.mid". A
    // name without a dot stays as it is. Title and path are converted separately: in the last row
    // the title gets an extension and the path does not. Both kinds of slash end the folder part.
    const Row rows[] = {
        {"Song.vov", "/scores/Song.vov", "Song.mid", "/scores/Song.mid", "Song"},
        {"Song.old.vov", "/scores/Song.old.vov", "Song.mid", "/scores/Song.mid", "Song"},
        {"Song", "/scores/Song", "Song", "/scores/Song", "Song"},
        // The rule reads the file name: a dot in a folder stays.
        {"Song.vov", "/home/a.b/Song.vov", "Song.mid", "/home/a.b/Song.mid", "Song"},
        {"Song.vov", "C:\\a.b\\Song.old.vov", "Song.mid", "C:\\a.b\\Song.mid", "Song"},
        {"Song.vov", "a.b/Song", "Song.mid", "a.b/Song", "Song"},
    };
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    // Declared after the document, so it is destroyed before it and never outlives what it refers
    // to.
    TestScoreBinding binding(*doc, m_Score);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szPath);
        m_Score.m_strTitle = row.szTitle;
        m_Score.m_strPath = row.szPath;
        doc->SetTitleFromScore();
        EXPECT_EQ(doc->GetTitle(), row.szMidiTitle);
        EXPECT_EQ(doc->GetPathName(), row.szMidiPath);
        // False gives the name without its extension, true the whole title.
        EXPECT_EQ(doc->GetBaseTitle(false), row.szBaseTitle);
        EXPECT_EQ(doc->GetBaseTitle(true), row.szMidiTitle);
    }

    // A caption may end in a colon and a window number. UpdateFrameTitles replaces the title in
    // front and keeps ":2". The new title is the one left by the last row.
    RecordingDocView numbered;
    numbered.m_strCaption = "Old title:2";
    RecordingDocView plain;
    plain.m_strCaption = "Old title";
    doc->AddView(&numbered);
    doc->AddView(&plain);
    doc->UpdateFrameTitles();
    EXPECT_EQ(numbered.m_strCaption, "Song.mid:2");
    EXPECT_EQ(plain.m_strCaption, "Song.mid");
    // The views are local and go before the document does, so they are taken out first. Otherwise
    // the document would be left with pointers to dead objects.
    doc->RemoveView(&numbered);
    doc->RemoveView(&plain);
}

TEST_F(MidDocTest, NotifyTakesABoundDocumentOutOfStepOnlyForEdits)
{
    struct Row {
        const char* szName;
        bool bBound;
        int nBusy;
        bool bNoConsole;
        int nHint;
        bool bObject;
        bool bInStepAfter;
        bool bViewsTold;
    };
    // A document falls out of step only if four things hold together: it is bound, it is not busy,
    // the hint is an edit and a hint object came with it. The first row meets all four, and the
    // later ones mostly break one of them. The last row shows that the no-console flag silences
    // the views but does not stop the document from falling out of step.
    const Row rows[] = {
        {"an event changed", true, 0, false, kHintEventChanged, true, false, true},
        {"a selection", true, 0, false, kHintSelection, true, true, true},
        {"a renamed track", true, 0, false, kHintTrackRenamed, true, true, true},
        {"a repaint", true, 0, false, kHintRangeRepaint, true, true, true},
        {"the song's length", true, 0, false, kHintSongLength, true, true, true},
        {"without a hint object", true, 0, false, kHintEventChanged, false, true, true},
        {"while the link updates it", true, 1, false, kHintEventsInserted, true, true, true},
        {"a stand-alone document", false, 0, false, kHintEventChanged, true, true, true},
        {"the no-console flag keeps the views out", true, 0, true, kHintEventMoved, true, false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // A new document starts in step, so the result of one row cannot leak into the next.
        const std::unique_ptr<CMidDoc> doc = MakeDoc();
        // The optional binds only the rows that ask for it. It is declared after the document and
        // so ends before it in each pass.
        std::optional<TestScoreBinding> binding;
        if (row.bBound)
            binding.emplace(*doc, m_Score);
        RecordingDocView view;
        doc->AddView(&view);
        doc->m_nBusy = row.nBusy;
        doc->m_bNoConsole = row.bNoConsole;
        // Only the presence of the object matters here, so its default values do.
        const CMidiHint hint;
        doc->Notify(nullptr, row.nHint, row.bObject ? &hint : nullptr);
        EXPECT_EQ(doc->m_bInStep, row.bInStepAfter);
        EXPECT_EQ(view.m_aHints.size(), row.bViewsTold ? 1u : 0u);
        doc->RemoveView(&view);
    }
}

TEST_F(MidDocTest, DisplayMessagesStopAtFortyPendingAndComeBackAtTwenty)
{
    constexpr std::uint32_t kNoteStarts = 0x601;
    constexpr std::uint32_t kFlush = 0x605;
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    TestScoreBinding binding(*doc, m_Score);
    doc->SetScoreView(&m_ScoreView);
    // The flush message must carry this key, so it gets a value that is easy to recognize in the
    // posted message.
    doc->m_nLastDisplayKey = 0x01020304;
    // The return value tells whether messages are still on after this one was counted. Up to 39
    // pending they are.
    for (int i = 1; i <= 39; ++i)
        EXPECT_TRUE(doc->OnDisplayMessageSent()) << i;
    EXPECT_TRUE(m_ScoreView.Drain().empty());
    // The 40th pending message turns them off and tells the view once to
    // draw what it has queued.
    EXPECT_FALSE(doc->OnDisplayMessageSent());
    EXPECT_EQ(m_ScoreView.Drain(), (std::vector<PostedMessage>{{0x605, 0, 0x01020304}}));
    // Messages sent while they are off still count, which brings the pending number to 45, but no
    // second flush is posted.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(doc->OnDisplayMessageSent());
    EXPECT_TRUE(m_ScoreView.Drain().empty());
    // 45 pending: acknowledged down to 21 they stay off, at 20 they return.
    for (int i = 0; i < 24; ++i)
        doc->OnDisplayMessageAck(kNoteStarts);
    // 45 less 24 acknowledged leaves 21, one above the limit for coming back. The distance between
    // 40 and 20 keeps the state from flipping with each message.
    EXPECT_EQ(doc->GetPendingDisplayMessages(), 21);
    EXPECT_FALSE(doc->AreDisplayMessagesOn());
    doc->OnDisplayMessageAck(kNoteStarts);
    EXPECT_TRUE(doc->AreDisplayMessagesOn());

    // The flush was never counted as sent: its acknowledgement, wherever it
    // comes among the others, leaves the count at the messages still
    // unacknowledged, and the 40th message of the next run still turns
    // them off.
    for (int i = 0; i < 10; ++i)
        doc->OnDisplayMessageAck(kNoteStarts);
    doc->OnDisplayMessageAck(kFlush);
    // 20 pending less 10 note messages leaves 10, and the flush in between takes nothing off.
    // Counting it would give 9, and the next run would reach its limit one message late.
    EXPECT_EQ(doc->GetPendingDisplayMessages(), 10);
    for (int i = 0; i < 10; ++i)
        doc->OnDisplayMessageAck(kNoteStarts);
    EXPECT_EQ(doc->GetPendingDisplayMessages(), 0);
    for (int i = 1; i <= 39; ++i)
        doc->OnDisplayMessageSent();
    EXPECT_FALSE(doc->OnDisplayMessageSent());
    // The second run posted its own flush to the same view. It is taken out here, or the last
    // check of this test would find it.
    m_ScoreView.Drain();

    // A stand-alone document has no score view to tell.
    const std::unique_ptr<CMidDoc> alone = MakeDoc();
    // The view is set but no score is bound. The limit still turns the messages off, and only the
    // flush is left out.
    alone->SetScoreView(&m_ScoreView);
    for (int i = 0; i < 40; ++i)
        alone->OnDisplayMessageSent();
    EXPECT_FALSE(alone->AreDisplayMessagesOn());
    EXPECT_TRUE(m_ScoreView.Drain().empty());
}

TEST_F(MidDocTest, ConsoleToggleAndTheConversionOfAFileWithoutScore)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    // The argument is the flag as it stands, not the state wanted: true returns without a call,
    // false switches the console over.
    doc->ToggleConsole(true);
    EXPECT_TRUE(m_Controls.m_aCalls.empty()) << "a set flag does nothing";
    doc->ToggleConsole(false);
    EXPECT_TRUE(doc->IsControlVisible(kMidiConsole));
    EXPECT_FALSE(doc->IsControlVisible(kMidiPlayBar));
    // Hidden this way, the console of a MIDI file with no score converts it.
    doc->ToggleConsole(false);
    // The order matters: the console is hidden first, then the conversion is asked for.
    EXPECT_EQ(m_Controls.m_aCalls,
              (std::vector<ControlCall>{{"Show", {kMidiConsole, 1, 1}},
                                        {"Show", {kMidiConsole, 0, 1}},
                                        {"ConvertToScore", {}}}));

    m_Controls.m_aCalls.clear();
    TestScoreBinding binding(*doc, m_Score);
    // The same show and hide as above, now with a score bound, so the binding alone explains that
    // no conversion follows.
    doc->ToggleConsole(false);
    doc->ToggleConsole(false);
    EXPECT_TRUE(m_Controls.Of("ConvertToScore").empty()) << "a score's image is not converted";

    doc->SetLoop(true);
    EXPECT_TRUE(doc->GetLoop());
}

TEST_F(MidDocTest, RefreshMidiRebuildsABoundDocumentKeepingItsPlayRange)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    RecordingDocView view;
    doc->AddView(&view);
    doc->OnRefreshMidi();
    EXPECT_TRUE(view.m_aHints.empty()) << "a stand-alone document has nothing to refresh from";

    TestScoreBinding binding(*doc, m_Score);
    // The rebuild replaces the song, and the range has to come through it, so both ends get values
    // other than the initial INT_MAX.
    doc->m_nPlayRangeStart = 384;
    doc->m_nPlayRangeEnd = 1536;
    doc->SetModifiedFlag(true);
    doc->OnRefreshMidi();
    // The count is 1 after two refreshes, since the first one ran before the score was bound.
    EXPECT_EQ(m_Score.m_nRebuilds, 1);
    EXPECT_EQ(doc->m_nPlayRangeStart, 384);
    EXPECT_EQ(doc->m_nPlayRangeEnd, 1536);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->m_bInStep);
    // The view hears of the whole rebuild through this single hint.
    EXPECT_EQ(view.m_aHints, std::vector<int>{CMidDoc::kHintLyrics});
    doc->RemoveView(&view);
}

TEST_F(MidDocTest, MidiDevicesStoreTheMasksAndMoveTracksOffDisabledPorts)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), false));
    EXPECT_TRUE(m_pLibrary->IsPortOpen(0));
    doc->m_nThruChannel = 3;
    m_Controls.m_aCalls.clear();

    // One input, port 0, and one output, port 2. Port 0, which the loaded tracks use, is thereby
    // switched off for output.
    doc->OnMidiDevices({0b1, 0b100});
    // The default -1 is no possible result of the call above, so a value that was not stored would
    // show.
    EXPECT_EQ(platform::GetProfileInt("Midi Devs", "InpDevs", -1), 1);
    EXPECT_EQ(platform::GetProfileInt("Midi Devs", "OutDevs", -1), 0b100);
    EXPECT_EQ(doc->m_dwOutputMask, 0b100u);
    EXPECT_EQ(GetOutputMaskByte(), 0b100);
    // The channel set to 3 before the call does not survive a change of devices.
    EXPECT_EQ(doc->m_nThruChannel, -1);
    // The tracks on port 0 move to port 2, the lowest enabled.
    const CMidiTrack* first = doc->GetSequence().GetTrackByNumber(0);
    // Only the port part of the key changes: 0x000 becomes 0x020, with the channel in the low four
    // bits kept.
    EXPECT_EQ(first->GetChannelMapEntry(0), 0x020);
    // The rows are notified before the devices are reloaded.
    EXPECT_EQ(m_Controls.m_aCalls,
              (std::vector<ControlCall>{{"NotifyRows", {13, 0, 0, 127, 255}},
                                        {"ReloadDevices", {}}}));
    EXPECT_FALSE(m_pLibrary->IsPortOpen(0)) << "the outputs were told the new mask";
}

TEST_F(MidDocTest, InstrumentSettingsOpenOnTheChannelsPortAndTakeTheTable)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), false));
    // Moves channel 1 of the track to port 2. The definition is then stored under the new key
    // 0x021, because settings belong to the port and channel a track plays on and not to the
    // track.
    doc->GetSequence().GetTrackBySlot(1)->SetChannelMapEntry(1, 0x021);
    doc->m_aChannelSettings[0x021].wInstrument = 3;

    const InstrumentSettingsStart start = doc->GetInstrumentSettingsStart(1, 1);
    // Port 2 comes from the key, 0x021 shifted right by four bits, and definition 3 from the
    // settings of that key.
    EXPECT_EQ(start.nPort, 2);
    EXPECT_EQ(start.nDefinition, 3);
    EXPECT_FALSE(start.bAll);
    // The pair 127 and 255 asks for all tracks and channels. No single port or definition fits
    // then, so both are -1.
    const InstrumentSettingsStart all = doc->GetInstrumentSettingsStart(127, 255);
    EXPECT_EQ(all.nPort, -1);
    EXPECT_EQ(all.nDefinition, -1);
    EXPECT_TRUE(all.bAll);
    EXPECT_EQ(doc->GetInstrumentSettingsStart(90, 0).nPort, -1) << "no track in that slot";

    // The dialog's start values bring the device table along. The edit is made on a copy, and the
    // program's table changes only when OnInstrumentSettings takes it.
    MidiOutputTable edited = all.table;
    edited.aRows[2].aDefinitions.push_back({2, 8, 0x0001});
    RecordingDocView view;
    doc->AddView(&view);
    m_Controls.m_aCalls.clear();
    doc->OnInstrumentSettings(edited);
    EXPECT_EQ(GetOutputDeviceTable(), edited);
    // The views are told once, and the console rows get one notification of their own.
    EXPECT_EQ(view.m_aHints, std::vector<int>{CMidDoc::kHintInstrumentSettings});
    EXPECT_EQ(m_Controls.m_aCalls,
              (std::vector<ControlCall>{{"NotifyRows", {10, 0, 0, 127, 255}}}));
    doc->RemoveView(&view);
}
