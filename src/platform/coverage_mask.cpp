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

// Blends the colour into `count` pixels through their coverage. Four pixels
// at a time: four uncovered ones are left, four fully covered ones take the
// colour, and the others are blended in 16-bit lanes where the processor has
// SSE2 (every x86-64 has); the blend is exact at coverage 0 and 255.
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
        if (four == 0)
            continue;
        if (four == 0xFFFFFFFFu) {
            std::fill_n(pixels + i, 4, colour);
            continue;
        }
        // Each pixel's coverage on its four bytes.
        __m128i a = _mm_cvtsi32_si128(static_cast<int>(four));
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i low = blendHalf(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero));
        const __m128i high = blendHalf(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i)
        pixels[i] = blendPixel(colour, pixels[i], coverage[i]);
}

} // namespace

CoverageMask::CoverageMask(const QImage& drawing)
    : m_nWidth(drawing.width()),
      m_nHeight(drawing.height()),
      m_aCoverage(static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight)),
      m_aSpans(static_cast<std::size_t>(m_nHeight), Span{0, 0})
{
    for (int y = 0; y < m_nHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        std::uint8_t* coverage = &m_aCoverage[static_cast<std::size_t>(y) * m_nWidth];
        Span& span = m_aSpans[static_cast<std::size_t>(y)];
        span = {m_nWidth, 0};
        for (int x = 0; x < m_nWidth; ++x) {
            coverage[x] = static_cast<std::uint8_t>(qAlpha(row[x]));
            if (coverage[x] == 0)
                continue;
            span.m_nFirst = std::min(span.m_nFirst, x);
            span.m_nEnd = x + 1;
        }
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
    const int stride = static_cast<int>(image.bytesPerLine() / sizeof(QRgb));
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int my = y - at.y();
        const Span& span = m_aSpans[static_cast<std::size_t>(my)];
        const int from = std::max(area.left(), at.x() + span.m_nFirst);
        const int to = std::min(area.right() + 1, at.x() + span.m_nEnd);
        if (from >= to)
            continue;
        const std::uint8_t* coverage =
            &m_aCoverage[static_cast<std::size_t>(my) * m_nWidth + (from - at.x())];
        blendRun(bits + static_cast<std::ptrdiff_t>(y) * stride + from, coverage, colour, to - from);
    }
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
