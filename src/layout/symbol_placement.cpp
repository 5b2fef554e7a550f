/*
 * Works out the boxes of signs, marks, lines and diagrams and writes them into their records. Most
 * functions follow one path: find the record by offset, read the stave's metrics, take a size from
 * a glyph or a number of spaces, and store the box. Symbols that must keep off stems are sized
 * first and moved afterwards, because the move keeps their width and height. Coordinates are
 * relative to the stave with y growing downward, so places above the top line are negative.
 */
#include "layout/symbol_placement.h"

#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "layout/layout_seams.h"
#include "layout/stave_records.h"
#include "store/key_signature.h"
#include "store/lrect.h"
#include "store/records/record_view.h"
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

// A negative percentage starts the glyph above the top line: -30 on a staff 40 high gives a top of
// -12.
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
    // Only the low three bits choose the glyph, so kind 10 counts as 2 and gives 71. Odd values
    // and 0 take the default.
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
    // With a space of 10, a box whose bottom is at 5 moves up by 15, to -10.
    if (box.bottom > -space)
        box.Offset(0, -space - box.bottom);
    ForEachStaveRecord(score, 0, [&](int, std::uint8_t* record) {
        if (HasTag(record, "stem")) {
            const LRect stem = BoxOf(*reinterpret_cast<VovObject*>(record));
            // Each stem is judged against the box as lifted so far, and the box only moves up.
            // With a space of 10, meeting a stem whose top is at -35 puts the bottom at -45.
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
        // Returning false ends the walk at the first stem met, so later stems have no say in the
        // new place.
        return !found;
    });
    if (!found)
        return;
    const int width = box.Width();
    const int height = box.Height();
    // The box is centred on the stem. The right side follows from the left, so halving odd numbers
    // cannot change the width.
    box.left = (stem.left + stem.right) / 2 - width / 2;
    box.right = box.left + width;
    // The mark stays on the side of the stem where its middle already lies; equal middles count as
    // below.
    const bool below = (box.top + box.bottom) / 2 >= (stem.top + stem.bottom) / 2;
    if (below) {
        // Five spaces down is one space below a five-line staff. With a space of 10, a stem ending
        // at 30 would allow 40, but the staff pushes the top to 50.
        box.top = std::max(stem.bottom + space, 5 * space);
        box.bottom = box.top + height;
    } else {
        // The same rule upward: with a space of 10, a stem top at 5 would allow -5, but the box
        // must end at -10 or higher.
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
    // Masking the high bit treats 8 and 136 alike. Their box grows one space upward, while the
    // glyph's own place stays the same.
    if ((code & 0x7F) == 8)
        box.top -= metrics.m_nSpace;
    // Codes 7 and 135 get half a space more on the right.
    if ((code & 0x7F) == 7)
        box.right += metrics.m_nSpace / 2;
    StoreBox(*record, box);
    record->m_nAnchorDx = static_cast<std::int16_t>(metrics.m_nUnit);
    // The call passes an offset but no cursor, so it is made only for the stave of cursor 0.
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
    const int clef = (KeySignatureView(record).m_bClef & 0x7F) >= 1 &&
                             (KeySignatureView(record).m_bClef & 0x7F) <= 10
                         ? KeySignatureView(record).m_bClef & 0x7F
                         : 1;
    LRect box{0, 0, 0, 0};
    const auto unite = [&box](const LRect& r) {
        // The first glyph replaces the empty box instead of joining it; otherwise the union would
        // always reach back to the stave's corner at 0, 0.
        if (box.IsEmpty()) {
            box = r;
            return;
        }
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    };
    // One run of equal accidentals from position `first` on. It advances the captured `x`, so the
    // second run starts where the first one stopped.
    const auto pass = [&](int kind, int glyph, int first, int count, bool naturals) {
        const LSize size = glyphSize(metrics, glyph);
        for (int n = first; n < first + count && n < kKeyPositions; ++n) {
            // Sharps are asked for as 1 to 7 and flats as -1 to -7; any kind other than kSharpKind
            // counts as flat.
            const int code = KeySigAccidentalPosition(clef, kind == kSharpKind ? n + 1 : -(n + 1));
            int y = metrics.PositionY(code, false) - size.cy / 2;
            // The bowl of a flat lies in the lower part of its glyph, so the glyph is raised half
            // a space to bring the bowl, not the middle, to the position.
            if (glyph == kFlatGlyph)
                y -= metrics.m_nSpace / 2;
            // The first natural claims one and a half widths in the box, though `x` moves on by
            // one. With glyphs 8 wide, a lone natural makes the box 12 wide, while three make it
            // 24.
            const int width = naturals && n == first ? size.cx * 3 / 2 : size.cx;
            unite({x, y, x + width, y + size.cy});
            x += size.cx;
        }
    };
    // Within the same kind, the accidentals that remain need no natural. Going from four sharps to
    // two with two naturals, `first` is 2 and the third and fourth positions are cancelled. After
    // a change of kind, cancelling starts at the first position.
    const int first = KeySignatureView(record).m_bKind == KeySignatureView(record).m_bPreviousKind
                          ? std::min<int>(KeySignatureView(record).m_bCount, kKeyPositions)
                          : 0;
    pass(KeySignatureView(record).m_bPreviousKind, kNaturalGlyph, first,
         KeySignatureView(record).m_bNaturals, true);
    pass(KeySignatureView(record).m_bKind,
         KeySignatureView(record).m_bKind == kSharpKind ? kSharpGlyph : kFlatGlyph, 0,
         KeySignatureView(record).m_bCount, false);
    // Nothing was drawn, so `x` is still the caller's value and the record gets a box with an area
    // of its own.
    if (box.IsEmpty())
        box = {x, 0, x + metrics.m_nSpace, metrics.m_nHeight};
    StoreBox(*reinterpret_cast<VovObject*>(record), box);
    return offset;
}

int PlaceTimeSignature(IScoreHost& score, int offset, int x, int row)
{
    VovObject* record = StaveRecord(score, row, offset);
    if (record == nullptr)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, row);
    StoreBox(*record, {x, 0, x + glyphSize(metrics, kTimeSignatureGlyph).cx, metrics.m_nHeight});
    record->m_nAnchorDx = 0;
    return offset;
}

