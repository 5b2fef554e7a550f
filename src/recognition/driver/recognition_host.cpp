/*
 * Gives the defaults: a page list that ends at once, and a plain forwarding call.
 */
#include "recognition/driver/recognition_host.h"

#include "editops/measure_numbers.h"

int CNoPageList::ApplyPageLayout(RecognitionJob&, int, int)
{
    return kPageListEnd;
}

// The leading :: reaches the free function; without it the method would call itself.
void IRecognitionHost::RecalcPartStaves(ScoreContext* context, int scorePart)
{
    ::RecalcPartStaves(context, scorePart);
}
