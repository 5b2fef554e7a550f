#pragma once
// CEventList: the doubly linked list that holds a track's events, the
// selection and the undo records.
//
// The nodes are not separate allocations: all of them live in two arrays from
// the song's pool (object_pool.h) that grow by copying, and are named by
// 16-bit handles (node indices). A handle stays
// its item's handle until the item leaves the list, and the same handle can be
// given back to the item later (SetAt), so the notation side and the undo
// records can refer to an event by (track, handle) across edits and growth.
// Handle 0 is never handed out and means "none".
//
// The list does not own its items: removing a node, RemoveAll and destruction
// never delete an item.
//
// A node, at index = handle in both arrays (in-memory only, never written
// out):
//
//   items  8 bytes   item pointer; null for a free node and above the
//                    high-water mark
//   links  2 bytes   next handle (0 = none)
//          2 bytes   previous handle (0 = none)
//
// Two arrays rather than one of 16-byte nodes: a node takes 12 bytes with no
// padding, and each array's size is rounded up to a power of two by the pool
// on its own (a full track's list takes 512 kB + 256 kB instead of 1 MB; a
// million-event song holds 16 of them).
//
// Invariants: every handle 1..high-water mark is either linked in the list
// (item not null) or on the free list (item null); the free list is a doubly
// linked chain through the same links, starting at the free head; nodes above
// the mark hold nothing and are never read (the arrays are not zero-filled: a
// node is written whole when it is handed out). The capacity starts at 1000
// nodes, grows by half and never exceeds 0xFFFE nodes, so the largest handle
// is 0xFFFD.
//
// Locking is counted for the holders that walk a list many times (Lock,
// Unlock); the nodes do not move while the list does not grow.

