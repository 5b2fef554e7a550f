#pragma once
// Reading a movable block without counting as a write, and the stamp that
// tells whether its bytes may have changed since it was read: what lets a
// snapshot take a block's earlier copy instead of reading it again.
// Defined with the blocks themselves (memory_block.cpp).

#include "platform/memory_block.h"

#include <cstdint>

namespace platform
{

// A lock under which the bytes are only read: counted as any lock (the block
// cannot be resized meanwhile) but leaving the block's write stamp alone.
// Released with BlockUnlockRead; BlockUnlock releases only locks for writing.
const void* BlockLockRead(HBLOCK handle);
bool BlockUnlockRead(HBLOCK handle);

// The block's write stamp: a number that changes whenever its bytes may
// change, on allocation, resizing, and each lock for writing (BlockLock)
// taken or released, and is never given to two accesses unless the later
// one put back the bytes of the earlier (BlockRestoreWriteStamp). 0 for an
// invalid handle and for a block locked for writing now, whose bytes its
// holder may write at any moment. A block whose stamp is still, or again,
// the one read earlier holds the bytes it held then.
std::uint64_t BlockWriteStamp(HBLOCK handle);

// Gives the block back `stamp`, one it had earlier, for a caller that has
// just put back every byte the block held under that stamp (a snapshot read
// back): whoever read it then finds it as they left it, and need not read it
// again. Refused (false) for an invalid handle, a block held for writing
// now, and a stamp 0 or never given out.
bool BlockRestoreWriteStamp(HBLOCK handle, std::uint64_t stamp);

} // namespace platform
