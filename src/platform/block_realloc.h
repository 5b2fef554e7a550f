#pragma once
// A movable memory block at a new size, made by copying.

#include "platform/memory_block.h"

#include <cstddef>

namespace platform
{

// A block of `bytes` holding the first min(old size, bytes) bytes of
// `block`: the same handle when the size does not change; otherwise a new
// block, and the old one stays allocated for the caller to free. 0 when the
// handle is invalid, the size is 0, or allocating or locking fails (a new
// block that cannot be locked is freed).
HBLOCK GlobalReAllocCopy(HBLOCK block, std::size_t bytes);

} // namespace platform
