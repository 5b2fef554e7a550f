#pragma once
// The mouse cursor that belongs to the edit mode and the current tool, chosen
// as an id: a tool's own cursor is the tool id with a fixed offset for the
// mode and the note's beam or stem; the program's own cursors have ids of
// their own. Qt-free; the palettes library draws a cursor for every id this
// can give.

#include <cstdint>

// The program's own cursors.
namespace cursor_id
{
inline constexpr int kNone = 0;
inline constexpr int kPasteArmed = 165;
inline constexpr int kEditShape = 212;
inline constexpr int kHandOpen = 305;
inline constexpr int kHandClosed = 306;
inline constexpr int kSelect = 19353;
inline constexpr int kDeleteAny = 20602;
inline constexpr int kZoom = 20603;
inline constexpr int kEditShapeKeys = 20604;
inline constexpr int kHiddenSymbols = 20607;
} // namespace cursor_id

// The offsets a tool's cursor id takes.
namespace cursor_offset
{
inline constexpr int kLetter = 26;
inline constexpr int kChange = 256;
inline constexpr int kDeleteGroup = 512;
inline constexpr int kRightBeam = 768;
inline constexpr int kMiddleBeam = 832;
inline constexpr int kLeftBeam = 896;
inline constexpr int kStemDown = 2048;
} // namespace cursor_offset

// What the cursor choice reads besides the tool.
struct ToolCursorInput {
    std::uint32_t dwModeWord = 0;
    int nTool = 0;
    // The low byte: a mouse button is held (the closed hand).
    int nPressed = 0;
    // Which beam modifier is checked, as its tool id (16410..16412), or 0.
    int nBeam = 0;
    // View > Rehearsal Marks > Letters.
    bool bRehearsalLetters = false;
};

struct ToolCursorChoice {
    // The cursor id; kNone for the system's arrow.
    int nId = cursor_id::kNone;
    // The arrow or the zoom cursor: a standard cursor rather than a tool's
    // (bit 0x4 of the mode word).
    bool bStandard = false;
};

// The cursor for the mode and the tool, by the first rule that applies.
ToolCursorChoice ChooseToolCursor(const ToolCursorInput& input);

// Calls `visit` once for every tool cursor id the choice can give, with one
// input that gives it (the program's own cursors are not visited).
void ForEachToolCursor(void (*visit)(void* context, int id, const ToolCursorInput& input),
                       void* context);
// The program's own cursor ids.
inline constexpr int kProgramCursorIds[] = {
    cursor_id::kPasteArmed, cursor_id::kEditShape,  cursor_id::kHandOpen,
    cursor_id::kHandClosed, cursor_id::kSelect,     cursor_id::kDeleteAny,
    cursor_id::kZoom,       cursor_id::kEditShapeKeys, cursor_id::kHiddenSymbols};
