#pragma once
// One measure of a stave judged against its time signature: the stems of
// each voice summed as fractions of a whole note.

#include "niff/rational.h"

#include <cstdint>
#include <vector>

// A time signature as the check reads it: a symbol (numerator 0) is 2 over
// 2 for cut time, else 4 over 4; a denominator of 0 is read as 4.
struct CheckedMeter {
    int top = 4;
    int bottom = 4;
};
CheckedMeter ReadMeter(int numerator, int denominator);

// What is wrong with a measure: the voices (0..3) that hold more beats than
// the time signature, or when none do, those that hold fewer.
struct MeasureVerdict {
    bool correct = true;
    bool exceed = false;
    std::vector<int> voices;
};

// The duration of the stem at `offsets[index]` of a stave stream under the
// meter: a whole rest fills the measure, a multi-measure rest that many
// measures, a breve 2/1, else 1/2^(code-2); dots and the tuplets that follow
// the stem (beams between passed over) are applied. A tuplet with a zero in
// its ratio is left out.
CRational StemDurationOf(const std::uint8_t* stream, const std::vector<int>& offsets,
                         std::size_t index, CheckedMeter meter);

// The records offsets[first..last) of a stave stream as one measure.
MeasureVerdict JudgeMeasure(const std::uint8_t* stream, const std::vector<int>& offsets,
                            std::size_t first, std::size_t last, CheckedMeter meter);
