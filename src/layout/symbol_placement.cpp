#include "layout/symbol_placement.h"

#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "geometry/integer_steps.h"
#include "editops/system_barlines.h"
#include "editops/time_signatures.h"
#include "layout/layout_seams.h"
#include "layout/stave_records.h"
#include "store/key_signature.h"
#include "store/lrect.h"
#include "store/midi_link.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "vovdoc/kind_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kNaturalGlyph = 39;
constexpr int kSharpGlyph = 31;
constexpr int kFlatGlyph = 35;
constexpr int kTimeSignatureGlyph = 41;
constexpr int kSharpKind = 16;
constexpr int kKeyPositions = 7;
constexpr int kTempoWordFirstItem = 1000;
constexpr int kSforzato = 11;
constexpr int kSforzando = 12;

struct ClefGlyphRow {
    int m_nCode;
    int m_nGlyph;
    int m_nPercent; // top of the glyph below the top line, percent of the height
};

// Any other code is placed as the first row, the treble clef.
constexpr ClefGlyphRow kClefGlyphs[] = {
    {1, 24, -30},  {2, 25, 0},   {8, 25, 0},   {9, 25, 0},   {4, 26, 0},
    {3, 26, 25},   {5, 26, -25}, {6, 24, -30}, {7, 24, -30}, {10, 119, 25},
    {129, 27, 0},  {130, 28, 7}, {136, 28, 7}, {137, 28, 7}, {132, 29, 18},
    {131, 29, 44}, {133, 29, -8}, {134, 27, 0}, {135, 27, 0},
};

const ClefGlyphRow& clefGlyph(int code)
{
    for (const ClefGlyphRow& row : kClefGlyphs)
        if (row.m_nCode == code)
            return row;
    return kClefGlyphs[0];
}

int trillGlyph(int kind)
{
    switch (kind & 7) {
    case 2:
        return 71;
    case 4:
        return 72;
    case 6:
        return 73;
    default:
        return 70;
    }
}

void storeBox(VovObject& record, const LRect& box)
{
    record.m_rcBox = ToSRect(box);
}

// Sizes of a glyph (or text item) against the row's unscaled height.
LSize glyphSize(const CStaffMetrics& metrics, int glyph)
{
    return CGlyphPainter(&metrics).GlyphSize(glyph);
}

// The box keeps its left and top and takes the glyph's size.
void sizeToGlyph(VovObject& record, const CStaffMetrics& metrics, int glyph)
{
    const LSize size = glyphSize(metrics, glyph);
    record.m_rcBox.right = static_cast<std::int16_t>(record.m_rcBox.left + size.cx);
    record.m_rcBox.bottom = static_cast<std::int16_t>(record.m_rcBox.top + size.cy);
}

// Lifts the box so that its bottom lies at least one space above the top
// line, then above each stem of cursor 0's stave it meets by one space.
void liftAboveStems(IScoreHost& score, LRect& box, int space)
{
    if (box.bottom > -space)
        box.Offset(0, -space - box.bottom);
    ForEachStaveRecord(score, 0, [&](int, std::uint8_t* record) {
        if (HasTag(record, "stem")) {
            const LRect stem = BoxOf(*reinterpret_cast<VovObject*>(record));
            if (BoxesMeet(box, stem) && box.bottom > stem.top - space)
                box.Offset(0, stem.top - space - box.bottom);
        }
        return true;
    });
}

// A sforzato or sforzando moved clear of the first stem it meets.
void clearOfStem(IScoreHost& score, LRect& box, int space)
{
    LRect stem{};
    bool found = false;
    ForEachStaveRecord(score, 0, [&](int, std::uint8_t* record) {
        if (HasTag(record, "stem")) {
            const LRect candidate = BoxOf(*reinterpret_cast<VovObject*>(record));
            if (BoxesMeet(box, candidate)) {
                stem = candidate;
                found = true;
            }
        }
        return !found;
    });
    if (!found)
        return;
    const int width = box.Width();
    const int height = box.Height();
    box.left = (stem.left + stem.right) / 2 - width / 2;
    box.right = box.left + width;
    const bool below = (box.top + box.bottom) / 2 >= (stem.top + stem.bottom) / 2;
    if (below) {
        box.top = std::max(stem.bottom + space, 5 * space);
        box.bottom = box.top + height;
    } else {
        box.bottom = std::min(stem.top - space, -space);
        box.top = box.bottom - height;
    }
}

