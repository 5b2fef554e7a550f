// The stave store and its stem records: index rules, the order of stems,
// the full store, and what a copy of a stem keeps.

#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_stave.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Fills the stave store by appending, inserting and removing, and reads it back through Lefts, so
// stems are told apart by the left edge of their rectangle. The fixture owns one store, already
// reset. Refusals are checked by exception type and, through ThrownIndex, by the index the
// exception carries. The LocStem tests need no store and build their records directly.
class LocStave : public ::testing::Test
{
protected:
    LocStave() : m_pStave(std::make_unique<CLocStave>()) { m_pStave->Reset(); }

    CLocStave& Stave() { return *m_pStave; }
    // Appends stems whose stem rectangles start at `lefts`.
    void Append(const std::vector<int>& lefts)
    {
        for (int left : lefts)
            Stave().NewStem().m_rcStem = LRect{left, 10, left + 2, 60};
    }
    // Left edges fall from 3000 by one a stem, so the filled store is already in the descending
    // order that InsertStemSorted keeps.
    void Fill(int count)
    {
        for (int k = 0; k < count; ++k)
            Stave().NewStem().m_rcStem = LRect{3000 - k, 10, 3002 - k, 60};
    }
    std::vector<int> Lefts()
    {
        std::vector<int> lefts;
        for (int k = 0; k < Stave().GetStemCount(); ++k)
            lefts.push_back(Stave().GetStem(k).m_rcStem.left);
        return lefts;
    }

private:
    std::unique_ptr<CLocStave> m_pStave;
};

// The caller names E and the compiler deduces F. An exception of another type passes through and
// fails the test; -1000 means that nothing was thrown, an index that no test expects.
template <class E, class F> int ThrownIndex(F call)
{
    try {
        call();
    } catch (const E& e) {
        return e.Index();
    }
    return -1000;
}

TEST_F(LocStave, GetStemChecksTheSlotsNotTheCount)
{
    // Three stems are in use, yet slots 200 and 255 can be read: the limit is the 256 slots.
    Append({300, 200, 100});
    EXPECT_EQ(Stave().GetStem(200).m_bFilled, 1); // a reset record
    EXPECT_EQ(Stave().GetStem(255).m_nNotes, 0);
    EXPECT_EQ(ThrownIndex<CLocExc_BadNumStem>([&] { Stave().GetStem(256); }), 256);
    EXPECT_EQ(ThrownIndex<CLocExc_BadNumStem>([&] { Stave().GetStem(-1); }), -1);
}

TEST_F(LocStave, AppendingStopsAt255AndInsertingMayFillTheLast)
{
    Fill(255);
    EXPECT_THROW(Stave().NewStem(), CLocExc_NoEmptyStem);
    CLocStem stem;
    stem.m_rcStem = LRect{5, 0, 7, 40};
    EXPECT_THROW(Stave().InsertStemSorted(stem), CLocExc_NoEmptyStem);
    // A successful insertion marks the caller's stem as copied, so a mark of 0 shows that the
    // refused stem was left alone.
    EXPECT_EQ(stem.m_bCopied, 0);
    EXPECT_EQ(Stave().GetStemCount(), 255);
    Stave().InsertStemAt(255, stem);
    EXPECT_EQ(Stave().GetStemCount(), 256);
    EXPECT_EQ(Stave().GetStem(255).m_rcStem.left, 5);
}

TEST_F(LocStave, InsertingIntoAFullStoreChangesNothing)
{
    // Filling takes two steps because NewStem stops at 255; the last slot is reached through
    // InsertStemAt.
    Fill(256 - 1);
    CLocStem last;
    last.m_rcStem = LRect{1, 0, 3, 40};
    Stave().InsertStemAt(255, last);
    const std::vector<int> before = Lefts();
    CLocStem more;
    more.m_rcStem = LRect{9999, 0, 10001, 40};
    // These are valid slots, so the refusal comes from the full store and not from the index. A
    // stray record would show up in Lefts as 9999.
    for (int at : {0, 100, 255}) {
        // Caught as every full store is: by a handler for CLocExc.
        bool caught = false;
        try {
            Stave().InsertStemAt(at, more);
        } catch (const CLocExc&) {
            caught = true;
        }
        EXPECT_TRUE(caught) << at;
        EXPECT_EQ(Stave().GetStemCount(), 256) << at;
        EXPECT_EQ(Lefts(), before) << at;
    }
}

