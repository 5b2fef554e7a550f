/*
 * Checks the code that finds its way through a stave's record stream: size functions that measure
 * a chord or stem group, cursors that step over stems and notes, and cursors for single tagged
 * symbols. A test writes records with the fixture's writer, puts a cursor on a byte offset and
 * compares the offsets, flags or bytes it gives with sums of record sizes. A chord record is
 * followed by its stems, and a stem by its attachments and then its notes with their ties. Counts
 * stored in the records can disagree with what follows, so several tests patch a count and check
 * where the walk ends. Walks that continue rely on the position left by the call before, so the
 * order of calls in a test matters.
 */
#include "support/stave_stream_fixture.h"
#include "store/chord_cursor.h"
#include "store/chord_group.h"
#include "store/records/span_records.h"
#include "store/stem_cursor.h"
#include "store/tagged_cursors.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{


// Replaces whatever notes the plan starts with by the given number of default ones; 0 makes a
// rest.
StemPlan stemWith(std::uint8_t direction, int notes)
{
    StemPlan stem;
    stem.direction = direction;
    stem.notes.assign(notes, NotePlan{});
    return stem;
}

} // namespace

// The clef behind the chord shows that measuring ends at the first record outside the group. The
// expected sum is 216 bytes, and the writer's own offsets must agree with it.
TEST(ChordGroup, TheSizeCountsEveryRecordOfTheGroupAndNoMore)
{
    OneStave s;
    StemPlan beamed = stemWith(kStemUp, 2);
    beamed.attachments = {OT_BEAM};
    beamed.notes[1].tieStart = true;
    const int chord = s.writer.Chord(100, {beamed, stemWith(kStemDown, 1)});
    const int after = s.writer.Record(OT_CLEF);
    const std::uint8_t* stream = GetObjectStream(s.score.context, 0);
    const int available = s.stave()->m_nLastObject - chord;
    // vrte, stem, beam, two notes with a tie after the second, stem, note.
    EXPECT_EQ(GetChordSize(stream + chord, available), 24 + 36 + 24 + 18 + 18 + 42 + 36 + 18);
    EXPECT_EQ(after - chord, 24 + 36 + 24 + 18 + 18 + 42 + 36 + 18);
    EXPECT_EQ(GetChordSize(stream + after, available), 18) << "any other record: its own size";
    EXPECT_EQ(StemGroupSize(stream + chord, available), 0) << "no stem";
    EXPECT_EQ(NoteSizeWithTies(stream + chord, available), 0) << "no note";
    // With 60 bytes given, the chord (24) and stem (36) fit exactly. The 24-byte beam would end at
    // 84, so it is left out.
    EXPECT_EQ(GetChordSize(stream + chord, 24 + 36), 24 + 36)
        << "a record that would reach past the bytes given is not counted";
}

// A stem's size depends on whether its note count is zero, not on the exact number. A count of 1
// with three notes behind it still takes in all three.
TEST(ChordGroup, AStemGroupTakesItsAttachmentsThenItsNotesEachWithItsTies)
{
    struct Case {
        const char* what;
        int noteCount;
        std::vector<int> after; // the records after the stem, in order
        int size;
    };
    // In the second row the sum is 252 and leaves out the closing clef. In the fifth, the tie (42)
    // is taken as lying before the missing note, and the next stem ends the group at 78.
    const Case cases[] = {
        {"a rest: its attachments only", 0, {OT_TUPL, OT_NOTE}, 36 + 30},
        {"attachments, then notes each with its ties, up to a record of another kind", 2,
         {OT_BEAM, OT_TUPL, OT_NOTE, OT_TIEB, OT_TIE_END, OT_NOTE, OT_TIEB, OT_CLEF},
         36 + 24 + 30 + 18 + 42 + 42 + 18 + 42},
        {"every note that follows, whatever the count", 1, {OT_NOTE, OT_NOTE, OT_NOTE},
         36 + 3 * 18},
        {"a record before the first note is passed over", 1, {OT_CLEF, OT_NOTE, OT_NOTE},
         36 + 18 + 2 * 18},
        {"notes missing: the group ends at the next stem", 1, {OT_TIEB, OT_STEM, OT_NOTE}, 36 + 42},
        {"notes missing: the group ends at a chord", 1, {OT_VRTE, OT_NOTE}, 36},
    };
    for (const Case& c : cases) {
        OneStave s;
        const int stem = s.writer.Record(OT_STEM);
        // The low nibble of the shape byte holds the direction and the high nibble the note count,
        // so the count can be set without matching notes.
        reinterpret_cast<StemRecord*>(s.writer.At(stem))->m_bShape =
            static_cast<std::uint8_t>(kStemUp | c.noteCount << 4);
        for (const int type : c.after)
            s.writer.Record(type);
        const std::uint8_t* stream = GetObjectStream(s.score.context, 0);
        const int available = s.stave()->m_nLastObject - stem;
        EXPECT_EQ(StemGroupSize(stream + stem, available), c.size) << c.what;
    }
}

