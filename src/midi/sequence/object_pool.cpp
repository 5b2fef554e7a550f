#include "midi/sequence/object_pool.h"

#include "midi/sequence/midi_object.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

bool allocationRefused(std::size_t bytes)
{
    const MidiAllocFailure& predicate = MidiAllocFailureSlot().Installed();
    return predicate && predicate(bytes);
}

std::size_t g_nArraysInUse = 0;

// The song's pool. Never destroyed: objects may be freed by static
// destructors that run after its own would.
CObjectPool& songPool()
{
    union NeverDestroyed {
        CObjectPool pool;
        NeverDestroyed() : pool() {}
        ~NeverDestroyed() {}
    };
    static NeverDestroyed holder;
    return holder.pool;
}

} // namespace

void CObjectPool::BlockUnmap::operator()(std::byte* block) const
{
    ::munmap(block, kBlockBytes);
}

CObjectPool::Block CObjectPool::MapBlock(bool huge)
{
    // Twice the size is mapped to find a boundary in it, and what lies
    // outside the block is given back at once.
    void* mapped = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<std::byte*>(mapped);
    const std::size_t lead =
        (kBlockBytes - reinterpret_cast<std::uintptr_t>(start) % kBlockBytes) % kBlockBytes;
    if (lead != 0)
        ::munmap(start, lead);
    ::munmap(start + lead + kBlockBytes, kBlockBytes - lead);
    Block block(start + lead);
#if defined(MADV_HUGEPAGE)
    // Advice only: where huge pages are not to be had, the block is
    // backed page by page as any other memory.
    if (huge)
        ::madvise(block.get(), kBlockBytes, MADV_HUGEPAGE);
#endif
    return block;
}

std::size_t CObjectPool::ObjectClass(std::size_t bytes)
{
    return bytes == 0 ? 1 : (bytes + kPooledAlignment - 1) / kPooledAlignment;
}

std::size_t CObjectPool::ArrayClass(std::size_t bytes)
{
    return static_cast<std::size_t>(std::bit_width(bytes - 1));
}

void CObjectPool::Push(FreeSlot*& list, void* p)
{
    auto* slot = static_cast<FreeSlot*>(p);
    slot->pNext = list;
    list = slot;
}

void* CObjectPool::Pop(FreeSlot*& list)
{
    FreeSlot* slot = list;
    if (slot == nullptr)
        return nullptr;
    list = slot->pNext;
    // Freed objects lie scattered over the blocks, and reading the next
    // link is a cache miss that a song rebuilt from its freed objects would
    // wait for at every allocation: fetch it now, while the caller fills
    // this object.
    if (list != nullptr)
        __builtin_prefetch(list);
    return slot;
}

void* CObjectPool::Allocate(std::size_t bytes)
{
    const std::size_t sizeClass = ObjectClass(bytes);
    if (void* slot = Pop(m_apFreeObjects[sizeClass]))
        return slot;
    return Carve(m_Objects, sizeClass * kPooledAlignment);
}

void CObjectPool::Free(void* p, std::size_t bytes)
{
    Push(m_apFreeObjects[ObjectClass(bytes)], p);
}

void* CObjectPool::AllocateArray(std::size_t bytes)
{
    const std::size_t sizeClass = ArrayClass(bytes);
    if (void* slot = Pop(m_apFreeArrays[sizeClass]))
        return slot;
    const std::size_t size = std::size_t{1} << sizeClass;
    if (static_cast<std::size_t>(m_Arrays.pEnd - m_Arrays.pNext) < size)
        FreeArrayRoom();
    return Carve(m_Arrays, size);
}

void CObjectPool::FreeArrayRoom()
{
    // Every array is a power of two of at least kMaxPooledBytes + 1 bytes,
    // carved from the block's start: the rest of the block is a sum of such
    // powers, largest first.
    for (;;) {
        const auto left = static_cast<std::size_t>(m_Arrays.pEnd - m_Arrays.pNext);
        if (left <= kMaxPooledBytes)
            return;
        const std::size_t piece = std::bit_floor(left);
        Push(m_apFreeArrays[ArrayClass(piece)], m_Arrays.pNext);
        m_Arrays.pNext += piece;
    }
}

void CObjectPool::FreeArray(void* p, std::size_t bytes)
{
    Push(m_apFreeArrays[ArrayClass(bytes)], p);
}

