// The passes over the stems and the steps of the linking pass on staves
// set up by hand: flag balance, stems without heads, a stem split in two, the cross-stave pass
// (its removals and each rule of its decision), the end rule of a beam
// meeting a stem, pruning, the page's beam thickness, and stems that
// refuse their beam.

#include "../symbols/drawn_chord_staff.h"
#include "../symbols/hand_stems.h"

#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_passes.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Staff k's top line at y = 100 + 200 k, level, H = 40.
constexpr int kStaffHeight = 40;

class StemPasses : public ::testing::Test
{
protected:
    explicit StemPasses(int staves = 2)
    {
        for (int k = 0; k < staves; ++k) {
            StaffRecord& staff = m_Staves[static_cast<std::size_t>(k)];
            staff.XStart = 0;
            staff.XEnd = 2000;
            staff.BreakCount = 2;
            for (int b = 0; b < 2; ++b)
                for (int line = 0; line < kStaffLineCount; ++line)
                    staff.Breaks[b].y[line] = 100 + 200 * k + line * kStaffHeight / 4;
            CLocStaveParams& params = m_pLocalizer->GetStave(k).m_Params;
            params.m_bSet = 1;
            params.m_pStaff = &staff;
            params.m_nStaffHeight = kStaffHeight;
            params.m_nBeamThickness = 6;
        }
    }

    // A stem at x with its heads from headTop to headBottom.
    CLocStem& AddStem(int stave, int x, int top, int bottom, int headTop, int headBottom, int heads = 1)
    {
        CLocStave& store = m_pLocalizer->GetStave(stave);
        CLocStem& stem = store.NewStem();
        stem.m_rcStem = {x, top, x + 2, bottom};
        stem.m_rcBounds = stem.m_rcStem;
        stem.m_rcHeads = {x - 12, headTop, x, headBottom};
        stem.m_nNotes = heads;
        for (int i = 0; i < heads; ++i) {
            CLocNote& note = stem.GetNote(i);
            note.m_rcHead = {x - 12, headTop, x, headBottom};
            note.m_nPos = 128 + i;
        }
        return stem;
    }

    std::array<StaffRecord, 4> m_Staves{};
    std::unique_ptr<CLocalizer> m_pLocalizer = std::make_unique<CLocalizer>();
};

TEST_F(StemPasses, FlagsOfTheSmallerSideGo)
{
    struct Case {
        const char* name;
        int sideOne;
        int sideZero;
        int keptOne;
        int keptZero;
    };
    const Case cases[] = {
        {"3 against 3: side 0 loses", 3, 3, 3, 0},
        {"2 against 5: side 1 loses", 2, 5, 0, 5},
        {"all on one side stay", 4, 0, 4, 0},
    };
    for (const Case& c : cases) {
        CLocalizer localizer;
        CLocStave& stave = localizer.GetStave(0);
        for (int i = 0; i < c.sideOne + c.sideZero; ++i) {
            CLocStem& stem = stave.NewStem();
            stem.m_nFlags = 2;
            stem.m_bFlagStyle = i < c.sideOne ? 1 : 0;
            stem.m_rcFlag = {1, 1, 5, 9};
        }
        stave.NewStem().m_bFlagStyle = 0; // no flag: not counted
        BalanceFlags(localizer);
        int keptOne = 0;
        int keptZero = 0;
        for (int i = 0; i < stave.GetStemCount(); ++i) {
            const CLocStem& stem = stave.GetStem(i);
            if (stem.m_nFlags > 0)
                ++(stem.m_bFlagStyle != 0 ? keptOne : keptZero);
            else
                EXPECT_TRUE(stem.m_rcFlag.IsEmpty()) << c.name;
        }
        EXPECT_EQ(keptOne, c.keptOne) << c.name;
        EXPECT_EQ(keptZero, c.keptZero) << c.name;
    }
}