TEST(ChordCursor, NextStemWalksTheStemsAndKeepsThePosition)
{
    OneStave s;
    const int chord = s.writer.Chord(100, {stemWith(kStemUp, 1), stemWith(kStemDown, 2)});
    CChordCursor cursor(&s.host, 0, chord);
    EXPECT_EQ(cursor.NextStem(0), chord + 24);
    // 0 starts at the first stem and 0x7FFF asks for the one after the last result. The second
    // stem lies behind the first stem (36) and its single note (18).
    EXPECT_EQ(cursor.NextStem(0x7FFF), chord + 24 + 36 + 18);
    EXPECT_EQ(cursor.NextStem(0x7FFF), -1);
    // The walk keeps its own place, so the cursor still stands on the chord after the last stem
    // was reached.
    EXPECT_EQ(cursor.GetPos(), chord);
    EXPECT_NE(cursor.GetFirstStem(), nullptr);
    EXPECT_EQ(cursor.GetStemOffset(), chord + 24);
    EXPECT_NE(cursor.GetNextStem(), nullptr);
    EXPECT_EQ(cursor.GetNextStem(), nullptr);
}

TEST(ChordCursor, AStemCountLargerThanTheGroupStopsAtTheGroupsEnd)
{
    OneStave s;
    const int chord = s.writer.Chord(100, {stemWith(kStemUp, 1)});
    s.writer.Chord(200, {stemWith(kStemUp, 1)});
    // Byte 16 of the chord record is its stem count. It now claims three stems where one was
    // written, and the next chord's stem lies within reach of a walk that trusts the count alone.
    s.writer.At(chord)[16] = 3;
    CChordCursor cursor(&s.host, 0, chord);
    EXPECT_EQ(cursor.NextStem(0), chord + 24);
    EXPECT_EQ(cursor.NextStem(0x7FFF), -1) << "the next chord's stem is not this chord's";
}

TEST(ChordCursor, DeleteChordRemovesTheWholeGroupAndOtherRecordsAlone)
{
    OneStave s;
    const int chord = s.writer.Chord(100, {stemWith(kStemUp, 3), stemWith(kStemDown, 3)});
    const int text = s.writer.Record(OT_TEXT);
    const int used = s.stave()->m_nUsed;
    CChordCursor cursor(&s.host, 0, chord);
    EXPECT_EQ(cursor.DeleteChord(), 1);
    // The chord record (24) and two stems of 36 bytes with three notes of 18 each add up to 204
    // bytes.
    EXPECT_EQ(s.stave()->m_nUsed, used - (24 + 2 * (36 + 3 * 18)));
    EXPECT_TRUE(HasTag(GetObjectStream(s.score.context, 0) + chord, "text"));
    // The text moved up by the 204 deleted bytes to where the chord had been. As it is no chord,
    // deleting at it takes only its own 20 bytes.
    CChordCursor other(&s.host, 0, text - (24 + 2 * (36 + 3 * 18)));
    EXPECT_EQ(other.DeleteChord(), 1);
    EXPECT_EQ(s.stave()->m_nUsed, used - (24 + 2 * (36 + 3 * 18)) - 20);
}

