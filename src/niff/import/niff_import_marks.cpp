// The small marks and lines of an imported staff: fingerings, bowings,
// breath marks and pedal marks as simple symbols, octave lines, pedal
// lines and the tempo-change lines.

#include "geometry/glyph_tables.h"
#include "layout/symbol_placement.h"
#include "niff/import/niff_import.h"
#include "niff/niff_bytes.h"
#include "store/line_symbol_group.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/pedal_group.h"
#include "store/records/record_view.h"
#include "store/tagged_cursors.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstring>

namespace
{

// Tool ids of the simple symbols.
constexpr int kPedalDown = 16532;
constexpr int kPedalUp = 16533;
constexpr int kFingeringBase = 16535; // + fingering 1..10
constexpr int kDownBow = 16549;
constexpr int kUpBow = 16550;
constexpr int kBreathMark = 16551;
// NIFF codes.
constexpr int kLastFinger = 10;
constexpr int kArtcDownBow = 5;
constexpr int kArtcUpBow = 6;
constexpr int kRestBreath = 14;
constexpr int kPedalShapeDown = 1;
constexpr int kPedalShapeUp = 2;
// Octave lines above and below the staff.
constexpr int kOctaveAbove = 4096;
constexpr int kOctaveBelow = 8192;
// Pedal line kinds: with release points, and plain.
constexpr int kPedalWithChanges = 16;
constexpr int kPedalPlain = 32;

// Adding 50 before the division rounds to the nearest unit: 55 percent of a stave height of 130 is
// 71.5 and gives 72.
int glyphSize(int percent, int staveHeight)
{
    return (percent * staveHeight + 50) / 100;
}

// Sorts the corners, so callers may pass them in either order.
LRect pageRect(int left, int top, int right, int bottom)
{
    return LRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
}

} // namespace

// Inserts a symbol on cursor 0 in two steps: a zero-size insertion at the page point, then a box
// written into the new record from the glyph's size. When not centred, x is the glyph's left edge
// and y its bottom edge. Returns the record's offset, or -1 for an unknown tool or a refused
// insertion.
int CNiffImport::CreateSimpleSymbol(int tool, int x, int y, bool centred)
{
    const int row = MarkTable.FindByCode(tool);
    if (row < 0)
        return -1;
    const KindRow& kind = MarkTable.GetRow(row);
    const int height = m_Stave.bottom - m_Stave.top;
    const int w = glyphSize(GlyphWidthPercent(kind.m_nSymbol), height);
    const int g = glyphSize(GlyphHeightPercent(kind.m_nSymbol), height);
    // An uncentred point is moved to the middle of the glyph for the insertion: with a width of 20
    // and a height of 30, (100, 200) becomes (110, 185).
    const int insertX = centred ? x : x + w / 2;
    const int insertY = centred ? y : y - g / 2;
    std::uint32_t tag = 0;
    std::memcpy(&tag, kind.m_szTag, 4);
    CSimpleSymCursor symbol(tag, m_pScore, 0, -1);
    const int offset = symbol.Insert(LRect{insertX, insertY, insertX, insertY}, kind.m_nSubtype);
    if (offset < 0)
        return -1;
    // The record can be reached only now that Insert has returned its offset. Its box is relative
    // to the stave, so the stave's corner is taken off the page coordinates.
    SmallMarkRecord& record = SmallMarkView(GetObjectStream(m_pScore->GetContext(), 0) + offset);
    const int left = (centred ? x - g / 2 : x) - m_Stave.left;
    const int top = (centred ? y - g / 2 : y - g) - m_Stave.top;
    record.m_Header.m_rcBox = SRect{ScoreCoordinate(left), ScoreCoordinate(top),
                                    ScoreCoordinate(left + w), ScoreCoordinate(top + g)};
    record.m_Header.m_nAnchorDx = std::int16_t(w / 2);
    return offset;
}

// A chunk without the anchor tag counts as not anchored; the tag must be there and name "tmsl".
bool CNiffImport::AnchoredToSlice(NiffChunk chunk) const
{
    const NiffTag anchor = m_File.FindTag(chunk, niff_tag::kAnchorOverride);
    return !anchor.IsNone() && m_File.Image().TagLong(anchor, 0) == NiffFourCC("tmsl");
}

int CNiffImport::ConvertFingering(NiffChunk fingering, const NiffSlicePosition& position)
{
    const int code = m_File.Image().DataByte(fingering, 0);
    bool placed = false;
    const SPoint point = SymbolPoint(fingering, position, 4, placed);
    // The code is checked before it is added to the tool base: 1 gives tool 16536 and 10 gives
    // 16545, and a code outside that range would pick some other symbol.
    if (!placed || !AnchoredToSlice(fingering) || code < 1 || code > kLastFinger)
        return -1;
    return CreateSimpleSymbol(kFingeringBase + code, point.x, point.y, false);
}

int CNiffImport::ConvertBowing(NiffChunk articulation, const NiffSlicePosition& position)
{
    const int shape = m_File.Image().DataShort(articulation, 0);
    bool placed = false;
    const SPoint point = SymbolPoint(articulation, position, 4, placed);
    // Articulations other than the two bowings end here with -1 and insert nothing.
    if (!placed || !AnchoredToSlice(articulation) || (shape != kArtcDownBow && shape != kArtcUpBow))
        return -1;
    return CreateSimpleSymbol(shape == kArtcUpBow ? kUpBow : kDownBow, point.x, point.y, true);
}

