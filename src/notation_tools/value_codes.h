#pragma once
// The value codes a stem's value byte holds (1 double whole .. 10), as the
// tools read them.

inline constexpr int kDoubleWholeCode = 1;
inline constexpr int kWholeCode = 2;
inline constexpr int kQuarterCode = 4;
// The last code files may hold.
inline constexpr int kLastValueCode = 10;
