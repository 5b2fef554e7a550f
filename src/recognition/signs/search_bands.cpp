/*
 * Works out the rectangles above, on and below a staff, for its whole length or for one measure.
 * Both entry points sample the staff lines at the left and right edge, reduce them to a centre and
 * a mean height, and lay the bands out from these. Trimming against the neighbouring staves or the
 * page comes last, because it reads and narrows bands already set. For a measure after the first,
 * the caller must have filled the leading band beforehand.
 */
#include "recognition/signs/search_bands.h"

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kTopLine = 0;
constexpr int kBottomLine = kStaffLineCount - 1;

// The bands reach this many staff heights above and below the staff band's
// middle part: the above band is 2 Hm tall.
constexpr int kOuterBandHeights = 2;

struct BandFrame {
    int left;
    int right;
    int centre; // C
    int height; // Hm
};

BandFrame FrameOf(int left, int right, const StaffLineSample& l, const StaffLineSample& r)
{
    return BandFrame{
        left, right, (l.y[kTopLine] + l.y[kBottomLine] + r.y[kTopLine] + r.y[kBottomLine]) >> 2,
        ((l.y[kBottomLine] + r.y[kBottomLine]) - (l.y[kTopLine] + r.y[kTopLine])) >> 1};
}

void SampleLines(const StaffRecord& staff, int left, int right,
                 std::span<StaffLineSample, 2> samples)
{
    samples[0].x = left;
    samples[1].x = right;
    GetStaffLinesAt(samples[0], staff);
    GetStaffLinesAt(samples[1], staff);
}

// The mean y of line `line` of `staff` at the two x.
int NeighbourLine(const StaffRecord& staff, int left, int right, int line)
{
    StaffLineSample l{left, {}};
    StaffLineSample r{right, {}};
    GetStaffLinesAt(l, staff);
    GetStaffLinesAt(r, staff);
    return (l.y[line] + r.y[line]) / 2;
}

void SetBand(SRect& band, int left, int top, int right, int bottom)
{
    SetSRect(band, left, top, right, bottom);
}

// Steps 4 and 5: the bands kept clear of the neighbouring staves, or of the
// page's edges where there is none. `adjustBelowTop` is false for the whole
// staff, whose below band keeps its top.
void LimitByNeighbours(const CRecognitionPage& page, const StaffRowSet& rows, const BandFrame& f,
                       MeasureBands& bands, bool adjustBelowTop)
{
    const int hm = f.height;
    if (rows.m_pPrevious != nullptr) {
        const int pb = NeighbourLine(*rows.m_pPrevious, f.left, f.right, kBottomLine);
        // Adding half a height to the band's top gives back the staff's top line, so the gap runs
        // from line to line. With height 40, band top 100 and the previous staff's bottom line at
        // 100, the gap is 20 and the top moves down to 105.
        const int gap = (bands.m_Staff.top + hm / 2) - pb;
        bands.m_Staff.top =
            static_cast<std::int16_t>(std::max<int>(bands.m_Staff.top, pb + (gap >> 2)));
        bands.m_Above.top =
            static_cast<std::int16_t>(std::max<int>(bands.m_Above.top, pb + (hm >> 2)));
    } else {
        // Only the staff band needs this limit here, since SetOuterBands already stops the above
        // band at 0.
        bands.m_Staff.top = static_cast<std::int16_t>(std::max<int>(bands.m_Staff.top, 0));
    }
    if (rows.m_pNext != nullptr) {
        const int nt = NeighbourLine(*rows.m_pNext, f.left, f.right, kTopLine);
        const int bottom = bands.m_Staff.bottom;
        const int gap = nt - bottom;
        bands.m_Staff.bottom =
            static_cast<std::int16_t>(std::min(bottom, bottom - hm / 2 + gap - (gap >> 2)));
        bands.m_Below.bottom =
            static_cast<std::int16_t>(std::min<int>(bands.m_Below.bottom, nt - (hm >> 2)));
        // When the next staff is so close that the bottom limit lies above the band's top, the top
        // follows it and the band becomes empty instead of inverted.
        if (adjustBelowTop)
            bands.m_Below.top =
                static_cast<std::int16_t>(std::min(bands.m_Below.top, bands.m_Below.bottom));
    } else {
        bands.m_Staff.bottom =
            static_cast<std::int16_t>(std::min(int{bands.m_Staff.bottom}, page.Height()));
        bands.m_Below.bottom =
            static_cast<std::int16_t>(std::min(int{bands.m_Below.bottom}, page.Height()));
    }
}

// With centre 122 and height 40 the above band runs from 22 to 102 and the below band from 142 to
// 222. The lower edge is not yet held to the page; LimitByNeighbours does that.
void SetOuterBands(const BandFrame& f, MeasureBands& bands)
{
    const int c = f.centre;
    const int hm = f.height;
    SetBand(bands.m_Above, f.left, std::max(c - hm / 2 - kOuterBandHeights * hm, 0), f.right,
            c - hm / 2);
    SetBand(bands.m_Below, f.left, c + hm / 2, f.right, c + hm / 2 + kOuterBandHeights * hm);
}

} // namespace

int GetStaffBands(const CRecognitionPage& page, const StaffRowSet& rows,
                  std::span<StaffLineSample, 2> samples, MeasureBands& bands)
{
    const StaffRecord& staff = *rows.m_pStaff;
    const int left = staff.XStart;
    const int right = staff.XEnd;
    SampleLines(staff, left, right, samples);
    const BandFrame f = FrameOf(left, right, samples[0], samples[1]);
    // The higher top line and the lower bottom line of the two ends are taken, so a slanted staff
    // fits whole, with half a height to spare on either side.
    SetBand(bands.m_Staff, left,
            std::min(samples[0].y[kTopLine], samples[1].y[kTopLine]) - f.height / 2, right,
            std::max(samples[0].y[kBottomLine], samples[1].y[kBottomLine]) + f.height / 2);
    SetOuterBands(f, bands);
    LimitByNeighbours(page, rows, f, bands, false);
    return 1;
}

int GetMeasureBands(const CRecognitionPage& page, int measure, const StaffRowSet& rows,
                    std::span<StaffLineSample, 2> samples, MeasureBands& bands,
                    const BarlineBlock& bars)
{
    const StaffRecord& staff = *rows.m_pStaff;
    const int u = page.RecUnit();
    const int count = bars.Count();
    // Tested before any barline row is read, as the measure number serves as the row index below.
    // On either return of 0 the samples and bands keep their former contents.
    if (measure < 1 || measure > count || measure >= kBarlineRowsPerStaff)
        return 0;
    int left = staff.XStart + u;
    if (measure > 1) {
        const int previousRight = bars.rows[measure - 1].right;
        // A barline this near the staff's end closes the staff, so no measure follows it.
        if (std::abs(staff.XEnd - previousRight) <= staff.LineSpacing)
            return 0;
        left = std::max(previousRight + u, bands.m_Leading.right + u);
    }
    // The last measure has no barline row of its own: with a count of 3 only rows 1 and 2 exist,
    // and measure 3 runs from row 2 to the staff's end.
    const int right = (measure == count ? staff.XEnd : bars.rows[measure].left) - u;
    SampleLines(staff, left, right, samples);
    const BandFrame f = FrameOf(left, right, samples[0], samples[1]);
    SetBand(bands.m_Staff, left, f.centre - f.height, right, f.centre + f.height);
    SetOuterBands(f, bands);
    LimitByNeighbours(page, rows, f, bands, true);
    return 1;
}
