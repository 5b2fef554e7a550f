/*
 * Rounds a size difference to a step code around 128, and interpolates along a line in integers.
 */
#include "integer_steps.h"

#include <algorithm>
#include <cstdint>

int EncodeDelta(int a, int b)
{
    const int step = std::max((a + 4) >> 3, 1);
    const int d = a - b;
    if (d > 0)
        return 128 + (d + step / 2) / step;
    if (d < 0)
        return 128 + (d - step / 2) / step;
    return 128;
}

int InterpolateLinear(int x0, int y0, int x1, int y1, int x)
{
    if (x == x1)
        return y1;
    if (x0 == x1 || x == x0)
        return y0;
    // Widening before the multiplication keeps large products from overflowing an int.
    return y0 + static_cast<int>(static_cast<std::int64_t>(y1 - y0) * (x - x0) / (x1 - x0));
}
