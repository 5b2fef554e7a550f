// A bound MIDI document and its score: voice tracks of the score parts, and
// the settings the MIDI side writes into the score through the store.

#include "midi/playback/midi_device_masks.h"
#include "midi/playback/output_device_table.h"
#include "midi/sequence/measure_event.h"
#include "midi/sequence/note_event.h"
#include "playback_fixture.h"
#include "store/part_midi.h"
#include "store/part_midi_reads.h"
#include "store/part_names.h"
#include "store/voice_colours.h"
#include "support/stave_stream_fixture.h"

#include <array>
#include <cstring>

using ScoreSyncTest = PlaybackFixture;

namespace
{

// Leaves the work cursor on score part 0 and returns the record it points to, so that tests can
// change the score's part count or a part's template directly.
ScorePart& workScorePart(TestScore& score)
{
    EXPECT_EQ(SelectScorePart(score.context, kWorkCursor, 0), SL_SCOREPART);
    return *score.context->m_aCursors[kWorkCursor].m_pScorePart;
}

// Puts the voice colours back as they were when it goes.
class KeptVoiceColours
{
public:
    // The colours are global and outlive a test. Restoring them in the destructor also covers a
    // test that an ASSERT ends early.
    KeptVoiceColours() { std::memcpy(m_aSaved, g_VoiceColours, sizeof m_aSaved); }
    ~KeptVoiceColours() { std::memcpy(g_VoiceColours, m_aSaved, sizeof m_aSaved); }

private:
    std::uint32_t m_aSaved[kVoiceColourCount];
};

} // namespace

TEST_F(ScoreSyncTest, VoiceTracksOfTheScoreParts)
{
    struct Row {
        int nPart;
        int nVoice;
        int nTrack;
    };
    // Voice counts {3, 1, 0, ...}: (2, 1) comes after the 3 + 1 tracks of
    // the parts before and raises part 2's count to 2.
    const Row rows[] = {
        {2, 1, 6},   {0, 0, 1},   {1, 4, 8},    {-1, -1, 0}, {3, -1, -3}, {0, -2, 0},
        {32, 0, 127}, {-1, 0, 127}, {0, 255, 127},
    };
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.nPart) + ", " + std::to_string(row.nVoice));
        // Set anew for each row, because a lookup can raise a count and so shift the tracks of
        // later parts.
        doc->m_abPartVoiceCounts = {3, 1};
        EXPECT_EQ(doc->GetVoiceTrack(row.nPart, row.nVoice), row.nTrack);
    }
    doc->m_abPartVoiceCounts = {3, 1};
    doc->GetVoiceTrack(2, 1);
    EXPECT_EQ(doc->m_abPartVoiceCounts[2], 2);
    // Part 32 is out of range and must leave the counts alone. Part 31 is the last one, and voice
    // 254 raises its count to 254 + 1 = 255, the most a byte holds.
    doc->GetVoiceTrack(32, 7);
    doc->GetVoiceTrack(31, 254);
    EXPECT_EQ(doc->m_abPartVoiceCounts[31], 255);

    struct Back {
        int nTrack;
        int nPart;
        int nVoice;
    };
    // The way back with counts {3, 1, 2}: tracks 1 to 3 belong to part 0, track 4 to part 1, and 5
    // and 6 to part 2. Track 7 lies past all counted voices and falls to voice 0 of part 3. Zero
    // and negative tracks give voice 0 of the part they name, so -3 is part 3.
    const Back backs[] = {{6, 2, 1}, {1, 0, 0}, {3, 0, 2}, {4, 1, 0},
                          {5, 2, 0}, {7, 3, 0}, {0, 0, 0}, {-3, 3, 0}};
    doc->m_abPartVoiceCounts = {3, 1, 2};
    for (const Back& back : backs) {
        SCOPED_TRACE(back.nTrack);
        int part = -1;
        int voice = -1;
        doc->TrackToPartVoice(back.nTrack, part, voice);
        EXPECT_EQ(part, back.nPart);
        EXPECT_EQ(voice, back.nVoice);
    }
}