TEST(ChordCursor, ChordWideStemOperations)
{
    OneStave s;
    StemPlan up = stemWith(kStemUp, 1);
    up.box = {100, 0, 110, 30};
    StemPlan down = stemWith(kStemDown, 1);
    down.box = {104, 20, 114, 50};
    const int chord = s.writer.Chord(100, {up, down});
    CChordCursor cursor(&s.host, 0, chord);

    LRect rect;
    // The result is the union of both stem boxes: left and top come from the up stem, right and
    // bottom from the down stem.
    EXPECT_EQ(cursor.GetStemsRect(rect), 1);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 114);
    EXPECT_EQ(rect.bottom, 50);

    cursor.ShiftBy(5);
    cursor.GetStemsRect(rect);
    EXPECT_EQ(rect.left, 105);
    LRect own;
    cursor.GetBounds(own);
    // The chord record's own box has to move along with its stems, not only the union of the stem
    // boxes.
    EXPECT_EQ(own.left, 105);

    cursor.SelectStems();
    EXPECT_EQ(s.writer.At(chord + 24)[5] & kObjSelected, kObjSelected);
    EXPECT_EQ(s.writer.At(chord + 24 + 36)[5] & kObjSelected, 0) << "notes stay unselected";

    // The return value is the state before the call, so hiding gives 0 and showing again gives 1.
    EXPECT_EQ(cursor.SetHiddenAll(1), 0);
    EXPECT_EQ(cursor.SetHiddenAll(0), 1);

    // A chord record on its own at the end of the stream, with no stem behind it, to cover the
    // empty case of both calls.
    const int rest = s.writer.Record(OT_VRTE, {300, 0, 310, 40});
    CChordCursor empty(&s.host, 0, rest);
    EXPECT_EQ(empty.SetHiddenAll(1), -1) << "no stem";
    empty.GetStemsRect(rect);
    EXPECT_EQ(rect.left, 300) << "a chord without stems gives its own box";
}

TEST(ChordCursor, PrevChordMovesToTheLastChordBefore)
{
    OneStave s;
    const int first = s.writer.Chord(100, {stemWith(kStemUp, 1)});
    const int second = s.writer.Chord(200, {stemWith(kStemUp, 1)});
    CChordCursor cursor(&s.host, 0, second);
    EXPECT_EQ(cursor.PrevChord(), first);
    // A failed search leaves the cursor where it was, so a loop over this call must compare
    // positions to notice that it reached the first chord.
    EXPECT_EQ(cursor.PrevChord(), first) << "stays when there is none";
}

// The offset given is that of the second note, so the constructor has to go back over a note to
// reach the stem.
TEST(StemCursor, BuiltOnANoteItStandsOnTheNotesStem)
{
    OneStave s;
    const int chord = s.writer.Chord(100, {stemWith(kStemUp, 2)});
    CStemCursor cursor(&s.host, 0, chord + 24 + 36 + 18);
    EXPECT_EQ(cursor.GetPos(), chord + 24);
}

TEST(StemCursor, NotesAreWalkedUpToTheNoteCount)
{
    OneStave s;
    StemPlan stem = stemWith(kStemUp, 2);
    stem.attachments = {OT_BEAM};
    stem.notes[0].tieStart = true;
    const int chord = s.writer.Chord(100, {stem});
    CStemCursor cursor(&s.host, 0, chord + 24);
    // The beam record (24) between stem and notes is skipped.
    EXPECT_EQ(cursor.NextNote(0), s.writer.At(chord + 24 + 36 + 24));
    // The first note has a tie of 42 bytes behind it, which is stepped over rather than returned
    // as a note.
    EXPECT_EQ(cursor.NextNote(0x7FFF), s.writer.At(chord + 24 + 36 + 24 + 18 + 42));
    EXPECT_EQ(cursor.NextNote(0x7FFF), nullptr);
    // The first cursor has finished its walk, so a new one is needed to show that the call without
    // an argument begins at the first note.
    CStemCursor fresh(&s.host, 0, chord + 24);
    EXPECT_NE(fresh.NextNote(), nullptr) << "starts by itself";
}

