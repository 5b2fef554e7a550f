// The stem layout of a chord: each stem's box from its rest or its heads,
// stem length and flag room, and the places of the stems of one chord.

#include "note_layout_fixture.h"
#include "store/chord_layout.h"
#include "platform/vov_document_block.h"

#include <gtest/gtest.h>

namespace
{

// A stave of height 40: 4 spaces of 10, unit 1; the black head is 12 x 10,
// a head on the middle line (132) spans y 15..25.
constexpr int kHead = 12;

// Sets the overlap-notes option of the document options for a test and puts
// the options back after it.
class OverlapNotesOption
{
public:
    // The initialiser copies the whole block before the body changes the option word, so the saved
    // state is the one from before the test.
    explicit OverlapNotesOption(bool on) : m_Saved(g_VovDocBlock)
    {
        const std::uint32_t word = g_VovDocBlock.OptionWord2();
        // Only the one bit changes and the rest of the word is kept. The bit is cleared explicitly
        // for false, so an "off" row holds even if the option was on beforehand.
        g_VovDocBlock.SetOptionWord2(on ? word | kDocOpt2OverlapNotes : word & ~kDocOpt2OverlapNotes);
    }
    // The whole block goes back, not just the one bit, so any other option changed during this
    // object's life is undone too. Objects with overlapping lives must end in reverse order of
    // their making, as locals do, or an older state would win.
    ~OverlapNotesOption() { g_VovDocBlock = m_Saved; }
    // A copy would write the same saved block back a second time when its own life ends, perhaps
    // over a later change.
    OverlapNotesOption(const OverlapNotesOption&) = delete;
    OverlapNotesOption& operator=(const OverlapNotesOption&) = delete;

private:
    VovDocumentBlock m_Saved;
};

// The side is that of the head relative to the stem's line, not of the stem in the chord.
// Positions count upwards, so 134 lies above 132, while y in the boxes grows downwards.
NotePlan left(int position)
{
    return {position, kHeadLeftOfStem};
}
NotePlan right(int position)
{
    return {position, kHeadRightOfStem};
}

// The value picks the head or rest: in these tests 2 is a whole, 3 a half, 4 a quarter, 5 an
// eighth, 6 a 16th and 7 a 32nd. A plan with an empty note list is laid out as a rest.
StemPlan stemOf(std::uint8_t direction, std::vector<NotePlan> notes, std::uint8_t value = 4,
                int voice = 0)
{
    StemPlan plan;
    plan.direction = direction;
    plan.notes = std::move(notes);
    plan.value = value;
    plan.voice = voice;
    // One head wide at the chord's x of 100. Plans that keep this box coincide, so the x results
    // for a pair start from left 100 and right 112; tests that need other boxes overwrite it
    // afterwards.
    plan.box = {100, 0, 112, 40};
    return plan;
}

// Views the record in the writer's live bytes, so a layout run between two calls shows in the
// second one.
const VovObject* header(StaveWriter& writer, int offset)
{
    return reinterpret_cast<const VovObject*>(writer.At(offset));
}

// Returns a converted copy, which keeps its values when a later layout rewrites the record. The
// test that lays a chord out twice relies on this.
LRect boxAt(StaveWriter& writer, int offset)
{
    return ToLRect(header(writer, offset)->m_rcBox);
}

// The stem's x: its box left plus its anchor dx.
int stemX(StaveWriter& writer, int offset)
{
    // This gives back the x the stem was laid out at, whichever side its heads are on. An up stem
    // at 300 with a head right of its line gets box left 312 and anchor dx -12, and 312 - 12 =
    // 300.
    return header(writer, offset)->m_rcBox.left + header(writer, offset)->m_nAnchorDx;
}

// A chord at x 100 of the stems, with a layout over it holding every stem.
struct ChordOnStave : PlacedStave {
    int chord = -1;
    std::vector<int> stems;

