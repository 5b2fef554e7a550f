// The line-symbol search of a page, run on the unmasked copy: the symbols
// the other recognisers have masked (stems, heads, beams) still meet the
// curves there.

#include "recognition/localizers/loc_interface.h"

#include "recognition/localizers/localizer.h"

void LocFindLineSymbols(CLocalizer& localizer, CRecognitionPage& page, const PageStaffTable& table)
{
    const bool masked = localizer.HasSavedPage() && localizer.Mask().IsBuilt();
    if (masked) {
        localizer.SwapPageImage();
        localizer.Mask().RebuildRle();
    }
    localizer.LineSymbols().FindLineSymbols(page, localizer, table);
    if (masked)
        localizer.SwapPageImage();
}
