#pragma once
// Grace notes in time: on the beat they take their time from the main chord
// after them, before the beat from the note before them (or, at the start of
// a measure, from the previous measure, which then plays them).

#include "midi/conversion/measure_buffer.h"

#include <cstdint>

struct ScoreContext;

// How much time a run of graces of `total` units takes from `room` units:
// they are halved together k times, the smallest k with 2 x total / 2^k at
// most room, and borrow total / 2^k. With no room (a main chord of no
// length, no time before the beat) nothing is borrowed and the graces keep
// their lengths; k never passes 30.
struct GraceShare {
    int halvings = 0;
    std::int32_t borrowed = 0;
};
GraceShare ShareGraceTime(std::int32_t total, std::int32_t room);

// Numbers the grace columns of each run from its main chord backwards,
// gives the graces lanes and places them on the beat: the main chord starts
// as much later and is as much shorter as they borrow. A run at the end of
// the measure follows its last timed column and, when the measure has
// timed columns, lengthens it.
void PlaceGraceNotesOnBeat(MeasureBuffer& buffer, const std::uint8_t* stream);

// Places the graces before the beat once the measure's end is fitted
// (`fittedEnd`, units from the measure start): each run ends where its main
// chord starts and shortens the note before it in its lane. When `next` is
// given (the next measure, collected and timed, lending its leading graces
// here), its leading grace columns are appended first, up to 64 columns. A
// run at the start of the measure is lent to the previous measure (the
// count is kept in the header, `leadingGraces`) unless the measure starts
// the score, where it is placed on the beat. Stores the measure's two grace
// flags on its measure events when the score is bound.
void PlaceGraceNotesBeforeBeat(MeasureBuffer& buffer, const std::uint8_t* stream,
                               std::int32_t fittedEnd, const MeasureBuffer* next,
                               ScoreContext* context);

// The number of grace columns a measure starts with.
int LeadingGraceColumns(const MeasureBuffer& buffer);
