// The flag heads of the eighth, 16th, 32nd and 64th rests: each found in
// a band of rows where the class puts it (the upper head at the top, the
// lower ones a spacing or more further down, the eighth's single head in
// the upper left), its left edge where the ink starts, its right edge
// where the blob's rows end, and measured by height, width and fill.

#include "recognition/symbols/rest_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>

namespace
{

// The upper head's band is 0.7 spacings high; a lower head's is 0.6 high,
// one or two spacings down (spacings).
constexpr double kUpperBand = 0.7;
constexpr double kLowerBand = 0.6;
// A head's row run may end at most 2 columns further right than the row
// before (pixels).
constexpr int kHeadRunStep = 2;
// ... once it is 0.29 spacings wide, the narrowest head any flagged rest
// allows: a scan's ragged top rows jump further than that step as the
// blob widens, and the walk stopped there measured heads 2 to 3 pixels
// wide (spacings).
constexpr double kHeadRunBeforeStep = 0.29;
// A white gap this narrow inside a head's row is a scan's speck: the
// row's run goes on past it (pixels). A speck in the lowest head of a
// 32nd rest ended the right edge's walk on a run 3 pixels long, and the
// head, 0.14 spacings wide, kept the rest under its threshold.
constexpr int kHeadSpeckGap = 1;
// A head shorter than 0.47 spacings grows over rows whose middle run is
// wider than a spacing (spacings).
constexpr double kHeadShort = 0.47;
// A lower head shorter than 0.3 spacings takes its bottom from the mean of
// the short column runs through its bottom row (spacings).
constexpr double kHeadVeryShort = 0.3;
// The second of two heads ends where a row of its lower half is more than
// 1.5 times as full as the row above.
constexpr double kHeadRowJump = 1.5;
// In a box of more than 10 rows the first empty row from index 10 on ends
// the middle and lowest heads of a 32nd rest (rows).
constexpr int kHeadEmptyFrom = 10;
// The lowest head's bottom moves up over rows white from the left over at
// least 0.15 of the width.
constexpr double kHeadWhiteLeft = 0.15;
// The eighth's head: b = trunc(0.7 sp) and d = trunc(0.35 b) give its
// rows, top + d to top + b - trunc(0.45 (b - d)); its columns end 0.45 of
// the width short of the right edge; the box loses a fifth of its width
// on each side.
constexpr double kEighthBand = 0.7;
constexpr double kEighthBandTop = 0.35;
constexpr double kEighthBandCut = 0.45;
constexpr double kEighthBandRight = 0.45;
constexpr int kEighthSideShare = 5;

// Which member of the lower heads is searched: the 16th rest's lower head,
// a middle head of a 32nd or 64th rest, or the lowest of those.
enum class LowerHead { SecondOfTwo, SecondOfThree, ThirdOfThree };

} // namespace

int CRestRecognizer::ProjectedHeadLeft(const LRect& band)
{
    if (!ProjectColumns(band))
        return band.right;
    for (int i = 0; i < band.Width(); ++i)
        if (2 * m_work[static_cast<std::size_t>(i)] >= band.Height())
            return band.left + i;
    return band.right;
}

int CRestRecognizer::RunEndPastSpecks(const PageRun& run, int y, int limit) const
{
    int end = run.end;
    while (end < limit) {
        const PageRun gap = m_runs.Row(end, y);
        if (gap.black || gap.Width() > kHeadSpeckGap || gap.end >= limit)
            break;
        const PageRun after = m_runs.Row(gap.end, y);
        if (!after.black)
            break;
        end = after.end;
    }
    return end;
}

int CRestRecognizer::HeadRightEdge(int left, const LRect& band, int limit, int tries) const
{
    int right = left;
    for (int y = band.top + 1; y < band.bottom && left < band.right; ++y) {
        const PageRun run = m_runs.Row(left, y);
        if (!run.black)
            continue;
        right = std::min(RunEndPastSpecks(run, y, limit), limit);
        const PageRun next = m_runs.Row(left, y + 1);
        if (y + 1 >= band.bottom || !next.black)
            break;
        if (RunEndPastSpecks(next, y + 1, limit) > right + kHeadRunStep &&
            right - left >= kHeadRunBeforeStep * m_nSpacing)
            break;
    }
    if (right - left < m_nSpacing)
        return right;
    for (int offset = 1; offset <= tries; ++offset) {
        const int before = right;
        for (int y = band.top; y < band.bottom; ++y) {
            const PageRun run = m_runs.Row(left + offset, y);
            if (run.black) {
                right = std::min(run.end, limit);
                break;
            }
        }
        if (right != before)
            break;
    }
    return right;
}