TEST_F(ScoreSyncTest, VoiceSettingsGoIntoTheScore)
{
    const KeptVoiceColours colours;
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    doc->ApplyVoiceSettingsToScore(1, 0, 2, 1, 0x112233, "Flute", 0, 4, 41, 0xFF, 0xFF, 90, -20,
                                   2, 1, true);
    EXPECT_FALSE(m_Score.m_bModified) << "a stand-alone document has no score";

    TestScoreBinding binding(*doc, m_Score);
    ScoreContext* context = binding.Score().context;
    workScorePart(binding.Score()).m_aParts[2].m_nTemplate = -1; // names of its own
    // Forgets the calls made so far, among them any from binding, so that the check below sees
    // only those of this change.
    m_Controls.m_aCalls.clear();
    doc->ApplyVoiceSettingsToScore(1, 0, 2, 1, 0x112233, "Flute", 0, 4, 41, 0xFF, 0xFF, 90, -20,
                                   2, 1, true);
    VoiceMidi voice{};
    ASSERT_EQ(GetVoiceMidi(context, kWorkCursor, 2, 1, &voice), 1);
    EXPECT_EQ(voice.m_bPort, 0);
    EXPECT_EQ(voice.m_bChannel, 4);
    // A program given outright replaces the one from the template, so the flag must go to 0 along
    // with it; the transposition below works the same way.
    EXPECT_EQ(voice.m_bProgramFromTemplate, 0);
    EXPECT_EQ(voice.m_bProgram, 41);
    EXPECT_EQ(voice.m_bVolume, 90);
    EXPECT_EQ(voice.m_nPan, -20);
    EXPECT_EQ(voice.m_bTranspositionFromTemplate, 0);
    EXPECT_EQ(voice.m_nTransposition, 2);
    EXPECT_EQ(voice.m_bInUse, 1);
    // The mute argument was 0xFF, "no change", so the voice stays unmuted.
    EXPECT_EQ(voice.m_bMuted, 0);
    const char* name = nullptr;
    ASSERT_EQ(GetPartNames(context, kWorkCursor, 2, &name, nullptr), 1);
    EXPECT_STREQ(name, "Flute");
    EXPECT_EQ(g_VoiceColours[1], 0x112233u);
    EXPECT_TRUE(m_Score.m_bModified);
    EXPECT_EQ(m_Controls.Of("RefreshKey"),
              (std::vector<ControlCall>{{"RefreshKey", {0xFFF, 2, 14}}}));

    // Values that mean "no change" change nothing.
    m_Score.m_bModified = false;
    m_Controls.m_aCalls.clear();
    // Each kind of value has its own mark for "no change": -1 for the colour, port and channel,
    // null for the name, 0xFF for bytes, and 0x7F for pan and transposition, where negative
    // numbers such as -20 are real values.
    doc->ApplyVoiceSettingsToScore(1, 0, 2, 1, -1, nullptr, -1, -1, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
                                   0x7F, 0xFF, true);
    // The call asked to mark the score modified, but that counts only when something really
    // changed.
    EXPECT_FALSE(m_Score.m_bModified);
    EXPECT_TRUE(m_Controls.m_aCalls.empty());
    ASSERT_EQ(GetVoiceMidi(context, kWorkCursor, 2, 1, &voice), 1);
    EXPECT_EQ(voice.m_bVolume, 90);

    // Without "mark modified" the score's flag stays.
    doc->ApplyVoiceSettingsToScore(1, 0, 2, 1, -1, nullptr, -1, -1, 0xFF, 1, 0xFF, 0xFF, 0x7F,
                                   0x7F, 0xFF, false);
    EXPECT_FALSE(m_Score.m_bModified);
    ASSERT_EQ(GetVoiceMidi(context, kWorkCursor, 2, 1, &voice), 1);
    // Mute was the one real value in that call, so the change reaches the score even though its
    // flag stays clear.
    EXPECT_EQ(voice.m_bMuted, 1);
}