// A stem with an upper voice left of it and a lower voice right of it,
// two heads on one position (so no pixel is read), becomes two chords:
// the second right after the first, going down, and not split again.
TEST_F(StemPasses, AStemCarryingTwoChordsIsSplitInTwo)
{
    CLocStem& stem = AddStem(0, 500, 60, 220, 0, 0);
    stem.m_nNotes = 0;
    stem.m_nLeft = 0;
    stem.m_nRight = 0;
    const struct {
        bool left;
        int pos;
        int y;
    } heads[] = {{true, 134, 115}, {true, 132, 125}, {false, 132, 125}, {false, 128, 145}};
    for (const auto& h : heads) {
        CLocNote& note = stem.GetNote(stem.m_nNotes++);
        const int x = h.left ? 488 : 502;
        note.InitFromRect(h.pos, {x, h.y - 5, x + 12, h.y + 5});
        note.m_bLeft = h.left ? 1 : 0;
        note.m_bFilled = 1;
        ++(h.left ? stem.m_nLeft : stem.m_nRight);
    }
    stem.UpdateBounds(1);
    AddStem(0, 300, 60, 120, 110, 120);
    CRecognitionPage page; // a shared position splits without reading pixels
    SplitTwoChordStems(*m_pLocalizer, page);
    CLocStave& stave = m_pLocalizer->GetStave(0);
    ASSERT_EQ(stave.GetStemCount(), 3);
    const CLocStem& upper = stave.GetStem(0);
    const CLocStem& lower = stave.GetStem(1);
    EXPECT_EQ(upper.m_nNotes, 2);
    EXPECT_EQ(upper.m_bDown, 0);
    EXPECT_EQ(upper.m_nLeft, 2);
    EXPECT_EQ(lower.m_nNotes, 2);
    EXPECT_EQ(lower.m_bDown, 1);
    EXPECT_EQ(lower.m_nRight, 2);
    EXPECT_EQ(upper.m_rcStem.bottom + 1, lower.m_rcStem.top);
    EXPECT_EQ(stave.GetStem(2).m_nNotes, 1);
}

TEST_F(StemPasses, StemsWithoutHeadsGoWithTheirLinkEntries)
{
    for (int i = 0; i < 4; ++i)
        AddStem(0, 900 - 100 * i, 100, 160, 150, 160, 0);
    AddStem(1, 900, 300, 360, 350, 360, 1);
    AddStem(1, 800, 300, 360, 350, 360, 0);
    AddStem(1, 700, 300, 360, 350, 360, 1);
    CLocBeam beam;
    beam.m_x0 = 600;
    beam.m_x1 = 900;
    m_pLocalizer->CrossLinks().AddLink(beam, 0, 1, 0);
    m_pLocalizer->CrossLinks().GetLink(0).AddEntry(1, 2, 0);

    DropStemsWithoutHeads(*m_pLocalizer);
    EXPECT_EQ(m_pLocalizer->GetStave(0).GetStemCount(), 0);
    ASSERT_EQ(m_pLocalizer->GetStave(1).GetStemCount(), 2);
    EXPECT_EQ(m_pLocalizer->GetStem(1, 1).m_rcStem.left, 700);
    ASSERT_EQ(m_pLocalizer->CrossLinks().GetLinkCount(), 1);
    const CLocCrossLink& link = m_pLocalizer->CrossLinks().GetLink(0);
    ASSERT_EQ(link.m_nStems, 1);
    EXPECT_EQ(link.GetEntry(0), (CrossLinkEntry{1, 1, 0}));
}