int kindGlyph(const KindTable& table, const char* tag, int subtype)
{
    const int row = table.FindByTag(tag, subtype);
    return row < 0 ? -1 : table.GetRow(row).m_nSymbol;
}

// Bytes of a barline.
constexpr int kBarHandle = 16;
constexpr int kBarNumber = 18;
constexpr int kBarFollowing = 20;
constexpr int kBarType = 22;
constexpr int kBarEnding = 24;
constexpr int kBarCount = 25;

int extraWidth(int type, int u)
{
    switch (type) {
    case 129:
        return u;
    case 130:
    case 138:
    case 131:
    case 134:
    case 135:
    case 139:
        return 4 * u;
    case 132:
    case 133:
    case 136:
    case 137:
        return 6 * u;
    case 140:
        return 9 * u;
    case 142:
    case 143:
    case 144:
    case 145:
        return 10 * u;
    case 146:
        return 7 * u;
    default:
        return 0;
    }
}

// The barline of the bar number in the cursor's stave; -1 when none.
int findBarline(IScoreHost& score, int cursor, int bar)
{
    int found = -1;
    ForEachStaveRecord(score, cursor, [&](int at, std::uint8_t* record) {
        if (HasTag(record, "barl") && ReadInt16(record, kBarNumber) == bar)
            found = at;
        return found < 0;
    });
    return found;
}

// Calls visit(stave index, stave count, barline) for the barline of the bar
// number in every stave of cursor 0's system, in the work cursor, which is
// put back afterwards.
template <typename Visit> void forEachSystemBarline(IScoreHost& score, int bar, Visit&& visit)
{
    CCursorKeep keep(score, kWorkCursor);
    ScoreContext* context = score.GetContext();
    if (score.CopyCursorPosition(kWorkCursor, 0, SL_SYSTEM) == 0)
        return;
    const int staves = GetStaveCount(context, kWorkCursor);
    for (int n = 0; n < staves; ++n) {
        if (SelectStave(context, kWorkCursor, n) == 0)
            continue;
        const int barline = findBarline(score, kWorkCursor, bar);
        if (barline >= 0)
            visit(n, staves, barline);
    }
}

// Tells the bound MIDI document the repeat data of the work cursor's
// barline, through its event.
void tellRepeatData(IScoreHost& score, int stave, int offset, const std::uint8_t* barline)
{
    IMidiLink* link = GetMidiLink();
    if (link == nullptr)
        return;
    ScoreContext* context = score.GetContext();
    const int type = barline[kBarType];
    VoiceEventRequest request;
    request.m_bRepeatStart = IsRepeatStartKind(type);
    request.m_bRepeatEnd = IsRepeatEndKind(type);
    request.m_bSecondRepeat = barline[kBarCount];
    request.m_bRepeatLow = barline[kBarEnding] & 0x0F;
    request.m_bRepeatHigh = static_cast<std::uint8_t>(barline[kBarEnding] >> 4);
    request.m_nScorePart = GetScorePartIndex(context, kWorkCursor);
    request.m_nPage = GetPageIndex(context, kWorkCursor);
    request.m_nSystem = GetSystemIndex(context, kWorkCursor);
    request.m_nRecordOffset = offset;
    request.m_nStaffId = GetCurrentStaffId(context, kWorkCursor);
    request.m_nStave = stave;
    link->SetVoiceEventFlags(score.GetHeader(), context, request,
                             static_cast<std::uint16_t>(ReadInt16(barline, kBarHandle)));
}

} // namespace

// ---- Signs ------------------------------------------------------------------------

