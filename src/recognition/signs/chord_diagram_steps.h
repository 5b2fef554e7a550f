#pragma once
// The steps of reading one chord diagram grid, shared by the reader's
// files.

#include "recognition/signs/chord_diagrams.h"

#include <cstdint>
#include <span>
#include <vector>

// The fret lines of `grid` from their row projection (into `profile`), at
// most 18, thinned to their strongest rows; `j` is a quarter of the stave's
// height.
std::vector<GridLine> FindFretLines(const CRecognitionPage& page, const SRect& grid, int j,
                                    std::span<std::int16_t> profile);

// The string lines of `grid`: runs of columns with ink over at least five
// eighths of its height, at most 18.
std::vector<GridLine> FindStringLines(const CRecognitionPage& page, const SRect& grid,
                                      std::span<std::int16_t> profile);

// The mark word of each string: the fret space of its widest finger dot
// (| 0x10), 0x10 for a mark above the top fret line, 0 else; `top` rises to
// the highest mark. `gap` is the typical string gap.
std::vector<std::uint16_t> ReadStringMarks(const CRecognitionPage& page, const std::vector<GridLine>& strings,
                                           const std::vector<GridLine>& frets, int gap, int& top);

// The mark word bits.
inline constexpr std::uint16_t kStringMarked = 0x10;
inline constexpr std::uint16_t kBarreStart = 0x80;
inline constexpr int kBarreEndShift = 12;
