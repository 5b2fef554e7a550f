// Note column layout: the chord's box from its stems' room (dots,
// articulations, a fermata), the accidental columns under both stacking
// rules and with shared columns, and what becomes of the chord's arpeggio.

#include "beam_stave.h"
#include "layout/accidental_columns.h"
#include "layout/host_placement.h"
#include "layout/note_column_layout.h"
#include "store/object_stream.h"
#include "store/staff_row.h"
#include "platform/vov_document_block.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr int kSharpCode = 128;
// A space is a quarter of the staff height, 400 / 4; the expected margins below are multiples of
// it, so another stave height would need another value.
constexpr int kColumnSpace = 100; // a staff 400 high

// The document options as they were, put back when the test ends.
struct SavedDocumentBlock {
    // Copied when the object is made, so it must be declared before a test changes an option. The
    // destructor puts the copy back even when a failed ASSERT leaves the test early.
    VovDocumentBlock saved = g_VovDocBlock;
    ~SavedDocumentBlock() { g_VovDocBlock = saved; }
    void Rule(int rule) { g_VovDocBlock.SetByte(36, static_cast<std::uint8_t>(rule)); }
    void Overlap(bool on)
    {
        const std::uint32_t word = g_VovDocBlock.OptionWord2();
        // Only the overlap bit changes; the other options in the word stay as they were.
        g_VovDocBlock.SetOptionWord2(on ? word | kDocOpt2OverlapAccidentals
                                        : word & ~kDocOpt2OverlapAccidentals);
    }
};

// A stave with helpers that find a chord's parts by walking the stream. Each record holds its own
// length in byte 4, so adding that byte to an offset gives the next record. The helpers return
// offsets, which go stale when a record is inserted or removed before them.
struct Column : BeamStave {
    // The offsets of the notes of the stem at `stem`, in stream order.
    std::vector<int> Notes(int stem)
    {
        std::vector<int> notes;
        // Ties between the notes are stepped over, and the first record of another kind ends the
        // walk. In a stem written by Group the beam record comes first, at stem + 36, so this
        // would return an empty list.
        for (int at = stem + 36; HasTag(writer.At(at), "not~") || HasTag(writer.At(at), "tieb");
             at += writer.At(at)[4])
            if (HasTag(writer.At(at), "not~"))
                notes.push_back(at);
        return notes;
    }
    std::vector<int> Stems(int chord)
    {
        std::vector<int> stems;
        // The walk ends at the stave's end record, not at the next chord, so stems of later chords
        // are returned too. The tests that use it write a single chord.
        for (int at = chord; !HasTag(writer.At(at), "send"); at += writer.At(at)[4])
            if (HasTag(writer.At(at), "stem"))
                stems.push_back(at);
        return stems;
    }
    void Accidental(int note, int code) { writer.At(note)[12] = static_cast<std::uint8_t>(code); }
    // The accidental's left edge, stave units: its stem's x less its offset.
    int AccidentalLeft(int stem, int note)
    {
        const VovObject& object = Object(stem);
        return object.m_rcBox.left + object.m_nAnchorDx - Word(note, 16);
    }
    // An arpeggio put between the chord and its first stem, over every stem
    // of the chord, in one stave.
    int Arpeggio(int chord)
    {
        // The new record goes in where cursor 0 stands, so the cursor is first set to the chord's
        // first stem. That stem then moves from chord + 24 to chord + 48.
        GoToObject(score.context, 0, chord + 24);
        EXPECT_NE(NewObject(score.context, 0, 24, OT_ARPG), nullptr);
        Object(chord + 24).m_rcBox = {280, 0, 296, 300};
        // The stems are looked up after the insertion, because offsets taken before it would be 24
        // bytes short. Bit 0x80 of byte 27 is the mark the arpeggio test checks again after the
        // layout.
        for (int stem : Stems(chord))
            writer.At(stem)[27] = 0x80;
        return chord + 24;
    }
    bool HasArpeggio()
    {
        // Searches the whole stave from offset 0, so it answers for one chord only while no other
        // chord has an arpeggio.
        for (int at = 0; !HasTag(writer.At(at), "send"); at += writer.At(at)[4])
            if (HasTag(writer.At(at), "arpg"))
                return true;
        return false;
    }
    int Layout(int chord, int mode = kColumnRelayout)
    {
        return LayoutNoteColumn(host, chord, mode, 0, 0);
    }
};

StemPlan Stem(std::vector<int> positions, int voice = 0, std::uint8_t direction = kStemUp)
{
    return StemWithNotes(positions, voice, direction);
}

} // namespace

