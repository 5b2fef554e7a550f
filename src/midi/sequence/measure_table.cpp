/*
 * Keeps the measures of a piece as a vector of rows, each with a start tick and a length, and
 * finds them by index, tick or repeat flag. Rows enter through Append, which the two extend
 * functions call to repeat the last row before they set m_nEndTick from the new last one. SetRow
 * works out a row's length and tempo from the context's time base and carries the context's play
 * range along when the row moves.
 */
#include "midi/sequence/measure_table.h"

#include "midi/sequence/midi_context.h"

#include <algorithm>
#include <new>

void CMeasureTable::Clear()
{
    m_nLockCount = 0;
    m_aRows.clear();
    m_aRows.shrink_to_fit();
}

// An index out of range yields the scratch row, so the reference is valid even for an empty table.
const CMeasureRow& CMeasureTable::GetMeasure(int i) const
{
    if (i < 0 || i >= GetCount())
        return m_Scratch;
    return m_aRows[static_cast<std::size_t>(i)];
}

// The pointer holds only until the rows are next reallocated, as Append may do.
CMeasureRow* CMeasureTable::GetRow(int i)
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    return &m_aRows[static_cast<std::size_t>(i)];
}

// Relies on rows in ascending order: the first one ending after the tick decides, and a tick in a
// gap before it gives -1. A tick equal to a row's end belongs to the next row.
int CMeasureTable::FindMeasure(std::int32_t tick, int from) const
{
    if (from < 0)
        from = 0;
    for (int i = from; i < GetCount(); ++i) {
        const CMeasureRow& row = m_aRows[static_cast<std::size_t>(i)];
        if (row.End() > tick)
            return tick < row.m_nStart ? -1 : i;
    }
    return -1;
}

// A negative index appends, an existing one overwrites, and one past the end fills the gap with
// default rows. Returns -1 at the row limit or when memory runs out. `row` must not refer into the
// table, since growing it moves the rows.
int CMeasureTable::Append(const CMeasureRow& row, int index)
{
    if (index < 0)
        index = GetCount();
    if (index >= kMaxRows)
        return -1;
    const auto wanted = static_cast<std::size_t>(index) + 1;
    try {
        if (wanted > m_aRows.capacity()) {
            const std::size_t capacity = m_aRows.capacity();
            // Grows by half, so 100 becomes 150; the minimum step of 1 lets a capacity of 1 grow
            // too.
            const std::size_t grown = capacity == 0
                                          ? kInitialCapacity
                                          : capacity + std::max<std::size_t>(capacity / 2, 1);
            m_aRows.reserve(std::max(grown, wanted));
        }
        if (wanted == m_aRows.size() + 1) {
            m_aRows.push_back(row);
            return index;
        }
        if (wanted > m_aRows.size())
            m_aRows.resize(wanted);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    m_aRows[static_cast<std::size_t>(index)] = row;
    return index;
}

int CMeasureTable::FindFlag(std::uint8_t mask) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_aRows[static_cast<std::size_t>(i)].m_bRepeatFlags & mask)
            return i;
    }
    return -1;
}

void CMeasureTable::ResetPasses()
{
    for (CMeasureRow& row : m_aRows) {
        row.m_bSeekCount = 0;
        // Clears just the taken bit; the rest of the jump target stays.
        if (row.HasJump())
            row.m_wJumpTarget &= ~kJumpTaken;
    }
}

void CMeasureTable::Reserve(int n)
{
    try {
        // Failure can be ignored here, because Append reserves for itself and reports its own
        // failure.
        m_aRows.reserve(static_cast<std::size_t>(std::clamp(n, 0, kMaxRows)));
    } catch (const std::bad_alloc&) {
    }
}

bool CMeasureTable::Truncate(int n)
{
    if (n < 0 || n >= GetCount())
        return false;
    m_aRows.resize(static_cast<std::size_t>(n));
    return true;
}

void CMeasureTable::Shrink()
{
    m_aRows.shrink_to_fit();
}

// Repeats the last row until one starts at or after the tick. From a row at 0 of length 384, tick
// 1000 adds rows at 384, 768 and 1152. True does not prove the tick was reached, as either break
// ends the loop early.
bool CMeasureTable::ExtendTo(std::int32_t tick)
{
    if (m_aRows.empty())
        return false;
    while (m_aRows.back().m_nStart < tick) {
        // A copy, because Append may reallocate and leave a reference to the last row dangling.
        CMeasureRow next = m_aRows.back();
        // A row of no length would never reach the tick.
        if (next.m_nLength <= 0)
            break;
        next.m_nStart = next.End();
        if (Append(next) < 0)
            break;
    }
    m_nEndTick = m_aRows.back().End();
    return true;
}

bool CMeasureTable::ExtendToCount(int n)
{
    if (m_aRows.empty() || GetCount() >= n)
        return false;
    while (GetCount() < n) {
        CMeasureRow next = m_aRows.back();
        next.m_nStart = next.End();
        if (Append(next) < 0)
            break;
    }
    m_nEndTick = m_aRows.back().End();
    return true;
}

void CMeasureTable::SetRow(CMidiContext& ctx, CMeasureRow& row, std::int32_t start,
                           std::int64_t wholeNoteMicros, int numerator, int denominatorPower,
                           int key, bool minor)
{
    // Both tests must precede the writes below, which replace the old start and length. A start of
    // INT_MAX never matches the range.
    const bool wasRangeStart = row.m_nStart != INT_MAX && row.m_nStart == ctx.m_nPlayRangeStart;
    const bool wasRangeEnd = row.m_nStart != INT_MAX && row.End() == ctx.m_nPlayRangeEnd;

    // A tempo of 0 would divide by zero; it stands for 120 quarters a minute.
    if (wholeNoteMicros <= 0)
        wholeNoteMicros = 4 * std::int64_t{CMidiContext::kDefaultTempo};
    std::int64_t wholeNoteTicks = 0;
    std::int64_t tempo = 0;
    if (ctx.m_bSmpte) {
        tempo = ctx.m_wFileTimeBase != 0 ? ctx.m_wFileTimeBase : 192;
        wholeNoteTicks = wholeNoteMicros * tempo / 1000000;
    } else {
        // Without SMPTE the tempo comes out in ticks per second: 384 ticks in 2000000 microseconds
        // give 192.
        wholeNoteTicks = ctx.m_wFileWholeNoteTicks != 0 ? ctx.m_wFileWholeNoteTicks : 384;
        tempo = wholeNoteTicks * 1000000 / wholeNoteMicros;
    }
    const int power = std::clamp(denominatorPower, 0, kMaxDenominatorPower);

    row.m_bNumerator = static_cast<std::uint8_t>(numerator);
    row.m_nKey = static_cast<std::int8_t>(key);
    row.m_nStart = start;
    row.m_wTempo = static_cast<std::uint16_t>(std::clamp<std::int64_t>(tempo, 0, 0xFFFF));
    // For 6/8 with 384 ticks to the whole note: 384 * 6 >> 3 = 288. The mask matches the numerator
    // byte stored above.
    row.m_nLength = static_cast<std::int32_t>(
        std::min<std::int64_t>((wholeNoteTicks * (numerator & 0xFF)) >> power, INT_MAX / 2));
    row.m_bMeter = static_cast<std::uint8_t>(power | (minor ? CMeasureRow::kMinor : 0));

    if (wasRangeStart)
        ctx.m_nPlayRangeStart = row.m_nStart;
    if (wasRangeEnd)
        ctx.m_nPlayRangeEnd = row.End();
}
