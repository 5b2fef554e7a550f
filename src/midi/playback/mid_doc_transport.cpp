// The transport of a MIDI document (play or pause, stop, rewind, seek) and
// its reactions to the timer library's messages.

#include "midi/playback/mid_doc.h"

#include "midi/playback/midi_controls.h"
#include "midi/playback/playback_codes.h"

#include <algorithm>

namespace
{

// The tempo of a message that gives none.
constexpr std::int64_t kDefaultTempo = 500000;
constexpr std::uint32_t kTempoMessage = 0x100;
constexpr std::uint32_t kTimeSignatureMessage = 0x200;

// Limits a value to 1..65535 before narrowing it: a plain cast would turn 65536 into 0.
std::uint16_t clampedWord(std::int64_t value)
{
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 1, 0xFFFF));
}

} // namespace

void CMidDoc::ShowControlsByFlags()
{
    ShowMidiControls(kMidiConsole, m_bConsoleVisible, true, false);
    ShowMidiControls(kMidiPlayBar, m_bPlayBarVisible, true, false);
}

// Pauses while playing, resumes a player that is active but not playing, and otherwise starts
// anew. CanStartPlay is asked only after the pause branch, so it cannot keep the user from
// pausing.
void CMidDoc::PlayPause(bool refresh)
{
    MakeCurrent();
    if (m_Player.IsPlaying()) {
        m_Player.Pause();
        return;
    }
    if (!CanStartPlay())
        return;
    ShowControlsByFlags();
    if (m_Player.IsActive())
        m_Player.Resume();
    else
        PlayFrom(false, refresh);
}

// Unlike PlayPause, this asks no CanStartPlay, does not refresh from the score and starts the
// player directly, so OnPlayStart is not sent to the controls.
void CMidDoc::RealtimePlay()
{
    MakeCurrent();
    ShowControlsByFlags();
    if (m_Player.IsActive() && m_Player.IsPaused()) {
        m_Player.Resume();
    } else if (m_Player.IsPlaying()) {
        m_Player.Pause();
    } else {
        NotifyLyricsChanged();
        m_Player.Start(GetSequence(), GetMeasureTable().GetMeasure(0).m_wTempo, 1, false);
    }
}

// With `prepare` the flag goes on to the player and the controls are not told that playing starts;
// Rewind uses it that way. The refresh must come before Start, which is handed the sequence the
// refresh brings up to date.
void CMidDoc::PlayFrom(bool prepare, bool refresh)
{
    MakeCurrent();
    if (IsBound() && refresh)
        RefreshFromScore();
    NotifyLyricsChanged();
    m_Player.Start(GetSequence(), GetMeasureTable().GetMeasure(0).m_wTempo, 1, prepare);
    if (!prepare && m_pControls != nullptr && !m_bNoConsole)
        m_pControls->OnPlayStart();
}

void CMidDoc::Stop()
{
    MakeCurrent();
    StopPlayer();
    // Sent after StopPlayer, so the controls are told once the position has been reset.
    NotifyMidiControls(0, playback::kControlTransport, 0);
}

// SetPlayPosition lets INT_MAX through even when the player is no longer active, so the reset
// works after the stop. Status 1 keeps it from touching the ring's pending mark.
void CMidDoc::StopPlayer()
{
    m_Player.Stop(true);
    SetPlayPosition(1, INT_MAX);
}

void CMidDoc::Rewind()
{
    MakeCurrent();
    if (m_Player.IsActive())
        StopPlayer();
    // Set here as well because StopPlayer runs only for an active player, and SetPlayPosition
    // returns early in tone mode.
    m_nPlayPosition = INT_MAX;
    PlayFrom(true, false);
    ShowControlsByFlags();
}

// INT_MAX stands for the current position, or tick 0 when there is none: with m_nPlayPosition at
// 960, SeekTo(INT_MAX) sets up the channels and the timing for tick 960. The position itself is
// not changed.
void CMidDoc::SeekTo(std::int32_t tick)
{
    if (tick == INT_MAX)
        tick = m_nPlayPosition != INT_MAX ? m_nPlayPosition : 0;
    SendChannelSetup(tick, false, false);
    GetSequence().UpdateTimingAt(*this, tick, 0, 0, 0);
}

// ---- The timer library's messages ----------------------------------------------------

