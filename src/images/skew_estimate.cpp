#include "images/skew_estimate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

// A strip is the two bytes that hold its left edge and the pixel 8 to its
// right: 16 pixels.
constexpr int kStripStep = 17;
// A row of a strip with this many black pixels is dark.
constexpr int kDarkRowPixels = 9;
constexpr int kMaxLinesPerStrip = 32;
// Line spacings below this many pixels go into the histogram.
constexpr int kHistogramCells = 150;
constexpr int kMaxStaffPoints = 20;
constexpr int kMaxStrips = 20;
// Spacings of one staff differ from its first by at most this.
constexpr int kSpacingTolerance = 3;
// A band is searched until this many strips hold a staff.
constexpr int kMinStrips = 5;
constexpr int kMaxBandRows = 1024;
// A staff of a neighbouring strip joins a chain when its line lies closer
// than this many pixels.
constexpr int kChainReach = 16;
constexpr int kMinChainPoints = 5;
constexpr double kDegreesPerRadian = 57.29577950560105;
// Resolutions read above this are hundredths of a dot per inch.
constexpr int kLargestDpi = 7000;
constexpr int kHundredths = 100;

struct StaffPoint {
    int x;
    int y;
};

struct Strip {
    int m_nCount = 0;
    std::array<StaffPoint, kMaxStaffPoints> m_aPoints{};
};

// What the bands have found so far.
struct SkewSearch {
    std::array<Strip, kMaxStrips> m_aStrips{};
    int m_nStrips = 0;
    std::array<int, kHistogramCells> m_aHistogram{};
    int m_nLastSpacing = 0;
};

// Black pixels of the strip at `x` in one row of a page in handle sense (a
// clear bit is black), counting no column at or beyond `limit`.
int blackInStrip(const std::uint8_t* row, int x, int limit)
{
    int black = 0;
    for (const int first : {x & ~7, (x + 8) & ~7}) {
        const int columns = std::min(8, limit - first);
        if (columns <= 0)
            continue;
        const auto mask = static_cast<std::uint8_t>(0xFF << (8 - columns));
        black += columns - std::popcount(static_cast<std::uint8_t>(row[first / 8] & mask));
    }
    return black;
}

// The lines of one strip in the band: each run of dark rows no thicker than
// a fifth of an inch, at its middle row; a run still open at the band's end
// is dropped.
int stripLines(const ImageRecord* page, int x, int limit, int top, int rows, int dpi,
               std::array<int, kMaxLinesPerStrip>& lines)
{
    const int thickest = dpi / 5 + 1;
    int count = 0;
    int runStart = -1;
    for (int r = 0; r < rows && count < kMaxLinesPerStrip; ++r) {
        const bool dark = blackInStrip(ImageGetRow(page, top + r), x, limit) >= kDarkRowPixels;
        if (dark) {
            if (runStart < 0)
                runStart = r;
            continue;
        }
        if (runStart < 0)
            continue;
        if (r - runStart - 1 < thickest)
            lines[count++] = top + (runStart + r - 1) / 2;
        runStart = -1;
    }
    return count;
}

// Adds the spacings of a strip's lines to the histogram and its staves, a
// point at the second line of every five equally spaced lines, to `strip`.
void measureStrip(int x, const std::array<int, kMaxLinesPerStrip>& lines, int count,
                  SkewSearch& search, Strip& strip)
{
    for (int k = 1; k < count; ++k) {
        const int spacing = lines[k] - lines[k - 1];
        if (spacing > 0 && spacing < kHistogramCells)
            ++search.m_aHistogram[spacing];
        search.m_nLastSpacing = spacing;
    }
    for (int k = 1; k + 3 < count && strip.m_nCount < kMaxStaffPoints; ++k) {
        const int first = lines[k] - lines[k - 1];
        bool staff = true;
        for (int j = k + 1; j <= k + 3; ++j)
            staff = staff && std::abs(lines[j] - lines[j - 1] - first) <= kSpacingTolerance;
        if (staff)
            strip.m_aPoints[strip.m_nCount++] = {x, lines[k]};
    }
}

// Every strip of one band; keeps those that hold a staff.
void searchBand(const ImageRecord* page, int top, int rows, int dpi, SkewSearch& search)
{
    const int width = ImageGetWidth(page);
    const int limit = width - width / 4;
    search.m_nStrips = 0;
    std::array<int, kMaxLinesPerStrip> lines{};
    for (int x = (width / 4) & ~7; x < limit; x += kStripStep) {
        const int count = stripLines(page, x, limit, top, rows, dpi, lines);
        Strip strip;
        measureStrip(x, lines, count, search, strip);
        if (strip.m_nCount > 0 && search.m_nStrips < kMaxStrips)
            search.m_aStrips[search.m_nStrips++] = strip;
    }
}

