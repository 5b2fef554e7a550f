#pragma once
// The y of the staff lines and ledger lines beside a stem, listed from the
// top of a window down, with the ledger lines found outside the stem's
// beam area counted: where the note-head search lays its trials.

#include "platform/rect.h"

class CLocStaveParams;
class CRecognitionPage;

// The positions found in `window` (right and bottom exclusive), given the
// five staff lines' y there (`lines`, top first), into `positions` (at
// most `capacity`, top to bottom, staff position codes falling by 2 from
// `topCode`, -1 when none), their number in `count`. Returns the number of
// ledger lines found outside `beamArea`'s rows (none: null), whose rows
// `ledgerExtent` spans (empty when none). Transfer buffers 4 and 5 of
// `params` hold the profiles and must hold the window's height.
int FindLinePositions(const CRecognitionPage& page, const LRect& window, const int lines[5], int* positions,
                      int& count, int& topCode, LRect& ledgerExtent, int capacity, const LRect* beamArea,
                      const CLocStaveParams& params);
