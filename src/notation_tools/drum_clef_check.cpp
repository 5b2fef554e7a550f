// The percussion clef's rule: it lives only near the start of its part's
// first stave, since a part's drum channel is chosen once for the whole
// part.

#include "editing/edit_mode.h"
#include "editops/clef_edits.h"
#include "editops/signature_places.h"
#include "store/obj_cursor.h"
#include "store/vov_object.h"
#include "notation_tools/sign_tool_support.h"
#include "notation_tools/tool_dispatch.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kClefCodeByte = 16;
constexpr int kClefCodeMask = 0x7f;
// How far right of the stave's left edge a percussion clef may go, at most.
constexpr int kDrumClefReach = 100;
// The cursor walked over the earlier systems.
constexpr int kWalkCursor = 3;

// The code of the clef under the page point in cursor 0's stave; -1 none.
int clefCodeAt(CScore& score, SPoint page)
{
    CObjCursor found(&score, 0, -1);
    const SPoint at = found.PageToStave(page.x, page.y);
    const int offset = found.FindAt(at.x, at.y, TagValue("clef"));
    if (offset < 0)
        return -1;
    return CObjCursor(&score, 0, offset).GetObject()[kClefCodeByte] & kClefCodeMask;
}

// Whether a system before cursor 0's, in its score part, holds a stave of
// the part.
bool partInEarlierSystem(CScore& score, int part)
{
    const int page = score.GetPageIndex(0);
    const int system = score.GetSystemIndex(0);
    const CCursorGuard guard(&score, kWalkCursor, false);
    if (score.SelectScorePart(kWalkCursor, score.GetScorePartIndex(0)) == 0)
        return false;
    for (int p = 0; p <= page; ++p) {
        if (score.SelectPage(kWalkCursor, p) == 0)
            return false;
        const int systems = p < page ? score.GetSystemCount(kWalkCursor) : system;
        for (int s = 0; s < systems; ++s) {
            if (score.SelectSystem(kWalkCursor, s) == 0)
                break;
            if (score.FindStaffEntryOfPart(kWalkCursor, part) >= 0)
                return true;
        }
    }
    return false;
}

} // namespace

int CheckDrumClef(CScore& score, std::uint32_t mode, int code, SPoint page, int& drum,
                  const ToolViewExtras& extras)
{
    drum = 0;
    const bool insert = mode == kModeInsert;
    if (insert || mode == kModeChange) {
        if (code == kPercussionClef)
            drum = 1;
    }
    if (mode == kModeChange || mode == kModeDeleteGroup) {
        if (clefCodeAt(score, page) == kPercussionClef)
            drum = -1;
    }
    if (drum == 0)
        return 1;

    bool allowed = false;
    const int part = sign_tools::PartOfCursor0(score);
    if (part != 0 && !partInEarlierSystem(score, part)) {
        allowed = true;
        if (insert) {
            const int reach =
                std::min(2 * SelectedStaveHeight(score.GetContext()), kDrumClefReach);
            const int x = StaveRelative(score.GetContext(), page).x;
            allowed = std::abs(x) <= reach;
        }
    }
    if (allowed)
        return 1;
    if (extras.pfnDrumClefNotice != nullptr)
        extras.pfnDrumClefNotice();
    drum = 0;
    return 0;
}