// The walk the layout makes with the stave looked up once gives the notes
// NextNote gives, wherever the note count and the records disagree.
TEST(StemCursor, VisitNotesGivesTheNotesOfNextNotesWalk)
{
    struct Case {
        const char* name;
        int notes;   // notes written under the first stem
        int count;   // the first stem's note count, -1 as written
        int visited; // notes the walk gives
    };
    // The second stem's note is the trap in the row with count 5: two notes are given and the walk
    // must not run on into the next stem. A count of 1 hides two notes that are there.
    const Case cases[] = {
        {"two notes", 2, -1, 2},
        {"a count above the notes stops at the next stem", 2, 5, 2},
        {"a count below the notes", 3, 1, 1},
        {"no count", 2, 0, 0},
    };
    for (const Case& c : cases) {
        OneStave s;
        StemPlan first = stemWith(kStemUp, c.notes);
        first.attachments = {OT_BEAM};
        first.notes[0].tieStart = true;
        const int chord = s.writer.Chord(100, {first, stemWith(kStemDown, 1)});
        const int stem = chord + 24;
        if (c.count >= 0) {
            std::uint8_t& shape = s.writer.At(stem)[18];
            // Changes only the count in the high nibble. The direction in the low nibble must stay
            // as written.
            shape = static_cast<std::uint8_t>((shape & 0x0F) | (c.count << 4));
        }
        CStemCursor walker(&s.host, 0, stem);
        std::vector<const std::uint8_t*> walked;
        for (const std::uint8_t* note = walker.NextNote(0); note != nullptr;
             note = walker.NextNote(0x7FFF))
            walked.push_back(note);
        const CStemCursor cursor(&s.host, 0, stem);
        std::vector<const std::uint8_t*> visited;
        cursor.VisitNotes([&visited](const std::uint8_t* note) { visited.push_back(note); });
        // Compares addresses, which is valid because nothing changes the stream between the two
        // walks.
        EXPECT_EQ(visited, walked) << c.name;
        EXPECT_EQ(static_cast<int>(visited.size()), c.visited) << c.name;
    }
}

TEST(StemCursor, HidingTwiceWithToggleRestoresEveryBit)
{
    OneStave s;
    const int chord = s.writer.Chord(100, {stemWith(kStemUp, 3)});
    // One note is hidden beforehand, so that inverting each record's bit can be told apart from
    // setting them all to one state.
    s.writer.At(chord + 24 + 36 + 18)[5] |= kObjHidden;
    CStemCursor cursor(&s.host, 0, chord + 24);
    // The value 2 toggles. The return is the stem's state before the call, 0 here and 1 on the
    // second call, while the second note goes from hidden to shown and back.
    EXPECT_EQ(cursor.SetHiddenWithNotes(2), 0);
    EXPECT_EQ(s.writer.At(chord + 24 + 36 + 18)[5] & kObjHidden, 0);
    EXPECT_EQ(cursor.SetHiddenWithNotes(2), 1);
    EXPECT_EQ(s.writer.At(chord + 24)[5] & kObjHidden, 0);
    EXPECT_EQ(s.writer.At(chord + 24 + 36)[5] & kObjHidden, 0);
    EXPECT_EQ(s.writer.At(chord + 24 + 36 + 18)[5] & kObjHidden, kObjHidden);
}

TEST(StemCursor, FlipStem)
{
    struct Row {
        const char* name;
        std::uint8_t direction;
        int flag;
        int result;
        std::uint8_t shape;
        std::uint8_t beamSide;
        std::uint8_t head;
    };
    // Flipping also moves the note head's placement from 0x80 to 0x40. Without a direction there
    // is nothing to flip: the call gives 0 and leaves shape, beam side and head as they were.
    const Row rows[] = {
        {"up, keeping the beam side", kStemUp, 0x100, 1, kStemDown, 0, 0x40},
        {"down, with the beam side", kStemDown, 1, 1, kStemUp, 0x08, 0x40},
        {"no direction", 0, 1, 0, 0, 0, 0x80},
    };
    for (const Row& row : rows) {
        OneStave s;
        NotePlan head;
        head.placement = 0x80;
        StemPlan stem = stemWith(row.direction, 1);
        stem.notes = {head};
        const int chord = s.writer.Chord(100, {stem});
        CStemCursor cursor(&s.host, 0, chord + 24);
        EXPECT_EQ(cursor.FlipStem(row.flag), row.result) << row.name;
        EXPECT_EQ(s.writer.At(chord + 24)[18] & 0x0F, row.shape) << row.name;
        // Byte 29 receives 0x08 only in the row called with flag 1; with 0x100 it stays 0 although
        // the stem turns.
        EXPECT_EQ(s.writer.At(chord + 24)[29], row.beamSide) << row.name;
        EXPECT_EQ(s.writer.At(chord + 24 + 36)[10], row.head) << row.name;
    }
}

