// Stems, chords and heads deleted, stems changed and notes moved: what goes
// with them (ties on both sides of a system break, a slur left empty), what
// stays, and the undo kind of the delete tool.

#include "editops/note_changes.h"
#include "editops/note_deletion.h"
#include "editops/note_entry_fixture.h"
#include "editops/time_signatures.h"
#include "store/note_heads.h"
#include "store/object_stream.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{


// The page point in the middle of the head at `note` of the stem at `stem`
// in cursor 0's stave, where the stem layout draws it.
SPoint headCentre(NoteSystem& f, int stem, int note)
{
    // The glyph comes first because its width decides where the stem line runs, and HeadRect
    // places the head against that line.
    const CNoteHeads heads(f.context(), 0);
    const NoteGlyphs glyphs = heads.GlyphsOf(f.At(stem)[16], false);
    const int x0 = CNoteHeads::StemLineX(f.At(stem), heads.SizeOf(glyphs.m_nHead).cx);
    const LRect r = heads.HeadRect(f.At(note), x0, glyphs.m_nHead);
    const SRect* stave = GetStaveRect(f.context(), 0);
    // HeadRect answers relative to the stave, while the edit operations take page points, so the
    // stave's left and top are added after halving.
    return {static_cast<int>((r.left + r.right) / 2 + stave->left),
            static_cast<int>((r.top + r.bottom) / 2 + stave->top)};
}

// Writes the id low byte first, so 7 is stored as 07 00. Tie and slur records hold it at the same
// two bytes, and the halves of one tie or slur carry the same id.
void setTieId(std::uint8_t* record, int id)
{
    record[16] = static_cast<std::uint8_t>(id);
    record[17] = static_cast<std::uint8_t>(id >> 8);
}

} // namespace

// DeleteStemAt returns the chord's offset while the chord keeps a stem, 0 once the chord has gone
// as well, and -1 when it refuses. The tests below lean on the same three results.
TEST(NoteDeletion, AStemGoesAloneOrWithItsChord)
{
    NoteSystem f;
    const int lone = f.Writer().Chord(100, {NoteSystem::Plan(kStemUp, {132})});
    const int pair = f.Writer().Chord(200, {NoteSystem::Plan(kStemUp, {134}), NoteSystem::Plan(kStemDown, {128})});
    // The counter is set by hand to the three stems just written, one in the lone chord and two in
    // the pair, so that the two deletions can be seen to bring it down to 1.
    GetStaveHeader(f.context(), 0)->m_anVoiceStems[0] = 3;
    f.Select(0);
    // The down stem's box is 10..40: a point at y 35 lies only in it.
    EXPECT_EQ(DeleteStemAt(f.context(), {NoteSystem::kLeft + 205, 235}, 4, true, false, false),
              pair);
    EXPECT_EQ(f.StemCount(pair), 1);
    // The 128 head went with its down stem; 132 belongs to the lone chord and 134 to the up stem
    // that stays.
    EXPECT_EQ(f.Positions(0), (std::vector<int>{132, 134}));
    EXPECT_EQ(DeleteStemAt(f.context(), {NoteSystem::kLeft + 105, 210}, 4, true, false, false), 0);
    EXPECT_EQ(f.Offsets(0, OT_VRTE).size(), 1u);
    EXPECT_EQ(GetStaveHeader(f.context(), 0)->m_anVoiceStems[0], 1);
    // A chord that has gone is reported to the MIDI link with its offset negated; an insertion
    // reports the offset as it is.
    EXPECT_EQ(f.midi.m_aRefreshedMeasures.back(), (std::pair<int, int>{0, -lone}));
    // A rest is no note, a note no rest.
    EXPECT_EQ(DeleteStemAt(f.context(), {NoteSystem::kLeft + 205, 210}, 4, false, false, false),
              -1);
    // Point and value still fit the remaining up stem. The fifth argument is what differs from the
    // successful calls above, and it makes the call refuse.
    EXPECT_EQ(DeleteStemAt(f.context(), {NoteSystem::kLeft + 205, 210}, 4, true, true, false), -1);
}

