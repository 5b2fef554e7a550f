// The measure structure of a score's MIDI mirror built through the bridge:
// the skeleton of an empty song, voice tracks numbered across score parts,
// measure events with their partners and repeat passes, the attributes kept
// for the conversion, voice outputs, and a score read from a file whose
// staves are registered as measure events under the real link.

#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/sequence/measure_event.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "mirror_fixture.h"
#include "score_files.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QTemporaryDir>
#include <algorithm>
#include <climits>

namespace
{

using VoiceEventsTest = MirrorFixture;

// The measure goes in at tick 384 and not at 0, so the meta events found at tick 0 belong to the
// skeleton made along with it.
TEST_F(VoiceEventsTest, TheFirstMeasureEventMakesTheSkeletonOfAnEmptySong)
{
    Empty();
    const std::uint16_t handle = Insert(0, 0, 0, 0, 0, 384);
    ASSERT_NE(handle, 0);
    const CMidiSequence& song = m_pDoc->GetSequence();
    EXPECT_EQ(song.GetHeader().m_wFormat, 1);
    EXPECT_EQ(song.GetHeader().m_wDivision, 96);
    std::vector<int> metaTypes;
    CMidiTrack* first = Track(0);
    ASSERT_NE(first, nullptr);
    // Handle 0 marks the end of the event list, which is why it can also serve as the failure
    // value of an insert.
    for (std::uint16_t h = first->GetEvents().GetHead(); h != 0;
         h = first->GetEvents().GetNext(h)) {
        // The track holds measure events as well as meta events; the cast gives null for those,
        // and later meta events are left out by their time.
        CMetaEvent* meta = AsMetaEvent(first->EventAt(h));
        if (meta == nullptr || meta->GetAbsoluteTime() != 0)
            continue;
        metaTypes.push_back(meta->GetType());
        // An SMPTE offset has five data bytes (hours, minutes, seconds, frames, fractions), and
        // the song starts at zero in each.
        if (meta->GetType() == 0x54) {
            EXPECT_EQ(std::vector<std::uint8_t>(meta->GetData(), meta->GetData() + 5),
                      std::vector<std::uint8_t>(5, 0));
        }
    }
    // The three events share tick 0, so their order in the list is not part of what is tested.
    std::sort(metaTypes.begin(), metaTypes.end());
    EXPECT_EQ(metaTypes, (std::vector<int>{0x51, 0x54, 0x58})) << "tempo, SMPTE offset, meter";
    int numerator = 0;
    int power = 0;
    int clocks = 0;
    int thirtySeconds = 0;
    m_pDoc->GetSequence().GetTimeSigAt(*m_pDoc, numerator, power, clocks, thirtySeconds, 0);
    // The denominator is a power of two: 4 over 2 to the power 2 is 4/4.
    EXPECT_EQ(std::make_pair(numerator, power), std::make_pair(4, 2));
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, handle), 384);
    EXPECT_EQ(Partners().size(), 1U) << "stave 0 gets its partner in the score part's track";
    EXPECT_GE(m_pDoc->GetSongLength(), 384);
}

// Each score part has a track of its own ahead of its voices. Part 0 takes track 0 and its two
// voices tracks 1 and 2, yet the first voice of part 1 is at 3, so the voices are numbered through
// without a gap.
TEST_F(VoiceEventsTest, VoiceTracksAreNumberedAcrossScoreParts)
{
    Empty();
    ASSERT_EQ(MidiLinkEnsureVoiceTrack(H(), C(), 0, 0), 1);
    ASSERT_EQ(MidiLinkEnsureVoiceTrack(H(), C(), 0, 1), 1);
    ASSERT_EQ(MidiLinkEnsureVoiceTrack(H(), C(), 1, 0), 1);
    EXPECT_EQ(m_pDoc->GetVoiceTrack(1, 0), 3);
    EXPECT_NE(Track(3), nullptr);
    // The insert uses the voice track that already exists, so the event is counted in track 3.
    const std::uint16_t handle = Insert(1, 0, 0, 0, 0, 0);
    EXPECT_EQ(Track(3)->GetMeasureEventCount(), 1);
    EXPECT_NE(handle, 0);
}

