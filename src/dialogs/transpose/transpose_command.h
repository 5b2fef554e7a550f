#pragma once
// Edit > Transpose: the sheet, then the transposition as one undoable edit
// of the document's score under the progress display. A failed run is
// taken back whole (the tie ends the run removed with it) and leaves no
// step to redo; the sheet's choices are kept either way.

#include "dialogs/transpose/transpose_sheet.h"

class CEMFDoc;

class ITransposeDialog
{
public:
    virtual ~ITransposeDialog() = default;
    // Shows the sheet over the model; true for OK (the model then holds the
    // choices), false for Cancel.
    virtual bool ShowTransposeSheet(CTransposeSheet& sheet) = 0;
};

// Sheet, job and run; 1 when the score was transposed, else 0 (no score,
// Cancel, or a failed run after its message).
int OnTranspose(CEMFDoc& doc, ITransposeDialog& dialog);
