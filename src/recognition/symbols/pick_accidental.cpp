// The one accidental of a head among its recognisers' finds.

#include "recognition/symbols/accidental_search.h"

#include "recognition/pages/key_signatures/profile_helpers.h"

#include <algorithm>

namespace
{

// The test of a flat beside a sharp or natural starts three quarters down
// the flat; a column black over three quarters of the test's height shows
// the flat was the lower part of the other sign.
constexpr int kFlatTopNumerator = 3;
constexpr int kFlatTopDenominator = 4;
constexpr int kColumnNumerator = 3;
constexpr int kColumnDenominator = 4;

// Whether the flat is only the lower part of the sharp or natural.
bool FlatInsideOther(const CRecognitionPage& page, const AccidentalFind& other, const AccidentalFind& flat)
{
    const int left = std::min(other.rect.left, flat.rect.left);
    const int right = std::max(other.rect.right, flat.rect.right);
    const int top = flat.rect.top + kFlatTopNumerator * (flat.rect.bottom - flat.rect.top) / kFlatTopDenominator;
    const int bottom = other.rect.bottom;
    if (right <= left || bottom <= top)
        return false;
    const PartProfile columns = ColumnProfile(page, left, top, right, bottom);
    return kColumnDenominator * columns.max >= kColumnNumerator * (bottom - top);
}

} // namespace

void PickAccidental(const CRecognitionPage& page, AccidentalWork& work)
{
    const bool sharpOrNatural =
        work.chosen.score > 0 && (work.chosen.code == kAccSharp || work.chosen.code == kAccNatural);
    if (sharpOrNatural && work.flat.score > 0 && work.flat.code == kAccFlat &&
        FlatInsideOther(page, work.chosen, work.flat))
        work.flat.score = 0;
    if (work.doubleSharp.score > 0)
        work.chosen = work.doubleSharp;
    else if (work.chosen.score >= work.flat.score && work.chosen.score > 0)
        return;
    else if (work.flat.score > 0)
        work.chosen = work.flat;
    else
        work.chosen.score = 0;
}