// Upper staff 0 ends at y = 140, lower staff 1 starts at 300: the gap is
// 160, its quarter 40.
TEST_F(StemPasses, CrossStaveRemovalsAndTakeOvers)
{
    // A lower stave's stem whose heads lie above the upper staff's bottom
    // line leaves it, shared or not.
    AddStem(1, 900, 120, 320, 120, 132).m_bCopied = 0;
    AddStem(1, 800, 120, 320, 120, 132).m_bCopied = 1;
    // A shared chord with its heads in the upper quarter of the gap stays
    // with the upper stave.
    AddStem(0, 500, 100, 190, 160, 172).m_bCopied = 1;
    AddStem(1, 500, 100, 190, 160, 172).m_bCopied = 1;
    // One in the lower quarter stays with the lower stave.
    AddStem(0, 300, 270, 360, 270, 282).m_bCopied = 1;
    AddStem(1, 300, 270, 360, 270, 282).m_bCopied = 1;

    ResolveCrossStaveStems(*m_pLocalizer, CRecognitionPage{});
    ASSERT_EQ(m_pLocalizer->GetStave(0).GetStemCount(), 1);
    EXPECT_EQ(m_pLocalizer->GetStem(0, 0).m_rcStem.left, 500);
    EXPECT_EQ(m_pLocalizer->GetStem(0, 0).m_bCopied, 0);
    ASSERT_EQ(m_pLocalizer->GetStave(1).GetStemCount(), 1);
    EXPECT_EQ(m_pLocalizer->GetStem(1, 0).m_rcStem.left, 300);
    EXPECT_EQ(m_pLocalizer->GetStem(1, 0).m_bCopied, 0);
}

// Phase 2 on what phase 1 leaves: a chord of the lower stave whose stem
// meets the heads of an upper chord leaves the lower stave; one clear of
// every upper chord stays.
TEST_F(StemPasses, ALowerChordMeetingAnUpperChordsHeadsLeavesTheLowerStave)
{
    AddStem(0, 507, 140, 240, 228, 240); // heads from x 495 to 507
    AddStem(1, 500, 230, 320, 300, 312); // its stem runs through them
    AddStem(1, 300, 230, 320, 300, 312);

    ResolveCrossStaveStems(*m_pLocalizer, CRecognitionPage{});
    EXPECT_EQ(m_pLocalizer->GetStave(0).GetStemCount(), 1);
    ASSERT_EQ(m_pLocalizer->GetStave(1).GetStemCount(), 1);
    EXPECT_EQ(m_pLocalizer->GetStem(1, 0).m_rcStem.left, 300);
}

// With one stave there is no pair: a stem whose heads lie where a lower
// stave's would leave it stays.
class StemPassesOneStave : public StemPasses
{
protected:
    StemPassesOneStave() : StemPasses(1) {}
};

TEST_F(StemPassesOneStave, OneStaveHasNoCrossStavePair)
{
    AddStem(0, 900, 20, 100, 40, 52);
    ASSERT_EQ(m_pLocalizer->CountStaves(), 1);
    ResolveCrossStaveStems(*m_pLocalizer, CRecognitionPage{});
    EXPECT_EQ(m_pLocalizer->GetStave(0).GetStemCount(), 1);
}

