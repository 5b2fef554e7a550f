#pragma once
// The root of every object of the in-memory MIDI song: CMidiObject gives each
// object its size, a clone and a copy, and the hooks through which a change is
// recorded for undo; CMidiElement adds the display-item operations.
//
// Objects of the song are allocated through the class's own operator new, so
// that tests can make any allocation of the song fail (SetMidiAllocFailure);
// the same switch governs the heap data of system exclusive and meta events.
//
// The song's operations take the MIDI document's state as an explicit
// CMidiContext argument.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

class CMidiContext;
class CMidiEditList;
class CMidiEditCommand;
class CMidiEvent;
class CMidiFile;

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

// Test seam: while set, every allocation of a song object or of event heap
// data asks the predicate first and fails when it answers true. Pass an empty
// function to clear it.
void SetMidiAllocFailure(std::function<bool(std::size_t bytes)> shouldFail);

// Heap bytes of system exclusive and meta events; nullptr on failure.
std::uint8_t* AllocMidiData(std::size_t bytes);
void FreeMidiData(std::uint8_t* data);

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

    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;

    // The size of the object in bytes.
    virtual std::size_t GetObjectSize() const { return sizeof(CMidiObject); }
    // A heap copy of the object (the allocation is tried twice); null when
    // memory runs out.
    virtual CMidiObject* Clone() const;
    // Copies `source`, an object of this object's own class, over this one;
    // with `freeSource` the source is freed afterwards.
    virtual void CopyFrom(CMidiObject* source, bool freeSource);
    // Frees an object that a list or an undo record holds.
    virtual void FreeRecord() { delete this; }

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

    // The undo hooks. While the document's undo switch is off they do nothing
    // and return null. Otherwise each appends a record to `list`, or to the
    // document's undo list when `list` is null (which clears the redo list).
    // Change: records a clone made before the change and returns it.
    virtual CMidiObject* RecordChange(CMidiContext& ctx, CMidiEditList* list);
    // Delete: the record takes the object over; returns it (null when the
    // record could not be made, so the caller still owns the object).
    virtual CMidiObject* RecordDelete(CMidiContext& ctx, CMidiEditList* list);
    // Insert: the record refers to the live object; returns it.
    virtual CMidiObject* RecordInsert(CMidiContext& ctx, CMidiEditList* list);
    // Custom: the object's own undo; holds a clone when `list` is null, else
    // the object itself.
    virtual CMidiObject* RecordCustom(CMidiContext& ctx, CMidiEditList* list);

    virtual int UndoChange(CMidiContext& /*ctx*/, CMidiEditCommand& /*record*/) { return 0; }
    virtual int UndoDelete(CMidiContext& /*ctx*/, CMidiEditCommand& /*record*/) { return 0; }
    virtual int UndoInsert(CMidiContext& /*ctx*/, CMidiEditCommand& /*record*/) { return 0; }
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
    CMidiObject* AppendRecord(CMidiContext& ctx, CMidiEditList* list, int kind, CMidiObject* held,
                              bool ownsHeld, bool withHandles);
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

// Clone for a class whose copy constructor copies everything it needs.
template <class T> T* CloneMidiRecord(const T& self)
{
    T* copy = new (std::nothrow) T(self);
    if (copy == nullptr)
        copy = new (std::nothrow) T(self);
    return copy;
}

// CopyFrom for a class whose copy assignment copies everything it needs.
template <class T> void CopyMidiRecord(T& self, CMidiObject* source, bool freeSource)
{
    if (source == nullptr || source == &self)
        return;
    self = static_cast<const T&>(*source);
    if (freeSource)
        source->FreeRecord();
}
