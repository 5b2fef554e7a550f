// The end of a drag of a spanning or chord-bound record in Edit Shape.

#include "notation_tools/span_drag_finish.h"

#include "layout/beam_lines.h"
#include "layout/row_kinds.h"
#include "layout/span_limits.h"
#include "layout/span_marks.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "selection/chord_settling.h"
#include "store/arpeggios.h"
#include "store/chord_cursor.h"
#include "store/object_stream.h"
#include "store/records/span_records.h"
#include "store/span_group.h"
#include "store/tagged_cursors.h"
#include "store/vov_object.h"
#include "notation_tools/tool_dispatch.h"
#include "vovdoc/score_object.h"

#include <cstdlib>
#include <vector>

namespace
{

// The column layout a span's chords get after a drag.
constexpr int kSpanRelayoutMode = 4;
// How close (stave units) a tuplet must lie to a dragged beam's stem to be
// laid out again with it.
constexpr int kTupletNearBeam = 92;
// The work cursor the partner lookups leave on the other stave.
constexpr int kPartnerCursor = 3;

// The x of the stem before every record of the beam group `id`.
std::vector<int> beamStemXs(CScore& score, int id)
{
    std::vector<int> xs;
    int stemX = 0;
    ForEachStaveRecord(score, 0, [&](int, std::uint8_t* record) {
        if (IsTag(record, "stem"))
            stemX = GetObjectX(record);
        else if ((IsTag(record, "beam") &&
                  reinterpret_cast<const BeamRecord*>(record)->m_nId == id) ||
                 (IsTag(record, "bea~") &&
                  reinterpret_cast<const BeamPartRecord*>(record)->m_nId == id))
            xs.push_back(stemX);
        return true;
    });
    return xs;
}

// The tuplets of the stave near the beam's stems lose their held bracket
// heights and are laid out again.
void relayoutTupletsNearBeam(CScore& score, int id)
{
    const std::vector<int> xs = beamStemXs(score, id);
    std::vector<int> near;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (!IsTag(record, "tupl"))
            return true;
        const int x = GetObjectX(record);
        for (int stemX : xs) {
            if (std::abs(x - stemX) <= kTupletNearBeam) {
                WriteInt16(record, 20, 0);
                WriteInt16(record, 22, 0);
                near.push_back(at);
                break;
            }
        }
        return true;
    });
    for (int tuplet : near)
        LayoutTuplet(score, tuplet);
    if (!near.empty())
        RelayoutTuplets(score, 0);
}

void finishSpanGroup(CScore& score, int held, bool beam)
{
    CSpanGroup group(&score, 0, held, TagValue(beam ? "beam" : "tupl"));
    if (group.GetCount() == 0)
        return;
    const int id = reinterpret_cast<const BeamRecord*>(group.GetFirstObject())->m_nId;
    group.FlipStems();
    group.RelayoutChords(kSpanRelayoutMode);
    if (beam)
        relayoutTupletsNearBeam(score, id);
}

// The chord settles; across a two-stave arpeggio its partner chord in the
// other stave settles too, cursor 0 put back afterwards.
void finishChord(CScore& score, int held)
{
    int chord = held;
    const bool twoStaves = IsChordInCrossStaveArpeggio(&score, 0, chord) != 0;
    SettleDraggedChord(score, chord);
    if (!twoStaves)
        return;
    CArpeggioCursor arpeggio;
    if (!CChordCursor(&score, 0, chord).GetArpeggio(&arpeggio))
        return;
    CArpeggioCursor partner;
    if (!arpeggio.FindPartnerArpeggio(partner, 0))
        return;
    const int partnerChord = partner.GetChordOffset();
    const CCursorKeep keep(score, 0);
    if (partnerChord < 0 || score.CopyCursorPosition(0, kPartnerCursor, SL_STAVE) != SL_STAVE)
        return;
    int settled = partnerChord;
    SettleDraggedChord(score, settled);
}

// A tie or slur runs its own tool over the span its curve now covers.
void finishCurve(CScore& score, int held, int tool, LRect& rect, const ToolViewExtras& extras)
{
    const CurvePoints curve = ReadCurvePoints(StaveBytes(score, 0, held));
    const SPoint origin = score.GetStaveOrigin(0);
    rect = {SpanStartX(score, 0, held), curve.p[0].y, SpanEndX(score, 0, held), curve.p[3].y};
    rect.Offset(origin.x, origin.y);
    ApplyToolAt(score, tool, rect, extras);
    LRect marks;
    CollectSpanMarks(score, 0, marks);
}

} // namespace

void FinishSpanDrag(CScore& score, int kind, LRect& rect, const ToolViewExtras& extras)
{
    const int held = score.m_ShapeState.m_nHeldObject;
    switch (kind) {
    case kChordShape:
        finishChord(score, held);
        break;
    case kBeamShape:
    case kTupletShape:
        finishSpanGroup(score, held, kind == kBeamShape);
        break;
    case kTieShape:
    case kSlurShape:
        finishCurve(score, held, kind, rect, extras);
        break;
    case kArpeggioShape:
        CArpeggioCursor(&score, 0, held).LinkArpeggio(-1);
        break;
    default:
        break;
    }
}
