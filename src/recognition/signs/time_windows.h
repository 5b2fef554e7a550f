#pragma once
// The projections the time-signature scans measure their windows by:
// column and row counts of a rectangle clipped to the page, and the row
// bands around a staff row.

#include "recognition/pages/score_records/staff_sizes.h"
#include "recognition/signs/digit_profiles.h"

class CRecognitionPage;
struct StaffRecord;

// Column (row) counts of [left, right) x [top, bottom) clipped to the page;
// counts index from the clipped left (top). Empty when nothing is left.
struct ClippedProfile {
    DigitProfile p;
    int origin = 0; // the page x (y) of entry 0
    int Size() const { return p.Size(); }
    // The count at page x (y); 0 outside.
    int At(int pos) const
    {
        const int i = pos - origin;
        return i >= 0 && i < p.Size() ? p.At(i) : 0;
    }
    int End() const { return origin + p.Size(); }
};
ClippedProfile WindowColumns(const CRecognitionPage& page, std::span<std::int16_t> list, int left,
                             int top, int right, int bottom);
ClippedProfile WindowRows(const CRecognitionPage& page, std::span<std::int16_t> list, int left,
                          int top, int right, int bottom);

// The rows from y - ((H + 8) >> 4) to y + ((H + 8) >> 4) over [left, right),
// clipped to the page.
ClippedProfile BandRows(const CRecognitionPage& page, std::span<std::int16_t> list, int y, int h,
                        int left, int right);
ClippedProfile BandColumns(const CRecognitionPage& page, std::span<std::int16_t> list, int y, int h,
                           int left, int right);

// Quarter i (0 to 3) of the projection list, for profiles held at the same
// time.
inline std::span<std::int16_t> ProjectionPart(std::span<std::int16_t> list, int i)
{
    const std::size_t quarter = list.size() / 4;
    return list.subspan(static_cast<std::size_t>(i) * quarter, quarter);
}
