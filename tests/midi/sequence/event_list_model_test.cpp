// The event list against a std::list model over long random sequences of
// insertions, removals, moves and put-backs: after every step both walks must
// match the model, every item must still sit at the handle it was given, and
// no handle may lie above the high-water mark.

#include "midi/sequence/event_list.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <list>
#include <random>
#include <vector>

namespace
{

struct Entry {
    std::uint16_t handle;
    int* item;
};

class ListModel
{
public:
    ListModel(std::uint32_t seed, std::size_t ceiling)
        : m_rng(seed), m_items(200000), m_ceiling(ceiling)
    {
    }

    void Step()
    {
        int op = Pick(0, m_model.empty() ? 3 : 11);
        // Above the ceiling the list shrinks, so that each run hovers at its
        // own size while handles are freed and reused.
        if (m_model.size() >= m_ceiling && op <= 4)
            op = 5;
        switch (op) {
        case 0:
            Insert([&](int* p) { return m_list.AddHead(p); }, m_model.begin());
            break;
        case 1:
        case 2:
            Insert([&](int* p) { return m_list.AddTail(p); }, m_model.end());
            break;
        case 3: {
            if (m_model.empty()) {
                Insert([&](int* p) { return m_list.InsertBefore(0, p); }, m_model.end());
                break;
            }
            auto at = RandomEntry();
            Insert([&](int* p) { return m_list.InsertBefore(at->handle, p); }, at);
            break;
        }
        case 4: {
            auto at = RandomEntry();
            Insert([&](int* p) { return m_list.InsertAfter(at->handle, p); }, std::next(at));
            break;
        }
        case 5:
        case 6: {
            auto at = RandomEntry();
            m_list.Remove(at->handle);
            m_model.erase(at);
            break;
        }
        case 7: {
            void* item = m_list.RemoveTail();
            ASSERT_EQ(item, m_model.back().item);
            m_model.pop_back();
            break;
        }
        case 8: {
            auto moved = RandomEntry();
            const bool toEnd = Pick(0, 4) == 0;
            auto target = toEnd ? m_model.end() : RandomEntry();
            if (target == moved)
                break;
            ASSERT_EQ(m_list.MoveBefore(toEnd ? 0 : target->handle, moved->handle), moved->handle);
            m_model.splice(target, m_model, moved);
            break;
        }
        case 9: {
            auto moved = RandomEntry();
            const bool toFront = Pick(0, 4) == 0;
            auto target = toFront ? m_model.end() : RandomEntry();
            if (target == moved)
                break;
            ASSERT_EQ(m_list.MoveAfter(toFront ? 0 : target->handle, moved->handle), moved->handle);
            m_model.splice(toFront ? m_model.begin() : std::next(target), m_model, moved);
            break;
        }
        case 10: {
            // An undo's put-back: remove, then store under the same handle,
            // which links it at the tail.
            auto at = RandomEntry();
            const Entry entry = *at;
            m_list.Remove(entry.handle);
            m_model.erase(at);
            ASSERT_EQ(m_list.SetAt(entry.handle, entry.item), entry.handle);
            m_model.push_back(entry);
            break;
        }
        case 11: {
            // Replacing the item of a used handle keeps its place.
            auto at = RandomEntry();
            int* item = NextItem();
            ASSERT_EQ(m_list.SetAt(at->handle, item), at->handle);
            at->item = item;
            break;
        }
        }
    }

    void Check()
    {
        // Forward, then backward, against the model, without allocating:
        // the walks are compared node by node. Plain comparisons in one pass
        // each: the check runs after each of tens of thousands of steps in a
        // build that does not optimise test code.
        ++m_nCheck;
        std::uint16_t h = m_list.GetHead();
        std::size_t at = 0;
        for (const Entry& e : m_model) {
            if (m_list.Step(h, true) != e.item)
                FAIL() << "the forward walk differs from the model at entry " << at;
            if (e.handle == 0 || e.handle > m_list.GetHighWaterMark())
                FAIL() << "handle " << e.handle << " outside 1.." << m_list.GetHighWaterMark();
            if (m_list.GetAt(e.handle) != e.item)
                FAIL() << "handle " << e.handle << " holds another item";
            if (m_aSeenInCheck[e.handle] == m_nCheck)
                FAIL() << "handle " << e.handle << " given twice";
            m_aSeenInCheck[e.handle] = m_nCheck;
            ++at;
        }
        ASSERT_EQ(h, 0);
        ASSERT_EQ(m_list.Step(h, true), nullptr);
        h = m_list.GetTail();
        for (auto it = m_model.rbegin(); it != m_model.rend(); ++it) {
            --at;
            if (m_list.Step(h, false) != it->item)
                FAIL() << "the backward walk differs from the model at entry " << at;
        }
        ASSERT_EQ(h, 0);
    }

