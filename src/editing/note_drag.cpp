/*
 * Drags notes and rests up and down while the mouse is held. Begin finds the stem under the press
 * and chooses between two kinds of drag: a single unmarked note or rest, or all marked ones in the
 * system. Move writes the dragged positions straight into the records and gathers the area to
 * repaint. For a marked drag End sets the notes back and repeats the change through the store's
 * own note move, restores ties and closes or reverts the edit. A single drag opens no edit; End
 * puts a note's code back and returns 1. Offsets found by Begin serve all later steps.
 */
#include "editing/note_drag.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/tool_table.h"
#include "editops/note_changes.h"
#include "geometry/glyph_painter.h"
#include "geometry/integer_steps.h"
#include "geometry/note_glyphs.h"
#include "layout/record_locators.h"
#include "layout/rect_union.h"
#include "layout/stave_records.h"
#include "layout/tie_notes.h"
#include "notation_tools/stem_commands.h"
#include "notation_tools/tool_edit.h"
#include "store/midi_link.h"
#include "store/note_heads.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/stave_scans.h"
#include "store/stem_cursor.h"
#include "store/stem_walks.h"
#include "vovdoc/score_object.h"

#include <cmath>

namespace
{

// The undoable edit of a marked drag: the whole system.
constexpr int kSystemEdit = 128;
// Cursor levels of CopyCursorPosition.
constexpr int kLevelSystem = 128;
constexpr int kLevelStave = 256;
// The staff position code of the top line; codes count half spaces.
constexpr int kTopLineCode = 136;
// Note placement bits: the head is drawn in the staff below or above.
constexpr std::uint8_t kHeadInStaffBelow = 0x10;
constexpr std::uint8_t kHeadInStaffAbove = 0x20;
// Accidental codes above this one are drawn (0..3 are none).
constexpr int kNoAccidental = 3;
// A dot's width: 16 % of the staff height.
constexpr int kDotPercent = 16;
// The work cursor; cursor 0 is the edit's own.
constexpr int kWork = 3;

constexpr std::uint32_t kTagStem = ObjTag("stem");
constexpr std::uint32_t kTagNote = ObjTag("not~");
constexpr std::uint32_t kTagTieStart = ObjTag("tieb");
constexpr std::uint32_t kTagTieEnd = ObjTag("tie-");

const VovObject& Header(const std::uint8_t* record)
{
    return RecordView<VovObject>(record);
}

bool IsRecordMarked(const std::uint8_t* record)
{
    return (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
}

LRect GrownBy(LRect rect, int by)
{
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

LRect Moved(LRect rect, int dx, int dy)
{
    rect.Offset(dx, dy);
    return rect;
}

} // namespace

void CNoteDrag::clear()
{
    // The press point outlives the drag; only Reset zeroes it. The lists of rests, notes and ties
    // keep their old contents, which go unread because their counts are zeroed here.
    const SPoint press = m_ptPress;
    m_pScore = nullptr;
    m_Metrics.Clear();
    m_nStem = m_nNote = m_nStart = 0;
    m_rcRepaint = {};
    m_nGlyph = m_nMarked = 0;
    m_aRestCounts = {};
    m_anNoteCounts = {};
    m_nPressStaff = m_nAppliedDelta = 0;
    m_nTieCount = 0;
    m_ptLast = {0, 0};
    m_bActive = false;
    m_ptPress = press;
}

void CNoteDrag::Reset()
{
    clear();
    m_ptPress = {0, 0};
    for (CStaffMetrics& metrics : m_aStaffMetrics)
        metrics.Clear();
}

void CNoteDrag::unite(const LRect& rect)
{
    // The area only grows during a drag. It thus covers the places the records have left as well
    // as those they have reached, and Move need only add the new place.
    JoinRect(m_rcRepaint, rect);
}

LRect CNoteDrag::noteRect(const std::uint8_t* stem, const std::uint8_t* note,
                          const CStaffMetrics& metrics, bool grown) const
{
    const CGlyphPainter painter(&metrics);
    LRect rect{};
    // The horizontal place comes from the stem and the rest from the note. The result is relative
    // to the staff, so callers add the staff's origin before they repaint.
    rect.left = Header(stem).GetX(painter.GlyphWidth(m_nGlyph, false), nullptr);
    Header(note).PlaceTextItem(m_nGlyph, rect, metrics);
    if (!grown)
        return rect;
    if (NoteView(note).m_bAccidental > kNoAccidental) {
        // Room for the accidental, which stands to the left of the head; the growth at the end
        // adds one more space on each side.
        rect.left -= metrics.m_nSpace;
        rect.top -= metrics.m_nSpace;
        rect.bottom += metrics.m_nSpace;
    }
    // The low four bits hold the number of dots. On a staff 40 high a dot takes (640 + 50) / 100 =
    // 6, so two dots widen the rectangle by 12.
    const int dots = StemView(stem).m_bDots & 0x0F;
    rect.right += (metrics.m_nHeight * kDotPercent + 50) / 100 * dots;
    return GrownBy(rect, metrics.m_nSpace);
}

int CNoteDrag::Begin(CScore& score, SPoint point, bool leftButton)
{
    const std::uint32_t mode = TheEditorState().ModeWord();
    if ((mode & kModeChange) == 0 || !leftButton)
        return 0;
    clear();
    m_pScore = &score;
    m_Metrics = StaffMetricsOf(score.GetContext(), 0, nullptr);
    if (m_Metrics.m_bEntryFlag != 0)
        return 0;
    CStemCursor stems(&score, 0, 0);
    // A head is tried first, and its stem is then the current stem of cursor 0. Only without a
    // head is a stem looked for at the point, which is how a rest is reached, as it has no heads.
    m_nNote = stems.HitTestNoteAt(point.x, point.y);
    if (m_nNote > 0)
        m_nStem = score.GetCurrentStem(0);
    else
        m_nStem = ObjScan(&score, 0).FindStemAt(point.x, point.y);
    // The bytes are checked for null and for the stem tag before anything is read as a stem.
    const std::uint8_t* stem = StaveBytes(score, 0, m_nStem);
    if (m_nStem <= 0 || stem == nullptr || TagValueOf(stem) != kTagStem)
        return 0;
    m_ptPress = point;
    const bool noteSubMode = (mode & kModeEditShapeKeys) != 0;
    if (!IsRecordMarked(stem)) {
        const StemRecord& record = StemView(stem);
        if (StemNoteCount(record) == 0) {
            if (!noteSubMode)
                return 0;
            m_nGlyph = RestGlyphOf(record.m_bValue);
            // m_nStart holds the top of the box for a rest but the position code for a note. Move
            // and End tell the two apart by m_nNote.
            m_nStart = record.m_Header.m_rcBox.top;
            const SPoint origin = score.GetStaveOrigin(0);
            m_rcRepaint = Moved(BoxOf(record.m_Header), origin.x, origin.y);
            m_bActive = true;
            return 1;
        }
        // The cluster tool lets a single note be dragged without the note sub-mode; a rest or a
        // marked group still needs that mode.
        const bool cluster = TheEditorState().GetCurrentTool() == tool_id::kCluster;
        const std::uint8_t* note = StaveBytes(score, 0, m_nNote);
        if (!(noteSubMode || cluster) || m_nNote <= 0 || note == nullptr)
            return 0;
        m_nGlyph = NoteGlyphsOf(record.m_bValue, false).m_nHead;
        m_nStart = NoteView(note).m_bPosition;
        const std::uint8_t placement = NoteView(note).m_bPlacement;
        // A head drawn in the neighbouring staff has to be measured against that staff, or Move
        // would turn the pointer into codes of the wrong one. The work cursor makes the step, so
        // cursor 0 stays on the staff that holds the record. If the step fails, the staff's own
        // metrics remain.
        if ((placement & (kHeadInStaffBelow | kHeadInStaffAbove)) != 0 &&
            score.CopyCursorPosition(kWork, 0, kLevelStave) != 0 &&
            score.SelectStave(kWork, (placement & kHeadInStaffBelow) != 0 ? kSelectNext : -1) != 0)
            m_Metrics = StaffMetricsOf(score.GetContext(), kWork, nullptr);
        m_rcRepaint = Moved(noteRect(stem, note, m_Metrics, false), m_Metrics.m_nOrgX,
                            m_Metrics.m_nOrgY);
        m_bActive = true;
        return 1;
    }
    if (!noteSubMode)
        return 0;
    m_nStart = StemView(stem).m_Header.m_rcBox.top;
    m_nMarked = 1;
    m_ptLast = point;
    // Remembered so that the distance pulled can be measured in this staff's size and cursor 0
    // brought back to it after each pass over the system.
    m_nPressStaff = score.GetStaveIndex(0);
    // The lists are made before the edit is opened and the drag made active. When nothing can be
    // listed, Begin fails without an edit to undo.
    if (!collectMarked())
        return 0;
    m_Edit.Open(score, kSystemEdit);
    m_bActive = true;
    return 1;
}

bool CNoteDrag::collectMarked()
{
    CScore& score = *m_pScore;
    m_nTieCount = 0;
    m_nAppliedDelta = 0;
    bool listed = false;
    // The collecting runs on the work cursor, which leaves cursor 0 on the staff that was pressed.
    if (score.CopyCursorPosition(kWork, 0, kLevelSystem) == 0)
        return false;
    const int staves = std::min(score.GetStaveCount(kWork), kDragStaves);
    for (int s = 0; s < staves; ++s) {
        if (score.SelectStave(kWork, s) == 0)
            break;
        // Metrics and zero counts are set for unselected staves too, because moveMarked and
        // commitMarked go through the staves by the same index and read them.
        m_aStaffMetrics[s] = StaffMetricsOf(score.GetContext(), kWork, nullptr);
        m_aRestCounts[s] = {};
        m_anNoteCounts[s] = 0;
        const StaveHeader* header = score.GetStaveHeader(kWork);
        if (header == nullptr || (GetScoreCursor(score.GetContext(), kWork)->m_pStave[0] &
                                  kNodeSelected) == 0)
            continue;
        int lastStem = -1;
        bool stemMarked = false;
        int lastCode = -1;
        SPoint anchor{0, 0};
        // Records are read in stream order, so a note belongs to the last stem seen and a tie
        // record to the last note seen. Once a list is full, further records are left out and do
        // not move with the drag.
        ForEachStaveRecord(score, kWork, [&](int at, std::uint8_t* record) {
            const std::uint32_t tag = TagValueOf(record);
            if (tag == kTagStem) {
                lastStem = at;
                stemMarked = IsRecordMarked(record);
                if (stemMarked && StemNoteCount(StemView(record)) == 0 &&
                    m_aRestCounts[s].m_nCount < kMaxDragRests)
                    m_aRests[s][m_aRestCounts[s].m_nCount++] = static_cast<std::uint16_t>(at);
            } else if (tag == kTagNote) {
                // The code is cleared before the note is judged, so that ties behind a note that
                // is not listed find -1 and are passed over.
                lastCode = -1;
                if (stemMarked && lastStem >= 0 && m_anNoteCounts[s] < kMaxDragNotes) {
                    m_aNotes[s][m_anNoteCounts[s]++] = {static_cast<std::uint16_t>(lastStem),
                                                        static_cast<std::uint16_t>(at)};
                    lastCode = NoteView(record).m_bPosition;
                    const std::uint8_t* stemBytes = StaveBytes(score, kWork, lastStem);
                    // The anchor gives the tie the staff-relative point at which retie later looks
                    // for its first note.
                    anchor = Header(record).GetNoteAnchor(Header(stemBytes), m_aStaffMetrics[s]);
                }
            } else if (tag == kTagTieStart) {
                if (lastCode != -1 && m_nTieCount < kMaxDragTies)
                    m_aTies[m_nTieCount++] = {RecordView<CurveRecord>(record).m_wId, anchor.x,
                                              anchor.y, static_cast<std::int16_t>(lastCode),
                                              static_cast<std::int16_t>(s), 0};
            } else if (tag == kTagTieEnd && lastCode != -1) {
                // A tie is renewed only if both of its notes move. With two listed notes tied by
                // id 7, the start enters the tie with m_bBothEnds 0 and the end sets it to 1. If
                // only the first note is marked it stays 0.
                const std::uint16_t id = RecordView<CurveRecord>(record).m_wId;
                for (int t = 0; t < m_nTieCount; ++t)
                    if (m_aTies[t].m_wId == id) {
                        m_aTies[t].m_bBothEnds = 1;
                        break;
                    }
            }
            return true;
        });
        listed = listed || m_aRestCounts[s].m_nCount > 0 || m_anNoteCounts[s] > 0;
    }
    return listed;
}

int CNoteDrag::Move(SPoint point)
{
    if (!m_bActive)
        return 0;
    // A marked drag reports a change on every call, even when no note has reached a new position,
    // since its rests may have moved.
    if (m_nMarked != 0) {
        moveMarked(point);
        return 1;
    }
    CScore& score = *m_pScore;
    if (m_nNote <= 0) {
        if (point.y == m_ptPress.y)
            return 0;
        std::uint8_t* stem = StaveBytes(score, 0, m_nStem);
        if (stem == nullptr)
            return 0;
        VovObject& header = RecordView<VovObject>(stem);
        LRect box = BoxOf(header);
        // The box is set from the top at the press, not from its last place: a start of 50 and a
        // pull of 12 give a top of 62 however many moves came between.
        box.Offset(0, m_nStart + (point.y - m_ptPress.y) - box.top);
        StoreBox(header, box);
        unite(Moved(GrownBy(box, m_Metrics.m_nSpace), m_Metrics.m_nOrgX, m_Metrics.m_nOrgY));
        return 1;
    }
    std::uint8_t* note = StaveBytes(score, 0, m_nNote);
    const std::uint8_t* stem = StaveBytes(score, 0, m_nStem);
    if (note == nullptr || stem == nullptr)
        return 0;
    // The code follows the pointer's place on the staff, not the distance pulled, so the head goes
    // to the pointer even when the press was off its centre.
    const int code = EncodeDelta(m_Metrics.m_nHeight, point.y - m_Metrics.m_nOrgY);
    if (code == NoteView(note).m_bPosition)
        return 0;
    NoteView(note).m_bPosition = static_cast<std::uint8_t>(code);
    unite(Moved(noteRect(stem, note, m_Metrics, true), m_Metrics.m_nOrgX, m_Metrics.m_nOrgY));
    return 1;
}

void CNoteDrag::moveMarked(SPoint point)
{
    CScore& score = *m_pScore;
    const CStaffMetrics& press = m_aStaffMetrics[m_nPressStaff];
    // A distance of no half space encodes as the top line, so taking that code away leaves a
    // signed count of half spaces, positive upwards. It is measured in the pressed staff, and all
    // staves move their notes by the same count.
    const int delta = EncodeDelta(press.m_nHeight, point.y - m_ptPress.y) - kTopLineCode;
    const int staves = std::min(score.GetStaveCount(0), kDragStaves);
    for (int s = 0; s < staves; ++s) {
        if (score.SelectStave(0, s) == 0)
            break;
        const CStaffMetrics& metrics = m_aStaffMetrics[s];
        if (press.m_nHeight != 0) {
            // Rests follow the pointer smoothly, scaled to the size of their staff. With the
            // pressed staff 40 high and this one 60, a pull of 10 down gives 15.5, cut to 15.
            const int step = static_cast<int>(static_cast<double>(point.y - m_ptPress.y) *
                                                  metrics.m_nHeight / press.m_nHeight +
                                              0.5);
            RestTally& rests = m_aRestCounts[s];
            if (step != rests.m_nStep) {
                for (int r = 0; r < rests.m_nCount; ++r) {
                    std::uint8_t* rest = StaveBytes(score, 0, m_aRests[s][r]);
                    if (rest == nullptr)
                        continue;
                    VovObject& header = RecordView<VovObject>(rest);
                    LRect box = BoxOf(header);
                    // Only the difference from the step already applied is added, as the boxes
                    // hold the earlier moves. The new step is stored after the whole list has been
                    // moved by the same amount.
                    box.Offset(0, step - rests.m_nStep);
                    StoreBox(header, box);
                    unite(Moved(GrownBy(box, metrics.m_nSpace), metrics.m_nOrgX, metrics.m_nOrgY));
                }
                rests.m_nStep = static_cast<std::int16_t>(step);
            }
        }
        // Notes wait until the pull reaches another half space, whereas the rests above have
        // already moved.
        if (delta == m_nAppliedDelta)
            continue;
        for (int n = 0; n < m_anNoteCounts[s]; ++n) {
            std::uint8_t* note = StaveBytes(score, 0, m_aNotes[s][n].m_wNote);
            const std::uint8_t* stem = StaveBytes(score, 0, m_aNotes[s][n].m_wStem);
            if (note == nullptr || stem == nullptr)
                continue;
            // The previous shift is taken out before the new one goes in. A note of code 130 that
            // stands at 132 after a shift of 2 goes to 133 for a shift of 3.
            NoteView(note).m_bPosition =
                static_cast<std::uint8_t>(NoteView(note).m_bPosition - m_nAppliedDelta + delta);
            unite(Moved(noteRect(stem, note, metrics, true), metrics.m_nOrgX, metrics.m_nOrgY));
        }
    }
    // Cursor 0 walked through the staves; m_nStem and m_nNote are offsets in the pressed staff and
    // mean nothing on another.
    score.SelectStave(0, m_nPressStaff);
    // Updated only after the last staff, because each staff needs the old shift to undo it.
    m_nAppliedDelta = delta;
    m_ptLast = point;
}

int CNoteDrag::End()
{
    if (!m_bActive)
        return -1;
    CScore& score = *m_pScore;
    // The result tells the caller which drag has ended: 1 for a single note or rest, 0 for a
    // marked group already committed here, and -1 when none was active.
    int result = 1;
    if (m_nMarked != 0) {
        commitMarked();
        result = 0;
    } else if (m_nNote > 0) {
        // The single note goes back to its code at the press, so the dragged code remains only in
        // what Move has shown.
        if (std::uint8_t* note = StaveBytes(score, 0, m_nNote))
            NoteView(note).m_bPosition = static_cast<std::uint8_t>(m_nStart);
    }
    // The cursor is set before clear, which zeroes the stem's offset and the score pointer.
    SetChordCursorAt(score, 0, m_nStem);
    clear();
    return result;
}

// Moves the listed notes of cursor 0's staff back to their codes at the
// press and then, one by one, to their dragged codes by the store's own
// note move, which may drop tie records and re-order the heads of a stem.
// Each listed note carries its index in its kept word while this runs, so
// it is found wherever those changes put it; the words are put back.
void CNoteDrag::commitStaffNotes(int staff)
{
    CScore& score = *m_pScore;
    const int count = m_anNoteCounts[staff];
    std::array<std::uint16_t, kMaxDragNotes + 1> kept{};
    for (int n = 0; n < count; ++n) {
        std::uint8_t* note = StaveBytes(score, 0, m_aNotes[staff][n].m_wNote);
        if (note == nullptr)
            continue;
        kept[n] = NoteView(note).m_wKept;
        // The index is stored plus one, so a note whose word is 0 is never taken for a listed one.
        NoteView(note).m_wKept = static_cast<std::uint16_t>(n + 1);
        // The store's move has to start from the code at the press. A note of 130 dragged to 133
        // is put back to 130 here and reaches 133 again through MoveNoteAtPoint.
        NoteView(note).m_bPosition =
            static_cast<std::uint8_t>(NoteView(note).m_bPosition - m_nAppliedDelta);
    }
    // Looks the note up afresh by its number, since the offsets in m_aNotes hold only until the
    // first move changes the stream. It returns the note's offset or -1 and fills in stem and
    // chord. If the chord's parts cannot be located, the last stem met before the note is used.
    const auto find = [&](int n, int& stem, int& chord) {
        int found = -1;
        int lastStem = -1;
        ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
            const std::uint32_t tag = TagValueOf(record);
            if (tag == kTagStem)
                lastStem = at;
            else if (tag == kTagNote && NoteView(record).m_wKept == n + 1)
                found = at;
            return found < 0;
        });
        int note = -1;
        if (found < 0 || LocateChordParts(score, 0, found, chord, stem, note) < 0)
            stem = lastStem;
        return found;
    };
    // Heads of one stem lie in falling order: moving up, the highest goes
    // first, so that no head lands on one that has not moved yet.
    const CStaffMetrics& metrics = m_aStaffMetrics[staff];
    const CNoteHeads heads(score.GetContext(), 0);
    for (int i = 0; i < count; ++i) {
        // The list is in record order. With three notes, a shift upwards takes them as 0, 1, 2,
        // and a shift downwards as 2, 1, 0.
        const int n = m_nAppliedDelta > 0 ? i : count - 1 - i;
        int stem = -1;
        int chord = -1;
        const int at = find(n, stem, chord);
        const std::uint8_t* note = StaveBytes(score, 0, at);
        const std::uint8_t* stemBytes = StaveBytes(score, 0, stem);
        if (note == nullptr || stemBytes == nullptr)
            continue;
        const int start = NoteView(note).m_bPosition;
        // The press point of the head is the middle of the head the store's
        // own hit test finds there.
        const NoteGlyphs glyphs = heads.GlyphsOf(StemView(stemBytes).m_bValue, false);
        const LRect head = heads.HeadRect(
            note, CNoteHeads::StemLineX(stemBytes, heads.SizeOf(glyphs.m_nHead).cx),
            glyphs.m_nHead);
        const SPoint from{metrics.m_nOrgX + (head.left + head.right) / 2,
                          metrics.m_nOrgY + (head.top + head.bottom) / 2};
        const int target = start + m_nAppliedDelta;
        // Turns the code back into a page height; adding m_nSpaces, half the divisor, rounds to
        // the nearest unit. On a staff 40 high with 4 spaces, code 134 gives (80 + 4) / 8 = 10,
        // one space below the top line. The x stays that of the head, so the move is purely
        // vertical.
        const SPoint to{from.x,
                        ((kTopLineCode - target) * metrics.m_nHeight + metrics.m_nSpaces) /
                                (2 * metrics.m_nSpaces) +
                            metrics.m_nOrgY};
        // Cursor 0 is put on this very head before the move, with the chord and stem that were
        // just looked up.
        SetChordStemNote(score.GetContext(), 0, chord, stem, at);
        MoveNoteAtPoint(score.GetContext(), from, to);
    }
    // The words go back in a pass of their own, because find needs the numbers until the last note
    // has moved.
    for (int n = 0; n < count; ++n) {
        int stem = -1;
        int chord = -1;
        if (std::uint8_t* note = StaveBytes(score, 0, find(n, stem, chord)))
            NoteView(note).m_wKept = kept[n];
    }
}

