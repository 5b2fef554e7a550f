// The revision of stems as tables of cases on stems built by hand: stray
// heads, two stems sharing heads, a stem line through a neighbour's sharp,
// the dot count, two voices split off one stem and the final check. The
// operations that read the page get a drawn staff page.

#include "drawn_chord_staff.h"
#include "hand_stems.h"

#include "recognition/symbols/chord_marks.h"
#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

struct StrayCase {
    const char* name;
    bool down;
    std::vector<HandHead> heads;
    int result;
    const char* kept;
};

TEST(StemRevision, RemoveStrayHeadsKeepsAlternatingHeadsOnTheExpectedSide)
{
    const StrayCase cases[] = {
        {"up, alternating", false, {{true, 130}, {false, 131}, {true, 132}}, 0, "L132 L130 R131"},
        {"up, two neighbours left", false, {{true, 130}, {true, 131}, {true, 132}}, 1, "L132 L130"},
        {"up, leading right head", false, {{false, 128}, {true, 130}}, 1, "L130"},
        {"up, one position twice", false, {{true, 130}, {false, 130}}, 1, "L130"},
        {"up, lone right head", false, {{false, 130}}, 1, ""},
        {"down, lone right head", true, {{false, 130}}, 0, "R130"},
        {"down, far left head", true, {{false, 134}, {true, 130}}, 1, "R134"},
    };
    for (const StrayCase& c : cases) {
        CLocStem stem = MakeStem(200, 100, 260, c.down, c.heads);
        EXPECT_EQ(stem.RemoveStrayHeads(nullptr), c.result) << c.name;
        EXPECT_EQ(HeadText(stem), c.kept) << c.name;
    }
}

TEST(StemRevision, RemoveStrayHeadsSparesHeadsTheOtherStemHasNoPartIn)
{
    CLocStem stem = MakeStem(200, 100, 220, false, {{true, 130}, {true, 131}});
    std::array<int, kStemNoteSlots> protect{};
    EXPECT_EQ(stem.RemoveStrayHeads(&protect), 0);
    EXPECT_EQ(HeadText(stem), "L131 L130");
}

struct SharedCase {
    const char* name;
    std::vector<HandHead> leftHeads;
    std::vector<HandHead> rightHeads;
    int result;
    int which;
    const char* leftKept;
};

// Two stems going up 14 pixels apart, the left one's right heads lying
// where the right one's left heads lie, both of one length and shape.
TEST(StemRevision, OfTwoEqualUpStemsSharingAHeadTheLeftOneGivesWay)
{
    const SharedCase cases[] = {
        {"heads on both sides", {{true, 130}, {false, 131}}, {{true, 131}}, 0, 1, "L130"},
        {"one right head", {{false, 131}}, {{true, 131}}, 1, 1, ""},
        {"all heads right", {{false, 131}, {false, 133}}, {{true, 131}, {true, 133}}, 1, 1, ""},
    };
    CDrawnChordStaff staff;
    staff.Build({});
    const CLocStaveParams params = HandParams();
    for (const SharedCase& c : cases) {
        CLocStem left = MakeStem(200, 100, 210, false, c.leftHeads);
        CLocStem right = MakeStem(214, 100, 210, false, c.rightHeads);
        int which = -1;
        EXPECT_EQ(left.ResolveSharedHeads(staff.Page(), right, which, params), c.result) << c.name;
        EXPECT_EQ(which, c.which) << c.name;
        EXPECT_EQ(HeadText(left), c.leftKept) << c.name;
    }
}

TEST(StemRevision, StemsWhoseHeadsDoNotMeetAreLeftAlone)
{
    CDrawnChordStaff staff;
    staff.Build({});
    CLocStem left = MakeStem(200, 100, 210, false, {{true, 130}});
    CLocStem right = MakeStem(300, 100, 210, false, {{true, 130}});
    int which = -1;
    EXPECT_EQ(left.ResolveSharedHeads(staff.Page(), right, which, HandParams()), 0);
    EXPECT_EQ(HeadText(left), "L130");
    EXPECT_EQ(HeadText(right), "L130");
}