// Stems of one stave compared with the stems after them (stored rightmost
// first), in the hand geometry: the stem that loses goes, shared
// accidentals stay with one chord.
TEST(OverlappingStems, TheLosingStemGoesAndSharedAccidentalsStayWithOne)
{
    struct Case {
        const char* name;
        CLocStem right;
        CLocStem left;
        std::vector<int> kept;   // stem lefts, rightmost first
        int leftBottom;          // the left stem's bottom after the pass
        int rightAccidental;     // the right chord's accidental code after it
    };
    const auto withSharp = [](CLocStem stem, const LRect& sharp) {
        stem.m_Note[0].m_nAcc = 128;
        stem.m_Note[0].m_rcAcc = sharp;
        stem.UpdateBounds(1);
        return stem;
    };
    const Case cases[] = {
        {"of two up stems sharing their one head the left goes",
         MakeStem(214, 100, 210, false, {{true, 131}}), MakeStem(200, 100, 210, false, {{false, 131}}), {214}, 0, -1},
        {"a stem line through the right chord's sharp, too short above it, goes",
         withSharp(MakeStem(260, 100, 200, false, {{true, 130}}), {195, 140, 210, 190}),
         MakeStem(200, 120, 200, true, {{false, 144}}), {260}, 0, 128},
        {"a stem line cut at the sharp below its head stays",
         withSharp(MakeStem(260, 100, 200, false, {{true, 130}}), {195, 170, 210, 190}),
         MakeStem(200, 120, 200, true, {{false, 144}}), {260, 200}, 170, 128},
        {"two accidentals overlapping: the right chord's goes",
         withSharp(MakeStem(300, 100, 200, false, {{true, 130}}), {270, 190, 284, 215}),
         withSharp(MakeStem(240, 100, 200, false, {{true, 132}}), {268, 185, 282, 210}), {300, 240}, 200, -1},
    };
    CDrawnChordStaff drawn;
    drawn.Build({});
    for (const Case& c : cases) {
        auto localizer = std::make_unique<CLocalizer>();
        CLocStave& stave = localizer->GetStave(0);
        stave.m_Params = HandParams();
        stave.NewStem() = c.right;
        stave.NewStem() = c.left;
        ResolveOverlappingStems(*localizer, drawn.Page());
        std::vector<int> kept;
        for (int i = 0; i < stave.GetStemCount(); ++i)
            kept.push_back(stave.GetStem(i).m_rcStem.left);
        EXPECT_EQ(kept, c.kept) << c.name;
        if (kept.size() == 2) {
            EXPECT_EQ(stave.GetStem(1).m_rcStem.bottom, c.leftBottom) << c.name;
            EXPECT_EQ(stave.GetStem(0).m_Note[0].m_nAcc, c.rightAccidental) << c.name;
        }
    }
}

// The final check on stems away from the staff of a drawn page: a stem
// with a lone head at its free end goes with its link entry, the other is
// cut at its head and keeps its entry, renumbered.
TEST(FinalStemCheck, ARejectedStemLeavesTheStaveAndItsLink)
{
    CDrawnChordStaff drawn;
    const CLocStave& built = drawn.Build({});
    auto localizer = std::make_unique<CLocalizer>();
    CLocStave& stave = localizer->GetStave(0);
    stave.m_Params = built.m_Params;
    stave.m_Params.m_nStaffHeight = kHandStaffHeight;
    stave.NewStem() = MakeStem(600, 150, 300, false, {{true, 136}}); // head at the free end
    stave.NewStem() = MakeStem(500, 60, 190, false, {{true, 136}});  // reaches below its head
    CLocBeam beam;
    beam.m_x0 = 500;
    beam.m_x1 = 600;
    localizer->CrossLinks().AddLink(beam, 0, 0, 0);
    localizer->CrossLinks().GetLink(0).AddEntry(0, 1, 0);

    FinalStemCheck(*localizer, drawn.Page(), false);
    ASSERT_EQ(stave.GetStemCount(), 1);
    EXPECT_EQ(stave.GetStem(0).m_rcStem.left, 500);
    EXPECT_EQ(stave.GetStem(0).m_rcStem.bottom, HeadCentre(136) + kHandHeadHeight / 2);
    ASSERT_EQ(localizer->CrossLinks().GetLinkCount(), 1);
    const CLocCrossLink& link = localizer->CrossLinks().GetLink(0);
    ASSERT_EQ(link.m_nStems, 1);
    EXPECT_EQ(link.GetEntry(0), (CrossLinkEntry{0, 0, 0}));
}

// A slot left empty, as a stave store that could not be allocated leaves
// it, is still counted in AttemptedStaves(); the pairs are walked over the
// staves in use only.
TEST_F(StemPasses, AStaveThatCouldNotBeAllocatedEndsThePairs)
{
    AddStem(1, 900, 300, 360, 350, 360);
    m_pLocalizer->GetStave(3); // slot 2 left empty below it
    ASSERT_EQ(m_pLocalizer->AttemptedStaves(), 3);
    EXPECT_NO_THROW(ResolveCrossStaveStems(*m_pLocalizer, CRecognitionPage{}));
    EXPECT_EQ(m_pLocalizer->CountStaves(), 2);
    EXPECT_EQ(m_pLocalizer->GetStave(1).GetStemCount(), 1);
}

