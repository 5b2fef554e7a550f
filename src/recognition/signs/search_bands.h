#pragma once
// The three bands through which the sign recognition looks at a staff: the
// band above the staff, the staff band and the band below, for a whole
// staff or for one measure.
//
// Notation: of the two staff-line samples (left and right), C = (sum of
// their top-line and bottom-line y) >> 2 is the staff's centre and
// Hm = ((left bottom + right bottom) - (left top + right top)) >> 1 its mean
// height.

#include "recognition/pages/key_signatures/sign_records.h"
#include "store/srect.h"

#include <span>

class CRecognitionPage;
struct BarlineBlock;

struct MeasureBands {
    // Given by the caller: its right edge is the earliest left edge of a
    // measure after the first.
    SRect m_Leading;
    SRect m_Above;
    SRect m_Staff;
    SRect m_Below;
};

// The bands of the whole staff of `rows`, from its start x to its end x;
// the two samples receive its lines at both ends. Returns 1.
int GetStaffBands(const CRecognitionPage& page, const StaffRowSet& rows,
                  std::span<StaffLineSample, 2> samples, MeasureBands& bands);

// The bands of measure `measure` of the staff of `rows`, whose barline block
// is `bars` (row 0 its header with the count, rows + 1; rows numbered from
// 1): measure 1 starts at the staff's start, measure m at barline row m - 1,
// and the last one (m = the count) ends at the staff's end. Returns 0 when
// the measure lies beyond the staff's closing barline (its previous barline
// lies within the staff's spacing of the staff's end, or m is outside
// 1..count), else 1.
int GetMeasureBands(const CRecognitionPage& page, int measure, const StaffRowSet& rows,
                    std::span<StaffLineSample, 2> samples, MeasureBands& bands,
                    const BarlineBlock& bars);
