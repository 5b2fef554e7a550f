// Voice mode: a click gives the object under the pointer a voice, a stem's
// marked as the user's, a tie's passed on to the stems at its ends.

#include "layout/stave_records.h"
#include "selection/stem_voice_change.h"
#include "selection/voice_by_click.h"
#include "selection_page.h"
#include "store/records/chord_records.h"
#include "support/recording_midi_link.h"

#include <gtest/gtest.h>

namespace
{

// The bit in byte 19 of a stem that marks its voice as chosen by the user. The voice itself sits
// in the low bits counted from 0, so kUserVoice | 2 is the third voice.
constexpr std::uint8_t kUserVoice = 0x40;

// Stave (0, 0): a chord at 300 and one at 600 (stems 10 wide, y 0..30), a
// tie from the first to the second (box y 32..40, id 9), a dynamics mark
// (box 400..500, y 50..60, id 5) with its end.
struct VoicePage : SelectionPage {
    StaveWriter writer = Select(0, 0);
    int stems[2] = {0, 0};
    int tie[2] = {0, 0};
    int dynamics[2] = {0, 0};

    // The offsets are noted while further records are still being written, so a record must go
    // behind those already there. Inserting one in front would leave the earlier offsets pointing
    // at the wrong bytes.
    VoicePage()
    {
        stems[0] = writer.Chord(300, {StemPlan{}}) + 24;
        tie[0] = writer.Record(OT_TIEB, Box(311, 32, 598, 40));
        stems[1] = writer.Chord(600, {StemPlan{}}) + 24;
        tie[1] = writer.Record(OT_TIE_END, Box(590, 70, 598, 72));
        // The curve from just right of the first stem to just left of the
        // second, at the height of the stems.
        const std::int16_t points[8] = {311, 5, 400, 0, 500, 0, 598, 5};
        // The eight values are four points, x before y, stored as 16-bit words from byte 22 on: n
        // = 0 goes to byte 22 and n = 7 to byte 36.
        for (int n = 0; n < 8; ++n)
            WriteInt16(writer.At(tie[0]), 22 + 2 * n, points[n]);
        dynamics[0] = writer.Record(OT_DYNA, Box(400, 50, 500, 60));
        dynamics[1] = writer.Record(OT_DYNA_END, Box(500, 50, 510, 60));
        // The word at byte 16 is the id that pairs a start record with its end. Without equal ids
        // a voice given to the start could not be passed on to the other part.
        for (const auto& [records, id] : {std::pair{tie, 9}, std::pair{dynamics, 5}})
            for (int part = 0; part < 2; ++part)
                WriteInt16(writer.At(records[part]), 16, id);
    }
    SPoint page(int x, int y) const { return {kPageLeft + x, StaveTop(0, 0) + y}; }
    std::uint8_t stemVoice(int n) { return writer.At(stems[n])[19]; }
    // The voice of a tie or dynamics record, counted from 0 like a stem's but kept in a whole
    // word, so that -1 can stand for no voice.
    int word(int offset) { return ReadInt16(writer.At(offset), 20); }
};

// Here the voice argument counts from 0, and 4 means no voice. Ties and dynamics store that as -1,
// while a stem keeps the voice it had. The result is 1 whenever an object lies under the point,
// even if nothing changes, and 0 when none does.
TEST(SetVoiceAtPoint, TheObjectUnderTheClickTakesTheVoice)
{
    struct Row {
        const char* name;
        int x, y;
        int voice;
        int result;
        std::uint8_t stemVoices[2];
        int tieWord;      // of both tie records
        int dynamicsWord; // of both dynamics records
    };
    // In the first case voice 2 goes to the first stem as 0x42 and to both tie records as 2, but
    // not to the stem at the tie's far end. Clicking the tie itself with voice 3 gives both stems
    // 0x43. With voice 0 the stems already match, so they don't even get the user's bit.
    const Row rows[] = {
        {"a chord's stem, marked as the user's, its tie along", 305, 10, 2, 1,
         {kUserVoice | 2, 0}, 2, 0},
        {"a stem given no voice keeps its own", 305, 10, 4, 1, {0, 0}, 0, 0},
        {"a dynamics mark and its end", 450, 55, 1, 1, {0, 0}, 0, 1},
        {"a dynamics mark given no voice", 450, 55, 4, 1, {0, 0}, 0, -1},
        {"a tie, and the stems at both its ends", 450, 36, 3, 1,
         {kUserVoice | 3, kUserVoice | 3}, 3, 0},
        {"a tie whose stems are already of its voice leaves them", 450, 36, 0, 1, {0, 0}, 0, 0},
        {"a tie given no voice leaves its stems", 450, 36, 4, 1, {0, 0}, -1, 0},
        {"nothing under the point", 1000, 10, 2, 0, {0, 0}, 0, 0},
    };
    for (const Row& row : rows) {
        // A fresh page for each case, since a voice set by one click would change what the next
        // starts from.
        VoicePage s;
        EXPECT_EQ(SetVoiceAtPoint(s.score, s.page(row.x, row.y), row.voice), row.result)
            << row.name;
        for (int n = 0; n < 2; ++n)
            EXPECT_EQ(s.stemVoice(n), row.stemVoices[n]) << row.name << ", stem " << n;
        for (int part = 0; part < 2; ++part) {
            EXPECT_EQ(s.word(s.tie[part]), row.tieWord) << row.name << ", tie part " << part;
            EXPECT_EQ(s.word(s.dynamics[part]), row.dynamicsWord)
                << row.name << ", dynamics part " << part;
        }
    }
}

// Unlike SetVoiceAtPoint, this call counts voices from 1, so voice 4 is stored as 3 with the
// user's bit. A refused voice leaves the stem byte at 0, without the bit.
TEST(SetStemVoiceAt, OnlyVoicesOneToFourAreGiven)
{
    struct Row {
        const char* name;
        int voice;
        bool result;
        std::uint8_t stemVoice;
    };
    const Row rows[] = {
        {"voice 1 is stored as 0 with the user's bit", 1, true, kUserVoice},
        {"voice 4", 4, true, kUserVoice | 3},
        {"voice 0 does not exist", 0, false, 0},
        {"voice 5 does not exist", 5, false, 0},
    };
    for (const Row& row : rows) {
        VoicePage s;
        const auto* header = GetStaveHeader(s.store.context, 0);
        // The mask keeps the index within the four counters for the refused voices too: voice 0
        // gives -1 & 3 = 3 and voice 5 gives 4 & 3 = 0. For voices 1 to 4 it changes nothing, so
        // the check below reads the same counter.
        const int before = header->m_anVoiceStems[(row.voice - 1) & 3];
        EXPECT_EQ(SetStemVoiceAt(s.score, s.page(305, 10), row.voice), row.result) << row.name;
        EXPECT_EQ(s.stemVoice(0), row.stemVoice) << row.name;
        if (row.result) {
            EXPECT_EQ(header->m_anVoiceStems[row.voice - 1], before + 1)
                << row.name << ": counted under its new voice";
        }
    }
    VoicePage s;
    // The point lies between the two chords and voice 2 is valid, so the refusal can come only
    // from the missing stem.
    EXPECT_FALSE(SetStemVoiceAt(s.score, s.page(450, 10), 2)) << "no stem under the point";
}

// Voice mode reaches the MIDI: a marking's new voice converts the stave
// again, a chord's first stem converts its measure.
TEST(SetVoiceAtPoint, AChangeConvertsTheMidiAgain)
{
    struct Row {
        const char* name;
        int x, y, voice;
        std::size_t staves, measures;
    };
    const Row rows[] = {
        {"a dynamics mark: the stave", 450, 55, 1, 1, 0},
        {"a chord's first stem: its measure", 305, 10, 2, 0, 1},
        {"nothing under the point: nothing", 1000, 10, 2, 0, 0},
    };
    for (const Row& row : rows) {
        VoicePage s;
        // The link is handed to no call, so it has to exist before the click in order to record
        // what is converted.
        RecordingMidiLink link;
        SetVoiceAtPoint(s.score, s.page(row.x, row.y), row.voice);
        EXPECT_EQ(link.m_aRefreshedFrom.size(), row.staves) << row.name;
        EXPECT_EQ(link.m_aRefreshedMeasures.size(), row.measures) << row.name;
    }
}

// Stave (0, 0): a chord at 300 of an up stem of voice 1 (box y 0..30, its
// note tied on, tie id 9) and a down stem of voice 2 (y 10..40); a chord at
// 600 where the tie ends.
struct TwoStemChordPage : SelectionPage {
    StaveWriter writer = Select(0, 0);
    int chord = 0;
    int stems[2] = {0, 0};
    int tie[2] = {0, 0};