TEST(NoteColumnLayout, RefusesWhatIsNoChordWithStems)
{
    // The chord is written with an empty stem list, so it has the right kind of record but nothing
    // to lay out. Its box is copied before the call, to show that the refusal leaves it untouched.
    Column s;
    const int bare = s.writer.Chord(300, {});
    const int barline = s.writer.Barline(600);
    EXPECT_EQ(s.Layout(-1), -1);
    EXPECT_EQ(s.Layout(barline), -1) << "a barline is no chord";
    const SRect before = s.Object(bare).m_rcBox;
    EXPECT_EQ(s.Layout(bare), -1) << "a chord without a stem";
    EXPECT_EQ(BoxEdges(s.Object(bare).m_rcBox), BoxEdges(before)) << "nothing changed";
}

TEST(NoteColumnLayout, TheChordBoxHoldsItsStemsDotsAndMarks)
{
    struct Row {
        const char* name;
        int dots;
        int articulation; // byte 21
        int fermata;      // byte 25
    };
    // Each row sets at most one of the three bytes, so the branches below check one kind of mark
    // at a time.
    const Row rows[] = {{"plain", 0, 0, 0},
                        {"two dots", 2, 0, 0},
                        {"staccato", 0, 0x80, 0},
                        {"fermata", 0, 0, 0x02}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Column s;
        // A note far below the staff, its stem pointing down: its box lies
        // well under the bottom line.
        const int chord = s.writer.Chord(300, {Stem({100}, 0, kStemDown)});
        const int stem = chord + 24;
        s.writer.At(stem)[17] = static_cast<std::uint8_t>(row.dots);
        s.writer.At(stem)[21] = static_cast<std::uint8_t>(row.articulation);
        s.writer.At(stem)[25] = static_cast<std::uint8_t>(row.fermata);
        ASSERT_EQ(s.Layout(chord), chord);
        const SRect stemBox = s.Object(stem).m_rcBox;
        const SRect box = s.Object(chord).m_rcBox;
        EXPECT_EQ(s.Object(chord).m_nAnchorDx, 0);
        // Guards the fermata row: with the stem this far down, a box top of -200 can only come
        // from the staff, not from the stem's own top.
        ASSERT_GT(stemBox.top, 1000) << "the stem lies below the staff";
        if (row.dots > 0) {
            // The first dot at 10 % of the height right of the heads, each
            // dot 16 % further: 40 + 2 * 64.
            EXPECT_GE(box.right, stemBox.right + 40 + 2 * 64 - 13);
            // One dot step, 16 % of 400, is also the margin above and below the stem's box.
            EXPECT_EQ(box.top, stemBox.top - 64);
            EXPECT_EQ(box.bottom, stemBox.bottom + 64);
        } else if (row.articulation != 0) {
            // One space is added at each side and four above and below: 100 and 400 units on this
            // staff.
            EXPECT_EQ(BoxEdges(box),
                      (std::vector<int>{stemBox.left - kColumnSpace, stemBox.top - 4 * kColumnSpace,
                                        stemBox.right + kColumnSpace, stemBox.bottom + 4 * kColumnSpace}));
        } else if (row.fermata != 0) {
            // The top is measured from the staff, while the bottom still follows the stem, four
            // spaces under its box.
            EXPECT_EQ(box.top, -2 * kColumnSpace) << "two spaces above the top line";
            EXPECT_EQ(box.bottom, stemBox.bottom + 4 * kColumnSpace);
        } else {
            EXPECT_EQ(BoxEdges(box), BoxEdges(stemBox));
        }
    }
}

