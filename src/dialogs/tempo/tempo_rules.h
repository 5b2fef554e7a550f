#pragma once
// What the Tempo dialog decides, without its window: the tempo's range, the
// slider's tenths, and a tempo carried over to another base note at the
// same speed.

#include <array>

inline constexpr int kSlowestTempo = 30;
inline constexpr int kFastestTempo = 200;
// The slider counts tens of beats a minute.
inline constexpr int kSliderMin = 3;
inline constexpr int kSliderMax = 20;
// A mark's base note and tempo of 0 read as a quarter at 120.
inline constexpr int kQuarterCode = 4;
inline constexpr int kUnsetTempo = 120;
// The base notes offered, in the combo box's order: eighth, quarter, dotted
// quarter, half (the note value code, plus 0x100 for each dot).
inline constexpr std::array<int, 4> kBaseNoteCodes{5, 4, 0x104, 3};
// The visibility of a mark that has none to choose.
inline constexpr int kVisibilityNotApplicable = -1;

// The tempo kept within kSlowestTempo..kFastestTempo.
int ClampTempo(long long tempo);
// The slider position of a tempo: tens, rounded.
int SliderPositionOf(int tempo);
// The length of a base note code: a quarter is 0x4000, halved for each
// step of the code above 4 and doubled for each step below, plus half, a
// quarter, ... of itself for each dot (bits 8..11).
int BaseNoteLength(int code);
// `tempo` beats of `from` a minute as beats of `to`, at the same speed:
// multiplied, then divided, rounded to the nearest.
int ConvertTempo(int tempo, int from, int to);