TEST(CrossStaveDecision, EachRuleKeepsItsStave)
{
    // bu = 140, tl = 300: gap 160, q = 40, middle 220; H = 40, h = 20.
    struct Case {
        const char* name;
        CrossStaveChoice choice;
        bool upper;
    };
    const auto make = [](int mid, int fOut, LRect fBox, int jOut, LRect jBox) {
        CrossStaveChoice c;
        c.bu = 140;
        c.tl = 300;
        c.mid = mid;
        c.fStem = {0, 150, 2, 290};
        c.fHeads = {0, mid - 6, 10, mid + 6};
        c.jHeads = c.fHeads;
        c.fOutside = fOut;
        c.fBox = fBox;
        c.jOutside = jOut;
        c.jBox = jBox;
        c.h = kStaffHeight;
        return c;
    };
    const LRect none{};
    Case cases[] = {
        {"1: head centre in the upper quarter", make(179, 0, none, 0, none), true},
        {"2: head centre in the lower quarter", make(260, 0, none, 0, none), false},
        {"3: f without outside heads, J with some", make(240, 0, none, 1, {0, 150, 10, 160}), true},
        {"3: neither has some, below the middle", make(221, 0, none, 0, none), false},
        {"3: neither has some, at the middle", make(220, 0, none, 0, none), true},
        {"4: f with some, J without", make(200, 1, {0, 190, 10, 200}, 0, none), false},
        {"5.1: both boxes end above tl - h", make(200, 1, {0, 150, 10, 270}, 1, {0, 150, 10, 275}), true},
        {"5.2: both boxes start below bu + h", make(200, 1, {0, 170, 10, 290}, 1, {0, 165, 10, 290}), false},
        {"5.3: f's box nearer tl than J's to bu", make(200, 1, {0, 150, 10, 295}, 1, {0, 175, 10, 280}), false},
        {"5.4: J's box nearer bu than f's to tl", make(200, 1, {0, 150, 10, 280}, 1, {0, 145, 10, 280}), true},
    };
    // 5.5 to 5.11 need boxes that pass 5.1 to 5.4: both from 150 to 285.
    const LRect wide{0, 150, 10, 285};
    Case fStemHigh{"5.5: f's stem ends above the gap's middle", make(200, 2, wide, 2, wide), true};
    fStemHigh.choice.fStem = {0, 150, 2, 210};
    Case fStemLow{"5.6: f's stem starts below the gap's middle", make(200, 2, wide, 2, wide), false};
    fStemLow.choice.fStem = {0, 230, 2, 290};
    Case deeper{"5.7: f's box reaches deeper, head below the middle", make(230, 2, {0, 150, 10, 291}, 2,
                                                                           {0, 150, 10, 285}),
                false};
    Case higher{"5.8: J's box reaches higher, head above the middle", make(210, 2, {0, 156, 10, 285}, 2,
                                                                           {0, 150, 10, 285}),
                true};
    Case singleNearTop{"5.9: one head each, nearer the upper staff", make(210, 1, wide, 1, wide), true};
    Case singleNearBottom{"5.9: one head each, nearer the lower staff", make(230, 1, wide, 1, wide), false};
    Case singleAgainstMore{"5.9: one head against more", make(230, 1, wide, 3, wide), true};
    Case moreAgainstSingle{"5.10: more against one head", make(210, 3, wide, 1, wide), false};
    Case widerSpacing{"5.11: f's heads spaced at least as J's", make(230, 2, wide, 3, wide), true};
    Case closerSpacing{"5.11: f's heads closer than J's", make(210, 3, wide, 2, wide), false};
    // A head written on its staff's ledger lines across the gap (space 10):
    // the lines lead from that staff to the head, the first a space from the
    // staff, the last at the head; the other copy's "ledger lines" lie
    // beyond its head, the far staff's lines among them.
    Case lowerLedgers{"0: ledger lines lead up from the lower staff, head in the upper quarter",
                      make(150, 14, {0, 160, 10, 290}, 17, {0, 160, 10, 330}), false};
    Case upperLedgers{"0: ledger lines lead down from the upper staff, head in the lower quarter",
                      make(290, 17, {0, 110, 10, 280}, 14, {0, 150, 10, 280}), true};
    Case bothLead{"0: lines lead from both staves, the quarter rule decides",
                  make(150, 14, {0, 160, 10, 290}, 1, {0, 150, 10, 150}), true};
    Case tooFew{"0: lines missing between staff and head lead nowhere",
                make(150, 4, {0, 160, 10, 290}, 17, {0, 160, 10, 330}), true};
    Case beyondTheHead{"0: lines running on beyond the head lead nowhere",
                       make(150, 20, {0, 100, 10, 290}, 17, {0, 160, 10, 330}), true};
    Case throughAChord{"0: lines running up through a chord's heads lead to it",
                       make(145, 17, {0, 130, 10, 290}, 17, {0, 160, 10, 330}), false};
    throughAChord.choice.fHeads = {0, 120, 10, 170};
    throughAChord.choice.jHeads = throughAChord.choice.fHeads;
    for (const Case* c : {&lowerLedgers, &upperLedgers, &bothLead, &tooFew, &beyondTheHead, &throughAChord})
        EXPECT_EQ(KeepInUpperStave(c->choice), c->upper) << c->name;
    for (const Case* c : {&fStemHigh, &fStemLow, &deeper, &higher, &singleNearTop, &singleNearBottom,
                          &singleAgainstMore, &moreAgainstSingle, &widerSpacing, &closerSpacing})
        EXPECT_EQ(KeepInUpperStave(c->choice), c->upper) << c->name;
    for (const Case& c : cases)
        EXPECT_EQ(KeepInUpperStave(c.choice), c.upper) << c.name;
}