    TwoStemChordPage()
    {
        StemPlan up = StemWithNotes({132}, 0, kStemUp);
        up.notes[0].tieStart = true;
        chord = writer.Chord(300, {up, StemWithNotes({124}, 1, kStemDown)});
        // The offsets are found by walking the stream by record size: chord, first stem, its note,
        // the tie that starts on the note, then the second stem. The tie sits between the two
        // stems because its start record follows its note directly.
        stems[0] = chord + RecordSizeOf(writer.At(chord));
        const int note = stems[0] + RecordSizeOf(writer.At(stems[0]));
        tie[0] = note + RecordSizeOf(writer.At(note));
        stems[1] = tie[0] + RecordSizeOf(writer.At(tie[0]));
        writer.Chord(600, {StemPlan{}});
        tie[1] = writer.Record(OT_TIE_END);
        for (const int part : tie)
            WriteInt16(writer.At(part), 16, 9);
    }
    SPoint page(int x, int y) const { return {kPageLeft + x, StaveTop(0, 0) + y}; }
};

// Voices are counted from 1 in the argument and from 0 in the records. Asking for voice 2 stores
// 0x41 in the first stem, and the second stem, which held 1, gets the first one's old 0 without
// the user's bit. Both tie records take the new voice of the stem the tie starts on.
TEST(ChangeStemVoiceAtPoint, TheFirstStemTradesVoicesWithinItsChord)
{
    struct Row {
        const char* name;
        int voice;
        std::uint8_t stemVoices[2];
        int tieWord;
    };
    const Row rows[] = {
        {"voice 2, the other stem's: they swap, the tie follows", 2, {kUserVoice | 1, 0}, 1},
        {"voice 3, nobody's: the other stem keeps its own", 3, {kUserVoice | 2, 1}, 2},
        {"voice 1, its own: marked as the user's, nothing else", 1, {kUserVoice, 1}, 0},
    };
    for (const Row& row : rows) {
        TwoStemChordPage s;
        // These make sure the offsets walked in the constructor landed on the intended records;
        // otherwise the voice bytes compared below would belong to something else.
        ASSERT_TRUE(HasTag(s.writer.At(s.tie[0]), "tieb"));
        ASSERT_TRUE(HasTag(s.writer.At(s.stems[1]), "stem"));
        RecordingMidiLink link;
        EXPECT_EQ(ChangeStemVoiceAtPoint(s.score, s.page(305, 5), row.voice), s.chord) << row.name;
        for (int n = 0; n < 2; ++n)
            EXPECT_EQ(s.writer.At(s.stems[n])[19], row.stemVoices[n]) << row.name << ", stem " << n;
        for (const int part : s.tie)
            EXPECT_EQ(ReadInt16(s.writer.At(part), 20), row.tieWord) << row.name;
        // Voice 1 is the stem's own, yet this case too expects its measure to be converted once.
        ASSERT_EQ(link.m_aRefreshedMeasures.size(), 1u) << row.name;
        EXPECT_EQ(link.m_aRefreshedMeasures[0], std::make_pair(0, s.chord)) << row.name;
    }
}

TEST(ChangeStemVoiceAtPoint, FailuresChangeNothing)
{
    struct Row {
        const char* name;
        int x, y, voice;
        bool staveSelected;
        int code;
    };
    const Row rows[] = {
        {"no chord under the point", 1000, 5, 2, true, kStemVoiceNoChord},
        {"voice 0", 305, 5, 0, true, kStemVoiceNoStem},
        {"voice 5", 305, 5, 5, true, kStemVoiceNoStem},
        {"no stave selected", 305, 5, 2, false, kStemVoiceNoStave},
    };
    for (const Row& row : rows) {
        TwoStemChordPage s;
        RecordingMidiLink link;
        // Takes cursor 0 off the stave, so the call fails although the point and the voice are
        // both good.
        if (!row.staveSelected)
            ResetCursor(s.store.context, 0);
        // On success the answer is the chord's offset, so a low word of 0xFFFF marks a failure and
        // the whole value tells which one. The call is made twice, which also shows that a failed
        // call leaves the next one to fail the same way.
        EXPECT_EQ(ChangeStemVoiceAtPoint(s.score, s.page(row.x, row.y), row.voice) & 0xFFFF,
                  0xFFFF)
            << row.name;
        EXPECT_EQ(ChangeStemVoiceAtPoint(s.score, s.page(row.x, row.y), row.voice), row.code)
            << row.name;
        // The stave has to be selected again before its stems are read, since one case has reset
        // the cursor. The stems must still hold their starting voices, 0 and 1.
        s.Select(0, 0);
        EXPECT_EQ(s.writer.At(s.stems[0])[19], 0) << row.name;
        EXPECT_EQ(s.writer.At(s.stems[1])[19], 1) << row.name;
        EXPECT_TRUE(link.m_aRefreshedMeasures.empty()) << row.name;
    }
}

} // namespace
