#pragma once
// The ranges of the three tools' parameters. A multiple-measure rest keeps
// its count in seven bits, and a time signature's or rhythmic group's parts
// are divisors, so values outside the ranges are refused when a dialog
// closes rather than stored.

#include "editing/editor_state.h"

inline constexpr int kMaxMeasureCount = 127;
inline constexpr int kMaxSignaturePart = 64;

// The first value of the tool's dialog outside its range, as the index of
// the dialog's field (0 or 1); -1 when all lie within 1..127 (measure count)
// or 1..64 (the others). A tool without a dialog gives -1.
int FirstBadToolParameter(int tool, const ToolParameters& values);
