// The order of a staff row's records: a record sorted into its row lands
// between the chords by its x, the leading signs keep their place, part
// records are refused, and a run of records moved keeps every cursor on its
// record.

#include "layout/record_run.h"
#include "layout/row_order.h"
#include "layout/stave_records.h"
#include "store/score_cursor.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The casts are needed because the braces refuse to narrow an int to 16 bits.
SRect at(int x, int width = 20)
{
    return {static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + width), 40};
}

// The tags of the row between "sbeg" and "send", a chord written as its x.
std::vector<std::string> rowTags(OneStave& s)
{
    std::vector<std::string> tags;
    const std::uint8_t* stream = GetObjectStream(s.score.context, 0);
    // Byte 4 of a record is its length, which carries the walk to the next record until the used
    // bytes end. A record of length 0 would keep the loop from ending.
    for (int offset = 0; offset < s.stave()->m_nUsed; offset += stream[offset + 4]) {
        const std::string tag(reinterpret_cast<const char*>(stream + offset), 4);
        if (tag == "sbeg" || tag == "send")
            continue;
        const auto* record = reinterpret_cast<const VovObject*>(stream + offset);
        // Chords, dynamics and clefs get their left edge, so that records with the same tag can be
        // told apart; the others show by tag alone.
        tags.push_back(tag == "vrte" || tag == "dyns" || tag == "clef"
                           ? tag + "@" + std::to_string(record->m_rcBox.left)
                           : tag);
    }
    return tags;
}

struct SortRow {
    const char* name;
    // Writes the row and returns the offset of the record to sort.
    int (*write)(StaveWriter& writer);
    int expected; // 1: moved (a positive offset), 0 stays, -1 refused
    std::vector<std::string> order;
};

// The beam sits between the stem and its note and the tie follows the note, so this chord's group
// is five records long. A record placed after the chord has to pass them all.
StemPlan tiedStem()
{
    StemPlan stem;
    stem.attachments = {OT_BEAM};
    stem.notes = {NotePlan{132, 0, true}};
    return stem;
}

// The lambdas capture nothing and so convert to the row's plain function pointer. Each returns the
// offset its record has before the sort.
const SortRow kSortRows[] = {
    {"a dynamics mark after the chords lands after the first chord's group",
     [](StaveWriter& w) {
         w.Record(OT_CLEF, at(10));
         w.Record(OT_KYSG, at(40));
         w.Record(OT_TMSG, at(70));
         w.Chord(300, {tiedStem()});
         w.Chord(700, {StemPlan{}});
         // Written last, the mark has to go back: 300 < 500 < 700 puts it in front of the second
         // chord, behind the tie that ends the first group.
         return w.Record(OT_DYNS, at(500));
     },
     1,
     {"clef@10", "kysg", "tmsg", "vrte@300", "stem", "beam", "not~", "tieb", "dyns@500", "vrte@700",
      "stem", "not~"}},
    {"a dynamics mark before the chords moves forward past the first chord's group",
     [](StaveWriter& w) {
         w.Record(OT_CLEF, at(10));
         const int mark = w.Record(OT_DYNS, at(500));
         w.Chord(300, {tiedStem()});
         w.Chord(700, {StemPlan{}});
         return mark;
     },
     1,
     {"clef@10", "vrte@300", "stem", "beam", "not~", "tieb", "dyns@500", "vrte@700", "stem",
      "not~"}},
    {"a record at a chord's x goes after that chord",
     [](StaveWriter& w) {
         w.Chord(300, {StemPlan{}});
         w.Chord(700, {StemPlan{}});
         // Equal x counts as past the chord, so 300 against 300 places the mark behind it.
         return w.Record(OT_DYNS, at(300));
     },
     1,
     {"vrte@300", "stem", "not~", "dyns@300", "vrte@700", "stem", "not~"}},
    {"a clef at the row's start stays before the key and time signatures",
     [](StaveWriter& w) {
         const int clef = w.Record(OT_CLEF, at(10));
         w.Record(OT_KYSG, at(40));
         w.Record(OT_TMSG, at(70));
         w.Chord(300, {StemPlan{}});
         return clef;
     },
     0,
     {"clef@10", "kysg", "tmsg", "vrte@300", "stem", "not~"}},
    {"a second clef is ordered like any record",
     [](StaveWriter& w) {
         w.Record(OT_CLEF, at(10));
         w.Chord(300, {StemPlan{}});
         w.Chord(700, {StemPlan{}});
         return w.Record(OT_CLEF, at(500));
     },
     1,
     {"clef@10", "vrte@300", "stem", "not~", "clef@500", "vrte@700", "stem", "not~"}},
    {"a record already in its place stays",
     [](StaveWriter& w) {
         w.Chord(300, {StemPlan{}});
         const int mark = w.Record(OT_DYNS, at(500));
         w.Chord(700, {StemPlan{}});
         return mark;
     },
     0,
     {"vrte@300", "stem", "not~", "dyns@500", "vrte@700", "stem", "not~"}},
    {"an arpeggio is never moved",
     [](StaveWriter& w) {
         w.Chord(300, {StemPlan{}});
         w.Chord(700, {StemPlan{}});
         return w.Record(OT_ARPG, at(500));
     },
     -1,
     {"vrte@300", "stem", "not~", "vrte@700", "stem", "not~", "arpg"}},
    {"a pedal part without its pedal start is refused",
     [](StaveWriter& w) {
         w.Chord(300, {StemPlan{}});
         w.Chord(700, {StemPlan{}});
         // The loop below passes -1 for the pedal start, and without one the part has no x to be
         // ordered by.
         return w.Record(OT_PEDD_PART);
     },
     -1,
     {"vrte@300", "stem", "not~", "vrte@700", "stem", "not~", "ped^"}},
};

