#pragma once
// The memory of the song: its objects (CMidiObject's operator new and
// delete) and the node arrays of its event lists.
//
// A large file makes a million events, each a few dozen bytes, and sixteen
// lists of up to a megabyte, nearly all in one go; the song takes them from a
// pool that hands them out of blocks of 2 MB rather than from the general
// heap one by one. An object of up to kMaxPooledBytes goes into the current
// object block at the next multiple of kPooledAlignment bytes, with no
// header: the size that operator delete is given names its size class, and a
// freed object waits on its class's free list for the next object of that
// size. An array of up to kMaxPooledArrayBytes takes the next power of two
// of its size from the current array block, and waits on the free list of
// that size once freed. Anything larger comes from the heap.
//
// Blocks are mapped straight from the system, 2 MB on a 2 MB boundary: the
// heap's aligned allocation would hold twice that to find the boundary.
// They are asked to be backed by huge pages, so that touching a fresh
// block costs one page fault rather than 512, and the song's pool keeps
// them for the rest of the process: the next song takes its memory from
// what the last one gave back, instead of the system handing out fresh pages
// one by one. Built with AddressSanitizer, the song takes everything from
// the heap instead, so that the sanitizer still sees each use after free and
// each object never freed.
//
// Like the rest of the song, the pools are used from the UI thread only: they
// take no lock.

#include <cstddef>
#include <memory>
#include <vector>

inline constexpr std::size_t kMaxPooledBytes = 256;
// An event list of 8,192 nodes of 16 bytes. A larger list, which may grow
// to a megabyte, is resized on the heap where it lies (CMidiArray::Grow):
// from the pool each of its sizes would stay behind on a free list that
// nothing of that size comes back for.
inline constexpr std::size_t kMaxPooledArrayBytes = std::size_t{1} << 17;
// The alignment of everything pooled: enough for the pointers and 32-bit
// values the song holds.
inline constexpr std::size_t kPooledAlignment = 8;

class CObjectPool
{
public:
    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;

    // Its blocks go with it, and with them everything still in them.
    CObjectPool() = default;
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    // Room for an object of 1..kMaxPooledBytes bytes; null when no block can
    // be had.
    void* Allocate(std::size_t bytes);
    // Gives back the room of an object of `bytes` (the size it was allocated
    // with).
    void Free(void* p, std::size_t bytes);

    // The bytes of the blocks the pool holds.
    std::size_t HeldBytes() const { return m_aBlocks.size() * kBlockBytes; }

    // Room for an array of kMaxPooledBytes + 1..kMaxPooledArrayBytes bytes
    // (not zeroed); null when no block can be had.
    void* AllocateArray(std::size_t bytes);
    void FreeArray(void* p, std::size_t bytes);

private:
    struct FreeSlot {
        FreeSlot* pNext;
    };
    // The part of a block not handed out yet.
    struct Room {
        std::byte* pNext = nullptr;
        std::byte* pEnd = nullptr;
    };
    // Object class c holds objects of (c - 1) * 8 + 1 .. c * 8 bytes; class
    // 0 is unused. Array class c holds arrays of up to 2^c bytes.
    static constexpr std::size_t kObjectClasses = kMaxPooledBytes / kPooledAlignment + 1;
    static constexpr std::size_t kArrayClasses = 18;
    static_assert(std::size_t{1} << (kArrayClasses - 1) == kMaxPooledArrayBytes);

    static std::size_t ObjectClass(std::size_t bytes);
    static std::size_t ArrayClass(std::size_t bytes);
    static void Push(FreeSlot*& list, void* p);
    static void* Pop(FreeSlot*& list);
    // `bytes` from `room`, which starts a new block when it has too little
    // left (the rest of the old block stays unused).
    void* Carve(Room& room, std::size_t bytes);

    // Gives a block back to the system.
    struct BlockUnmap {
        void operator()(std::byte* block) const;
    };
    using Block = std::unique_ptr<std::byte, BlockUnmap>;
    // A new block; null when the system has none.
    static Block MapBlock();

    FreeSlot* m_apFreeObjects[kObjectClasses] = {};
    FreeSlot* m_apFreeArrays[kArrayClasses] = {};
    Room m_Objects;
    Room m_Arrays;
    std::vector<Block> m_aBlocks;
};

// `bytes` for one object of the song; null when memory runs out (or the
// test seam of midi_object.h refuses it).
void* AllocateMidiObject(std::size_t bytes) noexcept;
// Gives back the memory of an object of `bytes` (the size it was allocated
// with); null is ignored.
void FreeMidiObject(void* p, std::size_t bytes) noexcept;
// The bytes of the blocks the song's pool holds (0 when the song takes
// everything from the heap): memory the heap's own figures do not show.
std::size_t SongPoolHeldBytes() noexcept;

// An array of the song (an event list's nodes) from the song's pool, which
// it gives back when it goes.
class CMidiArray
{
public:
    CMidiArray() = default;
    ~CMidiArray();
    CMidiArray(CMidiArray&& other) noexcept;
    CMidiArray& operator=(CMidiArray&& other) noexcept;
    CMidiArray(const CMidiArray&) = delete;
    CMidiArray& operator=(const CMidiArray&) = delete;

    // `bytes` (at least 1), zero-filled; an empty array when memory runs
    // out (or the test seam of midi_object.h refuses it).
    static CMidiArray Allocate(std::size_t bytes);

    // Makes the array `bytes` long (no shorter than it is), its contents
    // kept and the rest zero-filled; false, and the array unchanged, when
    // memory runs out (or the test seam refuses it). A large array is
    // resized in place where the system can, so that growing one to a
    // megabyte neither copies it at every step nor leaves its old sizes
    // behind.
    bool Grow(std::size_t bytes);

    void* Data() const { return m_pData; }
    std::size_t Size() const { return m_nBytes; }
    bool IsEmpty() const { return m_pData == nullptr; }

    // The arrays alive in the process, to tell that they are given back.
    static std::size_t CountInUse();

private:
    void Release();

    void* m_pData = nullptr;
    std::size_t m_nBytes = 0;
};