// A 7-pixel beam from (100, 200) to (300, 200) on a stave of H = 40.
TEST(CrossLinkMeetsStem, TheEndRuleOnASevenPixelBeam)
{
    CLocStaveParams params;
    params.m_nStaffHeight = kStaffHeight;
    CLocCrossLink link;
    link.ResetLinks();
    link.m_x0 = 100;
    link.m_y0 = 200;
    link.m_x1 = 300;
    link.m_y1 = 200;
    link.m_nStep = 7;
    link.AddEntry(0, 0, 0); // beamed at its top
    CRecognitionPage page; // the rules below read no pixel
    struct Case {
        const char* name;
        LRect stem;
        int meets;
        int end;
    };
    const Case cases[] = {
        {"top 4 above the line joins at end 0", {200, 196, 202, 260}, 1, 0},
        {"crossed, nearer its top: end 0", {200, 190, 202, 300}, 1, 0},
        {"bottom just above the beam: end 1, which a top-beamed link refuses", {150, 140, 152, 197}, 0, 1},
        {"beyond the span and tolerance", {330, 196, 332, 260}, 0, -1},
    };
    for (const Case& c : cases) {
        int end = -1;
        EXPECT_EQ(link.MeetsStem(page, c.stem, 10, end, params), c.meets) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
    }
    // With entries at both ends the same stem joins at the end found.
    link.AddEntry(0, 1, 1);
    int end = -1;
    EXPECT_EQ(link.MeetsStem(page, {150, 140, 152, 197}, 10, end, params), 1);
    EXPECT_EQ(end, 1);
}