// ---- One-glyph symbols ----------------------------------------------------------------------

int PlaceRepeatSign(IScoreHost& score, int offset)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr)
        return -1;
    const int glyph = kindGlyph(RepeatSignTable, "repe", SmallMarkView(record).m_bValue);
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
    // A word outside 1 to 8 is measured as word 1, so the item number stays within 1000 to 1007;
    // word 3 gives 1002.
    const int code = TempoWordView(record).m_bWord >= 1 && TempoWordView(record).m_bWord <= 8
                         ? TempoWordView(record).m_bWord
                         : 1;
    sizeToGlyph(*reinterpret_cast<VovObject*>(record), StaveMetrics(score, 0),
                kTempoWordFirstItem + code - 1);
    return offset;
}

int PlaceDynamicsMark(IScoreHost& score, int offset)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr)
        return -1;
    const int glyph = kindGlyph(DynamicsTable, "dyns", DynamicView(record).m_bMark);
    if (glyph < 0)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    auto& object = *reinterpret_cast<VovObject*>(record);
    sizeToGlyph(object, metrics, glyph);
    // Only these two marks give way to stems. The box is read back after sizing, since clearOfStem
    // works from its width and middle.
    if (DynamicView(record).m_bMark == kSforzato || DynamicView(record).m_bMark == kSforzando) {
        LRect box = BoxOf(object);
        clearOfStem(score, box, metrics.m_nSpace);
        StoreBox(object, box);
    }
    return offset;
}

int PlaceMarkSymbol(IScoreHost& score, std::uint32_t tag, int offset)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr)
        return -1;
    char name[4];
    // The tag's bytes, in memory order, are the four characters the table is searched by. The
    // array has no closing zero, so it must not be used as a C string.
    std::memcpy(name, &tag, 4);
    const int glyph = kindGlyph(MarkTable, name, SmallMarkView(record).m_bValue);
    if (glyph < 0)
        return -1;
    auto& object = *reinterpret_cast<VovObject*>(record);
    sizeToGlyph(object, StaveMetrics(score, 0), glyph);
    // The anchor is an offset from the box's left side, not a stave x.
    object.m_nAnchorDx = static_cast<std::int16_t>((object.m_rcBox.right - object.m_rcBox.left) / 2);
    return offset;
}

// ---- Markings over several records -------------------------------------------------------------

