/*
 * Keeps the song length, the measure table and the song end in agreement, and passes changes on to
 * the timer, the views and the console through pointers that may be null. A length change runs
 * through SetSongLength, which adjusts the measures, recomputes the end and only then sends its
 * hint, so that the views read finished values. Grid snapping uses the same table to find where a
 * tick's measure starts.
 */
#include "midi/sequence/midi_context.h"

#include <algorithm>

CMidiContext::CMidiContext() = default;

CMidiContext::~CMidiContext()
{
    // The events leave through the sequence, which still needs this state
    // for their selection.
    m_Sequence.DeleteAllTracks(*this);
}

IMidiViews* CMidiContext::SetViews(IMidiViews* views)
{
    IMidiViews* previous = m_pViews;
    m_pViews = views;
    return previous;
}

IMidiTimer* CMidiContext::SetTimer(IMidiTimer* timer)
{
    IMidiTimer* previous = m_pTimer;
    m_pTimer = timer;
    return previous;
}

void CMidiContext::SendTimerMessage(std::uint32_t word, std::uint32_t second)
{
    if (m_pTimer != nullptr)
        m_pTimer->MidiMessage(word, second);
}

void CMidiContext::SetTimerTimeBase(std::uint16_t ticksPerSecond)
{
    m_wFileTimeBase = m_wTimeBase = ticksPerSecond;
    // A time base of 192 without SMPTE is sent as 0x8700C000, as 192 is 0xC0.
    SendTimerMessage(0x87000000u | std::uint32_t{ticksPerSecond} << 8 | (m_bSmpte ? 1u : 0u), 0);
}

void CMidiContext::SetTimerWholeNoteTicks(std::uint16_t ticks)
{
    m_wFileWholeNoteTicks = m_wWholeNoteTicks = ticks;
    SendTimerMessage(0x88000000u | std::uint32_t{ticks} << 8 | (m_bSmpte ? 1u : 0u), 0);
}

void CMidiContext::Notify(const void* sender, int hint, const CMidiHint* object)
{
    // Only hints above 17 that carry an object can clear the flag, and none does while m_nBusy is
    // non-zero. The flag is cleared even when the views are not told.
    if (m_bBound && m_nBusy == 0 && hint > kHintSongLength && object != nullptr &&
        hint != kHintSelection && hint != kHintTrackRenamed && hint != kHintRangeRepaint)
        m_bInStep = false;
    if (!m_bNoConsole && m_pViews != nullptr)
        m_pViews->UpdateAllViews(sender, hint, object);
}

void CMidiContext::NotifyControls(int code, int argument)
{
    if (!m_bNoConsole && m_pViews != nullptr)
        m_pViews->NotifyMidiControls(code, argument);
}

void CMidiContext::TrackNameChanged(int slot)
{
    if (m_pViews != nullptr)
        m_pViews->TrackNameChanged(slot);
}

void CMidiContext::SetSongLength(std::int32_t length, bool adjust, bool notifyViews,
                                 const void* view)
{
    // An equal length ends here even with `adjust`, so a length first stored without it is not
    // adjusted by a second call with the same value.
    if (length == m_nSongLength)
        return;
    const std::int32_t old = m_nSongLength;
    m_nSongLength = length;
    if (!adjust)
        return;
    if (length > old)
        ExtendMeasuresToSongLength();
    else
        FitMeasuresToSongLength();
    if (notifyViews) {
        CMidiHint hint;
        hint.anValues = {0, old, m_nSongEnd, length};
        Notify(view, kHintSongLength, &hint);
    }
    NotifyControls(kControlSongLength, 0);
}

bool CMidiContext::FitMeasuresToSongLength()
{
    const bool built = m_Sequence.BuildMeasureTable(*this, m_MeasureTable);
    SetSongEnd(built);
    return built;
}

bool CMidiContext::ExtendMeasuresToSongLength()
{
    const bool extended = m_MeasureTable.ExtendTo(m_nSongLength + m_nSongStartOffset);
    SetSongEnd(extended);
    return extended;
}

void CMidiContext::SetSongEnd(bool fromTable)
{
    // A table that stops at its bound before the song ends still leaves the
    // whole song inside the song end.
    std::int64_t end = m_nSongLength;
    if (const int rows = m_MeasureTable.GetCount(); fromTable && rows != 0)
        end = std::max<std::int64_t>(end, m_MeasureTable.GetMeasureEnd(rows - 1));
    // The sum is made in 64 bits and capped, as the end plus the offset may pass INT_MAX.
    m_nSongEnd = static_cast<std::int32_t>(
        std::min<std::int64_t>(end + m_nSongStartOffset, INT_MAX));
}

std::int32_t CMidiContext::GetMeasureStartAt(std::int32_t tick) const
{
    const int row = m_MeasureTable.FindMeasure(tick, 0);
    return row < 0 ? tick : m_MeasureTable.GetMeasureStart(row);
}

std::int32_t CMidiContext::SnapToGrid(std::int32_t tick, std::int32_t origin,
                                      std::int32_t step) const
{
    if (step == 0) {
        if (!m_bSnap || m_nSnapStep == 0)
            return tick;
        step = m_nSnapStep;
    }
    // Rounds to the nearest line, halves upward: with origin 0 and step 24, tick 35 gives 47 / 24
    // = 1 and lands on 24, while tick 36 gives 48 / 24 = 2 and lands on 48.
    const std::int64_t lines = (std::int64_t{step} / 2 + tick - origin) / step;
    return static_cast<std::int32_t>(origin + step * lines);
}

std::int32_t CMidiContext::SnapToMeasureGrid(std::int32_t tick) const
{
    // A tick in no measure is its own origin and so comes back unchanged.
    return SnapToGrid(tick, GetMeasureStartAt(tick), 0);
}