TEST(NoteColumnLayout, FourAccidentalsTakeTheirColumnsByTheStackingRule)
{
    struct Row {
        const char* name;
        int rule;
        std::vector<int> columns; // of the notes in stream order, 0 nearest the heads
    };
    const Row rows[] = {{"Diagonal", kAccidentalsDiagonal, {0, 1, 2, 3}},
                        {"Zig-zag", kAccidentalsZigZag, {0, 3, 2, 1}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SavedDocumentBlock options;
        options.Rule(row.rule);
        Column s;
        // Four neighbouring positions, listed from the highest number down, so the expected
        // columns read in that same order.
        const int chord = s.writer.Chord(600, {Stem({136, 135, 134, 133})});
        const int stem = chord + 24;
        const std::vector<int> notes = s.Notes(stem);
        ASSERT_EQ(notes.size(), 4u);
        for (int note : notes)
            s.Accidental(note, kSharpCode);
        ASSERT_EQ(s.Layout(chord), chord);
        std::vector<int> lefts;
        for (int note : notes)
            lefts.push_back(s.AccidentalLeft(stem, note));
        std::vector<int> sorted = lefts;
        // Sorting through reverse iterators puts the largest left edge first, which is the column
        // nearest the heads. A note's column is then the index of its edge: lefts of 560, 500, 520
        // and 540 would give columns 0, 3, 2, 1.
        std::sort(sorted.rbegin(), sorted.rend());
        std::vector<int> columns;
        for (int left : lefts)
            columns.push_back(static_cast<int>(std::find(sorted.begin(), sorted.end(), left) -
                                               sorted.begin()));
        EXPECT_EQ(columns, row.columns);
        // Needed beside the column check, because equal edges would both find the first matching
        // index; a strict fall from one to the next proves four separate columns.
        for (std::size_t n = 1; n < sorted.size(); ++n)
            EXPECT_LT(sorted[n], sorted[n - 1]) << "every accidental in a column of its own";
        EXPECT_LE(s.Object(chord).m_rcBox.left, sorted.back()) << "the box holds them";
    }
}

TEST(NoteColumnLayout, TwinAccidentalsOfTwoVoicesShareAColumnOnlyWithOverlap)
{
    for (bool overlap : {true, false}) {
        SCOPED_TRACE(overlap ? "Overlap Accidentals" : "stacked");
        SavedDocumentBlock options;
        options.Overlap(overlap);
        Column s;
        // Both stems have a note at the same position, one in each voice, so the two sharps are
        // the same sign at the same height.
        const int chord = s.writer.Chord(600, {Stem({132}, 0, kStemUp), Stem({132}, 1, kStemDown)});
        const std::vector<int> stems = s.Stems(chord);
        ASSERT_EQ(stems.size(), 2u);
        const int first = s.Notes(stems[0]).at(0);
        const int second = s.Notes(stems[1]).at(0);
        s.Accidental(first, kSharpCode);
        s.Accidental(second, kSharpCode);
        ASSERT_EQ(s.Layout(chord), chord);
        const int left0 = s.AccidentalLeft(stems[0], first);
        const int left1 = s.AccidentalLeft(stems[1], second);
        if (overlap) {
            EXPECT_EQ(left1, left0);
        } else {
            EXPECT_LT(left1, left0) << "the second stacks left of the first";
            // The second accidental is the leftmost here, so a box that reaches it holds both.
            EXPECT_LE(s.Object(chord).m_rcBox.left, left1);
        }
    }
}

TEST(NoteColumnLayout, TheArpeggioStaysWhereTheColumnNeedsIt)
{
    struct Row {
        const char* name;
        std::vector<StemPlan> stems;
        bool kept;
    };
    // The second row shows that a single stem is enough when it carries several notes; the last
    // has one stem and one note.
    const Row rows[] = {
        {"two stems of one note each keep it", {Stem({132}, 0, kStemUp), Stem({126}, 1, kStemDown)},
         true},
        {"a chord of three notes keeps it", {Stem({126, 130, 134})}, true},
        {"a lone note loses it", {Stem({132})}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Column s;
        const int chord = s.writer.Chord(600, row.stems);
        s.Arpeggio(chord);
        ASSERT_EQ(s.Layout(chord), chord);
        EXPECT_EQ(s.HasArpeggio(), row.kept);
        // The stems are looked up again, since their offsets depend on whether the arpeggio record
        // still stands before them. Their marks must go together with the record.
        for (int stem : s.Stems(chord))
            EXPECT_EQ(s.writer.At(stem)[27] & 0x80, row.kept ? 0x80 : 0) << "the stems' marks";
    }
}

TEST(NoteColumnLayout, EveryHostLaysColumnsOutThroughTheInstalledPlacement)
{
    Column s;
    const int chord = s.writer.Chord(600, {Stem({132})});
    // A box no layout would give, so the match with the stem's box below proves that the call
    // through the host did the work.
    s.Object(chord).m_rcBox = {0, 0, 1, 1};
    const CScorePlacementScope placement;
    ASSERT_EQ(s.host.LayoutNoteColumn(chord, kColumnRelayout, 0, 0), chord);
    EXPECT_EQ(BoxEdges(s.Object(chord).m_rcBox), BoxEdges(s.Object(chord + 24).m_rcBox));
}

TEST(NoteColumnLayout, ARecognisedColumnLeavesItsBeamGroupAlone)
{
    // Laying a beamed chord out lays its group out again, which sets the
    // beam record's line afresh (a dragged chord's group keeps its line); a
    // column the recognition lays out leaves the group to it.
    struct Row {
        const char* name;
        int mode;
        bool groupLaidOut;
    };
    const Row rows[] = {{"relayout", kColumnRelayout, true},
                        {"recognised", kColumnRecognised, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Column s;
        // The smallest group: the first stem has a line only toward the next, the second only
        // toward the previous. The differing note positions, 128 and 134, keep the two chords from
        // being alike.
        const BeamGroupWritten group =
            s.Group({{300, kStemUp, {128}, 0x01}, {700, kStemUp, {134}, 0x10}});
        // Bytes 20 to 23 of the beam record get a marker value, outside the bytes Group fills. A
        // change in either word counts as the group having been laid out, so the test need not
        // know the line's real values.
        s.SetWord(group.beam, 20, 1234);
        s.SetWord(group.beam, 22, 1234);
        ASSERT_EQ(s.Layout(group.chords[0], row.mode), group.chords[0]);
        const bool written = s.Word(group.beam, 20) != 1234 || s.Word(group.beam, 22) != 1234;
        EXPECT_EQ(written, row.groupLaidOut);
    }
}
