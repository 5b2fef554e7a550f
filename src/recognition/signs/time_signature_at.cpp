// Whether a box the key-signature walk found starts a time signature: the
// staff's middle and the spaces above and below it measured over the
// box's first columns, then common time, two numbers, a barline-like
// stroke (cut time) and the cut-time symbol's centre.
//
// Of the two points left open: the extra thin-stroke probe between the
// number test and the stroke test is not run (the stroke and centre tests
// already answer the cut-time symbols of the engraved pages, and a key
// walk that stops on a thin stroke would stop on every barline); and where
// the centre walk reads c(x + 4) past the window's last column, the last
// column's count stands for it.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/time_digits.h"
#include "recognition/signs/time_signatures.h"
#include "recognition/signs/time_windows.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// How far ahead the centre walk reads its lowering count (columns).
constexpr int kCentreLookAhead = 4;

// The rows of a region that hold ink.
int InkedRows(const CRecognitionPage& page, std::span<std::int16_t> list, int left, int top,
              int right, int bottom)
{
    const ClippedProfile rows = WindowRows(page, list, left, top, right, bottom);
    int inked = 0;
    for (int i = 0; i < rows.Size(); ++i)
        inked += rows.p.At(i) > 0 ? 1 : 0;
    return inked;
}

struct Run {
    int start = 0;
    int end = 0;
    int peak = 0;
    int Width() const { return end - start; }
};

// Step 3: common time unless M's columns show a narrow first run, a gap
// and a thin second run (an accidental's stems).
int CommonTimeAt(const ClippedProfile& m, int nm, int sT, int sD, int u)
{
    int e0 = (nm >> 1) + (nm >> 4);
    int x = m.origin;
    while (x < m.End() && m.At(x) <= e0)
        ++x;
    Run first{x, x, 0};
    while (x < m.End() && m.At(x) > e0) {
        e0 = std::max(e0, m.At(x) - (m.At(x) >> 2));
        ++x;
    }
    first.end = x;
    const int gapStart = x;
    while (x < m.End() && m.At(x) <= e0)
        ++x;
    const bool skipped = x > gapStart;
    Run second{x, x, 0};
    while (x < m.End() && m.At(x) > e0)
        ++x;
    second.end = x;
    const int w = std::clamp((sT + sD) >> 1, u + (u >> 1), 2 * u);
    const bool stems =
        first.Width() >= 1 && first.Width() <= w && skipped && second.Width() <= u + (u >> 1);
    return stems ? 0 : kCommonTime;
}

// The first run from `from` with counts >= `level`.
Run RunAtLeast(const ClippedProfile& c, int from, int level)
{
    Run run;
    int x = std::max(from, c.origin);
    while (x < c.End() && c.At(x) < level)
        ++x;
    run.start = x;
    while (x < c.End() && c.At(x) >= level) {
        run.peak = std::max(run.peak, c.At(x));
        ++x;
    }
    run.end = x;
    return run;
}

// Step 6's walk: skip columns at most K0, take the run above K, K raised
// by the column four ahead (the last column standing in past the end).
Run CentreRun(const ClippedProfile& c, int from, int k0)
{
    const auto ahead = [&](int x) { return c.At(std::min(x + kCentreLookAhead, c.End() - 1)); };
    Run run;
    int x = std::max(from, c.origin);
    while (x < c.End() && c.At(x) <= k0)
        ++x;
    run.start = x;
    int k = k0;
    while (x < c.End() && c.At(x) > k) {
        k = std::max(k, c.At(x) - (ahead(x) >> 3));
        ++x;
    }
    run.end = x;
    return run;
}

} // namespace

