/*
 * Hands the three calls straight to free functions; `::` keeps the same-named methods from calling
 * themselves.
 */
#include "about/sound_playback_pause.h"

#include "midi/playback/sound_pause.h"

bool CMidiSoundPause::PausePlaybackForSound()
{
    return ::PausePlaybackForSound();
}

void CMidiSoundPause::ReleaseMidiOutputs()
{
    ReleaseMidiOutputsForSound();
}

void CMidiSoundPause::ResumePlaybackAfterSound()
{
    ::ResumePlaybackAfterSound();
}