TEST(NoteDeletion, ATieIntoTheNextSystemLosesItsOtherHalf)
{
    TestScore score({.systems = 2});
    TestScoreHost host(score);
    HostLookupScope lookup(host, score.context);
    GiveStaffTables(score, 1);
    // The NoteSystem constructor does this for the other tests. Here the score is built directly,
    // because two systems are needed.
    SetCurrentScoreHeader(score.header);
    int endNote = 0;
    for (int system = 0; system < 2; ++system) {
        ASSERT_TRUE(score.SelectStave(0, 0, 0, system, 0));
        GetStaveHeader(score.context, 0)->m_rcStaff = {100, 200, 500, 240};
        StaveWriter writer(score.context, 0);
        StemPlan plan = NoteSystem::Plan(kStemUp, {132});
        // The first system's head starts the tie, and the second system gets its end record
        // further down.
        plan.notes[0].tieStart = system == 0;
        const int chord = writer.Chord(200, {plan});
        // The first head lies behind the chord record (24 bytes) and the stem record (36), so at
        // chord + 60. Its tie record follows the 18 bytes of the head, at chord + 78.
        const int note = chord + 24 + 36;
        if (system == 0) {
            writer.At(note)[11] = 0xA0;
            setTieId(writer.At(note + 18), 7);
        } else {
            writer.At(note)[11] = 0x0B;
            const int tie = writer.Record(OT_TIE_END);
            // The same id 7 as in the first system is what pairs the two halves across the break.
            setTieId(writer.At(tie), 7);
            endNote = note;
        }
    }
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    // Page point (305, 210) is (205, 10) within the staff rectangle set above, on the stem written
    // at x 200.
    EXPECT_EQ(DeleteStemAt(score.context, {305, 210}, 4, true, false, false), 0);
    // The cursor must move to the second system, since GetObjectStream gives the stream of the
    // stave it stands on.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
    const std::uint8_t* stream = GetObjectStream(score.context, 0);
    EXPECT_EQ(stream[endNote + 11], 0);
    // The tie end stood directly behind the head. Finding the \"send\" record there shows that it
    // was taken out and the stream closed up.
    EXPECT_TRUE(HasTag(stream + endNote + 18, "send"));
}

TEST(NoteDeletion, AChordBetweenTheHalvesOfASlurTakesTheSlur)
{
    NoteSystem f;
    // The start is written before the chord and the end after it, so deleting the chord leaves
    // nothing between the halves.
    const int slur = f.Writer().Record(OT_SLUR, SRect{180, -20, 260, 0});
    setTieId(f.At(slur), 5);
    f.Writer().Chord(200, {NoteSystem::Plan(kStemUp, {132})});
    setTieId(f.At(f.Writer().Record(OT_SLUR_END)), 5);
    ASSERT_EQ(f.Offsets(0, OT_SLUR).size(), 1u);
    f.Select(0);
    EXPECT_EQ(DeleteStemAt(f.context(), {NoteSystem::kLeft + 205, 210}, 4, true, false, false), 0);
    EXPECT_TRUE(f.Offsets(0, OT_SLUR).empty());
    EXPECT_TRUE(f.Offsets(0, OT_SLUR_END).empty());
}

TEST(NoteDeletion, HeadsDeletedOneByOne)
{
    NoteSystem f;
    const int chord = f.Insert(200, 134, NoteSystem::Note());
    ASSERT_GT(chord, 0);
    f.Select(0);
    ASSERT_EQ(AddNoteToChordAt(f.context(), NoteSystem::PageAt(200, 130), 0), chord);
    const int stem = chord + 24;
    // Heads stand from the highest position down, so notes[0] is 134 and notes[1] is the added
    // 130.
    const std::vector<int> notes = f.Offsets(0, OT_NOTE);
    ASSERT_EQ(notes.size(), 2u);
    f.Select(0);
    // One head is left, so stem and chord stay and the result is the chord's offset.
    EXPECT_EQ(DeleteNoteHeadAt(f.context(), headCentre(f, stem, notes[1])), chord);
    EXPECT_EQ(f.Positions(0), std::vector<int>{134});
    EXPECT_EQ(StemNoteCount(*f.Stem(stem)), 1);
    // The last head takes its stem and chord with it.
    f.Select(0);
    EXPECT_EQ(DeleteNoteHeadAt(f.context(), headCentre(f, stem, f.Offsets(0, OT_NOTE)[0])), 0);
    EXPECT_TRUE(f.Offsets(0, OT_VRTE).empty());
    EXPECT_EQ(GetStaveHeader(f.context(), 0)->m_anVoiceStems[0], 0);
}