TEST_F(LocStave, InsertStemAtIndexRules)
{
    Append({300, 200, 100});
    CLocStem stem;
    stem.m_rcStem = LRect{250, 0, 252, 40};
    EXPECT_EQ(ThrownIndex<CLocExc_BadNumStem>([&] { Stave().InsertStemAt(4, stem); }), 4);
    EXPECT_EQ(ThrownIndex<CLocExc_BadNumStem>([&] { Stave().InsertStemAt(-1, stem); }), -1);
    Stave().InsertStemAt(3, stem); // at the count: appended
    // The stems are 300, 200, 100, 250 by now, and inserting at 1 moves the last three up a slot.
    // The index alone decides the place; nothing is sorted.
    Stave().InsertStemAt(1, stem);
    EXPECT_EQ(Lefts(), (std::vector<int>{300, 250, 200, 100, 250}));
}

TEST_F(LocStave, InsertStemSortedKeepsDescendingLeftEdges)
{
    struct Case {
        const char* name;
        int left;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"right of all", 400, {400, 300, 200, 100}},
        {"left of all", 50, {300, 200, 100, 50}},
        {"between", 150, {300, 200, 150, 100}},
        {"equal goes after", 200, {300, 200, 200, 100}},
    };
    for (const Case& c : cases) {
        Stave().Reset();
        Append({300, 200, 100});
        CLocStem stem;
        stem.m_rcStem = LRect{c.left, 0, c.left + 2, 40};
        stem.m_nDots = 2; // marks the new record
        Stave().InsertStemSorted(stem);
        EXPECT_EQ(Lefts(), c.expected) << c.name;
        EXPECT_EQ(stem.m_bCopied, 1) << c.name;
        int copies = 0;
        for (int k = 0; k < Stave().GetStemCount(); ++k)
            if (Stave().GetStem(k).m_nDots == 2) {
                ++copies;
                EXPECT_EQ(Stave().GetStem(k).m_bCopied, 1) << c.name;
            }
        EXPECT_EQ(copies, 1) << c.name;
    }
}

TEST_F(LocStave, RemoveStemShiftsAndResetsTheFreedSlot)
{
    Append({300, 200, 100});
    Stave().GetStem(2).m_nDots = 3;
    Stave().RemoveStem(0);
    EXPECT_EQ(Lefts(), (std::vector<int>{200, 100}));
    EXPECT_EQ(Stave().GetStem(1).m_nDots, 3);
    EXPECT_EQ(Stave().GetStem(2).m_nDots, 0);
    EXPECT_EQ(Stave().GetStem(2).m_rcStem.left, 0);
    // RemoveStem checks against the count, unlike GetStem: slot 2 was readable just above and is
    // refused here.
    EXPECT_EQ(ThrownIndex<CLocExc_BadNumStem>([&] { Stave().RemoveStem(2); }), 2);
}

TEST(LocStem, ResetValues)
{
    CLocStem stem;
    // Fields are first set away from their reset values; m_bFilled and m_bFlagStyle go back to 1,
    // not 0.
    stem.m_bFilled = 0;
    stem.m_bFlagStyle = 0;
    stem.m_Note[3].m_nAcc = 8;
    stem.m_nNotes = 4;
    stem.m_pOrder[0] = &stem.m_Note[3];
    stem.Reset();
    EXPECT_EQ(stem.m_bFilled, 1);
    EXPECT_EQ(stem.m_bFlagStyle, 1);
    EXPECT_EQ(stem.m_nNotes, 0);
    EXPECT_EQ(stem.m_pOrder[0], nullptr);
    for (const CLocNote& note : stem.m_Note)
        EXPECT_EQ(note.m_nAcc, kNoAccidental);
}

TEST(LocStem, ACopyOrdersItsOwnHeads)
{
    CLocStem stem;
    stem.m_nNotes = 2;
    stem.m_Note[0].m_nPos = 130;
    stem.m_Note[1].m_nPos = 134;
    // Entries of m_pOrder point into the record's own m_Note array. A memberwise copy would leave
    // them pointing at the source's heads, so both copying and assigning have to redirect them to
    // the same slots of the new record.
    stem.m_pOrder[0] = &stem.m_Note[1];
    stem.m_pOrder[1] = &stem.m_Note[0];
    const CLocStem copy = stem;
    EXPECT_EQ(copy.m_pOrder[0], &copy.m_Note[1]);
    EXPECT_EQ(copy.m_pOrder[1], &copy.m_Note[0]);
    EXPECT_EQ(copy.m_pOrder[2], nullptr);
    CLocStem assigned;
    assigned = stem;
    EXPECT_EQ(assigned.m_pOrder[0], &assigned.m_Note[1]);
}