    // The stems are collected in chord order, so stems[0] belongs to the first plan and the same
    // numbers serve as indexes into the layout.
    explicit ChordOnStave(const std::vector<StemPlan>& plans, bool grace = false)
    {
        chord = writer.Chord(100, plans, grace);
        CChordCursor chords(&host, 0, chord);
        // Later calls all pass the same argument, so the cursor itself carries the place in the
        // chord and one cursor must serve the whole walk. A negative offset ends it.
        for (int stem = chords.NextStem(0); stem >= 0; stem = chords.NextStem(0x7FFF))
            stems.push_back(stem);
    }
    CChordLayout layout(bool overlapNotes = false)
    {
        // Works on the planned boxes as they stand, without laying the stems out first. The
        // overlap option comes in as an argument here, so these tests need no change to the
        // document options.
        CChordLayout result(CChordCursor(&host, 0, chord), false, overlapNotes, 1, 0);
        for (const int stem : stems)
            result.AddStem(CStemCursor(&host, 0, stem));
        return result;
    }
};

} // namespace

// Each row lays out one stem alone and compares its whole box and anchor dx. The right edge is the
// head's right edge plus one unit, 300 + 12 + 1 = 313, before any flag room.
TEST(StemLayout, BoxesLengthsAndFlagRoom)
{
    struct Row {
        const char* name;
        StemPlan stem;
        std::uint8_t flags = 0; // added to byte 18
        bool grace = false;
        int mode = 1;
        int flagPosition = 0;
        LRect box;
        int dx;
    };
    // An up stem laid out at x 300 has its line at 312; a head left of the
    // line spans 300..312. The quarter's stem is (90 * 40 + 50) / 100 - 10 / 2
    // = 31 long.
    auto at = [](StemPlan plan, SRect box = {300, 0, 310, 30}) {
        // The planned top and bottom matter only where the layout keeps or reads them: the
        // recognition row still has 0 and 30 afterwards, and the staff rests are placed by the top
        // they start with. Other note rows overwrite both.
        plan.box = box;
        return plan;
    };
    // Flag room depends on how far the flag position lies above the head at 132. At 140 the full
    // 13 units are added, giving 326; at 133 half of them, 312 + 6 + 1 = 319; at 132 just the one
    // unit, 313.
    const Row rows[] = {
        {"quarter on the middle line, stem up: 36 - h/2 above the head's top",
         at(stemOf(kStemUp, {left(132)})), 0, false, 1, 0, {300, 15 - 31, 313, 25}, 0},
        {"quarter stem down: below the head's bottom", at(stemOf(kStemDown, {right(132)})), 0,
         false, 1, 0, {300, 15, 313, 25 + 31}, 0},
        {"16th, flagged: as long as the quarter", at(stemOf(kStemUp, {left(132)}, 6)), kStemFlagged,
         false, 1, 140, {300, 15 - 31, 313 + 13, 25}, 0},
        {"32nd, flagged: half a space longer", at(stemOf(kStemUp, {left(132)}, 7)), kStemFlagged,
         false, 1, 140, {300, 15 - 36, 313 + 13, 25}, 0},
        {"32nd not flagged: as long as the quarter", at(stemOf(kStemUp, {left(132)}, 7)), 0, false,
         1, 0, {300, 15 - 31, 313, 25}, 0},
        {"eighth's flag, its position at the last head: one unit of room",
         at(stemOf(kStemUp, {left(132)}, 5)), kStemFlagged, false, 1, 132, {300, -16, 313, 25}, 0},
        {"... one step above it: half the flag", at(stemOf(kStemUp, {left(132)}, 5)), kStemFlagged,
         false, 1, 133, {300, -16, 312 + 13 / 2 + 1, 25}, 0},
        {"head right of an up stem's line", at(stemOf(kStemUp, {right(132)})), 0, false, 1, 0,
         {312, -16, 325, 25}, -12},
        {"whole note (head 17 x 11): no stem", at(stemOf(kStemUp, {left(132)}, 2)), 0, false, 1, 0,
         {300, 15, 300 + 17 + 1, 26}, 0},
        {"grace chord (head 6 x 5): a stem of (45 * 40 + 50) / 100 - 5 / 2 = 16",
         at(stemOf(kStemUp, {left(132)})), 0, true, 1, 0, {300, 18 - 16, 300 + 6 + 1, 23}, 0},
        {"recognition mode: only left and right are reset, no stem length",
         at(stemOf(kStemUp, {left(132)})), 0, false, 5, 0, {300, 0, 313, 30}, 0},
        {"whole rest inside the staff hangs from the second line",
         at(stemOf(kStemUp, {}, 2), {300, 20, 310, 30}), 0, false, 1, 0, {300, 10, 329, 17}, 0},
        {"whole rest above the staff keeps its place", at(stemOf(kStemUp, {}, 2), {300, -30, 310, 0}),
         0, false, 1, 0, {300, -30, 329, -23}, 0},
        {"half rest sits on the middle line", at(stemOf(kStemUp, {}, 3), {300, 20, 310, 30}), 0,
         false, 1, 0, {300, 1 + 20 - 7, 329, 1 + 20}, 0},
        {"measure rest", at(stemOf(kStemUp, {}, 0x83), {300, 20, 310, 30}), 0, false, 1, 0,
         {300, -20, 300 + 61, (8 + 40) / 2}, 0},
    };
    for (const Row& row : rows) {
        PlacedStave s;
        const int chord = s.writer.Chord(300, {row.stem}, row.grace);
        // The chord's own record takes 24 bytes and its first stem follows directly.
        const int stem = chord + 24;
        // The flag is or-ed in so that the other bits the writer stored in this byte survive, and
        // it has to be there before the layout reads it.
        s.writer.At(stem)[18] |= row.flags;
        CStemCursor cursor(&s.host, 0, stem);
        // Success returns the stem's own offset. The third argument may be -1 instead of a chord
        // offset; the grace row still gets its small head that way. A failed assert leaves the
        // test, so later rows do not run.
        ASSERT_EQ(cursor.LayoutStem(300, row.mode, -1, row.flagPosition), stem) << row.name;
        const LRect& expected = row.box;
        const LRect box = boxAt(s.writer, stem);
        EXPECT_EQ(box.left, expected.left) << row.name;
        EXPECT_EQ(box.top, expected.top) << row.name;
        EXPECT_EQ(box.right, expected.right) << row.name;
        EXPECT_EQ(box.bottom, expected.bottom) << row.name;
        EXPECT_EQ(header(s.writer, stem)->m_nAnchorDx, row.dx) << row.name;
    }
}

