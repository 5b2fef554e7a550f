#pragma once
// The Tempo dialog, asked by Edit > Tempo and by the metronome-mark tool.

class CTempoMarkCursor;

// The Tempo dialog over a detached metronome mark of its own: the caller
// fills the record, runs the dialog and, on OK, reads the beat, its dots and
// the tempo back from it.
class ITempoDialog
{
public:
    virtual ~ITempoDialog() = default;
    // The dialog's own record; null when it could not make one.
    virtual CTempoMarkCursor* Record() = 0;
    // Shows the dialog; true when it ended with OK.
    virtual bool DoModal() = 0;
    // Whether the mark is shown: 1 or 0 as the check box, set before and
    // read after DoModal; -1 where the mark has no such choice (the box is
    // then checked and disabled).
    virtual void SetVisibility(int /*visibility*/) {}
    virtual int Visibility() const { return 1; }
};
