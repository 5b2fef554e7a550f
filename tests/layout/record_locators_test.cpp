// Record locators and small record edits: ties near their note, the side a
// curve bends to, measure ranges of marked records, lyric lines, stem
// directions of new notes, and the accidentals of trills and ornaments.

#include "layout/record_locators.h"
#include "record_words.h"
#include "recording_layout_seams.h"
#include "store/formatted_text.h"
#include "store/chord_cursor.h"
#include "store/obj_cursor.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/stem_walks.h"
#include "store/text_cursor.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

// With these plans a chord record takes 24 bytes, a stem 36 and a note 18, so the first note lies
// at chord + 60 and the second at chord + 78.
TEST(ChordParts, TheChordStemAndNoteBeforeAnOffset)
{
    OneStave s;
    StemPlan two;
    two.notes = {NotePlan{130}, NotePlan{134}};
    const int chord = s.writer.Chord(100, {two});
    const int barline = s.writer.Barline(200);
    int c;
    int stem;
    int note;
    EXPECT_EQ(LocateChordParts(s.host, 0, chord + 24 + 36 + 18, c, stem, note), chord + 78);
    EXPECT_EQ(c, chord);
    EXPECT_EQ(stem, chord + 24);
    EXPECT_EQ(note, chord + 78);
    EXPECT_EQ(LocateChordParts(s.host, 0, barline, c, stem, note), barline);
    EXPECT_EQ(note, chord + 78) << "a barline clears nothing";
    EXPECT_LT(LocateChordParts(s.host, 0, 30000, c, stem, note), 0) << "the end of the stream";

    EXPECT_EQ(FindFirstNoteOfChord(s.host, 0, chord, stem, note), chord + 60);
    EXPECT_EQ(stem, chord + 24);
    // The failures differ: a record that is no chord gives -1, while a chord whose stem has no
    // notes gives 0. A caller therefore has to test for a positive offset.
    EXPECT_EQ(FindFirstNoteOfChord(s.host, 0, barline, stem, note), -1);
    const int rest = s.writer.Chord(300, {StemPlan{kStemUp, 0, {}, {0, 0, 0, 0}, {}, 4}});
    EXPECT_EQ(FindFirstNoteOfChord(s.host, 0, rest, stem, note), 0) << "a rest has no note";
    EXPECT_EQ(SetChordCursorAt(s.host, 0, chord + 60), chord + 60);
    EXPECT_EQ(GetCurrentStem(s.score.context, 0), chord + 24);
}

