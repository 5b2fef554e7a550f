// The event list's edge cases: handles, the free list and the high-water
// mark, moves, SetAt, walking, locking and memory failure.

#include "midi/sequence/event_list.h"
#include "midi/sequence/midi_object.h"
#include "midi/sequence/object_pool.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Distinct item pointers without allocating anything.
std::vector<int> g_items(70000);
// The index must stay below 70000. The vector is not resized after construction, so equal indexes
// give equal addresses and an item can be compared by pointer.
void* item(int i)
{
    return &g_items[static_cast<std::size_t>(i)];
}

// Step hands back the item at h and moves h on to the neighbour in the chosen direction. The list
// refuses null items, so a null here means the end of the walk and not a stored value.
std::vector<void*> walk(const CEventList& list, bool forward = true)
{
    std::vector<void*> items;
    std::uint16_t h = forward ? list.GetHead() : list.GetTail();
    while (void* p = list.Step(h, forward))
        items.push_back(p);
    return items;
}

// GoogleTest builds a new fixture for each test, so m_list starts out without a block and the
// first handle given is 1.
class EventListTest : public ::testing::Test
{
protected:
    // The failure hook is set through a free function and outlives the list. An empty function
    // clears it, so a test that ends early cannot make allocations fail in the next one.
    void TearDown() override { SetMidiAllocFailure({}); }
    CEventList m_list;
};

TEST_F(EventListTest, FreshListHasNoBlockAndAnswersNothing)
{
    EXPECT_FALSE(m_list.HasBlock());
    EXPECT_EQ(m_list.GetHeadItem(), nullptr);
    EXPECT_EQ(m_list.GetTailItem(), nullptr);
    EXPECT_EQ(m_list.RemoveTail(), nullptr);
    // Without a block, Step leaves the caller's handle alone, unlike a step from the last node,
    // which sets it to 0.
    std::uint16_t h = 1;
    EXPECT_EQ(m_list.Step(h, true), nullptr);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m_list.Lock(), 0);
    EXPECT_EQ(m_list.Unlock(), 0);
}

TEST_F(EventListTest, FirstInsertionCreatesBlockOfThousandAndHandleOne)
{
    EXPECT_EQ(m_list.AddTail(item(0)), 1);
    EXPECT_TRUE(m_list.HasBlock());
    EXPECT_EQ(m_list.GetCapacity(), 1000);
    // Handle 0 means "none", so a block of 1000 nodes holds handles 1 to 999. The loop uses up the
    // last of them; the next insertion needs node 1000, and the block grows by half to 1500.
    for (int i = 1; i < 999; ++i)
        m_list.AddTail(item(i));
    EXPECT_EQ(m_list.GetCapacity(), 1000);
    EXPECT_EQ(m_list.AddTail(item(999)), 1000);
    EXPECT_EQ(m_list.GetCapacity(), 1500);
}

TEST_F(EventListTest, NullItemIsRefused)
{
    EXPECT_EQ(m_list.AddTail(nullptr), 0);
    EXPECT_EQ(m_list.SetAt(3, nullptr), 0);
    EXPECT_TRUE(m_list.IsEmpty());
}

TEST_F(EventListTest, InsertionsAtTheEndsAndAroundHandles)
{
    const std::uint16_t b = m_list.AddTail(item(1));
    m_list.AddHead(item(0));
    const std::uint16_t d = m_list.AddTail(item(3));
    m_list.InsertBefore(d, item(2));
    m_list.InsertAfter(b, item(9));  // 0 1 9 2 3
    m_list.InsertBefore(0, item(4)); // appends
    m_list.InsertAfter(0, item(8));  // prepends
    EXPECT_EQ(walk(m_list),
              (std::vector<void*>{item(8), item(0), item(1), item(9), item(2), item(3), item(4)}));
    // The backward walk starts at the tail, so its first item shows that inserting before 0 moved
    // the tail as well as the links.
    EXPECT_EQ(walk(m_list, false).front(), item(4));
}

TEST_F(EventListTest, InsertingNextToAnUnusedHandleIsRefused)
{
    m_list.AddTail(item(0));
    EXPECT_EQ(m_list.InsertBefore(7, item(1)), 0);
    EXPECT_EQ(m_list.InsertAfter(7, item(1)), 0);
    EXPECT_EQ(m_list.CountItems(), 1u);
}

