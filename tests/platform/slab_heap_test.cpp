#include "platform/slab_heap.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using platform::CSlabHeap;

namespace
{

std::uint8_t patternOf(std::size_t index, std::size_t at)
{
    return static_cast<std::uint8_t>(index * 31 + at * 7 + 1);
}

} // namespace

// Rooms of every size the heap meets keep their bytes apart, start aligned
// for a stave header's words, and the largest go to the C library.
TEST(SlabHeap, RoomsOfEverySizeKeepTheirBytesApart)
{
    CSlabHeap heap;
    const std::size_t sizes[] = {0,    1,    15,   16,    17,    84,    1000,
                                 1448, 2048, 9999, 32767, 32768, 32769, 100000};
    std::vector<std::byte*> rooms;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::byte* room = heap.Allocate(sizes[i]);
        ASSERT_NE(room, nullptr) << sizes[i];
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % 16, 0u) << sizes[i];
        for (std::size_t at = 0; at < sizes[i]; ++at)
            room[at] = std::byte{patternOf(i, at)};
        rooms.push_back(room);
    }
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        for (std::size_t at = 0; at < sizes[i]; ++at)
            ASSERT_EQ(rooms[i][at], std::byte{patternOf(i, at)}) << sizes[i] << " at " << at;
    EXPECT_EQ(heap.SlabBytes(), std::size_t{2} << 20) << "the packed rooms share one slab";
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        heap.Free(rooms[i], sizes[i]);
}

// A room given back serves the next block of its size, not one of another;
// a slab's rest too small for a block waits for one it fits.
TEST(SlabHeap, AFreedRoomServesTheNextBlockOfItsSize)
{
    CSlabHeap heap;
    std::byte* first = heap.Allocate(1450);
    std::byte* second = heap.Allocate(1450);
    heap.Free(first, 1450);
    EXPECT_EQ(heap.WaitingBytes(), 1456u) << "rooms are whole multiples of 16 bytes";
    EXPECT_NE(heap.Allocate(1480), first) << "another size takes new room";
    EXPECT_EQ(heap.Allocate(1441), first) << "the same room size takes the freed one";
    EXPECT_EQ(heap.WaitingBytes(), 0u);
    std::memset(first, 1, 1441);
    EXPECT_EQ(second[0], std::byte{0}) << "its neighbour is untouched";

    // 2 MB hold 69 rooms of 30,000 bytes and 27,152 bytes more: the 70th
    // room opens a second slab, and the first one's rest waits.
    CSlabHeap fresh;
    std::vector<std::byte*> rooms;
    while (fresh.SlabBytes() <= (std::size_t{2} << 20))
        rooms.push_back(fresh.Allocate(30000));
    EXPECT_EQ(rooms.size(), 70u);
    const std::size_t rest = (std::size_t{2} << 20) - 69 * 30000;
    EXPECT_EQ(fresh.WaitingBytes(), rest);
    EXPECT_EQ(fresh.Allocate(rest), rooms[68] + 30000) << "the first slab's rest";
    EXPECT_EQ(fresh.SlabBytes(), std::size_t{4} << 20);
}
