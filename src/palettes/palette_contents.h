#pragma once
// The buttons of the eleven palettes, in their order on each bar: tool ids,
// 32957 for Edit Shape on Text and Tools and 16399 for Articulations' button
// that is no tool.

#include <span>

inline constexpr int kEditShapeCommand = 32957;
inline constexpr int kNoToolButton = 16399;
// The palette that shows the rehearsal marks.
inline constexpr int kTextAndToolsPalette = 9;

// The buttons of palette `index` (0..10); the caller guarantees the range.
std::span<const int> PaletteButtons(int index);
