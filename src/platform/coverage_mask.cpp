#include "coverage_mask.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVANTA_COVERAGE_EIGHT_LANES 1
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
struct BlendFour {
    static void Run(QRgb* pixels, const std::uint8_t* coverage, std::uint32_t colour, int count)
    {
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
        const __m128i full = _mm_set1_epi16(255);
        const __m128i half = _mm_set1_epi16(128);
        // v / 255 rounded, for v + 128 below 2^16, as the high half of
        // (v + 128) * 257.
        const __m128i divide = _mm_set1_epi16(257);
        auto blendHalf = [&](__m128i d16, __m128i a16) {
            const __m128i v = _mm_add_epi16(_mm_mullo_epi16(colour16, a16),
                                            _mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)));
            return _mm_mulhi_epu16(_mm_add_epi16(v, half), divide);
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
        // The last pixels one at a time, in the same lanes: only a clip
        // leaves a run that is not whole groups.
        for (; i < count; ++i) {
            const __m128i d =
                _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixels[i])), zero);
            const __m128i one = blendHalf(d, _mm_set1_epi16(coverage[i]));
            pixels[i] = static_cast<QRgb>(_mm_cvtsi128_si32(_mm_packus_epi16(one, one)));
        }
#endif
        for (; i < count; ++i)
            pixels[i] = blendPixel(colour, pixels[i], coverage[i]);
    }
};

#if defined(ORVANTA_COVERAGE_EIGHT_LANES)
// The same blend eight pixels at a time in AVX2's 16-bit lanes, the rest
// as BlendFour does it.
struct BlendEight {
    // Sixteen channels: (c * a + d * (255 - a)) / 255 rounded, as BlendFour
    // reckons it.
    [[gnu::target("avx2")]] static __m256i Half(__m256i colour16, __m256i d16, __m256i a16)
    {
        const __m256i v = _mm256_add_epi16(
            _mm256_mullo_epi16(colour16, a16),
            _mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a16)));
        return _mm256_mulhi_epu16(_mm256_add_epi16(v, _mm256_set1_epi16(128)),
                                  _mm256_set1_epi16(257));
    }

    [[gnu::target("avx2")]] static void Run(QRgb* pixels, const std::uint8_t* coverage,
                                            std::uint32_t colour, int count)
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i colour16 =
            _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
        // The eight coverages, in both halves of the register, spread over
        // 16-bit lanes as the pixels' channels lie once unpacked: pixels 0,
        // 1 | 4, 5 and pixels 2, 3 | 6, 7.
        constexpr char kNone = -128;
        const __m256i spreadLow = _mm256_setr_epi8(
            0, kNone, 0, kNone, 0, kNone, 0, kNone, 1, kNone, 1, kNone, 1, kNone, 1, kNone, 4,
            kNone, 4, kNone, 4, kNone, 4, kNone, 5, kNone, 5, kNone, 5, kNone, 5, kNone);
        const __m256i spreadHigh = _mm256_setr_epi8(
            2, kNone, 2, kNone, 2, kNone, 2, kNone, 3, kNone, 3, kNone, 3, kNone, 3, kNone, 6,
            kNone, 6, kNone, 6, kNone, 6, kNone, 7, kNone, 7, kNone, 7, kNone, 7, kNone);
        int i = 0;
        for (; i + 8 <= count; i += 8) {
            const __m256i a = _mm256_broadcastq_epi64(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i)));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
            const __m256i low =
                Half(colour16, _mm256_unpacklo_epi8(d, zero), _mm256_shuffle_epi8(a, spreadLow));
            const __m256i high =
                Half(colour16, _mm256_unpackhi_epi8(d, zero), _mm256_shuffle_epi8(a, spreadHigh));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i),
                                _mm256_packus_epi16(low, high));
        }
        if (i < count)
            BlendFour::Run(pixels + i, coverage + i, colour, count - i);
    }
};
#endif