int PlaceObjectGlyph(IScoreHost& score, int offset, int x, int row)
{
    VovObject* record = StaveRecord(score, row, offset);
    if (record == nullptr)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, row);
    const int code = reinterpret_cast<std::uint8_t*>(record)[16];
    const ClefGlyphRow& clef = clefGlyph(code);
    const LSize size = glyphSize(metrics, clef.m_nGlyph);
    // On a staff of its own kind the clef is centred on the staff: the height
    // that is left over, halved, above and below it.
    const int top = metrics.m_bEntryFlag != 0 ? (metrics.m_nHeight - size.cy) / 2
                                              : PercentOfHeight(clef.m_nPercent, metrics.m_nHeight);
    LRect box{x, top, x + size.cx, top + size.cy};
    if ((code & 0x7F) == 8)
        box.top -= metrics.m_nSpace;
    if ((code & 0x7F) == 7)
        box.right += metrics.m_nSpace / 2;
    storeBox(*record, box);
    record->m_nAnchorDx = static_cast<std::int16_t>(metrics.m_nUnit);
    if (row == 0)
        GetLayoutSeams().MakeRoomForSign(score, offset);
    return offset;
}

int PlaceKeySignature(IScoreHost& score, int offset, int x, int row)
{
    std::uint8_t* record = StaveBytes(score, row, offset);
    if (record == nullptr || !HasTag(record, "kysg"))
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, row);
    // Counts and clef codes come from files: every index stays inside the
    // seven positions, and an unknown clef takes the treble's row.
    const int clef = (record[22] & 0x7F) >= 1 && (record[22] & 0x7F) <= 10 ? record[22] & 0x7F : 1;
    LRect box{0, 0, 0, 0};
    const auto unite = [&box](const LRect& r) {
        if (box.IsEmpty()) {
            box = r;
            return;
        }
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    };
    const auto pass = [&](int kind, int glyph, int first, int count, bool naturals) {
        const LSize size = glyphSize(metrics, glyph);
        for (int n = first; n < first + count && n < kKeyPositions; ++n) {
            const int code = KeySigAccidentalPosition(clef, kind == kSharpKind ? n + 1 : -(n + 1));
            int y = metrics.PositionY(code, false) - size.cy / 2;
            if (glyph == kFlatGlyph)
                y -= metrics.m_nSpace / 2;
            const int width = naturals && n == first ? size.cx * 3 / 2 : size.cx;
            unite({x, y, x + width, y + size.cy});
            x += size.cx;
        }
    };
    const int first = record[20] == record[18] ? std::min<int>(record[21], kKeyPositions) : 0;
    pass(record[18], kNaturalGlyph, first, record[19], true);
    pass(record[20], record[20] == kSharpKind ? kSharpGlyph : kFlatGlyph, 0, record[21], false);
    if (box.IsEmpty())
        box = {x, 0, x + metrics.m_nSpace, metrics.m_nHeight};
    storeBox(*reinterpret_cast<VovObject*>(record), box);
    return offset;
}

int PlaceTimeSignature(IScoreHost& score, int offset, int x, int row)
{
    VovObject* record = StaveRecord(score, row, offset);
    if (record == nullptr)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, row);
    storeBox(*record, {x, 0, x + glyphSize(metrics, kTimeSignatureGlyph).cx, metrics.m_nHeight});
    record->m_nAnchorDx = 0;
    return offset;
}

// ---- Barlines and endings -------------------------------------------------------------

