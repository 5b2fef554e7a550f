/*
 * Follows one staff's time in exact fractions. Within a slice, AddEvent gathers the shortest
 * duration; NextSlice closes the slice, moves the slice time on and resets the slice fields.
 * StartMeasure moves the measure start by whole measures and sets it back or forward at endings.
 * Slice times count from the start of the measure.
 */
#include "niff/niff_staff_clock.h"

#include "niff/niff_barline.h"

namespace
{

constexpr int kMultiMeasureRest = 0x80;

const CRational& smaller(const CRational& a, const CRational& b)
{
    return a.IsLessThan(b.Num(), b.Den()) ? a : b;
}

const CRational& larger(const CRational& a, const CRational& b)
{
    return a.IsGreaterThan(b.Num(), b.Den()) ? a : b;
}

// start + count x length, as the measures of a staff add up.
CRational advance(const CRational& start, int count, const CRational& length)
{
    CRational sum = start;
    const CRational step = MultiplyRational(std::uint32_t(count), length);
    sum.Add(step.Num(), step.Den());
    return sum;
}

} // namespace

const CRational NiffStaffClock::kNoDuration{0xFFFFFFFFu, 1};

CRational GetEventDuration(const NiffEventValue& value, const CRational& measureLength)
{
    // 0x83 in a 3/4 measure gives three measures, 9/4.
    if (value.nCode & kMultiMeasureRest)
        return MultiplyRational(std::uint32_t(value.nCode & 0x7F), measureLength);
    const int code = value.nCode & 0x0F;
    CRational duration;
    if (code == 1)
        duration = MultiplyRational(2, measureLength);
    else if (code == 2 && !value.bHasNotes)
        duration = measureLength;
    else if (code < 2)
        // Code 0 is the long, four whole notes (the shift would be negative).
        duration = {4, 1};
    else
        duration = {1, 1u << (code - 2)};
    // 1/4 with two dots becomes 3/8, then 7/16: doubling both terms and adding the undotted
    // numerator adds 1/8, then 1/16.
    const std::uint32_t undotted = duration.Num();
    for (int dot = value.nDots & 0x0F; dot > 0; --dot)
        duration = {duration.Num() * 2 + undotted, duration.Den() * 2};
    duration.Reduce();
    return duration;
}

CRational NiffGraceScale(const CRational* mainDuration, const CRational& graceSum)
{
    CRational scale(1, 4);
    if (!mainDuration || graceSum.Num() == 0 || graceSum.Den() == 0)
        return scale;
    // 2 x main / sum, reduced so that its terms stay small.
    CRational ratio = mainDuration->Multiply({2 * graceSum.Den(), graceSum.Num()});
    // Main 1/8 and sum 1/2 give a ratio of 1/2 and a scale of 1/8; from a ratio of 1 upwards the
    // scale stays 1/4.
    ratio.Reduce();
    if (ratio.IsLessThan(1, 1))
        scale = {ratio.Num(), ratio.Den() * 4};
    scale.Reduce();
    return scale;
}

void NiffStaffClock::AddEvent(const NiffEventValue& value)
{
    // An event is folded into the shortest duration when the next one arrives; NextSlice folds in
    // the last.
    if (bFirstEvent)
        bFirstEvent = false;
    else
        rSliceDuration = smaller(rSliceDuration, rLastDuration);
    // An event standing at the very end of the measure lasts nothing.
    rEventDuration = rSliceTime.Equals(rMeasureLength.Num(), rMeasureLength.Den())
                         ? CRational(0, 1)
                         : GetEventDuration(value, rMeasureLength);
    rLastDuration = rEventDuration;
}

void NiffStaffClock::NextSlice(int counter)
{
    // In a slice without events the last duration is 0, so with counter 0 the time does not move.
    rSliceDuration = smaller(rSliceDuration, rLastDuration);
    if (counter != 0) {
        // Measured from the bar StartMeasure last recorded: with nBarCount 4, counter 5 gives one
        // measure length.
        rSliceTime = MultiplyRational(std::uint32_t(counter - nBarCount), rMeasureLength);
    } else {
        // Never past the end of the measure.
        CRational next = rSliceTime;
        if (!next.Add(rSliceDuration.Num(), rSliceDuration.Den()) ||
            next.IsGreaterThan(rMeasureLength.Num(), rMeasureLength.Den()))
            next = rMeasureLength;
        rSliceTime = next;
    }
    rSliceDuration = kNoDuration;
    rEventDuration = {0, 1};
    rLastDuration = {0, 1};
    bFirstEvent = true;
}

void NiffStaffClock::StartMeasure(int counter, int ending)
{
    rMeasureStart = advance(rMeasureStart, counter - nBarCount, rMeasureLength);
    nBarCount = counter;
    rSliceTime = {0, 1};
    const int number = ending & kNiffEndingNumberMask;
    if (number != 0 && ending < kNiffEndingsClose) {
        rEndingStart = rMeasureStart;
        rEndingEnd = {0, 1};
    } else if (number != 0) {
        // A further ending runs parallel to the one before: the furthest end is kept and the
        // measure start goes back to where the first ending began.
        rEndingEnd = larger(rEndingEnd, rMeasureStart);
        rMeasureStart = rEndingStart;
    } else if (ending >= kNiffEndingsClose) {
        // After endings of 2 and 1 measures, time goes on 2 measures past their common start.
        rMeasureStart = larger(rMeasureStart, rEndingEnd);
        rEndingEnd = {0, 1};
    }
}
