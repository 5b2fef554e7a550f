/*
 * Keeps a doubly linked list whose nodes are slots in two parallel arrays, one of item pointers
 * and one of links, each node named by its index. An insertion takes a slot from the free list or
 * from just above the high-water mark, growing both arrays when they are full, then stores the
 * item and links the node. A null item pointer is what tells a free slot from a used one. Linking,
 * unlinking or replacing an item also raises a version and notes the handle in a ring of 64, from
 * which an index can catch up.
 */
#include "midi/sequence/event_list.h"

#include <algorithm>
#include <utility>

CEventList::~CEventList()
{
    RemoveAll();
}

void CEventList::RemoveAll()
{
    // The version goes on counting instead of starting over, so an index built before the emptying
    // does not match the new list. No journal entry goes with this step; GetChangesSince refuses
    // versions from before it.
    m_nEmptiedVersion = ++m_nVersion;
    m_Items = CMidiArray();
    m_Links = CMidiArray();
    m_ppItems = nullptr;
    m_pLinks = nullptr;
    m_wHead = m_wTail = m_wFreeHead = 0;
    m_wCapacity = m_wHighWater = m_wLockCount = 0;
}

int CEventList::Lock()
{
    if (m_ppItems == nullptr)
        return 0;
    return ++m_wLockCount;
}

int CEventList::Unlock()
{
    if (m_ppItems == nullptr)
        return 0;
    if (m_wLockCount > 0)
        --m_wLockCount;
    return m_wLockCount;
}

CMidiArray CEventList::NewArray(std::size_t bytes)
{
    CMidiArray array = CMidiArray::Allocate(bytes);
    if (array.IsEmpty())
        array = CMidiArray::Allocate(bytes);
    return array;
}

bool CEventList::GrowArray(CMidiArray& array, std::size_t bytes)
{
    return array.Grow(bytes) || array.Grow(bytes);
}

bool CEventList::CreateBlock(std::uint16_t capacity)
{
    // Both arrays stay in locals until the second is there: if that one fails, the members are
    // still without a block and a later call can try again.
    CMidiArray items = NewArray(std::size_t{capacity} * sizeof(void*));
    if (items.IsEmpty())
        return false;
    CMidiArray links = NewArray(std::size_t{capacity} * sizeof(Links));
    if (links.IsEmpty())
        return false;
    m_Items = std::move(items);
    m_Links = std::move(links);
    m_ppItems = static_cast<void**>(m_Items.Data());
    m_pLinks = static_cast<Links*>(m_Links.Data());
    m_wCapacity = capacity;
    return true;
}

bool CEventList::Grow(std::uint16_t newCapacity)
{
    const bool grown = GrowArray(m_Items, std::size_t{newCapacity} * sizeof(void*)) &&
                       GrowArray(m_Links, std::size_t{newCapacity} * sizeof(Links));
    // The items may have moved even when the links could not grow; the
    // capacity stays what both hold.
    m_ppItems = static_cast<void**>(m_Items.Data());
    m_pLinks = static_cast<Links*>(m_Links.Data());
    if (!grown)
        return false;
    m_wCapacity = newCapacity;
    return true;
}

bool CEventList::Reserve(std::uint16_t nodes)
{
    // The extra 1 is for index 0, which is never a node. Free nodes below the mark are not
    // counted. On an empty list, 1200 nodes want 1201 slots, so 1000 grows to 1500.
    const int wanted = std::min(m_wHighWater + 1 + nodes, int{kMaxCapacity});
    int capacity = m_ppItems != nullptr ? m_wCapacity : kInitialCapacity;
    while (capacity < wanted)
        capacity = std::min(capacity * 150 / 100, int{kMaxCapacity});
    if (m_ppItems == nullptr)
        return CreateBlock(static_cast<std::uint16_t>(capacity));
    return capacity <= m_wCapacity || Grow(static_cast<std::uint16_t>(capacity));
}

std::uint16_t CEventList::AllocNode()
{
    if (m_ppItems == nullptr && !CreateBlock(kInitialCapacity))
        return 0;
    if (m_wFreeHead != 0)
        return TakeFreeNode(0);
    // The new index must lie inside the arrays: a capacity of 1000 ends with handle 999.
    if (m_wHighWater + 1 < m_wCapacity)
        return ++m_wHighWater;
    if (m_wCapacity >= kMaxCapacity)
        return 0;
    // Held in an int so that a step beyond 16 bits can be seen and cut: 50000 would go to 75000
    // and becomes 65534.
    int capacity = m_wCapacity * 150 / 100;
    if (capacity > kMaxCapacity)
        capacity = kMaxCapacity;
    if (!Grow(static_cast<std::uint16_t>(capacity)))
        return 0;
    return ++m_wHighWater;
}

