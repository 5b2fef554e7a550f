#include "images/thumbnail_reduction.h"

#include <algorithm>
#include <array>
#include <bit>

namespace
{

// A strip or row holds content when its share of set pixels lies strictly
// between these: blank paper and solid black (a scanner's dark border) do
// not.
constexpr double kBlankShare = 0.005;
constexpr double kSolidShare = 0.995;
// Columns are measured in strips of this many pixels.
constexpr int kStripWidth = 8;
// A run of content rows must be this long before its edge counts.
constexpr int kContentRunRows = 7;
// The content is widened by the page's shorter side shifted right by this.
constexpr int kMarginShift = 5;
constexpr int kWhite = 255;

bool pixelSet(const std::uint8_t* row, int x)
{
    return ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
}

// The set bits of every byte value: one load a byte where the counting
// instruction may be missing.
constexpr std::array<std::uint8_t, 256> kBitsSet = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned value = 0; value < table.size(); ++value)
        table[value] = static_cast<std::uint8_t>(std::popcount(value));
    return table;
}();

// The set pixels of a 1-bit row from x = from to to - 1, a byte at a time:
// the leftmost pixel of a byte is its top bit.
int setBitsIn(const std::uint8_t* row, int from, int to)
{
    if (from >= to)
        return 0;
    const int firstByte = from >> 3;
    const int lastByte = (to - 1) >> 3;
    const unsigned head = 0xFFu >> (from & 7);
    const unsigned tail = (0xFF00u >> (((to - 1) & 7) + 1)) & 0xFFu;
    if (firstByte == lastByte)
        return kBitsSet[row[firstByte] & head & tail];
    int count = kBitsSet[row[firstByte] & head] + kBitsSet[row[lastByte] & tail];
    for (int b = firstByte + 1; b < lastByte; ++b)
        count += kBitsSet[row[b]];
    return count;
}

bool isContent(double share)
{
    return share > kBlankShare && share < kSolidShare;
}

// The share of set pixels in the strip of 8 columns from x over the
// region's rows top .. bottom - 1.
double columnDensity(const ImageRecord& record, const LRect& region, int x)
{
    const int rows = region.bottom - region.top;
    if (rows <= 0)
        return 0.0;
    int set = 0;
    for (int y = region.top; y < region.bottom; ++y) {
        const std::uint8_t* row = ImageGetRow(&record, y);
        for (int column = x; column < x + kStripWidth; ++column)
            set += pixelSet(row, column) ? 1 : 0;
    }
    return static_cast<double>(set) / (kStripWidth * rows);
}

// The share of set pixels of row y from the region's left to right - 1.
double rowDensity(const ImageRecord& record, const LRect& region, int y)
{
    const int columns = region.right - region.left;
    if (columns <= 0)
        return 0.0;
    const int set = setBitsIn(ImageGetRow(&record, y), region.left, region.right);
    return static_cast<double>(set) / columns;
}

} // namespace

ThumbnailReduction ComputeThumbnailReduction(int sourceWidth, int sourceHeight, int clientWidth,
                                             int clientHeight)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return {};
    int factor = std::max(std::max(sourceWidth / clientWidth, sourceHeight / clientHeight), 1);
    while (sourceWidth / factor > clientWidth || sourceHeight / factor > clientHeight)
        ++factor;
    return {factor, sourceWidth / factor, sourceHeight / factor};
}

std::vector<std::uint8_t> ThumbnailGreys(const ImageRecord& record, const ThumbnailReduction& reduction,
                                         bool setBitsBlack)
{
    const int width = ImageGetWidth(&record);
    const int height = ImageGetHeight(&record);
    const int factor = reduction.m_nFactor;
    const auto cells = static_cast<std::size_t>(reduction.m_nWidth) *
                       static_cast<std::size_t>(std::max(reduction.m_nHeight, 0));
    std::vector<int> levels(cells, 0);
    int largest = 0;
    // The black pixels of each block of a row of blocks, counted a page row
    // at a time.
    std::vector<int> black(static_cast<std::size_t>(std::max(reduction.m_nWidth, 0)));
    for (int i = 0; i < reduction.m_nHeight; ++i) {
        std::fill(black.begin(), black.end(), 0);
        // Memory rows are counted from the bottom of the page.
        for (int m = factor * i; m < factor * i + factor && m < height; ++m) {
            const std::uint8_t* row = ImageGetRow(&record, height - 1 - m);
            for (int k = 0; k < reduction.m_nWidth; ++k) {
                const int from = factor * k;
                const int to = std::min(from + factor, width);
                const int set = setBitsIn(row, from, to);
                black[static_cast<std::size_t>(k)] += setBitsBlack ? set : to - from - set;
            }
        }
        for (int k = 0; k < reduction.m_nWidth; ++k) {
            const int level = black[static_cast<std::size_t>(k)] * kWhite / (factor * factor);
            largest = std::max(largest, level);
            levels[static_cast<std::size_t>(reduction.m_nHeight - 1 - i) *
                       static_cast<std::size_t>(reduction.m_nWidth) +
                   static_cast<std::size_t>(k)] = level;
        }
    }
    std::vector<std::uint8_t> greys(cells, kWhite);
    if (largest == 0)
        return greys;
    for (std::size_t i = 0; i < cells; ++i) {
        const double share = static_cast<double>(levels[i]) / largest;
        const int darkness = static_cast<int>((1.0 - (1.0 - share) * (1.0 - share)) * kWhite);
        greys[i] = static_cast<std::uint8_t>(kWhite - darkness);
    }
    return greys;
}

bool FindContentRect(const ImageRecord& record, LRect& region)
{
    if (region.left >= region.right || region.top >= region.bottom)
        return false;
    LRect found{};
    const int strips = (region.right - region.left) / kStripWidth;
    int first = -1;
    int last = -1;
    for (int k = 0; k < strips; ++k) {
        if (!isContent(columnDensity(record, region, region.left + kStripWidth * k)))
            continue;
        if (first < 0)
            first = k;
        last = k;
    }
    if (first >= 0) {
        found.left = region.left + kStripWidth * first;
        found.right = region.left + kStripWidth * last;
    }
    // The seventh row of the first run of content rows met walking from
    // `from` by `step` up to `end` (exclusive); 0 when there is none.
    const auto runEdge = [&record, &region](int from, int end, int step) {
        int run = 0;
        for (int y = from; y != end; y += step) {
            if (!isContent(rowDensity(record, region, y)))
                run = 0;
            else if (run >= kContentRunRows - 1)
                return y;
            else
                ++run;
        }
        return 0;
    };
    found.top = runEdge(region.top, region.bottom, 1);
    found.bottom = runEdge(region.bottom - 1, region.top, -1);
    if (found.IsEmpty())
        return false;
    const bool changed = found.left != region.left || found.top != region.top ||
                         found.right != region.right || found.bottom != region.bottom;
    region = found;
    return changed;
}

LRect ThumbnailContentRect(const ImageRecord& record, int factor)
{
    const int width = ImageGetWidth(&record);
    const int height = ImageGetHeight(&record);
    if (ImageGetBitCount(&record) != 1 || width <= 0 || height <= 0 || factor < 1)
        return {};
    LRect region{0, 0, width - 1, height - 1};
    if (FindContentRect(record, region))
        FindContentRect(record, region);
    const int margin = std::min(width >> kMarginShift, height >> kMarginShift);
    return {std::max(region.left - margin, 0) / factor, std::max(region.top - margin, 0) / factor,
            std::min(region.right + margin, width - 1) / factor,
            std::min(region.bottom + margin, height - 1) / factor};
}
