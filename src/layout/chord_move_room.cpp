/*
 * Tests whether a dragged chord still fits between its neighbours when an arpeggio may join it to
 * a chord in another staff. The arpeggio's other half leads to the partner chord. The check
 * gathers the limits of both chords in one range, adds the partner's overhang on the right, and
 * leaves it to the caller to apply the correction.
 */
#include "layout/chord_move_room.h"

#include "layout/stave_records.h"
#include "store/chord_cursor.h"
#include "store/records/chord_records.h"
#include "store/tagged_cursors.h"

#include <climits>

int FindPartnerChord(IScoreHost& score, int row, int chord)
{
    const CChordCursor held(&score, row, chord);
    CArpeggioCursor arpeggio;
    if (StaveRecord(score, row, chord) == nullptr || !held.GetArpeggio(&arpeggio))
        return -1;
    const auto* record = reinterpret_cast<const ArpeggioRecord*>(arpeggio.GetObject());
    if (record == nullptr || record->m_bFirstStave == record->m_bLastStave)
        return -1;
    CArpeggioCursor partner;
    if (!arpeggio.FindPartnerArpeggio(partner, 0))
        return -1;
    return partner.GetChordOffset();
}

int CheckChordMoveRoom(IScoreHost& score, int row, int chord, const LRect& grab, int* correction)
{
    const VovObject* record = StaveRecord(score, row, chord);
    if (record == nullptr)
        return 1;
    const CChordCursor held(&score, row, chord);
    int range[2] = {INT_MIN, INT_MAX};
    held.GetFreeRange(range);
    const int b = record->m_rcBox.left;
    const int e = record->m_rcBox.right;
    CArpeggioCursor arpeggio;
    const bool hasArpeggio = held.GetArpeggio(&arpeggio);
    // Without an arpeggio c is -1, so the test g < b - c below still accepts a left edge that
    // stands exactly on the limit, b equal to g.
    const int c = hasArpeggio
                      ? reinterpret_cast<const VovObject*>(arpeggio.GetObject())->m_nAnchorDx
                      : -1;
    int f = 0;
    if (hasArpeggio) {
        const CCursorKeep keep(score, 3);
        CArpeggioCursor partner;
        CChordCursor other;
        if (arpeggio.FindPartnerArpeggio(partner, 0) && partner.AttachChord(other)) {
            other.GetFreeRange(range);
            LRect box{};
            other.GetBounds(box);
            if (box.right > e)
                f = box.right - e;
        }
    }
    const int g = range[0];
    const int h = range[1];
    if (g < b - c && e + f < h)
        return 1;
    // With h 200, f 10, e 195 and grab.right 180, the right side gives 200 - 10 - 195 - 1 = -6:
    // the edge goes back to 189, and 189 + 10 is below 200.
    if (correction != nullptr) {
        if (g < b - c)
            *correction = grab.right + f < h ? h - f - e - 1 : grab.right - e;
        else
            *correction = g < grab.left - c ? g + c - b + 1 : grab.left - b;
    }
    return 0;
}