void CNoteDrag::commitMarked()
{
    CScore& score = *m_pScore;
    const int staves = std::min(score.GetStaveCount(0), kDragStaves);
    for (int s = 0; s < staves; ++s) {
        if (score.SelectStave(0, s) == 0)
            break;
        if (m_nAppliedDelta != 0 && m_anNoteCounts[s] > 0) {
            // The pause lasts to the end of this inner block only, so it is over when the MIDI
            // data is refreshed further down.
            const CMidiSyncPause pause;
            commitStaffNotes(s);
        }
        // Staves without a listed note or rest are left alone; those with only rests are checked
        // too, though no note was moved there.
        if (m_aRestCounts[s].m_nCount > 0 || m_anNoteCounts[s] > 0) {
            CheckVoiceDurations(score, false, 1);
            tool_edit::RefreshMidiFromCursor0(score);
        }
    }
    // Ties wait until all staves are done, since both notes of a tie must stand at their new
    // places. They are made before the edit is closed and so belong to the same undo step as the
    // move.
    if (m_nAppliedDelta != 0)
        retie();
    score.SelectStave(0, m_nPressStaff);
    // A drag that moved the notes by no whole position changes nothing:
    // the rests it moved go back too.
    if (m_nAppliedDelta != 0)
        m_Edit.Close(true);
    else
        m_Edit.Revert();
}

