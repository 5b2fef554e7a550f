#pragma once
// The kinds Edit Shape mode grabs, by the tool id that stands for each, and
// the held object's box as the shape state keeps it.

#include "platform/rect.h"

#include <cstdint>

struct ShapeState;

enum ShapeKind : int {
    SHK_CHORD = 16400,
    SHK_BEAM = 16412,
    SHK_TIE = 16414,
    SHK_SLUR = 16436,
    SHK_TRILL = 16440,
    SHK_CLEF = 16447,
    SHK_BARLINE = 16456,
    SHK_REPEAT = 16462,
    SHK_TIME = 16474,
    SHK_KEY = 16482,
    SHK_TUPLET = 16498,
    SHK_BRACKET = 16499,
    SHK_HAIRPIN = 16504,
    SHK_DYNAMICS = 16508,
    SHK_TEMPO = 16518,
    SHK_METRONOME = 16528,
    SHK_TEXT = 16529,
    SHK_GUITAR_CHORD = 16531,
    SHK_PEDAL = 16534,
    SHK_ARPEGGIO = 16556,
};

// Edit Shape works on cursor 0's stave.
inline constexpr int kShapeRow = 0;

// The shape state's states.
inline constexpr int kShapeOff = 0;
inline constexpr int kShapeArmed = 1;
inline constexpr int kShapeWhole = 2;
inline constexpr int kShapeHandle = 3;

// The held object's box at the grab, packed as two words of 16-bit halves
// (left and top, right and bottom).
void StoreHeldBox(ShapeState& state, const LRect& box);
LRect HeldBox(const ShapeState& state);
