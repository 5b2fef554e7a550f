/*
 * Checks how MIDI settings are kept for the voices of a score part: stored per part and voice,
 * shared between voices on one port and channel pair, soloed, reset and read back. Edge cases sit
 * in one table that a single test runs, each on its own score; the other tests use small row
 * tables or straight sequences. Nearly all of them first place cursor 0 on a score part, because
 * the setters find their target through that cursor. The return value is checked as closely as the
 * data: a setter that finds nothing left to change, or refuses its arguments, returns 0.
 */
#include "store/midi_channels.h"
#include "store/midi_solo.h"
#include "store/part_midi.h"
#include "store/part_midi_reads.h"
#include "store/part_names.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"
#include "voice_midi_helpers.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// Moves cursor 0 and returns the live score part it now points to, so writes through the reference
// alter the score itself. Calls that pass cursor 0 afterwards act on this score part until the
// next selection. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
// value.
ScorePart& selectScorePart(TestScore& s, int index)
{
    EXPECT_EQ(SelectScorePart(s.context, 0, index), SL_SCOREPART);
    return *s.context->m_aCursors[0].m_pScorePart;
}

// Returns a copy read through cursor 0, so it must be fetched again after a setter to see the new
// bytes.
VoiceMidi voiceOf(TestScore& s, int part, int voice)
{
    VoiceMidi v{};
    EXPECT_EQ(GetVoiceMidi(s.context, 0, part, voice, &v), 1);
    return v;
}

