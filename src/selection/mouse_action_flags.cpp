/*
 * Turns the edit mode and the current tool into the set of mouse-action bits for a press. Modes
 * are tested before tools, so a selecting mode decides the gesture whatever tool is current.
 */
#include "selection/mouse_action_flags.h"

#include "vovdoc/kind_tables.h"

namespace
{

constexpr std::uint32_t kModeMask = 0x30bff8;
constexpr std::uint32_t kVoiceMode = 0x400;
constexpr std::uint32_t kDeleteByGroup = 0x40;
constexpr std::uint32_t kSelectMode = 0x100;
constexpr std::uint32_t kRectMode = 0x200;
constexpr std::uint32_t kInsertMode = 0x10;

constexpr int kTrillTool = 16440;
constexpr int kLegatoTool = 16436;
constexpr int kArpeggioTool = 16556;

// Tools accepted here get a live selection while dragging that is cleared again at release.
bool spansChords(int tool)
{
    return (tool >= 16498 && tool <= 16503) || tool == 16561 || tool == kLegatoTool ||
           tool == kArpeggioTool || tool == 16504 || tool == 16505 ||
           LineSymbolTable.FindByCode(tool) >= 0;
}

} // namespace

int GetMouseActionFlags(int tool, std::uint32_t modeWord, bool rightButton)
{
    // Masking comes first because the next two tests need exact equality: 0x401 still counts as
    // voice mode, but 0x410 does not.
    const std::uint32_t m = modeWord & kModeMask;
    if (m == kVoiceMode)
        return kMouseSetVoice;
    if (m == kDeleteByGroup)
        return 0;
    if ((m & kSelectMode) != 0)
        return rightButton ? kMouseTrackRect | kMouseKeepRect : kMouseTrackRect | kMouseLiveSelect;
    if ((m & kRectMode) != 0)
        return kMouseTrackRect | kMouseKeepRect;
    // This test must precede the general trill case below, which would start a rectangle in insert
    // mode too.
    if (tool == kTrillTool && (m & kInsertMode) != 0)
        return 0;
    if (tool == kTrillTool || tool == 16534 || tool == 16535)
        return kMouseTrackRect | kMouseApplyTool;
    if (spansChords(tool))
        return kMouseTrackRect | kMouseLiveSelect | kMouseClearAtEnd | kMouseApplyTool;
    return 0;
}
