// Arpeggios through several staves: the records of neighbouring staves with
// one id joined, on systems built by hand.

#include "recognition/driver/arpeggio_links.h"

#include "editops/stave_walks.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// An arpeggio to insert; its box is relative to the origin of its own stave, not to the page.
struct Arpeggio {
    int stave;
    int id;
    SRect box;
};

// What is read back of a stored arpeggio record: its id, its box and the first and last stave it
// is marked as spanning.
struct Linked {
    int id;
    SRect box;
    int first;
    int last;
};

bool SameRect(const SRect& a, const SRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A system of `staves` staves (origins 300 apart) holding the arpeggios.
class CArpeggioSystem
{
public:
    // Each arpeggio is inserted into the stave it names, and cursor 0 ends on stave 0 whatever the
    // list held.
    CArpeggioSystem(int staves, const std::vector<Arpeggio>& arpeggios) : m_test(ScoreShape{1, 1, 1, staves})
    {
        ScoreContext* context = m_test.context;
        for (const Arpeggio& a : arpeggios) {
            EXPECT_TRUE(m_test.SelectStave(0, 0, 0, 0, a.stave));
            std::uint8_t* record = InsertObjectAtX(context, 0, a.box.left + 1, sizeof(ArpeggioRecord), OT_ARPG);
            EXPECT_NE(record, nullptr);
            auto* arpeggio = reinterpret_cast<ArpeggioRecord*>(record);
            arpeggio->m_wId = static_cast<std::uint16_t>(a.id);
            // The insertion call gets only an x position, so the box is written into the record
            // afterwards, together with the id that linking matches on.
            arpeggio->m_Header.m_rcBox = a.box;
        }
        EXPECT_TRUE(m_test.SelectStave(0, 0, 0, 0, 0));
    }

    // Lists the arpeggios of one stave in stream order and passes over other object types. The
    // walk runs on the work cursor, and the records are copied out, so a result stays valid when
    // another stave is read.
    std::vector<Linked> Records(int stave)
    {
        std::vector<Linked> records;
        EXPECT_TRUE(m_test.SelectStave(kWorkCursor, 0, 0, 0, stave));
        for (std::uint8_t* r = FirstObject(m_test.context, kWorkCursor); r != nullptr; r = NextObject(m_test.context, kWorkCursor))
            if (GetObjectType(r) == OT_ARPG) {
                const auto* a = reinterpret_cast<const ArpeggioRecord*>(r);
                records.push_back({a->m_wId, a->m_Header.m_rcBox, a->m_bFirstStave, a->m_bLastStave});
            }
        return records;
    }

    TestScore m_test;
    // Built from m_test's header and context, so it has to stay declared after m_test: members are
    // initialised in declaration order.
    CScore score{m_test.header, m_test.context};
};

TEST(LinkArpeggios, NeighbouringStavesJoined)
{
    // Stave origins lie 300 apart (y 200, 500, 800).
    const SRect upper{10, 5, 20, 40};
    const SRect lower{14, 0, 30, 35};
    {
        SCOPED_TRACE("one stave: nothing changes");
        CArpeggioSystem system(1, {{0, 5, upper}});
        // The result is 1 here, where nothing is joined, as well as for the joined pair below, so
        // it is no count of links.
        EXPECT_EQ(LinkArpeggios(system.score), 1);
        const std::vector<Linked> r = system.Records(0);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_TRUE(SameRect(r[0].box, upper));
        EXPECT_EQ(r[0].first, 0);
        EXPECT_EQ(r[0].last, 0);
    }
    {
        SCOPED_TRACE("two staves: a common extent, each reaching into the other");
        CArpeggioSystem system(2, {{0, 5, upper}, {1, 5, lower}, {1, 6, {200, 0, 210, 35}}});
        EXPECT_EQ(LinkArpeggios(system.score), 1);
        const std::vector<Linked> top = system.Records(0);
        const std::vector<Linked> bottom = system.Records(1);
        ASSERT_EQ(top.size(), 1u);
        ASSERT_EQ(bottom.size(), 2u);
        // Both records take the mean of the two left edges, (10 + 14) / 2 = 12, and of the right
        // edges, (20 + 30) / 2 = 25. Vertically the box runs from the upper top, 5, to the lower
        // bottom, 35, which is 335 seen from the upper stave's origin.
        EXPECT_TRUE(SameRect(top[0].box, SRect{12, 5, 25, 35 + 300}));
        // The same extent seen from the lower stave, whose origin is 300 further down: the top
        // becomes 5 - 300 = -295 and the bottom stays 35.
        EXPECT_TRUE(SameRect(bottom[0].box, SRect{12, 5 - 300, 25, 35}));
        EXPECT_EQ(top[0].first, 0);
        EXPECT_EQ(top[0].last, 1);
        EXPECT_EQ(bottom[0].first, 0);
        EXPECT_EQ(bottom[0].last, 1);
        EXPECT_TRUE(SameRect(bottom[1].box, SRect{200, 0, 210, 35})) << "another id stays alone";
    }
    {
        SCOPED_TRACE("three staves: the middle record keeps its lower pair");
        CArpeggioSystem system(3, {{0, 5, upper}, {1, 5, upper}, {2, 5, upper}});
        LinkArpeggios(system.score);
        // Links go by pairs of neighbours, so the top record ends at stave 1, not 2. The middle
        // one belongs to both pairs, 0 to 1 and 1 to 2, and holds the numbers of the second.
        EXPECT_EQ(system.Records(0)[0].last, 1);
        EXPECT_EQ(system.Records(1)[0].first, 1);
        EXPECT_EQ(system.Records(1)[0].last, 2);
        EXPECT_EQ(system.Records(2)[0].first, 1);
    }
    {
        SCOPED_TRACE("two with one id in a stave: the first is found");
        const SRect later{100, 5, 110, 40};
        CArpeggioSystem system(2, {{0, 5, upper}, {0, 5, later}, {1, 5, lower}});
        LinkArpeggios(system.score);
        const std::vector<Linked> top = system.Records(0);
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(top[0].last, 1);
        // The second record with the id keeps its box and its span of stave 0 alone, though its id
        // matches the one in stave 1.
        EXPECT_TRUE(SameRect(top[1].box, later));
        EXPECT_EQ(top[1].last, 0);
    }
}

TEST(LinkArpeggios, TheCursorIsPutBack)
{
    // Id 5 stands in staves 0 and 1, id 7 in stave 1 only, and stave 2 is empty, so the searches
    // below can both hit and miss.
    CArpeggioSystem system(3, {{0, 5, {10, 5, 20, 40}}, {1, 5, {10, 5, 20, 40}}, {1, 7, {200, 5, 210, 40}}});
    ScoreContext* context = system.m_test.context;
    // The cursor is parked on a middle stave and moved past its first object, so a reset to the
    // start of the stave or the system would show.
    ASSERT_TRUE(system.m_test.SelectStave(0, 0, 0, 0, 1));
    FirstObject(context, 0);
    const int offset = NextObjectOffset(context, 0);
    LinkArpeggios(system.score);
    EXPECT_EQ(GetStaveIndex(context, 0), 1);
    EXPECT_EQ(GetObjectOffset(context, 0), offset);
    // A search gives a non-negative value when the id is in that stave and -1 otherwise. It must
    // also leave cursor 0 alone, which the last two checks confirm after both hits and misses.
    EXPECT_GE(FindArpeggioById(system.score, 7, 1), 0);
    EXPECT_EQ(FindArpeggioById(system.score, 7, 0), -1);
    // Staves count from 0, so 3 is one past the last of this system.
    EXPECT_EQ(FindArpeggioById(system.score, 5, 3), -1) << "no such stave";
    EXPECT_EQ(GetStaveIndex(context, 0), 1);
    EXPECT_EQ(GetObjectOffset(context, 0), offset);
}

} // namespace
