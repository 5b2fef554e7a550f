/*
 * Computes head rectangles from note records and the stave metrics taken when the object is built.
 * HeadRect places a head at the stem line and then moves it if it is written in a neighbouring
 * stave. The metrics and shifts are kept for the object's lifetime, so build a new one once staves
 * have moved or the cursor selects another stave.
 */
#include "note_heads.h"

#include "geometry/glyph_painter.h"
#include "store/locked_node.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/stave_block.h"
#include "store/vov_object.h"

CNoteHeads::CNoteHeads(ScoreContext* context, int cursor)
    : m_pContext(context), m_nCursor(cursor),
      m_Metrics(StaffMetricsOf(context, cursor, nullptr))
{
}

LSize CNoteHeads::SizeOf(int glyph) const
{
    return CGlyphPainter(&m_Metrics).GlyphSize(glyph);
}

int CNoteHeads::StemLineX(const std::uint8_t* stem, int headWidth)
{
    return reinterpret_cast<const VovObject*>(stem)->GetX(headWidth, nullptr);
}

LRect CNoteHeads::HeadRect(const std::uint8_t* note, int x0, int headGlyph) const
{
    LRect rect;
    rect.left = x0;
    reinterpret_cast<const VovObject*>(note)->PlaceTextItem(headGlyph, rect, m_Metrics);
    const std::uint8_t placement = NoteView(note).m_bPlacement;
    // When both bits are set, the stave below wins.
    const int step = (placement & kHeadInStaveBelow) != 0   ? 1
                     : (placement & kHeadInStaveAbove) != 0 ? -1
                                                            : 0;
    if (step != 0)
        if (const std::optional<int> shift = neighbourShift(step))
            rect.Offset(0, *shift);
    return rect;
}

std::optional<int> CNoteHeads::neighbourShift(int step) const
{
    // The outer optional tells whether this direction was looked up, the inner one whether a stave
    // was found. Slot 0 is below, slot 1 above.
    std::optional<std::optional<int>>& cached = m_aShift[step > 0 ? 0 : 1];
    if (cached)
        return *cached;
    // Marks the lookup as done before the checks, so an early return is remembered as "no such
    // stave" and not tried again.
    cached.emplace();
    const ScoreCursor* c = GetScoreCursor(m_pContext, m_nCursor);
    if (c == nullptr || c->m_nLevel < SL_STAVE)
        return *cached;
    const int index = c->m_anIndex[CD_STAVE] + step;
    const ScoreSystem* system = c->m_pSystem;
    if (index < 0 || index >= system->m_nStaveCount)
        return *cached;
    const int top = StaveHeaderOf(c->m_pStave)->m_rcStaff.top;
    // The neighbour's block is read only under its lock, and just the difference is kept: tops of
    // 100 here and 340 below give a shift of 240.
    WithLockedNode<std::uint8_t>(system->m_ahStaves[index], [&](std::uint8_t& block) {
        cached->emplace(StaveHeaderOf(&block)->m_rcStaff.top - top);
    });
    return *cached;
}