// The first cell of the greatest histogram value, each cell counted once
// more with its two neighbours either side; 0 for an empty histogram.
int smoothedSpacing(const std::array<int, kHistogramCells>& histogram)
{
    int best = 0;
    int bestValue = 0;
    for (int i = 1; i < kHistogramCells; ++i) {
        int value = histogram[i];
        for (int j = std::max(i - 2, 1); j <= std::min(i + 2, kHistogramCells - 1); ++j)
            value += histogram[j];
        if (value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

// The point of `strip` whose y lies closest to `y` (the first in ties).
const StaffPoint& closest(const Strip& strip, int y)
{
    const StaffPoint* best = &strip.m_aPoints[0];
    for (int i = 1; i < strip.m_nCount; ++i)
        if (std::abs(strip.m_aPoints[i].y - y) < std::abs(best->y - y))
            best = &strip.m_aPoints[i];
    return *best;
}

using Chain = std::array<StaffPoint, kMaxStrips>;

// The chain through the neighbouring strips from `start` in the base strip,
// leftwards and then rightwards; its length.
int followChain(const SkewSearch& search, int base, const StaffPoint& start, Chain& chain)
{
    int length = 0;
    chain[length++] = start;
    for (const int step : {-1, 1}) {
        int y = start.y;
        for (int s = base + step; s >= 0 && s < search.m_nStrips; s += step) {
            const StaffPoint& next = closest(search.m_aStrips[s], y);
            if (std::abs(next.y - y) >= kChainReach)
                continue;
            chain[length++] = next;
            y = next.y;
        }
    }
    return length;
}

// The least-squares slope of y over x.
double slope(const Chain& chain, int length)
{
    double sx = 0.0;
    double sy = 0.0;
    double sxx = 0.0;
    double sxy = 0.0;
    for (int i = 0; i < length; ++i) {
        sx += chain[i].x;
        sy += chain[i].y;
        sxx += static_cast<double>(chain[i].x) * chain[i].x;
        sxy += static_cast<double>(chain[i].x) * chain[i].y;
    }
    const double denominator = length * sxx - sx * sx;
    return denominator != 0.0 ? (length * sxy - sx * sy) / denominator : 0.0;
}

// The longest chain through the strip with the most staves.
int longestChain(const SkewSearch& search, Chain& longest)
{
    int base = 0;
    for (int s = 1; s < search.m_nStrips; ++s)
        if (search.m_aStrips[s].m_nCount > search.m_aStrips[base].m_nCount)
            base = s;
    int bestLength = 0;
    Chain chain{};
    for (int p = 0; p < search.m_aStrips[base].m_nCount; ++p) {
        const int length = followChain(search, base, search.m_aStrips[base].m_aPoints[p], chain);
        if (length > bestLength) {
            bestLength = length;
            longest = chain;
        }
    }
    return bestLength;
}

} // namespace

double ImgEstimateSkew(HIMAGE handle, bool smoothSpacing, int* staffSpacing, int dpi)
{
    *staffSpacing = 0;
    const ImageRecord* page = ImgRecord(handle);
    if (page == nullptr || ImageGetBitCount(page) != 1)
        return 0.0;
    const int height = ImageGetHeight(page);
    const int rows = std::min(height / 2, kMaxBandRows);
    const int end = height - height / 8;
    SkewSearch search;
    int top = height / 8;
    while (true) {
        if (rows <= 0 || top + rows > end) {
            *staffSpacing = search.m_nLastSpacing;
            return 0.0;
        }
        searchBand(page, top, rows, dpi, search);
        if (search.m_nStrips >= kMinStrips)
            break;
        // The next band starts halfway through this one (a row on at least,
        // so that a short page cannot hold the search in place).
        top = std::max(top + rows / 2, top + 1);
    }
    *staffSpacing = smoothSpacing ? smoothedSpacing(search.m_aHistogram) : search.m_nLastSpacing;
    Chain chain{};
    const int length = longestChain(search, chain);
    if (length < kMinChainPoints)
        return 0.0;
    return -std::atan(slope(chain, length)) * kDegreesPerRadian;
}

int ImgGetDpi(HIMAGE handle, int* xDpi, int* yDpi)
{
    *xDpi = 0;
    *yDpi = 0;
    ImageRecord* page = ImgRecord(handle);
    if (page == nullptr)
        return kImgFailure;
    BitmapInfoHeader* header = ImageGetBitmapInfo(page);
    for (auto [pels, dpi] : {std::pair{&header->biXPelsPerMeter, xDpi},
                             std::pair{&header->biYPelsPerMeter, yDpi}}) {
        *dpi = static_cast<int>(*pels * kMetresPerInch + 0.5);
        if (*dpi > kLargestDpi) {
            *dpi /= kHundredths;
            *pels = static_cast<std::int32_t>(*dpi / kMetresPerInch);
        }
    }
    return kImgOk;
}