// Refusal shows as -1 from the stem and false from the chord. The same stem is tried with a wrong
// chord and then with its real one, so the refusal is shown to come from the argument and not from
// the stem.
TEST(StemLayout, RefusesWhatIsNoStemOfAChord)
{
    PlacedStave s;
    const int text = s.writer.Record(OT_TEXT);
    CStemCursor onText(&s.host, 0, text);
    EXPECT_EQ(onText.LayoutStem(300, 1, -1, 0), -1) << "no stem";
    const int chord = s.writer.Chord(300, {stemOf(kStemUp, {left(132)})});
    CStemCursor stem(&s.host, 0, chord + 24);
    EXPECT_EQ(stem.LayoutStem(300, 1, text, 0), -1) << "the chord given is no chord";
    EXPECT_EQ(stem.LayoutStem(300, 1, chord, 0), chord + 24);
    CChordCursor notAChord(&s.host, 0, text);
    EXPECT_FALSE(notAChord.LayoutStems(1, 0));
}

// Stem 0 is the one already standing and stem 1 the one being placed, so the call is StemX(1, 0).
// With u = 1 and w = 12 the answers are offsets from the edges 100 and 112 of j's box.
TEST(ChordLayout, StemXRules)
{
    struct Row {
        const char* name;
        StemPlan j; // stem 0, box 100..112
        StemPlan i; // stem 1
        bool overlapNotes;
        int expected;
    };
    // Worked through for the unison: left - u is 100 - 1 = 99, and heads on both sides of j add 12
    // to make 111. With the option off the same pair gives 112 + 1 = 113. For rule 5 the gaps are
    // 130 - 120 and 140 - 130, both 10 and so more than 7.
    const Row rows[] = {
        {"1: unison of a down and an up voice shares the column: left - u",
         stemOf(kStemDown, {left(132)}), stemOf(kStemUp, {right(132)}), true, 99},
        {"1: ... j with heads on both sides: + its head width",
         stemOf(kStemDown, {left(132), right(130)}), stemOf(kStemUp, {right(132)}), true, 111},
        {"1: without the option the fallback decides: right + u",
         stemOf(kStemDown, {left(132)}), stemOf(kStemUp, {right(132)}), false, 113},
        {"2: j down, i up above it: left", stemOf(kStemDown, {left(128)}),
         stemOf(kStemUp, {left(134)}), false, 100},
        {"3: j up, i down below it: left", stemOf(kStemUp, {left(134)}),
         stemOf(kStemDown, {left(128)}), false, 100},
        {"3: j on both sides, i all right below j's right heads: left + w",
         stemOf(kStemUp, {left(130), right(142)}), stemOf(kStemDown, {right(140)}), false, 112},
        {"4: both up, clear of each other: left + 2u", stemOf(kStemUp, {left(134)}),
         stemOf(kStemUp, {left(130)}), false, 102},
        {"4: both down, i all right below: left + 2u", stemOf(kStemDown, {right(134)}),
         stemOf(kStemDown, {right(130)}), false, 102},
        {"5: i down all right, j up all left, more than 7 apart: left",
         stemOf(kStemUp, {left(120)}), stemOf(kStemDown, {right(130)}), false, 100},
        {"5: j down on both sides, i up all left more than 7 below: left + w",
         stemOf(kStemDown, {left(150), right(140)}), stemOf(kStemUp, {left(130)}), false, 112},
        {"6: a whole note of another voice above a down stem: left",
         stemOf(kStemDown, {left(140)}), stemOf(0, {left(150)}, 2, 1), false, 100},
        {"7: fallback right of j", stemOf(kStemUp, {left(132)}), stemOf(kStemUp, {left(132)}),
         false, 112},
        {"7: ... j all right, i all left: right - u", stemOf(kStemUp, {right(132)}),
         stemOf(kStemUp, {left(120)}), false, 111},
        {"7: a rest takes the fallback alone", stemOf(kStemDown, {left(128)}),
         stemOf(kStemUp, {}), false, 112},
    };
    for (const Row& row : rows) {
        ChordOnStave s({row.j, row.i});
        const CChordLayout layout = s.layout(row.overlapNotes);
        EXPECT_EQ(layout.StemX(1, 0), row.expected) << row.name;
    }
}

