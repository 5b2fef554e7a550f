#include "midi/sequence/midi_object.h"

#include "midi/sequence/edit_command.h"
#include "midi/sequence/midi_context.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{

// The objects of a song are many and small (a million events for a large
// file), made and freed in bulk; one pool of fixed size classes serves them
// faster than the general heap. Freed blocks go back to their class and are
// never returned to the system. Under AddressSanitizer the objects come
// from the heap, so that it still sees every use after free.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
// Each block starts with a header that names its class (0: from the heap);
// 16 bytes keep the object aligned as the heap would.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 33; // objects of up to 512 bytes
constexpr std::size_t kSlabBytes = 256 * 1024;

struct FreeBlock {
    FreeBlock* pNext;
};

class ObjectPool
{
public:
    void* Allocate(std::size_t bytes)
    {
        const std::size_t sizeClass = (bytes + kGranule - 1) / kGranule;
        if (sizeClass == 0 || sizeClass >= kClasses)
            return Tag(std::malloc(kHeader + bytes), 0);
        const Guard guard(m_lock);
        if (FreeBlock* block = m_apFree[sizeClass]) {
            m_apFree[sizeClass] = block->pNext;
            return Tag(block, sizeClass);
        }
        const std::size_t blockBytes = kHeader + sizeClass * kGranule;
        if (m_nSlabLeft < blockBytes) {
            // The rest of the old slab stays unused; slabs are kept for good.
            m_pSlab = static_cast<std::byte*>(std::malloc(kSlabBytes));
            if (m_pSlab == nullptr) {
                m_nSlabLeft = 0;
                return nullptr;
            }
            m_nSlabLeft = kSlabBytes;
        }
        std::byte* block = m_pSlab;
        m_pSlab += blockBytes;
        m_nSlabLeft -= blockBytes;
        return Tag(block, sizeClass);
    }

    void Free(void* p)
    {
        auto* block = static_cast<std::byte*>(p) - kHeader;
        const std::size_t sizeClass = *reinterpret_cast<std::size_t*>(block);
        if (sizeClass == 0) {
            std::free(block);
            return;
        }
        const Guard guard(m_lock);
        auto* free = reinterpret_cast<FreeBlock*>(block);
        free->pNext = m_apFree[sizeClass];
        m_apFree[sizeClass] = free;
    }

private:
    class Guard
    {
    public:
        explicit Guard(std::atomic_flag& lock) : m_lock(lock)
        {
            while (m_lock.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Guard() { m_lock.clear(std::memory_order_release); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        std::atomic_flag& m_lock;
    };

    static void* Tag(void* block, std::size_t sizeClass)
    {
        if (block == nullptr)
            return nullptr;
        *static_cast<std::size_t*>(block) = sizeClass;
        return static_cast<std::byte*>(block) + kHeader;
    }

    std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
    FreeBlock* m_apFree[kClasses] = {};
    std::byte* m_pSlab = nullptr;
    std::size_t m_nSlabLeft = 0;
};

// Never destroyed: objects may be freed by static destructors after it.
ObjectPool& objectPool()
{
    static ObjectPool* pool = new ObjectPool;
    return *pool;
}

std::function<bool(std::size_t)>& allocFailure()
{
    static std::function<bool(std::size_t)> predicate;
    return predicate;
}

bool allocationRefused(std::size_t bytes)
{
    const auto& predicate = allocFailure();
    return predicate && predicate(bytes);
}

std::string describe(const char* what, std::uint8_t byte, std::uint64_t offset)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s: byte 0x%02X at offset %llu", what, byte,
                  static_cast<unsigned long long>(offset));
    return text;
}

} // namespace

void SetMidiAllocFailure(std::function<bool(std::size_t bytes)> shouldFail)
{
    allocFailure() = std::move(shouldFail);
}

std::uint8_t* AllocMidiData(std::size_t bytes)
{
    if (allocationRefused(bytes))
        return nullptr;
    return new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes];
}