// Each entry holds a name, a score shape and a check. An empty shape takes the fixture's defaults;
// cases that look across score parts ask for two. An ASSERT that fails inside a check leaves only
// that lambda, so the runner still goes on to its own check and to the next case.
const ScoreCase kPartMidiCases[] = {
    {"a new score part has every voice unassigned, volume 100, program and transposition "
     "from the template, pan 0",
     {},
     [](TestScore& s) {
         const ScorePart& part = selectScorePart(s, 0);
         for (const auto& voices : part.m_aMidi) {
             for (const VoiceMidi& v : voices) {
                 // 255 means not assigned for both port and channel. 0 could not serve, since port
                 // 0 and channel 0 are real values.
                 EXPECT_EQ(v.m_bPort, 255);
                 EXPECT_EQ(v.m_bChannel, 255);
                 EXPECT_EQ(v.m_bInUse, 0);
                 // While this flag is 1 the program comes from the template; setting a program
                 // clears it. The transposition flag below works the same way.
                 EXPECT_EQ(v.m_bProgramFromTemplate, 1);
                 EXPECT_EQ(v.m_bMuted, 0);
                 EXPECT_EQ(v.m_bVolume, 100);
                 EXPECT_EQ(v.m_nPan, 0);
                 EXPECT_EQ(v.m_bTranspositionFromTemplate, 1);
             }
         }
     }},
    {"flag bit 3 with two master staves alternates the pans +30, -30 by part; three do not",
     {},
     [](TestScore& s) {
         ScorePart& part = selectScorePart(s, 0);
         // The bit is added with OR to keep the other flags. Flag and count must both be in place
         // before ResetPartMidi, which reads them as it writes the pans.
         part.m_bFlags |= 0x08;
         part.m_Master.m_nCount = 2;
         ASSERT_EQ(ResetPartMidi(s.context, 0), 1);
         // Parts 34 and 35 lie far beyond the two master staves, yet they alternate too: even
         // parts get +30, odd parts -30, over the whole table.
         for (int p : {0, 2, 34})
             EXPECT_EQ(part.m_aMidi[p][3].m_nPan, 30) << "part " << p;
         for (int p : {1, 3, 35})
             EXPECT_EQ(part.m_aMidi[p][0].m_nPan, -30) << "part " << p;
         // The flag bit is still set here, so the return to pan 0 comes from the count alone.
         part.m_Master.m_nCount = 3;
         ResetPartMidi(s.context, 0);
         EXPECT_EQ(part.m_aMidi[0][0].m_nPan, 0);
         EXPECT_EQ(part.m_aMidi[1][0].m_nPan, 0);
     }},
    {"voice 1 of part 0 given the pair of part 3, voice 0 takes its program, volume, pan, "
     "mute and transposition but not its in-use mark",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0);
         ScoreContext* c = s.context;
         ASSERT_EQ(SetVoiceMidiChannel(c, 0, 3, 0, 0, 4, kRaw), 1);
         // Gives the pair on port 0, channel 4 a use count of 1 before the second voice joins it.
         SetVoicesInUse(c, 0, 3, 0, 1);
         SetVoiceProgram(c, 0, 3, 0, 41);
         SetVoiceVolume(c, 0, 3, 0, 77);
         SetVoicePan(c, 0, 3, 0, -20);
         SetVoiceFlag5(c, 0, 3, 0, 1);
         SetVoiceValue9(c, 0, 3, 0, -2);
         // Joining an occupied pair takes over the settings of the voice already there, since
         // voices on one pair share them. The in-use mark is left out: copying it would mark a
         // second voice in use while the pair's count still stood at 1.
         ASSERT_EQ(SetVoiceMidiChannel(c, 0, 0, 1, 0, 4, kRaw), 1);
         const VoiceMidi v = voiceOf(s, 0, 1);
         EXPECT_EQ(v.m_bProgramFromTemplate, 0);
         EXPECT_EQ(v.m_bProgram, 41);
         EXPECT_EQ(v.m_bVolume, 77);
         EXPECT_EQ(v.m_nPan, -20);
         EXPECT_EQ(v.m_bMuted, 1);
         EXPECT_EQ(v.m_bTranspositionFromTemplate, 0);
         EXPECT_EQ(v.m_nTransposition, -2);
         EXPECT_EQ(v.m_bInUse, 0);
         EXPECT_EQ(c->m_Midi.m_abUsage[0][4], 1);
     }},
    {"soloing a voice and then muting it ends the solo",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0);
         ScoreContext* c = s.context;
         // The two voices need different pairs. On the same pair, voice 0 of part 1 would sound
         // along with the solo instead of being silenced by it.
         SetVoiceMidiChannel(c, 0, 0, 0, 0, 1, kRaw);
         SetVoiceMidiChannel(c, 0, 1, 0, 0, 2, kRaw);
         ASSERT_EQ(ReserveVoiceChannel(c, 0, 0, 0, 1), 1);
         EXPECT_EQ(IsSoloVoice(c, 0, 0, 0), 1);
         EXPECT_EQ(IsVoiceMuted(c, 0, 1, 0), 1) << "silent beside the solo";
         // SetVoiceFlag5 writes the mute mark. Muting the solo voice has to drop the solo as well,
         // or the solo would go on silencing the others while its own voice was mute too, leaving
         // nothing to hear.
         ASSERT_EQ(SetVoiceFlag5(c, 0, 0, 0, 1), 1);
         EXPECT_EQ(IsSoloVoice(c, 0, 0, 0), 0);
         EXPECT_EQ(IsVoiceMuted(c, 0, 0, 0), 1);
         EXPECT_EQ(IsVoiceMuted(c, 0, 1, 0), 0) << "no solo left to silence it";
     }},
    {"successive proposals on one port never give the drum channel",
     {},
     [](TestScore& s) {
         // The list skips 9, the drum channel when channels are counted from 0. No voice is
         // assigned between the calls, so the proposals advance because NextFreeMidiChannel keeps
         // track of what it has given out. The order of the expected values therefore matters.
         for (int expected : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}) {
             // Starts outside the valid range, so an output that was not written shows up as a
             // mismatch.
             int port = -1;
             int channel = -1;
             ASSERT_EQ(NextFreeMidiChannel(s.context, &port, &channel), 1);
             EXPECT_EQ(port, 0);
             EXPECT_EQ(channel, expected);
         }
     }},
    {"SetPartNames with only a new abbreviation keeps the template's name as the part's own",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0);
         const int flute = AddTemplate(s.context, "Flute", "Flu", 73, 0);
         ASSERT_EQ(SetPartTemplate(s.context, 0, 2, flute), 1);
         // A null name means keep the present one. That name belongs to the template, which the
         // part gives up in this call, so "Flute" has to become the part's own name or it would be
         // lost along with the link.
         ASSERT_EQ(SetPartNames(s.context, 0, 2, nullptr, "Fl."), 1);
         const char* name = nullptr;
         const char* abbreviation = nullptr;
         ASSERT_EQ(GetPartNames(s.context, 0, 2, &name, &abbreviation), 1);
         EXPECT_STREQ(name, "Flute");
         EXPECT_STREQ(abbreviation, "Fl.");
         // -1 marks a part that has no template.
         EXPECT_EQ(s.context->m_aCursors[0].m_pScorePart->m_aParts[2].m_nTemplate, -1);
     }},
    {"a pan of +64 from SpreadPartPans sounds as controller value 127, not 128",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0).m_Master.m_nCount = 2;
         ASSERT_EQ(SpreadPartPans(s.context), 1);
         VoiceInfo left{};
         VoiceInfo right{};
         ASSERT_EQ(GetVoiceInfo(s.context, 0, 0, 0, &left), 1);
         ASSERT_EQ(GetVoiceInfo(s.context, 0, 1, 3, &right), 1);
         EXPECT_EQ(left.m_nPan, 64);
         // The controller value is the pan plus 64, so +64 would give 128, one more than a 7-bit
         // controller value can hold. At the other end, -64 gives exactly 0.
         EXPECT_EQ(MidiPanValue(left.m_nPan), 127);
         EXPECT_EQ(right.m_nPan, -64);
         EXPECT_EQ(MidiPanValue(right.m_nPan), 0);
     }},
    {"marking a voice in use twice counts its pair once, and unmarking never goes below 0",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0);
         ScoreContext* c = s.context;
         SetVoiceMidiChannel(c, 0, 0, 0, 0, 3, kRaw);
         EXPECT_EQ(SetVoicesInUse(c, 0, 0, 0, 1), 1);
         // 2 is a different non-zero value, but the voice is already marked, so nothing changes
         // and the count stays at 1.
         EXPECT_EQ(SetVoicesInUse(c, 0, 0, 0, 2), 0);
         EXPECT_EQ(c->m_Midi.m_abUsage[0][3], 1);
         EXPECT_EQ(SetVoicesInUse(c, 0, 0, 0, 0), 1);
         // The second unmarking must be recognised as no change; lowering the count again would
         // take it below 0.
         EXPECT_EQ(SetVoicesInUse(c, 0, 0, 0, 0), 0);
         EXPECT_EQ(c->m_Midi.m_abUsage[0][3], 0);
     }},
    {"a shared setting leaves the in-use mark of the voice it reaches, and the counts, alone",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0);
         ScoreContext* c = s.context;
         SetVoiceMidiChannel(c, 0, 0, 0, 0, 5, kRaw);
         SetVoiceMidiChannel(c, 0, 1, 0, 0, 5, kRaw);
         // Only one of the two voices on the pair is marked. Were sharing to copy the whole
         // record, the voice of part 1 would gain a mark that the count of 1 does not cover.
         SetVoicesInUse(c, 0, 0, 0, 1);
         ASSERT_EQ(SetVoiceVolume(c, 0, 0, 0, 90), 1);
         EXPECT_EQ(voiceOf(s, 1, 0).m_bVolume, 90);
         EXPECT_EQ(voiceOf(s, 1, 0).m_bInUse, 0);
         ExpectBookkeepingConsistent(c);
     }},
    {"ResetAllMidi leaves no stale use behind and no solo that would silence every voice",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0);
         ScoreContext* c = s.context;
         // Sets up a pair, a use, a solo and a port volume other than the default, so that the
         // reset has something to undo in each of them.
         SetVoiceMidiChannel(c, 0, 0, 0, 0, 2, kRaw);
         SetVoicesInUse(c, 0, 0, 0, 1);
         ReserveVoiceChannel(c, 0, 0, 0, 1);
         SetPortVolume(c, 7, 3);
         ASSERT_EQ(ResetAllMidi(c), 1);
         EXPECT_EQ(c->m_Midi.m_abUsage[0][2], 0);
         EXPECT_EQ(IsVoiceMuted(c, 0, 0, 0), 0);
         EXPECT_EQ(GetPortVolume(c, 7), 80);
         ExpectBookkeepingConsistent(c);
     }},
    {"voice numbers other than 0..3 and 255 are refused and change nothing",
     {},
     [](TestScore& s) {
         ScorePart& part = selectScorePart(s, 0);
         ScoreContext* c = s.context;
         // Taken before the loop and compared byte by byte after it, so a stray write anywhere in
         // the score part is caught, not just one in part 0.
         const ScorePart before = part;
         // 4 and 254 lie next to the accepted values. 256 and -1 would become 0 and 255 if cut to
         // a byte before the range check, and so pass as voice 0 or as the whole part.
         for (int v : {4, 100, 254, 256, -1}) {
             EXPECT_EQ(SetVoiceVolume(c, 0, 0, v, 5), 0) << v;
             EXPECT_EQ(SetVoiceMidiChannel(c, 0, 0, v, 0, 1, kRaw), 0) << v;
             EXPECT_EQ(ReserveVoiceChannel(c, 0, 0, v, 1), 0) << v;
             VoiceMidi out{};
             EXPECT_EQ(GetVoiceMidi(c, 0, 0, v, &out), 0) << v;
         }
         EXPECT_EQ(std::memcmp(&before, &part, sizeof before), 0);
     }},
    {"range operations refuse a part at or beyond the master count when it is not 0",
     {},
     [](TestScore& s) {
         ScorePart& part = selectScorePart(s, 0);
         ScoreContext* c = s.context;
         // A master count of 0 sets no limit of its own, so only the table's 36 parts bound the
         // index: 35 is accepted, 36 refused.
         EXPECT_EQ(SetVoiceVolume(c, 0, 35, 0, 5), 1) << "count 0: every part";
         EXPECT_EQ(SetVoiceVolume(c, 0, 36, 0, 5), 0);
         // With a count of 2, parts 0 and 1 remain valid and part 2 is the first to be refused.
         part.m_Master.m_nCount = 2;
         EXPECT_EQ(SetVoiceVolume(c, 0, 1, 0, 6), 1);
         EXPECT_EQ(SetVoiceVolume(c, 0, 2, 0, 6), 0);
         EXPECT_EQ(SetPartPan(c, 0, 2, 6), 0);
         EXPECT_EQ(SetVoiceMidiChannel(c, 0, 2, 0, 0, 1, kRaw), 0);
     }},
    {"voice 255 names the leading run of voices with a pair, or all four when the run is at "
     "most voice 0",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0);
         ScoreContext* c = s.context;
         SetVoiceMidiChannel(c, 0, 0, 0, 0, 1, kRaw);
         SetVoiceMidiChannel(c, 0, 0, 1, 0, 2, kRaw);
         // Voice 2 has no pair, so the leading run ends at voice 1. Voice 3 has a pair but lies
         // behind the gap, and therefore keeps its volume of 100.
         SetVoiceMidiChannel(c, 0, 0, 3, 0, 3, kRaw);
         ASSERT_EQ(SetVoiceVolume(c, 0, 0, 255, 50), 1);
         EXPECT_EQ(voiceOf(s, 0, 0).m_bVolume, 50);
         EXPECT_EQ(voiceOf(s, 0, 1).m_bVolume, 50);
         EXPECT_EQ(voiceOf(s, 0, 2).m_bVolume, 100);
         EXPECT_EQ(voiceOf(s, 0, 3).m_bVolume, 100);
         // In part 1 only voice 0 has a pair. A run that short makes 255 stand for all four
         // voices, including the three without a pair.
         SetVoiceMidiChannel(c, 0, 1, 0, 0, 4, kRaw);
         ASSERT_EQ(SetVoiceVolume(c, 0, 1, 255, 60), 1);
         for (int v = 0; v < 4; ++v)
             EXPECT_EQ(voiceOf(s, 1, v).m_bVolume, 60) << v;
     }},
    {"a voice leaving the solo pair ends the solo",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0);
         ScoreContext* c = s.context;
         SetVoiceMidiChannel(c, 0, 0, 0, 0, 1, kRaw);
         ReserveVoiceChannel(c, 0, 0, 0, 1);
         // The solo is held as a port and channel, here 0 and 1. Once the voice moves to channel
         // 2, no voice is left on that pair, so the solo is cleared to 255 in both fields.
         ASSERT_EQ(SetVoiceMidiChannel(c, 0, 0, 0, 0, 2, kRaw), 1);
         EXPECT_EQ(c->m_Midi.m_bSoloPort, 255);
         EXPECT_EQ(c->m_Midi.m_bSoloChannel, 255);
     }},
    {"soloing a voice without a pair is refused",
     {},
     [](TestScore& s) {
         selectScorePart(s, 0);
         EXPECT_EQ(ReserveVoiceChannel(s.context, 0, 0, 0, 1), 0);
         EXPECT_EQ(s.context->m_Midi.m_bSoloPort, 255);
     }},
    {"soloing a whole part mutes the other parts and the other score parts",
     {.scoreParts = 2},
     [](TestScore& s) {
         selectScorePart(s, 1);
         ScoreContext* c = s.context;
         // No pair is assigned here, yet the call succeeds: soloing a whole part with 255 does not
         // need one, unlike soloing a single voice.
         ASSERT_EQ(ReserveVoiceChannel(c, 0, 2, 255, 1), 1);
         EXPECT_EQ(IsVoiceMuted(c, 0, 2, 0), 0);
         EXPECT_EQ(IsVoiceMuted(c, 0, 2, 3), 0);
         EXPECT_EQ(IsVoiceMuted(c, 0, 1, 3), 1);
         // Looks at the same part index in the other score part. It is muted, so the solo goes by
         // score part as well as by part number.
         selectScorePart(s, 0);
         EXPECT_EQ(IsVoiceMuted(c, 0, 2, 0), 1);
     }},
    {"a soloed pair is unmuted wherever a voice is on it",
     {.scoreParts = 2},
     [](TestScore& s) {
         ScoreContext* c = s.context;
         selectScorePart(s, 0);
         SetVoiceMidiChannel(c, 0, 4, 0, 0, 7, kRaw);
         selectScorePart(s, 1);
         SetVoiceMidiChannel(c, 0, 0, 2, 0, 7, kRaw);
         ReserveVoiceChannel(c, 0, 0, 255, 1); // mutes score part 0
         // Part 4, voice 0 of score part 0 shares port 0, channel 7 with the soloed voice, so the
         // mute left by the previous call has to be lifted there too.
         ASSERT_EQ(ReserveVoiceChannel(c, 0, 0, 2, 1), 1);
         // The view reaches score part 0 by its index, while cursor 0 stays on score part 1.
         ScorePartView first(c, 0);
         EXPECT_EQ(first.Voice(4, 0).m_bMuted, 0);
         EXPECT_EQ(first.Voice(4, 1).m_bMuted, 1) << "not on the solo pair";
     }},
    {"a port is given and reported as a device index of the enabled outputs",
     {},
     [](TestScore& s) {
         // Stored ports count enabled outputs only: device 1 is stored as 0 and device 3 as 1. The
         // mask has to be in force for both directions of the conversion.
         OutputMaskScope devices(0b1010); // devices 1 and 3 enabled
         selectScorePart(s, 0);
         ScoreContext* c = s.context;
         // The last argument is 0 instead of kRaw, so the 3 is taken as a device index and
         // converted before it is stored.
         ASSERT_EQ(SetVoiceMidiChannel(c, 0, 0, 0, 3, 4, 0), 1);
         EXPECT_EQ(voiceOf(s, 0, 0).m_bPort, 1) << "stored as the second enabled output";
         int port = -1;
         int channel = -1;
         EXPECT_EQ(GetVoiceMidiChannel(c, 0, 0, 0, &port, &channel), 1);
         EXPECT_EQ(port, 3);
         EXPECT_EQ(channel, 4);
         EXPECT_EQ(GetVoicePort(c, 0, 0, 255), 3);
         VoiceInfo info{};
         GetVoiceInfo(c, 0, 0, 0, &info);
         EXPECT_EQ(info.m_nPort, 1) << "the conversion maps the stored port itself";
         // 255 for both port and channel removes the assignment and passes through unconverted.
         // Reading it back returns 0 but still writes 255 to the port.
         ASSERT_EQ(SetVoiceMidiChannel(c, 0, 0, 0, 255, 255, 0), 1);
         EXPECT_EQ(voiceOf(s, 0, 0).m_bPort, 255) << "not assigned is not a device";
         EXPECT_EQ(GetVoiceMidiChannel(c, 0, 0, 0, &port, &channel), 0);
         EXPECT_EQ(port, 255);
     }},
};

} // namespace

