#pragma once
// Whole systems pasted from the score clipboard into a working copy of a
// score: the block's staff types, instrument templates and parts merged into
// the copy's, then each system and its staves inserted next to cursor 0's
// system, above it when the anchor lies in its upper half.

#include "editops/score_clipboard_walker.h"
#include "editops/score_paste_header.h"
#include "store/score_tree.h"
#include "store/srect.h"

// Results of PasteSystems.
inline constexpr int kSystemsPasted = 1;
inline constexpr int kMastersDiffer = 0;
inline constexpr int kSystemsRefused = -1;

// With several score parts the block's parts must be those of cursor 0's
// score part (same count, names and abbreviations), else kMastersDiffer and
// nothing changes. Otherwise the systems go in with their staves whole
// (marks cleared, lyrics dropped unless the option keeps them, text styles
// mapped) and their staff tables renumbered: kSystemsPasted, or
// kSystemsRefused when a system or stave could not be inserted. Cursor 0
// must be on a stave of the working copy; it ends on the last new system.
int PasteSystems(ScoreHeader* header, ScoreContext* working, const std::uint8_t* block,
                 const ScoreClipboardLayout& layout, const ClipboardStyles& styles,
                 SPoint anchor);