// The limit is inclusive: a tie start at 60 bytes is found and one at 62 is not. The offset must
// also name a note, and the tie must be of the kind asked for, or the result is -1.
TEST(TieOfNote, OnlyATieWithinSixtyBytesOfItsNote)
{
    struct Row {
        const char* name;
        std::vector<int> between; // records between the note and the tie
        bool found;
    };
    const Row rows[] = {
        {"right after the note", {}, true},
        {"60 bytes after the note", {OT_ARPG, OT_DYNS}, true},
        {"62 bytes after the note", {OT_TEMP, OT_TEMP}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OneStave s;
        const int note = s.writer.Chord(100, {StemPlan{}}) + 60;
        for (int type : row.between)
            s.writer.Record(type);
        const int tie = s.writer.Record(OT_TIEB);
        EXPECT_EQ(FindTieOfNote(s.host, 0, note, true), row.found ? tie : -1);
        EXPECT_EQ(FindTieOfNote(s.host, 0, note, false), -1) << "no tie end";
        EXPECT_EQ(FindTieOfNote(s.host, 0, tie, true), -1) << "not a note";
    }
}

// 0 means that the curve bends above the line through its ends, 1 below. y grows downwards, so the
// smaller y is the higher point.
TEST(SlurSide, ControlPointsAgainstTheIntegerChordLine)
{
    struct Row {
        const char* name;
        int points[8]; // P0, P1, P2, P3
        int side;
    };
    // With a level line at y 100, P1 at 90 is 10 above and P2 at 130 is 30 below, so the side is
    // 1; 70 and 110 give 30 above against 10 below, so 0. At 80 and 120 both are 20 away, and P1,
    // above, decides. Ends that share x 50 leave no width to divide by, and the expected 1 fits a
    // level line through P0.
    const Row rows[] = {
        {"both above", {0, 100, 20, 80, 80, 80, 100, 100}, 0},
        {"both below", {0, 100, 20, 120, 80, 120, 100, 100}, 1},
        // The real line through the ends would put P2 above; the truncated
        // slope 50 / 200 is 0, so the line is level through P0.
        {"a shallow slope counts as level", {0, 100, 50, 113, 150, 120, 200, 150}, 1},
        {"opposite sides: the farther point decides", {0, 100, 30, 90, 70, 130, 100, 100}, 1},
        {"opposite sides the other way", {0, 100, 30, 70, 70, 110, 100, 100}, 0},
        {"equal distances: P1 decides", {0, 100, 30, 80, 70, 120, 100, 100}, 0},
        {"ends one above the other", {50, 100, 20, 120, 80, 120, 50, 140}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OneStave s;
        const int slur = s.writer.Record(OT_SLUR);
        // The four points are eight 16-bit words, x before y, starting at byte 22 of the slur
        // record.
        for (int n = 0; n < 8; ++n)
            SetWord(s.writer, slur, 22 + 2 * n, row.points[n]);
        EXPECT_EQ(SlurSide(s.host, 0, slur), row.side);
    }
    OneStave s;
    EXPECT_EQ(SlurSide(s.host, 0, s.writer.Record(OT_TRIL)), -1);
}

// Without the entry flag the place gives the direction, and the button and the flip bit each
// reverse it: the low place goes from 0 to 1 with the button and back to 0 with both. With the
// entry flag set, place and flip bit drop out and the button's value is the result.
TEST(StemDirection, ANewNotesStemFromItsPlaceTheButtonAndTheFlipBit)
{
    PlacedStave s;
    CStaffMetrics m = StaffMetricsOf(s.score.context, 0, nullptr);
    const int middle = 200 + 20; // the middle line, code 132
    const int low = 200 + 35;    // below it
    EXPECT_EQ(IsStemDownAt(m, middle, false, 0), 1);
    EXPECT_EQ(IsStemDownAt(m, low, false, 0), 0);
    EXPECT_EQ(IsStemDownAt(m, low, true, 0), 1) << "the right button turns it";
    EXPECT_EQ(IsStemDownAt(m, low, true, 0x1), 0) << "and the flip bit back";
    m.m_bEntryFlag = 1;
    EXPECT_EQ(IsStemDownAt(m, low, false, 0x1), 0) << "the entry flag: the button alone";
    EXPECT_EQ(IsStemDownAt(m, middle, false, 0), 0);
    EXPECT_EQ(IsStemDownAt(m, middle, true, 0x1), 1);
}

// A range packs the last measure into the high 16 bits and the first into the low 16, so 3 << 16 |
// 2 means measures 2 to 3. Zero means that nothing is marked.
TEST(MeasureRanges, NothingMarkedIsZeroAndAMarkedSystemEndsABarEarly)
{
    PlacedStave s;
    s.writer.Chord(100, {StemPlan{}});
    const int bar2 = s.writer.Barline(200);
    SetWord(s.writer, bar2, 20, 2);
    const int chord = s.writer.Chord(300, {StemPlan{}});
    const int bar3 = s.writer.Barline(400);
    SetWord(s.writer, bar3, 20, -3); // a negative number counts by its value
    EXPECT_EQ(GetSelectedMeasureRange(s.host, 0), 0);
    EXPECT_EQ(GetStaffMeasureRange(s.host, 0), 0);

    s.writer.At(bar3)[5] |= kObjSelected;
    EXPECT_EQ(GetStaffMeasureRange(s.host, 0), 0) << "a barline only counts";
    s.writer.At(chord)[5] |= kObjSelected;
    EXPECT_EQ(GetStaffMeasureRange(s.host, 0), 2 << 16 | 2);
    // For the same marks the staff range is 2 to 2 and this one 2 to 3, so the two functions are
    // not interchangeable.
    EXPECT_EQ(GetSelectedMeasureRange(s.host, 0), 3 << 16 | 2);

    ScoreCursor* cursor = GetScoreCursor(s.score.context, 0);
    reinterpret_cast<std::uint8_t*>(cursor->m_pSystem)[0] |= kNodeSelected;
    EXPECT_EQ(GetSelectedMeasureRange(s.host, 0), 2 << 16 | 1)
        << "bars 1 to 3 of the marked system, the last lowered by one";
    EXPECT_EQ(GetStaveIndex(s.score.context, 0), 0) << "the row's cursor is put back";
}

TEST(LyricLines, TheMostLinesOfAnyChordAndAtLeastOne)
{
    OneStave s;
    s.writer.Barline(50);
    EXPECT_EQ(GetMaxLyricLines(s.host, 0), 1) << "a row without chords";
    const int chord = s.writer.Chord(100, {StemPlan{}});
    s.writer.Chord(200, {StemPlan{}});
    EXPECT_EQ(GetMaxLyricLines(s.host, 0), 1) << "chords without lyrics";
    CFormattedText text;
    text.SetLine(0, "la", 1);
    text.SetLine(2, "lo", 1);
    ASSERT_GT(CChordCursor(&s.host, 0, chord).SetLyric(text.GetText().c_str()), 0);
    EXPECT_EQ(GetMaxLyricLines(s.host, 0), 3);
}

TEST(TrillAccidental, BothRecordsTakeTheKindAndMidiIsRefreshed)
{
    struct Row {
        const char* name;
        int mode;
        int accidental;
        int kind;
    };
    // An unknown accidental code is not refused but becomes the plain kind 1, and mode 64 gives 1
    // even with a known code such as 128.
    const Row rows[] = {
        {"sharp", 16, 128, 2},
        {"flat", 16, 32, 4},
        {"natural", 16, 8, 6},
        {"unknown: plain", 16, 3, 1},
        {"delete by group: plain", 64, 128, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlacedStave s;
        RecordingMidiLink midi;
        const int start = s.writer.Record(OT_TRIL, {10, -30, 60, -10});
        const int end = s.writer.Record(OT_TRIL_END, {60, -30, 70, -10});
        SetWord(s.writer, start, 16, 4);
        SetWord(s.writer, end, 16, 4);
        // Only the low three bits hold the kind, so natural turns 0xF8 | 2 into 0xF8 | 6. The
        // sharp row already has its kind and must still be reported and refreshed once.
        s.writer.At(start)[18] = 0xF8 | 2;
        // Success returns both offsets in one int, the end record in the high 16 bits and the
        // start in the low.
        EXPECT_EQ(SetTrillAccidental(s.host, row.mode, row.accidental, {130, 180}),
                  end << 16 | start);
        EXPECT_EQ(s.writer.At(start)[18], 0xF8 | row.kind) << "the upper bits are kept";
        EXPECT_EQ(s.writer.At(end)[18], s.writer.At(start)[18]);
        EXPECT_EQ(midi.m_aRefreshedFrom.size(), 1u);
    }
    PlacedStave s;
    const int lone = s.writer.Record(OT_TRIL, {10, -30, 60, -10});
    SetWord(s.writer, lone, 16, 4);
    s.writer.At(lone)[18] = 1;
    // The pair is changed together or not at all: without an end record the start keeps its kind
    // 1.
    EXPECT_EQ(SetTrillAccidental(s.host, 16, 128, {130, 180}), -1) << "no end record";
    EXPECT_EQ(s.writer.At(lone)[18], 1);
    EXPECT_EQ(SetTrillAccidental(s.host, 16, 128, {900, 180}), -1) << "no trill there";
}

// The stem's bytes store a sharp as 2, a flat as 4 and a natural as 8. A trill stores a natural as
// 6, so the values cannot be shared between the two.
TEST(OrnamentAccidental, TheStemNearestThePointTakesIt)
{
    PlacedStave s;
    StemPlan upper;
    upper.box = {100, 0, 110, 10};
    StemPlan lower;
    lower.box = {100, 30, 110, 40};
    const int chord = s.writer.Chord(100, {upper, lower});
    const int first = chord + 24;
    const int second = first + 36 + 18;
    s.writer.At(first)[22] = 0xC0;                  // mordent
    s.writer.At(second)[24] = 0x80 | 0x02;          // turn with a sharp
    s.writer.At(second)[22] = 0xC0;                 // and a mordent after it
    // The stave's top is at page y 200, so 236 is 36 down, inside the lower stem's box of 30 to
    // 40, and 202 is inside the upper one's 0 to 10.
    EXPECT_EQ(SetOrnamentAccidental(s.host, 16, 32, {205, 236}), second);
    EXPECT_EQ(s.writer.At(second)[24], 0x80 | 0x04) << "the turn comes first";
    EXPECT_EQ(s.writer.At(second)[22], 0xC0);
    EXPECT_EQ(SetOrnamentAccidental(s.host, 16, 8, {205, 202}), first);
    EXPECT_EQ(s.writer.At(first)[22], 0xC0 | 0x08);
    EXPECT_EQ(SetOrnamentAccidental(s.host, 64, 8, {205, 202}), first);
    EXPECT_EQ(s.writer.At(first)[22], 0xC0) << "delete by group clears it";
    EXPECT_EQ(SetOrnamentAccidental(s.host, 16, 8, {1900, 202}), -1);
    // The nearest stem without an ornament takes nothing and says so.
    s.writer.At(first)[22] = 0;
    EXPECT_EQ(SetOrnamentAccidental(s.host, 16, 8, {205, 202}), -1);
    EXPECT_EQ(s.writer.At(first)[22], 0);
}

TEST(MarkingValue, BothPartsOfTheMarkingTakeIt)
{
    PlacedStave s;
    const int start = s.writer.Record(OT_TIEB, {10, 0, 60, 10});
    const int end = s.writer.Record(OT_TIE_END, {60, 0, 70, 10});
    SetWord(s.writer, start, 16, 9);
    SetWord(s.writer, end, 16, 9);
    // Only the start's offset is passed; the call finds the end itself and writes the same 321 to
    // its word at byte 20.
    EXPECT_EQ(SetMarkingValue(s.host, start, OT_TIEB, 321), 1);
    EXPECT_EQ(WordAt(s.writer, start, 20), 321);
    EXPECT_EQ(WordAt(s.writer, end, 20), 321);
    EXPECT_EQ(SetMarkingValue(s.host, start, OT_SLUR, 5), 0) << "no slur starts there";
}

TEST(SelectedTexts, MarkedTextsAndTextsUnderMarkedNodesTakeTheStyle)
{
    OneStave s;
    EXPECT_EQ(ApplyStyleToSelectedTexts(s.host, 1, true), 0);
    const int text = s.writer.Record(OT_TEXT);
    CTextCursor cursor(&s.host, 0, text);
    ASSERT_GT(cursor.SetText("Allegro"), 0);
    EXPECT_EQ(ApplyStyleToSelectedTexts(s.host, 1, false), 0) << "nothing marked";
    s.writer.At(text)[5] |= kObjSelected;
    const int before = cursor.GetTextAttr(false);
    EXPECT_EQ(ApplyStyleToSelectedTexts(s.host, 1, true), 1);
    EXPECT_EQ(cursor.GetTextAttr(false), before) << "only asked";
    EXPECT_EQ(ApplyStyleToSelectedTexts(s.host, 1, false), 1);
    EXPECT_EQ(cursor.GetTextAttr(false), 1);
    // The result tells that a marked text was found, not that it changed: 1 comes back although
    // the text keeps style 1.
    EXPECT_EQ(ApplyStyleToSelectedTexts(s.host, 99, false), 1) << "a style the score lacks";
    EXPECT_EQ(cursor.GetTextAttr(false), 1);

    // An unmarked text under a marked stave.
    s.writer.At(text)[5] &= static_cast<std::uint8_t>(~kObjSelected);
    EXPECT_EQ(ApplyStyleToSelectedTexts(s.host, 2, true), 0);
    // The stave's mark alone is enough, as the text's own mark was cleared and the query just
    // above gave 0.
    s.stave()->m_abKept[0] |= kNodeSelected;
    EXPECT_EQ(ApplyStyleToSelectedTexts(s.host, 2, false), 1);
    EXPECT_EQ(cursor.GetTextAttr(false), 2);
}

TEST(PickChordPart, TheCursorsStayOnTheirRows)
{
    OneStave s;
    // Declared after the stave, the seams are destroyed first, so the previous ones are back
    // before the stave goes.
    RecordingLayoutSeams seams;
    const int chord = s.writer.Chord(100, {StemPlan{}});
    ASSERT_EQ(GoToObject(s.score.context, 0, chord), chord);
    EXPECT_LT(PickChordPart(s.host, {100, 10}, 0), 0);
    EXPECT_EQ(GetObjectOffset(s.score.context, 0), chord);
}

TEST(FindTextAt, TheTextUnderAPagePoint)
{
    PlacedStave s;
    // Negative y lies above the stave's top at page y 200: 170 becomes -30, inside -40 to -20,
    // while 230 becomes 30 and misses.
    const int text = s.writer.Record(OT_TEXT, {50, -40, 150, -20});
    CObjCursor cursor(&s.host, 0, -1);
    EXPECT_EQ(FindTextAt(cursor, {200, 170}), text);
    EXPECT_EQ(FindTextAt(cursor, {200, 230}), -1);
}

TEST(TiePartner, TheNoteAtTheStartOfTheNextSystem)
{
    struct Row {
        const char* name;
        std::vector<StemPlan> chord; // the first chord of the next system
        int found;
    };
    StemPlan same;
    same.notes = {NotePlan{132}};
    StemPlan otherVoice = same;
    otherVoice.voice = 1;
    StemPlan otherPlace;
    otherPlace.notes = {NotePlan{128}};
    // The place decides and not the voice: voice 1 at 132 is accepted for a tied note of voice 0,
    // while a note at 128 is not.
    const Row rows[] = {
        {"same voice, same place", {same}, 1},
        {"another voice at the place", {otherVoice}, 1},
        {"nothing at the place", {otherPlace}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score(ScoreShape{1, 1, 2, 1});
        TestScoreHost host(score);
        GiveStaffTables(score, 1);
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
        StaveWriter next(score.context, 0);
        const int chord = next.Chord(100, row.chord);
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        StaveWriter own(score.context, 0);
        const int tied = own.Chord(2000, {same}) + 60;

        StemWalk note;
        note.m_nNote = tied;
        note.m_nNotePos = 132;
        note.m_nVoice = 0;
        StemWalk candidate;
        int counts[4] = {0, 0, 0, 0};
        EXPECT_EQ(FindTiePartnerInNextSystem(host, note, candidate, counts, false), row.found);
        // The expected result doubles as the system index: a hit leaves cursor 0 on system 1, a
        // miss on system 0. A caller that needs its old place after a hit has to go back itself.
        EXPECT_EQ(GetSystemIndex(score.context, 0), row.found) << "cursor 0 on the partner, or back";
        if (row.found != 0) {
            EXPECT_EQ(candidate.m_nChord, chord);
        }
    }
}
