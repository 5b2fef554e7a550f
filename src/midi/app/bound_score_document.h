#pragma once
// The score document a bound MIDI document mirrors, as the MIDI side sees
// it: its title and path, its modified flag, its tempo and its view
// options, and a rebuild of the MIDI from the score.
//
// The binding is made while the score document makes or reads its score,
// before the score template lists it; so the document is looked up by its
// score header at each call, and a document not (or no longer) listed
// answers as an untitled, unchanged one.

#include "midi/playback/bound_score.h"

class CScoreDocument;
struct ScoreHeader;

class CBoundScoreDocument : public IBoundScore
{
public:
    explicit CBoundScoreDocument(ScoreHeader* header) : m_pHeader(header) {}

    std::string GetTitle() const override;
    std::string GetPathName() const override;
    void SetModifiedFlag(bool modified) override;
    void SetTempo(int bpm) override;
    int GetViewOptions() const override;
    void RebuildMidiKeepCursor() override;
    void ResetMidi() override;
    bool PostPlayCommand() override;
    void UpdateAllViews() override;
    int GetMeasureNumberOffset() const override;

private:
    // The score template's document of the header; null when none is.
    CScoreDocument* document() const;

    ScoreHeader* m_pHeader;
};
