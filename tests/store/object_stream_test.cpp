/*
 * Exercises the record stream of a stave through score cursors: creating it, walking it, opening
 * and closing space, and searching by position. A stave block holds a header, the records from
 * "sbeg" to "send", free bytes and a text table at its very end. Inserts take from the free bytes
 * and grow the block when these run low, which can move it, so pointers into it are fetched again
 * after inserts. Several cursors may stand on the same stave, and an edit through one must keep
 * the others on their records. Most tests build their staves with addBeforeEnd and work with the
 * offsets it returns.
 */
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/span_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Inserts a record of `type` just before the stave-end object of the stave
// selected in `cursor`, with its box from left to right, and returns its offset.
int addBeforeEnd(ScoreContext* context, int cursor, int type, int left = 0, int right = 0)
{
    // Standing on the end record makes NewObject open the space directly in front of it. The new
    // record then becomes the current one, which is why its offset can be read from the cursor
    // below.
    GoToObject(context, cursor, GetStaveHeader(context, cursor)->m_nLastObject);
    std::uint8_t* record = NewObject(context, cursor, g_VovObjTypes[type].m_bSize, type);
    EXPECT_NE(record, nullptr);
    // Part records have no box. They keep their distance and id in those bytes, so writing a
    // rectangle would overwrite them.
    if (record != nullptr && !IsPartTag(g_VovObjTypes[type].m_szTag))
        SetSRect(reinterpret_cast<VovObject*>(record)->m_rcBox, left, 0, right, 10);
    return GetObjectOffset(context, cursor);
}

void put16(std::vector<std::uint8_t>& bytes, int at, int value)
{
    // Low byte first. A negative value comes out in two's complement: -149 is 0xFF6B and is stored
    // as 6B FF.
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void putTag(std::vector<std::uint8_t>& bytes, int at, const char* tag, int size)
{
    // The tag goes in without a terminator, since the fifth byte is the record's size.
    std::memcpy(&bytes[at], tag, 4);
    bytes[at + 4] = static_cast<std::uint8_t>(size);
}

// A one-staff score part whose staff type is 5 lines of size 100 and whose
// staff shows part 1 (its staff id), with cursor 0 on its only page.
struct OneStaffScore {
    // Starts without systems, so that a test can insert the first one itself and see everything
    // this causes.
    TestScore score{{.systems = 0}};
    OneStaffScore()
    {
        score.context->m_StaffTypes.m_nCount = 1;
        score.context->m_StaffTypes.m_aTypes[0] = {5, 100, 0};
        // The master table is reached through the cursor's score part pointer, so the part has to
        // be selected before the table is filled.
        SelectScorePart(score.context, 0, 0);
        SystemStaffTable& master = score.context->m_aCursors[0].m_pScorePart->m_Master;
        master.m_nDefined = 1;
        master.m_nCount = 1;
        master.m_aEntries[0].m_bPart = 1;
        SelectPage(score.context, 0, 0);
    }
};

} // namespace

TEST(ObjectStream, NewStaveMatchesTheHandMadeBlock)
{
    OneStaffScore fixture;
    TestScore& score = fixture.score;
    // The link is passed to no call, yet it records what the inserts send, so it must exist before
    // the first of them.
    RecordingMidiLink link;
    ASSERT_EQ(InsertSystem(score.header, score.context, 0, {100, 200, 2380, 500}), 1);
    ASSERT_EQ(InsertStave(score.context, 0, {100, 200, 2380, 300}), 1);

    // Starts out all zero; only the fields that differ from zero are written, and every other byte
    // must be 0 in the real block too.
    std::vector<std::uint8_t> expected(1024);
    put16(expected, 8, 100); // staff rectangle
    put16(expected, 10, 200);
    put16(expected, 12, 2380);
    put16(expected, 14, 300);
    put16(expected, 34, 1024); // size
    // The free bytes: 1024 less the 44 of header, 36 of records and 4 of text table, which leaves
    // 940.
    put16(expected, 36, 1024 - 84);
    put16(expected, 38, 36); // used
    put16(expected, 40, 18); // last object
    put16(expected, 42, 4);  // text table
    putTag(expected, 44, "sbeg", 18);
    // The box is stored as left, top, right, bottom, two bytes each from byte 8 on. The top stays
    // 0 and is not written.
    put16(expected, 44 + 8, -149); // min(-2 * 4 - 1, 1 - 150)
    put16(expected, 44 + 12, -148);
    put16(expected, 44 + 14, 100);
    put16(expected, 44 + 16, 100); // MIDI handle of the begin event
    putTag(expected, 62, "send", 18);
    put16(expected, 62 + 8, 2479);
    put16(expected, 62 + 12, 2480);
    put16(expected, 62 + 14, 100);
    put16(expected, 62 + 16, 101);

    const std::uint8_t* block = score.context->m_aCursors[0].m_pStave;
    // Comparing byte by byte lets a failure name the first offset that differs.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(block[i], expected[i]) << "byte " << i;

    ASSERT_EQ(link.m_aEvents.size(), 2u);
    // The events arrive in stream order, begin before end, matching the handles 100 and 101 stored
    // in the two records.
    EXPECT_EQ(link.m_aEvents[0].request.m_nRecordOffset, 0);
    EXPECT_EQ(link.m_aEvents[1].request.m_nRecordOffset, 18);
    // The staff id comes from m_bPart of the master entry set up in the fixture.
    EXPECT_EQ(link.m_aEvents[0].request.m_nStaffId, 1);
    EXPECT_EQ(link.m_aEvents[0].header, score.header);
    EXPECT_EQ(link.m_nBarMapRebuilds, 1);
    EXPECT_EQ(GetObjectOffset(score.context, 0), 36) << "iteration stands past the end record";
}

