/*
 * Exercises the block allocator through its handle functions: locking, resizing, write stamps,
 * stale handles, byte accounting and refused allocations. A test takes a handle from an
 * allocation, reaches the bytes between a lock and its matching unlock, and frees the handle at
 * the end. The byte and block totals and the failure rule are shared by all blocks, so the
 * accounting test compares with totals taken at its start, and the failure rule is tied to a
 * scope. A stamp or a handle of 0 stands for "none".
 */
#include "platform/block_write_stamps.h"
#include "platform/memory_block.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Keeps a failure rule in force for one scope. The rule gets a size in bytes and returns true to
// refuse it; the destructor installs an empty function, so that even a test left early by an
// ASSERT does not make later tests' allocations fail.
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
    // A live block that nobody holds counts 0, whereas the null handle answers -1 (see
    // StaleHandlesReachNothing).
    EXPECT_EQ(BlockLockCount(h), 0);

    auto* bytes = static_cast<unsigned char*>(BlockLock(h));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    // Locks nest: the second returns the same address and raises the count to 2, so two unlocks
    // succeed and the third is refused.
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
        // Same size and allocated right after `h`, so that a write past the end of `h` has a good
        // chance of showing in its letters.
        const HBLOCK neighbour = kind.alloc(8);
        std::memcpy(BlockLock(neighbour), "ABCDEFGH", 8);
        BlockUnlock(neighbour);
        auto* bytes = static_cast<char*>(BlockLock(h));
        std::memcpy(bytes, "abcdefgh", 8);
        // `bytes` still points into the block here, and moving it would leave that pointer
        // dangling. The refusal must also leave the size at 8.
        EXPECT_FALSE(BlockResize(h, 4096)) << "a locked block must not move";
        EXPECT_EQ(BlockSize(h), 8u);

        BlockUnlock(h);
        ASSERT_TRUE(BlockResize(h, 4096));
        // Locked afresh because the resize may have moved the bytes; the earlier pointer is no
        // longer valid.
        bytes = static_cast<char*>(BlockLock(h));
        EXPECT_EQ(std::memcmp(bytes, "abcdefgh", 8), 0);
        // Growth fills bytes 8 to 4095 with zeros even for a block allocated unfilled. ASSERT
        // stops at the first wrong byte instead of reporting thousands.
        for (int i = 8; i < 4096; ++i)
            ASSERT_EQ(bytes[i], 0) << "grown byte " << i;
        BlockUnlock(h);
        ASSERT_TRUE(BlockResize(h, 3));
        EXPECT_EQ(std::memcmp(BlockLock(h), "abc", 3), 0);
        BlockUnlock(h);
        BlockFree(h);

        // Checked last, so that it covers the growth, the shrinking and the freeing of `h`
        // together.
        EXPECT_EQ(std::memcmp(BlockLock(neighbour), "ABCDEFGH", 8), 0);
        BlockUnlock(neighbour);
        BlockFree(neighbour);
    }
}

