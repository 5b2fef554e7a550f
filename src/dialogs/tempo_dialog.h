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
};