TEST(ObjectStream, EachNewStaveOfAPageTakesTheLowestFreeBand)
{
    TestScore score({.systems = 2, .staves = 2});
    // Bands are 1024 apart and counted over the whole page, not per system: the first stave of the
    // second system is the third stave and gets 2 * 1024.
    const int expected[2][2] = {{0, 1024}, {2048, 3072}};
    for (int system = 0; system < 2; ++system)
        for (int stave = 0; stave < 2; ++stave) {
            ASSERT_TRUE(score.SelectStave(1, 0, 0, system, stave));
            const StaveHeader* header = GetStaveHeader(score.context, 1);
            EXPECT_EQ(header->m_nBandCounter, expected[system][stave]);
            EXPECT_EQ(header->m_nBandBase, expected[system][stave]);
        }
}

TEST(ObjectStream, NextObjectWalksKnownTagsAndSkipsStrayBytes)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    EXPECT_TRUE(HasTag(FirstObject(score.context, 0), "sbeg"));
    EXPECT_TRUE(HasTag(NextObject(score.context, 0), "send"));
    // At the end NextObject returns null but leaves the cursor on the last record, unlike the
    // offset walk further down.
    EXPECT_EQ(NextObject(score.context, 0), nullptr);
    EXPECT_EQ(GetObjectOffset(score.context, 0), 18);

    GoToObject(score.context, 0, 18);
    // The space opens in front of the end record and pushes it from 18 to 21. The stray bytes form
    // no known tag, so the walk passes over them.
    ASSERT_NE(InsertObjectSpace(score.context, 0, 3), nullptr); // three bytes of no kind
    FirstObject(score.context, 0);
    EXPECT_EQ(NextObjectOffset(score.context, 0), 21);
    EXPECT_EQ(NextObjectOffset(score.context, 0), -1);
    EXPECT_EQ(GetObjectOffset(score.context, 0), 0) << "the offset walk rewinds at the end";
}