void CMidDoc::SetPlayPosition(int status, std::int32_t tick)
{
    // A position without a playback, or during a tone, changes nothing and
    // re-arms nothing.
    if ((!m_Player.IsActive() && tick != INT_MAX) || m_Player.m_bToneMode)
        return;
    // INT_MAX is kept as the mark for "no position". Other ticks count from the player's start
    // offset and stop at 0: with an offset of 480, tick 1000 gives 520 and tick 100 gives 0.
    if (tick == INT_MAX)
        m_nPlayPosition = INT_MAX;
    else
        m_nPlayPosition = std::max(tick - m_Player.GetStartOffset(), 0);
    const std::uint32_t ring = m_Player.GetRing();
    if (status == 0 && ring != 0 && m_TimerLink)
        m_TimerLink->Library().SetPending_WM_PERIOD(ring, 0);
    if (m_pControls != nullptr && !m_bNoConsole)
        m_pControls->OnPlayPosition();
}

// In tone mode only `end` matters and no events are fed. Otherwise the player is fed again, and a
// Feed that returns 0 means that the song or range is over.
void CMidDoc::OnTimerTakenEvent(bool end)
{
    MakeCurrent();
    if (m_Player.m_bToneMode) {
        if (end)
            m_Player.Stop(true);
    } else if (m_Player.Feed() == 0) {
        m_Player.Stop(true);
        SetPlayPosition(1, INT_MAX);
        // A loop starts again from the range start: the player has stopped
        // once already.
        if (m_Player.m_bLoop) {
            // Has to follow the SetPlayPosition call above, which clears the position, and precede
            // the SeekTo below, which reads it.
            m_nPlayPosition = m_nPlayRangeStart;
            m_Player.Start(GetSequence(), GetMeasureTable().GetMeasure(0).m_wTempo, 1, false);
        }
        // Resolves to the range start when looping, since the position was just set to it, and to
        // tick 0 otherwise.
        SeekTo(INT_MAX);
    }
    // Read after the feeding, stopping and restarting above, so that the mark is cleared on the
    // ring the player has now.
    const std::uint32_t ring = m_Player.GetRing();
    if (ring != 0 && m_TimerLink)
        m_TimerLink->Library().SetPending_WM_TAKENEVENT(ring, 0);
}

void CMidDoc::OnTempoMessage(std::uint32_t wParam, std::int32_t lParam)
{
    const std::uint32_t kind = wParam & 0xFF00;
    if (kind == kTempoMessage) {
        // A tempo of 0 counts as the default, as the library plays it.
        const std::int64_t quarter = lParam > 0 ? lParam : kDefaultTempo;
        // A message gives microseconds per quarter note, and one of the two tick measures follows
        // from the other. In SMPTE mode a time base of 500 at 500000 gives 1000 ticks per whole
        // note; otherwise 1920 ticks per whole note at 500000 give a time base of 960. The
        // products are computed in 64 bits because they can exceed 32.
        if (m_bSmpte)
            m_wWholeNoteTicks =
                clampedWord((std::int64_t{m_wTimeBase} * 4 * quarter + 500000) / 1000000);
        else
            m_wTimeBase =
                clampedWord((std::int64_t{m_wWholeNoteTicks} * 1000000 + 500000) / (4 * quarter));
    } else if (kind == kTimeSignatureMessage) {
        const auto word = static_cast<std::uint32_t>(lParam);
        // The numerator is in bits 16..23 and the denominator's power of two in bits 8..15,
        // limited to 7: 0x00060300 gives 6 and 3, which is 6/8.
        m_bNumerator = static_cast<std::uint8_t>(word >> 16);
        m_bDenominatorPower = static_cast<std::uint8_t>(std::min<std::uint32_t>((word >> 8) & 0xFF, 7));
    }
}

void CMidDoc::OnChannelValueMessage(int which, std::uint32_t wParam, std::int32_t lParam)
{
    // A key left by SetMessageKey goes first; without one, the key is bits 8..19 of wParam and the
    // value its low byte. For example, 0x1235A means key 0x123 and value 90.
    const std::uint16_t key = m_wMessageKey != kNoKey
                                  ? m_wMessageKey
                                  : static_cast<std::uint16_t>((wParam >> 8) & 0xFFF);
    m_nPlayPosition = lParam;
    CMidiChannelSettings& entry = ChannelSettings(key);
    const auto value = static_cast<std::uint8_t>(wParam & 0xFF);
    if (which == 0) {
        entry.bProgram = value;
        RefreshConsoleKey(key, playback::kProgramColumn, playback::kProgramColumn);
    } else if (which == 1) {
        entry.bVolume = value;
        RefreshConsoleKey(key, playback::kVolumeColumns[0], playback::kVolumeColumns[1]);
    } else {
        entry.bPan = value;
        RefreshConsoleKey(key, playback::kPanColumns[0], playback::kPanColumns[1]);
    }
    // A key set beforehand serves one message only; the next one falls back on the key in its own
    // wParam.
    m_wMessageKey = kNoKey;
}

void CMidDoc::SetMessageKey(std::uint32_t wParam)
{
    m_wMessageKey = static_cast<std::uint16_t>(wParam & 0xFFF);
}
