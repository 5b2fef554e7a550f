// The cross-link records and table without a page: entries renumbered as
// stems are removed, inserted and split, the system-position rule, the
// majority stave and end, the accessors' answers outside the table, the
// table's x0 order, and the table's box search.

#include "recognition/localizers/localizer.h"
#include "recognition/symbols/loc_exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Checks how cross-link entries keep pointing at the right stem while staves change, and how the
// table orders and finds its links. The fixture tests go through the localizer, whose stem
// removals and insertions must renumber the entries held in its table. The record tests use a lone
// link, which is reset before anything is added to it. This helper copies just the first m_nStems
// slots of the fixed array, so whole lists compare with == and leftover slots never count.
std::vector<CrossLinkEntry> Entries(const CLocCrossLink& link)
{
    return {link.m_aEntries.begin(), link.m_aEntries.begin() + link.m_nStems};
}

CLocBeam BeamAt(int x0, int y0, int x1, int y1)
{
    CLocBeam beam;
    beam.m_bValid = 1;
    beam.m_x0 = x0;
    beam.m_y0 = y0;
    beam.m_x1 = x1;
    beam.m_y1 = y1;
    beam.m_nStep = 6;
    beam.m_nCount = 1;
    return beam;
}

class CrossLinks : public ::testing::Test
{
protected:
    CrossLinks()
    {
        // Staves 0 to 2 get ten stems each, with x falling from 1000 at stem 0 to 910 at stem 9.
        // Stave 5 is never filled, which the index fault test relies on.
        for (int k = 0; k < 3; ++k)
            for (int s = 0; s < 10; ++s)
                m_pLocalizer->GetStave(k).NewStem().m_rcStem = {1000 - 10 * s, 100, 1002 - 10 * s, 200};
    }

    CLocCrossLinkList& Table() { return m_pLocalizer->CrossLinks(); }

    std::unique_ptr<CLocalizer> m_pLocalizer = std::make_unique<CLocalizer>();
};

TEST_F(CrossLinks, EntriesFollowRemovalsInsertionsAndSplits)
{
    Table().AddLink(BeamAt(10, 50, 90, 50), 2, 5, 0);
    Table().GetLink(0).AddEntry(2, 7, 1);
    Table().AddLink(BeamAt(200, 50, 290, 50), 1, 5, 0); // another stave: untouched
    const std::vector<CrossLinkEntry> other{{1, 5, 0}};

    // The entry for stem 5 is dropped and the one for stem 7 becomes stem 6, keeping its end.
    m_pLocalizer->RemoveStemFromStave(2, 5);
    EXPECT_EQ(Entries(Table().GetLink(0)), (std::vector<CrossLinkEntry>{{2, 6, 1}}));
    EXPECT_EQ(m_pLocalizer->GetStave(2).GetStemCount(), 9);

    // Stem 6 split: the beam at its bottom end belongs to the lower part.
    CLocStem half;
    half.Reset();
    EXPECT_EQ(m_pLocalizer->InsertStemAfter(2, 6, half), 1);
    EXPECT_EQ(Entries(Table().GetLink(0)), (std::vector<CrossLinkEntry>{{2, 7, 1}}));
    EXPECT_EQ(m_pLocalizer->GetStave(2).GetStemCount(), 10);

    // The beam at the top end of a split stem stays with the upper part.
    Table().GetLink(0).SetEntry(0, {2, 6, 0});
    // Called on the table directly, so the stave's own stems do not change here. The last argument
    // tells a split (1) from an insertion (0); it matters just for entries exactly at the given
    // index.
    Table().ShiftStemNumbers(2, 6, 1);
    EXPECT_EQ(Entries(Table().GetLink(0)), (std::vector<CrossLinkEntry>{{2, 6, 0}}));
    // Inserted (not split): the stem at the index moves up whatever its end.
    Table().ShiftStemNumbers(2, 6, 0);
    EXPECT_EQ(Entries(Table().GetLink(0)), (std::vector<CrossLinkEntry>{{2, 7, 0}}));
    EXPECT_EQ(Entries(Table().GetLink(1)), other);

    // A link left without entries leaves the table.
    m_pLocalizer->RemoveStemFromStave(2, 7);
    // An assertion, because the next line needs the other link to have moved down to index 0.
    ASSERT_EQ(Table().GetLinkCount(), 1);
    EXPECT_EQ(Entries(Table().GetLink(0)), other);
}

