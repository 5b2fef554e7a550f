#pragma once
// What the parts of a transposition share about one stave: the cursor it
// works through, the staff space it moves things by, and the moving of a
// curve (tie or slur).

#include <cstdint>
#include <functional>
#include <optional>

class CMeasureRange;
class CScore;
class CStaffMetrics;
struct CurveRecord;
struct StemRecord;

// The engine works through cursor 0 of the active version.
inline constexpr int kTransposeCursor = 0;
// Staff position of the middle line: a note below it has its tie below.
inline constexpr int kMiddleLine = 132;
// A note's tie mark (high nibble of byte 11) in one system: above, below.
inline constexpr std::uint8_t kTieStartAbove = 0x80;
inline constexpr std::uint8_t kTieStartBelow = 0xC0;

// The staff space the transposition moves by: (stave height + 2) / 4.
int TransposeStaffSpace(const CStaffMetrics& metrics);
// The vertical move of `steps` staff positions (up for positive steps):
// half a space each, an odd count rounding away from zero.
int StepsToDy(int steps, int space);
// Moves the curve's box and control points by dy; with `below` given, its
// middle points are turned to that side of the line through its ends.
void MoveCurve(CurveRecord& curve, int dy, std::optional<bool> below);

// Whether a stem's notes count for its direction.
using StemCounted = std::function<bool(const StemRecord& stem)>;
// In each measure of cursor 0's stave that uses one voice, turns every
// counted stem (inside the range when one is given) up when the average
// position of the notes of its beam group (or its own, unbeamed) lies below
// the middle line or there are none, down otherwise; a stem with neither
// direction stays as it is.
void AdjustStemDirections(CScore& score, const StemCounted& counted, CMeasureRange* range);
