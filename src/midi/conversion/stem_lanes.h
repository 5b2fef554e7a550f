#pragma once
// Voice lanes: which slot of its column each stem takes, so that slot n of
// every column is one voice through the measure.

#include "midi/conversion/measure_buffer.h"

#include <cstdint>

// The first timed column keeps its slots; its explicit-voice stems keep
// their lanes from then on. The lanes in use become its stem count.
void KeepFirstColumnLanes(MeasureBuffer& buffer, int index);

// Gives the stems of column `index` lanes after column `previous` (whose
// times are computed): the quick match when the stems fit the lanes ending
// next one for one (a rest whose box lies apart from the lane's last stem,
// while other lanes run, fits none there), otherwise each stem the first
// lane between its matched neighbours that it fits (a column's lone stem
// first among the lanes ending next). A stem that fits none goes into the
// last allowed lane (or its lowest candidate on the lower beam side) and
// raises the voice-overflow flag.
//
// The shift: a stem moves to its taken lane and the stems that took none
// keep their order between the taken ones, within this column only; the
// earlier columns stay as they are, explicit-voice stems stay in their
// lanes, and nothing moves past slot 8 or, when it was within them, past the
// allowed voices.
void AlignColumnLanes(MeasureBuffer& buffer, const std::uint8_t* stream, int index, int previous);

// Whether stem `stem` of column `index` fits lane `lane` by the beam,
// tuplet and box rules; `quick` and `singleVoice` name the situation.
bool StemFitsLane(MeasureBuffer& buffer, const std::uint8_t* stream, int index, StemSlot& stem,
                  int slot, int lane, bool quick, bool singleVoice);
