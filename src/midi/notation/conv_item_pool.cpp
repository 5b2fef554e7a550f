// The memory of the conversion's items: blocks of item-sized slots, with the
// slots given back kept on a free list for the next item. The blocks stay
// with the process (the next staff or conversion uses them again); they are
// as many as the most items one staff held at once. When every item is
// back, the free slots are linked in block order again. Under AddressSanitizer
// every item has a heap block of its own, so that a use after free is seen.

#include "midi/notation/conv_items.h"

#include <memory>
#include <new>
#include <vector>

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

// Slots of a block: 32 KB of items.
constexpr std::size_t kSlotsPerBlock = 512;
// The free slots are put in order again once at least one in this many of
// all slots came back since the last time: the walk over every slot then
// costs at most this many steps for each item given back.
constexpr std::size_t kRelinkShare = 4;

struct Slot {
    Slot* next;
};

struct ItemPool {
    // Every item class has the size of the base: one slot size serves them.
    static constexpr std::size_t kSlotSize = sizeof(CConvNote) > sizeof(Slot) ? sizeof(CConvNote)
                                                                              : sizeof(Slot);
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    Slot* free = nullptr;
    // Items taken and not given back.
    std::size_t live = 0;
    // Items given back since the free slots were last put in order.
    std::size_t given = 0;

    void* Take()
    {
        if (free == nullptr)
            Grow();
        Slot* slot = free;
        free = slot->next;
        ++live;
        return slot;
    }

    void Give(void* item)
    {
        Push(item);
        ++given;
        if (--live == 0 && given * kRelinkShare >= blocks.size() * kSlotsPerBlock)
            Relink();
    }

    void Push(void* item)
    {
        auto* slot = static_cast<Slot*>(item);
        slot->next = free;
        free = slot;
    }

    void Grow()
    {
        auto block = std::make_unique<unsigned char[]>(kSlotSize * kSlotsPerBlock);
        linkBlock(block.get());
        blocks.push_back(std::move(block));
    }

    // With every item given back, the free slots linked in the order of
    // the blocks again: the slots come back in the order their items were
    // freed, so the next staff's items, made one after another, would lie
    // scattered over the blocks, and a walk of a long stream would miss
    // the caches from item to item.
    void Relink()
    {
        given = 0;
        free = nullptr;
        for (std::size_t b = blocks.size(); b-- > 0;)
            linkBlock(blocks[b].get());
    }

private:
    // Links the slots of `block` before the free ones, the first slot to
    // be taken first.
    void linkBlock(unsigned char* block)
    {
        for (std::size_t i = kSlotsPerBlock; i-- > 0;)
            Push(block + i * kSlotSize);
    }
};

ItemPool& Pool()
{
    static ItemPool pool;
    return pool;
}

static_assert(sizeof(CConvRest) == sizeof(CConvNote) && sizeof(CConvBar) == sizeof(CConvNote),
              "the item classes share one slot size");
static_assert(alignof(CConvNote) <= alignof(std::max_align_t));

} // namespace

void* CConvItem::operator new(std::size_t size)
{
    if (!kPooled)
        return ::operator new(size);
    if (size > ItemPool::kSlotSize)
        throw std::bad_alloc();
    return Pool().Take();
}

void CConvItem::operator delete(void* item, std::size_t size)
{
    if (!kPooled)
        ::operator delete(item, size);
    else if (item != nullptr)
        Pool().Give(item);
}
