#pragma once
// Movable memory blocks: the allocation unit of the score store.
//
// A block is named by a 32-bit handle (0 is the null handle) and its bytes are
// reached only while it is locked. Locks are counted; a block cannot be resized
// while it is locked, so an address handed out by BlockLock stays valid until
// the matching BlockUnlock. Blocks are allocated zero-filled unless the caller
// asks otherwise (BlockAllocUnfilled).
//
// The table is process-wide and, like the rest of the core, used only from the
// UI thread: it takes no lock.

#include "platform/service_slot.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform
{

using HBLOCK = std::uint32_t;

// Allocates a zero-filled block of `bytes` (at least 1). Returns 0 on failure.
HBLOCK BlockAlloc(std::size_t bytes);
// As BlockAlloc, but the bytes are left unfilled: for a caller that writes
// every byte of the block before any is read (a stave block copied whole),
// so that a large score is not written twice over. A block of up to 32 kB is
// packed into the table's slabs (platform/slab_heap.h) beside the ones
// allocated before it, until it is resized or freed.
HBLOCK BlockAllocUnfilled(std::size_t bytes);

// Locks the block and returns its address; nullptr for a null or stale handle.
void* BlockLock(HBLOCK handle);

// Releases one lock. Returns false when the handle is invalid or not locked.
bool BlockUnlock(HBLOCK handle);

// Number of locks held on the block; -1 for an invalid handle.
int BlockLockCount(HBLOCK handle);

// Size in bytes; 0 for an invalid handle.
std::size_t BlockSize(HBLOCK handle);

// Changes the size of an unlocked block, keeping its handle and its leading
// bytes; new bytes are zero. Returns false (and changes nothing) when the
// handle is invalid, the block is locked or memory runs out.
bool BlockResize(HBLOCK handle, std::size_t bytes);

// Frees the block, locked or not. Returns false for an invalid handle.
bool BlockFree(HBLOCK handle);

// Bytes held by all live blocks, and their number.
std::size_t BlockBytesInUse();
std::size_t BlockCount();

// Test seam: while set, every allocation or growth asks the predicate first and
// fails when it answers true. Pass an empty function to clear it.
using BlockAllocFailure = std::function<bool(std::size_t bytes)>;
void SetBlockAllocFailure(BlockAllocFailure shouldFail);
CServiceSlot<BlockAllocFailure>& BlockAllocFailureSlot();

} // namespace platform
