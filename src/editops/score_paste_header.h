#pragma once
// The first steps of a paste from the score clipboard: the block's text
// styles read into the paste's own table and merged into the target score's,
// the width of its staff content measured, and the room under it cleared for
// Paste Replace. The block has been checked whole by WalkScoreClipboard.

#include "editops/score_clipboard_walker.h"
#include "store/score_tree.h"
#include "store/text_styles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The styles of one paste: the block's table and, for each of its entries,
// the target score's index (-1: none). Owned by the paste; nothing of it
// outlives it.
struct ClipboardStyles {
    CTextStyleTable m_Table;
    std::vector<int> m_aMap;

    // The target index of a clipboard style; 0 (the default style) when it
    // has none.
    int Map(int index) const;
};

// Reads the block's styles into `styles` and, with a `target` table, merges
// the used ones into it: a used style equal to an entry of the target (name,
// font, colour and flags without the used bit) maps to the first such entry;
// otherwise it is appended and maps to its new index. Styles without the used
// bit get no entry. The kind byte of the first content block, with
// `position` just after it; 0 when the block is too short for its styles.
int ParseClipboardHeader(CTextStyleTable* target, const std::uint8_t* block, std::size_t size,
                         ClipboardStyles& styles, std::size_t& position);

// The staff-content blocks of a walked block: how many, and the largest box
// right edge of their records (parts that lie inside their owners left out).
struct StaffContentExtent {
    int m_nCount = 0;
    int m_nWidth = 0;
};
StaffContentExtent MeasureStaffContent(const ScoreClipboardLayout& layout,
                                       const std::uint8_t* block);

// For `staves` staves from cursor 0's on (fewer at the end of the system),
// deletes every record other than "bea~", "not~" and "tup~" whose box meets
// the stave x range [x - stave left, x - stave left + width] (both ends
// included; `x` a page x), with the automatic MIDI refresh off. `rests` is
// set when a whole-measure rest went. Cursor 0 is on its stave again after.
// True when anything was deleted.
bool ClearUnderPaste(ScoreContext* context, int staves, int x, int width, bool& rests);
