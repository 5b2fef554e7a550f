// The time signature right of a sign on one staff: the first heavy column
// after it, then the cut-time symbol (a tall stroke through a C), the
// common-time symbol (a C between the second and fourth line), and else
// two stacked numbers, paired glyph by glyph and read by the digit reader.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/time_digits.h"
#include "recognition/signs/time_signatures.h"
#include "recognition/signs/time_windows.h"

#include <algorithm>
#include <cstdlib>

namespace
{

struct Scan {
    const CRecognitionPage& page;
    std::span<std::int16_t> list;
    int h;       // staff height
    int u;       // unit
    int y[5];    // line rows at the window W's left
    int numLeft; // the number window's columns
    int numRight;
};

// A walk over columns [x, end) while `keep(count)`, raising (or lowering)
// the threshold by `adjust`; the first column not taken.
template <class Keep, class Adjust>
int Walk(const ClippedProfile& c, int x, int end, int step, int& v, Keep keep, Adjust adjust)
{
    while (x >= c.origin && x < c.End() && x != end && keep(c.At(x), v)) {
        v = adjust(c.At(x), v);
        x += step;
    }
    return x;
}

const auto kAbove = [](int c, int v) { return c > v; };
const auto kAtLeast = [](int c, int v) { return c >= v; };
const auto kRaise = [](int c, int v) { return std::max(v, c - (c >> 2)); };

// Step 3: the cut-time symbol; 2, or 0 with `v` the threshold step 4 goes
// on with and `numbers` set when the stroke runs through the whole band.
int CutTime(const Scan& s, const ClippedProfile& w, int m0, int mEnd, int& v, bool& numbers,
            ClippedProfile& b, int& right)
{
    const int grow = (s.h + 4) >> 3;
    const int top = std::max(s.y[1] - grow, 0);
    const int bottom = std::min(s.y[3] + grow, s.page.Height());
    b = WindowColumns(s.page, ProjectionPart(s.list, 1), w.origin, top, w.End(), bottom);
    const int lb = b.p.max;
    const int hb = bottom - top;
    if (b.Size() == 0 || lb < hb - (s.h >> 3))
        return 0;
    int first = 0;
    b.p.Max(0, b.Size() - 1, &first);
    first += b.origin;
    int vl = lb >> 1;
    int vr = lb >> 1;
    const int xl = Walk(b, first, b.origin - 1, -1, vl, kAtLeast, kRaise);
    const int xr = Walk(b, first, b.End(), 1, vr, kAtLeast, kRaise);
    v = vr;
    if (xl > mEnd && xr - xl < 2 * s.u) {
        int xs2 = xr + (s.u >> 1);
        while (xs2 < b.End() && b.At(xs2) < (s.h >> 2))
            ++xs2;
        int v2 = s.h >> 2;
        const int xe2 = Walk(b, xs2, b.End(), 1, v2, kAtLeast, kRaise);
        v = v2;
        if (xe2 > xs2) {
            const int thin = s.u + ((s.u + 1) >> 1);
            const ClippedProfile above = BandRows(s.page, ProjectionPart(s.list, 2),
                                                  (s.y[0] + s.y[1] + 1) >> 1, s.h, m0, xe2);
            const ClippedProfile below = BandRows(s.page, ProjectionPart(s.list, 3),
                                                  (s.y[3] + s.y[4] + 1) >> 1, s.h, m0, xe2);
            v = thin;
            const ClippedProfile gap =
                WindowRows(s.page, ProjectionPart(s.list, 2), xs2, s.y[1], xe2, s.y[3]);
            if (above.p.min < thin && above.p.mean < thin && below.p.min < thin &&
                below.p.mean < thin && gap.p.min == 0) {
                right = xe2;
                return kCutTime;
            }
        }
    }
    numbers = lb >= hb - (s.h >> 4);
    return 0;
}

// Step 4: the common-time symbol; 4 or 0, with the shape's end in `right`.
int CommonTime(const Scan& s, const ClippedProfile& c, int m0, int mEnd, int v, int& shapeEnd)
{
    const int u = s.u;
    int xs = Walk(
        c, mEnd + (u >> 1), c.End(), 1, v, [](int count, int t) { return count <= t; },
        [](int count, int t) { return std::min(t, 2 * count); });
    const int xe = Walk(c, xs, c.End(), 1, v, kAbove, [](int, int t) { return t; });
    if (!(mEnd > m0 && xs > mEnd && xe > xs && xs - mEnd <= (s.h + 2) >> 2 &&
          xe - m0 <= (s.h + 1) >> 1))
        return 0;
    shapeEnd = xe;
    const int left = m0 - u;
    const int right = xe + u;
    const auto band = [&](int y, int l, int r) {
        return BandRows(s.page, ProjectionPart(s.list, 2), y, s.h, l, r);
    };
    const int y01 = (s.y[0] + s.y[1] + 1) >> 1;
    const int y12 = (s.y[1] + s.y[2] + 1) >> 1;
    const int y23 = (s.y[2] + s.y[3] + 1) >> 1;
    const int y34 = (s.y[3] + s.y[4] + 1) >> 1;
    for (int y : {y01, y34}) {
        const ClippedProfile b = band(y, left, right);
        if (b.p.min != 0 || b.p.mean >= u)
            return 0;
    }
    for (int y : {y12, y23}) {
        const ClippedProfile b = band(y, left, right);
        if (b.p.min <= u || b.p.mean <= u)
            return 0;
    }
    // The C's back at its left edge, against half the band's height.
    const int bandHeight = 2 * ((s.h + 8) >> 4) + 1;
    const ClippedProfile backColumns =
        BandColumns(s.page, ProjectionPart(s.list, 2), y12, s.h, m0 - u, m0 + 2 * u);
    if (2 * backColumns.p.max <= bandHeight)
        return 0;
    const ClippedProfile backRows = band(y23, m0 - 2 * u, m0 + 3 * u);
    if (2 * backRows.p.max <= bandHeight)
        return 0;
    const ClippedProfile end =
        WindowRows(s.page, ProjectionPart(s.list, 2), xe - 2 * u, s.y[1], xe + u, s.y[3]);
    if (end.p.min == 0)
        return kCommonTime;
    const ClippedProfile upperEnd = band(y12, xe - 2 * u, xe + u);
    const ClippedProfile lowerEnd =
        BandRows(s.page, ProjectionPart(s.list, 3), y23, s.h, xe - 2 * u, xe + u);
    return lowerEnd.p.max < upperEnd.p.max && lowerEnd.p.mean < upperEnd.p.mean ? kCommonTime : 0;
}

// Step 5, the space test of one band: ink in the staff space k (1 to 4).
bool SpaceHoldsInk(const Scan& s, int k, int left, int right)
{
    const int a = (s.u >> 1) - ((s.u + 4) >> 3);
    const int b = (s.u + 4) >> 3;
    const int y = (s.y[k - 1] + s.y[k]) >> 1;
    for (int shift : {0, (k % 2 == 1) ? 1 : -1}) {
        const ClippedProfile band =
            BandRows(s.page, ProjectionPart(s.list, 3), y + shift, s.h, left, right);
        const bool dense = band.p.min + (k % 2) > a || band.p.mean > 2 * s.u;
        const bool inked = band.p.mean > s.u - b && band.p.max > a + s.u;
        if (dense && inked)
            return true;
        if (!inked)
            return false; // only a failing first condition moves the band
    }
    return false;
}

// A glyph of a half: a run of columns with more than H >> 2 pixels from x.
struct Glyph {
    int start;
    int end;
};
Glyph NextGlyph(const ClippedProfile& c, int from, int h)
{
    Glyph g{};
    int x = std::max(from, c.origin);
    while (x < c.End() && c.At(x) <= (h >> 2))
        ++x;
    g.start = x;
    while (x < c.End() && c.At(x) > (h >> 2))
        ++x;
    g.end = x;
    return g;
}

// The widest white gap, in units, between the two digits of a number.
constexpr int kDigitGapUnits = 1;

// The end of the ink from column x on: columns above `ink` (the staff
// lines' count and a half) with gaps of at most `gap` columns, up to `end`;
// x itself when none follows. A two-digit number's second digit runs on
// there: the walk from the pair's middle stops at its end (mid + H/2) or
// in the thin middle of a 2 beside a 1, and "12" was read from "1" and
// half a 2.
int InkEnd(const ClippedProfile& c, int end, int x, int ink, int gap)
{
    int last = x;
    for (int at = x; at < end && at - last <= gap; ++at)
        if (c.At(at) > ink)
            last = at + 1;
    return last;
}

// Step 5.2: the pair of glyphs starting near xu0 and xl0; true with the
// number rectangle's columns when both numbers' spaces hold ink there.
bool ExaminePair(const Scan& s, int xu0, int xl0, int& xLeft, int& xRight)
{
    const int mid = (xu0 + xl0) >> 1;
    const int pl = std::max(s.numLeft, mid - (s.h >> 2));
    const int pr = mid + (s.h >> 1);
    // Projected to the number window's end for the narrow glyph's walk;
    // the threshold comes from P's own columns.
    const ClippedProfile c = WindowColumns(s.page, ProjectionPart(s.list, 2), pl, s.y[0],
                                           std::max(pr, s.numRight), s.y[4]);
    if (c.Size() == 0)
        return false;
    const int pEnd = std::min(pr, c.End()) - c.origin;
    const int small = c.p.Min(0, pEnd - 1);
    const int mean = c.p.Mean(0, pEnd - 1);
    const int t = std::max((mean + small) >> 1, small + (small >> 1));
    xLeft = mid;
    xRight = mid;
    if (c.At(mid) > t) {
        while (xLeft >= c.origin && c.At(xLeft) > t)
            --xLeft;
        while (xRight < std::min(pr, c.End()) && c.At(xRight) > t)
            ++xRight;
    }
    if (xRight - xLeft < (s.h >> 2)) {
        // A narrow glyph, such as a 1: the ink right of it may belong to it.
        int x = xRight;
        while (x < xRight + 3 * s.u && x < c.End() && c.At(x) <= t)
            ++x;
        const int runStart = x;
        while (x < s.numRight && x < c.End() && c.At(x) > t)
            ++x;
        xRight = x - runStart >= (s.h >> 3) && x < xRight + 5 * s.u ? x : xRight + 3 * s.u;
    }
    xRight = InkEnd(c, std::min(s.numRight, c.End()), xRight, small + (small >> 1),
                    kDigitGapUnits * s.u);
    if (xRight - xLeft < (s.h >> 3))
        return false;
    const int left = xLeft - s.u;
    const int right = xRight + s.u;
    const int reach = (s.h + 4) >> 3;
    for (int y : {s.y[0] - reach, s.y[4] + reach})
        if (BandRows(s.page, ProjectionPart(s.list, 3), y, s.h, left, right).p.min != 0)
            return false;
    for (int k = 1; k <= 4; ++k)
        if (!SpaceHoldsInk(s, k, left, right))
            return false;
    return true;
}

// Steps 5 and 6: two stacked numbers; their time code, or 0.
int Numbers(const Scan& s, SRect& rect, const StaffRecord& staff)
{
    const ClippedProfile upper =
        WindowColumns(s.page, ProjectionPart(s.list, 0), s.numLeft, s.y[0], s.numRight, s.y[2]);
    const ClippedProfile lower =
        WindowColumns(s.page, ProjectionPart(s.list, 1), s.numLeft, s.y[2], s.numRight, s.y[4]);
    Glyph gu = NextGlyph(upper, s.numLeft, s.h);
    Glyph gl = NextGlyph(lower, s.numLeft, s.h);
    SRect found{};
    for (;;) {
        if (gu.start >= s.numRight || gl.start >= s.numRight)
            return 0;
        int xLeft = 0;
        int xRight = 0;
        if (std::abs(gl.start - gu.start) < (s.h >> 2) &&
            ExaminePair(s, gu.start, gl.start, xLeft, xRight)) {
            SetSRect(found, xLeft, s.y[0], xRight, s.y[4]);
            break;
        }
        if (gl.start < gu.start)
            gl = NextGlyph(lower, gl.end + s.u, s.h);
        else
            gu = NextGlyph(upper, gu.end + s.u, s.h);
        if (gu.end >= s.numRight || gl.end >= s.numRight)
            return 0;
    }
    // 6. Not a solid block, not a barline; then the digits.
    const int w = found.right - found.left;
    const int height = found.bottom - found.top;
    const int narrow = (w + 4) >> 3;
    const ClippedProfile inner =
        WindowColumns(s.page, ProjectionPart(s.list, 0), found.left + narrow, found.top,
                      found.right - narrow, found.bottom);
    if (inner.Size() > 0 && inner.p.mean >= height - (height >> 4))
        return 0;
    if (IsBarlineWindow(s.page, found, s.list, staff) == 0)
        return 0;
    int numerator = 0;
    int denominator = 0;
    if (ReadTimeSignatureDigits(s.page, found, numerator, denominator, s.list) == 0)
        return 0;
    rect = found;
    return TimeCode(numerator, denominator);
}

} // namespace

