// The band of a hairpin, placed through the object cursors of its score.

#include "editops/hairpin_band.h"

#include "store/lrect.h"
#include "store/obj_cursor.h"
#include "store/score_host.h"
#include "store/staff_row.h"

// Takes the start part's bounds, swaps their top and bottom for a band counted in line spaces, and
// writes the one rectangle to both parts.
int PlaceHairpinBand(ScoreContext* context, bool above, int startOffset, int endOffset)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    if (host == nullptr)
        return 0;
    CObjCursor start(host, 0, startOffset);
    if (start.GetObject() == nullptr)
        return 0;
    LRect band;
    start.GetBounds(band);
    const int space = StaffMetricsOf(context, 0, nullptr).m_nSpace;
    // With a space of 8 the band runs from -40 to -24 above, or from 56 to 72 below.
    band.top = above ? -5 * space : 7 * space;
    band.bottom = above ? -3 * space : 9 * space;
    start.SetBounds(band, 0);
    CObjCursor(host, 0, endOffset).SetBounds(band, 0);
    return 1;
}
