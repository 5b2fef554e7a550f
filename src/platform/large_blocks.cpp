#include "platform/large_blocks.h"

#include <malloc.h>

namespace platform
{

namespace
{

// Bytes from which a block takes a mapping of its own; fixing it also stops
// the library from moving it.
constexpr int kOwnMappingBytes = 1024 * 1024;

} // namespace

bool KeepLargeBlocksInTheirOwnMappings()
{
    return ::mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes) == 1;
}

} // namespace platform
