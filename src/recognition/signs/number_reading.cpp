// The numbers of a time signature: each region read as one digit, or as a
// "1" followed by a digit when it is too wide for one, and the two checked
// against the numbers a time signature may show.

#include "recognition/signs/digit_profiles.h"
#include "recognition/signs/time_digits.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <climits>

namespace
{

// A region at most this much wider than tall holds one digit (per cent of
// its height).
constexpr int kOneDigitWidth = 115;

// Whether a region w wide and h tall is at most one digit wide.
bool OneDigitWide(int w, int h)
{
    return 100 * w <= kOneDigitWidth * h;
}

// Whether it is narrower than that.
bool NarrowerThanTwo(int w, int h)
{
    return 100 * w < kOneDigitWidth * h;
}

// Step 1: the region narrowed to the ink of its rows, leaving out the rows
// at its top and bottom and those around the staff line.
void NarrowToInk(const CRecognitionPage& page, SRect& region, int lineRow)
{
    const int h = region.bottom - region.top;
    const int margin = (h + 5) / 10;
    int first = INT_MAX;
    int last = INT_MIN;
    for (int y = region.top + margin; y < region.bottom - margin; ++y) {
        if (std::abs(y - lineRow) <= margin)
            continue;
        // Every run of the row inside the region, ink ones widening the span.
        for (int x = region.left; x < region.right;) {
            const PageRun run = RowRunAt(page, x, y);
            if (run.black) {
                first = std::min<int>(first, std::max<int>(run.start, region.left));
                last = std::max<int>(last, std::min<int>(run.end, region.right));
            }
            if (run.end <= x)
                break;
            x = run.end;
        }
    }
    if (first < last) {
        region.left = static_cast<std::int16_t>(std::max<int>(first, region.left));
        region.right = static_cast<std::int16_t>(last);
    }
}

} // namespace

bool IsInSet(int value, std::span<const int> list)
{
    for (int entry : list) {
        if (entry <= 0)
            return false;
        if (entry == value)
            return true;
    }
    return false;
}

int ReadNumberRegion(const CRecognitionPage& page, SRect region, int lineRow,
                     std::span<std::int16_t> projection)
{
    int w = region.right - region.left;
    int h = region.bottom - region.top;
    if (w <= 0 || h <= 0)
        return 0;
    if (!NarrowerThanTwo(w, h)) {
        NarrowToInk(page, region, lineRow);
        w = region.right - region.left;
    }
    if (OneDigitWide(w, h))
        return ClassifyDigit(page, region, lineRow - region.top, projection);

    // A "1" and a digit: a tall stroke first, a low gap after it.
    DigitProfileCarver carve(page, projection);
    const DigitProfile c = carve.Columns(region.left, region.top, region.right, region.bottom);
    if (!carve.Fits())
        return 0;
    const int third = (w + 1) / 3;
    int tallest = 0;
    if (c.Max(0, third - 1, &tallest) < (4 * h + 2) / 5)
        return 0;
    int gap = 0;
    if (c.Min(tallest + 1, tallest + third, &gap) > h / 2)
        return 0;
    SRect digit = region;
    digit.left = static_cast<std::int16_t>(region.left + gap);
    if (!NarrowerThanTwo(digit.right - digit.left, h))
        return 0;
    const int d = ClassifyDigit(page, digit, lineRow - digit.top, projection);
    return d > 0 ? 10 + d : 0;
}

int ReadTimeSignatureDigits(const CRecognitionPage& page, const SRect& window, int& numerator,
                            int& denominator, std::span<std::int16_t> projection)
{
    SRect upper{};
    SRect lower{};
    int lines[5] = {};
    SplitTimeSignature(page, window, upper, lower, lines);
    numerator = ReadNumberRegion(page, upper, lines[1], projection);
    denominator = ReadNumberRegion(page, lower, lines[3], projection);
    if (!IsInSet(numerator, kTimeNumerators))
        numerator = 0;
    if (denominator == 3 || denominator == 6)
        denominator = 8;
    if (!IsInSet(denominator, kTimeDenominators)) {
        denominator = 0;
        return 0;
    }
    return numerator > 0 && denominator > 0 ? 1 : 0;
}