TEST_F(ScoreSyncTest, PortVolumesAndTheGeneralTranspositionGoIntoTheScore)
{
    // 0x05 has bits 0 and 2 set, which enables ports 0 and 2 and leaves out port 1.
    SetMaskBytes({1, 0x05});
    MidiOutputTable& table = GetOutputDeviceTable();
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    table.aRows[0].bLeftVolume = 90;
    table.aRows[0].bRightVolume = 100;
    table.aRows[1].bLeftVolume = 127;
    table.aRows[2].bLeftVolume = 70;
    table.aRows[2].bRightVolume = 60;
    SetMaskBytes({1, 0x05});
    TestScoreBinding binding(*doc, m_Score);
    ScoreContext* context = binding.Score().context;
    ASSERT_EQ(InitAllMidi(context), 1);
    doc->m_nGeneralTransposition = -4;
    doc->SyncPortVolumesToScore();
    // The score keeps one volume for each port, and the louder side gives it: 100 from 90 and 100
    // here, 70 from 70 and 60 on port 2.
    EXPECT_EQ(GetPortVolume(context, 0), 100);
    EXPECT_EQ(GetPortVolume(context, 1), 80) << "port 1 is not enabled";
    EXPECT_EQ(GetPortVolume(context, 2), 70);
    EXPECT_EQ(GetScoreTransposition(context), -4);
    EXPECT_TRUE(m_Score.m_bModified);

    m_Score.m_bModified = false;
    // The second sync finds the same volumes and transposition in the score, so it must not mark
    // the score modified again.
    doc->SyncPortVolumesToScore();
    EXPECT_FALSE(m_Score.m_bModified) << "nothing differed";
    // The device table is shared by the whole process, so it goes back to its defaults for the
    // tests that follow.
    table = MidiOutputTable();
}

TEST_F(ScoreSyncTest, TempoKeepsTheSignOfTheScoresTempo)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    doc->SetScoreTempo(96);
    // Without a bound score the tempo has nowhere to go, and the double must see no call.
    EXPECT_TRUE(m_Score.m_aTempos.empty());
    TestScoreBinding binding(*doc, m_Score);
    binding.Score().context->m_nTempo = 120;
    doc->SetScoreTempo(96);
    // Only the sign is taken from the score's tempo: 96 goes in as 96 while the score holds 120,
    // and as -96 while it holds -120.
    binding.Score().context->m_nTempo = -120;
    doc->SetScoreTempo(96);
    EXPECT_EQ(m_Score.m_aTempos, (std::vector<int>{96, -96}));
}

TEST_F(ScoreSyncTest, ColourModesAndColours)
{
    const KeptVoiceColours colours;
    struct Row {
        int nViewOptions;
        int nMode;
        int nCount;
    };
    // The rows follow the lowest two bits of the view options: 0x104 has both clear and gives the
    // same as 0. In mode 2 the count is the number of score parts, set to 3 above.
    const Row rows[] = {{0, 5, 4}, {1, 1, 16}, {2, 2, 3}, {3, 3, 16}, {0x104, 5, 4}};
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    // Unbound, the document has no view options to go by and answers mode 3 with 16 colours.
    EXPECT_EQ(doc->GetColorMode(), 3);
    EXPECT_EQ(doc->GetColourCount(), 16);
    TestScoreBinding binding(*doc, m_Score);
    workScorePart(binding.Score()).m_Master.m_nCount = 3;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nViewOptions);
        m_Score.m_nViewOptions = row.nViewOptions;
        EXPECT_EQ(doc->GetColorMode(), row.nMode);
        EXPECT_EQ(doc->GetColourCount(), row.nCount);
    }
    g_VoiceColours[2] = 0x0000FF;
    EXPECT_EQ(doc->GetVovVoiceColor(2), 0x0000FF);
    // Voices past the end of the colour table wrap around to its start, while a negative voice
    // gives -1 instead of a colour.
    EXPECT_EQ(doc->GetVovVoiceColor(2 + kVoiceColourCount), 0x0000FF);
    EXPECT_EQ(doc->GetVovVoiceColor(-1), -1);
}

