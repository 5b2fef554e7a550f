// A flat left of a note head: its stem right of any barline, the bowl
// beside the stem at the head's row, the runs through that row, and the
// sign recognition's flat score.

#include "recognition/symbols/accidental_search.h"

#include "recognition/pages/key_signatures/accidental_shapes.h"
#include "recognition/pages/key_signatures/profile_helpers.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/runs/run_measures.h"

#include <algorithm>
#include <vector>

namespace
{

// The window reaches H/2 left of the head and ends 2 columns short of it.
constexpr int kFlatReachDivisor = 2;
constexpr int kFlatHeadGap = 2;
// A column at least H - 2 tall is a barline: the window starts past it.
constexpr int kBarlineSlack = 2;
// The stem's rows: H/2 above the head's row to H/4 below; its peak is
// searched with a tolerance of H/8.
constexpr int kStemAboveDivisor = 2;
constexpr int kStemBelowDivisor = 4;
constexpr int kStemToleranceDivisor = 8;
// The flat reaches at most H/2 + H/8 right of its stem.
constexpr int FlatReach(int h) { return h / 2 + h / 8; }
// The bowl's rows: H/4 either side of the head's row; its walk starts
// H/8 + H/32 right of the stem, or at the window's last column beside
// another flat: LilyPond's double flat joins its left bowl to the right
// flat's stem short of that, and the walk started past the window's end.
constexpr int kBowlDivisor = 4;
constexpr int BowlStart(int h) { return h / 8 + h / 32; }
// A flat is H/16 to 3H/8 wide.
constexpr int NarrowestFlat(int h) { return h / 16; }
constexpr int WidestFlat(int h) { return h / 4 + h / 8; }
// Its tallest column exceeds H/4; the bridged runs through the row (near
// H/8, gap 3 rows) reach H/4 to 3H/4.
constexpr int kTallestDivisor = 4;
constexpr int kNearDivisor = 8;
constexpr int kRunGap = 3;
constexpr int kFlatShortestRunDivisor = 4;
constexpr int kFlatLongestRunNumerator = 3;
constexpr int kFlatLongestRunDenominator = 4;
// No column of the right half reaches 3/4 of the longest plain run.
constexpr int kRightNumerator = 3;
constexpr int kRightDenominator = 4;
// The profile varies by more than 1 either side of its mean.
constexpr int kContrast = 1;
// The position code of the bottom staff line.
constexpr int kBottomLineCode = 128;

} // namespace

int RecognizeFlat(const CRecognitionPage& page, const AccidentalHead& head, int y, int h, SRect& out,
                  const StaffRecord& staff, bool besideFlat)
{
    StaffBreakpoint lines{};
    lines.x = head.left;
    GetStaffLinesAt(lines, staff);
    int x0 = head.left - h / kFlatReachDivisor;
    const int x1 = head.left - kFlatHeadGap;
    if (x1 - x0 <= 0)
        return 0;
    const BarlineRows rows = BarlineTestRows(y, lines.y[0], lines.y[kStaffLineCount - 1]);
    const PartProfile staffBand = ColumnProfile(page, x0, rows.top, x1, rows.bottom);
    for (int i = staffBand.size() - 1; i >= 0; --i)
        if (staffBand.at(i) >= h - kBarlineSlack) {
            while (i < staffBand.size() && staffBand.at(i) > staffBand.mean)
                ++i;
            x0 += i;
            break;
        }

    // The stem: the rightmost column near the tallest.
    const PartProfile stems = ColumnProfile(page, x0, y - h / kStemAboveDivisor, x1 - 1, y + h / kStemBelowDivisor);
    if (stems.size() == 0)
        return 0;
    int stem = FindProfileValueBackward(stems.counts, stems.size() - 1, stems.max, h / kStemToleranceDivisor);
    if (stem < 0)
        return 0;
    while (stem > 0 && stems.at(stem - 1) >= stems.mean)
        --stem;
    const int left = x0 + stem;
    const int right = std::min(head.left, left + FlatReach(h));

    // The bowl right of the stem.
    const int bowlHalf = h / kBowlDivisor;
    const PartProfile bowl = ColumnProfile(page, left, y - bowlHalf, right, y + bowlHalf);
    if (bowl.size() == 0 || !(bowl.min + kContrast < bowl.mean && bowl.mean < bowl.max - kContrast))
        return 0;
    const int level =
        head.pos >= kBottomLineCode ? (bowl.min + bowl.mean) / 2 : bowl.min + (bowl.mean - bowl.min) / 4;
    const int start = besideFlat ? std::min(BowlStart(h), bowl.size() - 1) : BowlStart(h);
    int end = start;
    while (end < bowl.size() && bowl.at(end) > level)
        ++end;
    if (end <= start || end < NarrowestFlat(h) || end > WidestFlat(h))
        return 0;
    const int width = end;

    const PartProfile body = ColumnProfile(page, left, y - bowlHalf, left + width, y + bowlHalf);
    if (body.max <= h / kTallestDivisor)
        return 0;
    std::vector<std::int16_t> runs(static_cast<std::size_t>(width));
    int most = 0, least = 0;
    MeasureColumnRunsBridged(page, left, left + width, y, kRunGap, h / kNearDivisor, runs.data(), most, least);
    if (most < h / kFlatShortestRunDivisor || most > kFlatLongestRunNumerator * h / kFlatLongestRunDenominator)
        return 0;
    std::vector<std::int16_t> plain(static_cast<std::size_t>(width));
    int plainMost = 0, plainLeast = 0;
    MeasureColumnRuns(page, left, left + width, y, plain.data(), plainMost, plainLeast);
    long sum = 0;
    for (const std::int16_t v : plain)
        sum += v;
    const int plainMean = static_cast<int>((sum + width / 2) / width);
    for (int i = width / 2; i < width; ++i)
        if (kRightDenominator * plain[static_cast<std::size_t>(i)] >= kRightNumerator * plainMost)
            return 0;
    bool bowlEdge = false;
    for (int i = width - width / 4; i < width && !bowlEdge; ++i)
        bowlEdge = plain[static_cast<std::size_t>(i)] > (plainMean + plainLeast) / 2;
    if (!bowlEdge)
        return 0;

    SRect box{};
    SetSRect(box, left, y - bowlHalf, left + width, y + bowlHalf);
    return ScoreFlatShape(page, box, out, y, h);
}