bool CObjectPool::HugeBlockFor(const Room& room)
{
    // A room's first block is backed page by page: a small song touches a
    // few pages of it, where a huge page would be cleared whole (2 MB
    // cleared for a song of a few kB took most of its reading time).
    if (!m_bLargeSong)
        return room.pEnd != nullptr;
    if (&room != &m_Objects)
        return true;
    // Each block of objects counts as filled by the objects expected.
    const bool huge = m_nExpectedObjectBytes >= kHugeBlockFill;
    m_nExpectedObjectBytes -= std::min(m_nExpectedObjectBytes, kBlockBytes);
    return huge;
}

void* CObjectPool::Carve(Room& room, std::size_t bytes)
{
    if (static_cast<std::size_t>(room.pEnd - room.pNext) < bytes) {
        Block block = MapBlock(HugeBlockFor(room));
        if (block == nullptr)
            return nullptr;
        std::byte* start = block.get();
        try {
            m_aBlocks.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        room.pNext = start;
        room.pEnd = room.pNext + kBlockBytes;
    }
    void* slot = room.pNext;
    room.pNext += bytes;
    return slot;
}

platform::CServiceSlot<MidiAllocFailure>& MidiAllocFailureSlot()
{
    static platform::CServiceSlot<MidiAllocFailure> slot;
    return slot;
}

void SetMidiAllocFailure(MidiAllocFailure shouldFail)
{
    MidiAllocFailureSlot().Set(std::move(shouldFail));
}

std::unique_ptr<std::uint8_t[]> AllocMidiData(std::size_t bytes)
{
    if (allocationRefused(bytes))
        return nullptr;
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes]);
}

void* AllocateMidiObject(std::size_t bytes) noexcept
{
    if (allocationRefused(bytes))
        return nullptr;
    if (!kPooled || bytes > kMaxPooledBytes)
        return std::malloc(bytes == 0 ? 1 : bytes);
    return songPool().Allocate(bytes);
}

void FreeMidiObject(void* p, std::size_t bytes) noexcept
{
    if (p == nullptr)
        return;
    if (!kPooled || bytes > kMaxPooledBytes) {
        std::free(p);
        return;
    }
    songPool().Free(p, bytes);
}

void ExpectSongObjects(std::size_t bytes) noexcept
{
    if (kPooled)
        songPool().Expect(bytes);
}

std::size_t SongPoolHeldBytes() noexcept
{
    return kPooled ? songPool().HeldBytes() : 0;
}

namespace
{

bool arrayIsPooled(std::size_t bytes)
{
    return kPooled && bytes >= kMinPooledArrayBytes && bytes <= kMaxPooledArrayBytes;
}

} // namespace

void* AllocateSongArray(std::size_t bytes) noexcept
{
    if (bytes == 0)
        bytes = 1;
    return arrayIsPooled(bytes) ? songPool().AllocateArray(bytes) : std::malloc(bytes);
}

void FreeSongArray(void* p, std::size_t bytes) noexcept
{
    if (p == nullptr)
        return;
    if (arrayIsPooled(bytes == 0 ? 1 : bytes))
        songPool().FreeArray(p, bytes);
    else
        std::free(p);
}

CMidiArray::~CMidiArray()
{
    Release();
}

CMidiArray::CMidiArray(CMidiArray&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)), m_nBytes(std::exchange(other.m_nBytes, 0))
{
}

CMidiArray& CMidiArray::operator=(CMidiArray&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
    }
    return *this;
}

CMidiArray CMidiArray::Allocate(std::size_t bytes)
{
    CMidiArray array;
    if (bytes == 0)
        bytes = 1;
    if (allocationRefused(bytes))
        return array;
    array.m_pData = AllocateSongArray(bytes);
    if (array.m_pData == nullptr)
        return array;
    array.m_nBytes = bytes;
    ++g_nArraysInUse;
    return array;
}

bool CMidiArray::Grow(std::size_t bytes)
{
    if (bytes <= m_nBytes)
        return true;
    if (m_pData == nullptr || arrayIsPooled(m_nBytes) || arrayIsPooled(bytes)) {
        CMidiArray grown = Allocate(bytes);
        if (grown.IsEmpty())
            return false;
        if (m_pData != nullptr)
            std::memcpy(grown.m_pData, m_pData, m_nBytes);
        *this = std::move(grown);
        return true;
    }
    if (allocationRefused(bytes))
        return false;
    void* grown = std::realloc(m_pData, bytes);
    if (grown == nullptr)
        return false;
    m_pData = grown;
    m_nBytes = bytes;
    return true;
}

void CMidiArray::Release()
{
    if (m_pData == nullptr)
        return;
    FreeSongArray(m_pData, m_nBytes);
    m_pData = nullptr;
    m_nBytes = 0;
    --g_nArraysInUse;
}

std::size_t CMidiArray::CountInUse()
{
    return g_nArraysInUse;
}