TEST(SortObjectIntoRow, PlacesEachRecordByItsX)
{
    for (const SortRow& row : kSortRows) {
        PlacedStave s;
        RecordingMidiLink midi;
        const int offset = row.write(s.writer);
        // The tag is read before the sort, because afterwards the old offset may name another
        // record.
        const std::uint32_t tag = TagValue(reinterpret_cast<const char*>(s.writer.At(offset)));
        const int result = SortObjectIntoRow(s.host, 0, offset, -1, true);
        if (row.expected > 0) {
            ASSERT_GT(result, 0) << row.name;
            EXPECT_EQ(TagValue(reinterpret_cast<const char*>(s.writer.At(result))), tag)
                << row.name << ": the result names the moved record";
            // A move refreshes the MIDI exactly once; a record that stays or is refused must not
            // refresh it at all.
            EXPECT_EQ(midi.m_aRefreshedFrom.size(), 1U) << row.name;
        } else {
            EXPECT_EQ(result, row.expected) << row.name;
            EXPECT_TRUE(midi.m_aRefreshedFrom.empty()) << row.name;
        }
        EXPECT_EQ(rowTags(s), row.order) << row.name;
    }
}

TEST(SortObjectIntoRow, APedalPartIsOrderedByItsPedalStart)
{
    PlacedStave s;
    const int pedal = s.writer.Record(OT_PEDD, at(100));
    s.writer.Chord(300, {StemPlan{}});
    s.writer.Chord(700, {StemPlan{}});
    const int part = s.writer.Record(OT_PEDD_PART);
    WriteInt16(s.writer.At(part), 8, 400); // 100 + 400: between the chords
    const int moved = SortObjectIntoRow(s.host, 0, part, pedal, false);
    ASSERT_GT(moved, 0);
    EXPECT_EQ(rowTags(s), (std::vector<std::string>{"pedd", "vrte@300", "stem", "not~", "ped^",
                                                    "vrte@700", "stem", "not~"}));
}

TEST(SortObjectIntoRow, ASlurIsOrderedAgainstTheChordsRightEdges)
{
    PlacedStave s;
    s.writer.Chord(300, {StemPlan{}}); // box 300..312
    s.writer.Chord(700, {StemPlan{}});
    // By the chords' left edges the slur would go after the first chord; by
    // their right edges it goes in front of it.
    const int slur = s.writer.Record(OT_SLUR, at(305));
    // 305 is past the first chord's left edge at 300 but short of its right edge at 312.
    ASSERT_GT(SortObjectIntoRow(s.host, 0, slur, -1, false), 0);
    EXPECT_EQ(rowTags(s), (std::vector<std::string>{"slur", "vrte@300", "stem", "not~",
                                                    "vrte@700", "stem", "not~"}));
}

// ---- Moving a run of records ------------------------------------------------------

struct RunRow {
    const char* name;
    int from; // index of the record the run starts with
    int count;
    int to; // index of the record the run goes in front of
    int expected;
    std::vector<std::string> order;
};

