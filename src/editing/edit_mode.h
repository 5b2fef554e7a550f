#pragma once
// The edit-mode word of the editor state: the mode in which the mouse edits
// the score. One word for the process, as there is one editor.

#include <cstdint>

inline constexpr std::uint32_t kModeInsert = 0x10;
inline constexpr std::uint32_t kModeChange = 0x20;
inline constexpr std::uint32_t kModeDeleteGroup = 0x40;
inline constexpr std::uint32_t kModeDeleteAny = 0x80;
inline constexpr std::uint32_t kModeSelect = 0x100;
inline constexpr std::uint32_t kModeZoom = 0x800;
inline constexpr std::uint32_t kModeEditShape = 0x8000;
inline constexpr std::uint32_t kModeProperties = 0x100000;
inline constexpr std::uint32_t kModeHand = 0x200000;

std::uint32_t EditModeWord();
void SetEditModeWord(std::uint32_t word);