TEST_F(StemPasses, PruningLimitsAtH40)
{
    // Limits (H + 1) / 2 = 20 for a link seeded from one stem, (H + 2) / 3 =
    // 14 for one seeded from more.
    struct Case {
        int before;
        int width;
        bool kept;
    };
    const Case cases[] = {{1, 20, false}, {1, 21, true}, {2, 14, false}, {2, 15, true}};
    CLocCrossLinkList& table = m_pLocalizer->CrossLinks();
    int x = 0;
    for (const Case& c : cases) {
        CLocBeam beam;
        beam.m_x0 = x;
        beam.m_x1 = x + c.width;
        beam.m_nStep = 6;
        table.AddLink(beam, 0, x / 100, 0);
        CLocCrossLink& link = table.GetLink(table.GetLinkCount() - 1);
        link.AddEntry(0, x / 100 + 50, 0);
        link.m_nStemsBefore = c.before;
        x += 100;
    }
    CLocBeam single;
    single.m_x0 = 1000;
    single.m_x1 = 1100;
    table.AddLink(single, 0, 99, 0); // one entry: too few, whatever its width
    table.PruneLinks();
    std::vector<int> kept;
    for (int i = 0; i < table.GetLinkCount(); ++i)
        kept.push_back(table.GetLink(i).m_x1 - table.GetLink(i).m_x0);
    EXPECT_EQ(kept, (std::vector<int>{21, 15}));
}

TEST_F(StemPasses, StavesOfOnePageShareTheirBeamThicknessOnlyWhenAlike)
{
    struct Case {
        const char* name;
        int h1;
        int expected0;
        int expected1;
    };
    const Case cases[] = {
        {"60 and 71 keep their own", 71, 6, 9},
        {"60 and 62 take the mean", 62, 8, 8},
    };
    for (const Case& c : cases) {
        CLocalizer localizer;
        for (int k = 0; k < 2; ++k) {
            CLocStaveParams& params = localizer.GetStave(k).m_Params;
            params.m_nStaffHeight = k == 0 ? 60 : c.h1;
            params.ResetBeamThickness(k == 0 ? 6 : 9);
            params.m_nBeamWeight = 2;
        }
        localizer.CrossLinks().UnifyBeamThickness();
        EXPECT_EQ(localizer.GetStave(0).m_Params.m_nBeamThickness, c.expected0) << c.name;
        EXPECT_EQ(localizer.GetStave(1).m_Params.m_nBeamThickness, c.expected1) << c.name;
    }
}

TEST_F(StemPasses, AStemRefusingItsBeamLeavesTheLinkAndAnEmptiedLinkGoes)
{
    // The beam reaches far enough beside the first two stems only.
    AddStem(0, 400, 100, 200, 190, 200);
    AddStem(0, 300, 100, 200, 190, 200);
    AddStem(0, 1000, 100, 200, 190, 200);
    CLocBeam wide;
    wide.m_x0 = 290;
    wide.m_y0 = 100;
    wide.m_x1 = 420;
    wide.m_y1 = 100;
    wide.m_nStep = 6;
    CLocCrossLinkList& table = m_pLocalizer->CrossLinks();
    table.AddLink(wide, 0, 0, 0);
    table.GetLink(0).AddEntry(0, 1, 0);
    CLocBeam narrow = wide; // within the third stem's width
    narrow.m_x0 = 1000;
    narrow.m_x1 = 1002;
    table.AddLink(narrow, 0, 2, 0);
    table.SetStemBeamEnds();
    ASSERT_EQ(table.GetLinkCount(), 1);
    EXPECT_EQ(table.GetLink(0).m_nStems, 2);
    EXPECT_FALSE(m_pLocalizer->GetStem(0, 2).HasAnyBeam());
    EXPECT_TRUE(m_pLocalizer->GetStem(0, 0).HasBeamAtEnd(0));
}

