// The geometry members of VovObject: a record's box and anchor against the
// metrics of its staff row.

#include "store/vov_object.h"

#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "store/lrect.h"
#include "store/records/chord_records.h"

#include <algorithm>

namespace
{

constexpr int kByteStemFlags = 18;  // bit 3: stem up
constexpr int kByteHighNibble = 19; // high four bits set with the box
constexpr int kByteStaffCode = 9;   // a note's staff position code
constexpr int kByteNoteSide = 10;   // 0x40 head left of the x, 0x80 on the other side
constexpr int kFirstArticulation = 21;
constexpr int kLastArticulation = 25;
constexpr int kByteTupletCount = 24;
constexpr int kByteTupletSpan = 25;
constexpr std::uint8_t kHeadLeft = 0x40;
constexpr std::uint8_t kHeadOtherSide = 0x80;

// Count and span of the tuplets drawn with their own number only.
constexpr int kPlainTuplets[] = {0x0302, 0x0203, 0x0304, 0x0405, 0x0406, 0x0207};

} // namespace

std::uint8_t VovObject::byteAt(int index) const
{
    // A short record reads as zero past its size byte, so the flag tests below see its missing
    // bits as clear.
    if (index < 0 || index >= m_bSize)
        return 0;
    return reinterpret_cast<const std::uint8_t*>(this)[index];
}

int VovObject::GetX(int extra, const CStaffMetrics* metrics) const
{
    int x = m_rcBox.left + m_nAnchorDx;
    // Only the stored position is scaled; `extra` is added afterwards as it stands, so the caller
    // gives it in the units of the result.
    if (metrics != nullptr && metrics->m_pRatio != nullptr)
        x = metrics->m_pRatio->Scale(x);
    return AdjustX(x, extra);
}

int VovObject::AdjustX(int x, int extra) const
{
    return (byteAt(kByteStemFlags) & kStemUp) != 0 ? x + extra : x;
}

int VovObject::GetDrawRect(LRect& out, const CStaffMetrics* metrics) const
{
    if (IsPartTag(m_szTag)) {
        out = LRect{};
        return 0;
    }
    out = ToLRect(m_rcBox);
    if (out.IsEmpty())
        return 0;
    if (metrics == nullptr)
        return m_nAnchorDx;
    int anchor = m_nAnchorDx;
    if (metrics->HasZoom()) {
        metrics->ScaleRect(out);
        // Zooming out can round a narrow box down to nothing; one pixel each way keeps it a usable
        // rectangle.
        if (out.IsEmpty()) {
            out.right = out.left + 1;
            out.bottom = out.top + 1;
        }
        anchor = metrics->ScaleY(anchor);
    }
    out.Offset(metrics->m_nZoomOrgX, metrics->m_nZoomOrgY);
    return anchor;
}

void VovObject::SetBounds(const LRect& rect)
{
    if (IsPartTag(m_szTag))
        return;
    m_rcBox = ToSRect(rect);
}

void VovObject::SetBoundsAndHighNibble(const LRect& rect, int high)
{
    // The size check keeps the write to byte 19 inside the record; a shorter record gets neither
    // the nibble nor the box.
    if (IsPartTag(m_szTag) || m_bSize <= kByteHighNibble)
        return;
    m_rcBox = ToSRect(rect);
    auto* bytes = reinterpret_cast<std::uint8_t*>(this);
    // The low four bits survive: 0x35 with `high` 0xA0 becomes 0xA5.
    bytes[kByteHighNibble] =
        static_cast<std::uint8_t>((bytes[kByteHighNibble] & 0x0F) | (high & 0xF0));
}

void VovObject::SetAnchorPoint(int x, int y, int orgX, int orgY, int anchor)
{
    if (IsPartTag(m_szTag))
        return;
    SetSRect(m_rcBox, x - orgX, y - orgY, x - orgX, y - orgY);
    m_nAnchorDx = static_cast<std::int16_t>(anchor);
}

bool VovObject::HasArticulation() const
{
    if (!HasTag(this, "stem"))
        return false;
    for (int i = kFirstArticulation; i <= kLastArticulation; ++i)
        if (byteAt(i) != 0)
            return true;
    return false;
}

void VovObject::PlaceTextItem(int glyph, LRect& rect, const CStaffMetrics& metrics) const
{
    const LSize size = CGlyphPainter(&metrics).GlyphSize(glyph);
    // rect.left is input here and must hold the x to place against; the other three sides are
    // computed. With left 100 and a width of 12, the box spans 88 to 100 when bit 6 is set, else
    // 100 to 112.
    rect.top = metrics.PositionY(byteAt(kByteStaffCode), false) - size.cy / 2;
    rect.bottom = rect.top + size.cy;
    if ((byteAt(kByteNoteSide) & kHeadLeft) != 0) {
        rect.right = rect.left;
        rect.left -= size.cx;
    } else {
        rect.right = rect.left + size.cx;
    }
}

SPoint VovObject::GetNoteAnchor(const VovObject& stem, const CStaffMetrics& metrics) const
{
    const int width = PercentOfHeight(GlyphWidthPercent(kGlyphHeadBlack), metrics.m_nHeight);
    // Starts half a head left of the stem, and an up stem then adds a whole width. With the stem
    // at 100 and a width of 10, the anchor is 95 for a down stem and 105 for an up stem.
    int x = stem.m_rcBox.left + stem.m_nAnchorDx - width / 2;
    x = stem.AdjustX(x, width);
    if ((byteAt(kByteNoteSide) & kHeadOtherSide) != 0)
        x += metrics.m_nSpace;
    return {x, metrics.PositionY(byteAt(kByteStaffCode), false)};
}

void VovObject::DrawNoteGlyph(CDC& dc, const CStaffMetrics& metrics, int glyph, int x, LRect& out,
                              int dx, int dy) const
{
    CGlyphPainter painter(&metrics);
    const LSize box = painter.GetGlyphExtent(dc, glyph);
    const int code = byteAt(kByteStaffCode);
    // Code 136 gives y 0 and each step down adds half a space: 133 gives 3 >> 1 = 1 space, plus a
    // half for the odd code. Above 136 the shift rounds downwards, so 137 gives -1 plus a half,
    // half a space above zero.
    int y = ((136 - code) >> 1) * metrics.m_nZoomSpace;
    if ((code & 1) != 0)
        y += metrics.m_nZoomSpace / 2;
    // Centres the glyph's height on a band one zoom unit high that starts at y.
    y -= (box.cy - metrics.m_nZoomUnit) >> 1;
    // Puts the glyph's right edge at x plus one zoom unit, whatever its width.
    if ((byteAt(kByteNoteSide) & kHeadOtherSide) == 0)
        x += metrics.m_nZoomUnit - box.cx;
    // The rectangle handed back leaves out dx and dy, which move only the drawing.
    out = {x, y, x + box.cx, y + box.cy};
    painter.DrawGlyph(dc, x + dx, y + dy, glyph, nullptr);
}

bool VovObject::IsCustomTuplet() const
{
    if (!HasTag(this, "tupl"))
        return false;
    // The span goes in the high byte: a count of 3 in a span of 2 gives 0x0203, which is in the
    // list, while 3 in 4 gives 0x0403 and counts as custom.
    const int numbers = byteAt(kByteTupletSpan) << 8 | byteAt(kByteTupletCount);
    return std::find(std::begin(kPlainTuplets), std::end(kPlainTuplets), numbers) ==
           std::end(kPlainTuplets);
}
