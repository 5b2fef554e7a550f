#pragma once
// What Edit > Transpose runs once its dialog is confirmed, inside the
// command's undoable edit: the tie ends whose start is missing removed from
// the whole score (so that no tie is moved with only one of its notes),
// then the job. The command undoes the edit when the job failed.

#include "transposition/transpose_job.h"

class CScore;

struct TranspositionResult {
    bool bFailed = false;    // a key needed more than seven flats
    bool bCancelled = false; // stopped at the progress display's Cancel
};

TranspositionResult RunTransposition(CScore& score, const TransposeJobSettings& settings, int a,
                                     int b, bool askSymbol);