TEST(MoveRecordRun, ExchangesTheRunWithTheRecordsUpToTheDestination)
{
    // Moving 20 and 30 in front of 60, or 40 and 50 in front of 20, is the same exchange and gives
    // the same order. A run that already ends at its destination succeeds with 1 and changes
    // nothing. Refusals leave the row as it was: records 1 to 3 cannot go in front of record 2, a
    // run of five from record 4 finds only two marks, and a count of 0 is no run.
    const RunRow rows[] = {
        {"forward", 1, 2, 5, 1, {"dyns@10", "dyns@40", "dyns@50", "dyns@20", "dyns@30", "dyns@60"}},
        {"backward", 3, 2, 1, 1, {"dyns@10", "dyns@40", "dyns@50", "dyns@20", "dyns@30", "dyns@60"}},
        {"to the stream's end", 0, 1, 6, 1,
         {"dyns@20", "dyns@30", "dyns@40", "dyns@50", "dyns@60", "dyns@10"}},
        {"already there", 2, 2, 4, 1,
         {"dyns@10", "dyns@20", "dyns@30", "dyns@40", "dyns@50", "dyns@60"}},
        {"into itself", 1, 3, 2, 0,
         {"dyns@10", "dyns@20", "dyns@30", "dyns@40", "dyns@50", "dyns@60"}},
        {"past the stream", 4, 5, 1, 0,
         {"dyns@10", "dyns@20", "dyns@30", "dyns@40", "dyns@50", "dyns@60"}},
        {"no records", 1, 0, 4, 0,
         {"dyns@10", "dyns@20", "dyns@30", "dyns@40", "dyns@50", "dyns@60"}},
    };
    for (const RunRow& row : rows) {
        PlacedStave s;
        std::vector<int> offsets;
        for (int x = 10; x <= 60; x += 10)
            offsets.push_back(s.writer.Record(OT_DYNS, at(x)));
        // Index 6 stands for the stream's end, so that a run can go behind the last mark at 60.
        offsets.push_back(s.stave()->m_nLastObject);
        EXPECT_EQ(MoveRecordRun(s.host, 0, offsets[row.from], offsets[row.to], row.count),
                  row.expected)
            << row.name;
        EXPECT_EQ(rowTags(s), row.order) << row.name;
    }
}

TEST(MoveRecordRun, RefusesAnOffsetInsideARecord)
{
    PlacedStave s;
    const int first = s.writer.Record(OT_DYNS, at(10));
    s.writer.Record(OT_DYNS, at(20));
    // Both offsets have to be the start of a record: first + 2 fails as the source and first + 4
    // as the destination.
    EXPECT_EQ(MoveRecordRun(s.host, 0, first + 2, s.stave()->m_nLastObject, 1), 0);
    EXPECT_EQ(MoveRecordRun(s.host, 0, first, first + 4, 1), 0);
    EXPECT_EQ(MoveRecordRun(s.host, 0, 0, first, 1), 0) << "the stave-begin record stays";
}

TEST(MoveRecordRun, EveryCursorStaysOnItsRecord)
{
    PlacedStave s;
    std::vector<int> offsets;
    for (int x = 10; x <= 60; x += 10)
        offsets.push_back(s.writer.Record(OT_DYNS, at(x)));
    // Cursors 1 and 2 join cursor 0 on the same stave, so a single move has to correct all three.
    ASSERT_TRUE(s.score.SelectStave(1, 0, 0, 0, 0));
    ASSERT_TRUE(s.score.SelectStave(2, 0, 0, 0, 0));
    GoToObject(s.score.context, 1, offsets[1]); // inside the run
    GoToObject(s.score.context, 2, offsets[4]); // between the run and its destination
    GoToObject(s.score.context, 0, offsets[5]); // after the destination
    // The marks at 20 and 30 change places with those at 40 and 50. Cursor 1 must follow its
    // record towards the end and cursor 2 towards the start. Cursor 0 keeps its offset, since the
    // number of bytes in front of it does not change.
    ASSERT_EQ(MoveRecordRun(s.host, 0, offsets[1], offsets[5], 2), 1);
    for (const auto& [cursor, x] : {std::pair{1, 20}, {2, 50}, {0, 60}}) {
        const std::uint8_t* current = GetCurrentObject(s.score.context, cursor);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(reinterpret_cast<const VovObject*>(current)->m_rcBox.left, x)
            << "cursor " << cursor;
    }
}

} // namespace