// The write stamp moves with every access that may write the bytes, and
// only with those: a snapshot that finds a block's stamp unmoved reuses its
// copy of the bytes without reading them.
TEST(MemoryBlock, TheWriteStampMovesWithEveryAccessThatMayWrite)
{
    // `access` returns whether its calls succeeded; the loop asserts that, so a refused call
    // cannot pass for one that leaves the stamp alone.
    struct Case {
        const char* name;
        bool (*access)(HBLOCK);
        bool moves;
    };
    const Case cases[] = {
        {"a lock for writing and its release",
         [](HBLOCK h) { return BlockLock(h) != nullptr && BlockUnlock(h); }, true},
        {"a resize", [](HBLOCK h) { return BlockResize(h, 128); }, true},
        {"a resize to the same size", [](HBLOCK h) { return BlockResize(h, 64); }, true},
        {"a read lock and its release",
         [](HBLOCK h) { return BlockLockRead(h) != nullptr && BlockUnlockRead(h); }, false},
        {"a size and a lock count asked",
         [](HBLOCK h) { return BlockSize(h) == 64 && BlockLockCount(h) == 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new block of 64 bytes for each case: the same-size resize and the size query in the
        // table rely on that number.
        const HBLOCK h = BlockAlloc(64);
        const std::uint64_t before = BlockWriteStamp(h);
        EXPECT_NE(before, 0u);
        ASSERT_TRUE(c.access(h));
        EXPECT_EQ(BlockWriteStamp(h) != before, c.moves);
        BlockFree(h);
    }
}

TEST(MemoryBlock, ABlockHeldForWritingHasNoStampAndReadLocksAreTheirOwn)
{
    const HBLOCK h = BlockAlloc(64);
    const HBLOCK other = BlockAlloc(64);
    EXPECT_NE(BlockWriteStamp(h), BlockWriteStamp(other)) << "no two blocks share a stamp";

    const auto* read = static_cast<const unsigned char*>(BlockLockRead(h));
    ASSERT_NE(read, nullptr);
    // Both kinds of lock add to this one count, yet each kind has its own release: with the count
    // at 1, BlockUnlock still fails.
    EXPECT_EQ(BlockLockCount(h), 1);
    EXPECT_FALSE(BlockResize(h, 128)) << "a block read from does not move";
    EXPECT_FALSE(BlockUnlock(h)) << "a read lock is not released as a write lock";
    const std::uint64_t reading = BlockWriteStamp(h);
    EXPECT_NE(reading, 0u);

    auto* written = static_cast<unsigned char*>(BlockLock(h));
    EXPECT_EQ(written, read);
    EXPECT_EQ(BlockWriteStamp(h), 0u) << "its holder may write at any moment";
    written[0] = 1;
    // The read lock goes first although it was taken first, which shows that the two kinds need
    // not be released in reverse order.
    EXPECT_TRUE(BlockUnlockRead(h));
    EXPECT_EQ(BlockWriteStamp(h), 0u) << "still held for writing";
    EXPECT_FALSE(BlockUnlockRead(h)) << "no read lock is left";
    EXPECT_TRUE(BlockUnlock(h));
    const std::uint64_t after = BlockWriteStamp(h);
    EXPECT_NE(after, 0u);
    // Whoever copied the bytes under `reading` must see that the copy is out of date.
    EXPECT_NE(after, reading);
    EXPECT_EQ(BlockLockCount(h), 0);

    BlockFree(h);
    EXPECT_EQ(BlockWriteStamp(h), 0u) << "a freed block";
    EXPECT_EQ(BlockLockRead(h), nullptr);
    EXPECT_FALSE(BlockUnlockRead(h));
    // If the new block took over `after`, a snapshot could mistake its copy of the freed block for
    // the new one's bytes.
    const HBLOCK again = BlockAlloc(64);
    EXPECT_NE(BlockWriteStamp(again), after) << "a block in the freed slot starts anew";
    BlockFree(again);
    BlockFree(other);
}

// A block whose bytes were put back as they were under an earlier stamp may
// have that stamp again, so that whoever read it then need not read it
// again; never while it is held for writing, nor a stamp not given out.
TEST(MemoryBlock, AnEarlierStampComesBackOnlyToABlockNobodyHoldsForWriting)
{
    const HBLOCK h = BlockAlloc(64);
    const std::uint64_t earlier = BlockWriteStamp(h);
    ASSERT_NE(BlockLock(h), nullptr);
    EXPECT_FALSE(BlockRestoreWriteStamp(h, earlier)) << "held for writing";
    ASSERT_TRUE(BlockUnlock(h));
    const std::uint64_t written = BlockWriteStamp(h);
    ASSERT_NE(written, earlier);

    struct Case {
        const char* name;
        HBLOCK handle;
        std::uint64_t stamp;
        bool restored;
    };
    // The restoring case has to stay last: the refused ones before it expect the block to keep
    // `written`.
    const Case cases[] = {
        {"no stamp", h, 0, false},
        {"a stamp never given out", h, BlockWriteStamp(h) + 1000, false},
        {"a freed block", [] {
             const HBLOCK freed = BlockAlloc(8);
             BlockFree(freed);
             return freed;
         }(), earlier, false},
        {"the block's earlier stamp", h, earlier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BlockRestoreWriteStamp(c.handle, c.stamp), c.restored);
        EXPECT_EQ(BlockWriteStamp(h), c.restored ? earlier : written);
    }
    ASSERT_NE(BlockLockRead(h), nullptr);
    // `written` is the later of the two stamps, so a restore can go forward as well as back.
    EXPECT_TRUE(BlockRestoreWriteStamp(h, written)) << "a lock that only reads holds no write";
    EXPECT_EQ(BlockWriteStamp(h), written);
    BlockUnlockRead(h);
    ASSERT_NE(BlockLock(h), nullptr);
    ASSERT_TRUE(BlockUnlock(h));
    // A restore must not make stamps repeat: were `written` issued again, it would stand for two
    // different contents.
    EXPECT_GT(BlockWriteStamp(h), written) << "the next write stamps anew";
    BlockFree(h);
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
    // 100 + 28 = 128 bytes. Growing `b` to 1028 then gives 100 + 1028 = 1128, with the number of
    // blocks unchanged.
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
        // The limit is exclusive: 100 bytes pass and 101 are refused. `h` exists before the rule
        // does, so its refused growth can be seen to leave it at 10 bytes.
        FailingAllocations fail([](std::size_t bytes) { return bytes > 100; });
        const HBLOCK small = BlockAlloc(100);
        EXPECT_NE(small, 0u) << "small enough";
        BlockFree(small);
        EXPECT_EQ(BlockAlloc(101), 0u);
        EXPECT_FALSE(BlockResize(h, 200));
        EXPECT_EQ(BlockSize(h), 10u);
    }
    // The same growth succeeds once the scope has taken the rule away.
    EXPECT_TRUE(BlockResize(h, 200));
    BlockFree(h);
}