#include "midi/sequence/object_pool.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CEventList
{
public:
    static constexpr std::uint16_t kInitialCapacity = 1000;
    static constexpr std::uint16_t kMaxCapacity = 0xFFFE;
    // The handle argument of searches that means "none" or "from the end".
    static constexpr std::uint16_t kNoHandle = 0xFFFF;

    CEventList() = default;
    ~CEventList();
    CEventList(const CEventList&) = delete;
    CEventList& operator=(const CEventList&) = delete;

    // Frees the arrays: an empty list without a block.
    void RemoveAll();

    // Holds the block locked across many operations. Both return the lock
    // count after the call, 0 when the list has no block.
    int Lock();
    int Unlock();

    // Makes room for `nodes` more nodes than the list has at once, taking
    // the first capacity of the growth steps that holds them, for a caller
    // about to add many (growing step by step copies the arrays each time).
    // False when memory runs out; the list is then as it was.
    bool Reserve(std::uint16_t nodes);

    // Each returns the new node's handle, 0 when no node could be allocated
    // (no memory, or the list is full); the list is then unchanged. A null
    // item is refused, since a null item marks a free node.
    std::uint16_t AddHead(void* item);
    std::uint16_t AddTail(void* item);
    // Before `handle`; handle 0 appends at the tail.
    std::uint16_t InsertBefore(std::uint16_t handle, void* item);
    // After `handle`; handle 0 inserts at the head.
    std::uint16_t InsertAfter(std::uint16_t handle, void* item);

    // Unlinks and frees the node. Handle 0, handles above the high-water mark
    // and free nodes are ignored.
    void Remove(std::uint16_t handle);
    // Unlinks and frees the last node and returns its item; null when empty.
    void* RemoveTail();

    // Moves a node just before `target` (0 = to the end) or just after it
    // (0 = to the front). Handle and item do not change. Return the moved
    // handle; 0 for handle 0 or one above the high-water mark.
    std::uint16_t MoveBefore(std::uint16_t target, std::uint16_t handle);
    std::uint16_t MoveAfter(std::uint16_t target, std::uint16_t handle);

    // Stores an item at a chosen handle: in place when the handle is in use,
    // else that very handle is allocated and linked at the tail. Returns the
    // handle, 0 on failure (handle 0, 0xFFFE or more, no memory).
    std::uint16_t SetAt(std::uint16_t handle, void* item);
    // Counts a change of the item at `handle` made in place (its contents
    // replaced while its node kept its place and pointer), so that an index
    // over the list takes it out and puts it back. A handle that names no
    // item is ignored.
    void NoteItemChanged(std::uint16_t handle);

    void* GetHeadItem() const;
    void* GetTailItem() const;

    // Returns the item of the node named by `handle` and replaces the handle
    // by the next (forward) or previous node's handle. A handle of 0, above
    // the high-water mark or naming a free node returns null and is left as
    // it is. A walk starts at GetHead() and ends when Step returns null.
    // (Every walk and lookup of the song goes through these four; they are
    // defined here so that they are inlined.)
    void* Step(std::uint16_t& handle, bool forward) const
    {
        if (!IsLinked(handle))
            return nullptr;
        void* const item = m_ppItems[handle];
        const Links& links = m_pLinks[handle];
        handle = forward ? links.wNext : links.wPrev;
        return item;
    }

    std::uint16_t GetHead() const { return m_wHead; }
    std::uint16_t GetTail() const { return m_wTail; }
    // The item at `handle`; null for 0, a free node or one above the mark.
    void* GetAt(std::uint16_t handle) const
    {
        return IsLinked(handle) ? m_ppItems[handle] : nullptr;
    }
    // The neighbours of a linked node; 0 when none or for an invalid handle.
    std::uint16_t GetNext(std::uint16_t handle) const
    {
        return IsLinked(handle) ? m_pLinks[handle].wNext : 0;
    }
    std::uint16_t GetPrev(std::uint16_t handle) const
    {
        return IsLinked(handle) ? m_pLinks[handle].wPrev : 0;
    }

    bool IsEmpty() const { return m_wHead == 0; }
    bool HasBlock() const { return !m_Items.IsEmpty(); }
    std::uint16_t GetCapacity() const { return m_wCapacity; }
    std::uint16_t GetHighWaterMark() const { return m_wHighWater; }
    int GetLockCount() const { return m_wLockCount; }
    // Number of linked nodes (walks the list).
    std::size_t CountItems() const;
    // Whether `handle` is on the free list (walks the free list).
    bool IsOnFreeList(std::uint16_t handle) const;
    // Goes up with every change of the order or of the items (an item
    // replaced in place by SetAt, or changed in place and told with
    // NoteItemChanged), so that an index built over the list can tell when
    // it is stale.
    std::uint32_t GetVersion() const { return m_nVersion; }
    // The handles whose links or items changed after `version` (a handle
    // may repeat), so that an index over the list can follow a few changes
    // instead of walking the whole list again: appended to `changed`. False
    // when the list keeps no account that reaches back so far (more changes
    // than the journal holds, or the list was emptied since): rebuild.
    bool GetChangesSince(std::uint32_t version, std::vector<std::uint16_t>& changed) const;
    static constexpr std::size_t kJournalSize = 64;

private:
    struct Links {
        std::uint16_t wNext;
        std::uint16_t wPrev;
    };
    static_assert(sizeof(Links) == 4);

    // An array of `bytes`, or the array grown to `bytes`; a failed
    // allocation is tried once more, since the first may have failed on a
    // passing shortage.
    static CMidiArray NewArray(std::size_t bytes);
    static bool GrowArray(CMidiArray& array, std::size_t bytes);
    // Both arrays for `capacity` nodes.
    bool CreateBlock(std::uint16_t capacity);
    bool Grow(std::uint16_t newCapacity);
    std::uint16_t AllocNode();
    std::uint16_t AllocNodeAt(std::uint16_t handle);
    std::uint16_t TakeFreeNode(std::uint16_t handle);
    std::uint16_t PushFreeNode(std::uint16_t handle);
    void FreeNode(std::uint16_t handle);
    // Counts a change of the version and notes its handle in the journal.
    void NoteChange(std::uint16_t handle);
    void Unlink(std::uint16_t handle);
    void LinkBefore(std::uint16_t target, std::uint16_t handle);
    void LinkAfter(std::uint16_t target, std::uint16_t handle);
    bool IsLinked(std::uint16_t handle) const
    {
        return handle != 0 && handle <= m_wHighWater && m_ppItems != nullptr &&
               m_ppItems[handle] != nullptr;
    }

    CMidiArray m_Items;
    CMidiArray m_Links;
    // The nodes' items and links; both null without a block.
    void** m_ppItems = nullptr;
    Links* m_pLinks = nullptr;
    std::uint16_t m_wHead = 0;
    std::uint16_t m_wTail = 0;
    std::uint16_t m_wFreeHead = 0;
    std::uint16_t m_wCapacity = 0;
    std::uint16_t m_wHighWater = 0;
    std::uint16_t m_wLockCount = 0;
    std::uint32_t m_nVersion = 0;
    // The handle of each of the last changes, at its version modulo the
    // size, and the version of the last emptying.
    std::array<std::uint16_t, kJournalSize> m_awChanged{};
    std::uint32_t m_nEmptiedVersion = 0;
};
