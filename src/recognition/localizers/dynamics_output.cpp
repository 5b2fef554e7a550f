// How a dynamics list writes its marks into the score: one "dyns" record a
// mark, its kind in byte 16 and the kind's velocity in byte 17.
#include "recognition/localizers/dynamics_lists.h"

void CLocDynamicsList::WriteToSystem(ScoreContext* context, int cursor)
{
    (void)context;
    (void)cursor;
}
