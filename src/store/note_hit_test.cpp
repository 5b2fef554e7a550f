/*
 * Finds the note head under a page point. headAt does the search: it converts the point to stave
 * coordinates, takes the record found there, settles on a chord and tests the heads of its stems
 * against the rectangles of CNoteHeads. HitTestNoteAt also accepts clicks on ties, slurs and beams
 * and may move cursor 0 to the hit, while NoteStaffPositionAt does neither.
 */
#include "note_hit_test.h"

#include "chord_cursor.h"
#include "chord_group.h"
#include "note_heads.h"
#include "object_stream.h"
#include "records/chord_records.h"
#include "score_access.h"
#include "score_cursor.h"
#include "score_header.h"
#include "score_host.h"
#include "stem_cursor.h"
#include "store/records/record_view.h"
#include "vov_object.h"

namespace
{

// Records whose click leads to the chord they belong to.
bool leadsToChord(const std::uint8_t* record)
{
    return HasTag(record, "tieb") || HasTag(record, "tie-") || HasTag(record, "slur") ||
           HasTag(record, "slu-") || HasTag(record, "beam");
}

// Right and bottom edges are outside, so a point on an edge shared by two heads belongs to one of
// them only: a head from 10 to 20 takes 10 up to 19.
bool insideHead(const LRect& head, SPoint p)
{
    return head.left <= p.x && p.x < head.right && head.top <= p.y && p.y < head.bottom;
}

} // namespace

int HitTestNote(ScoreContext* context, int cursor, int x, int y)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    if (host == nullptr)
        return -1;
    CStemCursor stem(host, cursor, -1);
    return stem.HitTestNoteAt(x, y);
}

CStemCursor::HeadHit CStemCursor::headAt(int x, int y, bool followSpans) const
{
    if (!IsBound() || GetStave() == nullptr)
        return {};
    // Record boxes and head rectangles are stave-relative, so every later comparison uses p and
    // not x and y.
    const SPoint p = PageToStave(x, y);
    CObjCursor walker(m_pScore, m_nCursor, 0);
    const int found = walker.FindAt(p.x, p.y, 0);
    const std::uint8_t* record = StreamRecordAt(found);
    int chord = -1;
    if (IsChordRecord(record)) {
        chord = found;
    } else if (followSpans && leadsToChord(record)) {
        // The chord the record belongs to: the last one before it, where a
        // walk of the stave by chords stands when it reaches the record.
        walker.SetPos(found);
        // May find nothing, as for a tie that stands before the first chord of the stave; the null
        // record then ends the search without a hit.
        chord = walker.FindPrevChord();
        const std::uint8_t* first = StreamRecordAt(chord);
        if (first == nullptr)
            return {};
        // A span reaches over to later chords, so a point right of this chord's box is tried on
        // the next "vrte". With the right edge at 200, x = 230 moves on and x = 200 stays.
        if (p.x > reinterpret_cast<const VovObject*>(first)->m_rcBox.right) {
            walker.SetPos(chord);
            chord = walker.FindNext(ObjTag("vrte"));
        }
        const std::uint8_t* chosen = StreamRecordAt(chord);
        // A click on the middle of a slur, between the two chords, ends here: the point must lie
        // in the chosen chord's box.
        if (chosen == nullptr || !reinterpret_cast<const VovObject*>(chosen)->m_rcBox.Contains(p.x, p.y))
            return {};
    } else {
        return {};
    }

    // Grace size holds for the whole chord. It changes the glyph width and with it the stem line,
    // so a wrong value would move every rectangle off the drawn head.
    const bool grace = HasTag(StreamRecordAt(chord), "grcn");
    const CNoteHeads heads(GetContext(), m_nCursor);
    CChordCursor chords(m_pScore, m_nCursor, chord);
    // Stems and their notes are tried in walking order and the first head holding the point is
    // returned, which decides between overlapping heads.
    for (int stem = chords.NextStem(0); stem >= 0; stem = chords.NextStem(0x7FFF)) {
        CStemCursor notes(m_pScore, m_nCursor, stem);
        const std::uint8_t* record = notes.GetStem();
        // A stem without a record is passed over, and the remaining stems are still tried.
        if (record == nullptr)
            continue;
        const NoteGlyphs glyphs = heads.GlyphsOf(StemView(record).m_bValue, grace);
        // Worked out for each stem, since stems of one chord may differ in value code and so in
        // head width.
        const int x0 = CNoteHeads::StemLineX(record, heads.SizeOf(glyphs.m_nHead).cx);
        for (const std::uint8_t* note = notes.NextNote(0); note != nullptr;
             note = notes.NextNote(0x7FFF)) {
            if (insideHead(heads.HeadRect(note, x0, glyphs.m_nHead), p))
                return {chord, stem, notes.m_nNoteOffset, NoteView(note).m_bPosition};
        }
    }
    return {};
}

int CStemCursor::HitTestNoteAt(int x, int y)
{
    const HeadHit hit = headAt(x, y, true);
    if (hit.m_nNote < 0)
        return -1;
    ScoreContext* context = GetContext();
    const ScoreCursor* own = GetScoreCursor(context, m_nCursor);
    // Cursor 0 is moved only when it stands on the same stave as this cursor; otherwise it is left
    // alone and the note offset is still returned.
    const ScoreCursor* first = GetScoreCursor(context, 0);
    // Offsets of this stave mean nothing in another one.
    if (first != nullptr && first->m_nLevel >= SL_STAVE && first->m_pStave == own->m_pStave)
        SetStaveIterator(context, 0, 0, hit.m_nChord, hit.m_nStem, hit.m_nNote, 0, hit.m_nNote);
    return hit.m_nNote;
}

int CStemCursor::NoteStaffPositionAt(int x, int y) const
{
    // Spans are not followed, so a point whose record is a tie, slur or beam gives the position of
    // an empty hit.
    return headAt(x, y, false).m_nPosition;
}