// The right button turns the stem over whatever direction the entry names: the entry passed is the
// one that made the stem, still flagged up, and the stem ends up down.
TEST(NoteChanges, FlippingABeamedStemTurnsItsBeamSide)
{
    struct Row {
        const char* name;
        bool longer;
        std::uint8_t sideBefore;
        std::uint8_t sideAfter;
    };
    const std::vector<Row> rows = {
        {"AGroupOfOneClearsIt", false, 0x08, 0},
        {"ALongerGroupTogglesIt", true, 0, 0x08},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NoteSystem f;
        NoteEntry first = NoteSystem::Note(kStemUp | kStemBeamed, 5);
        first.m_bBeams = 0x01;
        const int chord = f.Insert(150, 132, first);
        ASSERT_GT(chord, 0);
        if (row.longer) {
            NoteEntry second = first;
            second.m_bBeams = 0x10;
            // The link makes the second note join the beam group of its left neighbour, which
            // gives the longer group.
            second.m_bBeamLink = true;
            ASSERT_GT(f.Insert(200, 132, second), chord);
        }
        StemRecord* stem = f.Stem(chord + 24);
        // Set after the insertions, so that the row's starting side is what the flip meets.
        stem->m_bBeamSide = row.sideBefore;
        f.Select(0);
        const int result = ChangeStemAt(f.context(), NoteSystem::PageAt(150, 132), first, false,
                                        kChangeRightButton);
        EXPECT_EQ(result, chord);
        // The stem is looked up again at its offset instead of keeping a pointer across a call
        // that edits the stream.
        stem = f.Stem(chord + 24);
        EXPECT_EQ(stem->m_bBeamSide, row.sideAfter);
        EXPECT_EQ(stem->m_bShape & (kStemUp | kStemDown), kStemDown);
    }
}

TEST(NoteChanges, AStemTakesANewValueAndLosesItsBeam)
{
    NoteSystem f;
    NoteEntry beamed = NoteSystem::Note(kStemUp | kStemBeamed, 5);
    beamed.m_bBeams = 0x01;
    const int chord = f.Insert(150, 132, beamed);
    f.Select(0);
    NoteEntry plain = NoteSystem::Note(kStemUp, 3);
    plain.m_bDots = 1;
    EXPECT_EQ(ChangeStemAt(f.context(), NoteSystem::PageAt(150, 132), plain, false,
                           kChangeLeftButton),
              chord);
    const StemRecord* stem = f.Stem(chord + 24);
    EXPECT_EQ(stem->m_bValue, 3);
    EXPECT_EQ(stem->m_bDots, 1);
    // The whole byte is compared, so a flag left over from the beamed entry would show.
    EXPECT_EQ(stem->m_bShape, kStemUp | 0x10);
    EXPECT_EQ(stem->m_bBeams, 0);
    // The stem was alone in its group, so the beam record has no stem left and goes too.
    EXPECT_TRUE(f.Offsets(0, OT_BEAM).empty());
    // A rest entry does not change a stem with heads.
    EXPECT_EQ(ChangeStemAt(f.context(), NoteSystem::PageAt(150, 132), NoteSystem::Rest(), false,
                           kChangeLeftButton),
              -1);
}

TEST(NoteChanges, MovingANote)
{
    NoteSystem f;
    const int chord = f.Insert(150, 134, NoteSystem::Note());
    for (const int position : {138, 130}) {
        f.Select(0);
        ASSERT_EQ(AddNoteToChordAt(f.context(), NoteSystem::PageAt(150, position), 0), chord);
    }
    const int stem = chord + 24;
    // The second head: past the stem record (36) and the first head (18).
    const int middle = stem + 36 + 18;
    ASSERT_EQ(f.Positions(0), (std::vector<int>{138, 134, 130}));
    f.Select(0);
    ASSERT_EQ(InsertTieAfterNote(f.context(), middle, 42, OT_TIEB), middle + 18);
    f.At(middle)[11] = 0xA0;
    setTieId(f.At(middle + 18), 9);
    f.Select(0);
    const SPoint from = headCentre(f, stem, middle);
    EXPECT_EQ(MoveNoteAtPoint(f.context(), from, from), -1);
    const std::vector<std::uint8_t> unchanged = f.Bytes(0);
    // Positions are 5 px apart, so one pixel down is still position 134 and counts as no move.
    EXPECT_EQ(MoveNoteAtPoint(f.context(), from, {from.x, from.y + 1}), -1);
    EXPECT_EQ(f.Bytes(0), unchanged);

    // Below the lowest head: the order stays descending and the tie goes.
    EXPECT_EQ(MoveNoteAtPoint(f.context(), from, NoteSystem::PageAt(150, 126)), chord);
    // The middle head went from 134 to 126, below 130, so its record changed places as well as its
    // position byte.
    EXPECT_EQ(f.Positions(0), (std::vector<int>{138, 130, 126}));
    EXPECT_TRUE(f.Offsets(0, OT_TIEB).empty());
    for (int offset : f.Offsets(0, OT_NOTE))
        EXPECT_EQ(f.At(offset)[11], 0);
    // Onto a position the stem holds: nothing moves.
    const std::vector<std::uint8_t> before = f.Bytes(0);
    const SPoint top = headCentre(f, stem, f.Offsets(0, OT_NOTE)[0]);
    // A held position gives 0, unlike the -1 for a move that ends where it began.
    EXPECT_EQ(MoveNoteAtPoint(f.context(), top, NoteSystem::PageAt(150, 130)), 0);
    EXPECT_EQ(f.Bytes(0), before);
}

