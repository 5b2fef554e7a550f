#include "memory_block.h"

#include "block_write_stamps.h"
#include "slab_heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace platform
{
namespace
{

// A handle packs the slot index + 1 in its low 24 bits and the slot's
// generation in its high 8 bits, so a handle kept after its block was freed
// does not silently reach the block that reuses the slot.
constexpr std::uint32_t kIndexBits = 24;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;

struct Slot {
    std::byte* data = nullptr;
    std::size_t size = 0;
    int locks = 0;
    // The locks counted in `locks` that only read.
    int readLocks = 0;
    std::uint64_t writeStamp = 0;
    std::uint8_t generation = 0;
    // Carved out of the table's slabs (BlockAllocUnfilled), not the C
    // library's.
    bool packed = false;
};

// Slots the table is made with room for (a score of 256 pages holds some
// 41,000 blocks): a table that grows by copying itself touches fresh memory
// twice over, each small page of it a fault to the host on a virtual
// machine, while room reserved and not yet used costs only address space.
constexpr std::size_t kReservedSlots = std::size_t{1} << 17;

struct Table {
    Table() { slots.reserve(kReservedSlots); }

    // Declared first, so that the slabs go after every slot reaching them.
    CSlabHeap slabs;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t bytesInUse = 0;
    std::size_t blockCount = 0;
    std::uint64_t lastStamp = 0;
};

Table& table()
{
    static Table t;
    return t;
}

void stampWrite(Slot& slot)
{
    slot.writeStamp = ++table().lastStamp;
}

Slot* find(HBLOCK handle)
{
    const std::uint32_t index = handle & kIndexMask;
    Table& t = table();
    if (index == 0 || index > t.slots.size())
        return nullptr;
    Slot& slot = t.slots[index - 1];
    if (slot.data == nullptr || slot.generation != (handle >> kIndexBits))
        return nullptr;
    return &slot;
}

bool allocationRefused(std::size_t bytes)
{
    const BlockAllocFailure& refuse = BlockAllocFailureSlot().Installed();
    return refuse && refuse(bytes);
}

void release(Table& t, const Slot& slot)
{
    if (slot.packed)
        t.slabs.Free(slot.data, slot.size);
    else
        std::free(slot.data);
}

HBLOCK allocate(std::size_t bytes, bool zeroed)
{
    if (bytes == 0)
        bytes = 1;
    Table& t = table();
    if (allocationRefused(bytes))
        return 0;
    if (t.freeSlots.empty() && t.slots.size() >= kIndexMask)
        return 0;
    const bool packed = !zeroed && bytes <= CSlabHeap::kLargestPacked;
    auto* data = packed ? t.slabs.Allocate(bytes)
                        : static_cast<std::byte*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (data == nullptr)
        return 0;

    std::uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        t.slots.emplace_back();
        index = static_cast<std::uint32_t>(t.slots.size());
    }
    Slot& slot = t.slots[index - 1];
    slot.data = data;
    slot.size = bytes;
    slot.locks = 0;
    slot.readLocks = 0;
    slot.packed = packed;
    stampWrite(slot);
    t.bytesInUse += bytes;
    ++t.blockCount;
    return index | (static_cast<std::uint32_t>(slot.generation) << kIndexBits);
}

} // namespace

HBLOCK BlockAlloc(std::size_t bytes)
{
    return allocate(bytes, true);
}

HBLOCK BlockAllocUnfilled(std::size_t bytes)
{
    return allocate(bytes, false);
}

void* BlockLock(HBLOCK handle)
{
    Slot* slot = find(handle);
    if (slot == nullptr)
        return nullptr;
    ++slot->locks;
    stampWrite(*slot);
    return slot->data;
}

bool BlockUnlock(HBLOCK handle)
{
    Slot* slot = find(handle);
    if (slot == nullptr || slot->locks == slot->readLocks)
        return false;
    --slot->locks;
    stampWrite(*slot);
    return true;
}

const void* BlockLockRead(HBLOCK handle)
{
    Slot* slot = find(handle);
    if (slot == nullptr)
        return nullptr;
    ++slot->locks;
    ++slot->readLocks;
    return slot->data;
}

bool BlockUnlockRead(HBLOCK handle)
{
    Slot* slot = find(handle);
    if (slot == nullptr || slot->readLocks == 0)
        return false;
    --slot->locks;
    --slot->readLocks;
    return true;
}

std::uint64_t BlockWriteStamp(HBLOCK handle)
{
    const Slot* slot = find(handle);
    return slot != nullptr && slot->locks == slot->readLocks ? slot->writeStamp : 0;
}

bool BlockRestoreWriteStamp(HBLOCK handle, std::uint64_t stamp)
{
    Slot* slot = find(handle);
    if (slot == nullptr || slot->locks != slot->readLocks || stamp == 0 ||
        stamp > table().lastStamp)
        return false;
    slot->writeStamp = stamp;
    return true;
}

int BlockLockCount(HBLOCK handle)
{
    const Slot* slot = find(handle);
    return slot ? slot->locks : -1;
}

std::size_t BlockSize(HBLOCK handle)
{
    const Slot* slot = find(handle);
    return slot ? slot->size : 0;
}

bool BlockResize(HBLOCK handle, std::size_t bytes)
{
    Slot* slot = find(handle);
    if (slot == nullptr || slot->locks != 0)
        return false;
    if (bytes == 0)
        bytes = 1;
    if (bytes > slot->size && allocationRefused(bytes))
        return false;
    Table& t = table();
    std::byte* data = nullptr;
    if (slot->packed) {
        // A packed block that changes size leaves its slab for the C
        // library's memory, where it can go on growing in place.
        data = static_cast<std::byte*>(std::malloc(bytes));
        if (data == nullptr)
            return false;
        std::memcpy(data, slot->data, std::min(bytes, slot->size));
        release(t, *slot);
        slot->packed = false;
    } else {
        data = static_cast<std::byte*>(std::realloc(slot->data, bytes));
        if (data == nullptr)
            return false;
    }
    if (bytes > slot->size)
        std::memset(data + slot->size, 0, bytes - slot->size);
    t.bytesInUse = t.bytesInUse - slot->size + bytes;
    slot->data = data;
    slot->size = bytes;
    stampWrite(*slot);
    return true;
}

bool BlockFree(HBLOCK handle)
{
    Slot* slot = find(handle);
    if (slot == nullptr)
        return false;
    Table& t = table();
    release(t, *slot);
    t.bytesInUse -= slot->size;
    --t.blockCount;
    *slot = Slot{.generation = static_cast<std::uint8_t>(slot->generation + 1)};
    t.freeSlots.push_back(handle & kIndexMask);
    return true;
}

std::size_t BlockBytesInUse()
{
    return table().bytesInUse;
}

std::size_t BlockCount()
{
    return table().blockCount;
}

CServiceSlot<BlockAllocFailure>& BlockAllocFailureSlot()
{
    static CServiceSlot<BlockAllocFailure> slot;
    return slot;
}

void SetBlockAllocFailure(BlockAllocFailure shouldFail)
{
    BlockAllocFailureSlot().Set(std::move(shouldFail));
}

} // namespace platform
