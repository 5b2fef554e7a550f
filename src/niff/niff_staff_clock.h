#pragma once
// Musical time of one staff while it is exported: where the current measure
// and the current time-slice start, and how long the events of the slice
// last. Times are rationals of whole notes.

#include "niff/rational.h"

// The value of a stem or rest as its record gives it.
struct NiffEventValue {
    int nCode = 4;         // byte 16: the note value code in the low nibble;
                           // bit 7 set: a rest of (byte & 0x7f) measures
    int nDots = 0;         // byte 17: dots in the low nibble
    bool bHasNotes = true; // false for a rest
};

// The duration of an event: code 0 a long (4/1), 1 two measures, 2 a whole
// note (a whole rest lasts the measure), then 1/2^(code-2); each dot adds
// half of what the value had before. Reduced.
CRational GetEventDuration(const NiffEventValue& value, const CRational& measureLength);

// The factor by which a grace group's notes are scaled from their nominal
// values: min(2 x main / sum, 1) / 4 with the main note's duration and the
// sum of the grace notes' nominal values; 1/4 with no main note or a sum of
// nothing.
CRational NiffGraceScale(const CRational* mainDuration, const CRational& graceSum);

class NiffStaffClock
{
public:
    // A slice's shortest duration before its first event: larger than any.
    static const CRational kNoDuration;

    // Before each stem outside a grace group.
    void AddEvent(const NiffEventValue& value);
    // A new slice: at the barline of measure `counter` (its counter), or
    // with 0 after the shortest event of the slice that ends.
    void NextSlice(int counter);
    // A barline opens the measure `counter` (absolute value of its counter)
    // with ending byte `ending`.
    void StartMeasure(int counter, int ending);

    CRational rMeasureLength{4, 4};
    CRational rEventDuration{0, 1};
    CRational rLastDuration{0, 1};
    CRational rSliceDuration{0, 1};
    CRational rSliceTime{0, 1};
    CRational rMeasureStart{0, 1};
    int nBarCount = 1;
    CRational rEndingStart{0, 1};
    CRational rEndingEnd{0, 1};
    bool bFirstEvent = true;
};
