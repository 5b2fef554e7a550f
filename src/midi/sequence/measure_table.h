#pragma once
// CMeasureTable: the song divided into measures, one row per measure with its
// start, length, tempo, time signature and key, and, for the hidden MIDI
// document of a score, the repeat and jump structure that playback follows.
//
// A MIDI file's table is built from the tempo and time-signature events of
// track 0 (CMidiSequence::BuildMeasureTable); a score's table gets its repeat
// structure from the measure events of track 0
// (CMidiSequence::BuildMeasuresFromVoiceEvents).

#include "midi/sequence/midi_copyable.h"
#include "midi/sequence/midi_object.h"
#include "midi/sequence/object_pool.h"

#include <climits>
#include <cstdint>
#include <vector>

class CMidiContext;

// Repeat flags of a row.
enum MeasureRepeatFlag : std::uint8_t {
    kRepeatStart = 0x01,
    kRepeatEnd = 0x02,
    kEndingStart = 0x04,
    kEndingEnd = 0x08,
    kJumpMark1 = 0x10,
    kJumpMark2 = 0x20,
    kJumpMark3 = 0x40,
};

// Jump targets of a row; any other value below 0x7FFB is a row index. Bit 15
// marks a target taken during the current playback.
inline constexpr std::uint16_t kNoJump = 0xFFFF;
inline constexpr std::uint16_t kJumpToStart = 0x7FFE;
inline constexpr std::uint16_t kJumpToMark1 = 0x7FFD;
inline constexpr std::uint16_t kJumpToMark2 = 0x7FFC;
inline constexpr std::uint16_t kJumpToMark3 = 0x7FFB;
inline constexpr std::uint16_t kJumpTaken = 0x8000;

// The largest denominator power a row stores (bits 0..2 of the meter byte);
// a time signature with a larger one is taken as 1/128.
inline constexpr int kMaxDenominatorPower = 7;

class CMeasureRow : public CMidiCopyable<CMeasureRow, CMidiElement>
{
public:
    static constexpr std::uint8_t kMinor = 0x20;

    CMidiRange GetExtent(int /*flag*/) const override
    {
        return {INT_MAX, -32767, INT_MIN + 1, 32767};
    }

    // Start plus length, kept within 32 bits (a row without a start ends at
    // INT_MAX).
    std::int32_t End() const
    {
        const std::int64_t end = std::int64_t{m_nStart} + m_nLength;
        return end > INT_MAX ? INT_MAX : static_cast<std::int32_t>(end);
    }
    int DenominatorPower() const { return m_bMeter & 0x07; }
    bool IsMinor() const { return (m_bMeter & kMinor) != 0; }
    // A real jump target (not "none"), with the taken bit removed.
    bool HasJump() const { return m_wJumpTarget != kNoJump; }
    bool IsJumpTaken() const { return HasJump() && (m_wJumpTarget & kJumpTaken) != 0; }
    std::uint16_t JumpTarget() const { return m_wJumpTarget & ~kJumpTaken; }

    std::int32_t m_nStart = INT_MAX;
    // Ticks. Kept wider than a 16-bit word: a long measure at a fine time
    // base (255/1 at 1920 ticks a whole note) does not fit one.
    std::int32_t m_nLength = 96;
    // Ticks per second at this measure's tempo.
    std::uint16_t m_wTempo = 192;
    std::uint8_t m_bNumerator = 3;
    std::uint8_t m_bMeter = 0;
    std::uint8_t m_bRepeatFlags = 0;
    std::int8_t m_nKey = 0;
    std::uint32_t m_dwPassMask = 0;
    std::uint8_t m_bRepeatCount = 0;
    std::uint8_t m_bSeekCount = 0;
    std::uint16_t m_wStopFlags = 0;
    std::uint16_t m_wJumpCondition = 0;
    std::uint16_t m_wJumpTarget = kNoJump;
    std::uint16_t m_wVisitCount = 0;
};

class CMeasureTable
{
public:
    static constexpr int kInitialCapacity = 100;
    // A measure beyond this one could not be numbered (bars are 16-bit
    // values, CMidiEvent::GetBar), and more rows than this only come from a
    // file with a long silence or a tiny meter: the time to build the table
    // would grow with the silence instead of with the events. Append refuses
    // them; the table then ends before the song does.
    static constexpr int kMaxRows = 0x7FFF;

