#include "midi/sequence/midi_object.h"

#include "midi/sequence/edit_command.h"
#include "midi/sequence/midi_context.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{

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
    return std::malloc(bytes);
}

void CMidiObject::operator delete(void* p) noexcept
{
    std::free(p);
}

void CMidiObject::operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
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
