#include "midi/sequence/midi_context.h"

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

void CMidiContext::Notify(const void* sender, int hint, const CMidiHint* object)
{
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
    m_nSongEnd = m_nSongLength + m_nSongStartOffset;
    return true;
}

bool CMidiContext::ExtendMeasuresToSongLength()
{
    m_nSongEnd = m_nSongLength + m_nSongStartOffset;
    return true;
}

std::int32_t CMidiContext::GetMeasureStartAt(std::int32_t tick) const
{
    return tick;
}

std::int32_t CMidiContext::SnapToGrid(std::int32_t tick, std::int32_t origin,
                                      std::int32_t step) const
{
    if (step == 0) {
        if (!m_bSnap || m_nSnapStep == 0)
            return tick;
        step = m_nSnapStep;
    }
    const std::int64_t lines = (std::int64_t{step} / 2 + tick - origin) / step;
    return static_cast<std::int32_t>(origin + step * lines);
}

std::int32_t CMidiContext::SnapToMeasureGrid(std::int32_t tick) const
{
    return SnapToGrid(tick, GetMeasureStartAt(tick), 0);
}
