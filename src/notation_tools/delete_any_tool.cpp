// Delete Any: whatever record lies under the point goes, whatever the tool:
// a line symbol or pedal line with its whole group, a mark, chord diagram,
// text or arpeggio through its own cursor, anything else through the stave's
// generic deletion.

#include "editops/stave_walks.h"
#include "store/midi_link.h"
#include "store/obj_cursor.h"
#include "store/records/chord_records.h"
#include "store/score_header.h"
#include "store/symbol_group.h"
#include "store/tagged_cursors.h"
#include "store/text_cursor.h"
#include "store/vov_object.h"
#include "notation_tools/sign_tool_support.h"
#include "notation_tools/tool_dispatch.h"
#include "notation_tools/tool_edit.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <string>

namespace
{

bool isTag(const std::string& tag, const char* other)
{
    return tag == other;
}

// The record's measure MIDI after one of its kind went.
void refreshMeasureOf(CScore& score, int offset)
{
    // The link may be null, and then nothing is refreshed. The offset is passed on negated, as it
    // was before the deletion.
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(score.GetContext(), 0, -offset);
}

int deleteArpeggio(CScore& score, int offset)
{
    const auto* record =
        reinterpret_cast<const ArpeggioRecord*>(CObjCursor(&score, 0, offset).GetObject());
    // An arpeggio whose first and last stave differ, say 0 and 1, needs a system edit and goes
    // with its partner, giving 3; with 1 and 1 a stave edit is enough, giving 2.
    const bool twoStaves = record->m_bFirstStave != record->m_bLastStave;
    CUndoableEdit edit(score, twoStaves ? sign_tools::kSystemEdit : tool_edit::kStaveEdit);
    CArpeggioCursor arpeggio(&score, 0, offset);
    const bool deleted = twoStaves ? arpeggio.DeleteWithPartner() : arpeggio.Delete();
    if (!deleted) {
        edit.Cancel();
        return 0;
    }
    return twoStaves ? 3 : 2;
}

// Expects a tag that DeleteAnyAt has already let through, so whatever is neither group nor single
// here is "text".
int deleteOwnKind(CScore& score, const std::string& tag, int offset, int x, int y)
{
    const bool group = LineSymbolTable.FindByTag(tag.c_str(), -1) >= 0 || isTag(tag, "pedd");
    const bool single = MarkTable.FindByTag(tag.c_str(), -1) >= 0 || isTag(tag, "guch");
    CUndoableEdit edit(score, tool_edit::kStaveEdit);
    bool deleted = false;
    if (group) {
        CSymbolGroup members(&score, 0, offset, TagValue(tag.c_str()));
        // A group without members counts as a failure, and Clear is then not called.
        deleted = members.GetCount() > 0 && members.Clear();
    } else if (single) {
        deleted = CObjCursor(&score, 0, offset).Discard() != 0;
    } else {
        // Text is looked up by the clicked point, not by the record's offset.
        deleted = CTextCursor(&score, 0, -1).DeleteTextAt(x, y) != 0;
    }
    // The edit is already open at this point, so a failed deletion has to cancel it before
    // returning 0.
    if (!deleted) {
        edit.Cancel();
        return 0;
    }
    refreshMeasureOf(score, offset);
    return 2;
}

} // namespace

// Returns 0 when nothing was hit or deleted, otherwise 2, 3 or 4 according to the path taken.
int DeleteAnyAt(CScore& score, int x, int y)
{
    ScoreContext* context = score.GetContext();
    const SPoint at = CObjCursor(&score, 0, -1).PageToStave(x, y);
    const std::uint8_t* record = FindObjectAtPoint(context, 0, at);
    if (record == nullptr)
        return 0;
    // The offset comes from cursor 0, so it must be read after the search and before a deletion.
    const int offset = score.GetObjectOffset(0);
    // The four tag bytes are copied into a string because the table lookups take terminated text.
    const std::string tag(reinterpret_cast<const char*>(record), 4);
    int result = 0;
    if (isTag(tag, "arpg")) {
        result = deleteArpeggio(score, offset);
    } else if (LineSymbolTable.FindByTag(tag.c_str(), -1) >= 0 || isTag(tag, "pedd") ||
               MarkTable.FindByTag(tag.c_str(), -1) >= 0 || isTag(tag, "guch") ||
               isTag(tag, "text")) {
        result = deleteOwnKind(score, tag, offset, x, y);
    } else {
        const CCurrentScoreScope current(score.GetHeader());
        // Takes the page point, not the stave point used for the search; a result of 0 still
        // counts as deleted.
        result = DeleteObjectAtPoint(GetObjectType(record), {x, y}) >= 0 ? 4 : 0;
    }
    if (result != 0)
        score.SetControllerPosition(0);
    return result;
}