void CNoteDrag::retie()
{
    CScore& score = *m_pScore;
    for (int t = 0; t < m_nTieCount; ++t) {
        const DragTie& tie = m_aTies[t];
        // A tie with only one end in the drag is not made anew, as its notes no longer moved
        // together.
        if (tie.m_bBothEnds == 0 || score.SelectStave(0, tie.m_nStaff) == 0)
            continue;
        const CStaffMetrics& metrics = m_aStaffMetrics[tie.m_nStaff];
        // The note is found by where it must now stand: its old anchor across, its shifted code
        // down. Its offset from the press is not used, because the moves may have shifted the
        // stream.
        const int code = tie.m_nCode + m_nAppliedDelta;
        const int x = metrics.m_nOrgX + tie.m_nX;
        const int y = ((kTopLineCode - code) * metrics.m_nHeight + metrics.m_nSpaces) /
                          (2 * metrics.m_nSpaces) +
                      metrics.m_nOrgY;
        StemWalk first;
        // Where no stem is found at the point, this tie is left out and the others are still
        // tried.
        if (first.InitAt(&score, 0, x, y) == 0)
            continue;
        // An empty partner walk with only the score set leaves it to TieNotes to find the second
        // note.
        StemWalk none;
        none.Reset();
        none.m_pScore = &score;
        TieNotes(score, first, none, 0, nullptr, false);
    }
}
