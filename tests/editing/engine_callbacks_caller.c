/* Calls every engine callback from C, through the header as C code reads
   it: building and linking this file checks the names and C linkage of
   every callback. Each call goes to the version given; the count of calls
   that answered their failure value is returned. */
#include "editing/engine_callbacks.h"

#include <stddef.h>

int CallEveryEngineCallback(struct ScoreContext* context)
{
    short out[3] = {-1, -1, -1};
    const short ends[4] = {0, 0, 10, 10};
    int failures = 0;
    failures += EngineCb_CountStaves(context, 0) == -1;
    failures += EngineCb_InsertTieAt(context, 10, 10, 16) == 0xFFFF;
    failures += EngineCb_InsertTieAfter(context, 40, 15) == 0xFFFF;
    failures += EngineCb_RemoveTiePair(context, 7) == 0;
    failures += EngineCb_TieNotes(context, 40, -1, 0, out) == 0;
    EngineCb_SetStem(context, 40, 1);
    failures += EngineCb_LayoutTie(context, 40, 80, 0, 10, 50, 0, 1) == -1;
    failures += EngineCb_LayoutSlur(context, 40, 80, 0, 1, ends) == -1;
    failures += EngineCb_LayoutNoteColumn(context, 40) == -1;
    failures += IsInsertToneOn() == 0;
    failures += EngineCb_PlaceObject(context, 40, 10, 0) == -1;
    failures += EngineCb_PlaceKeySignature(context, 40, 10, 0) == -1;
    failures += EngineCb_PlaceTimeSignature(context, 40, 10, 0) == -1;
    return failures;
}
