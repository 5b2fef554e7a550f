#pragma once
// The time texts of the console: a tick as "measure:beat:tick" and the like.

#include <cstdint>
#include <string>

class CMidiContext;

enum MidiTimeMode : int {
    kTimeModeDefault = 0, // the program's display mode, which is 2
    kTimeModeTicks = 1,   // "%lu" of the tick
    kTimeModeMeasureBeatTick = 2,
    kTimeModeMeasureBeat = 3,
};

// The text of `time` in `mode`, from the document's measure table: mode 2
// "measure:beat:tick" (the tick in three digits), mode 3 "measure : beat",
// both 1-based unless `zeroBased` (the tick always counts from 0). Empty for
// a time in no measure and for other modes. At most `length` - 1 characters.
std::string FormatMidiTime(const CMidiContext& ctx, std::int32_t time, int length, int mode,
                           bool zeroBased);