// A chord going down at x 200 with two filled heads at its top and a flag
// at its foot, and beside it a sliver of the same stem (x 202) holding a
// hollow head where the flag encloses white. The flag's rectangle meets
// that head though the flagged stem's line does not: the head is the
// flag's, and the sliver goes; a hollow head clear of the flag stays.
TEST(StemRevision, AHollowHeadInANeighboursFlagIsDropped)
{
    struct Case {
        const char* name;
        int pos; // of the sliver's hollow head
        int result;
        const char* kept;
    };
    const Case cases[] = {
        {"inside the flag", 126, 1, ""},
        {"above the flag", 134, 0, "R134"},
    };
    for (const Case& c : cases) {
        CLocStem flagged = MakeStem(200, 150, 240, true, {{false, 138, true}, {false, 136, true}});
        flagged.m_nFlags = 1;
        flagged.m_rcFlag = {202, 200, 212, 240};
        flagged.UpdateBounds(1);
        CLocStem sliver = MakeStem(202, 160, 240, true, {{false, c.pos, false}});
        int which = -1;
        EXPECT_EQ(flagged.DropHeadsUnderFlag(sliver, which, HandParams()), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(which, 0) << c.name;
        }
        EXPECT_EQ(HeadText(sliver), c.kept) << c.name;
        EXPECT_EQ(HeadText(flagged), "R138 R136") << c.name;
    }
}

struct SharpCase {
    const char* name;
    LRect sharp;
    int result;
    LRect stemAfter;
    const char* kept;
};

// A stem going down at x 200 from y 120 to 200 with its head at the top,
// and a neighbour to the right whose sharp the stem line runs through. A
// cut stem shorter than 3H/4 (30 pixels) goes.
TEST(StemRevision, AStemLineThroughANeighboursSharpIsCutThere)
{
    const SharpCase cases[] = {
        {"sharp below the head", {195, 170, 210, 190}, 0, {200, 120, 202, 170}, "R144"},
        {"too little left above the sharp", {195, 140, 210, 190}, 1, {200, 120, 202, 140}, "R144"},
        {"sharp over the head", {195, 110, 210, 135}, 1, {200, 135, 202, 200}, ""},
    };
    const CLocStaveParams params = HandParams();
    for (const SharpCase& c : cases) {
        CLocStem stem = MakeStem(200, 120, 200, true, {{false, 144}});
        CLocStem neighbour = MakeStem(260, 100, 200, false, {{true, 130}});
        neighbour.m_Note[0].m_nAcc = 128;
        neighbour.m_Note[0].m_rcAcc = c.sharp;
        int which = -1;
        EXPECT_EQ(neighbour.TrimAtAccidentals(stem, which, params), c.result) << c.name;
        EXPECT_EQ(which, 0) << c.name;
        EXPECT_EQ(stem.m_rcStem.top, c.stemAfter.top) << c.name;
        EXPECT_EQ(stem.m_rcStem.bottom, c.stemAfter.bottom) << c.name;
        EXPECT_EQ(HeadText(stem), c.kept) << c.name;
    }
}

// An eighth going up at x 200 (y 150 to 200, its head at the bottom) before
// a chord whose top head took the eighth's stem and flag for a flat (an old
// engraving's flag beside its stem reads as a flat's upright and bowl): the
// "flat" on the flag is that flag, so the eighth stays whole and the head
// loses the sign; without a flag the stem line is cut at the sign as
// before, too short to stay.
TEST(StemRevision, AFlatOnAStemsFlagIsThatFlag)
{
    struct Case {
        const char* name;
        bool flagged;
        int result;
        int stemBottom;
        int accidental;
    };
    const Case cases[] = {
        {"an eighth's flag", true, 0, 200, kNoAccidental},
        {"no flag", false, 1, 152, 32},
    };
    for (const Case& c : cases) {
        CLocStem eighth = MakeStem(200, 150, 200, false, {{true, 127}});
        if (c.flagged) {
            eighth.m_nFlags = 1;
            eighth.m_rcFlag = {202, 150, 212, 175};
            eighth.UpdateBounds(1);
        }
        CLocStem chord = MakeStem(240, 140, 210, false, {{true, 136}, {true, 130}});
        chord.m_Note[0].m_nAcc = 32;
        chord.m_Note[0].m_rcAcc = {199, 152, 212, 172};
        int which = -1;
        EXPECT_EQ(chord.TrimAtAccidentals(eighth, which, HandParams()), c.result) << c.name;
        EXPECT_EQ(eighth.m_rcStem.bottom, c.stemBottom) << c.name;
        EXPECT_EQ(chord.m_Note[0].m_nAcc, c.accidental) << c.name;
        EXPECT_EQ(HeadText(chord), "L136 L130") << c.name;
    }
}