int PlaceBarline(IScoreHost& score, int offset)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr || !HasTag(record, "barl"))
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const auto& object = *reinterpret_cast<VovObject*>(record);
    const int bar = ReadInt16(record, kBarNumber);
    const int type = record[kBarType];
    const int u = metrics.m_nUnit;
    int x = object.m_rcBox.left + object.m_nAnchorDx;
    const int extra = extraWidth(type, u);
    int width = 4 * u + extra;
    int anchor = 2 * u;
    if (IsRepeatEndKind(type)) {
        width += 6 * u;
        anchor = 8 * u;
    }
    if (IsRepeatStartKind(type))
        width += 6 * u;
    if (metrics.m_nWidth - x < 2 * metrics.m_nSpace)
        x = metrics.m_nWidth - extra;

    ScoreContext* context = score.GetContext();
    forEachSystemBarline(score, bar, [&](int stave, int staves, int barline) {
        const SRect own = *GetStaveRect(context, kWorkCursor);
        int top = -(own.bottom - own.top) / 2;
        int bottom = own.bottom - own.top;
        if (stave > 0 && SelectStave(context, kWorkCursor, stave - 1) != 0) {
            top = GetStaveRect(context, kWorkCursor)->bottom - own.top;
            SelectStave(context, kWorkCursor, stave);
        }
        if (stave + 1 < staves && SelectStave(context, kWorkCursor, stave + 1) != 0) {
            bottom = GetStaveRect(context, kWorkCursor)->top - own.top;
            SelectStave(context, kWorkCursor, stave);
        }
        auto* line = StaveRecord(score, kWorkCursor, barline);
        storeBox(*line, {x - anchor, top, x - anchor + width, bottom});
        line->m_nAnchorDx = static_cast<std::int16_t>(anchor);
    });
    return offset;
}

int SetBarlineEnding(IScoreHost& score, int bar, int ending, int count)
{
    forEachSystemBarline(score, bar, [&](int stave, int, int barline) {
        std::uint8_t* record = StaveBytes(score, kWorkCursor, barline);
        record[kBarEnding] = static_cast<std::uint8_t>(ending);
        if (count > 0)
            record[kBarCount] = static_cast<std::uint8_t>(count);
        tellRepeatData(score, stave, barline, record);
    });
    return ending;
}

int SetRepeatBarline(IScoreHost& score, int bar, int flags)
{
    if (flags == 0)
        return 0;
    const bool low = (flags & 0x0F) != 0;
    const bool high = (flags & ~0x0F) != 0;
    int type = 132;
    if (low && !high)
        type = 129;
    else if ((low && high) || (flags >= 16 && flags <= 31))
        type = 137;
    forEachSystemBarline(score, bar, [&](int stave, int, int barline) {
        std::uint8_t* record = StaveBytes(score, kWorkCursor, barline);
        record[kBarType] = static_cast<std::uint8_t>(type);
        tellRepeatData(score, stave, barline, record);
    });
    return type;
}

int RenumberEndings(IScoreHost& score)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    int n = 0;
    UnselectPage(context, 0);
    for (int page = 0; SelectPage(context, 0, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
            if (SelectStave(context, 0, 0) == 0)
                continue;
            ForEachStaveRecord(score, 0, [&](int, std::uint8_t* record) {
                if (!HasTag(record, "barl"))
                    return true;
                const int ending = record[kBarEnding];
                const int type = record[kBarType];
                if (ending == 0) {
                    if (type == 136 || type == 140)
                        n = 0;
                    return true;
                }
                int renumbered;
                if ((ending & 0x0F) != 0) {
                    ++n;
                    if ((ending & 0xF0) != 0) {
                        renumbered = n | n << 4;
                    } else if (reinterpret_cast<VovObject*>(record)->m_rcBox.left >= 0) {
                        n = 1;
                        renumbered = 1;
                    } else {
                        renumbered = n;
                    }
                } else {
                    renumbered = n << 4;
                    if (ReadInt16(record, kBarFollowing) > 0)
                        n = 0;
                }
                const int count = record[kBarCount];
                SetBarlineEnding(score, ReadInt16(record, kBarNumber), renumbered & 0xFF, 0);
                if ((ending & 0x0F) != 0 && count != 0)
                    n += count - 1;
                return true;
            });
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return n;
}

// ---- One-glyph symbols ----------------------------------------------------------------------

int PlaceRepeatSign(IScoreHost& score, int offset)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr)
        return -1;
    const int glyph = kindGlyph(RepeatSignTable, "repe", record[16]);
    if (glyph < 0)
        return -1;
    sizeToGlyph(*reinterpret_cast<VovObject*>(record), StaveMetrics(score, 0), glyph);
    return offset;
}

