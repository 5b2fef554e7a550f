/*
 * Resizes a block by copying it into a new one while scoped guards hold both locked.
 */
#include "block_realloc.h"

#include <algorithm>
#include <cstring>

namespace platform
{
namespace
{

// Keeps a block locked for a scope.
class CBlockLock
{
public:
    explicit CBlockLock(HBLOCK handle) : m_hBlock(handle), m_pBytes(BlockLock(handle)) {}
    ~CBlockLock()
    {
        // A lock that failed is not released.
        if (m_pBytes != nullptr)
            BlockUnlock(m_hBlock);
    }
    CBlockLock(const CBlockLock&) = delete;
    CBlockLock& operator=(const CBlockLock&) = delete;
    void* Bytes() const { return m_pBytes; }

private:
    HBLOCK m_hBlock;
    void* m_pBytes;
};

} // namespace

HBLOCK GlobalReAllocCopy(HBLOCK block, std::size_t bytes)
{
    const std::size_t size = BlockSize(block);
    if (size == 0 || bytes == 0)
        return 0;
    if (size == bytes)
        return block;
    const HBLOCK copy = BlockAlloc(bytes);
    if (copy == 0)
        return 0;
    {
        const CBlockLock from(block);
        const CBlockLock to(copy);
        if (from.Bytes() != nullptr && to.Bytes() != nullptr) {
            // From 100 bytes to 40 copies 40; from 100 to 150 copies 100 and writes nothing to the
            // rest.
            std::memcpy(to.Bytes(), from.Bytes(), std::min(size, bytes));
            return copy;
        }
    }
    // Reached when either lock failed; the guards' scope has ended, so the copy is freed unlocked.
    BlockFree(copy);
    return 0;
}

} // namespace platform