// A row cut into runs: full coverage of at least kShortestFill pixels is
// filled, everything else covered is blended, and gaps of no coverage
// shorter than kShortestGap pixels are blended through rather than ending a
// run (a run costs more than blending a few pixels that stay as they are).
constexpr int kShortestFill = 16;
constexpr int kShortestGap = 16;
// A blended run is whole groups of this many pixels, so it reaches up to a
// group less one past its last covered pixel: what follows that, up to the
// next run, is no coverage or a run to be filled, at least kShortestGap or
// kShortestFill pixels long, or the row's spare columns (as many as a
// group).
constexpr int kBlendGroup = 8;
static_assert(kBlendGroup <= kShortestGap && kBlendGroup <= kShortestFill);

// How many runs ahead of the blending their pixels are asked for.
constexpr std::size_t kRunsAhead = 8;

// Pixels in one of the processor's cache lines (64 bytes).
constexpr int kPixelsPerCacheLine = 64 / sizeof(QRgb);

} // namespace

struct CoverageMask::Target {
    QRgb* m_pBits;
    std::ptrdiff_t m_nStride;
    // The mask's top-left in the image.
    QPoint m_At;
    // The mask's rows [m_nTop, m_nBottom) and columns [m_nLeft, m_nRight)
    // within the clip.
    int m_nTop;
    int m_nBottom;
    int m_nLeft;
    int m_nRight;
    // Whether the clip leaves the mask whole.
    bool m_bWhole;

    // A pixel of the image by its row and column in the mask.
    QRgb* PixelAt(int y, int x) const
    {
        return m_pBits + ((static_cast<std::ptrdiff_t>(y) + m_At.y()) * m_nStride + m_At.x() + x);
    }
};

CoverageMask::CoverageMask(const QImage& drawing)
    : m_nWidth(drawing.width()),
      m_nHeight(drawing.height()),
      m_nStride(m_nWidth + kBlendGroup),
      m_aCoverage(static_cast<std::size_t>(m_nStride) * static_cast<std::size_t>(m_nHeight))
{
    m_aRowRuns.reserve(static_cast<std::size_t>(m_nHeight) + 1);
    for (int y = 0; y < m_nHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        std::uint8_t* coverage = &m_aCoverage[static_cast<std::size_t>(y) * m_nStride];
        for (int x = 0; x < m_nWidth; ++x)
            coverage[x] = static_cast<std::uint8_t>(qAlpha(row[x]));
        m_aRowRuns.push_back(static_cast<int>(m_aRuns.size()));
        cutRow(y);
    }
    m_aRowRuns.push_back(static_cast<int>(m_aRuns.size()));
}

void CoverageMask::cutRow(int y)
{
    const std::uint8_t* coverage = coverageAt(y, 0);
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
            m_aRuns.push_back({y, x, x + full, true});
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
        const int groups = (end - first + kBlendGroup - 1) / kBlendGroup;
        m_aRuns.push_back({y, first, first + groups * kBlendGroup, false});
    }
}

CoverageMask::Lanes CoverageMask::WidestLanes()
{
#if defined(ORVANTA_COVERAGE_EIGHT_LANES)
    static const Lanes widest = __builtin_cpu_supports("avx2") ? Lanes::Eight : Lanes::Four;
    return widest;
#else
    return Lanes::Four;
#endif
}

bool CoverageMask::CanBlendInto(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

void CoverageMask::BlendInto(QImage& image, const QPoint& at, std::uint32_t colour,
                             const QRect& clip, Lanes lanes) const
{
    // The spare columns too: a blended run reaches into them.
    const QRect whole(at, QSize(m_nStride, m_nHeight));
    const QRect area = whole.intersected(clip);
    if (area.isEmpty())
        return;
    const Target target{reinterpret_cast<QRgb*>(image.bits()),
                        static_cast<std::ptrdiff_t>(image.bytesPerLine() / sizeof(QRgb)),
                        at,
                        area.top() - at.y(),
                        area.bottom() + 1 - at.y(),
                        area.left() - at.x(),
                        area.right() + 1 - at.x(),
                        area == whole};
    if (lanes == Lanes::Eight && WidestLanes() == Lanes::Eight)
        blendEight(target, colour);
    else
        blendFour(target, colour);
}

inline const std::uint8_t* CoverageMask::coverageAt(int y, int x) const
{
    return &m_aCoverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nStride) +
                        static_cast<std::size_t>(x)];
}

