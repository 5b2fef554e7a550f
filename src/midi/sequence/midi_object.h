#pragma once
// The root of every object of the in-memory MIDI song: CMidiObject gives each
// object its size, a clone and a copy, and the hooks through which a change is
// recorded for undo; CMidiElement adds the display-item operations.
//
// Ownership: an object that no track list, undo record or other owner holds
// is held by a CMidiObjectPtr (std::unique_ptr with its default deleter).
// Objects of the song come from the song's pool (object_pool.h) through the
// class's own operator new, whose delete gives them back there; MakeMidiObject
// makes one, null when memory runs out. Tests can make any allocation of the
// song fail (SetMidiAllocFailure).
//
// The song's operations take the MIDI document's state as an explicit
// CMidiContext argument.

#include "platform/service_slot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

class CMidiContext;
class CMidiEditList;
class CMidiEditCommand;
class CMidiEvent;
class CMidiFile;
class CMidiObject;

using CMidiObjectPtr = std::unique_ptr<CMidiObject>;

// A time range in the form the views repaint: {start, top, end, bottom}. For
// events it is {time, 0, time, 0}. Empty unless start < end and bottom < top.
struct CMidiRange {
    std::int32_t nStart = 0;
    std::int32_t nTop = 0;
    std::int32_t nEnd = 0;
    std::int32_t nBottom = 0;

    bool IsEmpty() const { return !(nStart < nEnd && nBottom < nTop); }
    bool operator==(const CMidiRange&) const = default;
};

// One display item that a view attached to an event: the views own them; the
// song only walks the chain and sets or clears the selected flag.
struct CEventViewItem {
    static constexpr std::uint32_t kSelected = 0x100;
    std::uint32_t dwFlags = 0;
    CEventViewItem* pNext = nullptr;
};

// Test seam: while set, every allocation of a song object, of an event
// list's block or of event heap data asks the predicate first and fails when
// it answers true. Pass an empty function to clear it.
using MidiAllocFailure = std::function<bool(std::size_t bytes)>;
void SetMidiAllocFailure(MidiAllocFailure shouldFail);
platform::CServiceSlot<MidiAllocFailure>& MidiAllocFailureSlot();

// Heap bytes of system exclusive and meta events; null on failure.
std::unique_ptr<std::uint8_t[]> AllocMidiData(std::size_t bytes);

// Where an object stands in its track, as an undo record notes it: the track
// number, its handle and the handles of its neighbours in the track's list.
// Objects outside the tracks (and group markers) stand nowhere: track -1.
struct CMidiEditPlace {
    std::int32_t nTrack = -1;
    std::uint16_t wHandle = 0;
    std::uint16_t wPrevHandle = 0;
    std::uint16_t wNextHandle = 0;
};

class CMidiObject
{
public:
    // The errors of the byte-level file primitives. Each carries the first
    // byte concerned and the file offset where it was met; what() names both.
    class CmmioError : public std::runtime_error
    {
    public:
        CmmioError(const std::string& what, std::uint8_t byte, std::uint64_t offset);
        std::uint8_t GetByte() const { return m_bByte; }
        std::uint64_t GetOffset() const { return m_nOffset; }

    private:
        std::uint8_t m_bByte;
        std::uint64_t m_nOffset;
    };
    // Fewer bytes could be read than asked (the data ended).
    class CmmioError_NotRead : public CmmioError
    {
    public:
        CmmioError_NotRead(std::uint8_t byte, std::uint64_t offset);
    };
    // Fewer bytes could be written than asked.
    class CmmioError_NotWrit : public CmmioError
    {
    public:
        CmmioError_NotWrit(std::uint8_t byte, std::uint64_t offset);
    };
    // A data byte with bit 7 set, or a status read while a byte waits.
    class CmmioError_BadData : public CmmioError
    {
    public:
        CmmioError_BadData(std::uint8_t byte, std::uint64_t offset);
    };
    // Running status without a previous status.
    class CmmioError_BadStat : public CmmioError
    {
    public:
        CmmioError_BadStat(std::uint8_t byte, std::uint64_t offset);
    };