// The passes of a partner from the barline's repeat marks.
TEST_F(VoiceEventsTest, RepeatMarksGiveThePartnersPasses)
{
    struct Row {
        const char* name;
        RepeatMarks marks;
        std::uint32_t passes;
        std::uint8_t flags;
    };
    // A mask has one bit for each pass, starting at bit ending - 1. Counts below 2 act as 2, so
    // ending 1 gives 0b11; count 3 from ending 2 sets bits 1 to 3. Bits past the 32nd are dropped:
    // from ending 31 just bits 30 and 31 remain, 0xC0000000. Without an ending the mask is 0. In
    // the flags, 0x1 is the repeat start, 0x2 the repeat end and 0x4 an ending.
    const Row rows[] = {
        {"repeat start, ending 1, count 0", {true, false, 0, 1, 0}, 0b11, 0x5},
        {"repeat start, ending 1, count 1", {true, false, 1, 1, 0}, 0b11, 0x5},
        {"repeat start, ending 1, count 2", {true, false, 2, 1, 0}, 0b11, 0x5},
        {"no ending whatever the count", {true, true, 3, 0, 0}, 0, 0x3},
        {"count 3 from ending 2", {false, false, 3, 2, 0}, 0b1110, 0x4},
        {"count 200 stops at the 32nd pass", {false, false, 200, 1, 1}, 0xFFFFFFFF, 0xC},
        {"count 200 from ending 31", {false, false, 200, 31, 0}, 0xC0000000, 0x4},
    };
    Empty();
    int system = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows sit at tick 0, so the system number has to rise to give each measure its own
        // key; the partner is looked up by that key below.
        const std::uint16_t handle = Insert(0, 0, system++, 0, 0, 0, row.marks);
        ASSERT_NE(handle, 0);
        const CVoiceEvent* measure = AsMeasureEvent(Track(1)->EventAt(handle));
        ASSERT_NE(measure, nullptr);
        CMidiTrack& track = *Track(1);
        // The partner lives in the score part's track and is tied to the measure by the position
        // key, not by the handle, which belongs to the voice's track.
        const CVoiceEvent* partner = AsMeasureEvent(
            Track(0)->EventAt(Track(0)->FindVoiceEventByKey(track.GetVoiceEventKey(handle))));
        ASSERT_NE(partner, nullptr);
        ASSERT_TRUE(partner->IsMeasureVoiceEvent());
        EXPECT_EQ(partner->GetPassMask(), row.passes);
        EXPECT_EQ(partner->GetRepeatFlags(), row.flags);
        std::uint8_t key[4];
        partner->GetPositionKey(key);
        EXPECT_EQ(key[3], 0) << "the partner's fourth key byte is the voice";

        // Setting the marks again through the flags operation gives the same.
        ASSERT_EQ(MidiLinkSetVoiceEventFlags(H(), C(), {}, 0, 0, handle, false), 1);
        // Empty marks wipe the passes first, so the mask checked after the next call must have
        // been written by it.
        EXPECT_EQ(partner->GetPassMask(), 0U);
        ASSERT_EQ(MidiLinkSetVoiceEventFlags(H(), C(), row.marks, 0, 0, handle, false), 1);
        EXPECT_EQ(partner->GetPassMask(), row.passes);
    }
}

TEST_F(VoiceEventsTest, EdgeCasesOfMeasureEvents)
{
    Empty();
    const std::uint16_t first = Insert(0, 0, 0, 0, 0, 0);
    // Stave 1 in voice 1 stands in the same measure as the first event, so both share the partner
    // that stave 0 created.
    const std::uint16_t lower = Insert(0, 0, 0, 1, 1, 0);
    ASSERT_NE(first, 0);
    ASSERT_NE(lower, 0);
    EXPECT_EQ(Partners().size(), 1U) << "stave 1 gets no partner";

    // The failure value is -1 because tick 0 is a valid time.
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, 0xFFFF), -1);
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, 0), -1);
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, 0x7777), -1) << "no such event";

    // Flags 255 change only the partner value.
    auto* partner = static_cast<CMeasureVoiceEvent*>(Partners().front());
    // The option word is saved because flags of 255 must leave it alone; the call then returns 0
    // although the partner value is written.
    const std::uint16_t options = partner->GetOptionWord();
    EXPECT_EQ(MidiLinkSetRepeatInstructions(H(), C(), 0, 0, first, 255, 42), 0);
    EXPECT_EQ(partner->GetPartnerValue(), 42);
    EXPECT_EQ(partner->GetOptionWord(), options);
    // Other flags go to the event and join the partner's.
    EXPECT_EQ(MidiLinkSetRepeatInstructions(H(), C(), 0, 0, first, 0x8, 0), 1);
    // The flag is or-ed into the partner's word, so the test masks the one bit instead of
    // comparing the whole word.
    EXPECT_EQ(partner->GetOptionWord() & 0x8, 0x8);
    EXPECT_EQ(partner->GetPartnerValue(), 42) << "a partner value of 0 leaves it";
    EXPECT_EQ(MidiLinkSetRepeatInstructions(H(), C(), 0, 0, lower, 0x8, 0), 0)
        << "stave 1's partner is the one of its measure: nothing new";

    // A voice event's key ends in page, system and stave, so the last byte is 1 for this event,
    // whereas a partner has the voice there.
    std::uint8_t key[4] = {};
    int recordOffset = -1;
    ASSERT_EQ(MidiLinkGetVoiceEventKey(H(), C(), 0, 1, lower, key, &recordOffset), 1);
    EXPECT_EQ(std::vector<int>(key, key + 4), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(recordOffset, 0);
    // The new offset comes before the score part, voice and handle. It is kept beside the key, so
    // a later key query returns 18 instead of the initial 0.
    ASSERT_EQ(MidiLinkSetRecordOffset(H(), C(), 18, 0, 1, lower), 1);
    MidiLinkGetVoiceEventKey(H(), C(), 0, 1, lower, key, &recordOffset);
    EXPECT_EQ(recordOffset, 18);
}