TEST(ObjectStream, AWalkUntilARecordStepsAsTheOffsetWalkDoes)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int clef = addBeforeEnd(score.context, 0, OT_CLEF, 10, 20);
    const int bar = addBeforeEnd(score.context, 0, OT_BARL, 30, 32);
    // The stream is now begin 0, clef 18, bar 36, stray bytes 68 and end 71.
    GoToObject(score.context, 0, GetStaveHeader(score.context, 0)->m_nLastObject);
    ASSERT_NE(InsertObjectSpace(score.context, 0, 3), nullptr); // three bytes of no kind
    const int end = GetStaveHeader(score.context, 0)->m_nLastObject;
    // A reference into the cursor, so it shows the live state after each walk.
    const StaveIterSlot& slot = score.context->m_aCursors[0].m_aSlots[0];

    struct Case {
        const char* name;
        int from;
        int stopAt; // -1: never stops
    };
    for (const Case& row : {Case{"from the begin to the bar", 0, bar},
                            Case{"from the clef past the stray bytes", clef, end},
                            Case{"to the end without a stop", 0, -1},
                            Case{"from the end", end, -1}}) {
        SCOPED_TRACE(row.name);
        // The offsets and the cursor's place as NextObjectOffset leaves them.
        std::vector<int> expected;
        // Rewinding first gives both walks the same starting state, including the previous object,
        // whatever the last case left behind.
        FirstObject(score.context, 0);
        GoToObject(score.context, 0, row.from);
        int found = -1;
        for (int at = NextObjectOffset(score.context, 0); at >= 0;
             at = NextObjectOffset(score.context, 0)) {
            expected.push_back(at);
            if (at == row.stopAt) {
                found = at;
                break;
            }
        }
        // A copy, taken before the second walk overwrites the slot. From the clef, for example,
        // the offsets so far are 36 and 71.
        const StaveIterSlot after = slot;

        std::vector<int> visited;
        FirstObject(score.context, 0);
        GoToObject(score.context, 0, row.from);
        EXPECT_EQ(NextObjectOffsetWhere(score.context, 0,
                                        [&](const std::uint8_t* stream, int at) {
                                            EXPECT_EQ(stream, GetObjectStream(score.context, 0));
                                            visited.push_back(at);
                                            return at == row.stopAt;
                                        }),
                  found);
        // The callback must also see the record it stops at, and nothing after it. Starting on the
        // end record it is not called at all.
        EXPECT_EQ(visited, expected);
        EXPECT_EQ(slot.m_nObject, after.m_nObject);
        EXPECT_EQ(slot.m_nPrevObject, after.m_nPrevObject);
        EXPECT_EQ(slot.m_pObject, after.m_pObject);
    }
}

TEST(ObjectStream, NothingOpensInFrontOfTheStaveBegin)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    FirstObject(score.context, 0);
    EXPECT_EQ(NewObject(score.context, 0, 18, OT_CLEF), nullptr);
    // The used size is still the two edge records of 18 bytes, so the refusal came before any
    // space was taken.
    EXPECT_EQ(GetStaveHeader(score.context, 0)->m_nUsed, 36);
    EXPECT_TRUE(HasTag(GetObjectStream(score.context, 0), "sbeg"));
}

TEST(ObjectStream, DeletingSpaceIsRefusedInsideTheEdges)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int clef = addBeforeEnd(score.context, 0, OT_CLEF);
    const int dyns = addBeforeEnd(score.context, 0, OT_DYNS);
    ASSERT_EQ(clef, 18);
    ASSERT_EQ(dyns, 36);

    FirstObject(score.context, 0);
    EXPECT_EQ(DeleteObjectSpace(score.context, 0, 18), nullptr) << "the stave-begin object stays";
    GoToObject(score.context, 0, clef);
    // The end record is at 54. From 18, a length of 37 would reach 55, while 36 stops exactly in
    // front of it.
    EXPECT_EQ(DeleteObjectSpace(score.context, 0, 37), nullptr) << "one byte into the end object";
    EXPECT_EQ(DeleteObjectSpace(score.context, 0, 0), nullptr);
    const StaveHeader* header = GetStaveHeader(score.context, 0);
    const int freeBefore = header->m_nFree;
    ASSERT_NE(DeleteObjectSpace(score.context, 0, 36), nullptr) << "exactly up to the end object";
    EXPECT_EQ(header->m_nLastObject, 18);
    EXPECT_EQ(header->m_nUsed, 36);
    EXPECT_EQ(header->m_nFree, freeBefore + 36);
    // The cursor keeps its offset of 18, and the end record has moved down to it.
    EXPECT_TRUE(HasTag(GetCurrentObject(score.context, 0), "send"));
    const std::uint8_t* stream = GetObjectStream(score.context, 0);
    // The used part shrank from 72 to 36 bytes, and the 36 given up are cleared.
    for (int i = 36; i < 72; ++i)
        EXPECT_EQ(stream[i], 0) << "vacated byte " << i;
}

