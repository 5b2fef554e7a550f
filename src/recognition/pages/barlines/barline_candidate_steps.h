#pragma once
// Private to the candidate verifiers: what the first steps hand on to the
// side tests of high resolution (barline_side_tests.cpp).

#include "recognition/pages/page/staff_table.h"

#include <cstdint>
#include <optional>
#include <span>

class CRecognitionPage;

// Which verifier runs the steps.
enum class CandidateTest {
    JoinedStaff, // VerifyBarlineCandidate
    SingleStaff, // VerifySingleStaffBarline
};

// The line measured for a candidate.
struct CandidateLine {
    CandidateTest test = CandidateTest::JoinedStaff;
    const StaffRecord* staff = nullptr;
    int run = 0;    // its index in the page's ColumnRunTable
    int y0 = 0;     // the staff's top line at the run
    int y4 = 0;     // its bottom line
    int x = 0;      // the measured line's left
    int width = 0;  // and width
    int kind = 0;   // the kind so far
};

// The side tests: the line's ends, its sides, the contrast of the staff's
// halves, the stem test and the quarters. Returns the kind that stands, 0
// when a test fails.
int RunSideTests(const CRecognitionPage& page, CandidateLine line, std::span<std::int16_t> counts);

// The dark-sides test of the side tests (strips 2 RecUnit wide beside the
// line): the kind when it decides the candidate (0 rejected; the kind when
// the line ends at the staff's end and is dark enough), nothing when the
// tests go on. It may make the line short (kind 1).
std::optional<int> TestDarkSides(const CRecognitionPage& page, CandidateLine& line,
                                 std::span<std::int16_t> counts);