TEST_F(VoiceEventsTest, MeasureEventsMoveAndGoWithTheirPartners)
{
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 0, 0, 0, 384);
    // The last argument makes the later measures follow: a goes from 0 to 96, and b gains the same
    // 96 ticks, from 384 to 480. The partner of a has to land on the same tick as a.
    ASSERT_EQ(MidiLinkMoveVoiceEvent(H(), C(), 96, 0, 0, a, true), 1);
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, a), 96);
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, b), 480) << "later measures move along";
    EXPECT_EQ(Partners().front()->GetAbsoluteTime(), 96);

    // With true the partner outlives its measure event, so two partners remain beside one measure.
    ASSERT_EQ(MidiLinkDeleteVoiceEvent(H(), C(), 0, 0, b, true), 1);
    EXPECT_EQ(Track(1)->GetMeasureEventCount(), 1);
    EXPECT_EQ(Partners().size(), 2U) << "the partner was kept";
    ASSERT_EQ(MidiLinkDeleteVoiceEvent(H(), C(), 0, 0, a, false), 1);
    EXPECT_EQ(Track(1)->GetMeasureEventCount(), 0);
    // The one left is the partner of b, kept by the first delete.
    EXPECT_EQ(Partners().size(), 1U);
    EXPECT_EQ(MidiLinkDeleteVoiceEvent(H(), C(), 0, 0, a, false), 0) << "already gone";
}