int RecognizeTimeSignature(const CRecognitionPage& page, SRect& rect,
                           std::span<std::int16_t> projection, const StaffRecord& staff)
{
    const int h = StaffHeight(staff);
    const int u = page.RecUnit();
    Scan s{page,
           projection,
           h,
           u,
           {},
           rect.right + 2 * u,
           std::min(rect.right + 2 * h, page.Width() - u)};
    if (s.numRight <= s.numLeft || h <= 0)
        return 0;

    // 1. The first heavy column right of the sign.
    StaffLineSample at{rect.left, {}};
    GetStaffLinesAt(at, staff);
    const ClippedProfile w1 =
        WindowColumns(page, ProjectionPart(projection, 0), s.numLeft, at.y[1], s.numRight, at.y[3]);
    const int l = w1.p.max;
    int m0 = s.numLeft;
    while (m0 < w1.End() && w1.At(m0) <= l - (l >> 2))
        ++m0;

    // 2. The window around it and its first run of heavy columns.
    const int wLeft = std::max(s.numLeft, m0 - (h >> 2));
    StaffLineSample lines{wLeft, {}};
    GetStaffLinesAt(lines, staff);
    std::copy(std::begin(lines.y), std::end(lines.y), s.y);
    const ClippedProfile w =
        WindowColumns(page, ProjectionPart(projection, 0), wLeft, s.y[1], m0 + (h >> 1), s.y[3]);
    const int lw = w.p.max;
    int v = std::min(w.At(m0) + 1, lw - (lw >> 2));
    const int mEnd = Walk(w, m0, w.End(), 1, v, kAbove, kRaise);

    // 3, 4. The symbols; the numbers when neither is there.
    bool numbers = false;
    ClippedProfile b;
    int right = 0;
    if (CutTime(s, w, m0, mEnd, v, numbers, b, right) == kCutTime) {
        SetSRect(rect, m0, s.y[0], right, s.y[4]);
        return kCutTime;
    }
    // Step 4 reads the window projected last: the band of step 3.
    if (!numbers && CommonTime(s, b.Size() > 0 ? b : w, m0, mEnd, v, right) == kCommonTime) {
        SetSRect(rect, m0, s.y[0], right, s.y[4]);
        return kCommonTime;
    }
    return Numbers(s, rect, staff);
}