TEST(NoteDeletion, MeasureRestsChangeOrGoInEveryStave)
{
    NoteSystem f;
    f.Select(0);
    ASSERT_GT(InsertMeasureRestAt(f.context(), NoteSystem::PageAt(100, 132), 0x84, 0), 0);
    // A note before the rest in the second stave, where the point is.
    f.Select(1);
    // The writer appends, so this chord lands behind the rest in the stream although its x of 50
    // is left of it. The lines below move its 78 bytes (24 + 36 + 18) to just after the clef.
    f.Writer().Chord(50, {NoteSystem::Plan(kStemUp, {132})});
    GoToObject(f.context(), 0, 0);
    const int note = f.Offsets(1, OT_VRTE).back();
    // The bytes are copied out before the space is deleted, because deleting closes the gap over
    // them.
    const std::vector<std::uint8_t> bytes(f.At(note), f.At(note) + 24 + 36 + 18);
    DeleteObjectSpace(f.context(), 0, 24 + 36 + 18);
    GoToObject(f.context(), 0, f.Offsets(1, OT_CLEF)[0] + 18);
    std::copy(bytes.begin(), bytes.end(), InsertObjectSpace(f.context(), 0, 24 + 36 + 18));
    const std::vector<std::uint8_t> first = f.Bytes(0);
    f.Select(0);
    EXPECT_EQ(ChangeMeasureRestAt(f.context(), NoteSystem::PageAt(40, 132), 0x85, false), -1);
    // The note in the second stave blocks the change for the whole system, so the first stave
    // keeps its rest as it was.
    EXPECT_EQ(f.Bytes(0), first);

    NoteSystem g;
    g.Select(0);
    ASSERT_GT(InsertMeasureRestAt(g.context(), NoteSystem::PageAt(100, 132), 0x84, 0), 0);
    g.Select(0);
    EXPECT_GT(ChangeMeasureRestAt(g.context(), NoteSystem::PageAt(100, 132), 0x85, false), 0);
    // The point was in the first stave; the new value is read in the second to show that the
    // change reached it.
    EXPECT_EQ(g.Stem(g.Offsets(1, OT_VRTE)[0] + 24)->m_bValue, 0x85);
    g.Select(0);
    // The rest now has to be asked for by its new value, 0x85, and as a rest rather than a note.
    EXPECT_EQ(DeleteStemAt(g.context(), NoteSystem::PageAt(100, 132), 0x85, false, false, false),
              0);
    EXPECT_TRUE(g.Offsets(0, OT_VRTE).empty());
    EXPECT_TRUE(g.Offsets(1, OT_VRTE).empty());
    EXPECT_EQ(GetStaveHeader(g.context(), 0)->m_anVoiceStems[0], 0);
}