TEST(StemRevision, StemsOverlappingAcrossAreNotCutByEachOthersSigns)
{
    CLocStem stem = MakeStem(200, 120, 200, true, {{false, 144}});
    CLocStem neighbour = MakeStem(201, 100, 200, false, {{true, 130}});
    neighbour.m_Note[0].m_nAcc = 128;
    neighbour.m_Note[0].m_rcAcc = {195, 140, 210, 190};
    int which = -1;
    EXPECT_EQ(stem.TrimAtAccidentals(neighbour, which, HandParams()), 0);
    EXPECT_EQ(stem.m_rcStem.bottom, 200);
}

TEST(StemRevision, DecideDotsTakesTheCountMostHeadsHaveTiesToTheSmaller)
{
    struct DotsCase {
        std::vector<int> dots;
        int expected;
    };
    const DotsCase cases[] = {
        {{1, 1, 0, 0}, 0}, {{1, 1, 2}, 1}, {{2, 2, 1}, 2}, {{0}, 0}, {{3, 3, 3}, 3},
    };
    for (const DotsCase& c : cases) {
        std::vector<HandHead> heads;
        for (std::size_t k = 0; k < c.dots.size(); ++k)
            heads.push_back({true, 128 + 2 * static_cast<int>(k)});
        CLocStem stem = MakeStem(200, 100, 220, false, heads);
        for (std::size_t k = 0; k < c.dots.size(); ++k) {
            CLocNote& note = stem.m_Note[k];
            note.m_nDots = c.dots[k];
            note.m_rcDots = {210, note.m_rcHead.top, 210 + 6 * c.dots[k], note.m_rcHead.bottom};
        }
        stem.DecideDots();
        EXPECT_EQ(stem.m_nDots, c.expected) << ::testing::PrintToString(c.dots);
        if (c.expected > 0) {
            EXPECT_EQ(stem.m_xDotsRight, 210 + 6 * c.expected);
            EXPECT_GE(stem.m_rcBounds.right, stem.m_xDotsRight);
        }
    }
}

TEST(StemRevision, TrimDotsDropsCoveredDotsAndCountsWhatIsLeft)
{
    // Two dots 4 across with a gap of 4 (a strip 12 wide) right of each head.
    CLocStem stem = MakeStem(200, 100, 220, false, {{true, 130}, {true, 132}});
    for (int k = 0; k < 2; ++k) {
        CLocNote& note = stem.m_Note[static_cast<std::size_t>(k)];
        note.m_nDots = 2;
        note.m_rcDots = {210, note.m_rcHead.top + 2, 222, note.m_rcHead.top + 6};
    }
    stem.DecideDots();
    ASSERT_EQ(stem.m_nDots, 2);
    // Another symbol over the second dot of the second head only.
    const LRect cover{214, stem.m_Note[1].m_rcHead.top, 230, stem.m_Note[1].m_rcHead.bottom};
    EXPECT_EQ(stem.TrimDots(cover), 1);
    EXPECT_EQ(stem.m_Note[1].m_nDots, 1);
    EXPECT_EQ(stem.m_Note[1].m_rcDots.right, 214);
    EXPECT_EQ(stem.m_Note[0].m_nDots, 2);
    // Wholly covered, the first head's dots go: one head with one dot and
    // one without tie, and the chord has none.
    EXPECT_EQ(stem.TrimDots(stem.m_Note[0].m_rcDots), 1);
    EXPECT_EQ(stem.m_Note[0].m_nDots, 0);
    EXPECT_EQ(stem.m_nDots, 0);
    // Nothing of the dots under a rectangle elsewhere.
    EXPECT_EQ(stem.TrimDots({400, 0, 410, 10}), 0);
}

