// The pool of the song's objects: slots of each size class handed out from
// blocks, reused once freed, and never shared by two live objects; the
// song's arrays, grown with their contents kept.

#include "midi/sequence/object_pool.h"

#include "midi/sequence/midi_object.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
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

// A block holds exactly its 2 MB, on a 2 MB boundary (so that it can be
// backed by huge pages), and the pool counts each block it takes.
TEST(ObjectPool, BlocksAreAlignedAndCounted)
{
    CObjectPool pool;
    EXPECT_EQ(pool.HeldBytes(), 0u);
    constexpr std::size_t kSlotsPerBlock = CObjectPool::kBlockBytes / kMaxPooledBytes;
    auto* first = static_cast<std::uint8_t*>(pool.Allocate(kMaxPooledBytes));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(slotAddress(first) % CObjectPool::kBlockBytes, 0u);
    for (std::size_t i = 1; i < kSlotsPerBlock; ++i)
        ASSERT_NE(pool.Allocate(kMaxPooledBytes), nullptr);
    // The last slot of the block is its last bytes, and writable.
    first[CObjectPool::kBlockBytes - 1] = 0xA5;
    EXPECT_EQ(pool.HeldBytes(), CObjectPool::kBlockBytes);
    auto* second = static_cast<std::uint8_t*>(pool.Allocate(kMaxPooledBytes));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(slotAddress(second) % CObjectPool::kBlockBytes, 0u);
    EXPECT_EQ(pool.HeldBytes(), 2 * CObjectPool::kBlockBytes);
}

// A large song's lists take 512 kB and 256 kB by turns, sixteen of each for
// a million events: the rest of a block too small for the next list serves
// the smaller ones, so that they fill six blocks to the byte, each array in
// its own bytes.
TEST(ObjectPool, ArraysOfALargeSongFillTheirBlocks)
{
    constexpr std::size_t kItems = 512 << 10;
    constexpr std::size_t kLinks = 256 << 10;
    constexpr int kLists = 16;
    CObjectPool pool;
    std::set<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    for (int i = 0; i < kLists; ++i) {
        for (const std::size_t bytes : {kItems, kLinks}) {
            auto* p = static_cast<std::uint8_t*>(pool.AllocateArray(bytes));
            ASSERT_NE(p, nullptr);
            p[0] = 1;
            p[bytes - 1] = 1;
            ranges.emplace(slotAddress(p), slotAddress(p) + bytes);
        }
    }
    EXPECT_EQ(pool.HeldBytes(), kLists * (kItems + kLinks));
    ASSERT_EQ(ranges.size(), 2u * kLists);
    for (auto it = ranges.begin(); std::next(it) != ranges.end(); ++it)
        EXPECT_LE(it->second, std::next(it)->first);
}

// Whether the mapping that holds `p` was asked to be backed by huge pages
// (its "hg" flag in /proc/self/smaps).
bool askedForHugePages(const void* p)
{
    std::ifstream smaps("/proc/self/smaps");
    const std::uintptr_t address = slotAddress(p);
    bool inside = false;
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = address >= start && address < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return (line + " ").find(" hg ") != std::string::npos;
    }
    return false;
}

