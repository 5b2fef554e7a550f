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
// size. An array of kMinPooledArrayBytes up to kMaxPooledArrayBytes takes
// the next power of two of its size from the current array block, and waits
// on the free list of that size once freed; what is left of an array block
// too small for the next array waits on the free lists too. Other arrays,
// and larger objects, come from the heap.
//
// Blocks are mapped straight from the system, 2 MB on a 2 MB boundary: the
// heap's aligned allocation would hold twice that to find the boundary.
// Every block but the first of objects and of arrays (every block, once a
// large song is expected, but the objects' block after those the expected
// objects fill) is asked to be backed by huge pages, so that touching a
// fresh block costs one page fault rather than 512, and the song's pool
// keeps them for the rest of the process: the next song takes its memory
// from what the last one gave back, instead of the system handing out fresh
// pages one by one. Built with AddressSanitizer, the song
// takes everything from the heap instead, so that the sanitizer still sees
// each use after free and each object never freed.
//
// Like the rest of the song, the pools are used from the UI thread only: they
// take no lock.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

inline constexpr std::size_t kMaxPooledBytes = 256;
// The largest event list: 0xFFFE nodes of 16 bytes. A file's lists take
// their size at once, and from the heap each fresh page of a megabyte list
// was a page fault of its own; from the pool's blocks a list of any size
// costs a fault or two. A list that grows step by step leaves each smaller
// power of two it held on a free list, where the next list to grow through
// that size finds it (a megabyte or two in all).
inline constexpr std::size_t kMaxPooledArrayBytes = std::size_t{1} << 20;
// The smallest array of the song taken from the pool: a smaller one (a short
// track's list, the measure table of a short song) comes from the heap, which
// holds pages for it already. A large song's lists fill their blocks to the
// byte (512 kB and 256 kB each), and a few kilobytes more in the pool took a
// block of 2 MB of their own.
inline constexpr std::size_t kMinPooledArrayBytes = std::size_t{64} << 10;
// The alignment of everything pooled: enough for the pointers and 32-bit
// values the song holds.
inline constexpr std::size_t kPooledAlignment = 8;

class CObjectPool
{
public:
    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
    // The expected objects that make a new block of them worth a huge page:
    // half a block, since a huge page less than half used holds more memory
    // unused than used (the last block of a million notes held 0.54 MB in
    // 2 MB), while faulting in the small pages of half a block one by one
    // costs about what clearing a huge page does. The block after the last
    // one a file's objects fill holds a few of them, and backed page by page
    // it takes only the pages they touch rather than 2 MB.
    static constexpr std::size_t kHugeBlockFill = kBlockBytes / 2;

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
    // About `bytes` of objects are about to be made: from a block's worth
    // on, every block of arrays mapped from now on (for the rest of the
    // process) is backed by huge pages, and so is every block of objects
    // while at least kHugeBlockFill of the expected objects remain to be
    // made.
    void Expect(std::size_t bytes)
    {
        m_bLargeSong = m_bLargeSong || bytes >= kBlockBytes;
        m_nExpectedObjectBytes = bytes;
    }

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
    static constexpr std::size_t kArrayClasses = 21;
    static_assert(std::size_t{1} << (kArrayClasses - 1) == kMaxPooledArrayBytes);

    static std::size_t ObjectClass(std::size_t bytes);
    static std::size_t ArrayClass(std::size_t bytes);
    static void Push(FreeSlot*& list, void* p);
    static void* Pop(FreeSlot*& list);
    // `bytes` from `room`, which starts a new block when it has too little
    // left (the rest of the old block stays unused).
    void* Carve(Room& room, std::size_t bytes);
    // Whether the new block of `room` is to be backed by huge pages (see
    // Expect); counts the block against the objects expected.
    bool HugeBlockFor(const Room& room);
    // Puts what is left of the array room's block on the free lists, for
    // the smaller arrays to come, before a larger one starts a new block: a
    // large song's lists (512 kB and 256 kB, by turns) would otherwise leave
    // a quarter of every other block unused.
    void FreeArrayRoom();

    // Gives a block back to the system.
    struct BlockUnmap {
        void operator()(std::byte* block) const;
    };
    using Block = std::unique_ptr<std::byte, BlockUnmap>;
    // A new block, backed by huge pages when `huge` is set; null when the
    // system has none.
    static Block MapBlock(bool huge);

    FreeSlot* m_apFreeObjects[kObjectClasses] = {};
    FreeSlot* m_apFreeArrays[kArrayClasses] = {};
    Room m_Objects;
    Room m_Arrays;
    std::vector<Block> m_aBlocks;
    bool m_bLargeSong = false;
    // What the last expectation said of objects still to come, less a
    // block for each block of objects mapped since.
    std::size_t m_nExpectedObjectBytes = 0;
};

// `bytes` for one object of the song; null when memory runs out (or the
// test seam of midi_object.h refuses it).
void* AllocateMidiObject(std::size_t bytes) noexcept;
// Gives back the memory of an object of `bytes` (the size it was allocated
// with); null is ignored.
void FreeMidiObject(void* p, std::size_t bytes) noexcept;
// Tells the song's pool that about `bytes` of objects are about to be made
// (a file is being read): from a block's worth on, it backs even its first
// blocks by huge pages.
void ExpectSongObjects(std::size_t bytes) noexcept;
// The bytes of the blocks the song's pool holds (0 when the song takes
// everything from the heap): memory the heap's own figures do not show.
std::size_t SongPoolHeldBytes() noexcept;

// Room for an array of the song of `bytes` bytes (not zeroed): from the
// song's pool when it is of a pooled array's size, else from the heap; null
// when memory runs out. FreeSongArray gives it back, given the same size.
void* AllocateSongArray(std::size_t bytes) noexcept;
void FreeSongArray(void* p, std::size_t bytes) noexcept;

// A standard allocator over the song's arrays, for the song's tables that
// are large and made at once (the measure table of a long song).
template <class T> struct CSongArrayAllocator {
    using value_type = T;
    CSongArrayAllocator() = default;
    template <class U> CSongArrayAllocator(const CSongArrayAllocator<U>& /*other*/) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* p = AllocateSongArray(n * sizeof(T));
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeSongArray(p, n * sizeof(T)); }
    template <class U> bool operator==(const CSongArrayAllocator<U>& /*other*/) const noexcept
    {
        return true;
    }
};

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

    // `bytes` (at least 1), not zero-filled: the event lists write each node
    // before they read it, and a file's lists take megabytes at once. An
    // empty array when memory runs out (or the test seam of midi_object.h
    // refuses it).
    static CMidiArray Allocate(std::size_t bytes);

    // Makes the array `bytes` long (no shorter than it is), its contents
    // kept and the rest not filled; false, and the array unchanged, when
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
