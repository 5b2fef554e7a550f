// The markings dragged over the notes: trills, hairpins and slurs, each a
// start record and an end record bound by one id.

#include "editing/edit_mode.h"
#include "editing/tool_table.h"
#include "editops/span_markings.h"
#include "layout/slur_layout.h"
#include "layout/span_limits.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "notation_tools/staff_symbol_tools.h"
#include "notation_tools/tool_edit.h"
#include "platform/vov_document_block.h"
#include "selection/shape_kinds.h"
#include "store/lrect.h"
#include "store/records/record_view.h"
#include "store/stave_scans.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <cstring>

using namespace tool_edit;

namespace
{

// Marking types of the store's marking operations.
constexpr int kTrillType = 21;
constexpr int kSlurType = 23;
constexpr int kHairpinType = 25;
// The trill's marking value, and its value byte that takes the trill
// settings.
constexpr int kTrillValue = 1;
constexpr int kValueByte = 19;
// A trill dragged with the mouse is marked 2 spaces left of where it was
// dragged, and stored back where the user put it.
constexpr int kTrillShiftSpaces = 2;
// The tallest trill box a change keeps.
constexpr int kMaxTrillHeight = 30;
// A slur curves below the notes for direction 1, above them for -1.
constexpr int kSlurBelow = 1;
constexpr int kSlurAbove = -1;
// The hairpin subtypes, and the Decrescendo tool (the Crescendo tool and
// any other give a crescendo).
constexpr int kCrescendo = 1;
constexpr int kDecrescendo = 2;

bool draggedDownward(const LRect& drag)
{
    return drag.bottom >= drag.top;
}

int startOf(int pair)
{
    return pair & 0xFFFF;
}

int endOf(int pair)
{
    return (pair >> 16) & 0xFFFF;
}

// The end record of the held start record of `startTag`; -1 when the start
// is not held or its end is missing.
int heldEnd(CScore& score, const char* startTag)
{
    const int held = score.Interaction().Shape().m_nHeldObject;
    if (held < 0 || !HasTag(StaveBytes(score, 0, held), startTag))
        return -1;
    score.GoToObject(0, held);
    const int pair = FindMarkingPair(score.GetContext());
    return pair < 0 ? -1 : endOf(pair);
}

// Puts the held record's box back as it was at the grab.
int restoreHeld(CScore& score)
{
    StoreBox(*StaveRecord(score, 0, score.Interaction().Shape().m_nHeldObject), HeldBox(score.Interaction().Shape()));
    return 2;
}

// Sorts the end record and then the held start record into the row; the
// start's offset follows the end when the end moved in front of it.
void sortPairIntoRow(CScore& score, int end)
{
    int held = score.Interaction().Shape().m_nHeldObject;
    const int size = StaveBytes(score, 0, end)[4];
    const int moved = score.SortObjectIntoRow(0, end);
    if (moved > 0 && end > held && moved <= held)
        held += size;
    score.Interaction().Shape().m_nHeldObject = held;
    const int sorted = score.SortObjectIntoRow(0, held);
    if (sorted > 0)
        score.Interaction().Shape().m_nHeldObject = sorted;
}

// ---- Trill ------------------------------------------------------------------------------

int insertTrill(CScore& score, LRect rect, bool markKey)
{
    ObjScan scan(&score, 0);
    if (scan.FindStemAt(rect.left, rect.top) < 0)
        return 0;
    const int shift = kTrillShiftSpaces * StaveMetrics(score, 0).m_nSpace;
    const bool shiftRight = rect.right - rect.left > shift;
    if (!markKey) {
        rect.left -= shift;
        if (shiftRight)
            rect.right -= shift;
    }
    const int pair = AddMarking(score.GetContext(), ToSRect(rect), kTrillType, kTrillValue, true,
                                markKey, false);
    if (pair < 0)
        return 0;
    VovObject* start = StaveRecord(score, 0, startOf(pair));
    start->m_nAnchorDx = 0;
    reinterpret_cast<std::uint8_t*>(start)[kValueByte] =
        static_cast<std::uint8_t>(g_VovDocBlock.TrillSettings());
    if (!markKey) {
        LRect box = BoxOf(*start);
        box.left += shift;
        if (shiftRight)
            box.right += shift;
        StoreBox(*start, box);
    }
    HideWhileEditingHidden(score, startOf(pair));
    PlaceTrill(score, pair);
    return 1;
}

int changeTrill(CScore& score, const LRect& rect)
{
    const int pair =
        ReplaceMarking(score.GetContext(), ToSRect(rect), kTrillType, kTrillValue, true);
    if (pair < 0)
        return 0;
    for (int offset : {startOf(pair), endOf(pair)}) {
        VovObject* record = StaveRecord(score, 0, offset);
        reinterpret_cast<std::uint8_t*>(record)[kValueByte] =
            static_cast<std::uint8_t>(g_VovDocBlock.TrillSettings());
        LRect box = BoxOf(*record);
        if (box.bottom - box.top > kMaxTrillHeight) {
            box.top = box.bottom - kMaxTrillHeight;
            StoreBox(*record, box);
        }
    }
    PlaceTrill(score, pair);
    return 2;
}

int editTrill(CScore& score, const LRect& rect, bool markKey)
{
    switch (ToolMode()) {
    case kModeInsert:
        return insertTrill(score, rect, markKey);
    case kModeChange:
        return changeTrill(score, rect);
    case kModeDeleteGroup:
        return RemoveMarking(score.GetContext(), ToSRect(rect), kTrillType, kTrillValue) >= 0 ? 2
                                                                                              : 0;
    case kModeEditShape: {
        if (score.Interaction().Shape().m_nHeldObject < 0)
            return 0;
        const int end = heldEnd(score, "tril");
        if (end < 0)
            return restoreHeld(score);
        StoreBox(*StaveRecord(score, 0, end),
                 BoxOf(*StaveRecord(score, 0, score.Interaction().Shape().m_nHeldObject)));
        sortPairIntoRow(score, end);
        return 2;
    }
    default:
        return 0;
    }
}

// ---- Hairpin ----------------------------------------------------------------------------

// The settings' velocities of a new hairpin: start and end.
void giveHairpinVelocities(CScore& score, int pair, int subtype)
{
    const VovDocumentBlock& d = g_VovDocBlock;
    const bool crescendo = subtype == kCrescendo;
    StaveBytes(score, 0, startOf(pair))[kValueByte] = static_cast<std::uint8_t>(
        crescendo ? d.HairpinCrescendoStart() : d.HairpinDecrescendoStart());
    StaveBytes(score, 0, endOf(pair))[kValueByte] =
        static_cast<std::uint8_t>(crescendo ? d.HairpinCrescendoEnd() : d.HairpinDecrescendoEnd());
}

int insertHairpin(CScore& score, int subtype, const LRect& drag, bool markKey)
{
    const int pair = AddMarking(score.GetContext(), ToSRect(NormalizedRect(drag)), kHairpinType,
                                subtype, false, markKey, draggedDownward(drag));
    if (pair < 0 || !HasTag(StaveBytes(score, 0, startOf(pair)), "dyna"))
        return 0;
    giveHairpinVelocities(score, pair, subtype);
    if (markKey)
        PlaceKeyboardHairpin(score, pair);
    StaveRecord(score, 0, startOf(pair))->m_nAnchorDx = 0;
    HideWhileEditingHidden(score, startOf(pair));
    PlaceHairpin(score, pair);
    return 1;
}

int editHairpin(CScore& score, int subtype, const LRect& drag, bool markKey)
{
    const LRect rect = NormalizedRect(drag);
    switch (ToolMode()) {
    case kModeInsert:
        return insertHairpin(score, subtype, drag, markKey);
    case kModeChange:
        return ReplaceMarking(score.GetContext(), ToSRect(rect), kHairpinType, subtype, false) >= 0
                   ? 2
                   : 0;
    case kModeDeleteGroup:
        return RemoveMarking(score.GetContext(), ToSRect(rect), kHairpinType, subtype) >= 0 ? 2 : 0;
    case kModeEditShape: {
        const int held = score.Interaction().Shape().m_nHeldObject;
        if (held < 0)
            return 0;
        const int end = heldEnd(score, "dyna");
        if (end < 0)
            return restoreHeld(score);
        VovObject* endRecord = StaveRecord(score, 0, end);
        const VovObject* start = StaveRecord(score, 0, held);
        StoreBox(*endRecord, BoxOf(*start));
        endRecord->m_bFlags = start->m_bFlags;
        sortPairIntoRow(score, end);
        return 2;
    }
    default:
        return 0;
    }
}

// ---- Slur -------------------------------------------------------------------------------

int layOutNewSlur(CScore& score, int pair, int direction)
{
    if (pair < 0 || !HasTag(StaveBytes(score, 0, startOf(pair)), "slur"))
        return 0;
    StaveRecord(score, 0, startOf(pair))->m_nAnchorDx = 0;
    HideWhileEditingHidden(score, startOf(pair));
    if (LayoutSlur(score, startOf(pair), endOf(pair), direction, nullptr, nullptr) < 0) {
        const SRect named{-1, -1, -1, static_cast<std::int16_t>(startOf(pair))};
        RemoveMarking(score.GetContext(), named, kSlurType, 0);
        return 0;
    }
    return 2;
}

// The dragged slur's end record mirrors it; it is laid out again when it
// was dragged across to the other side of the notes, else sorted into the
// row with its end.
int finishSlurShape(CScore& score)
{
    const int held = score.Interaction().Shape().m_nHeldObject;
    if (held < 0)
        return 0;
    const int end = heldEnd(score, "slur");
    if (end < 0)
        return restoreHeld(score);
    std::uint8_t* endBytes = StaveBytes(score, 0, end);
    std::memcpy(endBytes, StaveBytes(score, 0, held), sizeof(CurveRecord));
    RecordHeaderOf(endBytes).m_szTag[3] = '-';
    VovObject* start = StaveRecord(score, 0, held);
    const int left = start->m_rcBox.left;
    start->m_nAnchorDx = static_cast<std::int16_t>(SpanStartX(score, 0, held) - left);
    StaveRecord(score, 0, end)->m_nAnchorDx =
        static_cast<std::int16_t>(SpanEndX(score, 0, held) - left);
    const int top = start->m_rcBox.top;
    const int savedTop = HeldBox(score.Interaction().Shape()).top;
    if ((top < 1 && savedTop > 0) || (top >= 1 && savedTop < 0)) {
        LayoutSlur(score, held, end, top < 1 ? kSlurAbove : kSlurBelow, nullptr, nullptr);
        return 2;
    }
    sortPairIntoRow(score, end);
    return 2;
}

int editSlur(CScore& score, const LRect& drag, bool markKey)
{
    const SRect rect = ToSRect(NormalizedRect(drag));
    const int direction = draggedDownward(drag) ? kSlurAbove : kSlurBelow;
    switch (ToolMode()) {
    case kModeInsert:
        return layOutNewSlur(
            score, AddMarking(score.GetContext(), rect, kSlurType, 0, true, markKey, false),
            direction);
    case kModeChange:
        return layOutNewSlur(score, ReplaceMarking(score.GetContext(), rect, kSlurType, 0, true),
                             direction);
    case kModeDeleteGroup:
        return RemoveMarking(score.GetContext(), rect, kSlurType, 0) >= 0 ? 2 : 0;
    case kModeEditShape:
        return finishSlurShape(score);
    default:
        return 0;
    }
}

} // namespace

int OnTrillTool(CScore& score, const LRect& drag, bool markKey)
{
    return InStaveEdit(score, [&] { return editTrill(score, NormalizedRect(drag), markKey); });
}

int OnHairpinTool(CScore& score, int tool, const LRect& drag, bool markKey)
{
    const int subtype = tool == tool_id::kDecrescendoHairpin ? kDecrescendo : kCrescendo;
    const std::uint32_t mode = ToolMode();
    const int result =
        InStaveEdit(score, [&] { return editHairpin(score, subtype, drag, markKey); });
    if (mode == kModeInsert || mode == kModeChange)
        RefreshMidiFromCursor0(score);
    if (result != 0)
        score.SetControllerPosition(0);
    return result;
}

int OnSlurTool(CScore& score, const LRect& drag, bool markKey)
{
    return InStaveEdit(score, [&] { return editSlur(score, drag, markKey); });
}
