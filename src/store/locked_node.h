#pragma once
// Inside the store: reaching a node's block for the length of one call,
// without a cursor.

#include "platform/block_write_stamps.h"
#include "platform/memory_block.h"

// Calls visit(node) with the block locked; false when it cannot be locked.
template <typename Node, typename Visit> bool WithLockedNode(platform::HBLOCK handle, Visit&& visit)
{
    auto* node = static_cast<Node*>(platform::BlockLock(handle));
    if (node == nullptr)
        return false;
    visit(*node);
    platform::BlockUnlock(handle);
    return true;
}

// Calls visit(node) with the block locked for reading only, so that its
// write stamp stays and a snapshot taken later need not read it again; false
// when it cannot be locked.
template <typename Node, typename Visit> bool WithNodeRead(platform::HBLOCK handle, Visit&& visit)
{
    const auto* node = static_cast<const Node*>(platform::BlockLockRead(handle));
    if (node == nullptr)
        return false;
    visit(*node);
    platform::BlockUnlockRead(handle);
    return true;
}

// Calls visit(child) for each of the `count` children named by `handles`.
template <typename Node, typename Visit>
void ForEachLockedChild(const platform::HBLOCK* handles, int count, Visit&& visit)
{
    for (int i = 0; i < count; ++i)
        WithLockedNode<Node>(handles[i], visit);
}