FlagHead CRestRecognizer::MeasureHead(const LRect& box)
{
    FlagHead head;
    if (box.IsEmpty() || !ProjectRows(box))
        return head;
    long black = 0;
    for (int i = 0; i < box.Height(); ++i)
        black += m_work[static_cast<std::size_t>(i)];
    const double sp = m_nSpacing;
    head.box = box;
    head.height = box.Height() / sp;
    head.width = box.Width() / sp;
    head.fill = static_cast<double>(black) / (static_cast<double>(box.Height()) * box.Width());
    return head;
}

FlagHead CRestRecognizer::FindUpperHead(const LRect& rect, bool ofThree)
{
    const double sp = m_nSpacing;
    FlagHead head;
    const int middle = (rect.left + rect.right) / 2;
    LRect band{rect.left, rect.top, rect.right, std::min(rect.bottom, rect.top + static_cast<int>(kUpperBand * sp))};
    if (band.IsEmpty())
        return head;
    FitRestRows(band, rect.left, middle);
    {
        const PageRun first = m_runs.Row(band.left, band.top);
        if (!first.black && first.end >= middle && band.Height() > 1)
            ++band.top;
    }
    const int left = ProjectedHeadLeft(band);
    const int right = HeadRightEdge(left, band, rect.right, 1);
    if (band.Height() > m_nStaffHeight || right - left > m_nStaffHeight || right - left < 1)
        return head;

    LRect box{left, band.top, right, band.bottom};
    if (!ofThree && box.Height() < kHeadShort * sp) {
        const int mid = (box.left + box.right) / 2;
        while (box.top > 0) {
            const PageRun run = m_runs.Row(mid, box.top - 1);
            if (!run.black || run.Width() <= sp)
                break;
            --box.top;
        }
    }
    if (!ofThree && ProjectRows(box)) {
        int cut = -1;
        for (int i = 0; i < box.Height() / 2; ++i)
            if (m_work[static_cast<std::size_t>(i)] == 0)
                cut = i;
        if (cut > 0)
            box.top += cut;
    }
    return MeasureHead(box);
}

FlagHead CRestRecognizer::FindLowerHead(const LRect& rect, const FlagHead& above, int spacings, int member)
{
    const double sp = m_nSpacing;
    const LowerHead which = member == 2                ? LowerHead::SecondOfTwo
                            : spacings == member - 1 ? LowerHead::ThirdOfThree
                                                     : LowerHead::SecondOfThree;
    FlagHead head;
    const int middle = (rect.left + rect.right) / 2;
    const int bandHeight = std::max(1, static_cast<int>(kLowerBand * sp));
    const auto fitBand = [&](int top) {
        LRect band{rect.left, top, rect.right, std::min(rect.bottom, top + bandHeight)};
        if (!band.IsEmpty())
            FitRestRows(band, rect.left, middle);
        return band;
    };
    const int top = rect.top + static_cast<int>(spacings * sp);
    LRect band = fitBand(top);
    if (!band.IsEmpty() && !above.box.IsEmpty() && band.top <= above.box.top)
        band = fitBand(top + static_cast<int>(sp));
    if (band.IsEmpty())
        return head;
    {
        const PageRun first = m_runs.Row(band.left, band.top);
        if (!first.black && first.end >= middle && band.Height() > 1)
            ++band.top;
    }
    if (which == LowerHead::ThirdOfThree) {
        while (band.Height() > 1) {
            const PageRun run = m_runs.Row(band.left, band.bottom - 1);
            if (run.black || run.end - band.left < kHeadWhiteLeft * band.Width())
                break;
            --band.bottom;
        }
    }
    int left = band.left;
    if (which == LowerHead::SecondOfThree)
        left = ProjectedHeadLeft(band);

    const int right = HeadRightEdge(left, band, rect.right, 1);
    if (band.Height() > m_nStaffHeight || right - left > m_nStaffHeight || right - left < 1)
        return head;

    LRect box{left, band.top, right, band.bottom};
    if (box.Height() < kHeadVeryShort * sp) {
        int sum = 0;
        int n = 0;
        for (int x = box.left; x < box.right; ++x) {
            const PageRun run = m_runs.Column(x, box.bottom - 1);
            if (!run.black || run.Width() >= sp)
                continue;
            sum += run.end - std::min(box.top, run.start);
            ++n;
        }
        if (n > 0)
            box.bottom = box.top + (sum + n / 2) / n;
    }
    if (!ProjectRows(box))
        return head;
    const auto count = [&](int i) { return static_cast<double>(m_work[static_cast<std::size_t>(i)]); };
    if (which == LowerHead::SecondOfTwo) {
        for (int i = std::max(1, box.Height() / 2); i < box.Height(); ++i)
            if (count(i) > kHeadRowJump * count(i - 1)) {
                box.bottom = box.top + i;
                break;
            }
        for (int i = 0; i < box.Height(); ++i)
            if (count(i) == 0) {
                box.bottom = box.top + i;
                break;
            }
        const int mid = (box.left + box.right) / 2;
        const auto grow = [&](bool wide) {
            while (box.Height() < kHeadShort * sp && box.bottom < rect.bottom) {
                const PageRun run = m_runs.Row(mid, box.bottom);
                if (!run.black || (run.Width() > sp) != wide)
                    break;
                ++box.bottom;
            }
        };
        grow(true);
        grow(false);
    } else if (box.Height() > kHeadEmptyFrom) {
        for (int i = kHeadEmptyFrom; i < box.Height(); ++i)
            if (count(i) == 0) {
                box.bottom = box.top + i;
                break;
            }
    }
    return MeasureHead(box);
}