// A single-note chord needs exactly one note and must not be a grace chord; a rest has no note and
// does not count either.
TEST(StemCursor, SingleNoteChords)
{
    struct Row {
        const char* name;
        int notes;
        bool grace;
        bool single;
    };
    const Row rows[] = {{"one note", 1, false, true},
                        {"two notes", 2, false, false},
                        {"rest", 0, false, false},
                        {"grace note", 1, true, false}};
    for (const Row& row : rows) {
        OneStave s;
        const int chord = s.writer.Chord(100, {stemWith(kStemUp, row.notes)}, row.grace);
        CStemCursor cursor(&s.host, 0, chord + 24);
        EXPECT_EQ(cursor.IsSingleNoteChord(), row.single) << row.name;
        // From a stem the search backward ends at the chord record that owns it, 24 bytes before.
        EXPECT_EQ(cursor.FindPrevChord(), chord) << row.name;
    }
}

// The beam continuation on the second stem is linked to its start only by the id. The tests
// therefore change that id to break the link.
TEST(StemCursor, FindTagOrPartTracesABeamContinuationToItsStart)
{
    OneStave s;
    StemPlan first = stemWith(kStemUp, 1);
    first.attachments = {OT_BEAM};
    StemPlan second = stemWith(kStemUp, 1);
    second.attachments = {OT_BEAM_PART};
    const int a = s.writer.Chord(100, {first});
    const int b = s.writer.Chord(200, {second});
    const int beam = a + 24 + 36;
    reinterpret_cast<BeamRecord*>(s.writer.At(beam))->m_nId = 7;
    const int part = b + 24 + 36;
    reinterpret_cast<BeamPartRecord*>(s.writer.At(part))->m_nId = 7;

    CStemCursor cursor(&s.host, 0, b + 24);
    EXPECT_EQ(cursor.FindTagOrPart(ObjTag("beam"), false, true), beam);
    // With the second argument true the continuation found at the stem is itself the answer; with
    // false it is followed back to the start.
    EXPECT_EQ(cursor.FindTagOrPart(ObjTag("beam"), true, true), part);
    EXPECT_EQ(cursor.GetPos(), b + 24);
    reinterpret_cast<BeamPartRecord*>(s.writer.At(part))->m_nId = 8;
    EXPECT_EQ(cursor.FindTagOrPart(ObjTag("beam"), false, true), -1) << "strict: no start";
    // Without the strict flag a continuation whose start cannot be found is returned itself
    // instead of -1.
    EXPECT_EQ(cursor.FindTagOrPart(ObjTag("beam"), false, false), part);
    CStemCursor plain(&s.host, 0, a + 24);
    EXPECT_EQ(plain.FindTagOrPart(ObjTag("tupl"), false, true), -1) << "gives up at the next stem";
}

TEST(TaggedCursors, SetRatioWritesTheStartAndItsOwnGroupOnly)
{
    OneStave s;
    const int start = s.writer.Record(OT_TUPL);
    reinterpret_cast<TupletRecord*>(s.writer.At(start))->m_nId = 4;
    const int own = s.writer.Record(OT_TUPL_PART);
    reinterpret_cast<TupletPartRecord*>(s.writer.At(own))->m_nId = 4;
    // Same kind of record right behind the group's own part, but with id 5. Its ratio bytes must
    // stay 0.
    const int foreign = s.writer.Record(OT_TUPL_PART);
    reinterpret_cast<TupletPartRecord*>(s.writer.At(foreign))->m_nId = 5;
    CTupletCursor cursor(&s.host, 0, start);
    cursor.SetRatio(3, 2);
    // The ratio is kept at bytes 24 and 25 of the start record but at 12 and 13 of the shorter
    // part record, so both layouts are checked.
    EXPECT_EQ(s.writer.At(start)[24], 3);
    EXPECT_EQ(s.writer.At(start)[25], 2);
    EXPECT_EQ(s.writer.At(own)[12], 3);
    EXPECT_EQ(s.writer.At(own)[13], 2);
    EXPECT_EQ(s.writer.At(foreign)[12], 0);
    EXPECT_EQ(cursor.GetPos(), start);
}