TEST(NoteDeletion, TheDeleteToolsUndoKindFollowsWhatItDeletes)
{
    struct Row {
        const char* name;
        int expectedKind;
    };
    // A time signature concerns more than one stave, so its deletion is saved for the system
    // group; a dynamic or a note needs just its own stave.
    const std::vector<Row> rows = {{"ATimeSignature", UA_SYSTEM_GROUP},
                                   {"ADynamic", UA_STAVE},
                                   {"ANote", UA_STAVE}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NoteSystem f;
        const std::string name = row.name;
        SPoint point{};
        if (name == "ATimeSignature") {
            f.Select(0);
            ASSERT_GE(InsertTimeSignatureAt(f.context(), {NoteSystem::kLeft + 100, 210}, 3, 4, 0),
                      0);
            // The insertion decides where the signature stands, so its box is read back and the
            // point put in its middle, with 200 as the stave's top.
            const SRect box = f.Object(f.Offsets(0, OT_TMSG)[0])->m_rcBox;
            point = {NoteSystem::kLeft + (box.left + box.right) / 2, 200 + (box.top + box.bottom) / 2};
        } else if (name == "ADynamic") {
            f.Select(0);
            // The box lies under the 40 px staff. Page y 250 is stave y 50, between its edges 45
            // and 60.
            f.Writer().Record(OT_DYNS, SRect{200, 45, 220, 60});
            point = {NoteSystem::kLeft + 210, 250};
        } else {
            f.Insert(200, 132, NoteSystem::Note());
            point = NoteSystem::PageAt(200, 132);
        }
        // The baseline is taken after the object is in place, so one undo goes back over the
        // deletion and not over the insertion.
        ASSERT_EQ(InitUndoBaseline(f.score.header), 1);
        SetUndoGate(f.score.header, 0);
        const std::vector<std::uint8_t> before = f.Bytes(0);
        f.Select(0);
        EXPECT_GE(DeleteAtPoint(f.context(), point) & 0xFFFF, 0);
        // Without this check a tool that deleted nothing would also pass the comparison after the
        // undo.
        EXPECT_NE(f.Bytes(0), before);
        EXPECT_EQ(Undo(f.score.header, nullptr), row.expectedKind);
        EXPECT_EQ(f.Bytes(0), before);
    }
}

TEST(NoteDeletion, InsertingThenDeletingGivesBackTheStave)
{
    struct Row {
        const char* name;
        NoteEntry entry;
        int position;
    };
    NoteEntry dotted = NoteSystem::Note(kStemDown, 3);
    dotted.m_bDots = 2;
    const std::vector<Row> rows = {{"AnUpNote", NoteSystem::Note(kStemUp), 131},
                                   {"ADottedDownNote", dotted, 127},
                                   {"ARest", NoteSystem::Rest(6), 132}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NoteSystem f;
        // A chord to the right puts the insertion in the middle of the stream, so the deletion has
        // to move later records back to where they were.
        f.Writer().Chord(300, {NoteSystem::Plan(kStemUp, {132})});
        const std::vector<std::uint8_t> before = f.Bytes(0);
        ASSERT_GT(f.Insert(150, row.position, row.entry), 0);
        f.Select(0);
        EXPECT_EQ(DeleteAtPoint(f.context(), NoteSystem::PageAt(150, row.position)), 0);
        // Bytes also holds the voice counters, so a stem left counted would fail here even with
        // equal streams.
        EXPECT_EQ(f.Bytes(0), before);
    }
}

TEST(NoteDeletion, TheMidiFollowsEveryDeletion)
{
    struct Row {
        const char* name;
        std::uint8_t glissando;
        bool fullRefresh;
        bool fromTheSystem;
    };
    const std::vector<Row> rows = {{"APlainStem", 0, false, false},
                                   {"AStemWithAGlissando", 0x80, false, true},
                                   {"AFullRefresh", 0, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NoteSystem f;
        const int chord = f.Writer().Chord(200, {NoteSystem::Plan(kStemUp, {134}),
                                                 NoteSystem::Plan(kStemDown, {128})});
        // The first stem, the up one, is the stem deleted: y 205 is stave y 5, above the down
        // stem's box, which starts at 10. The down stem keeps the chord alive.
        f.Stem(chord + 24)->m_bGlissando = row.glissando;
        f.Select(0);
        EXPECT_EQ(DeleteStemAt(f.context(), {NoteSystem::kLeft + 205, 205}, 4, true, false,
                               row.fullRefresh),
                  chord);
        // Each deletion refreshes in one of two ways: the single measure for a plain stem, or from
        // the system on when the stem had a glissando or the caller asks for a full refresh.
        EXPECT_EQ(f.midi.m_aRefreshedFrom.size(), row.fromTheSystem ? 1u : 0u);
        EXPECT_EQ(f.midi.m_aRefreshedMeasures.empty(), row.fromTheSystem);
    }
}