void FreeMidiData(std::uint8_t* data)
{
    delete[] data;
}

CMidiObject::CmmioError::CmmioError(const std::string& what, std::uint8_t byte,
                                    std::uint64_t offset)
    : std::runtime_error(what), m_bByte(byte), m_nOffset(offset)
{
}

CMidiObject::CmmioError_NotRead::CmmioError_NotRead(std::uint8_t byte, std::uint64_t offset)
    : CmmioError(describe("MIDI data ended", byte, offset), byte, offset)
{
}

CMidiObject::CmmioError_NotWrit::CmmioError_NotWrit(std::uint8_t byte, std::uint64_t offset)
    : CmmioError(describe("MIDI data not written", byte, offset), byte, offset)
{
}

CMidiObject::CmmioError_BadData::CmmioError_BadData(std::uint8_t byte, std::uint64_t offset)
    : CmmioError(describe("MIDI data byte with bit 7 set", byte, offset), byte, offset)
{
}

CMidiObject::CmmioError_BadStat::CmmioError_BadStat(std::uint8_t byte, std::uint64_t offset)
    : CmmioError(describe("MIDI running status without a previous status", byte, offset), byte,
                 offset)
{
}

void* CMidiObject::operator new(std::size_t bytes)
{
    void* p = operator new(bytes, std::nothrow);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* CMidiObject::operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    if (allocationRefused(bytes))
        return nullptr;
    if constexpr (kPooled)
        return objectPool().Allocate(bytes);
    return std::malloc(bytes);
}

void CMidiObject::operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    if constexpr (kPooled)
        objectPool().Free(p);
    else
        std::free(p);
}

void CMidiObject::operator delete(void* p, const std::nothrow_t&) noexcept
{
    operator delete(p);
}

CMidiObject* CMidiObject::Clone() const
{
    return CloneMidiRecord(*this);
}

void CMidiObject::CopyFrom(CMidiObject* source, bool freeSource)
{
    CopyMidiRecord(*this, source, freeSource);
}

CMidiObject* CMidiObject::AppendRecord(CMidiContext& ctx, CMidiEditList* list, int kind,
                                       CMidiObject* held, bool ownsHeld, bool withHandles)
{
    if (held == nullptr)
        return nullptr;
    CMidiSequence& sequence = ctx.GetSequence();
    CMidiEditList* target = list != nullptr ? list : &sequence.GetUndoList();
    const std::uint16_t handle = withHandles
                                     ? target->Append(kind, held, GetTrackNumber(), GetHandle(1),
                                                      GetPrevHandle(ctx), GetNextHandle(ctx))
                                     : target->Append(kind, held, -1, 0, 0, 0);
    if (handle == 0) {
        if (ownsHeld)
            held->FreeRecord();
        return nullptr;
    }
    if (list == nullptr)
        ClearEditList(&sequence.GetRedoList());
    return held;
}

CMidiObject* CMidiObject::RecordChange(CMidiContext& ctx, CMidiEditList* list)
{
    if (!ctx.m_bEditRecording)
        return nullptr;
    return AppendRecord(ctx, list, kEditChanged, Clone(), true, true);
}

CMidiObject* CMidiObject::RecordDelete(CMidiContext& ctx, CMidiEditList* list)
{
    if (!ctx.m_bEditRecording)
        return nullptr;
    return AppendRecord(ctx, list, kEditDeleted, this, false, true);
}

CMidiObject* CMidiObject::RecordInsert(CMidiContext& ctx, CMidiEditList* list)
{
    if (!ctx.m_bEditRecording)
        return nullptr;
    return AppendRecord(ctx, list, kEditInserted, this, false, true);
}

CMidiObject* CMidiObject::RecordCustom(CMidiContext& ctx, CMidiEditList* list)
{
    if (!ctx.m_bEditRecording)
        return nullptr;
    if (list == nullptr)
        return AppendRecord(ctx, list, kEditCustom, Clone(), true, false);
    return AppendRecord(ctx, list, kEditCustom, this, false, false);
}
