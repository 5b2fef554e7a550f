#pragma once
// The zoom steps of the score view: twelve percents from 8 to 400, chosen
// by index (the commands 270..281 in order), and the ratio a view draws
// with at each of them.

#include "geometry/scale_ratio.h"

#include <array>

inline constexpr std::array<int, 12> g_zoomTable = {8, 10, 12, 14, 16, 20, 25, 33, 50, 100, 200, 400};
inline constexpr int kZoomCommandFirst = 270;
// Index 6, 25 %: where views start until a zoom was chosen.
inline constexpr int kDefaultZoomIndex = 6;

// The index held to 0..11.
int ClampZoomIndex(int index);
// {max(percent, 1), 100} for the clamped index.
CScaleRatio ZoomRatio(int index);