    std::size_t Size() const { return m_model.size(); }
    std::uint16_t Capacity() const { return m_list.GetCapacity(); }

private:
    template <class Add> void Insert(Add add, std::list<Entry>::iterator where)
    {
        int* item = NextItem();
        const std::uint16_t handle = add(item);
        ASSERT_NE(handle, 0);
        m_model.insert(where, Entry{handle, item});
    }

    std::list<Entry>::iterator RandomEntry()
    {
        auto it = m_model.begin();
        std::advance(it, Pick(0, static_cast<int>(m_model.size()) - 1));
        return it;
    }

    int* NextItem() { return &m_items[m_next++ % m_items.size()]; }
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    std::mt19937 m_rng;
    std::vector<int> m_items;
    std::size_t m_next = 0;
    std::size_t m_ceiling;
    // The check in which each handle was last met.
    std::vector<std::uint32_t> m_aSeenInCheck = std::vector<std::uint32_t>(0x10000);
    std::uint32_t m_nCheck = 0;
    CEventList m_list;
    std::list<Entry> m_model;
};

TEST(EventListModel, RandomSequencesMatchAStdList)
{
    struct Run {
        std::uint32_t seed;
        std::size_t ceiling;
        int steps;
        std::uint16_t capacity; // the block has grown to this
    };
    // Every run is checked after every step; the long ones grow the block
    // through 1500 and 2250 nodes.
    for (const Run& run : {Run{1, 40, 4000, 1000}, Run{7, 300, 6000, 1000},
                           Run{1234, 1400, 12000, 1500}, Run{99991, 2100, 16000, 2250}}) {
        SCOPED_TRACE(run.seed);
        ListModel model(run.seed, run.ceiling);
        for (int step = 0; step < run.steps; ++step) {
            model.Step();
            if (::testing::Test::HasFatalFailure())
                return;
            model.Check();
            if (::testing::Test::HasFatalFailure())
                return;
        }
        model.Check();
        EXPECT_EQ(model.Capacity(), run.capacity);
    }
}

TEST(EventListModel, GrowthRunsByHalfToTheLimitAndAFullListRefuses)
{
    static std::vector<int> items(0x10000);
    CEventList list;
    std::vector<int> capacities;
    for (int i = 0; i < 0xFFFD; ++i) {
        const std::uint16_t h = list.AddTail(&items[static_cast<std::size_t>(i)]);
        ASSERT_EQ(h, i + 1);
        if (capacities.empty() || capacities.back() != list.GetCapacity())
            capacities.push_back(list.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1000, 1500, 2250, 3375, 5062, 7593, 11389, 17083, 25624,
                                            38436, 57654, 65534}));

    // Full: every insertion refuses and the list stays as it was.
    const std::uint16_t head = list.GetHead();
    const std::uint16_t tail = list.GetTail();
    EXPECT_EQ(list.AddTail(&items[0xFFFD]), 0);
    EXPECT_EQ(list.AddHead(&items[0xFFFD]), 0);
    EXPECT_EQ(list.InsertBefore(tail, &items[0xFFFD]), 0);
    EXPECT_EQ(list.SetAt(0xFFFE, &items[0xFFFD]), 0);
    EXPECT_EQ(list.GetHead(), head);
    EXPECT_EQ(list.GetTail(), tail);
    EXPECT_EQ(list.GetCapacity(), 65534);
    EXPECT_EQ(list.GetHighWaterMark(), 0xFFFD);
    EXPECT_EQ(list.CountItems(), 0xFFFDu);
    EXPECT_EQ(list.GetAt(tail), &items[0xFFFC]);

    // A freed handle is given out again.
    list.Remove(777);
    EXPECT_EQ(list.AddTail(&items[0xFFFD]), 777);
}

} // namespace