TEST_F(EventListTest, RemovingTheTopHandleTrimsFreeNodesBelowIt)
{
    for (int i = 1; i <= 6; ++i)
        m_list.AddTail(item(i));
    // Handle 5 lies below the mark of 6, so its node goes on the free list and the mark stays.
    m_list.Remove(5);
    EXPECT_TRUE(m_list.IsOnFreeList(5));
    EXPECT_EQ(m_list.GetHighWaterMark(), 6);
    // Removing 6 lowers the mark past 6 and past the free node 5, down to 4, which is in use. Both
    // must leave the free list, or 5 could be given out twice: once from there and once when the
    // mark rises again.
    m_list.Remove(6);
    EXPECT_EQ(m_list.GetHighWaterMark(), 4);
    EXPECT_FALSE(m_list.IsOnFreeList(5));
    EXPECT_FALSE(m_list.IsOnFreeList(6));
    // The next insertion takes the top again, never a handle above the mark.
    EXPECT_EQ(m_list.AddTail(item(7)), 5);
}

TEST_F(EventListTest, FreedHandlesAreReusedBeforeTheMarkGrows)
{
    for (int i = 1; i <= 5; ++i)
        m_list.AddTail(item(i));
    m_list.Remove(2);
    m_list.Remove(4);
    const std::uint16_t a = m_list.AddTail(item(6));
    const std::uint16_t b = m_list.AddTail(item(7));
    // Which freed handle comes back first is left open; what counts is that both are used before
    // the mark goes to 6.
    EXPECT_TRUE((a == 4 && b == 2) || (a == 2 && b == 4));
    EXPECT_EQ(m_list.GetHighWaterMark(), 5);
    EXPECT_EQ(m_list.AddTail(item(8)), 6);
}

TEST_F(EventListTest, RemoveIgnoresInvalidHandles)
{
    m_list.AddTail(item(1));
    m_list.AddTail(item(2));
    m_list.Remove(2);
    m_list.Remove(0);
    m_list.Remove(2);   // already free
    m_list.Remove(900); // above the mark
    EXPECT_EQ(walk(m_list), std::vector<void*>{item(1)});
}

TEST_F(EventListTest, RemoveTailLeavesAWalkableList)
{
    for (int i = 1; i <= 3; ++i)
        m_list.AddTail(item(i));
    EXPECT_EQ(m_list.RemoveTail(), item(3));
    EXPECT_EQ(walk(m_list), (std::vector<void*>{item(1), item(2)}));
    // The new tail must have no next node, or a forward walk would run on into the removed one.
    EXPECT_EQ(m_list.GetNext(m_list.GetTail()), 0);
    m_list.RemoveTail();
    m_list.RemoveTail();
    EXPECT_EQ(m_list.GetHead(), 0);
    EXPECT_EQ(m_list.GetTail(), 0);
}