TEST_F(CrossLinks, RemovalFromAStaveNotAllocatedIsAnIndexFault)
{
    EXPECT_THROW(m_pLocalizer->RemoveStemFromStave(5, 0), CLocExc_BadNumStave);
    EXPECT_THROW(m_pLocalizer->InsertStemAfter(5, 0, CLocStem{}), CLocExc_BadNumStave);
}

TEST_F(CrossLinks, AFullStaveRefusesTheSecondChordAndTheEntriesStay)
{
    CLocStave& stave = m_pLocalizer->GetStave(0);
    while (stave.GetStemCount() < kStaveStemSlots)
        stave.InsertStemAt(stave.GetStemCount(), CLocStem{});
    Table().AddLink(BeamAt(10, 50, 90, 50), 0, 3, 1);
    // The refused insertion must also skip the renumbering: had the shift run anyway, this
    // bottom-end entry would read {0, 4, 1}.
    EXPECT_EQ(m_pLocalizer->InsertStemAfter(0, 3, CLocStem{}), 0);
    EXPECT_EQ(Entries(Table().GetLink(0)), (std::vector<CrossLinkEntry>{{0, 3, 1}}));
}

// One offer to a prepared link. The appended field is both the expected return value and the
// expected growth of the entry count.
struct SystemCase {
    const char* name;
    int next;            // flags of the stave that made the link
    int prev;
    std::vector<int> staves; // entries already in the link, in order
    int added;
    int appended;
};

TEST(CrossLinkRecord, SystemPositionRule)
{
    // The order of the entries counts, not just the set of staves: 0, 1, 2 refuse stave 3, while
    // 2, 1, 0 accept it.
    const SystemCase cases[] = {
        {"last stave refuses another", 0, 1, {3}, 2, 0},
        {"last stave takes its own", 0, 1, {3}, 3, 1},
        {"only stave of its system refuses another", 0, 0, {3}, 4, 0},
        {"middle stave takes every stave", 1, 1, {1, 5, 9}, 20, 1},
        {"first stave: 0, 1, 2 refuse 3", 1, 0, {0, 1, 2}, 3, 0},
        {"first stave: 0, 1, 2 take 1 (the middle)", 1, 0, {0, 1, 2}, 1, 1},
        {"2, 1, 0 keep middle 2 and take 3", 1, 0, {2, 1, 0}, 3, 1},
        {"an empty link takes any", 0, 0, {}, 7, 1},
    };
    for (const SystemCase& c : cases) {
        CLocCrossLink link;
        link.ResetLinks();
        link.m_bNextInSystem = c.next;
        link.m_bPrevInSystem = c.prev;
        for (std::size_t i = 0; i < c.staves.size(); ++i)
            link.m_aEntries[i] = {c.staves[i], static_cast<int>(i), 0};
        // The slots are filled by hand, since AddEntry would apply the very rule under test to the
        // setup; the count must then be set to match.
        link.m_nStems = static_cast<int>(c.staves.size());
        // Stem 99 matches no prepared entry, so the answer turns on the stave alone.
        EXPECT_EQ(link.AddEntry(c.added, 99, 0), c.appended) << c.name;
        EXPECT_EQ(link.m_nStems, static_cast<int>(c.staves.size()) + c.appended) << c.name;
    }
}

TEST(CrossLinkRecord, AMiddleStaveLinkFillsTo32)
{
    CLocCrossLink link;
    link.ResetLinks();
    for (int i = 0; i < kCrossLinkEntries; ++i)
        ASSERT_EQ(link.AddEntry(i % 4, i, 0), 1);
    // Stave 1 was accepted several times in the loop, so this refusal comes from the full array
    // and not from the stave.
    EXPECT_EQ(link.AddEntry(1, 40, 0), 0);
    EXPECT_EQ(link.m_nStems, kCrossLinkEntries);
}