// Sharing is tested for a down stem j and an up stem i, where j's left heads and i's right heads
// can fall on one another.
TEST(ChordLayout, SharedHeadsAndColumnOffsets)
{
    struct Row {
        const char* name;
        std::vector<NotePlan> j; // down
        std::vector<NotePlan> i; // up
        bool shared;
    };
    // The two sides are not treated alike. An extra head of j above the unison (136 over 132) does
    // no harm, but an extra head of i at 136 with no partner in j prevents sharing, and so do
    // different lowest heads, 130 against 132.
    const Row rows[] = {
        {"the same two positions", {left(134), left(132)}, {right(134), right(132)}, true},
        {"the lowest differs", {left(134), left(130)}, {right(134), right(132)}, false},
        {"j's higher head lies above the unison", {left(136), left(132)}, {right(132)}, true},
        {"i's right heads lie below j's left ones", {left(134)}, {right(130)}, false},
        {"i's highest head has no partner", {left(134), left(132)}, {right(136), right(134), right(132)},
         false},
        {"j has no left heads", {right(132)}, {right(132)}, false},
    };
    for (const Row& row : rows) {
        ChordOnStave s({stemOf(kStemDown, row.j), stemOf(kStemUp, row.i)});
        EXPECT_EQ(s.layout().ShareHeads(1, 0), row.shared) << row.name;
    }

    ChordOnStave halves({stemOf(kStemUp, {left(132)}, 3), stemOf(kStemUp, {left(120)}, 3)});
    EXPECT_TRUE(halves.layout().SameHeadKind(1, 0));
    EXPECT_EQ(halves.layout().ColumnOffset(1, 0), 0) << "j all left, i not all right";
    // Here j is all left and i all right, the combination that gives an offset of 1; a half and a
    // quarter also differ in head kind.
    ChordOnStave mixed({stemOf(kStemUp, {left(132)}, 3), stemOf(kStemUp, {right(120)}, 4)});
    EXPECT_FALSE(mixed.layout().SameHeadKind(1, 0));
    EXPECT_EQ(mixed.layout().ColumnOffset(1, 0), 1);
    ChordOnStave wholes({stemOf(kStemUp, {right(132)}, 2), stemOf(kStemUp, {left(120)}, 4)});
    EXPECT_EQ(wholes.layout().ColumnOffset(1, 0), 0) << "a whole note keeps its column";
}

