/*
 * Whitens spans of a 1-bit page bitmap while leaving the staff-line strips black, and can paint
 * those strips back. Init caches the image's bits, stride and height, cuts the staff lines into
 * strips, derives the chunk width from them and indexes them by row, so it must run before any
 * marking. Rectangles and quads are reduced to row spans, which are clipped to the page, split
 * into chunks, trimmed against the strips and written as bits. Marking touches only the bitmap, so
 * the page's run sets stay as they were until RebuildRle is called.
 */
#include "recognition/symbols/page_mask.h"

#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

// A strip reaches a tenth of strokeBase (five line thicknesses), half a
// line's thickness, above and below the line.
constexpr int kStripReachDivisor = 10;
// Two palette entries of a 1-bit image follow its header.
constexpr std::size_t kBinaryPaletteBytes = 8;

// The t + 1 points of a segment cut t = 2^levels times, each new point the
// midpoint of its neighbours (sums shifted right by 1).
void HalveSegment(std::vector<SPoint>& points, int from, int to)
{
    if (to - from < 2)
        return;
    const int middle = (from + to) / 2;
    // The right shift rounds down, so pieces may differ in width: x from 0 to 10 cut four times
    // gives 0, 2, 5, 7, 10.
    points[middle] = {(points[from].x + points[to].x) >> 1, (points[from].y + points[to].y) >> 1};
    HalveSegment(points, from, middle);
    HalveSegment(points, middle, to);
}

} // namespace

void CLocPageMask::Init(CRecognitionPage& page, RecognitionJob& job, const PageStaffTable& table,
                        int levels)
{
    // Strips are appended below, so those of an earlier Init must go first.
    Free();
    m_bBuilt = 1;
    m_bNoClip = 0;
    m_nStep = kMaskUnboundedStep;
    m_pJob = &job;
    m_pPage = &page;
    m_pBits = ImageGetBits(job.m_pImage);
    m_nStride = ImageGetStride(job.m_pImage);
    m_nHeight = ImageGetHeight(job.m_pImage);
    m_Page = page.Descriptor();

    const int pieces = 1 << levels;
    std::vector<SPoint> points(static_cast<std::size_t>(pieces) + 1);
    int narrowest = -1;
    for (int s = 0; s < table.Count; ++s) {
        const StaffRecord& staff = table.Staves[s];
        // Integer division: a strokeBase of 20 reaches 2 rows each way, one below 10 reaches none.
        const int reach = staff.strokeBase / kStripReachDivisor;
        for (int line = 0; line < kStaffLineCount; ++line) {
            for (int b = 0; b + 1 < staff.BreakCount; ++b) {
                points.front() = {staff.Breaks[b].x, staff.Breaks[b].y[line]};
                points.back() = {staff.Breaks[b + 1].x, staff.Breaks[b + 1].y[line]};
                HalveSegment(points, 0, pieces);
                for (int k = 0; k < pieces; ++k) {
                    const SPoint& a = points[k];
                    const SPoint& c = points[k + 1];
                    // A sloping piece gets the upright box around both its ends. Left and the two
                    // rows are inclusive, right is exclusive, so neighbouring pieces share an x
                    // without overlapping.
                    m_pStrips.push_back(
                        {a.x, std::min(a.y, c.y) - reach, c.x, std::max(a.y, c.y) + reach});
                    if (narrowest < 0 || c.x - a.x < narrowest)
                        narrowest = c.x - a.x;
                }
            }
        }
    }
    // A narrowest strip of 10 gives chunks of 8, one of 3 or less gives 1. With no strips at all
    // the step stays unbounded and a span is handled in one go.
    if (narrowest >= 0)
        m_nStep = narrowest < kMaskNarrowStrip ? 1 : narrowest - kMaskStepMargin;
    IndexStrips();
}