TEST_F(ScoreSyncTest, SetupFromTheScoreTakesThePartsTransposition)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), false));
    TestScoreBinding binding(*doc, m_Score);
    ScoreContext* context = binding.Score().context;
    // Two parts make index 1 the last valid one, so the lookup of part 2 below falls outside and
    // gives 0.
    workScorePart(binding.Score()).m_Master.m_nCount = 2;
    ASSERT_EQ(SetVoiceValue9(context, kWorkCursor, 1, 0, -2), 1);
    EXPECT_EQ(doc->GetPartTransposition(1), -2);
    EXPECT_EQ(doc->GetPartTransposition(2), 0) << "beyond the parts";
    EXPECT_EQ(doc->GetPartTransposition(-1), 0);

    // The first track's channel 0 plays part 1 of the score.
    doc->GetSequence().GetTrackBySlot(0)->AddVoicePort(*doc, 1, 0, 1);
    doc->SendChannelSetup(0, true, true);
    EXPECT_EQ(doc->m_aChannelSettings[0x000].chTranspose, -2);
    EXPECT_EQ(doc->m_aChannelSettings[0x001].chTranspose, 0) << "no voice pair";
    // A value that differs from the score's -2 shows whether the next setup overwrites it; with
    // the last argument false it has to survive.
    doc->m_aChannelSettings[0x000].chTranspose = 5;
    doc->SendChannelSetup(0, true, false);
    EXPECT_EQ(doc->m_aChannelSettings[0x000].chTranspose, 5) << "not asked to take it";
}

TEST_F(ScoreSyncTest, TrackNamesBecomePartNames)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), false));
    TestScoreBinding binding(*doc, m_Score);
    // Template -1 makes the part carry its own name, which the rename can then replace.
    workScorePart(binding.Score()).m_aParts[0].m_nTemplate = -1; // names of its own
    m_Controls.m_aCalls.clear();
    // The name has 41 characters, one more than the score takes, so the final "r" is lost there.
    doc->GetSequence().GetTrackBySlot(1)->SetName(*doc, "Oboe d'amore in A, the second desk player",
                                                  true);
    EXPECT_EQ(m_Controls.Of("NotifyRows"),
              (std::vector<ControlCall>{{"NotifyRows", {26, 0, 0, 1, 255}}}));
    // Track 1 is voice 0 of score part 0 (no voice tracks counted yet).
    const char* name = nullptr;
    ASSERT_EQ(GetPartNames(binding.Score().context, kWorkCursor, 0, &name, nullptr), 1);
    EXPECT_STREQ(name, "Oboe d'amore in A, the second desk playe") << "40 characters";
}

TEST_F(ScoreSyncTest, NoteVelocityGoesIntoItsRecord)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    TestScoreBinding binding(*doc, m_Score);
    TestScore& score = binding.Score();
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    StaveWriter writer(score.context, 0);
    const int barline = writer.Barline(40);
    const int note = writer.Record(OT_NOTE);
    // Byte 13 of a note record holds the velocity. It starts at 85 so that the 99 found later can
    // only come from the update.
    writer.At(note)[13] = 85;
    // Puts the work cursor at a known level, so that the check after the update can tell whether
    // it was restored.
    ASSERT_EQ(SelectScorePart(score.context, kWorkCursor, 0), SL_SCOREPART);

    CVoiceEvent measure;
    const std::uint8_t key[4] = {0, 0, 0, 0};
    measure.SetPositionKey(key);
    CVoiceNoteEvent played(true, 0);
    played.SetVelocity(99);
    // The update needs both links: the parent measure set here and the record number set by
    // SetBar. The last case below leaves out the parent.
    played.SetParent(*doc, &measure, false, false);
    played.SetBar(note);
    doc->UpdateVovNoteFromEvent(played);
    EXPECT_EQ(writer.At(note)[13], 99);
    EXPECT_EQ(GetCursorLevel(score.context, kWorkCursor), SL_SCOREPART)
        << "the work cursor is put back";

    // A record that is no note, and an event that hangs from no measure,
    // change nothing.
    const std::vector<std::uint8_t> before(writer.At(barline), writer.At(barline) + 24);
    played.SetBar(barline);
    doc->UpdateVovNoteFromEvent(played);
    EXPECT_EQ(std::vector<std::uint8_t>(writer.At(barline), writer.At(barline) + 24), before);
    // This event names a valid note but never gets a parent, so its velocity of 10 must not
    // replace the 99.
    CVoiceNoteEvent loose(true, 0);
    loose.SetVelocity(10);
    loose.SetBar(note);
    doc->UpdateVovNoteFromEvent(loose);
    EXPECT_EQ(writer.At(note)[13], 99);
}