// Both stems carry the same head and the same x range in each row, so the planned top and bottom
// alone decide. The comparison is strict: a box starting at 20 does not overlap one ending at 20.
TEST(ChordLayout, StemsOverlapVertically)
{
    struct Row {
        const char* name;
        SRect i;
        SRect j;
        bool overlap;
    };
    const Row rows[] = {
        {"i's top strictly inside j", {100, 0, 112, 50}, {100, -10, 112, 20}, true},
        {"i's bottom strictly inside j", {100, -20, 112, 10}, {100, 0, 112, 20}, true},
        {"i covers j", {100, -20, 112, 40}, {100, 0, 112, 20}, true},
        {"edges touching", {100, 20, 112, 40}, {100, 0, 112, 20}, false},
        {"apart", {100, 50, 112, 60}, {100, 0, 112, 20}, false},
    };
    for (const Row& row : rows) {
        StemPlan j = stemOf(kStemUp, {left(132)});
        j.box = row.j;
        StemPlan i = stemOf(kStemUp, {left(132)});
        i.box = row.i;
        ChordOnStave s({j, i});
        EXPECT_EQ(s.layout().StemsOverlap(1, 0), row.overlap) << row.name;
    }
}

// The placement runs on stems laid out at their own x first, as the note
// column layout does.
TEST(ChordLayout, PlacesTheStemsOfAChord)
{
    struct Row {
        const char* name;
        StemPlan first;
        StemPlan second;
        bool overlapNotes;
        // The second stem's x from the first stem's box after placement.
        int (*expected)(const LRect& first);
    };
    // Expected places are functions of the first stem's box because the layout replaces the
    // planned 100..112 before placing. In the last row one stem rises from 142 and the other falls
    // from 118, so they run apart and can share an x.
    const Row rows[] = {
        {"a unison with the option: one unit left of the first stem's left edge",
         stemOf(kStemDown, {left(132)}), stemOf(kStemUp, {right(132)}), true,
         [](const LRect& first) { return first.left - 1; }},
        {"... without it: right of the first stem, one unit on",
         stemOf(kStemDown, {left(132)}), stemOf(kStemUp, {right(132)}), false,
         [](const LRect& first) { return first.right + 1; }},
        {"stems that do not overlap: both at the first stem's left",
         stemOf(kStemUp, {left(142)}), stemOf(kStemDown, {right(118)}), false,
         [](const LRect& first) { return first.left; }},
    };
    for (const Row& row : rows) {
        // Unlike the layout helper, LayoutChord takes no overlap argument, so the option must be
        // set in the document block before the call and stay set until it returns.
        OverlapNotesOption option(row.overlapNotes);
        ChordOnStave s({row.first, row.second});
        LayoutChord(s.host, 0, s.chord);
        // Compares the stem's x and not its box left, since a head right of an up stem moves the
        // box but not the x.
        EXPECT_EQ(stemX(s.writer, s.stems[1]), row.expected(boxAt(s.writer, s.stems[0])))
            << row.name;
    }
}

// Laying out again must not push the stems further along, although the second run starts from
// boxes the first one wrote.
TEST(ChordLayout, ALaidOutChordOfUsualStemsStaysWhereItIs)
{
    ChordOnStave s({stemOf(kStemUp, {left(138), left(136)}), stemOf(kStemDown, {right(126)}),
                    stemOf(kStemDown, {left(122), right(120)})});
    // The first run moves the stems from their planned boxes to their places; only the boxes after
    // it are a fair reference.
    LayoutChord(s.host, 0, s.chord);
    std::vector<LRect> boxes;
    for (const int stem : s.stems)
        boxes.push_back(boxAt(s.writer, stem));
    LayoutChord(s.host, 0, s.chord);
    for (std::size_t n = 0; n < s.stems.size(); ++n) {
        // Only the horizontal edges are compared, as placement within the chord is a matter of x.
        EXPECT_EQ(boxAt(s.writer, s.stems[n]).left, boxes[n].left) << "stem " << n;
        EXPECT_EQ(boxAt(s.writer, s.stems[n]).right, boxes[n].right) << "stem " << n;
    }
}
