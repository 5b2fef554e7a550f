/*
 * Moves a chord by shifting the boxes of the records that follow it in the stave, up to the first
 * record that does not belong to the move. Stems and arpeggios move whole, while a beam is
 * stretched at the end that stands on this chord. Each changed box is added to the redraw area at
 * its old and its new place, so both get painted.
 */
#include "selection/chord_move.h"

#include "layout/rect_union.h"
#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"

namespace
{

// Boxes are stored relative to the stave; the origin turns them into page coordinates before they
// join the redraw area, which is enlarged and never cleared here.
struct PageShift {
    SPoint origin;
    LRect& redraw;

    void join(const VovObject& record)
    {
        LRect box = BoxOf(record);
        box.Offset(origin.x, origin.y);
        JoinRect(redraw, box);
    }
    void join(const LRect& staveArea)
    {
        LRect box = staveArea;
        box.Offset(origin.x, origin.y);
        JoinRect(redraw, box);
    }
    // Moves the box and joins it before and after.
    void move(VovObject& record, int left, int top, int right, int bottom)
    {
        // Each edge has its own shift, so one call can move a box or stretch it: 10 to 20 with 5
        // on the left alone becomes 15 to 20.
        join(record);
        LRect box = BoxOf(record);
        StoreBox(record, {box.left + left, box.top + top, box.right + right, box.bottom + bottom});
        join(record);
    }
};

// A single-note stem's glissando line is drawn to its partner: the line's
// area before and after the move needs painting again.
void joinGlissando(IScoreHost& score, int row, int stem, const std::uint8_t* record,
                   PageShift& shift)
{
    const StemRecord& view = StemView(record);
    if (StemNoteCount(view) != 1)
        return;
    if (view.m_bGlissando != kGlissandoStart && view.m_bGlissando != kGlissandoEnd)
        return;
    CStemCursor cursor(&score, row, stem);
    LRect line{};
    // The line is drawn a unit wide: a level one still covers an area.
    if (cursor.GetGlissandoRect(line) != 0)
        shift.join(LRect{line.left - 1, line.top - 1, line.right + 1, line.bottom + 1});
}

} // namespace

int MoveChordBy(IScoreHost& score, int row, int chord, int dx, int dy, LRect& redraw)
{
    const std::uint8_t* first = StaveBytes(score, row, chord);
    if (first == nullptr || !IsChordTag(first))
        return 0;
    const StaveHeader* header = GetStaveHeader(score.GetContext(), row);
    PageShift shift{{header->m_rcStaff.left, header->m_rcStaff.top}, redraw};
    const StaveSpan span = StaveSpanOf(score, row);
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (at < chord)
            return true;
        auto& object = *reinterpret_cast<VovObject*>(record);
        if (at == chord || IsTag(record, "stem") || IsTag(record, "arpg")) {
            const bool stem = IsTag(record, "stem");
            // The line's area is asked for before and after the move because it depends on where
            // the stem stands.
            if (stem)
                joinGlissando(score, row, at, record, shift);
            shift.move(object, dx, dy, dx, dy);
            if (stem)
                joinGlissando(score, row, at, record, shift);
            return true;
        }
        if (IsTag(record, "beam")) {
            // A beam record met here begins at this chord, so its left edge follows and the right
            // one stays with the beam's last stem.
            shift.move(object, dx, 0, 0, 0);
            return true;
        }
        if (IsTag(record, "bea~")) {
            // Parts count from 0: of 4 stems, part 3 is the last, and there the beam's right edge
            // must follow the chord.
            if (BeamPartView(record).m_bPart + 1 == BeamPartView(record).m_bStems) {
                const int id = BeamPartView(record).m_nId;
                int lastBeam = -1;
                // The beam stands earlier in the stave, so it is searched from the beginning; of
                // several with the same id the nearest before this part wins. The size test ends
                // the search at a record too short to step over.
                for (int b = 0; b + 24 <= span.m_nUsed && b < at;
                     b += RecordSizeOf(span.m_pStream + b)) {
                    std::uint8_t* beam = span.m_pStream + b;
                    if (RecordSizeOf(beam) < 8)
                        break;
                    if (IsTag(beam, "beam") && BeamView(beam).m_nId == id)
                        lastBeam = b;
                }
                if (lastBeam >= 0)
                    shift.move(*reinterpret_cast<VovObject*>(span.m_pStream + lastBeam), 0, 0, dx,
                               0);
            }
            return true;
        }
        // These are passed over with their boxes unchanged; any other kind, such as the next
        // chord, ends the walk.
        if (IsTag(record, "not~") || IsTag(record, "tieb") || IsTag(record, "tie-") ||
            IsTag(record, "tupl") || IsTag(record, "tup~"))
            return true;
        return false;
    });
    return 1;
}
