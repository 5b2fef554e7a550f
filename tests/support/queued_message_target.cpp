/*
 * Post appends under the mutex and Drain swaps in an empty queue, so each message comes out
 * exactly once.
 */
#include "support/queued_message_target.h"

#include <utility>

void CQueuedMessageTarget::Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    const std::lock_guard lock(m_Mutex);
    m_aQueue.push_back({message, wParam, lParam});
}

std::vector<PostedMessage> CQueuedMessageTarget::Drain()
{
    const std::lock_guard lock(m_Mutex);
    return std::exchange(m_aQueue, {});
}
