#include "platform/memory_block.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

struct FailingAllocations {
    explicit FailingAllocations(std::function<bool(std::size_t)> rule)
    {
        SetBlockAllocFailure(std::move(rule));
    }
    ~FailingAllocations() { SetBlockAllocFailure({}); }
};

} // namespace

TEST(MemoryBlock, AllocatesZeroFilledAndCountsLocks)
{
    const HBLOCK h = BlockAlloc(64);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(BlockSize(h), 64u);
    EXPECT_EQ(BlockLockCount(h), 0);

    auto* bytes = static_cast<unsigned char*>(BlockLock(h));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(BlockLock(h), bytes);
    EXPECT_EQ(BlockLockCount(h), 2);
    EXPECT_TRUE(BlockUnlock(h));
    EXPECT_TRUE(BlockUnlock(h));
    EXPECT_FALSE(BlockUnlock(h)) << "a block cannot be unlocked more often than locked";
    EXPECT_TRUE(BlockFree(h));
}

// Both kinds of block: the C library's and one packed into the table's slabs
// beside another, which the first's resizing and freeing leave alone.
TEST(MemoryBlock, ResizeKeepsHandleAndContentAndRefusesWhileLocked)
{
    const struct {
        const char* kind;
        HBLOCK (*alloc)(std::size_t);
    } kinds[] = {{"zero-filled", BlockAlloc}, {"unfilled", BlockAllocUnfilled}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        const HBLOCK h = kind.alloc(8);
        const HBLOCK neighbour = kind.alloc(8);
        std::memcpy(BlockLock(neighbour), "ABCDEFGH", 8);
        BlockUnlock(neighbour);
        auto* bytes = static_cast<char*>(BlockLock(h));
        std::memcpy(bytes, "abcdefgh", 8);
        EXPECT_FALSE(BlockResize(h, 4096)) << "a locked block must not move";
        EXPECT_EQ(BlockSize(h), 8u);

        BlockUnlock(h);
        ASSERT_TRUE(BlockResize(h, 4096));
        bytes = static_cast<char*>(BlockLock(h));
        EXPECT_EQ(std::memcmp(bytes, "abcdefgh", 8), 0);
        for (int i = 8; i < 4096; ++i)
            ASSERT_EQ(bytes[i], 0) << "grown byte " << i;
        BlockUnlock(h);
        ASSERT_TRUE(BlockResize(h, 3));
        EXPECT_EQ(std::memcmp(BlockLock(h), "abc", 3), 0);
        BlockUnlock(h);
        BlockFree(h);

        EXPECT_EQ(std::memcmp(BlockLock(neighbour), "ABCDEFGH", 8), 0);
        BlockUnlock(neighbour);
        BlockFree(neighbour);
    }
}

TEST(MemoryBlock, StaleHandlesReachNothing)
{
    const HBLOCK first = BlockAlloc(16);
    ASSERT_TRUE(BlockFree(first));
    const HBLOCK reused = BlockAlloc(16);
    EXPECT_NE(first, reused) << "a freed slot comes back under a new handle";
    EXPECT_EQ(BlockLock(first), nullptr);
    EXPECT_FALSE(BlockFree(first));
    EXPECT_EQ(BlockSize(0), 0u);
    EXPECT_EQ(BlockLockCount(0), -1);
    BlockFree(reused);
}

TEST(MemoryBlock, AccountsBytesInUse)
{
    const std::size_t before = BlockBytesInUse();
    const std::size_t count = BlockCount();
    const HBLOCK a = BlockAlloc(100);
    const HBLOCK b = BlockAlloc(28);
    EXPECT_EQ(BlockBytesInUse(), before + 128);
    EXPECT_EQ(BlockCount(), count + 2);
    BlockResize(b, 1028);
    EXPECT_EQ(BlockBytesInUse(), before + 1128);
    BlockFree(a);
    BlockFree(b);
    EXPECT_EQ(BlockBytesInUse(), before);
    EXPECT_EQ(BlockCount(), count);
}

TEST(MemoryBlock, InjectedFailuresRefuseAllocationAndGrowth)
{
    const HBLOCK h = BlockAlloc(10);
    {
        FailingAllocations fail([](std::size_t bytes) { return bytes > 100; });
        const HBLOCK small = BlockAlloc(100);
        EXPECT_NE(small, 0u) << "small enough";
        BlockFree(small);
        EXPECT_EQ(BlockAlloc(101), 0u);
        EXPECT_FALSE(BlockResize(h, 200));
        EXPECT_EQ(BlockSize(h), 10u);
    }
    EXPECT_TRUE(BlockResize(h, 200));
    BlockFree(h);
}