TEST(CrossLinkRecord, MajorityStaveAndEnd)
{
    struct Case {
        const char* name;
        std::vector<CrossLinkEntry> entries;
        int stave;
        int end;
    };
    // In the first case stave 2 is the first to reach two entries, yet stave 1 wins because it
    // appears earlier in the list.
    const Case cases[] = {
        {"staves 1, 2, 2, 1: the earliest of a tie", {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, 1, 0},
        {"more entries of stave 2", {{1, 0, 1}, {2, 0, 1}, {2, 1, 1}}, 2, 1},
        {"ends 0, 1: a tie gives end 1", {{0, 0, 0}, {0, 1, 1}}, 0, 1},
        {"ends 0, 0, 1", {{0, 0, 0}, {0, 1, 0}, {0, 2, 1}}, 0, 0},
    };
    for (const Case& c : cases) {
        CLocCrossLink link;
        link.ResetLinks();
        for (const CrossLinkEntry& e : c.entries)
            link.AddEntry(e.m_nStave, e.m_nStem, e.m_nEnd);
        // Starting from -1, which no case expects, shows that both outputs are really written; the
        // end is also the return value.
        int stave = -1;
        int end = -1;
        EXPECT_EQ(link.GetMajority(stave, end), c.end) << c.name;
        EXPECT_EQ(stave, c.stave) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
    }
    CLocCrossLink empty;
    empty.ResetLinks();
    int stave = 0;
    int end = 0;
    EXPECT_THROW(empty.GetMajority(stave, end), CLocExc_NoStemsInBeam);
}

TEST(CrossLinkRecord, EntryGuardsRemovalSortAndMerge)
{
    CLocCrossLink link;
    link.ResetLinks();
    link.AddEntry(1, 3, 1);
    link.AddEntry(0, 2, 0);
    link.AddEntry(1, 7, 0);
    link.AddEntry(0, 4, 1);
    // Four entries make 0 to 3 valid, so these are the nearest bad indexes on either side.
    for (const int bad : {-1, 4})
        try {
            link.GetEntry(bad);
            ADD_FAILURE() << bad;
        } catch (const CLocExc_BadNumStem& e) {
            EXPECT_EQ(e.Index(), bad); // the entry index
        }
    EXPECT_THROW(link.RemoveEntry(4), CLocExc_BadNumStem);

    link.SortEntries(); // ascending stave, within one descending stem
    EXPECT_EQ(Entries(link), (std::vector<CrossLinkEntry>{{0, 4, 1}, {0, 2, 0}, {1, 7, 0}, {1, 3, 1}}));
    // The end is part of this comparison, unlike in the merge below.
    EXPECT_EQ(link.HasEntry(1, 7, 0), 1);
    EXPECT_EQ(link.HasEntry(1, 7, 1), 0);

    // Later entries close the gap. The vacated last slot has its stave and stem set to -1 but
    // keeps the end of {1, 3, 1}, which stood there.
    link.RemoveEntry(1);
    EXPECT_EQ(Entries(link), (std::vector<CrossLinkEntry>{{0, 4, 1}, {1, 7, 0}, {1, 3, 1}}));
    EXPECT_EQ(link.m_aEntries[3].m_nStave, -1);
    EXPECT_EQ(link.m_aEntries[3].m_nStem, -1);
    EXPECT_EQ(link.m_aEntries[3].m_nEnd, 1); // the end stays

    CLocCrossLink other;
    other.ResetLinks();
    other.AddEntry(1, 7, 1); // the same stem at its other end: not taken
    other.AddEntry(2, 0, 0);
    // Merging matches on stave and stem only, so {1, 7, 1} is skipped because {1, 7, 0} is
    // present. New entries go at the end without sorting again.
    link.MergeEntries(other);
    EXPECT_EQ(Entries(link), (std::vector<CrossLinkEntry>{{0, 4, 1}, {1, 7, 0}, {1, 3, 1}, {2, 0, 0}}));
}

TEST_F(CrossLinks, AccessorsAnswerMinusOneOutsideTheTable)
{
    Table().AddLink(BeamAt(10, 50, 90, 60), 0, 1, 0);
    const int count = Table().GetLinkCount();
    // The first index past the end is tried as well as -1. The preset 7 and 5 show that a failed
    // call leaves its outputs alone.
    for (const int i : {-1, count}) {
        SPoint p{7, 7};
        int end = 5;
        EXPECT_EQ(Table().GetStemCount(i), -1) << i;
        EXPECT_EQ(Table().GetStart(i, p), -1) << i;
        EXPECT_EQ(Table().GetEnd(i, p), -1) << i;
        EXPECT_EQ(Table().GetMajorityStave(i, end), -1) << i;
        EXPECT_EQ(p.x, 7) << i;
        EXPECT_EQ(end, 5) << i;
    }
    SPoint start{};
    SPoint finish{};
    int end = -1;
    EXPECT_EQ(Table().GetStemCount(0), 1);
    // Here 0 means success, whereas GetMajorityStave returns the stave itself, which happens to be
    // 0.
    EXPECT_EQ(Table().GetStart(0, start), 0);
    EXPECT_EQ(Table().GetEnd(0, finish), 0);
    EXPECT_EQ(Table().GetMajorityStave(0, end), 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(start.x, 10);
    EXPECT_EQ(finish.y, 60);
}

TEST_F(CrossLinks, LinksStayInX0OrderAndTheBoxSearchFindsThem)
{
    // Each beam is 50 wide and rises from y 80 to 70, so its box spans 70 to 80. The repeated 100
    // checks that equal positions are both kept.
    for (const int x0 : {300, 100, 500, 200, 100})
        Table().AddLink(BeamAt(x0, 80, x0 + 50, 70), 0, x0 / 100, 0);
    std::vector<int> order;
    for (int i = 0; i < Table().GetLinkCount(); ++i)
        order.push_back(Table().GetLink(i).m_x0);
    EXPECT_EQ(order, (std::vector<int>{100, 100, 200, 300, 500}));

    // A changed record moves down to its place.
    Table().GetLink(0).m_x0 = 400;
    Table().GetLink(0).m_x1 = 450;
    // Writing m_x0 directly leaves the table out of order until this call. The record with 400
    // passes 100, 200 and 300 and stops before 500, at index 3.
    Table().Reposition(0);
    order.clear();
    for (int i = 0; i < Table().GetLinkCount(); ++i)
        order.push_back(Table().GetLink(i).m_x0);
    EXPECT_EQ(order, (std::vector<int>{100, 200, 300, 400, 500}));

    struct Case {
        const char* name;
        LRect rect;
        bool found;
        LRect box;
    };
    // Edges are inclusive: a left of 550 still meets the box ending at 550, while a top of 81
    // misses boxes ending at 80. A hit replaces the rectangle with the link's box, and a miss
    // leaves it as given.
    const Case cases[] = {
        {"touching the box's right edge", {550, 75, 560, 76}, true, {500, 70, 550, 80}},
        {"below every box", {200, 81, 260, 90}, false, {200, 81, 260, 90}},
        {"between two boxes", {251, 60, 299, 90}, false, {251, 60, 299, 90}},
    };
    for (const Case& c : cases) {
        LRect rect = c.rect;
        EXPECT_EQ(m_pLocalizer->FindCrossLinkBox(rect), c.found) << c.name;
        EXPECT_EQ(rect.left, c.box.left) << c.name;
        EXPECT_EQ(rect.top, c.box.top) << c.name;
        EXPECT_EQ(rect.right, c.box.right) << c.name;
        EXPECT_EQ(rect.bottom, c.box.bottom) << c.name;
    }

    m_pLocalizer->Free();
    EXPECT_EQ(Table().GetLinkCount(), 0);
}

} // namespace