TEST(ObjectStream, GrowsOnlyBelow256FreeBytesAndCarriesTheTextTable)
{
    struct Row {
        const char* name;
        int freeBefore;
        int sizeAfter;
    };
    // The limit applies to the free bytes before the insert: 256 stays at 1024 although only 238
    // remain afterwards, while 255 grows first.
    const Row rows[] = {{"exactly 256 free", 256, 1024}, {"255 free", 255, 2048}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score;
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        std::uint8_t* block = score.context->m_aCursors[0].m_pStave;
        std::memcpy(block + 1020, "\x01\x02\x03\x04", 4); // the text table's bytes
        GoToObject(score.context, 0, 18);
        // A fresh stave has 940 free bytes, so this leaves exactly freeBefore. It does not grow
        // the block itself, because 940 is far above the limit.
        ASSERT_NE(InsertObjectSpace(score.context, 0, 940 - row.freeBefore), nullptr);
        ASSERT_EQ(GetStaveHeader(score.context, 0)->m_nFree, row.freeBefore);

        ASSERT_NE(NewObject(score.context, 0, 18, OT_CLEF), nullptr);
        const StaveHeader* header = GetStaveHeader(score.context, 0);
        // Growth may have moved the block, so the old pointer must not be used any longer.
        block = score.context->m_aCursors[0].m_pStave;
        EXPECT_EQ(header->m_nSize, row.sizeAfter);
        EXPECT_EQ(platform::BlockSize(score.context->m_aCursors[0].m_ahBlock[CD_STAVE]),
                  static_cast<std::size_t>(row.sizeAfter));
        // For the growing row this is 255 - 18 + 1024 = 1261.
        EXPECT_EQ(header->m_nFree, row.freeBefore - 18 + row.sizeAfter - 1024);
        EXPECT_EQ(std::memcmp(block + row.sizeAfter - 4, "\x01\x02\x03\x04", 4), 0);
        if (row.sizeAfter > 1024) {
            // The old place of the table now lies among the free bytes, which are expected to be
            // zero.
            EXPECT_EQ(std::memcmp(block + 1020, "\0\0\0\0", 4), 0) << "old table place zeroed";
        }
    }
}

TEST(ObjectStream, OtherCursorsStayOnTheirRecordsThroughInsertsAndGrowth)
{
    TestScore score({.staves = 2});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int clef = addBeforeEnd(score.context, 0, OT_CLEF, 10, 20);
    addBeforeEnd(score.context, 0, OT_TMSG, 30, 40);

    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 0));
    GoToObject(score.context, 1, clef + 18); // on the time signature
    ASSERT_TRUE(score.SelectStave(2, 0, 0, 0, 1));
    FirstObject(score.context, 2);
    NextObject(score.context, 2);
    // Compared as an address later on: it proves that the other stave's block neither moved nor
    // had its cursor shifted.
    const std::uint8_t* otherStave = GetCurrentObject(score.context, 2);
    ASSERT_TRUE(score.SelectStave(3, 0, 0, 0, 1)); // system selected, stave 0 visited earlier
    // Leaves a remembered position on stave 0 and then moves away, so the edits must also correct
    // places that are not currently selected.
    SelectStave(score.context, 3, 0);
    GoToObject(score.context, 3, clef);
    SelectStave(score.context, 3, 1);

    GoToObject(score.context, 0, clef);
    // Starting from 902 free bytes, the 37th insert finds 254 and the 94th finds 252, so each of
    // these adds 1024 and the block ends at 3072.
    for (int i = 0; i < 100; ++i) // 1800 bytes: the block grows twice
        ASSERT_NE(NewObject(score.context, 0, 18, OT_DYNS), nullptr);
    EXPECT_EQ(GetStaveHeader(score.context, 0)->m_nSize, 3072);

    EXPECT_TRUE(HasTag(GetCurrentObject(score.context, 1), "tmsg"));
    // The time signature began at 36 and was pushed on by 100 * 18 bytes.
    EXPECT_EQ(GetObjectOffset(score.context, 1), clef + 18 + 1800);
    EXPECT_EQ(GetCurrentObject(score.context, 2), otherStave) << "another stave is untouched";
    SelectStave(score.context, 3, 0);
    EXPECT_TRUE(HasTag(GetCurrentObject(score.context, 3), "clef"))
        << "a cursor that left the stave comes back to its record";
    // Each new record becomes the current one at the same offset, and the next one opens in front
    // of it.
    EXPECT_EQ(GetObjectOffset(score.context, 0), clef) << "the inserting cursor stays put";
}

TEST(ObjectStream, OtherCursorsFollowDeletions)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int clef = addBeforeEnd(score.context, 0, OT_CLEF);
    const int dyns = addBeforeEnd(score.context, 0, OT_DYNS);
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 0));
    ASSERT_TRUE(score.SelectStave(2, 0, 0, 0, 0));
    GoToObject(score.context, 1, dyns);
    GoToObject(score.context, 2, clef);

    GoToObject(score.context, 0, clef);
    ASSERT_NE(DeleteObjectSpace(score.context, 0, 18), nullptr);
    // The record behind the deleted one moves from 36 to 18, and its cursor moves with it.
    EXPECT_EQ(GetObjectOffset(score.context, 1), clef);
    EXPECT_TRUE(HasTag(GetCurrentObject(score.context, 1), "dyns"));
    // The offset is unchanged but now holds the dyns record, so both cursors share it.
    EXPECT_EQ(GetObjectOffset(score.context, 2), clef) << "a removed record's cursor moves on";
}

