// The barline type of a record from the kinds of the rows it covers.

#include "recognition/pages/score_records/barline_records.h"

#include "recognition/pages/page/recognition_page.h"

namespace
{

// Two thin rows closer than this, in half RecUnit (4u + u/2), are a pair
// of repeat lines when both carry dots.
constexpr int kThinRepeatHalfUnits = 9;

bool Thick(int kind)
{
    return (kind & kBarThick) != 0;
}
bool Dots(int kind)
{
    return (kind & kBarRepeatDots) != 0;
}

} // namespace

int SingleBarlineType(int kind)
{
    return (kind & (kBarThin | kBarThick)) != 0 ? kBarTypeSingle : kBarTypePlain;
}

int PairBarlineType(const CRecognitionPage& page, int left, int right, int distance)
{
    if (Thick(left) && Thick(right)) {
        if (Dots(left) && Dots(right))
            return kBarTypeThickBoth;
        if (Dots(right))
            return kBarTypeThickStart;
        return Dots(left) ? kBarTypeThickEnd : kBarTypeDouble;
    }
    if (Thick(left))
        return Dots(right) ? kBarTypeRepeatStart : kBarTypeDouble;
    if (Thick(right))
        return Dots(left) ? kBarTypeRepeatEnd : kBarTypeFinal;
    const bool close = 2 * distance < kThinRepeatHalfUnits * page.RecUnit();
    return close && Dots(left) && Dots(right) ? kBarTypeThinRepeats : kBarTypeDouble;
}

int TripleBarlineType(int middle)
{
    return Thick(middle) ? kBarTypeRepeatBoth : kBarTypeDouble;
}

bool EndsRepeat(int type)
{
    return type == 135 || (type >= 137 && type <= 140) || type == 144 || type == 145;
}

bool StartsRepeat(int type)
{
    return type == 134 || type == 136 || (type >= 138 && type <= 140) || type == 143 || type == 145;
}
