#include "coverage_mask.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// (c * a + d * (255 - a)) / 255, rounded, for one 8-bit channel pair.
std::uint8_t blendChannel(std::uint8_t c, std::uint8_t d, std::uint16_t a)
{
    const auto v = static_cast<std::uint16_t>(c * a + d * (255 - a) + 128);
    return static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
}

std::uint32_t blendPixel(std::uint32_t colour, std::uint32_t pixel, std::uint8_t coverage)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= static_cast<std::uint32_t>(blendChannel(static_cast<std::uint8_t>(colour >> shift),
                                                       static_cast<std::uint8_t>(pixel >> shift),
                                                       coverage))
               << shift;
    return out;
}

// Blends the colour into `count` pixels through their coverage, four at a
// time in 16-bit lanes where the processor has SSE2 (every x86-64 has); the
// blend is exact at coverage 0 and 255, so a run may hold either.
void blendRun(QRgb* pixels, const std::uint8_t* coverage, std::uint32_t colour, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    auto blendHalf = [&](__m128i d16, __m128i a16) {
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(colour16, a16),
                                  _mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)));
        v = _mm_add_epi16(v, half);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    for (; i + 4 <= count; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, coverage + i, sizeof four);
        // Each pixel's coverage on its four bytes.
        __m128i a = _mm_cvtsi32_si128(static_cast<int>(four));
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i low = blendHalf(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero));
        const __m128i high = blendHalf(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_packus_epi16(low, high));
    }
    // The last pixels one at a time, in the same lanes: runs are short at a
    // glyph's edges, so this is where most of them end.
    for (; i < count; ++i) {
        const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixels[i])), zero);
        const __m128i one = blendHalf(d, _mm_set1_epi16(coverage[i]));
        pixels[i] = static_cast<QRgb>(_mm_cvtsi128_si32(_mm_packus_epi16(one, one)));
    }
#endif
    for (; i < count; ++i)
        pixels[i] = blendPixel(colour, pixels[i], coverage[i]);
}

// A row cut into runs: full coverage of at least kShortestFill pixels is
// filled, everything else covered is blended, and gaps of no coverage
// shorter than kShortestGap pixels are blended through rather than ending a
// run (a run costs more than blending a few pixels that stay as they are).
constexpr int kShortestFill = 8;
constexpr int kShortestGap = 8;

// Pixels in one of the processor's cache lines (64 bytes).
constexpr int kPixelsPerCacheLine = 64 / sizeof(QRgb);

} // namespace

CoverageMask::CoverageMask(const QImage& drawing)
    : m_nWidth(drawing.width()),
      m_nHeight(drawing.height()),
      m_aCoverage(static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight))
{
    m_aRowRuns.reserve(static_cast<std::size_t>(m_nHeight) + 1);
    for (int y = 0; y < m_nHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        std::uint8_t* coverage = &m_aCoverage[static_cast<std::size_t>(y) * m_nWidth];
        for (int x = 0; x < m_nWidth; ++x)
            coverage[x] = static_cast<std::uint8_t>(qAlpha(row[x]));
        m_aRowRuns.push_back(static_cast<int>(m_aRuns.size()));
        cutRow(coverage);
    }
    m_aRowRuns.push_back(static_cast<int>(m_aRuns.size()));
}

void CoverageMask::cutRow(const std::uint8_t* coverage)
{
    // The length of the run of `value` from x.
    const auto runOf = [&](int x, std::uint8_t value) {
        const int from = x;
        while (x < m_nWidth && coverage[x] == value)
            ++x;
        return x - from;
    };
    int x = 0;
    while (x < m_nWidth) {
        if (coverage[x] == 0) {
            x += runOf(x, 0);
            continue;
        }
        if (const int full = runOf(x, 255); full >= kShortestFill) {
            m_aRuns.push_back({x, x + full, true});
            x += full;
            continue;
        }
        const int first = x;
        int end = x;
        while (x < m_nWidth) {
            if (coverage[x] == 0) {
                const int gap = runOf(x, 0);
                if (gap >= kShortestGap || x + gap == m_nWidth)
                    break;
                x += gap;
            } else if (coverage[x] == 255) {
                const int full = runOf(x, 255);
                if (full >= kShortestFill)
                    break;
                x += full;
                end = x;
            } else {
                end = ++x;
            }
        }
        m_aRuns.push_back({first, end, false});
    }
}

bool CoverageMask::CanBlendInto(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

void CoverageMask::BlendInto(QImage& image, const QPoint& at, std::uint32_t colour,
                             const QRect& clip) const
{
    const QRect area = QRect(at, QSize(m_nWidth, m_nHeight)).intersected(clip);
    if (area.isEmpty())
        return;
    // The clip's columns in the mask's.
    const int left = area.left() - at.x();
    const int right = area.right() + 1 - at.x();
    const int stride = static_cast<int>(image.bytesPerLine() / sizeof(QRgb));
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    // A pixel of the image by its column in the mask.
    const auto pixelAt = [&](int y, int x) {
        return bits + (static_cast<std::ptrdiff_t>(y) * stride + at.x() + x);
    };
    // Every cache line the blending will touch asked for first: the rows lie
    // a whole image row apart, so each would be a miss the blending waits for
    // in turn.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const std::span<const Run> runs = rowRuns(y - at.y());
        if (runs.empty())
            continue;
        const int to = std::min(right, runs.back().m_nEnd);
        for (int x = std::max(left, runs.front().m_nFirst); x < to; x += kPixelsPerCacheLine)
            __builtin_prefetch(pixelAt(y, x), 1);
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int my = y - at.y();
        const std::uint8_t* coverage = &m_aCoverage[static_cast<std::size_t>(my) * m_nWidth];
        for (const Run& run : rowRuns(my)) {
            if (run.m_nFirst >= right)
                break;
            const int from = std::max(left, run.m_nFirst);
            const int to = std::min(right, run.m_nEnd);
            if (from >= to)
                continue;
            if (run.m_bFull)
                std::fill_n(pixelAt(y, from), to - from, colour);
            else
                blendRun(pixelAt(y, from), coverage + from, colour, to - from);
        }
    }
}

std::span<const CoverageMask::Run> CoverageMask::rowRuns(int y) const
{
    const auto row = static_cast<std::size_t>(y);
    return std::span<const Run>(m_aRuns).subspan(
        static_cast<std::size_t>(m_aRowRuns[row]),
        static_cast<std::size_t>(m_aRowRuns[row + 1] - m_aRowRuns[row]));
}

QImage CoverageMask::Coloured(std::uint32_t colour) const
{
    QImage image(m_nWidth, m_nHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < m_nHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* coverage = &m_aCoverage[static_cast<std::size_t>(y) * m_nWidth];
        for (int x = 0; x < m_nWidth; ++x)
            row[x] = blendPixel(colour, 0, coverage[x]);
    }
    return image;
}