TEST(ObjectStream, LargeRequestsGrowUntilTheyFitOrAreRefused)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    GoToObject(score.context, 0, 18);
    ASSERT_NE(InsertObjectSpace(score.context, 0, 3000), nullptr);
    const StaveHeader* header = GetStaveHeader(score.context, 0);
    // Two growth steps are not enough: at 3072 there would be 2988 free bytes for 3000. The third
    // step leaves 1012 after the insert.
    EXPECT_EQ(header->m_nSize, 4096);
    EXPECT_EQ(header->m_nUsed, 3036);
    EXPECT_EQ(header->m_nSize, 44 + header->m_nUsed + header->m_nFree + header->m_nTextTableLength);

    // A copy of the whole block, header included, so that even a changed size or free count would
    // be noticed.
    std::vector<std::uint8_t> before(header->m_nSize);
    std::memcpy(before.data(), score.context->m_aCursors[0].m_pStave, before.size());
    EXPECT_EQ(InsertObjectSpace(score.context, 0, 40000), nullptr);
    // Read again in case the refused call replaced the block.
    header = GetStaveHeader(score.context, 0);
    EXPECT_EQ(std::memcmp(before.data(), score.context->m_aCursors[0].m_pStave, 4096), 0)
        << "a refused request changes no byte";
    EXPECT_TRUE(HasTag(GetObjectStream(score.context, 0) + header->m_nLastObject, "send"));
}

TEST(ObjectStream, PartRecordsTakeTheirXFromTheirStart)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int start = addBeforeEnd(score.context, 0, OT_PEDD, 300, 400);
    // The id ties the part to its start, which has its left edge at 300.
    reinterpret_cast<PedalLineRecord*>(GetObjectStream(score.context, 0) + start)->m_wId = 9;
    const int part = addBeforeEnd(score.context, 0, OT_PEDD_PART);
    // Fetched only after both records are in, since adding the second could have moved the block.
    auto* pedal = reinterpret_cast<PedalPartRecord*>(GetObjectStream(score.context, 0) + part);
    pedal->m_nDx = 50;
    pedal->m_wId = 9;
    // The start with id 9 is found in the stream and the part's distance is added: 300 + 50.
    EXPECT_EQ(GetObjectXAt(score.context, 0, part), 350);
    // From the record alone there is no stream to search for the start, so no position can be
    // given.
    EXPECT_EQ(GetObjectX(pedal), -1);
    pedal->m_wId = 10;
    // No start carries id 10, so the lookup yields -1, and the distance of 50 is still added to
    // it.
    EXPECT_EQ(GetObjectXAt(score.context, 0, part), 49) << "-1 plus the distance";
}

TEST(ObjectStream, ChordStemAndNoteBookkeeping)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int chord = addBeforeEnd(score.context, 0, OT_VRTE, 100, 120);
    const int stem = addBeforeEnd(score.context, 0, OT_STEM, 100, 120);
    const int note = addBeforeEnd(score.context, 0, OT_NOTE);
    const int clef = addBeforeEnd(score.context, 0, OT_CLEF, 200, 220);
    auto* chordRecord = reinterpret_cast<ChordRecord*>(GetObjectStream(score.context, 0) + chord);
    // The stem count here and the head count in the stem's shape tell how far the chord group
    // reaches; GetObjectLength and NextChordOffset below depend on them.
    chordRecord->m_bStems = 1;
    reinterpret_cast<StemRecord*>(GetObjectStream(score.context, 0) + stem)->m_bShape = 0x10; // one head

    EXPECT_EQ(SetChordStemNote(score.context, 0, chord, stem, note), chord);
    EXPECT_EQ(GetCurrentChord(score.context, 0), chord);
    EXPECT_EQ(GetCurrentStem(score.context, 0), stem);
    EXPECT_EQ(GetCurrentNote(score.context, 0), note);
    EXPECT_EQ(SetChordStemNote(score.context, 0, chord, note, note), 0)
        << "a stem offset that is no stem clears stem and note";
    EXPECT_EQ(GetCurrentStem(score.context, 0), -1);
    EXPECT_EQ(GetCurrentNote(score.context, 0), -1);

    EXPECT_EQ(FindChordOfStem(score.context, 0, stem), chord);
    EXPECT_EQ(FindChordOfStem(score.context, 0, chord), -1);
    // An offset inside a record leads back to its beginning: 45 lies within the stem that starts
    // at 42.
    EXPECT_EQ(FindNearestObject(score.context, 0, stem + 3), stem);
    // Chord, one stem and one note make 78 bytes, which from offset 18 leads exactly to the clef
    // at 96.
    EXPECT_EQ(GetObjectLength(chordRecord), 24 + 36 + 18);

    FirstObject(score.context, 0);
    EXPECT_EQ(NextChordOffset(score.context, 0), chord);
    EXPECT_EQ(NextChordOffset(score.context, 0), clef) << "the chord group is stepped over";
    EXPECT_EQ(score.context->m_aCursors[0].m_aSlots[0].m_nPrevChord, chord);

    // An offset where no record starts is refused, and the cursor ends up on the stave begin
    // instead of staying where it was.
    EXPECT_EQ(GoToObject(score.context, 0, note + 1), -1);
    EXPECT_EQ(GetObjectOffset(score.context, 0), 0);
}

