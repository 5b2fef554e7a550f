/*
 * Checks resizing by copy on blocks filled with a known byte pattern. A changed size gives a
 * second block that the caller frees besides the old one, an unchanged size gives the same handle
 * back, and a failure gives handle 0. Contents are reached only between BlockLock and BlockUnlock,
 * and the lock counts must be back at 0 afterwards.
 */
#include "platform/block_realloc.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

// A block of `size` bytes counting 1, 2, 3, ...
HBLOCK countingBlock(std::size_t size)
{
    const HBLOCK block = BlockAlloc(size);
    auto* bytes = static_cast<unsigned char*>(BlockLock(block));
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i + 1);
    BlockUnlock(block);
    return block;
}

// Makes every block allocation fail while it lives; the destructor installs an empty function to
// end that. Blocks a test needs must be made before it.
struct FailNextAllocations {
    FailNextAllocations() { SetBlockAllocFailure([](std::size_t) { return true; }); }
    ~FailNextAllocations() { SetBlockAllocFailure({}); }
};

} // namespace

TEST(GlobalReAllocCopy, CopiesIntoANewBlockAndLeavesTheOld)
{
    struct Row {
        const char* name;
        std::size_t from;
        std::size_t to;
    };
    const Row rows[] = {{"grows", 8, 20}, {"shrinks", 20, 8}};
    for (const Row& row : rows) {
        const HBLOCK old = countingBlock(row.from);
        const HBLOCK copy = GlobalReAllocCopy(old, row.to);
        ASSERT_NE(copy, 0u) << row.name;
        EXPECT_NE(copy, old) << row.name;
        EXPECT_EQ(BlockSize(copy), row.to) << row.name;
        EXPECT_EQ(BlockSize(old), row.from) << row.name << ": the old block stays";
        EXPECT_EQ(BlockLockCount(old), 0) << row.name;
        EXPECT_EQ(BlockLockCount(copy), 0) << row.name;
        const auto* bytes = static_cast<const unsigned char*>(BlockLock(copy));
        // Growing 8 to 20 expects 1..8 and then twelve zero bytes; shrinking 20 to 8 expects just
        // 1..8. The pattern starts at 1, so a copied byte is never mistaken for zero fill.
        for (std::size_t i = 0; i < row.to; ++i)
            EXPECT_EQ(bytes[i], i < row.from ? i + 1 : 0) << row.name << " byte " << i;
        BlockUnlock(copy);
        BlockFree(copy);
        BlockFree(old);
    }
}

TEST(GlobalReAllocCopy, TheSameSizeIsTheSameBlock)
{
    const HBLOCK block = countingBlock(16);
    // Both handles name one block here, so it is freed once.
    EXPECT_EQ(GlobalReAllocCopy(block, 16), block);
    BlockFree(block);
}

TEST(GlobalReAllocCopy, FailuresGiveNoBlockAndLeakNothing)
{
    const HBLOCK block = countingBlock(16);
    const std::size_t blocks = BlockCount();
    {
        const FailNextAllocations failing;
        EXPECT_EQ(GlobalReAllocCopy(block, 32), 0u);
    }
    EXPECT_EQ(BlockCount(), blocks);
    EXPECT_EQ(GlobalReAllocCopy(block, 0), 0u);
    EXPECT_EQ(GlobalReAllocCopy(0, 32), 0u);
    BlockFree(block);
    EXPECT_EQ(GlobalReAllocCopy(block, 32), 0u) << "a freed handle";
}
