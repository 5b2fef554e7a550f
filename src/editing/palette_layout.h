#pragma once
// The floating palettes' layout as rectangle maths, free of windows: the
// packed word of each bar, the default layout (RCDATA 301), its move into
// the work area, the cascade of a palette opened where another lies, and the
// clamping of a frame into the work area.
//
// Packed word, one per bar:
//   bits 0..11   x of the floating frame's top-left (screen pixels)
//   bits 12..23  y
//   bits 24..30  number of button columns
//   bit 31       visible

#include "platform/rect.h"

#include <array>
#include <cstdint>
#include <span>

inline constexpr int kPaletteBarCount = 11;
inline constexpr int kFirstPaletteId = 16384;
// The Reserved bar, which Show All leaves alone.
inline constexpr int kReservedPalette = 10;

inline constexpr std::uint32_t kPaletteVisibleBit = 0x80000000u;

using PackedPaletteLayout = std::array<std::uint32_t, kPaletteBarCount>;

struct PalettePlace {
    int x = 0;
    int y = 0;
    int nColumns = 0;
    bool bVisible = false;
};

// x and y are cut to 12 bits (negative values count as 0), the columns to 7.
std::uint32_t PackPalettePlace(const PalettePlace& place);
PalettePlace UnpackPalettePlace(std::uint32_t word);

// The built-in default layout: 44 bytes, one little-endian word a bar.
PackedPaletteLayout DefaultPaletteLayout();
// Reads a 44-byte block over `layout`; a shorter block leaves the rest.
void ReadPaletteLayoutBytes(std::span<const std::uint8_t> bytes, PackedPaletteLayout& layout);
std::array<std::uint8_t, 4 * kPaletteBarCount> PaletteLayoutBytes(const PackedPaletteLayout& layout);

// Moves every x and y by the work area's left and top, each field wrapping
// in its 12 bits.
PackedPaletteLayout OffsetLayout(const PackedPaletteLayout& layout, int workLeft, int workTop);

// Where a palette opens at its own place `own`: moved 16 pixels right and
// down while another open palette's frame has exactly that top-left.
SPoint CascadePlace(SPoint own, std::span<const SPoint> openFrames);

// The top-left that keeps `frame` inside `work`: x into [left, right -
// width], y into [top, bottom - height / 2] (a palette may hang half below
// the bottom).
SPoint ClampIntoWorkArea(const LRect& frame, const LRect& work);