// Counting sort of strip numbers by row: count per row, sum into start offsets, then fill. In a
// page of 4 rows, strips over rows 1-2 and 2-3 give starts 0, 0, 1, 3, 4, so row 2 owns entries 1
// and 2. It needs m_nHeight and the finished strip list.
void CLocPageMask::IndexStrips()
{
    m_RowStart.assign(static_cast<std::size_t>(m_nHeight) + 1, 0);
    const auto rows = [this](const LRect& strip) {
        // A strip wholly off the page gets first > last here, so both loops skip it.
        return std::pair{std::max(strip.top, 0), std::min(strip.bottom, m_nHeight - 1)};
    };
    for (const LRect& strip : m_pStrips) {
        const auto [first, last] = rows(strip);
        for (int y = first; y <= last; ++y)
            ++m_RowStart[static_cast<std::size_t>(y) + 1];
    }
    for (std::size_t y = 1; y < m_RowStart.size(); ++y)
        m_RowStart[y] += m_RowStart[y - 1];
    m_RowStrips.assign(static_cast<std::size_t>(m_RowStart.back()), 0);
    // Write cursors are a copy, because m_RowStart must keep the row starts for lookups.
    std::vector<int> next(m_RowStart.begin(), m_RowStart.end() - 1);
    for (std::size_t k = 0; k < m_pStrips.size(); ++k) {
        const auto [first, last] = rows(m_pStrips[k]);
        for (int y = first; y <= last; ++y)
            m_RowStrips[static_cast<std::size_t>(next[static_cast<std::size_t>(y)]++)] = static_cast<int>(k);
    }
}

void CLocPageMask::Free()
{
    m_pStrips.clear();
    m_pStrips.shrink_to_fit();
    m_RowStart.clear();
    m_RowStrips.clear();
    m_bBuilt = 0;
}

ImageRecordPtr CLocPageMask::CopyPage() const
{
    const ImageRecord* source = m_pJob->m_pImage;
    ImageRecordPtr copy = ImageNew();
    if (copy == nullptr ||
        ImageCreate(copy.get(), ImageGetHeight(source), ImageGetWidth(source), kImageBinary) != kImageOk)
        return nullptr;
    std::memcpy(ImageGetBitmapInfo(copy.get()), ImageGetBitmapInfo(source), sizeof(BitmapInfoHeader));
    std::memcpy(ImageGetPalette(copy.get()), ImageGetPalette(source), kBinaryPaletteBytes);
    // One block copy of all rows relies on the new image having the same row layout, which is why
    // it is created with the source's height and width.
    std::memcpy(ImageGetBits(copy.get()), ImageGetBits(source),
                static_cast<std::size_t>(ImageGetStride(source)) * static_cast<std::size_t>(ImageGetHeight(source)));
    return copy;
}

// Exchanges the contents of the two records, so the job's image pointer stays the same. The image
// must not be null and must match the old one in height and stride, since only the bits pointer is
// fetched again.
ImageRecordPtr CLocPageMask::SwapPage(ImageRecordPtr image)
{
    ImageRecord held(std::move(*m_pJob->m_pImage));
    *m_pJob->m_pImage = std::move(*image);
    *image = std::move(held);
    m_pBits = ImageGetBits(m_pJob->m_pImage);
    return image;
}

void CLocPageMask::MarkRect(const LRect& rect)
{
    if (rect.right - rect.left <= 0)
        return;
    for (int y = rect.top; y < rect.bottom; ++y)
        MarkSpan(y, rect.left, rect.right);
}

void CLocPageMask::MarkSpan(int y, int x0, int x1)
{
    const int width = m_Page.m_nWidth;
    if (y < 0 || y >= m_nHeight || x1 < 0 || x0 >= width)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width);
    // Clipping looks only at a chunk's two ends, so a strip lying wholly inside a long span would
    // be missed and whitened; short chunks prevent that.
    for (int c = x0; c < x1; c += m_nStep) {
        int from = c;
        int to = std::min(c + m_nStep, x1);
        if (m_bNoClip == 0) {
            int strip = 0;
            ClipToStrips(y, from, to, strip);
        }
        if (from < to)
            SetBits(y, from, to);
    }
}

// Both ends are trimmed in one pass, each test seeing the cuts made before it. With strips [10,
// 22) and [22, 34), the chunk [20, 28) first becomes [22, 28), then the second strip moves x0 to
// 34 and x1 to 22. A result with x0 >= x1 means nothing is left to mark.
void CLocPageMask::ClipToStrips(int y, int& x0, int& x1, int& index) const
{
    index = 0;
    const auto clip = [&](int k) {
        const LRect& strip = m_pStrips[static_cast<std::size_t>(k)];
        if (y < strip.top || y > strip.bottom)
            return;
        if (strip.left <= x0 && x0 < strip.right) {
            x0 = strip.right;
            index = k;
        }
        if (strip.left < x1 && x1 <= strip.right) {
            x1 = strip.left;
            index = k;
        }
    };
    // Rows of the page go through the strips that cover them, in strip order.
    if (y >= 0 && y < m_nHeight && static_cast<std::size_t>(y) + 1 < m_RowStart.size()) {
        for (int i = m_RowStart[static_cast<std::size_t>(y)]; i < m_RowStart[static_cast<std::size_t>(y) + 1]; ++i)
            clip(m_RowStrips[static_cast<std::size_t>(i)]);
        return;
    }
    for (std::size_t k = 0; k < m_pStrips.size(); ++k)
        clip(static_cast<int>(k));
}