TEST(StemRevision, NeedsSplitWithHeadsOnBothSidesAndStemBeyondBoth)
{
    struct SplitNeedCase {
        const char* name;
        int top;
        int bottom;
        std::vector<HandHead> heads;
        int expected;
    };
    // Heads from y 176 to 194; 3H/8 is 15 pixels.
    const SplitNeedCase cases[] = {
        {"stem beyond both", 161, 209, {{true, 132}, {false, 130}}, 1},
        {"too little above", 162, 209, {{true, 132}, {false, 130}}, 0},
        {"too little below", 161, 208, {{true, 132}, {false, 130}}, 0},
        {"one side only", 161, 209, {{true, 132}, {true, 130}}, 0},
        {"one head", 100, 300, {{true, 132}}, 0},
    };
    const CLocStaveParams params = HandParams();
    for (const SplitNeedCase& c : cases) {
        CLocStem stem = MakeStem(200, c.top, c.bottom, false, c.heads);
        EXPECT_EQ(stem.NeedsSplit(params), c.expected) << c.name;
    }
}

// A stem drawn without a break carrying an upper voice left of it and a
// lower voice right of it becomes two chords, the upper going up and the
// lower going down.
TEST(StemRevision, SplitTurnsTwoVoicesIntoTwoChordsOfOppositeDirections)
{
    struct SplitCase {
        const char* name;
        std::vector<HandHead> heads;
        const char* upper;
        const char* lower;
    };
    const SplitCase cases[] = {
        {"two heads", {{true, 134}, {false, 128}}, "L134", "R128"},
        {"a shared position", {{true, 136}, {true, 132}, {false, 132}, {false, 128}}, "L136 L132", "R132 R128"},
    };
    for (const SplitCase& c : cases) {
        CDrawnChordStaff staff;
        const int top = staff.Y(142);
        const int bottom = staff.Y(122);
        const LRect line = staff.Stem(300, top, bottom);
        CLocStave& stave = staff.Build({});
        std::vector<HandHead> heads = c.heads;
        std::stable_sort(heads.begin(), heads.end(),
                         [](const HandHead& a, const HandHead& b) { return a.left != b.left ? a.left : a.pos > b.pos; });
        CLocStem stem;
        stem.Reset();
        stem.m_bValid = 1;
        stem.m_rcStem = line;
        const int half = staff.Spacing() / 2;
        for (const HandHead& head : heads) {
            const int x = head.left ? line.left - 3 * half : line.right;
            stem.m_Note[static_cast<std::size_t>(stem.m_nNotes++)].InitFromRect(
                head.pos, {x, staff.Y(head.pos) - half, x + 3 * half, staff.Y(head.pos) + half});
            stem.m_Note[static_cast<std::size_t>(stem.m_nNotes - 1)].m_bLeft = head.left ? 1 : 0;
            stem.m_Note[static_cast<std::size_t>(stem.m_nNotes - 1)].m_bFilled = 1;
        }
        stem.OrderNoteHeads();
        stem.UpdateBounds(1);
        ASSERT_EQ(stem.NeedsSplit(stave.m_Params), 1) << c.name;
        CLocStem lower;
        stem.Split(staff.Page(), lower);
        EXPECT_EQ(HeadText(stem), c.upper) << c.name;
        EXPECT_EQ(HeadText(lower), c.lower) << c.name;
        EXPECT_EQ(stem.m_bDown, 0) << c.name;
        EXPECT_EQ(lower.m_bDown, 1) << c.name;
        EXPECT_EQ(lower.m_bValid, 1) << c.name;
        EXPECT_EQ(stem.m_rcStem.bottom + 1, lower.m_rcStem.top) << c.name;
        EXPECT_EQ(lower.m_rcStem.bottom, line.bottom) << c.name;
    }
}

