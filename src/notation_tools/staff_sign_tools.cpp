// The one-record staff symbols: repeat signs, tempo words and dynamics
// marks.

#include "editing/edit_mode.h"
#include "editing/tool_table.h"
#include "editops/stave_symbols.h"
#include "editops/stave_walks.h"
#include "geometry/glyph_painter.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "notation_tools/sign_tool_support.h"
#include "notation_tools/staff_symbol_tools.h"
#include "notation_tools/tool_dispatch.h"
#include "notation_tools/tool_edit.h"
#include "store/records/record_view.h"
#include "store/stave_scans.h"
#include "store/vov_object.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <vector>

using namespace tool_edit;

namespace
{

// The tempo words' text items, Lento first, and their number; their codes
// run from 1 in the same order.
constexpr int kFirstTempoWordItem = 1000;
constexpr int kTempoWords = 8;
// Sforzato and Sforzando stand in front of the chord of the stem they mark.
constexpr int kSforzato = 11;
constexpr int kSforzando = 12;
// How often a new repeat sign is lifted clear of the records under it.
constexpr int kMaxRepeatLifts = 5;
// A repeat sign's bottom lies this many spaces above the staff.
constexpr int kRepeatSpacesAbove = 3;

bool isRecord(CScore& score, int offset, const char* tag)
{
    return offset >= 0 && HasTag(StaveBytes(score, 0, offset), tag);
}

LSize glyphSize(const CStaffMetrics& metrics, int glyph)
{
    return CGlyphPainter(&metrics).GlyphSize(glyph);
}

// The record of the stave other than `self` (and other than a '~' or '^'
// part) whose box holds the stave point; -1 when none.
int recordUnder(CScore& score, SPoint point, int self)
{
    int found = -1;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (at == self || IsPartRecord(record))
            return true;
        const LRect box = BoxOf(*reinterpret_cast<VovObject*>(record));
        if (point.x >= box.left && point.x < box.right && point.y >= box.top &&
            point.y < box.bottom) {
            found = at;
            return false;
        }
        return true;
    });
    return found;
}

// The stave x of a new repeat sign: the centre of the barline within a
// space of the click, or, for "Repeat last measure", the middle between the
// barlines around the click (the staff's ends where there is none). -1
// when the sign may not go there.
int repeatSignX(CScore& score, int subtype, int clickX, const CStaffMetrics& metrics)
{
    std::vector<LRect> barlines;
    ForEachStaveRecord(score, 0, [&](int, std::uint8_t* record) {
        if (HasTag(record, "barl"))
            barlines.push_back(BoxOf(*reinterpret_cast<VovObject*>(record)));
        return true;
    });
    const int space = metrics.m_nSpace;
    if (subtype != kMeasureRepeatKind) {
        if (score.GetStaveIndex(0) != 0)
            return -1;
        for (const LRect& box : barlines) {
            if (clickX >= box.left - space && clickX <= box.right + space)
                return (box.left + box.right) / 2;
        }
        return -1;
    }
    const int half = metrics.m_nHeight / 2;
    const int x = std::clamp(clickX, half, std::max(half, metrics.m_nWidth - half));
    int before = 0;
    int after = metrics.m_nWidth;
    for (const LRect& box : barlines) {
        const int centre = (box.left + box.right) / 2;
        if (centre < x) {
            before = centre;
        } else {
            after = centre;
            break;
        }
    }
    return (before + after) / 2;
}

int insertRepeatSign(CScore& score, const KindRow& row, SPoint page)
{
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const SPoint origin = score.GetStaveOrigin(0);
    const int x = repeatSignX(score, row.m_nSubtype, page.x - origin.x, metrics);
    if (x < 0)
        return 0;
    const int offset = InsertRepeatAt(score.GetContext(), {origin.x + x, page.y}, row.m_nSubtype);
    if (!isRecord(score, offset, "repe"))
        return 0;
    const LSize size = glyphSize(metrics, row.m_nSymbol);
    VovObject* record = StaveRecord(score, 0, offset);
    record->SetAnchorPoint(origin.x + x - size.cx / 2, page.y - size.cy / 2, origin.x, origin.y,
                           size.cx / 2);
    HideWhileEditingHidden(score, offset);
    LRect box = BoxOf(*record);
    box.right = box.left + size.cx;
    box.bottom = row.m_nSubtype == kMeasureRepeatKind ? (size.cy + metrics.m_nHeight) / 2
                                                      : -kRepeatSpacesAbove * metrics.m_nSpace;
    box.top = box.bottom - size.cy;
    for (int lift = 0; lift < kMaxRepeatLifts; ++lift) {
        const int under =
            recordUnder(score, {(box.left + box.right) / 2, (box.top + box.bottom) / 2}, offset);
        if (under < 0)
            break;
        box.bottom = BoxOf(*StaveRecord(score, 0, under)).top - metrics.m_nSpace;
        box.top = box.bottom - size.cy;
    }
    StoreBox(*StaveRecord(score, 0, offset), box);
    return 1;
}

