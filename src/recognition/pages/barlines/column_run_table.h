#pragma once
// ColumnRunTable: the column runs a barline scan finds (FindColumnRuns).
//
// 200 signed 16-bit fields: field 0 holds twice the number of runs n, field
// 1 holds 0, run k (1..n) is (x, width) at fields 2k and 2k + 1. Valid until
// the page's next scan; the verifiers read a run's neighbours from it.

#include <cstdint>

inline constexpr int kColumnRunFields = 200;
inline constexpr int kMaxColumnRuns = 99;

struct ColumnRunTable {
    std::int16_t fields[kColumnRunFields];
    int Count() const { return fields[0] / 2; }
    int X(int k) const { return fields[2 * k]; }
    int Width(int k) const { return fields[2 * k + 1]; }
};
