#include "layout/ending_tool.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "layout/beam_lines.h"
#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "platform/message_box.h"
#include "store/midi_link.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

namespace
{

constexpr int kLastBarlineMessage = 134;
constexpr int kSystemEdit = 128;
constexpr int kChangedView = 4;
constexpr std::uint8_t kStartBits = 0x0F;
constexpr std::uint8_t kEndBits = 0xF0;

// The barline the click names: by its volta number's square on the page, or
// by its box in cursor 0's stave. Its offset in cursor 0's stave, -1 none.
int findBarline(IScoreHost& score, SPoint page)
{
    const int found = FindEndingBarlineAt(score, page);
    if (found != 0) {
        ScoreContext* context = score.GetContext();
        if (SelectSystem(context, 0, found >> 16) != 0 && SelectStave(context, 0, 0) != 0)
            return found & 0xFFFF;
        return -1;
    }
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const SPoint point = {page.x - metrics.m_nOrgX, page.y - metrics.m_nOrgY};
    int barline = -1;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
        if (IsTag(record, "barl") && box.Contains(point.x, point.y)) {
            barline = at;
            return false;
        }
        return true;
    });
    return barline;
}

// Sets the barline's ending bits and count; the endings renumbered and the
// barline's type made to follow. False when the store refused.
bool applyEnding(IScoreHost& score, int bar, int ending, int count)
{
    if (SetBarlineEnding(score, bar, ending, count) < 0)
        return false;
    RenumberEndings(score);
    SetRepeatBarline(score, bar, ending);
    return true;
}

} // namespace

int ToolEnding(IScoreHost& score, int tool, SPoint page, IRepeatsQuestion& repeats)
{
    const std::uint8_t mask = tool == kEndingStartTool ? kStartBits : kEndBits;
    const int barline = findBarline(score, page);
    const std::uint8_t* record = StaveBytes(score, 0, barline);
    if (record == nullptr || !IsTag(record, "barl"))
        return 0;
    // The key the barlines of one system column share, by which the barline
    // operations find them in every stave: taken as it is, for the column of
    // a barline at the row's start lies left of the stave's origin.
    const int bar = BarlineView(record).m_nX;
    const std::uint8_t ending = BarlineView(record).m_bRepeats;
    const int present =
        BarlineView(record).m_bRepeatValue > 0 ? BarlineView(record).m_bRepeatValue : 1;
    const std::uint32_t mode = EditModeWord();

    int result = 0;
    CUndoableEdit edit(score, kSystemEdit);
    if ((mode & kModeDeleteGroup) != 0) {
        if (applyEnding(score, bar, ending & ~mask, 0))
            result = kChangedView;
    } else if ((mode & (kModeInsert | kModeChange)) != 0) {
        const CStaffMetrics metrics = StaveMetrics(score, 0);
        const int right = reinterpret_cast<const VovObject*>(record)->m_rcBox.right;
        if (mask == kStartBits && right >= metrics.m_nWidth - metrics.m_nHeight) {
            platform::ShowMessage(kLastBarlineMessage, 0, platform::MsgButtons::Ok,
                                  platform::MsgIcon::Warning);
            edit.Cancel();
            return 0;
        }
        int count = present;
        if (mask == kStartBits && !repeats.AskRepeats(count)) {
            edit.Cancel();
            return 0;
        }
        if (applyEnding(score, bar, ending | mask, count)) {
            PlaceBarline(score, barline);
            result = kChangedView;
            if ((ending & mask) == 0)
                TheEditorState().SelectTool(mask == kStartBits ? kEndingEndTool : kEndingStartTool);
        }
    }
    if (result == 0) {
        edit.Cancel();
        return 0;
    }
    if (IMidiLink* link = GetMidiLink())
        link->RebuildBarMap(score.GetHeader(), score.GetContext());
    return result;
}