std::uint16_t CEventList::AllocNodeAt(std::uint16_t handle)
{
    if (handle == 0 || handle >= kMaxCapacity)
        return 0;
    if (m_ppItems == nullptr && !CreateBlock(kInitialCapacity))
        return 0;
    // A handle up to the mark is either free or taken. TakeFreeNode picks a free one out of the
    // chain wherever it stands, and returns 0 for one that holds an item.
    if (handle <= m_wHighWater)
        return m_wFreeHead != 0 ? TakeFreeNode(handle) : 0;
    if (handle >= m_wCapacity) {
        int capacity = m_wCapacity;
        while (capacity <= handle)
            capacity = capacity * 150 / 100;
        if (capacity > kMaxCapacity)
            capacity = kMaxCapacity;
        if (!Grow(static_cast<std::uint16_t>(capacity)))
            return 0;
    }
    // The handles passed over go on the free list, since a slot up to the mark must be linked or
    // free. With the mark at 5 and handle 9 wanted, 6, 7 and 8 are pushed and 9 becomes the mark.
    // The growth comes first because this writes to those slots.
    for (int h = m_wHighWater + 1; h < handle; ++h)
        PushFreeNode(static_cast<std::uint16_t>(h));
    m_wHighWater = handle;
    return handle;
}

std::uint16_t CEventList::TakeFreeNode(std::uint16_t handle)
{
    if (m_ppItems == nullptr || m_wFreeHead == 0)
        return 0;
    // Handle 0 means any free node, and the head of the chain is the cheapest to take.
    if (handle == 0 || handle > m_wHighWater)
        handle = m_wFreeHead;
    if (m_ppItems[handle] != nullptr)
        return 0;
    Links& node = m_pLinks[handle];
    if (node.wPrev != 0)
        m_pLinks[node.wPrev].wNext = node.wNext;
    else
        m_wFreeHead = node.wNext;
    if (node.wNext != 0)
        m_pLinks[node.wNext].wPrev = node.wPrev;
    node.wNext = node.wPrev = 0;
    return handle;
}

std::uint16_t CEventList::PushFreeNode(std::uint16_t handle)
{
    if (m_ppItems == nullptr || handle >= m_wCapacity)
        return 0;
    // The mark is raised before the loop, so the inner calls find their handles within it and
    // recurse no further.
    if (handle > m_wHighWater) {
        const std::uint16_t first = static_cast<std::uint16_t>(m_wHighWater + 1);
        m_wHighWater = handle;
        for (std::uint16_t h = first; h < handle; ++h)
            PushFreeNode(h);
    }
    m_ppItems[handle] = nullptr;
    Links& node = m_pLinks[handle];
    node.wPrev = 0;
    node.wNext = m_wFreeHead;
    if (m_wFreeHead != 0)
        m_pLinks[m_wFreeHead].wPrev = handle;
    m_wFreeHead = handle;
    return handle;
}

void CEventList::FreeNode(std::uint16_t handle)
{
    if (handle != m_wHighWater) {
        PushFreeNode(handle);
        return;
    }
    // Freeing the top node trims every free node below it, so that the mark
    // names the highest linked node.
    --m_wHighWater;
    // The node must leave the free list before the mark drops, because TakeFreeNode takes the free
    // head instead of a handle above the mark. With 3 and 4 free, freeing 5 brings the mark down
    // to 2.
    while (m_wHighWater != 0 && m_ppItems[m_wHighWater] == nullptr) {
        TakeFreeNode(m_wHighWater);
        --m_wHighWater;
    }
}

bool CEventList::GetChangesSince(std::uint32_t version, std::vector<std::uint16_t>& changed) const
{
    // Unsigned differences keep this right when the version wraps. With the last emptying at 10
    // and the version now 15, asking from 9 gives 0xFFFFFFFF > 5 and is refused; asking from 10 is
    // answered.
    if (version - m_nEmptiedVersion > m_nVersion - m_nEmptiedVersion ||
        m_nVersion - version > kJournalSize)
        return false;
    // Comparing v - 1 lets the loop run across a wrap, and makes it empty when nothing has
    // changed.
    for (std::uint32_t v = version + 1; v - 1 != m_nVersion; ++v)
        changed.push_back(m_awChanged[v % kJournalSize]);
    return true;
}

void CEventList::NoteItemChanged(std::uint16_t handle)
{
    if (IsLinked(handle))
        NoteChange(handle);
}

void CEventList::NoteChange(std::uint16_t handle)
{
    ++m_nVersion;
    m_awChanged[m_nVersion % kJournalSize] = handle;
}

// Takes the node out of the chain but leaves its item in place, so a move can link it again; a
// removal must go on to FreeNode.
void CEventList::Unlink(std::uint16_t handle)
{
    NoteChange(handle);
    Links& node = m_pLinks[handle];
    if (node.wPrev != 0)
        m_pLinks[node.wPrev].wNext = node.wNext;
    else
        m_wHead = node.wNext;
    if (node.wNext != 0)
        m_pLinks[node.wNext].wPrev = node.wPrev;
    else
        m_wTail = node.wPrev;
    node.wNext = node.wPrev = 0;
}

