#pragma once
// What opening and creating documents ask of the score-to-MIDI conversion:
// its playback options, and the bindings of score documents to their hidden
// MIDI documents. The conversion subsystem installs its own; this default
// has no bindings and succeeds.

#include <cstdint>
#include <optional>
#include <string>

class CEMFDoc;
namespace platform
{
class IMessageTarget;
}

// The score-to-MIDI converter's playback options.
enum class PlaybackOption { LockToTimeSig, GraceBeforeBeat, Swing, TrillsUp };

class IScoreMidiLink
{
public:
    virtual ~IScoreMidiLink() = default;
    // The stored playback options, given at start with no score (nothing is
    // rebuilt).
    virtual void SetPlaybackOptions(bool /*lockToTimeSig*/, bool /*graceBeforeBeat*/,
                                    bool /*swing*/, bool /*trillsUp*/)
    {
    }
    // The start value of the link option of new bindings.
    virtual void SetLinkOptionDefault(bool /*on*/) {}
    // The MIDI documents bound to no score (stand-alone MIDI files).
    virtual int CountUnbound() { return 0; }
    // Closes and removes them.
    virtual void RemoveUnbound() {}
    // The views of the MIDI documents bound to `doc`, or to every score
    // document when `doc` is null.
    virtual int CountShownMidiViews(CEMFDoc* /*doc*/) { return 0; }
    // Closes the windows of the MIDI document bound to `doc`; the binding
    // stays.
    virtual void CloseMidiWindows(CEMFDoc& /*doc*/) {}
    // Renames the bound MIDI document after its score.
    virtual void RenameBound(CEMFDoc& /*doc*/, const std::string& /*path*/,
                             const std::string& /*title*/)
    {
    }
    // Writes the bound MIDI document as a MIDI file of `kind` (2: Standard
    // MIDI File of format 1); the writer's result, non-zero on success.
    virtual int SaveMidiFile(CEMFDoc& /*doc*/, const std::string& /*path*/, int /*kind*/)
    {
        return 1;
    }
    // File > New MIDI: a new MIDI document bound to no score.
    virtual bool CreateUnbound() { return true; }
    // Whether the MIDI document bound to `doc` is playing.
    virtual bool IsPlaying(CEMFDoc& /*doc*/) { return false; }
    // Whether the MIDI document bound to `doc` was changed (its instruments
    // and channels, say) since it was last built.
    virtual bool IsMidiModified(CEMFDoc& /*doc*/) { return false; }
    // The bound MIDI document's parts and tracks take the score's settings
    // again (`flag` 1 from Refresh MIDI, 0 before a close).
    virtual void RefreshParts(CEMFDoc& /*doc*/, int /*flag*/) {}
    // The window that receives the playback notifications of the MIDI
    // document bound to `doc` (a score view); null takes it back.
    virtual void SetNotifyWindow(CEMFDoc& /*doc*/, platform::IMessageTarget* /*window*/) {}
    // The converter's value of a playback option; none without a converter.
    virtual std::optional<bool> GetPlaybackOption(PlaybackOption /*option*/)
    {
        return std::nullopt;
    }
    // Gives the converter a new value of a playback option for `doc`'s
    // score, which rebuilds the score's MIDI when the value changed.
    virtual void SetPlaybackOption(CEMFDoc& /*doc*/, PlaybackOption /*option*/, bool /*on*/) {}

    // ---- The transport of the MIDI document bound to `doc` --------------------
    // Each does nothing (or answers false) without a binding.
    virtual bool IsBound(CEMFDoc& /*doc*/) { return false; }
    // Play-Pause is allowed: it could start, or it plays or records.
    virtual bool CanPlayPause(CEMFDoc& /*doc*/) { return false; }
    // Pauses while it plays or records, else starts playing, from the
    // beginning of the play range with `fromStart`, else where it stopped.
    // Channels on disabled output ports move first.
    virtual void PlayPause(CEMFDoc& /*doc*/, bool /*fromStart*/) {}
    virtual bool CanStop(CEMFDoc& /*doc*/) { return false; }
    virtual void Stop(CEMFDoc& /*doc*/) {}
    virtual void Rewind(CEMFDoc& /*doc*/) {}
    // The play range in measures counted from 1; 0, 0 plays all.
    virtual void SetPlayRange(CEMFDoc& /*doc*/, int /*first*/, int /*last*/) {}
    virtual bool GetLoop(CEMFDoc& /*doc*/) { return false; }
    virtual void SetLoop(CEMFDoc& /*doc*/, bool /*loop*/) {}
    // The console (`window` 0) or the mini console (1): shown or hidden by
    // turns, and whether it shows.
    virtual void ToggleConsole(CEMFDoc& /*doc*/, int /*window*/) {}
    virtual bool IsConsoleShown(CEMFDoc& /*doc*/, int /*window*/) { return false; }
    // The MIDI Devices dialog, offered while it neither plays nor records.
    virtual bool CanChooseDevices(CEMFDoc& /*doc*/) { return false; }
    virtual void ChooseDevices(CEMFDoc& /*doc*/) {}
    // Options > Instrument Settings...: the dialog for every port and bank.
    virtual void InstrumentSettings(CEMFDoc& /*doc*/) {}
    // The bound MIDI document built from the score again.
    virtual void RebuildFromScore(CEMFDoc& /*doc*/) {}
};