// A file's reading tells the pool how many objects are coming: the blocks
// they fill are backed by huge pages, the block after them page by page
// unless the objects expected fill at least half of it (a huge page less
// than half used holds more memory unused than used). (Where the system has
// no huge pages, no block asks for them, and the test sees nothing.)
TEST(ObjectPool, TheBlockPastTheExpectedObjectsIsNotAHugePage)
{
    constexpr std::size_t kSlotsPerBlock = CObjectPool::kBlockBytes / kMaxPooledBytes;
    constexpr std::size_t kExpectedBlocks = 3;
    struct Row {
        const char* name;
        // The objects expected past the blocks they fill.
        std::size_t tail;
        bool lastBlockHuge;
    };
    const Row rows[] = {
        {"the few objects a guess missed", CObjectPool::kHugeBlockFill / 2, false},
        {"a third of a block", CObjectPool::kBlockBytes / 3, false},
        {"two thirds of a block", CObjectPool::kBlockBytes * 2 / 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CObjectPool pool;
        pool.Expect(kExpectedBlocks * CObjectPool::kBlockBytes + row.tail);
        std::vector<void*> firstOfBlock;
        for (std::size_t i = 0; i <= kExpectedBlocks * kSlotsPerBlock; ++i) {
            void* p = pool.Allocate(kMaxPooledBytes);
            ASSERT_NE(p, nullptr);
            if (i % kSlotsPerBlock == 0)
                firstOfBlock.push_back(p);
        }
        ASSERT_EQ(firstOfBlock.size(), kExpectedBlocks + 1);
        const bool huge = askedForHugePages(firstOfBlock.front());
        for (std::size_t b = 1; b < kExpectedBlocks; ++b)
            EXPECT_EQ(askedForHugePages(firstOfBlock[b]), huge) << "block " << b;
        EXPECT_EQ(askedForHugePages(firstOfBlock.back()), huge && row.lastBlockHuge);
    }
}

std::uint8_t patternByte(std::size_t i)
{
    return static_cast<std::uint8_t>(i * 7 + 1);
}

class MidiArrayGrowth : public ::testing::Test
{
protected:
    void TearDown() override { SetMidiAllocFailure({}); }
};

// Growing keeps every byte, whether the array stays in the pool, leaves it
// for the heap, or is resized on the heap.
TEST_F(MidiArrayGrowth, KeepsTheContents)
{
    struct Row {
        const char* name;
        std::size_t from;
        std::size_t to;
    };
    const Row rows[] = {
        {"pooled", 16000, kMaxPooledArrayBytes},
        {"largest event list", 400000, 1048544},
        {"pooled to heap", kMaxPooledArrayBytes, kMaxPooledArrayBytes + 16},
        {"heap", kMaxPooledArrayBytes + 16, 2 * kMaxPooledArrayBytes},
        {"from nothing", 0, 4000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t inUse = CMidiArray::CountInUse();
        CMidiArray array;
        if (row.from != 0) {
            array = CMidiArray::Allocate(row.from);
            ASSERT_FALSE(array.IsEmpty());
            auto* bytes = static_cast<std::uint8_t*>(array.Data());
            for (std::size_t i = 0; i < row.from; ++i)
                bytes[i] = patternByte(i);
        }
        ASSERT_TRUE(array.Grow(row.to));
        ASSERT_EQ(array.Size(), row.to);
        const auto* bytes = static_cast<const std::uint8_t*>(array.Data());
        for (std::size_t i = 0; i < row.from; ++i)
            ASSERT_EQ(bytes[i], patternByte(i)) << "byte " << i;
        EXPECT_EQ(CMidiArray::CountInUse(), inUse + 1);
        // Asking for no more than the array holds changes nothing.
        const void* data = array.Data();
        EXPECT_TRUE(array.Grow(row.to / 2));
        EXPECT_EQ(array.Data(), data);
        EXPECT_EQ(array.Size(), row.to);
    }
}

// Without memory the array stays as it was, contents and all.
TEST_F(MidiArrayGrowth, RefusedGrowthLeavesTheArrayUnchanged)
{
    for (const std::size_t from : {std::size_t{4000}, std::size_t{200000}}) {
        SCOPED_TRACE(from);
        CMidiArray array = CMidiArray::Allocate(from);
        ASSERT_FALSE(array.IsEmpty());
        static_cast<std::uint8_t*>(array.Data())[from - 1] = 0x5A;
        const void* data = array.Data();
        SetMidiAllocFailure([](std::size_t) { return true; });
        EXPECT_FALSE(array.Grow(from * 2));
        SetMidiAllocFailure({});
        EXPECT_EQ(array.Data(), data);
        EXPECT_EQ(array.Size(), from);
        EXPECT_EQ(static_cast<std::uint8_t*>(array.Data())[from - 1], 0x5A);
    }
}

} // namespace
