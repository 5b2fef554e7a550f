#pragma once
// The score document that a bound MIDI document mirrors, as the MIDI
// document reaches it. The score-to-MIDI link gives it with the binding and
// takes it back before the score document closes.

#include <string>

class IBoundScore
{
public:
    virtual ~IBoundScore() = default;
    virtual std::string GetTitle() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    // Sets the score's tempo in beats a minute (a negative value keeps the
    // stored sign), rebuilds the MIDI, marks the score modified and redraws.
    virtual void SetTempo(int bpm) = 0;
    // The score view's option word; its low two bits choose how the console
    // colours voices.
    virtual int GetViewOptions() const = 0;
    // Builds the MIDI document again from the score, keeping the cursor of
    // the score part.
    virtual void RebuildMidiKeepCursor() = 0;
    // The console's Default: the score's voices get their MIDI channels
    // afresh and their default settings, and the MIDI is built again.
    virtual void ResetMidi() = 0;
    // Posts the score view's play-or-pause command (32922) to the score
    // document's first view; false when the document has no view open.
    virtual bool PostPlayCommand() = 0;
    // Redraws the score's views (a voice colour changed).
    virtual void UpdateAllViews() = 0;
    // The score's first measure is numbered this plus 1.
    virtual int GetMeasureNumberOffset() const { return 0; }
};