int PlaceTempoWord(IScoreHost& score, int offset)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr)
        return -1;
    const int code = record[16] >= 1 && record[16] <= 8 ? record[16] : 1;
    sizeToGlyph(*reinterpret_cast<VovObject*>(record), StaveMetrics(score, 0),
                kTempoWordFirstItem + code - 1);
    return offset;
}

int PlaceDynamicsMark(IScoreHost& score, int offset)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr)
        return -1;
    const int glyph = kindGlyph(DynamicsTable, "dyns", record[16]);
    if (glyph < 0)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    auto& object = *reinterpret_cast<VovObject*>(record);
    sizeToGlyph(object, metrics, glyph);
    if (record[16] == kSforzato || record[16] == kSforzando) {
        LRect box = BoxOf(object);
        clearOfStem(score, box, metrics.m_nSpace);
        storeBox(object, box);
    }
    return offset;
}

int PlaceMarkSymbol(IScoreHost& score, std::uint32_t tag, int offset)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr)
        return -1;
    char name[4];
    std::memcpy(name, &tag, 4);
    const int glyph = kindGlyph(MarkTable, name, record[16]);
    if (glyph < 0)
        return -1;
    auto& object = *reinterpret_cast<VovObject*>(record);
    sizeToGlyph(object, StaveMetrics(score, 0), glyph);
    object.m_nAnchorDx = static_cast<std::int16_t>((object.m_rcBox.right - object.m_rcBox.left) / 2);
    return offset;
}

// ---- Markings over several records -------------------------------------------------------------

int PlaceTrill(IScoreHost& score, int startAndEnd)
{
    const int start = startAndEnd & 0xFFFF;
    const int end = (startAndEnd >> 16) & 0xFFFF;
    if (startAndEnd < 0)
        return -1;
    std::uint8_t* record = StaveBytes(score, 0, start);
    if (record == nullptr)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    auto& object = *reinterpret_cast<VovObject*>(record);
    const LSize size = glyphSize(metrics, trillGlyph(record[18]));
    LRect box = BoxOf(object);
    if (box.left == box.right && box.top == box.bottom) {
        box = {box.left - size.cx / 2, box.top - size.cy / 2, 0, 0};
        box.right = box.left + size.cx;
        box.bottom = box.top + size.cy;
    } else {
        box.right = std::max(box.right, box.left + size.cx);
        box.bottom = std::max(box.bottom, box.top + size.cy);
    }
    liftAboveStems(score, box, metrics.m_nSpace);
    storeBox(object, box);
    if (auto* tail = StaveRecord(score, 0, end); tail != nullptr && HasTag(tail, "tri-")) {
        storeBox(*tail, box);
        tail->m_nAnchorDx = object.m_nAnchorDx;
    }
    return start;
}

int PlaceHairpin(IScoreHost& /*score*/, int startAndEnd)
{
    return startAndEnd < 0 ? -1 : startAndEnd & 0xFFFF;
}

int PlaceKeyboardHairpin(IScoreHost& score, int startAndEnd)
{
    if (startAndEnd < 0)
        return -1;
    const int start = startAndEnd & 0xFFFF;
    const int end = (startAndEnd >> 16) & 0xFFFF;
    VovObject* object = StaveRecord(score, 0, start);
    if (object == nullptr)
        return -1;
    const int space = StaveMetrics(score, 0).m_nSpace;
    LRect box = BoxOf(*object);
    if (box.Height() == 0)
        box.bottom = box.top + space * 3 / 2;
    liftAboveStems(score, box, space);
    storeBox(*object, box);
    if (VovObject* tail = StaveRecord(score, 0, end); tail != nullptr && end != start)
        storeBox(*tail, box);
    return start;
}

// ---- Boxes above the staff -------------------------------------------------------------------

int PlaceChordDiagram(IScoreHost& score, int row, int offset, int x, bool keepX, bool pageX)
{
    VovObject* record = StaveRecord(score, row, offset);
    if (record == nullptr)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, row);
    const int s = metrics.m_nSpace;
    if (!keepX)
        x -= 3 * s;
    if (pageX)
        x -= metrics.m_nOrgX;
    storeBox(*record, {x, -8 * s, x + 7 * s, -s});
    return offset;
}

