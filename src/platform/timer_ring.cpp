/*
 * Keeps two circular queues, each as a first index and a count, with the next free slot at their
 * wrapped sum: timed records, refused when full, and held taken messages, where the oldest is
 * overwritten instead.
 */
#include "platform/timer_ring.h"

#include <cassert>

namespace platform
{

CTimerRing::CTimerRing(int capacity) : m_aRecords(static_cast<std::size_t>(capacity))
{
    assert(capacity >= 1 && capacity <= kMaxCapacity);
}

bool CTimerRing::Put(const RingRecord& record)
{
    if (IsFull())
        return false;
    // With capacity 4, first 3 and count 2, the record goes into slot 1.
    m_aRecords[static_cast<std::size_t>((m_nFirst + m_nCount) % Capacity())] = record;
    ++m_nCount;
    m_LastPut = record;
    // Rearms the low report once the ring is above a quarter: for 4096 records, from 1025 on.
    if (!IsLow())
        m_bLowReported = false;
    return true;
}

const RingRecord* CTimerRing::Front() const
{
    return IsEmpty() ? nullptr : &m_aRecords[static_cast<std::size_t>(m_nFirst)];
}

bool CTimerRing::Take(RingRecord& record)
{
    if (IsEmpty())
        return false;
    record = m_aRecords[static_cast<std::size_t>(m_nFirst)];
    m_nFirst = (m_nFirst + 1) % Capacity();
    --m_nCount;
    return true;
}

void CTimerRing::HoldTaken(const TakenMessage& message)
{
    if (m_nHeldCount == kHeldTaken) {
        m_nHeldFirst = (m_nHeldFirst + 1) % kHeldTaken;
        --m_nHeldCount;
    }
    m_aHeld[static_cast<std::size_t>((m_nHeldFirst + m_nHeldCount) % kHeldTaken)] = message;
    ++m_nHeldCount;
}

bool CTimerRing::TakeHeld(TakenMessage& message)
{
    if (m_nHeldCount == 0)
        return false;
    message = m_aHeld[static_cast<std::size_t>(m_nHeldFirst)];
    m_nHeldFirst = (m_nHeldFirst + 1) % kHeldTaken;
    --m_nHeldCount;
    return true;
}

} // namespace platform
