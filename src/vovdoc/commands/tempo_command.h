#pragma once
// Edit > Tempo: the score's tempo and beat through the Tempo dialog.

class CEMFDoc;
class ITempoDialog;

// The dialog shows the score's tempo and beat. On OK the quarter tempo goes
// to the MIDI document (negated when the score's tempo was negative, which
// keeps a score playing without its marks' changes so). A positive tempo
// is stored with the beat in one score transaction, undoable; a negative
// one is stored directly. Then SetTempo rebuilds the MIDI image and marks
// the document modified. 1 on OK, else 0.
int OnTempo(CEMFDoc& doc, ITempoDialog& dialog);