int PlaceTrill(IScoreHost& score, int startAndEnd)
{
    const int start = startAndEnd & 0xFFFF;
    const int end = (startAndEnd >> 16) & 0xFFFF;
    // Both offsets share one int: start 24 and end 80 arrive as 80 x 65536 + 24 = 5242904. An end
    // of 32768 or more would make the value negative and be refused here.
    if (startAndEnd < 0)
        return -1;
    std::uint8_t* record = StaveBytes(score, 0, start);
    if (record == nullptr)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    auto& object = *reinterpret_cast<VovObject*>(record);
    const LSize size = glyphSize(metrics, trillGlyph(LineView(record).m_bValue));
    LRect box = BoxOf(object);
    // A box without size is a bare point, and the glyph is centred on it: a 30 by 10 glyph at
    // (100, 20) covers 85..115 by 15..25. A box that already has a size keeps its left and top and
    // only grows to hold the glyph.
    if (box.left == box.right && box.top == box.bottom) {
        box = {box.left - size.cx / 2, box.top - size.cy / 2, 0, 0};
        box.right = box.left + size.cx;
        box.bottom = box.top + size.cy;
    } else {
        box.right = std::max(box.right, box.left + size.cx);
        box.bottom = std::max(box.bottom, box.top + size.cy);
    }
    liftAboveStems(score, box, metrics.m_nSpace);
    StoreBox(object, box);
    // The tag is checked as well as the pointer, so an end offset that names another kind of
    // record leaves that record alone.
    if (auto* tail = StaveRecord(score, 0, end); tail != nullptr && HasTag(tail, "tri-")) {
        StoreBox(*tail, box);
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
    // Only a flat box gets a height, 15 for a space of 10; one that already has a height keeps it.
    // This comes before the lift, which needs an area to tell which stems the box meets.
    if (box.Height() == 0)
        box.bottom = box.top + space * 3 / 2;
    liftAboveStems(score, box, space);
    StoreBox(*object, box);
    if (VovObject* tail = StaveRecord(score, 0, end); tail != nullptr && end != start)
        StoreBox(*tail, box);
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
    // The two shifts are independent. With x 200, a space of 10 and a stave origin of 50, `keepX`
    // false and `pageX` true give 200 - 30 - 50 = 120, so the box spans 120..190.
    if (!keepX)
        x -= 3 * s;
    if (pageX)
        x -= metrics.m_nOrgX;
    StoreBox(*record, {x, -8 * s, x + 7 * s, -s});
    return offset;
}

int PlaceMetronomeMark(IScoreHost& score, int row, int offset, int x, bool keepX)
{
    VovObject* record = StaveRecord(score, row, offset);
    if (record == nullptr)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, row);
    const int s = metrics.m_nSpace;
    // Here one flag governs both shifts: with `keepX` the x must already be stave-relative.
    // Otherwise x 200, origin 50 and a space of 10 give 110, and the box spans 110..190.
    if (!keepX)
        x = x - metrics.m_nOrgX - 4 * s;
    StoreBox(*record, {x, -4 * s, x + 8 * s, -s});
    return offset;
}

int PlaceLineSymbol(IScoreHost& score, int offset, const LRect& drag)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    // The length is tested before the variant is read, as a shorter record may not hold that
    // field.
    if (record == nullptr || RecordSizeOf(record) < 22)
        return -1;
    // Tag and variant are looked up together, so a known tag with a variant the table lacks is
    // refused too.
    if (LineSymbolTable.FindByTag(reinterpret_cast<const char*>(record),
                                  static_cast<std::int16_t>(ExtenderLineView(record).m_wVariant)) <
        0)
        return -1;
    const int s = StaveMetrics(score, 0).m_nSpace;
    auto& object = *reinterpret_cast<VovObject*>(record);
    LRect box = BoxOf(object);
    // y grows downward, so a drag that ends higher has the smaller bottom. The rectangle must
    // therefore come in drag order, not normalised, or the direction is lost. With a space of 10
    // the box lies at 70..90 after an upward drag and at -50..-30 otherwise.
    const bool upward = drag.bottom < drag.top;
    box.top = upward ? 7 * s : -5 * s;
    box.bottom = upward ? 9 * s : -3 * s;
    StoreBox(object, box);
    return offset;
}
