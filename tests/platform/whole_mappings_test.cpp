#include "platform/whole_mappings.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

std::size_t PageBytes()
{
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Whether every page of [block, block + bytes) is mapped in this process;
// `resident` has room for a byte a page (taken before, so that asking maps
// nothing anew).
bool Mapped(void* block, std::size_t bytes, std::vector<unsigned char>& resident)
{
    EXPECT_LE((bytes + PageBytes() - 1) / PageBytes(), resident.size());
    errno = 0;
    const int answer = ::mincore(block, bytes == 0 ? 1 : bytes, resident.data());
    EXPECT_TRUE(answer == 0 || errno == ENOMEM) << "mincore failed otherwise: " << errno;
    return answer == 0;
}

std::uint8_t PatternOf(std::size_t block, std::size_t at)
{
    return static_cast<std::uint8_t>(block * 13 + at * 5 + 1);
}

} // namespace

// Each block is a mapping of its own, aligned to the page, holding its bytes
// apart from the others'; freed, its pages leave the process at once, the
// other blocks staying whole.
TEST(WholeMappings, EachBlockIsAMappingOfItsOwnUntilFreed)
{
    std::pmr::memory_resource& memory = platform::WholeMappings();
    const std::size_t page = PageBytes();
    const std::size_t sizes[] = {0, 1, page - 1, page, 3 * page + 1, (1u << 20) + 17};
    std::vector<std::uint8_t*> blocks;
    std::vector<unsigned char> resident(sizes[std::size(sizes) - 1] / page + 1);
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        auto* block = static_cast<std::uint8_t*>(memory.allocate(sizes[i], alignof(std::max_align_t)));
        ASSERT_NE(block, nullptr) << sizes[i];
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % page, 0u) << sizes[i];
        for (std::size_t at = 0; at < sizes[i]; ++at)
            block[at] = PatternOf(i, at);
        blocks.push_back(block);
    }
    // Freed in turn from the second: the block's pages are gone, every
    // block after it still reads as written.
    for (std::size_t i = 1; i < std::size(sizes); ++i) {
        ASSERT_TRUE(Mapped(blocks[i], sizes[i], resident)) << sizes[i];
        memory.deallocate(blocks[i], sizes[i], alignof(std::max_align_t));
        EXPECT_FALSE(Mapped(blocks[i], sizes[i], resident)) << sizes[i];
        for (std::size_t later = i + 1; later < std::size(sizes); ++later)
            for (std::size_t at = 0; at < sizes[later]; ++at)
                ASSERT_EQ(blocks[later][at], PatternOf(later, at)) << sizes[later] << " at " << at;
    }
    memory.deallocate(blocks[0], sizes[0], alignof(std::max_align_t));
    EXPECT_FALSE(Mapped(blocks[0], sizes[0], resident));
    EXPECT_THROW(static_cast<void>(memory.allocate(64, 2 * page)), std::bad_alloc) << "aligned above a page";
}
