// The pool of the song's objects: slots of each size class handed out from
// blocks, reused once freed, and never shared by two live objects.

#include "midi/sequence/object_pool.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{

std::uintptr_t slotAddress(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

TEST(ObjectPool, AFreedSlotIsTheNextOfItsSizeClassAndOfNoOther)
{
    CObjectPool pool;
    void* note = pool.Allocate(56);
    void* control = pool.Allocate(40);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_NE(note, control);
    pool.Free(note, 56);
    // 49..56 bytes share the class; 57 bytes and 48 bytes do not.
    void* larger = pool.Allocate(57);
    void* smaller = pool.Allocate(48);
    EXPECT_NE(larger, note);
    EXPECT_NE(smaller, note);
    EXPECT_EQ(pool.Allocate(49), note);
}

// Enough objects of several sizes to fill more than one block: every slot
// is aligned, lies in its own bytes, and keeps what was written into it.
TEST(ObjectPool, ObjectsNeverOverlapAcrossBlocks)
{
    CObjectPool pool;
    const std::size_t sizes[] = {1, 8, 40, 56, 72, 250, kMaxPooledBytes};
    std::size_t total = 0;
    struct Slot {
        std::uint8_t* p;
        std::size_t bytes;
    };
    std::vector<Slot> slots;
    for (std::size_t i = 0; total < 3 * CObjectPool::kBlockBytes; ++i) {
        const std::size_t bytes = sizes[i % std::size(sizes)];
        auto* p = static_cast<std::uint8_t*>(pool.Allocate(bytes));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(slotAddress(p) % kPooledAlignment, 0u);
        std::memset(p, static_cast<int>(i & 0xFF), bytes);
        slots.push_back({p, bytes});
        total += bytes;
    }
    std::set<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        for (std::size_t b = 0; b < slot.bytes; ++b)
            ASSERT_EQ(slot.p[b], static_cast<std::uint8_t>(i & 0xFF)) << "slot " << i;
        ranges.emplace(slotAddress(slot.p), slotAddress(slot.p) + slot.bytes);
    }
    ASSERT_EQ(ranges.size(), slots.size());
    for (auto it = ranges.begin(); std::next(it) != ranges.end(); ++it)
        EXPECT_LE(it->second, std::next(it)->first);
}

TEST(ObjectPool, FreedSlotsAreHandedOutLastFreedFirst)
{
    CObjectPool pool;
    std::vector<void*> slots;
    for (int i = 0; i < 3; ++i)
        slots.push_back(pool.Allocate(64));
    for (void* p : slots)
        pool.Free(p, 64);
    EXPECT_EQ(pool.Allocate(64), slots[2]);
    EXPECT_EQ(pool.Allocate(64), slots[1]);
    EXPECT_EQ(pool.Allocate(64), slots[0]);
    EXPECT_NE(pool.Allocate(64), slots[0]);
}

} // namespace
