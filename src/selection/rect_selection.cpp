/*
 * Turns a dragged rectangle into selection marks on systems or records and works out what needs
 * redrawing. SelectInRect drives it: it clears the old marks if asked, lets RectTouchesSystems
 * choose between whole systems and single records, and compares the old and new areas. The walks
 * share the work cursor through forEachSystem, and the score's marked count carries the result
 * between the steps. FixTupletSelection is a later pass that relies on the stave marks set by the
 * record selection.
 */
#include "selection/rect_selection.h"

#include "layout/rect_union.h"
#include "layout/row_kinds.h"
#include "selection/selection_marks_clear.h"
#include "selection/selection_walk.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "vovdoc/edit_score.h"
#include "vovdoc/kind_tables.h"

#include <algorithm>
#include <cstring>

namespace
{

// Strict on all sides, so a rectangle that only touches a system's edge does not meet it.
bool overlaps(const LRect& a, const LRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Edges included, as a box of no width still counts.
bool meetsInclusive(const SRect& box, const LRect& rect)
{
    return box.left <= rect.right && rect.left <= box.right && box.top <= rect.bottom &&
           rect.top <= box.bottom;
}

// Calls visit(system) for every system of the row's page, through the work
// cursor, while visit returns true.
template <typename Visit> void forEachSystem(CEditScore& score, int row, Visit&& visit)
{
    // When the row's page cannot be selected, nothing is visited and callers keep their starting
    // values.
    if (!SelectRowPage(score, row))
        return;
    ScoreContext* context = score.GetContext();
    ScoreCursor& work = context->m_aCursors[kSelectionWork];
    for (int n = 0; SelectSystem(context, kSelectionWork, n) != 0; ++n)
        if (!visit(work))
            return;
}

// Marks every record of the stave with the symbol's tag family (its first
// three letters) and group id: the start and all its parts.
void markGroup(std::uint8_t* block, const std::uint8_t* symbol)
{
    // Comparing three letters lets "slur" and "slu-" count as one family, and the id separates one
    // slur from another. The marked count is left alone.
    const int id = GetObjectGroupId(symbol);
    ForEachBlockRecord(block, [&](int, std::uint8_t* record) {
        if (std::memcmp(record, symbol, 3) == 0 && GetObjectGroupId(record) == id)
            RecordHeaderOf(record).m_bFlags |= kObjSelected;
        return true;
    });
}

int stemVoice(const std::uint8_t* stem)
{
    return StemView(stem).m_bVoice & 0x3f;
}

} // namespace

bool RectTouchesSystems(CEditScore& score, int row, const LRect& rect)
{
    bool met = false;
    bool whole = false;
    forEachSystem(score, row, [&](ScoreCursor& work) {
        const LRect system = SystemPageRect(*work.m_pSystem);
        if (!overlaps(system, rect))
            return true;
        // Either a system was met earlier, or this one alone is enclosed on the left, top and
        // bottom. The right edge is not tested. A first system that fails this only sets `met`,
        // and the walk goes on to look for a second.
        if (met || (rect.left < system.left && rect.top < system.top &&
                    rect.bottom > system.bottom)) {
            whole = true;
            return false;
        }
        met = true;
        return true;
    });
    return whole;
}

int SelectSystemsInRect(CEditScore& score, int row, LRect& rect)
{
    // The count restarts here but marks already on systems stay, so a caller who wants a fresh
    // selection must clear them first.
    score.SetMarkedCount(0);
    LRect area{};
    forEachSystem(score, row, [&](ScoreCursor& work) {
        const LRect system = SystemPageRect(*work.m_pSystem);
        if (overlaps(system, rect)) {
            SetMark(work.m_pSystem->m_abKept[0], kNodeSelected, true);
            SetMark(work.m_pPage->m_abKept[0], kHoldsSelection, true);
            score.SetMarkedCount(score.MarkedCount() + 1);
            JoinRect(area, system);
        }
        return true;
    });
    rect = area;
    return 1;
}

int SelectObjectsInRect(CEditScore& score, int row, LRect& rect, bool wholeLineSymbols, int voice)
{
    score.SetMarkedCount(0);
    // The band is copied because `rect` is overwritten with the union at the end.
    const LRect band = rect;
    LRect area{};
    ScoreContext* context = score.GetContext();
    forEachSystem(score, row, [&](ScoreCursor& work) {
        int before = score.MarkedCount();
        for (int n = 0; SelectStave(context, kSelectionWork, n) != 0; ++n) {
            std::uint8_t* block = work.m_pStave;
            // A stave's own mark is dropped on entry and set again only when one of its records is
            // counted.
            SetMark(StaveNodeByte(block), kNodeSelected, false);
            const SPoint origin = StaveOriginOf(block);
            LRect local = band;
            local.Offset(-origin.x, -origin.y);
            // Holds the last chord in this stave whose box met the band, so that a stem further on
            // can mark it. This relies on a chord's record coming before its stems.
            std::uint8_t* chord = nullptr;
            ForEachBlockRecord(block, [&](int, std::uint8_t* record) {
                if (IsContinuation(record))
                    return true;
                const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
                if (!meetsInclusive(box, local))
                    return true;
                if (IsTag(record, "vrte")) {
                    chord = record;
                    return true;
                }
                if (IsTag(record, "beam"))
                    return true;
                bool mark = true;
                // The group is marked over the whole stave, including parts outside the band. Only
                // the record met by the band is counted and joined to the area.
                if (!wholeLineSymbols && (LineSymbolTable.FindByTag(
                                              reinterpret_cast<const char*>(record), -1) >= 0 ||
                                          IsTag(record, "pedd")))
                    markGroup(block, record);
                if (IsTag(record, "stem")) {
                    // The voice test decides the mark alone; the lines below it still widen the
                    // area and raise the count.
                    mark = voice == kAllVoices || stemVoice(record) == voice;
                    if (mark && chord != nullptr)
                        RecordHeaderOf(chord).m_bFlags |= kObjSelected;
                }
                JoinRect(area, {box.left + origin.x, box.top + origin.y, box.right + origin.x,
                                box.bottom + origin.y});
                if (mark)
                    RecordHeaderOf(record).m_bFlags |= kObjSelected;
                SetMark(StaveNodeByte(block), kNodeSelected, true);
                score.SetMarkedCount(score.MarkedCount() + 1);
                return true;
            });
        }
        // An empty system lets the walk go on to the next. The first one with a counted record is
        // flagged as holding a selection, as is its page, and ends the walk, so a selection of
        // records stays within one system.
        if (score.MarkedCount() == before)
            return true;
        SetMark(work.m_pSystem->m_abKept[0], kHoldsSelection, true);
        SetMark(work.m_pPage->m_abKept[0], kHoldsSelection, true);
        return false;
    });
    rect = area;
    return 1 + score.MarkedCount();
}

bool SelectInRect(CEditScore& score, int row, LRect& rect, bool clearFirst, int voice)
{
    LRect before{};
    int cleared = 0;
    // One is taken off the result so that it can be compared with the marked count. Without
    // clearing, the old area and number both stay zero.
    if (clearFirst)
        cleared = CollectDirtyRect(score, row, &before) - 1;
    // The selection calls replace the rectangle they are given, so they work on a copy while
    // `rect` still holds the band.
    LRect after = rect;
    if (RectTouchesSystems(score, row, rect))
        SelectSystemsInRect(score, row, after);
    else
        SelectObjectsInRect(score, row, after, false, voice);
    const int selected = score.MarkedCount();
    // An equal area alone is not enough, since a different number of records can have the same
    // union; the count must match as well.
    const bool same = before.left == after.left && before.top == after.top &&
                      before.right == after.right && before.bottom == after.bottom;
    if (same && cleared == selected) {
        rect = {};
    } else {
        rect = before;
        JoinRect(rect, after);
        // Areas (100, 200, 400, 300) and (300, 200, 600, 300) join to (100, 200, 600, 300) and
        // grow to (0, 100, 700, 400). An empty union is not grown, as that would ask for a
        // needless redraw.
        if (!rect.IsEmpty())
            rect = {rect.left - 100, rect.top - 100, rect.right + 100, rect.bottom + 100};
    }
    return selected > 0;
}

void FixTupletSelection(CEditScore& score, int row)
{
    ScoreContext* context = score.GetContext();
    forEachSystem(score, row, [&](ScoreCursor& work) {
        for (int n = 0; SelectStave(context, kSelectionWork, n) != 0; ++n) {
            std::uint8_t* block = work.m_pStave;
            if (!HasMark(StaveNodeByte(block), kNodeSelected))
                continue;
            // Both values describe the walk so far and start afresh in each stave: whether the
            // latest stem is marked, and the id of the last tuplet kept. The result therefore
            // depends on a stem coming before its tuplet records in the stream.
            bool stemMarked = false;
            int tuplet = -1;
            ForEachBlockRecord(block, [&](int, std::uint8_t* record) {
                if (IsTag(record, "stem")) {
                    stemMarked = (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
                } else if (IsTag(record, "tupl") &&
                           (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0) {
                    if (!stemMarked) {
                        RecordHeaderOf(record).m_bFlags &= static_cast<std::uint8_t>(~kObjSelected);
                        score.SetMarkedCount(score.MarkedCount() - 1);
                    } else {
                        tuplet = GetObjectGroupId(record);
                    }
                } else if (IsTag(record, "tup~") && stemMarked && tuplet != -1 &&
                           GetObjectGroupId(record) == tuplet &&
                           (RecordHeaderOf(record).m_bFlags & kObjSelected) == 0) {
                    RecordHeaderOf(record).m_bFlags |= kObjSelected;
                    score.SetMarkedCount(score.MarkedCount() + 1);
                }
                return true;
            });
        }
        return true;
    });
}