int CNiffImport::ConvertBreathMark(NiffChunk rest, const NiffSlicePosition& position)
{
    bool placed = false;
    const SPoint point = SymbolPoint(rest, position, 4, placed);
    // The mark arrives as a "rest" chunk of shape 14. Unlike fingerings and bowings it needs no
    // slice anchor.
    if (!placed || m_File.Image().DataByte(rest, 0) != kRestBreath)
        return -1;
    return CreateSimpleSymbol(kBreathMark, point.x, point.y, true);
}

int CNiffImport::ConvertOctaveSign(NiffChunk octave, const NiffSlicePosition& position)
{
    const CNiffImage& image = m_File.Image();
    const NiffTag width = m_File.FindTag(octave, niff_tag::kWidth);
    const NiffTag placement = m_File.FindTag(octave, niff_tag::kPlacement);
    if (placement.IsNone() || width.IsNone() || image.DataByte(octave, 0) == 0)
        return -1;
    const std::int64_t x = position.nX + image.TagShort(placement, 0);
    const std::int64_t y = position.nY + image.TagShort(placement, 2);
    // The line's box is half a NIFF staff high and stands on y: with a staff height of 80 and y at
    // -20 it runs from -60 to -20 before mapping to the page.
    const std::int64_t half = (std::int64_t(m_NiffStaff.bottom) - m_NiffStaff.top) / 2;
    const SPoint start = MapStaffPoint(m_NiffStaff, m_Stave, int(x), int(y - half));
    const SPoint end =
        MapStaffPoint(m_NiffStaff, m_Stave, int(x + image.TagShort(width, 0)), int(y));
    const LRect rect = pageRect(start.x, start.y, end.x, end.y);
    COttavaGroup line(m_pScore, 0);
    return line.Insert(ObjTag("all8"), image.DataByte(octave, 1) == 1 ? kOctaveAbove : kOctaveBelow,
                       -1, &rect);
}

// Down and up marks are inserted at once. A pedal line comes as several chunks sharing an id, so
// its points are gathered in m_PedalLines and the result is -1 even when a point was taken;
// CreatePedalLines makes the line later.
int CNiffImport::ConvertPedal(NiffChunk pedal, const NiffSlicePosition& position)
{
    const CNiffImage& image = m_File.Image();
    const int shape = image.DataByte(pedal, 0);
    bool placed = false;
    const SPoint point = SymbolPoint(pedal, position, 2, placed);
    if (shape == kPedalShapeDown || shape == kPedalShapeUp)
        return CreateSimpleSymbol(shape == kPedalShapeDown ? kPedalDown : kPedalUp, point.x,
                                  point.y, false);
    int kind = 0;
    // Shapes outside these two sets leave kind at 0 and are dropped below.
    if (shape == 4 || shape == 5 || shape == 8)
        kind = kPedalWithChanges;
    else if (shape == 6 || shape == 7)
        kind = kPedalPlain;
    const NiffTag idTag = m_File.FindTag(pedal, niff_tag::kId);
    if (kind == 0 || idTag.IsNone())
        return -1;
    const int id = image.TagShort(idTag, 0);
    auto found = m_PedalLines.find(id);
    // The chunk that carries the node count opens the line and sets its kind, height and
    // visibility. Later chunks with the same id add just their point, and a point whose id was not
    // opened before is ignored.
    if (HasTag(pedal, niff_tag::kNumberOfNodes)) {
        NiffPedalLine& line = m_PedalLines[id];
        line.aPoints.push_back(point);
        line.nKind = kind;
        const NiffTag height = m_File.FindTag(pedal, niff_tag::kHeight);
        line.nHeight =
            height.IsNone() ? (m_Stave.bottom - m_Stave.top) / 2 : image.TagShort(height, 0);
        line.bInvisible = HasTag(pedal, niff_tag::kInvisible);
    } else if (found != m_PedalLines.end()) {
        found->second.aPoints.push_back(point);
    }
    return -1;
}

// A line runs from its first to its last gathered point, so one with fewer than two points is
// skipped. The first point's y serves as the bottom edge for the whole line.
void CNiffImport::CreatePedalLines()
{
    for (const auto& [id, line] : m_PedalLines) {
        if (line.aPoints.size() < 2)
            continue;
        const SPoint first = line.aPoints.front();
        const SPoint last = line.aPoints.back();
        CPedalGroup group(m_pScore, 0);
        const int offset =
            group.Insert(pageRect(first.x, first.y - line.nHeight, last.x, first.y), line.nKind);
        if (offset < 0)
            continue;
        // The inner points become edits of the line, at half its height: with four points these
        // are indexes 1 and 2. The group is looked up afresh by its offset for each of them.
        if (line.nKind == kPedalWithChanges)
            for (std::size_t i = 1; i + 1 < line.aPoints.size(); ++i)
                CPedalGroup::CPedalGroupAt(m_pScore, 0, offset)
                    .EditAt(line.aPoints[i].x, first.y - line.nHeight / 2);
        if (line.bInvisible)
            SetObjectHidden(*m_pScore, 0, offset, 1);
    }
    // Emptying the map keeps a reused id from adding its points to a line that is already made.
    m_PedalLines.clear();
}

// The box is one stave height wide and half as high, standing on y: for a stave height of 400 at
// (1000, 500) it covers 1000 to 1400 across and 300 to 500 down.
int CNiffImport::AddTempoLine(std::uint32_t tag, int kind, int x, int y)
{
    const int height = m_Stave.bottom - m_Stave.top;
    const LRect rect = pageRect(x, y - height / 2, x + height, y);
    CLineSymbolGroup line(m_pScore, 0);
    return line.Insert(tag, kind, -1, &rect);
}