TEST(TaggedCursors, FindEndPartMatchesTheGroupId)
{
    OneStave s;
    const int slur = s.writer.Record(OT_SLUR);
    reinterpret_cast<CurveRecord*>(s.writer.At(slur))->m_wId = 9;
    // An end with another id stands nearer than the right one, so a search that takes the first
    // slur end would fail here.
    const int other = s.writer.Record(OT_SLUR_END);
    reinterpret_cast<CurveRecord*>(s.writer.At(other))->m_wId = 8;
    const int end = s.writer.Record(OT_SLUR_END);
    reinterpret_cast<CurveRecord*>(s.writer.At(end))->m_wId = 9;
    const int cres = s.writer.Record(OT_CRES);
    reinterpret_cast<ExtenderLineRecord*>(s.writer.At(cres))->m_wId = 2;
    const int cresEnd = s.writer.Record(OT_CRES_PART);
    reinterpret_cast<ExtenderPartRecord*>(s.writer.At(cresEnd))->m_wId = 2;

    CSlurCursor cursor(&s.host, 0, slur);
    EXPECT_EQ(cursor.FindEndPart(), end);
    EXPECT_EQ(cursor.GetPos(), slur);
    CCrescLineCursor line(&s.host, 0, cres);
    EXPECT_EQ(line.FindEndPart(), cresEnd);
    CClefCursor clef(&s.host, 0, slur);
    EXPECT_EQ(clef.FindEndPart(), -1) << "no two-part symbol";

    cursor.SetShape(3, 0);
    // The low bits hold the shape 3. The second argument drives the top bit the other way round: 0
    // sets it, giving 0x83, and 1 clears it again.
    EXPECT_EQ(s.writer.At(slur)[19], 0x83);
    cursor.SetShape(3, 1);
    EXPECT_EQ(s.writer.At(slur)[19], 0x03);
}

// The cursors are built without a stave, so size and tag must come from the class itself and agree
// with the type table. A cursor made by `CreateNew` has to be of the same kind.
TEST(TaggedCursors, EachTaggedCursorHandlesWholeRecordsOfItsKind)
{
    OneStave s;
    struct Row {
        std::unique_ptr<CObjCursor> cursor;
        int type;
    };
    Row rows[] = {{std::make_unique<CClefCursor>(), OT_CLEF},
                  {std::make_unique<CTempoTextCursor>(), OT_TEMP},
                  {std::make_unique<CDynamicsCursor>(), OT_DYNS},
                  {std::make_unique<CTrillCursor>(), OT_TRIL},
                  {std::make_unique<CHairpinCursor>(), OT_DYNA},
                  {std::make_unique<CSlurCursor>(), OT_SLUR},
                  {std::make_unique<CRitLineEndCursor>(), OT_RITT_PART},
                  {std::make_unique<CTupletCursor>(), OT_TUPL},
                  {std::make_unique<CPedalMarkCursor>(), OT_PEDL},
                  {std::make_unique<CBreathCursor>(), OT_BRTH},
                  {std::make_unique<CTempoMarkCursor>(), OT_TEMK},
                  {std::make_unique<CArpeggioCursor>(), OT_ARPG},
                  {std::make_unique<CChordDiagramCursor>(), OT_GUCH}};
    for (const Row& row : rows) {
        const char* tag = g_VovObjTypes[row.type].m_szTag;
        EXPECT_EQ(row.cursor->GetSize(), g_VovObjTypes[row.type].m_bSize) << tag;
        EXPECT_EQ(row.cursor->GetTag(), TagOfRecord(tag)) << tag;
        EXPECT_EQ(row.cursor->CreateNew()->GetTag(), row.cursor->GetTag()) << tag;
    }
    // Position -1 stands on no record. `Insert` makes the record and returns its offset, which is
    // checked before it is used to read the stream.
    CDynamicsCursor dynamics(&s.host, 0, -1);
    const int offset = dynamics.Insert({200, 210, 210, 220}, 5);
    ASSERT_GT(offset, 0);
    EXPECT_TRUE(HasTag(s.writer.At(offset), "dyns"));
    EXPECT_EQ(s.writer.At(offset)[16], 5);
}