TEST_F(VoiceEventsTest, AttributesAreKeptAsGivenAndPowersStayInRange)
{
    Empty();
    const std::uint16_t handle = Insert(0, 0, 0, 0, 0, 0);
    MeasureAttributes given;
    given.nKind = 5;
    given.nKey = -2;
    given.nNumerator = 3;
    // Deliberately out of range: the power is capped at 7, a 128th note, both in the event and in
    // its partner.
    given.nDenominatorPower = 40;
    given.nSecond = 0x81;
    given.nBit5 = 1;
    given.abSignature = {1, 2, 3, 4};
    given.abGroups = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    given.nFinal = 77;
    ASSERT_EQ(MidiLinkSetMeasureAttributes(H(), C(), 0, 0, handle, given), 1);
    // The slot count passed below is 3, yet all four slots are stored and read back, the fourth
    // included. The third member of a slot needs 16 bits, as 300, 700 and 0xFFFF show.
    const VoiceSlots slotValues = {{{1, 2, 300, 4}, {5, 6, 700, 8}, {}, {9, 9, 0xFFFF, 9}}};
    ASSERT_EQ(MidiLinkSetVoiceSlots(H(), C(), 0, 0, handle, slotValues, 3), 1);

    MeasureAttributes read;
    ASSERT_EQ(MidiLinkGetMeasureAttributes(H(), C(), 0, 0, handle, read), 1);
    EXPECT_EQ(read.nKind, 5);
    EXPECT_EQ(read.nKey, -2);
    EXPECT_EQ(std::make_pair(read.nNumerator, read.nDenominatorPower), std::make_pair(3, 7));
    EXPECT_EQ(read.nSecond, 0x81);
    EXPECT_EQ(read.nBit5, 1);
    EXPECT_EQ(read.abSignature, given.abSignature);
    EXPECT_EQ(read.abGroups, given.abGroups);
    EXPECT_EQ(read.aSlots, slotValues);
    EXPECT_EQ(read.nSlotCount, 3);
    EXPECT_EQ(read.nFinal, 77);
    int numerator = 0;
    int power = 0;
    Partners().front()->GetTimeSignature(&numerator, &power);
    EXPECT_EQ(std::make_pair(numerator, power), std::make_pair(3, 7)) << "the partner alike";

    // Zero values, key 127 and a bit-5 value above 1 leave what is there.
    MeasureAttributes keep;
    keep.nKind = 0;
    // 127 stands for no key, since 0 is a valid key and cannot mean that nothing was given.
    keep.nKey = 127;
    keep.nNumerator = 0;
    keep.nBit5 = 2;
    ASSERT_EQ(MidiLinkSetMeasureAttributes(H(), C(), 0, 0, handle, keep), 1);
    MidiLinkGetMeasureAttributes(H(), C(), 0, 0, handle, read);
    EXPECT_EQ(std::make_tuple(read.nKind, read.nKey, read.nNumerator, read.nBit5),
              std::make_tuple(5, -2, 3, 1));

    std::int32_t value = -5;
    // The value is handed over by pointer and kept as 32 bits, so the cast back to a signed type
    // restores -5.
    EXPECT_EQ(MidiLinkSetMeasureValue(H(), C(), 0, 0, handle, &value), 1);
    EXPECT_EQ(
        static_cast<std::int32_t>(AsMeasureEvent(Track(1)->EventAt(handle))->GetConversionValue()),
        -5);
    // Handle 0 names no event, but the call still returns 1, so a caller cannot take the result as
    // proof that an event changed.
    EXPECT_EQ(MidiLinkSetMeasureAttributes(H(), C(), 0, 0, 0, given), 1) << "handle 0";
}

TEST_F(VoiceEventsTest, RunsOfMeasuresFollowTheirFlagsAndGaps)
{
    Empty();
    // Two measures at the same tick (no time between them), then one later.
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 1, 0, 0, 0);
    const std::uint16_t c = Insert(0, 0, 2, 0, 0, 384);
    // The first bool is the value and the second picks the flag: false for flag 0, true for flag
    // 1, matching the index given to MidiLinkGetMeasureFlag.
    ASSERT_EQ(MidiLinkSetMeasureFlag(H(), C(), 0, 0, b, true, false), 1);
    EXPECT_EQ(MidiLinkGetMeasureFlag(H(), C(), 0, 0, b, 0), 1);
    EXPECT_EQ(MidiLinkGetMeasureFlag(H(), C(), 0, 0, a, 0), 0);
    // b carries flag 0 and shares the tick of a, so the run from a reaches b. It stops there
    // because c comes 384 ticks later without the flag, and c therefore starts its own run.
    EXPECT_EQ(MidiLinkFindRunEnd(H(), C(), 0, 0, a), b);
    EXPECT_EQ(MidiLinkFindRunStart(H(), C(), 0, 0, c), c);
    ASSERT_EQ(MidiLinkSetMeasureFlag(H(), C(), 0, 0, a, true, true), 1);
    EXPECT_EQ(MidiLinkGetMeasureFlag(H(), C(), 0, 0, a, 1), 1);
    // Flag 1 was set through a and is read here through b: measures at one tick answer alike,
    // while c at 384 does not.
    EXPECT_EQ(MidiLinkGetMeasureFlag(H(), C(), 0, 0, b, 1), 1) << "no time lies between";
    EXPECT_EQ(MidiLinkGetMeasureFlag(H(), C(), 0, 0, c, 1), 0);

    auto* second = AsMeasureEvent(Track(1)->EventAt(b));
    // The mark is put on b but cleared through a, which shows that the clearing also covers the
    // measures at the same tick.
    second->SetCarryByte(0x08);
    ASSERT_EQ(MidiLinkClearCarryMark(H(), C(), 0, 0, a), 1);
    EXPECT_EQ(second->GetCarryByte(), 0);

    int kind = -1;
    int key = -1;
    EXPECT_EQ(MidiLinkGetOtherVoiceMeasure(H(), C(), 0, 0, 0, a, 0, kind, key), 0)
        << "the same voice";
}