    CMidiObject() = default;
    CMidiObject(const CMidiObject&) = default;
    CMidiObject& operator=(const CMidiObject&) = default;
    virtual ~CMidiObject() = default;

    // From the song's pool; std::bad_alloc when memory runs out. The size
    // that delete is given names the pool's size class.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes) noexcept;

    // The size of the object in bytes.
    virtual std::size_t GetObjectSize() const { return sizeof(CMidiObject); }
    // A copy for the caller (the allocation is tried twice); null when memory
    // runs out, and for the objects that are never copied (tracks, the
    // sequence, the pitch object, undo records). The classes that are copied
    // get this and CopyFrom from CMidiCopyable (midi_copyable.h).
    virtual CMidiObjectPtr Clone() const { return nullptr; }
    // Copies `source`, an object of this object's own class, over this one.
    // False, and nothing changed, for an object of another class or when
    // memory for the copy runs out.
    virtual bool CopyFrom(const CMidiObject& /*source*/) { return false; }

    virtual int GetTrackNumber() const { return 0; }
    virtual std::uint16_t GetHandle(int /*flag*/) const { return 0; }
    virtual std::uint16_t GetNextHandle(CMidiContext& /*ctx*/) const { return 0; }
    virtual std::uint16_t GetPrevHandle(CMidiContext& /*ctx*/) const { return 0; }
    virtual CMidiEvent* EventAt(CMidiContext& /*ctx*/, int /*track*/,
                                std::uint16_t /*handle*/) const
    {
        return nullptr;
    }
    virtual CMidiRange GetTimeRange() const { return {}; }
    // The object's place, from the four operations above.
    CMidiEditPlace GetEditPlace(CMidiContext& ctx) const;

    // The undo hooks. While the document's undo switch is off they do nothing
    // and return null. Otherwise each appends a record to `list`, or to the
    // document's undo list when `list` is null (which clears the redo list).
    // A deletion is recorded by RecordHeldObject (edit_command.h), once the
    // object is out of its list.
    // Change: the record holds a copy made before the change; returns that
    // copy, null when the record could not be made.
    CMidiObject* RecordChange(CMidiContext& ctx, CMidiEditList* list) const;
    // Insert: the record refers to the live object; returns it.
    CMidiObject* RecordInsert(CMidiContext& ctx, CMidiEditList* list);
    // Custom: the object's own undo (UndoCustom); the record holds a copy
    // and stands at no place. Returns the copy.
    CMidiObject* RecordCustom(CMidiContext& ctx, CMidiEditList* list) const;

    virtual int UndoCustom(CMidiContext& /*ctx*/, CMidiEditCommand& /*record*/) { return 0; }

    virtual int GetTrackSlot() const { return 127; }
    virtual bool IsMetaType(int /*type*/) const { return false; }
    virtual std::uint32_t GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const
    {
        return 0;
    }
    virtual bool SetFromMessage(std::uint32_t /*message*/) { return false; }
    virtual bool IsSelected() const { return false; }

private:
    // A record of `kind` holding a copy of this object at `place`.
    CMidiObject* RecordCopy(CMidiContext& ctx, CMidiEditList* list, std::int32_t kind,
                            const CMidiEditPlace& place) const;
};

class CMidiElement : public CMidiObject
{
public:
    std::size_t GetObjectSize() const override { return sizeof(CMidiElement); }

    // Called when the object leaves the song.
    virtual void OnRemove(CMidiContext& /*ctx*/) {}
    // Removes `item` from the attached display items; nothing when absent.
    virtual void DetachView(CEventViewItem* /*item*/) {}
    virtual CMidiRange GetExtent(int /*flag*/) const { return {}; }
};

// A new object of class T from the song's pool, made from `args`; null when
// memory runs out (for the object, or for heap data its constructor copies).
template <class T, class... Args> std::unique_ptr<T> MakeMidiObject(Args&&... args)
{
    try {
        return std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// `object` as a T when it is one (the pointer moves); null, with `object`
// left as it was, when it is not.
template <class T> std::unique_ptr<T> MidiObjectCast(CMidiObjectPtr& object)
{
    if (dynamic_cast<T*>(object.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}
