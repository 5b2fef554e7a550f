// Trimming a dynamics candidate to the ink it holds.
#include "recognition/localizers/dynamics_recognizer.h"

bool CDynamicsRecognizer::Trim(LRect& rect, int staff) const
{
    (void)rect;
    (void)staff;
    return false;
}
