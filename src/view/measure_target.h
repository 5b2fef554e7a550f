#pragma once
// Measures of a score part by their displayed numbers, for Go To: the first
// and last, the one a system opens with, and where a measure stands.
//
// The numbers come from the barlines of each system's first stave, where the
// measure numbering writes them: a counted barline carries the number of the
// measure it opens, a system opens the measure after the one its predecessor
// left, and a barline at a system's end (only signatures after it) hands its
// number to the next system. A measure inside a multi-measure rest stands
// where the rest's measure opens.

#include "platform/rect.h"

#include <optional>

class CScoreCore;

struct MeasureSpan {
    int m_nFirst = 1;
    int m_nLast = 1;
};

struct MeasureTarget {
    int m_nPage = 0;
    int m_nSystem = 0;
    // Page units: x of the measure's barline (the staff's left edge when the
    // measure opens its system), y the top of the first staff's band, so the
    // staff shows with the room above it.
    SPoint m_ptTarget{0, 0};
};

// The displayed numbers of the first and last measures of the cursor's score
// part; nothing when it has no system.
std::optional<MeasureSpan> DisplayMeasureSpan(CScoreCore& score, int cursor);
// The displayed number of the measure the cursor's system opens with;
// nothing without a system.
std::optional<int> SystemDisplayMeasure(CScoreCore& score, int cursor);
// Where the measure displayed as `number` stands in the cursor's score part;
// nothing outside the span. The cursor is put back.
std::optional<MeasureTarget> FindMeasureTarget(CScoreCore& score, int cursor, int number);