void CEventList::LinkBefore(std::uint16_t target, std::uint16_t handle)
{
    NoteChange(handle);
    Links& node = m_pLinks[handle];
    if (target == 0) {
        node.wPrev = m_wTail;
        node.wNext = 0;
        if (m_wTail != 0)
            m_pLinks[m_wTail].wNext = handle;
        else
            m_wHead = handle;
        m_wTail = handle;
        return;
    }
    Links& next = m_pLinks[target];
    node.wNext = target;
    node.wPrev = next.wPrev;
    if (next.wPrev != 0)
        m_pLinks[next.wPrev].wNext = handle;
    else
        m_wHead = handle;
    next.wPrev = handle;
}

// A last node has successor 0 and an empty list has head 0; LinkBefore takes both as an append.
void CEventList::LinkAfter(std::uint16_t target, std::uint16_t handle)
{
    // After a node is before its successor; after nothing is at the head.
    LinkBefore(target == 0 ? m_wHead : m_pLinks[target].wNext, handle);
}

std::uint16_t CEventList::AddHead(void* item)
{
    return InsertAfter(0, item);
}

std::uint16_t CEventList::AddTail(void* item)
{
    return InsertBefore(0, item);
}

std::uint16_t CEventList::InsertBefore(std::uint16_t handle, void* item)
{
    if (item == nullptr)
        return 0;
    if (handle != 0 && !IsLinked(handle))
        return 0;
    // The handle was checked first, so a refused call uses up no node. Allocation may move the
    // arrays, so m_ppItems is read only afterwards.
    const std::uint16_t node = AllocNode();
    if (node == 0)
        return 0;
    m_ppItems[node] = item;
    LinkBefore(handle, node);
    return node;
}

std::uint16_t CEventList::InsertAfter(std::uint16_t handle, void* item)
{
    if (item == nullptr)
        return 0;
    if (handle != 0 && !IsLinked(handle))
        return 0;
    const std::uint16_t node = AllocNode();
    if (node == 0)
        return 0;
    m_ppItems[node] = item;
    LinkAfter(handle, node);
    return node;
}

void CEventList::Remove(std::uint16_t handle)
{
    if (!IsLinked(handle))
        return;
    // Unlinking comes first because FreeNode may overwrite the same links to chain the node into
    // the free list.
    Unlink(handle);
    FreeNode(handle);
}

void* CEventList::RemoveTail()
{
    if (m_ppItems == nullptr || m_wTail == 0)
        return nullptr;
    const std::uint16_t handle = m_wTail;
    void* item = m_ppItems[handle];
    Unlink(handle);
    FreeNode(handle);
    return item;
}

std::uint16_t CEventList::MoveBefore(std::uint16_t target, std::uint16_t handle)
{
    if (!IsLinked(handle))
        return 0;
    if (target == handle || (target != 0 && !IsLinked(target)))
        return handle;
    const Links& node = m_pLinks[handle];
    // A node already in place is left alone, so the version does not rise and no index has to
    // follow. A move that does happen counts twice, once for each of the two calls below.
    if (node.wNext == target && (target != 0 || m_wTail == handle))
        return handle;
    Unlink(handle);
    LinkBefore(target, handle);
    return handle;
}

std::uint16_t CEventList::MoveAfter(std::uint16_t target, std::uint16_t handle)
{
    if (!IsLinked(handle))
        return 0;
    if (target == handle || (target != 0 && !IsLinked(target)))
        return handle;
    const Links& node = m_pLinks[handle];
    if (node.wPrev == target && (target != 0 || m_wHead == handle))
        return handle;
    Unlink(handle);
    LinkAfter(target, handle);
    return handle;
}

std::uint16_t CEventList::SetAt(std::uint16_t handle, void* item)
{
    if (item == nullptr || handle == 0)
        return 0;
    if (IsLinked(handle)) {
        m_ppItems[handle] = item;
        NoteChange(handle);
        return handle;
    }
    if (AllocNodeAt(handle) != handle)
        return 0;
    m_ppItems[handle] = item;
    LinkBefore(0, handle);
    return handle;
}

void* CEventList::GetHeadItem() const
{
    return m_wHead != 0 && m_ppItems != nullptr ? m_ppItems[m_wHead] : nullptr;
}

void* CEventList::GetTailItem() const
{
    return m_wTail != 0 && m_ppItems != nullptr ? m_ppItems[m_wTail] : nullptr;
}

std::size_t CEventList::CountItems() const
{
    std::size_t count = 0;
    for (std::uint16_t h = m_wHead; h != 0 && m_pLinks != nullptr; h = m_pLinks[h].wNext)
        ++count;
    return count;
}

bool CEventList::IsOnFreeList(std::uint16_t handle) const
{
    for (std::uint16_t h = m_wFreeHead; h != 0 && m_pLinks != nullptr; h = m_pLinks[h].wNext) {
        if (h == handle)
            return true;
    }
    return false;
}
