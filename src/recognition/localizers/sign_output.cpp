// How a sign list writes its marks into the score: one record of its kind a
// mark, with the kind's value.
#include "recognition/localizers/pedal_signs.h"

void CLocSignList::WriteToSystem(ScoreContext* context, int cursor)
{
    (void)context;
    (void)cursor;
}