TEST_F(EventListTest, MovesKeepHandleAndItem)
{
    // The numbers in moved and expected are item indexes, which equal the insertion order: item i
    // is stored at handles[i].
    struct Row {
        const char* name;
        bool before;
        int target; // index into handles, -1 for 0
        int moved;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"before 0 moves to the end", true, -1, 0, {1, 2, 3, 0}},
        {"after 0 moves to the front", false, -1, 3, {3, 0, 1, 2}},
        {"before a later node", true, 3, 0, {1, 2, 0, 3}},
        {"after an earlier node", false, 0, 3, {0, 3, 1, 2}},
        {"already before its target", true, 2, 1, {0, 1, 2, 3}},
        {"already after its target", false, 1, 2, {0, 1, 2, 3}},
        {"already last, before 0", true, -1, 3, {0, 1, 2, 3}},
        {"onto itself", true, 1, 1, {0, 1, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CEventList list;
        std::uint16_t handles[4];
        for (int i = 0; i < 4; ++i)
            handles[i] = list.AddTail(item(i));
        // Handle 0 means the end for MoveBefore and the front for MoveAfter, so one value serves
        // both kinds of row.
        const std::uint16_t target = row.target < 0 ? 0 : handles[row.target];
        const std::uint16_t moved = row.before ? list.MoveBefore(target, handles[row.moved])
                                               : list.MoveAfter(target, handles[row.moved]);
        EXPECT_EQ(moved, handles[row.moved]);
        std::vector<void*> expected;
        for (int i : row.expected)
            expected.push_back(item(i));
        EXPECT_EQ(walk(list), expected);
        // A move relinks nodes in both directions. The reversed walk catches a wrong previous link
        // that the forward walk would not notice.
        EXPECT_EQ(walk(list, false), std::vector<void*>(expected.rbegin(), expected.rend()));
        EXPECT_EQ(list.GetAt(handles[row.moved]), item(row.moved));
    }
    CEventList list;
    list.AddTail(item(0));
    // With no item to move, be it handle 0 or one above the mark, the answer is 0.
    EXPECT_EQ(list.MoveBefore(0, 0), 0);
    EXPECT_EQ(list.MoveAfter(0, 50), 0);
}

TEST_F(EventListTest, SetAtPutsAnItemBackUnderItsOldHandle)
{
    for (int i = 1; i <= 4; ++i)
        m_list.AddTail(item(i));
    m_list.Remove(2);
    EXPECT_EQ(m_list.SetAt(2, item(20)), 2);
    // The handle comes back but the old place does not: item 20 is linked at the tail, after 4.
    EXPECT_EQ(walk(m_list), (std::vector<void*>{item(1), item(3), item(4), item(20)}));
    EXPECT_FALSE(m_list.IsOnFreeList(2));
    // In use: only the item changes.
    EXPECT_EQ(m_list.SetAt(3, item(30)), 3);
    EXPECT_EQ(walk(m_list), (std::vector<void*>{item(1), item(30), item(4), item(20)}));
}

TEST_F(EventListTest, ChangesInPlaceAreCountedAndNamed)
{
    for (int i = 1; i <= 4; ++i)
        m_list.AddTail(item(i));
    m_list.Remove(3);
    // Taken after the insertions and the removal, so that only the two changes below may be
    // reported.
    const std::uint32_t start = m_list.GetVersion();
    // A new item at a handle in use, and an item whose contents changed.
    m_list.SetAt(2, item(20));
    m_list.NoteItemChanged(4);
    std::vector<std::uint16_t> changed;
    ASSERT_TRUE(m_list.GetChangesSince(start, changed));
    EXPECT_EQ(changed, (std::vector<std::uint16_t>{2, 4}));
    // No item, no change: handle 0, a free node, one above the mark.
    const std::uint32_t after = m_list.GetVersion();
    for (std::uint16_t handle : {0, 3, 9})
        m_list.NoteItemChanged(handle);
    EXPECT_EQ(m_list.GetVersion(), after);
}

TEST_F(EventListTest, SetAtAboveTheMarkFreesTheGap)
{
    m_list.AddTail(item(1));
    // The mark jumps from 1 to 5. The skipped handles 2 to 4 must go on the free list, otherwise
    // they would lie below the mark and never be given out.
    EXPECT_EQ(m_list.SetAt(5, item(5)), 5);
    EXPECT_EQ(m_list.GetHighWaterMark(), 5);
    for (std::uint16_t h = 2; h <= 4; ++h)
        EXPECT_TRUE(m_list.IsOnFreeList(h)) << h;
    EXPECT_EQ(walk(m_list), (std::vector<void*>{item(1), item(5)}));
}

TEST_F(EventListTest, SetAtBeyondTheCapacityGrowsByHalfUntilItFits)
{
    EXPECT_EQ(m_list.SetAt(2400, item(1)), 2400);
    // 1000 grows to 1500, 2250 and then 3375, the first size with a node 2400.
    EXPECT_EQ(m_list.GetCapacity(), 3375);
    EXPECT_EQ(m_list.GetAt(2400), item(1));
    EXPECT_EQ(m_list.SetAt(0xFFFE, item(2)), 0);
    EXPECT_EQ(m_list.SetAt(0, item(2)), 0);
    // The highest handle is 0xFFFD, or 65533. It needs 65534 nodes counting node 0, and there
    // growth stops: half again on 57654 would be 86481, so the last step is cut to the limit.
    EXPECT_EQ(m_list.SetAt(0xFFFD, item(3)), 0xFFFD);
    EXPECT_EQ(m_list.GetCapacity(), 0xFFFE);
}

TEST_F(EventListTest, StepFromTheLastNodeEndsTheWalk)
{
    m_list.AddTail(item(1));
    std::uint16_t h = m_list.GetTail();
    EXPECT_EQ(m_list.Step(h, true), item(1));
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m_list.Step(h, true), nullptr);
}