inline std::span<const CoverageMask::Run> CoverageMask::rowRuns(int y) const
{
    const auto row = static_cast<std::size_t>(y);
    return {m_aRuns.data() + m_aRowRuns[row], m_aRuns.data() + m_aRowRuns[row + 1]};
}

template <class Blend>
void CoverageMask::blendRows(const Target& target, std::uint32_t colour) const
{
    const int left = target.m_nLeft;
    const int right = target.m_nRight;
    // Every cache line the blending will touch asked for first: the rows lie
    // a whole image row apart, so each would be a miss the blending waits for
    // in turn.
    for (int y = target.m_nTop; y < target.m_nBottom; ++y) {
        const std::span<const Run> runs = rowRuns(y);
        if (runs.empty())
            continue;
        const int to = std::min(right, runs.back().m_nEnd);
        for (int x = std::max(left, runs.front().m_nFirst); x < to; x += kPixelsPerCacheLine)
            __builtin_prefetch(target.PixelAt(y, x), 1);
    }
    for (int y = target.m_nTop; y < target.m_nBottom; ++y) {
        const std::uint8_t* coverage = coverageAt(y, 0);
        for (const Run& run : rowRuns(y)) {
            if (run.m_nFirst >= right)
                break;
            const int from = std::max(left, run.m_nFirst);
            const int to = std::min(right, run.m_nEnd);
            if (from >= to)
                continue;
            if (run.m_bFull)
                std::fill_n(target.PixelAt(y, from), to - from, colour);
            else
                Blend::Run(target.PixelAt(y, from), coverage + from, colour, to - from);
        }
    }
}

template <class Blend>
void CoverageMask::blendWhole(const Target& target, std::uint32_t colour) const
{
    // No clip cuts the runs: they are blended in one sweep, each run's
    // cache lines asked for while the runs a few rows above are blended.
    const auto prefetch = [&](const Run& run) {
        const QRgb* pixel = target.PixelAt(run.m_nRow, run.m_nFirst);
        for (int x = run.m_nFirst; x < run.m_nEnd;
             x += kPixelsPerCacheLine, pixel += kPixelsPerCacheLine)
            __builtin_prefetch(pixel, 1);
    };
    const std::size_t runs = m_aRuns.size();
    for (std::size_t i = 0; i < std::min(runs, kRunsAhead); ++i)
        prefetch(m_aRuns[i]);
    for (std::size_t i = 0; i < runs; ++i) {
        if (i + kRunsAhead < runs)
            prefetch(m_aRuns[i + kRunsAhead]);
        const Run& run = m_aRuns[i];
        QRgb* pixel = target.PixelAt(run.m_nRow, run.m_nFirst);
        const int count = run.m_nEnd - run.m_nFirst;
        if (run.m_bFull)
            std::fill_n(pixel, count, colour);
        else
            Blend::Run(pixel, coverageAt(run.m_nRow, run.m_nFirst), colour, count);
    }
}

template <class Blend> void CoverageMask::blend(const Target& target, std::uint32_t colour) const
{
    if (target.m_bWhole)
        blendWhole<Blend>(target, colour);
    else
        blendRows<Blend>(target, colour);
}

void CoverageMask::blendFour(const Target& target, std::uint32_t colour) const
{
    blend<BlendFour>(target, colour);
}

#if defined(ORVANTA_COVERAGE_EIGHT_LANES)
// Flattened, so that the blending of a run is compiled into the loops over
// the runs for AVX2 too.
[[gnu::target("avx2"), gnu::flatten]] void CoverageMask::blendEight(const Target& target,
                                                                    std::uint32_t colour) const
{
    blend<BlendEight>(target, colour);
}
#else
void CoverageMask::blendEight(const Target& target, std::uint32_t colour) const
{
    blend<BlendFour>(target, colour);
}
#endif

QImage CoverageMask::Coloured(std::uint32_t colour) const
{
    QImage image(m_nWidth, m_nHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < m_nHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* coverage = coverageAt(y, 0);
        for (int x = 0; x < m_nWidth; ++x)
            row[x] = blendPixel(colour, 0, coverage[x]);
    }
    return image;
}
