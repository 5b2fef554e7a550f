// Accidentals of single note heads.

#include "editops/note_marks.h"

#include "editops/chord_lookup.h"
#include "editops/stem_heads.h"
#include "store/midi_link.h"
#include "store/note_heads.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"

namespace
{

void refreshMeasure(ScoreContext* context, int offset)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, 0, offset);
}

} // namespace

// The hit test gets the page point itself and works on the stem that FindChordAtPoint found. The
// whole accidental byte is replaced by the low byte of `value`, so an earlier sign and its
// parentheses bit do not survive.
int SetNoteMarkAt(ScoreContext* context, SPoint page, int kind, int value)
{
    if (kind != NMK_ACCIDENTAL)
        return 0;
    IScoreHost* host = FindScoreHostOfContext(context);
    if (host == nullptr || GetStaveRect(context, 0) == nullptr)
        return -1;
    const int stem = FindChordAtPoint(context, 0, page);
    if (stem < 0)
        return -1;
    const int note = CStemCursor(host, 0, stem).HitTestNoteAt(page.x, page.y);
    if (note < 0)
        return -1;
    NoteView(GetObjectStream(context, 0) + note).m_bAccidental = static_cast<std::uint8_t>(value);
    refreshMeasure(context, stem);
    return 1;
}

int ClearNoteMarkAt(ScoreContext* context, SPoint page, int kind)
{
    if (kind != NMK_ACCIDENTAL)
        return 0;
    const SRect* rect = GetStaveRect(context, 0);
    if (rect == nullptr)
        return -1;
    const int stem = FindChordAtPoint(context, 0, page);
    if (stem < 0)
        return -1;
    // FindStemOfNoteAt measures from the stave's own corner, so the page point is moved there
    // first: with the stave at left 50, page x 120 becomes 70.
    const SPoint point{static_cast<std::int16_t>(page.x - rect->left),
                       static_cast<std::int16_t>(page.y - rect->top)};
    const int note = FindStemOfNoteAt(context, 0, point);
    if (note < 0)
        return -1;
    NoteView(GetObjectStream(context, 0) + note).m_bAccidental = 0;
    refreshMeasure(context, stem);
    return 1;
}

int FindStemOfNoteAt(ScoreContext* context, int cursor, SPoint point)
{
    SelectedStave s;
    if (!s.Open(context, cursor))
        return -1;
    // The stem comes from the cursor's slot, not from the point, so the cursor must already be at
    // the wanted stem; a slot at any other record gives -1.
    const int stem = s.Slot().m_nStem;
    if (!s.Is(stem, "stem"))
        return -1;
    const std::uint8_t* record = s.RecordAt(stem);
    const bool up = (StemView(record).m_bShape & kStemUp) != 0;
    // With a stem at x 100 in a stave 40 high, an up stem splits at 110 and a down stem at 100, so
    // a point at 105 is left of the first and right of the second.
    const int split = GetObjectX(record) + (up ? s.Height() / 4 : 0);
    const std::uint8_t side = point.x < split ? kHeadLeftOfStem : kHeadRightOfStem;
    const int position = StaffPositionAt(context, cursor, point);
    for (const int head : StemHeadOffsets(s, stem)) {
        const std::uint8_t* note = s.RecordAt(head);
        if (NoteView(note).m_bPosition == position && (NoteView(note).m_bPlacement & 0xC0) == side)
            return head;
    }
    return -1;
}