int editRepeatSign(CScore& score, const KindRow& row, SPoint page)
{
    switch (ToolMode()) {
    case kModeInsert:
        return insertRepeatSign(score, row, page);
    case kModeChange: {
        const int offset = SetRepeatAt(score.GetContext(), page, row.m_nSubtype);
        if (offset < 0)
            return 0;
        PlaceRepeatSign(score, offset);
        return 3;
    }
    case kModeDeleteGroup:
        return DeleteRepeatAt(score.GetContext(), page) >= 0 ? 2 : 0;
    case kModeEditShape:
        return sign_tools::SortHeldIntoRow(score) ? 2 : 0;
    default:
        return 0;
    }
}

int editTempoWord(CScore& score, int code, SPoint page)
{
    switch (ToolMode()) {
    case kModeInsert: {
        const int offset = InsertTempoAt(score.GetContext(), page, code);
        if (!isRecord(score, offset, "temp"))
            return 0;
        const LSize size = glyphSize(StaveMetrics(score, 0), kFirstTempoWordItem + code - 1);
        const SPoint origin = score.GetStaveOrigin(0);
        StaveRecord(score, 0, offset)
            ->SetAnchorPoint(page.x, page.y - size.cy / 2, origin.x, origin.y, 0);
        HideWhileEditingHidden(score, offset);
        PlaceTempoWord(score, offset);
        return 1;
    }
    case kModeChange: {
        const int offset = SetTempoAt(score.GetContext(), page, code);
        if (offset < 0)
            return 0;
        PlaceTempoWord(score, offset);
        return 2;
    }
    case kModeDeleteGroup:
        return DeleteTempoAt(score.GetContext(), page) >= 0 ? 2 : 0;
    case kModeEditShape:
        return sign_tools::SortHeldIntoRow(score) ? 2 : 0;
    default:
        return 0;
    }
}

// A sforzato or sforzando goes a unit left of the chord of the stem under
// the click (1.5 spaces left of the stem without a chord), and at least a
// unit left of the click; false without a stem there.
bool besideStem(CScore& score, SPoint& page)
{
    ObjScan scan(&score, 0);
    const int stem = scan.FindStemAt(page.x, page.y);
    if (stem < 0)
        return false;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const SPoint origin = score.GetStaveOrigin(0);
    const int chord = scan.FindChordBefore(stem);
    const int x = chord >= 0 ? BoxOf(*StaveRecord(score, 0, chord)).left - metrics.m_nUnit
                             : BoxOf(*StaveRecord(score, 0, stem)).left - metrics.m_nSpace * 3 / 2;
    page.x = std::min(origin.x + x, page.x - 1);
    return true;
}

int editDynamics(CScore& score, const KindRow& row, SPoint page)
{
    const int subtype = row.m_nSubtype;
    switch (ToolMode()) {
    case kModeInsert: {
        if ((subtype == kSforzato || subtype == kSforzando) && !besideStem(score, page))
            return 0;
        const CStaffMetrics metrics = StaveMetrics(score, 0);
        // The mark's x lies a space left of the point its glyph starts at
        // (its anchor, below): it goes into the row by that x, as every
        // record does, so that a mark under a note comes before the note's
        // chord and plays from it.
        const SPoint markX{page.x - metrics.m_nSpace, page.y};
        const int offset = InsertDynamicsAt(score.GetContext(), markX, subtype);
        if (!isRecord(score, offset, "dyns"))
            return 0;
        const LSize size = glyphSize(metrics, row.m_nSymbol);
        const SPoint origin = score.GetStaveOrigin(0);
        StaveRecord(score, 0, offset)
            ->SetAnchorPoint(page.x, page.y - size.cy / 2, origin.x, origin.y, -metrics.m_nSpace);
        HideWhileEditingHidden(score, offset);
        PlaceDynamicsMark(score, offset);
        return 1;
    }
    case kModeChange: {
        const int offset = SetDynamicsAt(score.GetContext(), page, subtype);
        if (offset < 0)
            return 0;
        PlaceDynamicsMark(score, offset);
        return 1;
    }
    case kModeDeleteGroup:
        return DeleteDynamicsAt(score.GetContext(), page) >= 0 ? 4 : 0;
    case kModeEditShape:
        return sign_tools::SortHeldIntoRow(score) ? 2 : 0;
    default:
        return 0;
    }
}

} // namespace

int OnRepeatSignTool(CScore& score, int tool, SPoint page)
{
    const int index = RepeatSignTable.FindByCode(tool);
    if (index < 0)
        return 0;
    const KindRow& row = RepeatSignTable.GetRow(index);
    return InStaveEdit(score, [&] { return editRepeatSign(score, row, page); });
}

int OnTempoWordTool(CScore& score, int tool, SPoint page, const ToolViewExtras& extras)
{
    const int word = tool - tool_id::kFirstTempoWord;
    const int code = word >= 0 && word < kTempoWords ? word + 1 : 1;
    const int result = InStaveEdit(score, [&] { return editTempoWord(score, code, page); });
    if (result != 0 && extras.pfnTempoNotice != nullptr)
        extras.pfnTempoNotice();
    return result;
}

int OnDynamicsTool(CScore& score, int tool, SPoint page)
{
    const int index = DynamicsTable.FindByCode(tool);
    if (index < 0)
        return 0;
    const KindRow& row = DynamicsTable.GetRow(index);
    const int result = InStaveEdit(score, [&] { return editDynamics(score, row, page); });
    if (result != 0)
        score.SetControllerPosition(0);
    return result;
}