// Pan is given from -64 to 63 and stored with 64 added, so -64 becomes 0 and 63 becomes 127. 100
// would become 164 and is held at 127.
TEST_F(VoiceEventsTest, VoiceOutputsSendWhatChangedAndRefuseAPortBeyondTheSettings)
{
    Empty();
    struct Row {
        const char* name;
        int pan;
        int expected;
    };
    const Row rows[] = {{"leftmost", -64, 0}, {"rightmost", 63, 127}, {"beyond", 100, 127}};
    int channel = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_LinkTimer.m_aSent.clear();
        VoiceOutput output;
        // Each row takes a fresh channel, because just the changed settings are sent: port and
        // program are the same in all rows, and the last two also end at the same pan.
        output.nChannel = channel++;
        output.nPort = 1;
        output.nProgram = 40;
        output.nPan = row.pan;
        ASSERT_EQ(MidiLinkSetVoiceOutput(H(), C(), 0, 0, output), 1);
        // The settings are indexed by channel in the low four bits and port above them: channel 2
        // on port 1 is entry 18.
        const auto entry = static_cast<std::uint16_t>(output.nChannel | 1 << 4);
        EXPECT_EQ(m_pDoc->ChannelSettings(entry).bPan, row.expected);
        // The message word has the port in its top byte, then the value, controller 10 for pan,
        // and the status byte lowest. The first row on channel 0 gives 0x01000AB0, the second on
        // channel 1 gives 0x017F0AB1.
        const std::uint32_t pan = 1U << 24 | static_cast<std::uint32_t>(row.expected) << 16 |
                                  10 << 8 | (0xB0U | static_cast<std::uint32_t>(output.nChannel));
        // A program change has a single data byte, so the program sits directly above the status
        // byte and the next byte stays 0: 0x010028C0 on channel 0.
        const std::uint32_t program =
            1U << 24 | 40 << 8 | (0xC0U | static_cast<std::uint32_t>(output.nChannel));
        // The message is searched for and not compared by position, so the order of the messages
        // and others sent with them do not matter.
        EXPECT_NE(std::find(m_LinkTimer.m_aSent.begin(), m_LinkTimer.m_aSent.end(),
                            std::make_pair(pan, 0U)),
                  m_LinkTimer.m_aSent.end());
        EXPECT_NE(std::find(m_LinkTimer.m_aSent.begin(), m_LinkTimer.m_aSent.end(),
                            std::make_pair(program, 0U)),
                  m_LinkTimer.m_aSent.end());
    }
    m_LinkTimer.m_aSent.clear();
    VoiceOutput far;
    // Port 32 is refused as a whole: the call returns 0 and nothing goes out.
    far.nPort = 32;
    EXPECT_EQ(MidiLinkSetVoiceOutput(H(), C(), 0, 0, far), 0);
    EXPECT_TRUE(m_LinkTimer.m_aSent.empty());
}

// The editing operations reach the mirror through the real link: a
// barline's changed repeat marks become its partner's passes, a deleted
// barline of the first stave takes its partner along while one of a later
// stave has none to take, and sync off leaves the bound document alone until
// it is switched on again.
TEST_F(VoiceEventsTest, TheLinkEditsMeasureEventsAndSwitchesSyncOff)
{
    CScoreMidiLink link;
    Empty();
    const std::uint16_t first = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t lower = Insert(0, 0, 0, 1, 1, 0);
    ASSERT_NE(first, 0);
    ASSERT_NE(lower, 0);
    ASSERT_EQ(Partners().size(), 1U);
    const CVoiceEvent* partner = Partners().front();

    VoiceEventRequest request;
    request.m_nStaffId = 0;
    request.m_bRepeatStart = true;
    request.m_bSecondRepeat = 2;
    request.m_bRepeatLow = 2; // the second ending, two passes long
    link.SetVoiceEventFlags(H(), C(), request, first);
    // Two passes from the second ending set bits 1 and 2. The flags join the repeat start, 0x1,
    // with the ending, 0x4.
    EXPECT_EQ(partner->GetPassMask(), 0b110U);
    EXPECT_EQ(partner->GetRepeatFlags(), 0x5);

    // Voice 1 has track 2, so its measure count drops to 0 while the partner, which hangs on the
    // event of stave 0, remains.
    link.DeleteVoiceEvent(H(), C(), 0, 1, lower, 1);
    EXPECT_EQ(Track(2)->GetMeasureEventCount(), 0);
    EXPECT_EQ(Partners().size(), 1U) << "the first stave's partner stays";
    link.DeleteVoiceEvent(H(), C(), 0, 0, first, 0);
    EXPECT_EQ(Track(1)->GetMeasureEventCount(), 0);
    EXPECT_TRUE(Partners().empty()) << "the partner went with its measure event";

    // The call returns the state before the switch, so a caller can restore it afterwards.
    EXPECT_TRUE(link.EnableMidiSync(false)) << "sync was on";
    EXPECT_EQ(Insert(0, 0, 1, 0, 0, 0), 0) << "nothing reaches the document while off";
    EXPECT_FALSE(link.EnableMidiSync(true)) << "it was off";
    // The same insert that returned 0 now succeeds, so the refusal came from the switch and not
    // from the arguments.
    EXPECT_NE(Insert(0, 0, 1, 0, 0, 0), 0);
}