TEST_F(EventListTest, LockCountsAndKeepsTheBlockLocked)
{
    m_list.AddTail(item(1));
    EXPECT_EQ(m_list.Lock(), 1);
    EXPECT_EQ(m_list.Lock(), 2);
    // Growth while held: the list unlocks, grows and locks again.
    for (int i = 0; i < 1200; ++i)
        m_list.AddTail(item(i));
    // 1201 items need more than the first 1000 nodes, so the block grew once while the count stood
    // at 2. The unlocks below show that the count survived, and that it stops at 0.
    EXPECT_EQ(m_list.GetCapacity(), 1500);
    EXPECT_EQ(m_list.Unlock(), 1);
    EXPECT_EQ(m_list.Unlock(), 0);
    EXPECT_EQ(m_list.Unlock(), 0);
    EXPECT_EQ(m_list.CountItems(), 1201u);
}

TEST_F(EventListTest, NoMemoryForTheBlockGivesHandleZero)
{
    // The hook is asked with the size in bytes, and true makes that allocation fail.
    SetMidiAllocFailure([](std::size_t) { return true; });
    EXPECT_EQ(m_list.AddTail(item(1)), 0);
    EXPECT_FALSE(m_list.HasBlock());
}

TEST_F(EventListTest, NoMemoryToGrowLeavesTheListUnchanged)
{
    for (int i = 0; i < 999; ++i)
        m_list.AddTail(item(i));
    // Set only now, when handles 1 to 999 are taken, so that the failure hits the growth and not
    // the first block.
    SetMidiAllocFailure([](std::size_t) { return true; });
    EXPECT_EQ(m_list.AddTail(item(999)), 0);
    EXPECT_EQ(m_list.GetCapacity(), 1000);
    EXPECT_EQ(m_list.GetHighWaterMark(), 999);
    EXPECT_EQ(m_list.CountItems(), 999u);
    SetMidiAllocFailure({});
    // The refused insertion used up no handle: the retry gets 1000, the one it would have had.
    EXPECT_EQ(m_list.AddTail(item(999)), 1000);
}

// A list grows two arrays, its items and its links. When the items' array
// grew (and moved) but the links' could not, the list keeps its capacity,
// reads its items where they went, and grows once there is memory again.
TEST_F(EventListTest, GrowingOnlyTheItemsLeavesTheListWhole)
{
    std::vector<void*> items;
    for (int i = 0; i < 999; ++i) {
        m_list.AddTail(item(i));
        items.push_back(item(i));
    }
    // 1,000 nodes grow to 1,500: the links take 1,500 x 4 bytes.
    SetMidiAllocFailure([](std::size_t bytes) { return bytes == 1500 * 4; });
    EXPECT_EQ(m_list.AddTail(item(999)), 0);
    EXPECT_EQ(m_list.GetCapacity(), 1000);
    // Reading each item back would show a list that still used the items' address from before the
    // move.
    EXPECT_EQ(walk(m_list), items);
    EXPECT_EQ(m_list.GetAt(500), item(499));
    SetMidiAllocFailure({});
    EXPECT_EQ(m_list.AddTail(item(999)), 1000);
    items.push_back(item(999));
    EXPECT_EQ(walk(m_list), items);
    std::vector<void*> backwards(items.rbegin(), items.rend());
    // The links are moved by this second growth, so both directions are walked again.
    EXPECT_EQ(walk(m_list, false), backwards);
    EXPECT_EQ(m_list.GetCapacity(), 1500);
}

TEST_F(EventListTest, RemoveAllLeavesAnEmptyListWithoutBlock)
{
    m_list.AddTail(item(1));
    // The lock is held on purpose: RemoveAll must work on a locked list and bring the count back
    // to 0.
    m_list.Lock();
    // The count is not tied to this list, so the test compares it before and after and expects no
    // fixed number.
    const std::size_t arrays = CMidiArray::CountInUse();
    m_list.RemoveAll();
    // Its items and its links.
    EXPECT_EQ(CMidiArray::CountInUse(), arrays - 2);
    EXPECT_FALSE(m_list.HasBlock());
    EXPECT_EQ(m_list.GetLockCount(), 0);
    EXPECT_EQ(m_list.AddTail(item(2)), 1);
}

} // namespace
