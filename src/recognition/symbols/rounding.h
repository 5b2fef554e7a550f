#pragma once
// The rounding of the recognition's measures: add a half and truncate
// toward zero (so -0.7 rounds to 0, not to -1).

inline int RoundHalfUp(double value)
{
    return static_cast<int>(value + 0.5);
}