int TimeSignatureAt(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> projection,
                    const StaffRecord& staff)
{
    const StaffBreakpoint& lines = staff.Breaks[0];
    const int* y = lines.y;
    const int h = StaffHeight(staff);
    const int u = page.RecUnit();
    const int e = (h + 8) >> 4;
    const int sp = (h + 2) >> 2;
    const int narrowest = (h >> 2) - (h >> 4);

    // 1. The box inside the staff; three regions over its first columns.
    rect.top = static_cast<std::int16_t>(y[0] + 1);
    rect.bottom = static_cast<std::int16_t>(y[4] - 1);
    const int left = rect.left;
    const int right = std::min<int>(rect.left + (h >> 2) - e, rect.right);
    if (right <= left || h <= 0)
        return 0;
    const int shift = (h + 1) >> 1;
    const int mTop = y[2] - sp;
    const int mBottom = y[2] + sp;
    const int hq = 2 * sp;

    // 2. Inked rows and column counts.
    const int nm = InkedRows(page, ProjectionPart(projection, 0), left, mTop, right, mBottom);
    const int nt =
        InkedRows(page, ProjectionPart(projection, 0), left, mTop - shift, right, mBottom - shift);
    const int nd =
        InkedRows(page, ProjectionPart(projection, 0), left, mTop + shift, right, mBottom + shift);
    const ClippedProfile m =
        WindowColumns(page, ProjectionPart(projection, 1), left, mTop, right, mBottom);
    const ClippedProfile t = WindowColumns(page, ProjectionPart(projection, 2), left, mTop - shift,
                                           right, mBottom - shift);
    const ClippedProfile d = WindowColumns(page, ProjectionPart(projection, 3), left, mTop + shift,
                                           right, mBottom + shift);

    // 3. Common time: a full middle, light spaces above and below.
    if (hq - nm <= u && nt < std::min(narrowest, t.p.min + t.p.mean) &&
        nd < std::min(narrowest, d.p.min + d.p.mean) &&
        CommonTimeAt(m, nm, t.p.min, d.p.min, u) == kCommonTime)
        return kCommonTime;

    // 4. Numbers: ink through all three regions.
    const int lo = (hq - u + 1) >> 1;
    const int hi = (hq + 2 * u + 1) >> 1;
    if (hq - nm < u && nt >= lo && nt <= hi && nd >= lo && nd <= hi) {
        int numerator = 0;
        int denominator = 0;
        if (ReadTimeSignatureDigits(page, rect, numerator, denominator, projection) == 0)
            return 0;
        return TimeCode(numerator, denominator);
    }

    // 5. A narrow stroke through the widened middle: cut time, unless a
    // second like it makes a double barline.
    const int a0 = (h + 4) >> 3;
    const ClippedProfile wide = WindowColumns(page, ProjectionPart(projection, 0), left - a0,
                                              mTop - a0, right + a0, mBottom + a0);
    const int hWide = std::min(mBottom + a0, page.Height()) - std::max(mTop - a0, 0);
    const Run b = RunAtLeast(wide, wide.origin, h >> 1);
    const Run dRun = RunAtLeast(wide, b.end + u, h >> 1);
    const bool narrowB = b.Width() >= 1 && b.Width() <= 2 * u - 1;
    if (narrowB && hWide - wide.p.max < (h + 16) >> 5) {
        const bool twin = dRun.Width() >= 1 && dRun.Width() <= 2 * u - 1 &&
                          std::abs(b.peak - dRun.peak) < e && hWide - b.peak < e &&
                          hWide - dRun.peak < e;
        if (!twin)
            return kCutTime;
    }

    // 6. The centre test: two runs of unlike widths around the centre.
    int centre = 0;
    const int walkEnd = dRun.Width() > 0 ? dRun.end : wide.End();
    if (walkEnd - b.start > (h >> 2) + (h >> 4)) {
        centre = (wide.origin + wide.End()) >> 1;
    } else {
        const Run peak = RunAtLeast(wide, wide.origin, wide.p.max);
        centre = (peak.start + peak.end) >> 1;
    }
    const int reach = sp + ((h + 16) >> 5);
    const ClippedProfile c2 = WindowColumns(page, ProjectionPart(projection, 1), centre - reach,
                                            y[2] - a0 - e, centre + reach, y[2] + a0 + e);
    const int h2 = std::min(y[2] + a0 + e, page.Height()) - std::max(y[2] - a0 - e, 0);
    const int k0 =
        std::max({h2 - (h2 >> 1), c2.p.max - (c2.p.max >> 1), (c2.p.mean + c2.p.max) >> 1});
    const Run first = CentreRun(c2, c2.origin, k0);
    const Run second = CentreRun(c2, first.end + u, k0);
    const int thin = u + ((u + 1) >> 1);
    if (first.Width() > thin && second.Width() >= 1 && second.Width() <= thin &&
        std::abs(first.Width() - second.Width()) >= u)
        return kCutTime;
    return 0;
}
