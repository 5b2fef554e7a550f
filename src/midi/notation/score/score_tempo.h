#pragma once
// The converted score's tempo from the song's: microseconds per quarter
// note at tick 0, rounded to beats per minute.

#include <cstdint>

// The tempo a MIDI file means when it gives none (or 0): 120 a minute.
inline constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000;
// The score keeps its tempo in 16 bits.
inline constexpr int kMaxScoreTempo = 32767;

// (t / 2 + 60,000,000) / t beats per minute for t microseconds a quarter;
// 0 reads 500,000; at most kMaxScoreTempo.
int TempoBeatsPerMinute(std::uint32_t microsPerQuarter);