// Each call reports failure in its own way: 0 where a handle or a success flag is returned, -1
// where a time is, since 0 would be a valid tick.
TEST_F(VoiceEventsTest, UnboundScoresGetTheFailureValues)
{
    TestScore other;
    VoiceEventRequest request;
    EXPECT_EQ(MidiLinkInsertVoiceEvent(other.header, other.context, request), 0);
    EXPECT_EQ(MidiLinkGetEventTime(other.header, other.context, 0, 0, 1), -1);
    EXPECT_EQ(MidiLinkDeleteVoiceEvent(other.header, other.context, 0, 0, 1, false), 0);
    EXPECT_EQ(MidiLinkFindRunEnd(other.header, other.context, 0, 0, 1), 0);
    EXPECT_EQ(MidiLinkFind(other.header, nullptr), nullptr) << "nothing above binds";
}

// A score read from a file under the real link: the begin and end record of
// every stave hold the handle of a measure event keyed to that stave and to
// the record's own offset (the rebuild after reading made them anew).
TEST(VoiceEventsOfAScore, EveryStaveEdgeHoldsAMeasureEventOfItsStave)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("Two.vov").toStdString();
    ASSERT_TRUE(WriteTestScore(path, 2));
    CScoreMidiLink link;
    // The link has to be in place before the document is opened, because the measure events are
    // made during reading. The earlier link is kept and put back at the end.
    IMidiLink* previous = SetMidiLink(&link);
    {
        // The inner scope closes the document while the link is still installed.
        CEMFDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ScoreHeader* header = doc.GetHeader();
        ScoreContext* context = doc.GetScore()->GetContext();
        int staves = 0;
        ASSERT_NE(SelectScorePart(context, 0, 0), 0);
        // The select calls return 0 past the last page, system or stave, which ends each loop.
        // Systems and pages are unselected before the next one is chosen.
        for (int page = 0; SelectPage(context, 0, page) != 0; ++page) {
            for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
                for (int stave = 0; SelectStave(context, 0, stave) != 0; ++stave) {
                    ++staves;
                    const int staffId = GetCurrentStaffId(context, 0);
                    const std::uint8_t* stream =
                        StaveStreamOf(GetScoreCursor(context, 0)->m_pStave);
                    const StaveHeader* block = StaveHeaderOf(GetScoreCursor(context, 0)->m_pStave);
                    // Offset 0 is the record that opens the stave and m_nLastObject the one that
                    // closes it. Both are offsets into the stave's stream, so they can be compared
                    // directly with the record offset kept in the event.
                    for (const int offset : {0, static_cast<int>(block->m_nLastObject)}) {
                        const auto* edge =
                            reinterpret_cast<const StaveEdgeRecord*>(stream + offset);
                        std::uint8_t key[4] = {};
                        int recordOffset = -1;
                        // The staff id serves as the voice number here, since it decides which
                        // voice track the handle belongs to.
                        ASSERT_EQ(MidiLinkGetVoiceEventKey(header, context, 0, staffId,
                                                           edge->m_wMidiHandle, key, &recordOffset),
                                  1)
                            << page << " " << system << " " << stave << " " << offset;
                        EXPECT_EQ(std::vector<int>(key, key + 4),
                                  (std::vector<int>{0, page, system, stave}));
                        EXPECT_EQ(recordOffset, offset);
                    }
                }
                UnselectSystem(context, 0);
            }
            UnselectPage(context, 0);
        }
        // The count makes sure that the loops really ran; with nothing selected the checks inside
        // them would pass unseen.
        EXPECT_EQ(staves, 8);
    }
    SetMidiLink(previous);
}

} // namespace