TEST(ObjectStream, SearchesByX)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int first = addBeforeEnd(score.context, 0, OT_VRTE, 100, 140);
    addBeforeEnd(score.context, 0, OT_STEM, 100, 140);
    const int second = addBeforeEnd(score.context, 0, OT_VRTE, 130, 200);
    addBeforeEnd(score.context, 0, OT_STEM, 130, 200);
    const int clef = addBeforeEnd(score.context, 0, OT_CLEF, 300, 320);

    // The cursor stands on the last record added, so the search below has to find a record that
    // lies before it.
    EXPECT_EQ(GetObjectOffset(score.context, 0), clef);
    // The search goes by left edges: the first chord covers 120 but starts at 100, so the chord
    // starting at 130 is the one found.
    ASSERT_NE(SeekObjectAtX(score.context, 0, 120), nullptr);
    EXPECT_EQ(GetObjectOffset(score.context, 0), second);
    EXPECT_EQ(SeekObjectAtX(score.context, 0, -1000), nullptr) << "left of the first object";
    EXPECT_NE(SeekObjectAtX(score.context, 0, 2479 + 4), nullptr) << "end within one unit";
    EXPECT_EQ(SeekObjectAtX(score.context, 0, 2479 + 5), nullptr);
    EXPECT_TRUE(HasTag(GetCurrentObject(score.context, 0), "send"));

    // 135 is 15 away from the middle of the first box and 30 from that of the second, although the
    // second one's left edge is closer.
    ASSERT_NE(SeekChordNearX(score.context, 0, 135), nullptr);
    EXPECT_EQ(GetObjectOffset(score.context, 0), first) << "both span 135; the first is nearer";
    ASSERT_NE(SeekChordNearX(score.context, 0, 160), nullptr);
    EXPECT_EQ(GetObjectOffset(score.context, 0), second);

    // Boxes are relative to the stave's left edge, while FindChordAtX takes a position that
    // includes it.
    const int staveLeft = GetStaveRect(score.context, 0)->left;
    EXPECT_EQ(FindChordAtX(score.context, 0, staveLeft + 100), first);
    EXPECT_EQ(FindChordAtX(score.context, 0, staveLeft + 150), second);
    // 0 can mean no chord because that offset belongs to the stave begin.
    EXPECT_EQ(FindChordAtX(score.context, 0, staveLeft + 200), 0) << "right edge excluded";
}

TEST(ObjectStream, BelowTheStaveLevelEverythingFails)
{
    TestScore score;
    // Selects no page, system or stave, so the cursor has no stream. The calls report this in
    // their own ways: null for a pointer, -1 for an offset and 0 for a size.
    SelectScorePart(score.context, 0, 0);
    EXPECT_EQ(FirstObject(score.context, 0), nullptr);
    EXPECT_EQ(NextObject(score.context, 0), nullptr);
    EXPECT_EQ(GetObjectOffset(score.context, 0), -1);
    EXPECT_EQ(GoToObject(score.context, 0, 0), -1);
    EXPECT_EQ(InsertObjectSpace(score.context, 0, 4), nullptr);
    EXPECT_EQ(GrowStave(score.context, 0), 0);
    EXPECT_EQ(NewObject(score.context, 0, 18, OT_CLEF), nullptr);
}
