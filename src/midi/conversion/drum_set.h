#pragma once
// The drum set of percussion staves: the MIDI key of each staff position
// 120..144, as the program's "DrumSet" block stores it. The program
// installs the reader of its block; a block whose first byte is 0xFF, or no
// reader, gives the default set.

#include "platform/service_slot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

inline constexpr int kDrumSetEntries = 25;
inline constexpr int kFirstDrumPosition = 120;
inline constexpr std::uint8_t kDefaultDrumSetMark = 0xFF; // first byte: use the default set

// The default set, position 120 first.
inline constexpr std::array<std::uint8_t, kDrumSetEntries> kDefaultDrumSet = {
    36, 61, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49,
    51, 53, 74, 54, 55, 56, 76, 57, 75, 59, 79, 81};

// Fills a DrumSet block with the default set (the settings loader's hook).
void FillDefaultDrumSet(std::span<std::uint8_t, kDrumSetEntries> block);

// The reader of the program's DrumSet block; an empty one removes it. Set
// returns the reader it replaces.
using DrumSetReader = std::function<std::span<const std::uint8_t, kDrumSetEntries>()>;
DrumSetReader SetDrumSetReader(DrumSetReader reader);
platform::CServiceSlot<DrumSetReader>& DrumSetReaderSlot();

// The key of a percussion staff position: its entry of the drum set for
// positions 120..144, else 0.
int DrumKeyOfPosition(int position);