TEST_F(StemPasses, OfTwoLinksSharingAStemTheOuterLineTakesTheOther)
{
    for (int i = 0; i < 4; ++i)
        AddStem(0, 400 - 100 * i, 100, 200, 190, 200);
    CLocCrossLinkList& table = m_pLocalizer->CrossLinks();
    const auto beamAt = [](int x0, int x1, int y) {
        CLocBeam beam;
        beam.m_x0 = x0;
        beam.m_x1 = x1;
        beam.m_y0 = y;
        beam.m_y1 = y;
        beam.m_nStep = 6;
        return beam;
    };
    // All ends 0: the higher line (y 100) survives and takes stem 3.
    table.AddLink(beamAt(100, 300, 110), 0, 3, 0);
    table.GetLink(0).AddEntry(0, 2, 0);
    table.AddLink(beamAt(200, 400, 100), 0, 2, 0);
    table.GetLink(1).AddEntry(0, 0, 0);
    int keepB = -1;
    EXPECT_EQ(table.AbsorbSharing(table.GetLink(0), table.GetLink(1), keepB), 1);
    EXPECT_EQ(keepB, 1);
    EXPECT_EQ(table.GetLink(1).m_nStems, 3);
    EXPECT_EQ(table.GetLink(1).m_x0, 100); // reaches its new stem

    // Every entry of the dropped link shared: nothing is merged.
    CLocCrossLinkList& other = m_pLocalizer->CrossLinks();
    other.RemoveAll();
    other.AddLink(beamAt(200, 400, 110), 0, 2, 0);
    other.AddLink(beamAt(200, 400, 100), 0, 2, 0);
    other.GetLink(1).AddEntry(0, 0, 0);
    EXPECT_EQ(other.AbsorbSharing(other.GetLink(0), other.GetLink(1), keepB), 1);
    EXPECT_EQ(keepB, 1);
    EXPECT_EQ(other.GetLink(1).m_nStems, 2);
    // No shared entry: nothing happens.
    other.GetLink(0).SetEntry(0, {0, 3, 0});
    EXPECT_EQ(other.AbsorbSharing(other.GetLink(0), other.GetLink(1), keepB), 0);
}

// A chord kept by one stave of two gives its heads on the other stave that
// stave's positions: the code of the other copy's head it overlaps most
// (its last head aside), else one counted from that staff's bottom line.
TEST_F(StemPasses, AChordKeptByOneStaveMarksItsHeadsOnTheOther)
{
    const auto chord = [](std::vector<std::pair<int, int>> heads) { // (centre y, position code)
        CLocStem stem;
        stem.Reset();
        stem.m_bCopied = 1;
        stem.m_rcStem = {500, 100, 502, 340};
        for (const auto& [y, pos] : heads) {
            CLocNote& note = stem.GetNote(stem.m_nNotes++);
            note.m_rcHead = {488, y - 6, 500, y + 6};
            note.m_nPos = pos;
        }
        return stem;
    };
    const CLocStaveParams& upper = m_pLocalizer->GetStave(0).m_Params; // lines 100 to 140
    const CLocStaveParams& lower = m_pLocalizer->GetStave(1).m_Params; // lines 300 to 340
    struct Expected {
        int cross;
        int pos;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> heads;
        std::vector<std::pair<int, int>> other;
        bool fromTop;
        std::vector<Expected> after; // in the heads' order
    };
    const Case cases[] = {
        {"kept below: the top head takes its partner's code",
         {{135, 150}, {170, 145}, {310, 136}},
         {{135, 130}, {170, 123}, {310, 110}},
         true,
         {{-1, 130}, {0, 145}, {0, 136}}},
        {"kept below, no partner: counted from the upper staff's bottom line",
         {{135, 150}, {310, 136}},
         {{60, 140}, {135, 131}}, // its last head is not looked at
         true,
         {{-1, 129}, {0, 136}}},
        {"kept above: the bottom head goes to the lower staff",
         {{120, 132}, {310, 110}},
         {{120, 150}, {310, 136}, {400, 120}},
         false,
         {{0, 132}, {1, 136}}},
        {"a single head stays", {{135, 150}}, {{135, 130}, {170, 123}}, true, {{0, 150}}},
    };
    for (const Case& c : cases) {
        CLocStem stem = chord(c.heads);
        const CLocStem other = chord(c.other);
        stem.AssignToStave(other, c.fromTop ? upper : lower, c.fromTop ? 1 : 0);
        EXPECT_EQ(stem.m_bCopied, 0) << c.name;
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(stem.GetNote(static_cast<int>(i)).m_nCross, c.after[i].cross) << c.name << " head " << i;
            EXPECT_EQ(stem.GetNote(static_cast<int>(i)).m_nPos, c.after[i].pos) << c.name << " head " << i;
        }
    }
}

} // namespace
