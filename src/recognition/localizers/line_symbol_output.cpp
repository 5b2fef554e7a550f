// The line symbols written into the score page: hairpins through the
// hairpin tool, ties and slurs through the curve writer, tuplets through
// the tuplet tool (all in Insert mode), then voltas as the ending marks of
// the nearest barline.

#include "recognition/localizers/line_symbols.h"

#include "editing/editor_state.h"
#include "notation_tools/staff_symbol_tools.h"
#include "notation_tools/tuplet_tool.h"
#include "recognition/localizers/localizer.h"
#include "editops/selection_marks.h"
#include "layout/symbol_placement.h"
#include "recognition/symbols/stave_selection.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

// The tool modes of the editor's mode word, and Insert among them.
constexpr std::uint32_t kToolModes = 0x30bff8;
constexpr std::uint32_t kInsertMode = 0x10;
// A curve within 10 pixels of a complete bracket belongs to it (pixels).
constexpr int kBracketSlack = 10;
// The rect a bracket is written through reaches a staff height towards its
// notes (staff heights; half a height missed the notes whose stems point
// away from the bracket, their heads beyond the other stems' ends, so a
// triplet was written over two of its notes).
constexpr int kBracketReachStaffHeights = 1;
// The bends the curve writer knows: a cup and an arch.
constexpr int kCupBend = 2;
constexpr int kArchBend = 1;


bool OverlapsHorizontally(const LRect& a, const LRect& b)
{
    return a.left < b.right && b.left < a.right;
}

// The chords of the selected stave under the span [left, right] (page x)
// marked, as a drag of the hairpin tool over them leaves them. The tool
// takes a hairpin that follows two marked chords or more; a hairpin drawn
// under a single chord (a long note) leads to the chord after it, so that
// chord is marked too: the hairpin's parts then stand around its one chord
// and keep the rectangle drawn. The marks are cleared when the write is
// done.
class CChordsUnderSpan
{
public:
    CChordsUnderSpan(ScoreContext* context, int cursor, int left, int right)
        : m_pContext(context), m_nCursor(cursor)
    {
        const SRect* stave = GetStaveRect(context, cursor);
        if (stave == nullptr)
            return;
        int under = 0;
        VovObject* after = nullptr;
        for (std::uint8_t* o = FirstObject(context, cursor); o != nullptr; o = NextObject(context, cursor)) {
            if (!HasTag(o, "vrte"))
                continue;
            VovObject& chord = *reinterpret_cast<VovObject*>(o);
            if (chord.m_rcBox.right + stave->left >= left && chord.m_rcBox.left + stave->left <= right) {
                chord.m_bFlags |= kObjSelected;
                ++under;
            } else if (after == nullptr && chord.m_rcBox.left + stave->left > right) {
                after = &chord;
            }
        }
        if (under == 1 && after != nullptr)
            after->m_bFlags |= kObjSelected;
    }
    ~CChordsUnderSpan()
    {
        if (std::uint8_t* block = m_pContext->m_aCursors[m_nCursor].m_pStave)
            MarkStaveObjects(block, false);
    }
    CChordsUnderSpan(const CChordsUnderSpan&) = delete;
    CChordsUnderSpan& operator=(const CChordsUnderSpan&) = delete;

private:
    ScoreContext* m_pContext;
    int m_nCursor;
};

} // namespace

bool CLineSymbolSet::IsInsideBracket(const LRect& rect) const
{
    for (const auto& b : m_Brackets) {
        if (!b->IsComplete())
            continue;
        const LRect& r = b->m_rect;
        if (rect.left >= r.left - kBracketSlack && rect.right <= r.right + kBracketSlack &&
            rect.top >= r.top - kBracketSlack && rect.bottom <= r.bottom + kBracketSlack)
            return true;
    }
    return false;
}

