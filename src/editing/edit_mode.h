#pragma once
// The edit-mode word of the editor state: the mode in which the mouse edits
// the score, and a few option bits. One word for the process, as there is
// one editor: the word of `TheEditorState()` (editor_state.h).

#include <cstdint>

// Stem direction of notes about to be inserted.
inline constexpr std::uint32_t kModeStemBits = 0x3;
// The cursor shown is a standard one (arrow, zoom), not a tool's.
inline constexpr std::uint32_t kModeStandardCursor = 0x4;
// The keyboard's sub-mode of Edit Shape.
inline constexpr std::uint32_t kModeEditShapeKeys = 0x8;
inline constexpr std::uint32_t kModeInsert = 0x10;
inline constexpr std::uint32_t kModeChange = 0x20;
inline constexpr std::uint32_t kModeDeleteGroup = 0x40;
inline constexpr std::uint32_t kModeDeleteAny = 0x80;
inline constexpr std::uint32_t kModeSelect = 0x100;
inline constexpr std::uint32_t kModeVoice = 0x400;
inline constexpr std::uint32_t kModeZoom = 0x800;
// Paste or paste-replace at the next click.
inline constexpr std::uint32_t kModePaste = 0x1000;
inline constexpr std::uint32_t kModePasteReplace = 0x2000;
// The remembered tools are being restored: no tool dialog is shown.
inline constexpr std::uint32_t kModeRestoringTools = 0x4000;
inline constexpr std::uint32_t kModeEditShape = 0x8000;
// Hidden-symbol editing: what a tool inserts is hidden at once.
inline constexpr std::uint32_t kModeHiddenEdit = 0x10000;
// Open the palettes at start-up (View > Open at Startup).
inline constexpr std::uint32_t kModeOpenPalettes = 0x20000;
inline constexpr std::uint32_t kModeProperties = 0x100000;
inline constexpr std::uint32_t kModeHand = 0x200000;
// The bits that make up the edit mode; selecting a mode clears them all.
inline constexpr std::uint32_t kModeMask = 0x30bff8;

std::uint32_t EditModeWord();
void SetEditModeWord(std::uint32_t word);