int PlaceMetronomeMark(IScoreHost& score, int row, int offset, int x, bool keepX)
{
    VovObject* record = StaveRecord(score, row, offset);
    if (record == nullptr)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, row);
    const int s = metrics.m_nSpace;
    if (!keepX)
        x = x - metrics.m_nOrgX - 4 * s;
    storeBox(*record, {x, -4 * s, x + 8 * s, -s});
    return offset;
}

int PlaceLineSymbol(IScoreHost& score, int offset, const LRect& drag)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr || record[4] < 22)
        return -1;
    if (LineSymbolTable.FindByTag(reinterpret_cast<const char*>(record), ReadInt16(record, 20)) < 0)
        return -1;
    const int s = StaveMetrics(score, 0).m_nSpace;
    auto& object = *reinterpret_cast<VovObject*>(record);
    LRect box = BoxOf(object);
    const bool upward = drag.bottom < drag.top;
    box.top = upward ? 7 * s : -5 * s;
    box.bottom = upward ? 9 * s : -3 * s;
    storeBox(object, box);
    return offset;
}

// ---- Curves ----------------------------------------------------------------------------------------

int LayoutTie(IScoreHost& score, int start, int end, int x1, int y, int x2, bool below)
{
    const int written = start > 0 ? start : end;
    std::uint8_t* record = StaveBytes(score, 0, written);
    if (record == nullptr || record[4] < 38)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const int s = metrics.m_nSpace;
    const int side = below ? 1 : -1;
    const int f = std::min(s - 1, (x2 - x1) / 4);
    x1 -= metrics.m_nOrgX;
    x2 -= metrics.m_nOrgX;
    int endY = y - metrics.m_nOrgY + side * (s - 5 * f / 8);
    int controlY = endY + side * (f / 2);
    const bool sameSign = (endY < 0) == (controlY < 0);
    if (s > 0 && (controlY / s != endY / s || !sameSign)) {
        controlY += side * (s / 2);
        endY += side * (s / 3);
    }
    const int left = x1 + 3 * f / 4;
    const int right = x2 - 3 * f / 4;
    const int points[8] = {left, endY, left + f, controlY, right - f, controlY, right, endY};
    for (int n = 0; n < 8; ++n)
        WriteInt16(record, 22 + 2 * n, points[n]);
    storeBox(*reinterpret_cast<VovObject*>(record),
             {std::min(left, right - f), std::min(endY, controlY), std::max(right, left + f),
              std::max(endY, controlY)});
    if (start > 0 && end > 0) {
        if (std::uint8_t* tail = StaveBytes(score, 0, end); tail != nullptr && tail[4] >= 42) {
            std::memcpy(tail, record, 42);
            std::memcpy(tail, "tie-", 4);
        }
    }
    return written;
}

// ---- Building a score ------------------------------------------------------------------------------

int InsertInitialTimeSignature(IScoreHost& score)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    UnselectPage(context, 0);
    if (SelectPage(context, 0, 0) == 0 || SelectSystem(context, 0, 0) == 0 ||
        SelectStave(context, 0, 0) == 0)
        return 1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const SPoint at{metrics.m_nOrgX + 4 * metrics.m_nSpace, metrics.m_nOrgY};
    // Numerator 0 over 4: the common-time symbol.
    InsertTimeSignatureAt(score.GetContext(), at, 0, 4, 0);
    return 1;
}

int InsertTemplateClefs(IScoreHost& score, int number)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    UnselectPage(context, 0);
    for (int page = 0; SelectPage(context, 0, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
            GetLayoutSeams().InsertDefaultClefs(score, number);
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return 1;
}

int InsertAllEdgeBarlines(IScoreHost& score)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 0);
    for (int part = 0; SelectScorePart(context, 0, part) != 0; ++part) {
        for (int page = 0; SelectPage(context, 0, page) != 0; ++page) {
            for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
                if (SelectStave(context, 0, 0) != 0)
                    GetLayoutSeams().InsertEdgeBarlines(score);
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        UnselectPage(context, 0);
    }
    return 1;
}
