#pragma once
// The Automatic Drum Track command: the document's drum patterns edited in
// their dialog and played from the score's MIDI image.

class CDrumPatternList;
class CEMFDoc;

// The Automatic Drum Track dialog over a copy of the patterns; true for OK.
class IDrumTrackDialog
{
public:
    virtual ~IDrumTrackDialog() = default;
    virtual bool DoModal(CDrumPatternList& patterns) = 0;
};

// The dialog edits a copy of the document's drum track; OK makes the copy
// the document's, rebuilds the MIDI image with every score cursor kept
// where it stood, and marks the document modified. 1 on OK, else 0 (the
// track unchanged).
int OnAutomaticDrumTrack(CEMFDoc& doc, IDrumTrackDialog& dialog);
