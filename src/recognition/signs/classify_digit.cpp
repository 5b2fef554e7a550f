// The digit of one region, by a fixed order of shape tests over its
// projections: the 2, the closed shapes (3, 6, 8, 9 by their loops), the 5,
// then the 4 and the 1. Each test's bounds are fractions of the region's
// width w and height h in the integer form the tests compute them.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/digit_profiles.h"
#include "recognition/signs/time_digits.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>

namespace
{

// The most rows the 2's left-edge walk follows (rows).
constexpr int kMaxEdgeRows = 128;
// How many rows either side of the 5's probe row are tried (rows).
constexpr int kFiveProbeRows = 2;
// The rows at the bottom the 4's foot falls back on (rows).
constexpr int kFourFootRows = 5;
// T2d: how far the lower half's tallest column may rise over the middle
// columns' mean, in twentieths of h (rounded): 3, not the h/10 of the rule
// as given. The 2's heavy foot lifts it 0.08h to 0.105h on LilyPond's
// pages and to 0.135h on the 300-dpi scans, so the rule lost 2/4 on ordinary
// pages (h/10 truncates to 3 of 4 at h = 39); a 4's stem lifts it 0.16h and
// more, and the 4 fails T2a and T2c besides.
constexpr int kTwoFootLift = 3;
constexpr int kTwoFootLiftParts = 20;
// T9b: how many rows M3 must rise, and then fall, over the middle rows for
// a 3's middle arm: 4, not the 2 of the rule as given. LilyPond's 9 joins
// its tail to its loop in a slanted stroke that rises and falls two or
// three rows there at 300 and 600 dpi, and every 9 of its pages read as 3;
// no 3 of LilyPond's or of Bravura's, at any size measured, reaches the
// test.
constexpr int kArmTurnRows = 4;

// Every profile of a region the tests read.
struct RegionProfiles {
    DigitProfile f;  // rows, the whole width
    DigitProfile l;  // rows, left half
    DigitProfile r;  // rows, right half
    DigitProfile lq; // rows, left quarter
    DigitProfile rq; // rows, right quarter
    DigitProfile m3; // rows, third quarter
    DigitProfile c;  // columns, the whole height
    DigitProfile cl; // columns, the lower half of the rows
};

bool TakeProfiles(DigitProfileCarver& carve, const SRect& g, RegionProfiles& p)
{
    const int mid = (g.left + g.right) / 2;
    const int h = g.bottom - g.top;
    p.f = carve.Rows(g.left, g.top, g.right, g.bottom);
    p.l = carve.Rows(g.left, g.top, mid, g.bottom);
    p.r = carve.Rows(mid, g.top, g.right, g.bottom);
    p.lq = carve.Rows(g.left, g.top, (g.left + mid) / 2, g.bottom);
    p.rq = carve.Rows((mid + g.right) / 2, g.top, g.right, g.bottom);
    p.m3 = carve.Rows(mid, g.top, (mid + g.right) / 2, g.bottom);
    p.c = carve.Columns(g.left, g.top, g.right, g.bottom);
    p.cl = carve.Columns(g.left, g.top + h / 2, g.right, g.bottom);
    return carve.Fits();
}

struct Shape {
    const CRecognitionPage& page;
    const SRect& g;
    const RegionProfiles& p;
    int w;
    int h;
    int ref;
};

bool T2a(const Shape& s)
{
    const int w2 = s.w / 2;
    const int h = s.h;
    return s.p.r.Mean(0, (h + 2) / 4) > (w2 + 4) / 8 &&
           s.p.r.Mean((7 * h + 4) / 8, h - 1) > (w2 + 2) / 4 &&
           s.p.r.Min(s.ref + h / 64, (7 * h + 4) / 8) <= (3 * w2 + 4) / 8;
}

bool T2b(const Shape& s)
{
    return s.p.f.Mean((3 * s.h + 2) / 4, s.h) >= (3 * s.w + 4) / 8;
}

bool T2c(const Shape& s)
{
    const int w2 = s.w / 2;
    return s.p.l.Mean(1, (s.h + 2) / 4) >= (w2 + 2) / 4 &&
           s.p.l.Mean((3 * s.h + 2) / 4, s.h - 2) >= (w2 + 2) / 4 - 1;
}

bool T2d(const Shape& s)
{
    return s.p.cl.max - s.p.cl.Mean(s.w / 4, 3 * s.w / 4) <=
           (kTwoFootLift * s.h + kTwoFootLiftParts / 2) / kTwoFootLiftParts;
}

// The left edge of the ink below the line moves left (the 2's diagonal)
// at least twice as often as it moves right.
bool T2e(const Shape& s)
{
    int left = 0;
    int right = 0;
    int previous = -1;
    const int from = s.g.top + s.ref + 2;
    for (int y = from; y < s.g.bottom && y < from + kMaxEdgeRows; ++y) {
        const PageRun run = RowRunAt(s.page, s.g.left, y);
        int d = 0;
        if (!run.black) {
            if (run.end >= s.g.right)
                continue; // no ink on the row
            d = run.end - s.g.left;
        } else if (previous < 0) {
            continue; // a row that starts black counts once a value was taken
        }
        if (previous >= 0) {
            if (d < previous)
                ++left;
            else if (d > previous)
                ++right;
        }
        previous = d;
    }
    return left > 0 && left >= 2 * right;
}

bool T0a(const Shape& s)
{
    const DigitProfile& c = s.p.c;
    int full = 0;
    for (int i = 0; i < c.Size(); ++i)
        full += c.At(i) >= s.h ? 1 : 0;
    if (full > (2 * s.w + 2) / 5 + 1 || c.max < (4 * s.h + 2) / 5)
        return false;
    int li = 0;
    int ri = 0;
    const int leftTop = c.Max(0, s.w / 2, &li);
    const int rightTop = c.Max(s.w / 2 + 1, s.w - 1, &ri);
    const int near = (2 * s.h + 2) / 5;
    if (c.max - leftTop > near || c.max - rightTop > near)
        return false;
    return std::min(leftTop, rightTop) - c.Min(li, ri) >= (3 * s.h + 5) / 10;
}

bool T0b(const Shape& s)
{
    const int w2 = s.w / 2;
    return s.p.r.Mean(2, s.ref - 2) >= (w2 + 2) / 4 &&
           s.p.r.Mean(s.ref + 2, s.h - 2) >= (w2 + 2) / 4 &&
           s.p.r.Mean((3 * s.h + 2) / 4, s.h - 2) > (w2 + 4) / 8;
}

bool T0c(const Shape& s)
{
    const int w2 = s.w / 2;
    return s.p.l.Mean(2, (s.h + 2) / 4) >= (w2 + 2) / 4 &&
           s.p.l.Mean((3 * s.h + 2) / 4, s.h - 2) >= (w2 + 2) / 4;
}

bool T6(const Shape& s)
{
    return s.p.r.Min(s.h / 4, s.ref) <= (s.w / 2 + 2) / 5;
}

bool T9a(const Shape& s)
{
    return s.w / 4 - s.p.rq.Min((s.h + 2) / 4, (3 * s.h + 2) / 4) <= (s.p.rq.mean + 1) / 2;
}

// Over the middle rows, M3 rises at least kArmTurnRows times and then
// falls as often without rising again (a 3's middle arm).
bool RisesThenFalls(const DigitProfile& m3, int from, int to)
{
    int rises = 0;
    int falls = 0;
    for (int i = std::max(from, 0) + 1; i <= std::min(to, m3.Size() - 1); ++i) {
        if (m3.At(i) > m3.At(i - 1)) {
            if (falls > 0) {
                falls = 0;
                rises = 0;
            }
            ++rises;
        } else if (m3.At(i) < m3.At(i - 1) && rises >= kArmTurnRows) {
            ++falls;
        }
    }
    return rises >= kArmTurnRows && falls >= kArmTurnRows;
}

bool T9b(const Shape& s)
{
    return !RisesThenFalls(s.p.m3, (s.h + 2) / 4, (3 * s.h + 2) / 4);
}

bool T8a(const Shape& s)
{
    return s.p.l.Min((s.h + 2) / 4, (3 * s.h + 2) / 4) > (s.w / 2 + 4) / 8;
}

// Over the middle rows, LQ rises again after it has fallen (the 8's
// waist between its loops).
bool T8b(const Shape& s)
{
    bool fallen = false;
    const DigitProfile& lq = s.p.lq;
    for (int i = std::max((s.h + 2) / 4, 0) + 1; i <= std::min((3 * s.h + 2) / 4, lq.Size() - 1);
         ++i) {
        if (lq.At(i) < lq.At(i - 1))
            fallen = true;
        else if (lq.At(i) > lq.At(i - 1) && fallen)
            return true;
    }
    return false;
}

bool T5a(const Shape& s)
{
    const DigitProfile& l = s.p.l;
    const int h = s.h;
    const int smaller = std::min(l.Min(h / 4, s.ref), l.Min(s.ref, (3 * h + 2) / 4));
    if (smaller > (3 * (s.w / 2) + 4) / 8)
        return false;
    int upper = 0;
    int lower = 0;
    l.Max(h / 8, s.ref - h / 8, &upper);
    l.Max(s.ref + h / 8, (7 * h + 4) / 8, &lower);
    return upper <= (3 * h + 4) / 8 && lower >= (5 * h + 4) / 8;
}

bool T5b(const Shape& s)
{
    return s.p.r.Min(s.h / 4, s.ref - s.h / 64) <= (s.w / 2 + 2) / 4;
}

bool T5c(const Shape& s)
{
    const int mid = (s.g.left + s.g.right) / 2;
    const int row = s.g.top + (s.h + 2) / 4;
    bool open = false;
    for (int y = row - kFiveProbeRows; y <= row + kFiveProbeRows && !open; ++y) {
        const PageRun run = RowRunAt(s.page, mid - 1, y);
        open = !run.black && run.start > s.g.left && run.end >= s.g.right;
    }
    if (!open)
        return false;
    const int lower = TraceLoop(s.page, s.g, DigitHalf::Lower);
    return lower != -1 && (lower >> 8) != 0 && (lower & 3) == 0;
}

bool T4a(const Shape& s)
{
    const DigitProfile& f = s.p.f;
    const int h = s.h;
    const int e = (h + 4) / 8;
    if (f.Mean(s.ref + e, h - e - 1) < (h + 2) / 4 && f.Mean(s.ref, s.ref + e - 1) < (h + 1) / 2)
        return false;
    int foot = 0;
    if (7 * h / 8 < 11 * h / 12)
        foot = f.Mean(7 * h / 8, 11 * h / 12);
    else if (5 * h / 6 < 7 * h / 8)
        foot = f.Mean(5 * h / 6, 7 * h / 8);
    else
        foot = f.Min(h - kFourFootRows, h - 1);
    if (foot <= (s.w + 4) / 8 || foot > (3 * s.w + 2) / 4)
        return false;
    return f.Max(s.ref + e, h - e - 1) >= (5 * s.w + 4) / 9;
}

bool T1(const Shape& s)
{
    const DigitProfile& f = s.p.f;
    const int h = s.h;
    const int e = (h + 5) / 10;
    const int upper = f.Mean(e, s.ref - e);
    const int lower = f.Mean(s.ref + e, h - e - 1);
    const int u = s.page.RecUnit();
    return upper >= (h + 4) / 8 && lower >= (h + 4) / 8 && 2 * (upper - lower) > u &&
           f.Max(s.ref + e, h - e - 1) - f.Min(s.ref + e, h - e - 1) <= s.w / 8;
}

bool IsFive(const Shape& s)
{
    return T5a(s) && T5b(s) && T5c(s);
}

// Step 2: the closed shapes; -1 when the region is not one.
int ClosedShape(const Shape& s)
{
    if (!T0a(s) || !T0b(s))
        return -1;
    const bool t6 = T6(s);
    const bool t9 = T9a(s) && T9b(s);
    const bool t8a = T8a(s);
    const bool t8b = T8b(s);
    bool loopFlag = false;
    int code = LoopCode(TraceLoop(s.page, s.g, DigitHalf::Upper),
                        TraceLoop(s.page, s.g, DigitHalf::Lower), loopFlag);
    if (!T0c(s))
        return -1;
    if (code == 6) {
        if (t6)
            return 6;
        code = loopFlag ? 0 : 8;
    }
    switch (code) {
    case 8:
        return !t8a ? 3 : (t8b ? 8 : 6);
    case 9:
        return t9 ? 9 : 3;
    case 3:
        // A 5 whose upper trace closes on its bowl's top gets the loop
        // code's rule 2 (both halves' high fields): its own tests decide.
        return IsFive(s) ? 5 : 3;
    default:
        return -1;
    }
}

} // namespace

int ClassifyDigit(const CRecognitionPage& page, const SRect& region, int ref,
                  std::span<std::int16_t> projection)
{
    const int w = region.right - region.left;
    const int h = region.bottom - region.top;
    if (w <= 0 || h <= 0)
        return 0;
    DigitProfileCarver carve(page, projection);
    RegionProfiles profiles;
    if (!TakeProfiles(carve, region, profiles))
        return 0;
    const Shape s{page, region, profiles, w, h, ref};

    if (T2a(s) && T2b(s) && T2c(s) && T2d(s) && T2e(s))
        return 2;
    const int closed = ClosedShape(s);
    if (closed >= 0)
        return closed;
    if (IsFive(s))
        return 5;
    if (profiles.lq.Mean((h + 4) / 8, ref / 2) <= (w / 4 + 1) / 2 &&
        profiles.c.max >= (3 * h + 2) / 4) {
        if (T4a(s))
            return FourTest(page, region, region.top + ref);
        if (T1(s))
            return 1;
    }
    return 0;
}
