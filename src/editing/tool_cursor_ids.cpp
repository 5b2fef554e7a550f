/*
 * Turns a mode word and a tool into a cursor id, using nothing but the input it is given.
 * ChooseToolCursor tests the mode bits in a fixed priority and calls toolCursorId only when none
 * of them claims the cursor. ForEachToolCursor runs combinations of tool, mode, beam and letters
 * through that same choice, so the listed ids follow any change to the rules.
 */
#include "editing/tool_cursor_ids.h"

#include "editing/edit_mode.h"
#include "editing/tool_table.h"

namespace
{

constexpr std::uint32_t kStemDownBit = 0x2;
constexpr std::uint32_t kPasteBits = 0x3000;
constexpr std::uint32_t kSelectBits = kModeSelect | 0x200;
constexpr std::uint32_t kArrowModes = kModeProperties | kModeVoice;

// A tool's own cursor: the tool id moved by the mode and the note's stem and
// beam, and rehearsal numbers turned into letters.
int toolCursorId(const ToolCursorInput& input)
{
    const std::uint32_t word = input.dwModeWord;
    const int tool = input.nTool;
    int id = tool;
    // Lyric in insert mode shares the change form: 16530 + 256 = 16786.
    if ((word & kModeChange) != 0 || (tool == tool_id::kLyric && (word & kModeInsert) != 0))
        id += cursor_offset::kChange;
    else if ((word & kModeDeleteGroup) != 0)
        id += cursor_offset::kDeleteGroup;
    if (InToolRange(tool, tool_id::kNoteHalf, tool_id::kNote128th) && (word & kModeInsert) != 0 &&
        (word & kStemDownBit) != 0)
        id += cursor_offset::kStemDown;
    // The range tests use the plain tool, not the moved id, so offsets add up: an inserted eighth
    // with stem down and right beam gives 16404 + 2048 + 768 = 19220.
    if (InToolRange(tool, tool_id::kNoteEighth, tool_id::kNote128th)) {
        if (input.nBeam == tool_id::kRightBeam)
            id += cursor_offset::kRightBeam;
        else if (input.nBeam == tool_id::kMiddleBeam)
            id += cursor_offset::kMiddleBeam;
        else if (input.nBeam == tool_id::kLeftBeam)
            id += cursor_offset::kLeftBeam;
    }
    if (input.bRehearsalLetters) {
        // The id may already carry a mode offset, so each range is moved by the same base. Number
        // 1 in change mode is 16792, matches at base 256 and becomes 16818.
        for (const int base : {0, cursor_offset::kChange, cursor_offset::kDeleteGroup}) {
            if (InToolRange(id, tool_id::kRehearsal1 + base, tool_id::kRehearsal10 + base)) {
                id += cursor_offset::kLetter;
                break;
            }
        }
    }
    return id;
}

} // namespace

ToolCursorChoice ChooseToolCursor(const ToolCursorInput& input)
{
    const std::uint32_t word = input.dwModeWord;
    ToolCursorChoice choice;
    // Kept when no later rule gives a cursor.
    if ((word & kModeHiddenEdit) != 0 && input.nTool == 0)
        choice.nId = cursor_id::kHiddenSymbols;

    // The order is the priority: when several bits are set, the first match decides and the tool
    // is not looked at.
    if ((word & kModeEditShapeKeys) != 0) {
        choice.nId = cursor_id::kEditShapeKeys;
    } else if ((word & kModeZoom) != 0) {
        choice.nId = cursor_id::kZoom;
        choice.bStandard = true;
    } else if ((word & kPasteBits) != 0) {
        choice.nId = cursor_id::kPasteArmed;
    } else if ((word & kSelectBits) != 0) {
        choice.nId = cursor_id::kSelect;
    } else if ((word & kModeDeleteAny) != 0) {
        choice.nId = cursor_id::kDeleteAny;
    } else if ((word & kArrowModes) != 0) {
        // Assigning kNone also drops a hidden-symbols cursor chosen above.
        choice.nId = cursor_id::kNone;
    } else if ((word & kModeHand) != 0) {
        choice.nId = (input.nPressed & 0xff) != 0 ? cursor_id::kHandClosed : cursor_id::kHandOpen;
    } else if ((word & kModeEditShape) != 0) {
        choice.nId = cursor_id::kEditShape;
    } else if (input.nTool != 0) {
        choice.nId = toolCursorId(input);
    }
    // This covers both the arrow modes and the case where no rule matched and no tool is set.
    if (choice.nId == cursor_id::kNone)
        choice.bStandard = true;
    return choice;
}

void ForEachToolCursor(void (*visit)(void* context, int id, const ToolCursorInput& input),
                       void* context)
{
    // kStemDownBit is paired with kModeInsert alone because toolCursorId reads it only in that
    // mode.
    constexpr std::uint32_t kModes[] = {kModeInsert, kModeInsert | kStemDownBit, kModeChange,
                                        kModeDeleteGroup};
    constexpr int kBeams[] = {0, tool_id::kRightBeam, tool_id::kMiddleBeam, tool_id::kLeftBeam};
    for (int tool = kFirstTool; tool <= kLastTool; ++tool) {
        for (const std::uint32_t mode : kModes) {
            for (const int beam : kBeams) {
                for (const bool letters : {false, true}) {
                    const ToolCursorInput input{mode, tool, 0, beam, letters};
                    // Tools unaffected by beam or letters send the same id here several times, so
                    // the visitor must accept repeats.
                    visit(context, ChooseToolCursor(input).nId, input);
                }
            }
        }
    }
}
