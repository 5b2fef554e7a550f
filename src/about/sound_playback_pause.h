#pragma once
// What the About box asks of the MIDI playback when the sound device
// refuses its sound: the program's pauses the current MIDI document
// (midi/playback/sound_pause.h); tests record the calls.

class ISoundPlaybackPause
{
public:
    virtual ~ISoundPlaybackPause() = default;
    // Pauses a playing MIDI document; true when it paused.
    virtual bool PausePlaybackForSound() = 0;
    // The timer library lets go of its MIDI outputs.
    virtual void ReleaseMidiOutputs() = 0;
    // The outputs come back and a playback paused above resumes.
    virtual void ResumePlaybackAfterSound() = 0;
};

// The current MIDI document's.
class CMidiSoundPause final : public ISoundPlaybackPause
{
public:
    bool PausePlaybackForSound() override;
    void ReleaseMidiOutputs() override;
    void ResumePlaybackAfterSound() override;
};