FlagHead CRestRecognizer::FindEighthHead(const LRect& rect)
{
    const double sp = m_nSpacing;
    FlagHead head;
    const int b = static_cast<int>(kEighthBand * sp);
    const int d = static_cast<int>(kEighthBandTop * b);
    LRect box{rect.left, rect.top + d, rect.right - static_cast<int>(kEighthBandRight * rect.Width()),
              rect.top + b - static_cast<int>(kEighthBandCut * (b - d))};
    if (box.IsEmpty())
        return head;
    const int mid = (box.left + box.right) / 2;
    const auto middleRun = [&](int y) {
        const PageRun run = m_runs.Row(mid, y);
        return run.black ? std::min(run.end, box.right) - std::max(run.start, box.left) : 0;
    };
    int last = middleRun(box.bottom - 1);
    while (box.bottom < rect.bottom) {
        const int w = middleRun(box.bottom);
        if (w == 0 || w > last)
            break;
        last = w;
        ++box.bottom;
    }
    last = middleRun(box.top);
    while (box.top > rect.top) {
        const int w = middleRun(box.top - 1);
        if (w == 0 || w > last)
            break;
        last = w;
        --box.top;
    }
    for (int y = box.top; y < box.bottom; ++y)
        if (RowCount(y, box.left, box.right) == 0) {
            if (2 * (y - box.top) < box.Height())
                box.top = y + 1;
            else
                box.bottom = y;
            break;
        }
    const int side = box.Width() / kEighthSideShare;
    box.left += side;
    box.right -= side;
    if (box.IsEmpty())
        return head;
    const int midRow = (box.top + box.bottom) / 2;
    const auto columnRun = [&](int x) {
        const PageRun run = m_runs.Column(x, midRow);
        return run.black ? std::min(run.end, box.bottom) - std::max(run.start, box.top) : 0;
    };
    int length = columnRun(box.left);
    while (box.left > rect.left) {
        const int l = columnRun(box.left - 1);
        if (l == 0 || l > length)
            break;
        length = l;
        --box.left;
        if (box.Width() > m_nStaffHeight)
            return head;
    }

    box.right = HeadRightEdge(box.left, box, rect.right, 2);
    if (box.right >= rect.right && box.top > 0) {
        const PageRun run = m_runs.Row(box.left, box.top - 1);
        if (run.black && run.end < rect.right)
            box.right = run.end;
    }
    const int limit = m_nStaffHeight / 2;
    if (box.Height() > limit || box.Width() > limit || box.Width() < 1)
        return head;
    return MeasureHead(box);
}
