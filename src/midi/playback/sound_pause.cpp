#include "midi/playback/sound_pause.h"

#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/midi_device_masks.h"

namespace
{

// The timer library's command that sets the output ports it may open.
constexpr std::uint32_t kSetOutputMask = 0x99000000u;

// The document whose playback a sound paused; null when none.
CMidDoc* g_pPausedForSound = nullptr;

} // namespace

bool PausePlaybackForSound()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr || !doc->GetPlayer().IsPlaying())
        return false;
    doc->PlayPause(false);
    g_pPausedForSound = doc;
    return true;
}

void ReleaseMidiOutputsForSound()
{
    if (CMidDoc* doc = GetCurrentMidiDoc())
        doc->SendTimerMessage(kSetOutputMask, 0);
}

void ResumePlaybackAfterSound()
{
    CMidDoc* paused = g_pPausedForSound;
    g_pPausedForSound = nullptr;
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    // The ports the user chose, as Options > Midi Devices gives them.
    doc->SendTimerMessage(kSetOutputMask, ReadMidiDeviceMasks().dwOutputs);
    if (doc == paused && doc->GetPlayer().IsPaused())
        doc->PlayPause(false);
}