    CMeasureTable() = default;
    virtual ~CMeasureTable() { Clear(); }
    CMeasureTable(const CMeasureTable&) = delete;
    CMeasureTable& operator=(const CMeasureTable&) = delete;

    // Removes every lock and every row.
    void Clear();
    // Counted locks; every reader of rows holds one across its work.
    int Lock() { return ++m_nLockCount; }
    int Unlock() { return m_nLockCount > 0 ? --m_nLockCount : 0; }
    bool IsLocked() const { return m_nLockCount > 0; }

    int GetCount() const { return static_cast<int>(m_aRows.size()); }
    int GetCapacity() const { return static_cast<int>(m_aRows.capacity()); }
    // Row `i`; for an index outside the table a default row (start INT_MAX,
    // length 96), which no caller treats as a measure.
    const CMeasureRow& GetMeasure(int i) const;
    CMeasureRow* GetRow(int i);
    std::int32_t GetMeasureStart(int i) const { return GetMeasure(i).m_nStart; }
    std::int32_t GetMeasureEnd(int i) const { return GetMeasure(i).End(); }
    std::int32_t GetMeasureLength(int i) const { return GetMeasure(i).m_nLength; }
    int GetMeasureNumerator(int i) const { return GetMeasure(i).m_bNumerator; }

    // The first row at or after `from` whose end lies after `tick`; -1 when
    // the tick lies before that row's start, after the last row's end, or
    // `from` is past the end. A tick equal to a row's end belongs to the
    // next row.
    int FindMeasure(std::int32_t tick, int from = 0) const;
    // Copies `row` into position `index` (below 0: at the end). Returns the
    // index, -1 when memory runs out (the table is then unchanged).
    int Append(const CMeasureRow& row, int index = -1);
    // The first row whose repeat flags share a bit with `mask`; -1 when none.
    int FindFlag(std::uint8_t mask) const;
    // Before a playback: seek counts 0 and every taken bit cleared.
    void ResetPasses();
    // Room for `n` rows, so that appending them does not copy the table as it
    // grows; nothing when memory runs out (appending then grows as usual).
    void Reserve(int n);
    // Keeps the first `n` rows; false when there are not more than `n`.
    bool Truncate(int n);
    void Shrink();
    // Appends copies of the last row, each starting where the previous one
    // ends, until a row starts at or after `tick`. False for an empty table.
    bool ExtendTo(std::int32_t tick);
    // The same until the table has `n` rows; false when it has them already
    // or has none.
    bool ExtendToCount(int n);

    // Sets `row` for a measure starting at `start` under a tempo of
    // `wholeNoteMicros` microseconds per whole note, with the meter and key
    // given. The ticks of a whole note come from the document (or the tempo
    // from it, for an SMPTE time base); a play range bound to the row's old
    // start or end follows it.
    static void SetRow(CMidiContext& ctx, CMeasureRow& row, std::int32_t start,
                       std::int64_t wholeNoteMicros, int numerator, int denominatorPower, int key,
                       bool minor);

    // The end tick of the last measure computed by the latest build or
    // extension.
    std::int32_t GetEndTick() const { return m_nEndTick; }
    void SetEndTick(std::int32_t tick) { m_nEndTick = tick; }

private:
    // From the song's arrays: a long song's table is a megabyte, made at
    // once.
    std::vector<CMeasureRow, CSongArrayAllocator<CMeasureRow>> m_aRows;
    int m_nLockCount = 0;
    std::int32_t m_nEndTick = 0;
    CMeasureRow m_Scratch;
};

// Holds a table locked for a scope.
class CMeasureTableLock
{
public:
    explicit CMeasureTableLock(CMeasureTable& table) : m_table(table) { m_table.Lock(); }
    ~CMeasureTableLock() { m_table.Unlock(); }
    CMeasureTableLock(const CMeasureTableLock&) = delete;
    CMeasureTableLock& operator=(const CMeasureTableLock&) = delete;

private:
    CMeasureTable& m_table;
};