// The final check on a stem away from the staff of a drawn page, so that
// no mark is found: a stem reaching past its heads on the side away from
// its free end is cut there, one ending inside its head keeps its end; a lone head on the wrong side of a beamed stem, a stem 3H/8
// long or less and a lone head at the free end reject it.
TEST(StemRevision, CheckAndTrimCutsTheStemAtItsHeadsOrRejectsIt)
{
    struct CheckCase {
        const char* name;
        bool down;
        int top;
        int bottom;
        HandHead head;
        bool beamAtTop; // holds the stem up whatever its heads say
        int result;
        int top_after;
        int bottom_after;
    };
    // The head at 136 lies from y 156 to 164.
    const CheckCase cases[] = {
        {"up stem below its head", false, 60, 190, {true, 136}, false, 0, 60, 164},
        {"down stem above its head", true, 130, 260, {false, 136}, false, 0, 156, 260},
        // Printed stems end at their head's middle: a trim never lengthens.
        {"up stem ending inside its head", false, 60, 160, {true, 136}, false, 0, 60, 160},
        {"down stem starting inside its head", true, 160, 260, {false, 136}, false, 0, 160, 260},
        {"beamed up stem, head right", false, 60, 190, {false, 136}, true, 1, 60, 190},
        {"too short", false, 150, 164, {true, 136}, false, 1, 150, 164},
        {"head at the free end", false, 150, 300, {true, 136}, false, 1, 150, 300},
    };
    CDrawnChordStaff staff;
    CLocStave& stave = staff.Build({});
    CLocStaveParams& params = stave.m_Params;
    params.m_nStaffHeight = kHandStaffHeight;
    for (const CheckCase& c : cases) {
        CLocStem stem = MakeStem(600, c.top, c.bottom, c.down, {c.head});
        stem.m_End[kStemTopEnd].m_nLeft = c.beamAtTop ? 1 : 0;
        EXPECT_EQ(stem.CheckAndTrim(staff.Page(), params, false), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(stem.m_rcStem.top, c.top_after) << c.name;
            EXPECT_EQ(stem.m_rcStem.bottom, c.bottom_after) << c.name;
            EXPECT_EQ(stem.m_dwMarks, 0u) << c.name;
        }
    }
}

TEST(StemRevision, CheckAndTrimDropsTheHollowHeadsOfAMixedChord)
{
    CDrawnChordStaff staff;
    CLocStave& stave = staff.Build({});
    stave.m_Params.m_nStaffHeight = kHandStaffHeight;
    CLocStem stem = MakeStem(600, 60, 190, false, {{true, 136, true}, {false, 137, false}, {true, 138, true}});
    EXPECT_EQ(stem.CheckAndTrim(staff.Page(), stave.m_Params, false), 0);
    EXPECT_EQ(HeadText(stem), "L138 L136");
    EXPECT_EQ(stem.m_bFilled, 1);
}

// A chord above the staff on its third ledger line, its stem going up: the
// ledger line below the head looks like a tenuto below, and the final
// check withdraws the mark once the chord knows its ledger lines.
TEST(StemRevision, CheckAndTrimWithdrawsATenutoThatIsALedgerLine)
{
    for (const bool knowsLedgers : {false, true}) {
        SCOPED_TRACE(knowsLedgers ? "ledger lines known" : "no ledger lines known");
        CDrawnChordStaff staff;
        const int s = staff.Spacing();
        const LRect head = staff.Head(kGlyphNoteheadBlack, 300, 142);
        const LRect line = staff.Stem(head.right - 2, staff.Y(142) - 7 * s / 2, staff.Y(142));
        LRect ledgers{};
        for (const int pos : {138, 140, 142}) {
            const LRect bar{head.left - s / 3, staff.Y(pos) - 1, head.right + s / 3, staff.Y(pos) + 1};
            DrawBar(staff.Image(), bar.left, bar.top, bar.right, bar.bottom);
            UniteRect(ledgers, bar);
        }
        CLocStave& stave = staff.Build({});
        CLocStem stem;
        stem.Reset();
        stem.m_bValid = 1;
        stem.m_rcStem = line;
        CLocNote& note = stem.m_Note[0];
        note.InitFromRect(142, head);
        note.m_bLeft = 1;
        note.m_bFilled = 1;
        stem.m_nNotes = 1;
        stem.m_nLeft = 1;
        if (knowsLedgers) {
            stem.m_nLedger = 3;
            stem.m_rcLedger = ledgers;
        }
        stem.UpdateBounds(1);
        ASSERT_EQ(stem.CheckAndTrim(staff.Page(), stave.m_Params, false), 0);
        EXPECT_EQ(stem.m_dwMarks & kMarkTenutoBelow, knowsLedgers ? 0u : kMarkTenutoBelow);
    }
}

} // namespace
