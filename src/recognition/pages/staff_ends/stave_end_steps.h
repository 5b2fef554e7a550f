#pragma once
// Private to the end stages of a line set (stave_end_reach.cpp,
// improve_ends.cpp): the reference line of a side and the work block they
// project into.

#include "recognition/pages/staff_detection/staff_work.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// The reference line of a set on one side (header word 6 at the left, 14
// at the right), its end point there, and the set's lines above and below
// it.
struct ReferenceEnd {
    int line = 0;
    int x = 0;
    int y = 0;
    int above = 0;
    int below = 0;
};
ReferenceEnd ReferenceEndOf(const LineSet& set, int side);

// The work block of `page` as a count buffer; empty when there is none.
std::span<std::int16_t> WorkBlockCounts(CRecognitionPage& page);