TEST(LocStem, AccessorsAndTheirGuards)
{
    CLocStem stem;
    EXPECT_EQ(ThrownIndex<CLocExc_BadNumNote>([&] { stem.GetNote(16); }), 16);
    EXPECT_EQ(ThrownIndex<CLocExc_BadNumNote>([&] { stem.GetNote(-1); }), -1);
    EXPECT_EQ(&stem.GetNote(15), &stem.m_Note[15]);
    EXPECT_THROW(stem.GetBeam(0), CLocExc_NotRecognizedBeam);
    stem.m_Beam[1].m_bValid = 1;
    EXPECT_EQ(&stem.GetBeam(1), &stem.m_Beam[1]);
    EXPECT_THROW(stem.GetBeam(2), CLocExc_NotRecognizedBeam);
    for (int k = 0; k < kStemNoteTries; ++k)
        stem.AddNoteTry(LRect{k, 0, k + 1, 1}, 128, 0);
    EXPECT_THROW(stem.AddNoteTry(LRect{}, 128, 0), CLocExc_NoEmptyNoteTry);
    EXPECT_EQ(stem.m_nTries, kStemNoteTries);
}

TEST(LocStem, BeamEnds)
{
    CLocStem stem;
    stem.m_rcStem = LRect{100, 20, 103, 80};
    EXPECT_FALSE(stem.HasAnyBeam());
    stem.m_End[kStemBottomEnd] = CLocStemEnd{0, 2, 78, 0, 70, -6, 0.1};
    int x = 0, yA = 0, yB = 0;
    EXPECT_EQ(stem.GetBeamEnd(kStemBottomEnd, kStemLeftSide, x, yA, yB), 0);
    // The result is a yes or no, not the count of 2. x is the stem edge on the side asked for, and
    // the smaller y comes first although the record holds 78 before 70.
    EXPECT_EQ(stem.GetBeamEnd(kStemBottomEnd, kStemRightSide, x, yA, yB), 1);
    EXPECT_EQ(x, 103);
    EXPECT_EQ(yA, 70); // ordered
    EXPECT_EQ(yB, 78);
    EXPECT_FALSE(stem.HasBeamAtEnd(kStemTopEnd));
    EXPECT_TRUE(stem.HasBeamAtEnd(kStemBottomEnd));
    EXPECT_TRUE(stem.HasAnyBeam());
    stem.m_End[kStemTopEnd] = CLocStemEnd{1, 0, 22, 30, 0, 6, 0.0};
    EXPECT_EQ(stem.GetBeamEnd(kStemTopEnd, kStemLeftSide, x, yA, yB), 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(yA, 22);
    EXPECT_EQ(yB, 30);
    stem.ClearBeamEnd(kStemBottomEnd);
    EXPECT_FALSE(stem.HasBeamAtEnd(kStemBottomEnd));
    EXPECT_EQ(stem.m_End[kStemBottomEnd].m_y, 78);
}

TEST(LocStem, PositionsAndBeamLines)
{
    // Position 136 maps to the top value and 128 to the bottom one, eight steps apart: 40 / 8 = 5
    // pixels a step, so 129 gives 140 - 5 = 135.
    EXPECT_EQ(CLocStem::YOfPosition(136, 100, 140), 100);
    EXPECT_EQ(CLocStem::YOfPosition(129, 100, 140), 135);
    EXPECT_EQ(CLocStem::YOfPosition(128, 100, 140), 140);
    CLocBeam beam{1, 10, 50, 60, 55, 6, 1, 0.25, 0.0};
    // x 12 is 2 past the beam's start at 10: 50 + 2 * 0.25 = 50.5 gives 51, while x 11 gives 50.25
    // and so 50.
    EXPECT_EQ(beam.GetYAt(12), 51); // 0.5 rounds up
    EXPECT_EQ(beam.GetYAt(11), 50);
}

} // namespace