// Builds a new score for each case, so no pair, count or solo carries over, and then checks the
// bookkeeping even where the case does not do so itself.
TEST(PartMidi, AssignmentEdgeCases)
{
    for (const ScoreCase& edge : kPartMidiCases) {
        SCOPED_TRACE(edge.name);
        TestScore score(edge.shape);
        edge.check(score);
        ExpectBookkeepingConsistent(score.context);
    }
}

// Applies each setter to voice 1 of part 0 and looks at four voices: the target, one on its pair
// in the same score part, one on another pair, and one on its pair in a later score part.
TEST(PartMidi, EachVoiceSettingChangesItsBytesAndReachesTheVoicesOnItsPair)
{
    struct Row {
        const char* name;
        std::function<int(ScoreContext*)> set; // on part 0, voice 1
        // Must be false for a voice with default settings, because the voice on the other pair is
        // expected to fail it. The values are chosen to differ from the defaults, such as volume
        // 90 against 100.
        std::function<bool(const VoiceMidi&)> holds;
        bool shared;
    };
    // Only the in-use row is not shared. The rows with values out of range also show that the
    // limited value, not the one passed in, is what reaches the other voice.
    const Row rows[] = {
        {"program", [](ScoreContext* c) { return SetVoiceProgram(c, 0, 0, 1, 41); },
         [](const VoiceMidi& v) { return v.m_bProgramFromTemplate == 0 && v.m_bProgram == 41; },
         true},
        {"program 0 still leaves the template",
         [](ScoreContext* c) { return SetVoiceProgram(c, 0, 0, 1, 0); },
         [](const VoiceMidi& v) { return v.m_bProgramFromTemplate == 0 && v.m_bProgram == 0; },
         true},
        {"volume", [](ScoreContext* c) { return SetVoiceVolume(c, 0, 0, 1, 90); },
         [](const VoiceMidi& v) { return v.m_bVolume == 90; }, true},
        {"pan", [](ScoreContext* c) { return SetVoicePan(c, 0, 0, 1, -10); },
         [](const VoiceMidi& v) { return v.m_nPan == -10; }, true},
        {"own transposition", [](ScoreContext* c) { return SetVoiceValue9(c, 0, 0, 1, 5); },
         [](const VoiceMidi& v) {
             return v.m_bTranspositionFromTemplate == 0 && v.m_nTransposition == 5;
         },
         true},
        {"mute", [](ScoreContext* c) { return SetVoiceFlag5(c, 0, 0, 1, 1); },
         [](const VoiceMidi& v) { return v.m_bMuted == 1; }, true},
        {"pan of the whole part", [](ScoreContext* c) { return SetPartPan(c, 0, 0, 20); },
         [](const VoiceMidi& v) { return v.m_nPan == 20; }, true},
        {"in use is the voice's own", [](ScoreContext* c) { return SetVoicesInUse(c, 0, 0, 1, 1); },
         [](const VoiceMidi& v) { return v.m_bInUse == 1; }, false},
        {"a pan beyond +64 is held at +64",
         [](ScoreContext* c) { return SetVoicePan(c, 0, 0, 1, 200); },
         [](const VoiceMidi& v) { return v.m_nPan == 64; }, true},
        {"a pan below -64 is held at -64",
         [](ScoreContext* c) { return SetVoicePan(c, 0, 0, 1, -300); },
         [](const VoiceMidi& v) { return v.m_nPan == -64; }, true},
        {"volume beyond 127 is held at 127",
         [](ScoreContext* c) { return SetVoiceVolume(c, 0, 0, 1, 300); },
         [](const VoiceMidi& v) { return v.m_bVolume == 127; }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({.scoreParts = 2});
        ScoreContext* c = score.context;
        // Score part 1 is prepared first so that cursor 0 ends on score part 0, where the row's
        // setter has to act.
        selectScorePart(score, 1);
        SetVoiceMidiChannel(c, 0, 2, 0, 0, 6, kRaw); // on the pair, in a later score part
        selectScorePart(score, 0);
        SetVoiceMidiChannel(c, 0, 0, 1, 0, 6, kRaw);
        SetVoiceMidiChannel(c, 0, 5, 3, 0, 6, kRaw);
        SetVoiceMidiChannel(c, 0, 7, 0, 0, 8, kRaw); // on another pair

        ASSERT_EQ(row.set(c), 1);
        EXPECT_TRUE(row.holds(voiceOf(score, 0, 1)));
        EXPECT_EQ(row.holds(voiceOf(score, 5, 3)), row.shared) << "the voice on the same pair";
        EXPECT_FALSE(row.holds(voiceOf(score, 7, 0))) << "the voice on another pair";
        // Holds for the limited rows as well: a pan of 200 becomes 64 before the comparison, so
        // the second call finds 64 already stored.
        EXPECT_EQ(row.set(c), 0) << "nothing left to change";
        ScorePartView later(c, 1);
        EXPECT_FALSE(row.holds(later.Voice(2, 0)))
            << "sharing stops after the first score part that has a voice on the pair";
        ExpectBookkeepingConsistent(c);
    }
}

// The counterpart to the stop rule in the previous test. The changed voice itself does not count
// as a find, so the search passes score part 0, finds nothing on the pair in score part 1 and
// reaches score part 2.
TEST(PartMidi, SharingReachesALaterScorePartWhenTheFirstHasNoOtherVoiceOnThePair)
{
    TestScore score({.scoreParts = 3});
    ScoreContext* c = score.context;
    selectScorePart(score, 2);
    SetVoiceMidiChannel(c, 0, 0, 0, 0, 6, kRaw);
    selectScorePart(score, 0);
    SetVoiceMidiChannel(c, 0, 0, 0, 0, 6, kRaw);
    ASSERT_EQ(SetVoiceVolume(c, 0, 0, 0, 33), 1);
    ScorePartView last(c, 2);
    EXPECT_EQ(last.Voice(0, 0).m_bVolume, 33);
}

// The result is pan plus 64, held within 0..127. Thus 63 gives 127 exactly, 64 would give 128 and
// is held at 127, and -65 would give -1 and is held at 0.
TEST(PartMidi, MidiPanValueStaysWithinTheController)
{
    struct Row {
        int pan;
        int midi;
    };
    const Row rows[] = {{-64, 0}, {0, 64}, {63, 127}, {64, 127}, {-65, 0}, {127, 127}};
    for (const Row& row : rows)
        EXPECT_EQ(MidiPanValue(row.pan), row.midi) << "pan " << row.pan;
}

// Only counts of 2 and 3 are spread. Two staves go to +64 and -64; with three the first is centred
// and the next two take the outer positions. For other counts the call still returns 1 but the
// pans stay as they were.
TEST(PartMidi, SpreadPartPansByStaffCount)
{
    struct Row {
        const char* name;
        int staves;
        std::int8_t pans[3];
    };
    const Row rows[] = {
        {"two staves", 2, {64, -64, 0}},
        {"three staves", 3, {0, 64, -64}},
        {"one staff keeps its pan", 1, {0, 0, 0}},
        {"four staves keep theirs", 4, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score;
        ScorePart& part = selectScorePart(score, 0);
        part.m_Master.m_nCount = static_cast<std::int16_t>(row.staves);
        ASSERT_EQ(SpreadPartPans(score.context), 1);
        for (int p = 0; p < 3; ++p)
            for (int v = 0; v < 4; ++v)
                EXPECT_EQ(part.m_aMidi[p][v].m_nPan, row.pans[p]) << p << "," << v;
    }
}

// Unlike ResetAllMidi, which drops the use count, this keeps the pair, the in-use mark and the
// count. It returns the program to the template, clears the solo and sets the port volumes to 80.
TEST(PartMidi, InitAllMidiKeepsPairsAndUses)
{
    TestScore score;
    ScoreContext* c = score.context;
    selectScorePart(score, 0);
    SetVoiceMidiChannel(c, 0, 0, 0, 0, 2, kRaw);
    SetVoicesInUse(c, 0, 0, 0, 1);
    // Clears the template flag first; otherwise finding it at 1 afterwards would prove nothing.
    SetVoiceProgram(c, 0, 0, 0, 12);
    ReserveVoiceChannel(c, 0, 0, 0, 1);
    ASSERT_EQ(InitAllMidi(c), 1);
    const VoiceMidi v = voiceOf(score, 0, 0);
    EXPECT_EQ(v.m_bPort, 0);
    EXPECT_EQ(v.m_bChannel, 2);
    EXPECT_EQ(v.m_bInUse, 1);
    EXPECT_EQ(v.m_bProgramFromTemplate, 1);
    EXPECT_EQ(c->m_Midi.m_abUsage[0][2], 1);
    EXPECT_EQ(c->m_Midi.m_bSoloPort, 255);
    EXPECT_EQ(GetPortVolume(c, 31), 80);
}

// Compares the two ways of reading a voice's program. They agree while the template index is valid
// and part beyond the table: with index 9 and three templates, GetVoiceProgram gives 0, while
// GetVoiceInfo falls back to template 0.
TEST(PartMidi, EffectiveProgramAndTransposition)
{
    struct Row {
        const char* name;
        int voiceTemplate; // the master entry's byte for the voice
        bool ownProgram;
        int program;       // GetVoiceProgram
        int infoProgram;   // GetVoiceInfo
        int transposition; // GetVoiceInfo
    };
    // Templates: 0 piano (program 0), 1 clarinet (program 71, -2), 2 a
    // program with a high byte (0x1FF reads 0xFF).
    const Row rows[] = {
        {"from the template", 1, false, 71, 71, -2},
        {"own program", 1, true, 12, 12, -2},
        {"only the low byte of the template's program", 2, false, 0xFF, 0xFF, 0},
        {"a template beyond the table: program 0, info reads template 0", 9, false, 0, 5, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score;
        ScoreContext* c = score.context;
        // The rows refer to templates by index, so the order of these calls matters. Template 0
        // gets program 5 and transposition 3 so that a fallback to it can be told from a plain 0.
        AddTemplate(c, "Piano", "Pno", 5, 3);
        AddTemplate(c, "Clarinet", "Cl", 71, -2);
        AddTemplate(c, "Wide", "W", 0x1FF, 0);
        // The template is chosen per voice: the master entry of part 4 holds one index byte for
        // each voice, and only that of voice 2 is set.
        ScorePart& part = selectScorePart(score, 0);
        part.m_Master.m_aEntries[4].m_abVoiceTemplates[2] =
            static_cast<std::uint8_t>(row.voiceTemplate);
        if (row.ownProgram)
            SetVoiceProgram(c, 0, 4, 2, 12);
        EXPECT_EQ(GetVoiceProgram(c, 0, 4, 2), row.program);
        VoiceInfo info{};
        ASSERT_EQ(GetVoiceInfo(c, 0, 4, 2, &info), 1);
        EXPECT_EQ(info.m_nProgram, row.infoProgram);
        EXPECT_EQ(info.m_nTransposition, row.transposition);
        // A transposition of the voice's own wins over the template in every row, even where the
        // template index lies beyond the table.
        SetVoiceValue9(c, 0, 4, 2, 7);
        GetVoiceInfo(c, 0, 4, 2, &info);
        EXPECT_EQ(info.m_nTransposition, 7);
    }
}

// Only voices with a pair are compared. The output names the voice when exactly one has a pair and
// is 255 otherwise, so 255 alone does not tell none from several.
TEST(PartMidi, PartVoicesDiffer)
{
    struct Row {
        const char* name;
        std::function<void(ScoreContext*)> setUp; // on part 0
        int single;
        int differ;
    };
    const Row rows[] = {
        {"no voice with a pair", [](ScoreContext*) {}, 255, 0},
        {"one voice with a pair",
         [](ScoreContext* c) { SetVoiceMidiChannel(c, 0, 0, 2, 0, 1, kRaw); }, 2, 0},
        {"two alike on one pair",
         [](ScoreContext* c) {
             // The second voice takes over the first one's settings on joining its pair, which is
             // why the two count as alike.
             SetVoiceMidiChannel(c, 0, 0, 0, 0, 1, kRaw);
             SetVoiceMidiChannel(c, 0, 0, 3, 0, 1, kRaw);
         },
         255, 0},
        {"two on different pairs",
         [](ScoreContext* c) {
             SetVoiceMidiChannel(c, 0, 0, 0, 0, 1, kRaw);
             SetVoiceMidiChannel(c, 0, 0, 1, 0, 2, kRaw);
         },
         255, 1},
        {"the in-use mark does not count",
         [](ScoreContext* c) {
             SetVoiceMidiChannel(c, 0, 0, 0, 0, 1, kRaw);
             SetVoiceMidiChannel(c, 0, 0, 1, 0, 1, kRaw);
             SetVoicesInUse(c, 0, 0, 1, 1);
         },
         255, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score;
        selectScorePart(score, 0);
        row.setUp(score.context);
        // -1 is not a possible answer, so the call must also write the output when the result is
        // 255.
        int single = -1;
        EXPECT_EQ(PartVoicesDiffer(score.context, 0, 0, &single), row.differ);
        EXPECT_EQ(single, row.single);
    }
}

// Covers the functions that work on a bare part table, with no score and no cursor. Sharing then
// stays within that table.
TEST(PartMidi, LooseTableOperations)
{
    PartTableBlock table{};
    // A zeroed voice would read as assigned to port 0, channel 0, which would put all voices on
    // one pair. The defaults make them unassigned.
    for (auto& voices : table.m_aMidi)
        for (VoiceMidi& v : voices)
            v = DefaultVoiceMidi();
    table.m_aMidi[0][0].m_bProgramFromTemplate = 0;
    table.m_aMidi[0][1].m_bTranspositionFromTemplate = 0;
    // No voice of part 0 has a pair, so 255 covers all four and one call restores both flags. The
    // repeat finds nothing to do and returns 0.
    EXPECT_EQ(ResetVoicesToTemplate(0, 255, &table), 1);
    EXPECT_EQ(table.m_aMidi[0][0].m_bProgramFromTemplate, 1);
    EXPECT_EQ(table.m_aMidi[0][1].m_bTranspositionFromTemplate, 1);
    EXPECT_EQ(ResetVoicesToTemplate(0, 255, &table), 0);

    table.m_aMidi[1][0].m_bPort = 0;
    table.m_aMidi[1][0].m_bChannel = 3;
    table.m_aMidi[6][2].m_bPort = 0;
    table.m_aMidi[6][2].m_bChannel = 3;
    EXPECT_EQ(SetTableVoiceProgram(1, 0, 33, &table), 1);
    EXPECT_EQ(table.m_aMidi[6][2].m_bProgram, 33) << "shared within the table";
    EXPECT_EQ(table.m_aMidi[6][2].m_bProgramFromTemplate, 0);

    // Copies voice by voice, the template flag along with the program: voice 0 arrives with its
    // own program 33, while voice 1 still follows the template.
    EXPECT_EQ(CopyPartPrograms(1, 3, &table), 1);
    EXPECT_EQ(table.m_aMidi[3][0].m_bProgram, 33);
    EXPECT_EQ(table.m_aMidi[3][0].m_bProgramFromTemplate, 0);
    EXPECT_EQ(table.m_aMidi[3][1].m_bProgramFromTemplate, 1);
    EXPECT_EQ(CopyPartPrograms(1, 3, &table), 0);
    EXPECT_EQ(CopyPartPrograms(2, 2, &table), 0);
    EXPECT_EQ(CopyPartPrograms(1, 36, &table), 0);

    table.m_Master.m_nCount = 2;
    EXPECT_EQ(SetTableVoiceProgram(2, 0, 10, &table), 0);
    EXPECT_EQ(SetTableVoiceProgram(1, 0, 10, nullptr), 0);
}

// Leaves out selectScorePart on purpose, so the calls meet a valid context whose cursor has no
// score part. A null context and a cursor index of 4 are refused in the same way.
TEST(PartMidi, RefusedWithoutAScorePart)
{
    TestScore score;
    ScoreContext* c = score.context; // cursor 0 stands at the score
    EXPECT_EQ(SetVoiceVolume(c, 0, 0, 0, 5), 0);
    EXPECT_EQ(SetVoiceVolume(nullptr, 0, 0, 0, 5), 0);
    EXPECT_EQ(SetVoiceVolume(c, 4, 0, 0, 5), 0);
    EXPECT_EQ(IsVoiceMuted(c, 0, 0, 0), 0);
    EXPECT_EQ(ResetPartMidi(c, 0), 0);
    VoiceInfo info{};
    EXPECT_EQ(GetVoiceInfo(c, 0, 0, 0, &info), 0);
    EXPECT_EQ(SetPortVolume(c, 32, 1), 0);
    EXPECT_EQ(GetPortVolume(c, -1), 80);
}

// Goes by the in-use marks, not by pairs: no pair is assigned here. 255 stands both for no voice
// and for more than one.
TEST(PartMidi, SingleVoiceInUse)
{
    TestScore score;
    selectScorePart(score, 0);
    ScoreContext* c = score.context;
    int voice = 7;
    ASSERT_EQ(GetPartSingleVoice(c, 0, 3, &voice), 1);
    EXPECT_EQ(voice, 255) << "no voice in use";
    SetVoicesInUse(c, 0, 3, 2, 1);
    ASSERT_EQ(GetPartSingleVoice(c, 0, 3, &voice), 1);
    EXPECT_EQ(voice, 2);
    SetVoicesInUse(c, 0, 3, 0, 1);
    ASSERT_EQ(GetPartSingleVoice(c, 0, 3, &voice), 1);
    EXPECT_EQ(voice, 255) << "two voices in use";

    // Set back to 7 so that the last check can show that refused calls leave the output untouched.
    voice = 7;
    EXPECT_EQ(GetPartSingleVoice(c, 0, 36, &voice), 0);
    EXPECT_EQ(GetPartSingleVoice(c, 1, 3, &voice), 0) << "cursor 1 has no score part";
    EXPECT_EQ(GetPartSingleVoice(c, 0, 3, nullptr), 0);
    EXPECT_EQ(voice, 7);
}

TEST(PartMidi, PortVolumesAndTheScoreTransposition)
{
    TestScore score;
    ScoreContext* c = score.context;
    ASSERT_EQ(InitAllMidi(c), 1);
    EXPECT_EQ(GetPortVolume(c, 0), 80);
    EXPECT_EQ(SetPortVolume(c, 31, 127), 1);
    EXPECT_EQ(GetPortVolume(c, 31), 127);
    // A port volume is held at 255, not at 127 as a voice's volume is.
    EXPECT_EQ(SetPortVolume(c, 5, 300), 1);
    EXPECT_EQ(GetPortVolume(c, 5), 255);
    // A null context or a port outside 0..31 reads as 80, the same as the default, so a caller
    // cannot tell a refused read from a port left at its default.
    EXPECT_EQ(GetPortVolume(nullptr, 0), 80);
    EXPECT_EQ(GetPortVolume(c, 32), 80);

    EXPECT_EQ(GetScoreTransposition(c), 0);
    EXPECT_EQ(SetScoreTransposition(c, -5), 1);
    EXPECT_EQ(GetScoreTransposition(c), -5);
    // The score transposition is limited to 127 instead of wrapping round, and the call still
    // returns 1.
    EXPECT_EQ(SetScoreTransposition(c, 200), 1);
    EXPECT_EQ(GetScoreTransposition(c), 127);
    EXPECT_EQ(SetScoreTransposition(nullptr, 1), 0);
    EXPECT_EQ(GetScoreTransposition(nullptr), 0);
}
