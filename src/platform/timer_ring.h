#pragma once
// The rings of timed records that the timer library plays, and the record
// the player puts into them.
//
// RingRecord, five 32-bit words, copied as they stand:
//
//   offset size field
//   0      4    tick: the time on the library's continuous clock, in song ticks
//   4      4    forward message: sent when the ring plays forward
//   8      4    backward message: sent when it plays backward
//   12     4    forward key: track << 24 | event handle, -1 for none
//   16     4    backward key: the same for the backward message
//
// A message word is a MIDI message for output port `port` (port << 24 |
// data 2 << 16 | data 1 << 8 | status, a status byte of 0x80 or more), or a
// record of the library's own in the top byte: 0x80 start, 0x89 tempo
// (microseconds per quarter; 0x89000001 marks a jump), 0x93 time signature,
// 0x96 position jump; any other word carries a value for the program (a
// lyric's verse) and is not sent.
//
// A ring keeps its records in the order they were put (first in, first
// out) up to its capacity, the record put last, the direction it plays in,
// and the arms of the messages the library may post about it: a message
// kind is posted only while its arm is free, and posting it takes the arm
// until the program frees it again. The played records whose keys came
// while the taken arm was held wait in the ring, oldest first, to be posted
// one by one as the program frees it: records of one tick play together, so
// without them a note that starts where another ends would never be shown.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform
{

struct RingRecord {
    std::int32_t nTick = 0;
    std::uint32_t dwForward = 0;
    std::uint32_t dwBackward = 0;
    std::int32_t nForwardKey = -1;
    std::int32_t nBackwardKey = -1;
};
static_assert(sizeof(RingRecord) == 20);

class CTimerRing
{
public:
    // The capacity of the player's ring, and of the ring of a sounded note.
    static constexpr int kPlayerCapacity = 4096;
    static constexpr int kToneCapacity = 100;
    // The largest ring made: 1.3 MB of records.
    static constexpr int kMaxCapacity = 65536;

    // `capacity` lies within 1..kMaxCapacity.
    explicit CTimerRing(int capacity);

    int Capacity() const { return static_cast<int>(m_aRecords.size()); }
    int Count() const { return m_nCount; }
    bool IsFull() const { return m_nCount == Capacity(); }
    bool IsEmpty() const { return m_nCount == 0; }
    // Whether the records left are a quarter of the capacity or fewer.
    bool IsLow() const { return m_nCount <= Capacity() / 4; }

    // Copies the record in at the end; false when the ring is full.
    bool Put(const RingRecord& record);
    // The record that plays next; null when the ring is empty.
    const RingRecord* Front() const;
    // Takes the record that plays next out; false when the ring is empty.
    bool Take(RingRecord& record);
    // The record put last, while one has been put since the ring was made.
    const std::optional<RingRecord>& LastPut() const { return m_LastPut; }

    // Above 0 forward, below 0 backward.
    int m_nDirection = 1;
    // The message arms: true while a message of that kind waits for the
    // program (position 0x506; taken 0x507 and 0x508; input).
    bool m_bPeriodPending = false;
    bool m_bTakenPending = false;
    bool m_bInputPending = false;
    // Whether the ring's fall to a quarter has been reported since it was
    // last filled above it (a ring never filled above it has nothing to
    // report until it is empty).
    bool m_bLowReported = true;

    // A played record's taken message: wParam and key.
    struct TakenMessage {
        std::uint32_t wParam = 0;
        std::int32_t nKey = -1;
    };
    // The taken messages held back: kHeldTaken at most; when full, the
    // oldest gives way, so that what sounds now is shown.
    static constexpr int kHeldTaken = 64;
    void HoldTaken(const TakenMessage& message);
    // Takes the oldest held message out; false when none is held.
    bool TakeHeld(TakenMessage& message);
    void DropHeld() { m_nHeldCount = 0; }

private:
    std::array<TakenMessage, kHeldTaken> m_aHeld{};
    int m_nHeldFirst = 0;
    int m_nHeldCount = 0;
    std::vector<RingRecord> m_aRecords;
    int m_nFirst = 0;
    int m_nCount = 0;
    std::optional<RingRecord> m_LastPut;
};

} // namespace platform
