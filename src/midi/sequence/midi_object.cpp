/*
 * Builds the texts of the file errors, routes object memory through the song's pool and makes the
 * undo records of single objects. RecordChange and RecordCustom both go through RecordCopy, which
 * clones the object and hands the clone to the undo list, while RecordInsert passes on the live
 * object itself.
 */
#include "midi/sequence/midi_object.h"

#include "midi/sequence/edit_command.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/object_pool.h"

#include <cstdio>
#include <utility>

namespace
{

// With "MIDI data ended", 0x90 and 22 the text is "MIDI data ended: byte 0x90 at offset 22";
// snprintf cuts anything beyond 127 characters.
std::string describe(const char* what, std::uint8_t byte, std::uint64_t offset)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s: byte 0x%02X at offset %llu", what, byte,
                  static_cast<unsigned long long>(offset));
    return text;
}

} // namespace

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
    // The null must become an exception here: a new expression would run the constructor on a null
    // result of a throwing operator new.
    void* p = AllocateMidiObject(bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void CMidiObject::operator delete(void* p, std::size_t bytes) noexcept
{
    // The destructor is virtual, so `bytes` is the size of the real class even when a
    // CMidiObjectPtr deletes the object.
    FreeMidiObject(p, bytes);
}

CMidiEditPlace CMidiObject::GetEditPlace(CMidiContext& ctx) const
{
    return {GetTrackNumber(), GetHandle(1), GetPrevHandle(ctx), GetNextHandle(ctx)};
}

CMidiObject* CMidiObject::RecordCopy(CMidiContext& ctx, CMidiEditList* list, std::int32_t kind,
                                     const CMidiEditPlace& place) const
{
    if (!ctx.m_bEditRecording)
        return nullptr;
    CMidiObjectPtr copy = Clone();
    // Taken before the move, which leaves `copy` null. A non-null result of RecordHeldObject
    // counts as a record that was not made.
    CMidiObject* held = copy.get();
    if (copy == nullptr || RecordHeldObject(ctx, list, kind, place, std::move(copy)) != nullptr)
        return nullptr;
    return held;
}

CMidiObject* CMidiObject::RecordChange(CMidiContext& ctx, CMidiEditList* list) const
{
    return RecordCopy(ctx, list, kEditChanged, GetEditPlace(ctx));
}

CMidiObject* CMidiObject::RecordInsert(CMidiContext& ctx, CMidiEditList* list)
{
    return RecordInsertion(ctx, list, this, GetEditPlace(ctx)) != 0 ? this : nullptr;
}

CMidiObject* CMidiObject::RecordCustom(CMidiContext& ctx, CMidiEditList* list) const
{
    return RecordCopy(ctx, list, kEditCustom, CMidiEditPlace());
}