std::uint8_t* CLocPageMask::Row(int y) const
{
    // Rows are stored bottom-up: page row 0 is the last one in memory.
    return m_pBits + static_cast<std::ptrdiff_t>(m_nHeight - y - 1) * m_nStride;
}

// Pixels run from the high bit of each byte down. Nothing is clipped here. For [3, 13) the head
// mask is 0x1F in byte 0 and the tail mask 0xF8 in byte 1; whole bytes between them are filled at
// once.
void CLocPageMask::WriteBits(int y, int x0, int x1, bool setBits)
{
    if (x0 >= x1)
        return;
    std::uint8_t* row = Row(y);
    const int firstByte = x0 >> 3;
    const int lastByte = (x1 - 1) >> 3;
    const auto maskFrom = [](int bit) { return static_cast<std::uint8_t>(0xFF >> bit); };
    const auto write = [&](int byte, std::uint8_t mask) {
        row[byte] = setBits ? static_cast<std::uint8_t>(row[byte] | mask)
                            : static_cast<std::uint8_t>(row[byte] & ~mask);
    };
    const std::uint8_t head = maskFrom(x0 & 7);
    const std::uint8_t tail = static_cast<std::uint8_t>(0xFF << (7 - ((x1 - 1) & 7)));
    if (firstByte == lastByte) {
        // Both ends share a byte, so the masks are intersected: [2, 5) gives 0x3F & 0xF8 = 0x38.
        write(firstByte, static_cast<std::uint8_t>(head & tail));
        return;
    }
    write(firstByte, head);
    if (lastByte - firstByte > 1)
        std::memset(row + firstByte + 1, setBits ? 0xFF : 0x00, static_cast<std::size_t>(lastByte - firstByte - 1));
    write(lastByte, tail);
}

void CLocPageMask::SetBits(int y, int x0, int x1)
{
    WriteBits(y, x0, x1, m_Page.m_nWhiteIsOne != 0);
}

void CLocPageMask::ClearBits(int y, int x0, int x1)
{
    WriteBits(y, x0, x1, m_Page.m_nWhiteIsOne == 0);
}

void CLocPageMask::ClearStaffStrips()
{
    for (const LRect& strip : m_pStrips)
        for (int y = strip.top; y <= strip.bottom; ++y)
            ClearBits(y, strip.left, strip.right);
}

int CLocPageMask::RebuildRle()
{
    return m_KeptRuns.Rebuild(*m_pPage, m_pBits);
}

void CLocPageMask::MarkQuad(int xLeft, int topLeft, int bottomLeft, int xRight, int topRight, int bottomRight)
{
    const int width = xRight - xLeft;
    // Where an edge from (xLeft, yLeft) to (xRight, yRight) crosses row y,
    // counted from xLeft; false for a level edge or a row it does not cross.
    const auto crossing = [width](int yLeft, int yRight, int y, int& at) {
        // Rejecting level edges also keeps the divisions below from dividing by zero.
        if (yLeft == yRight || y < std::min(yLeft, yRight) || y >= std::max(yLeft, yRight))
            return false;
        // An edge falling from row 10 to row 20 over a width of 20 crosses row 15 at 5 * 20 / 10 =
        // 10.
        if (yRight > yLeft)
            at = (y - yLeft) * width / (yRight - yLeft);
        else
            at = width - (y - yRight) * width / (yLeft - yRight);
        return true;
    };
    // The rows run from the higher top corner to the lower bottom corner; where a row crosses
    // neither edge the full width is marked.
    for (int y = std::min(topLeft, topRight); y < std::max(bottomLeft, bottomRight); ++y) {
        int from = 0;
        int to = width;
        int at = 0;
        // On or below the top edge: right of a rising one, left of a falling one.
        if (crossing(topLeft, topRight, y, at)) {
            if (topRight < topLeft)
                from = std::max(from, at);
            else
                to = std::min(to, at);
        }
        // Above the bottom edge: right of a falling one, left of a rising one.
        if (crossing(bottomLeft, bottomRight, y, at)) {
            if (bottomRight > bottomLeft)
                from = std::max(from, at);
            else
                to = std::min(to, at);
        }
        MarkSpan(y, std::min(xLeft + from, xRight), std::min(xLeft + to, xRight));
    }
}