int CLineSymbol::WriteToScore(ScoreContext* context, int cursor, CScore& score, CLineSymbolSet& set, int retry)
{
    if (SelectStaveByPageIndex(context, cursor, m_nStave) == 0)
        return 0;
    if (IsHairpin()) {
        // The hairpin's own stave tells whether it stands under the staff.
        const CLocStaveParams& params = set.StaveParams(m_nStave);
        const int middle = (params.GetStartPoint().y + params.GetEndPoint().y) / 2 + params.m_nStaffHeight / 2;
        LRect rect = m_rect;
        if (middle < (rect.top + rect.bottom) / 2)
            std::swap(rect.top, rect.bottom);
        const CChordsUnderSpan marked(context, cursor, m_rect.left, m_rect.right);
        OnHairpinTool(score, m_nSymbolId, rect, false);
        return 1;
    }
    if (!IsCurve())
        return 1;
    const SRect ends{static_cast<std::int16_t>(m_left.x), static_cast<std::int16_t>(m_left.y),
                     static_cast<std::int16_t>(m_right.x), static_cast<std::int16_t>(m_right.y)};
    int symbolId = m_nSymbolId;
    m_nWriteResult = AttachTieOrSlur(ToLineSRect(m_area), ends, m_bOpensUpwards != 0 ? kCupBend : kArchBend, score,
                                     context, set.Page(), set.CurveListsView(), m_nStave, retry != 0, symbolId);
    m_nSymbolId = symbolId;
    return m_nWriteResult;
}

void CLineSymbolSet::WriteToScore(ScoreContext* context, int cursor, CScore& score, CEditorState& editor)
{
    if (m_pPage == nullptr)
        return;
    const std::uint32_t mode = editor.ModeWord() & kToolModes;
    editor.SetModeBits(mode, kInsertMode);
    const std::size_t count = m_Curves.size();
    for (std::size_t i = 0; i < count; ++i)
        if (!IsInsideBracket(m_Curves[i]->m_area))
            m_Curves[i]->WriteToScore(context, cursor, score, *this, 0);
    for (std::size_t i = 0; i < count; ++i) {
        CLineSymbol& c = *m_Curves[i];
        if (!c.IsCurve() || c.m_nWriteResult != 0)
            continue;
        bool tieAbove = false;
        bool tieBelow = false;
        for (const auto& t : m_Curves) {
            if (t.get() == &c || t->m_nSymbolId != kTieSymbolId || t->m_nStave != c.m_nStave ||
                !OverlapsHorizontally(t->m_area, c.m_area))
                continue;
            tieAbove = tieAbove || t->m_rect.top < c.m_rect.top;
            tieBelow = tieBelow || t->m_rect.bottom > c.m_rect.bottom;
        }
        if (!IsInsideBracket(c.m_area))
            c.WriteToScore(context, cursor, score, *this, tieAbove && tieBelow ? 0 : 1);
    }
    TieNotes(context, cursor, score);
    for (const auto& b : m_Brackets)
        b->WriteToScore(context, cursor, score, *this);
    editor.SetModeBits(kInsertMode, mode);
    for (const auto& v : m_Endings) {
        if (v->m_bStartHook != 0)
            v->WriteStart(context, cursor, score, *this);
        if (v->m_bEndHook != 0)
            v->WriteEnd(context, cursor, score, *this);
    }
    // A marked start carries every ending bit (0x0F) until the endings are
    // numbered, as the ending tool numbers them after each mark: unnumbered,
    // the first ending was drawn "15." and played as the fifteenth.
    if (!m_Endings.empty())
        RenumberEndings(score);
}

void CTupletBracket::WriteToScore(ScoreContext* context, int cursor, CScore& score, const CLineSymbolSet& set) const
{
    if (!IsComplete())
        return;
    if (SelectStaveByPageIndex(context, cursor, m_nStave) == 0)
        return;
    const int h = kBracketReachStaffHeights * set.StaveParams(m_nStave).m_nStaffHeight;
    const LRect rect = m_nSide > 0 ? LRect{m_rect.left, m_rect.bottom, m_rect.right, m_rect.top - h}
                                   : LRect{m_rect.left, m_rect.top, m_rect.right, m_rect.bottom + h};
    ApplyTupletRect(score, kTupletSymbolId, rect);
}
