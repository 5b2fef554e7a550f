#pragma once
// What the application asks of the score/MIDI binding (app/score_midi_seam.h)
// answered by the binding table and the bridge: the link option of new
// bindings, naming a score's MIDI document, saving it as a MIDI file, and
// the MIDI documents that mirror no score.

#include "app/score_midi_seam.h"

class CAppMidiLinkFrames;

class CAppScoreMidiLink : public IScoreMidiLink
{
public:
    explicit CAppScoreMidiLink(CAppMidiLinkFrames& frames) : m_Frames(frames) {}

    // The converter's playback options (midi/conversion/playback_options.h):
    // the stored ones at start, with no score; one from the Playback menu,
    // with the document's score, whose MIDI image is rebuilt when it
    // changed.
    void SetPlaybackOptions(bool lockToTimeSig, bool graceBeforeBeat, bool swing,
                            bool trillsUp) override;
    std::optional<bool> GetPlaybackOption(PlaybackOption option) override;
    void SetPlaybackOption(CEMFDoc& doc, PlaybackOption option, bool on) override;
    // Application flag 0x800 as the option word of bindings made later.
    void SetLinkOptionDefault(bool on) override;
    int CountUnbound() override;
    void RemoveUnbound() override;
    void RenameBound(CEMFDoc& doc, const std::string& path, const std::string& title) override;
    // The bridge's result: 0 when the score is unbound or the file could not
    // be written.
    int SaveMidiFile(CEMFDoc& doc, const std::string& path, int kind) override;
    // File > New MIDI: the MIDI template's new document, which the user
    // sees and closes as any MIDI file.
    bool CreateUnbound() override;
    bool IsPlaying(CEMFDoc& doc) override;
    bool IsMidiModified(CEMFDoc& doc) override;
    void RefreshParts(CEMFDoc& doc, int flag) override;
    void SetNotifyWindow(CEMFDoc& doc, platform::IMessageTarget* window) override;

    // The transport, through the bridge.
    bool IsBound(CEMFDoc& doc) override;
    bool CanPlayPause(CEMFDoc& doc) override;
    void PlayPause(CEMFDoc& doc, bool fromStart) override;
    bool CanStop(CEMFDoc& doc) override;
    void Stop(CEMFDoc& doc) override;
    void Rewind(CEMFDoc& doc) override;
    void SetPlayRange(CEMFDoc& doc, int first, int last) override;
    bool GetLoop(CEMFDoc& doc) override;
    void SetLoop(CEMFDoc& doc, bool loop) override;
    void ToggleConsole(CEMFDoc& doc, int window) override;
    bool IsConsoleShown(CEMFDoc& doc, int window) override;
    bool CanChooseDevices(CEMFDoc& doc) override;
    void ChooseDevices(CEMFDoc& doc) override;
    void InstrumentSettings(CEMFDoc& doc) override;
    void RebuildFromScore(CEMFDoc& doc) override;

private:
    CAppMidiLinkFrames& m_Frames;
};
