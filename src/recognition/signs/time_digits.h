#pragma once
// The reader of a time signature written as two stacked numbers: the
// window is split at the staff's middle line, each half trimmed of the
// staff's blank columns and line rows, and each read as a number by a fixed
// decision procedure over black-pixel projections. The reader knows the
// digits 1, 2, 3, 4, 5, 6, 8 and 9 and "1" followed by one of them.
//
// Regions are SRects (right and bottom exclusive) of the page; w and h are
// their width and height. `ref` is the row, counted from the region's top,
// of the staff line that crosses it (the second line for the upper number,
// the fourth for the lower one). The staff is the page's current staff.
// `projection` is the caller's projection list (list 4); a list too short
// for the region's profiles reads nothing.

#include "store/srect.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Whether `value` occurs in `list` before its first entry of at most 0.
bool IsInSet(int value, std::span<const int> list);
// The numbers a time signature may show, each list ending with -1.
inline constexpr int kTimeNumerators[] = {1, 2, 3, 4, 5, 6, 8, 9, 12, -1};
inline constexpr int kTimeDenominators[] = {2, 4, 8, 16, -1};

// The two numbers of `window` (its rows from the top to the bottom line of
// the staff): 1 when both were read and are allowed, else 0. The outputs
// hold what was read, 0 for a refused number; a denominator read as 3 or 6
// is taken as 8.
int ReadTimeSignatureDigits(const CRecognitionPage& page, const SRect& window, int& numerator,
                            int& denominator, std::span<std::int16_t> projection);

// The five line rows of the current staff at the window (the mean of their
// rows at its left and right - 1 columns) and its two halves, each trimmed:
// upper (left, top, right, middle line + 1), lower (left, middle line,
// right, bottom).
void SplitTimeSignature(const CRecognitionPage& page, const SRect& window, SRect& upper,
                        SRect& lower, int (&lines)[5]);

// Drops the columns at the region's edges that hold nothing but staff
// lines, and takes back ink columns beside them; keeps the region when the
// change is too large.
void TrimLineColumns(const CRecognitionPage& page, SRect& region);
// Drops a staff line's rows and the white rows at the region's top and
// bottom; keeps the region when too many would go.
void TrimRows(const CRecognitionPage& page, SRect& region);

// A number of one region: 1 to 9, 11 to 19 ("1" and a digit), or 0.
// `lineRow` is the page row of the staff line that crosses it.
int ReadNumberRegion(const CRecognitionPage& page, SRect region, int lineRow,
                     std::span<std::int16_t> projection);

// The digit of one region: 1, 2, 3, 4, 5, 6, 8, 9, or 0.
int ClassifyDigit(const CRecognitionPage& page, const SRect& region, int ref,
                  std::span<std::int16_t> projection);

// The test that the shape above the line row `lineRow` (a page row) is
// the diagonal and bar of a 4: 4 or 0.
int FourTest(const CRecognitionPage& page, const SRect& region, int lineRow);

// The hole of one half of the region: -1 (no hole), or how it is made:
// kLoopEscapesLeft or kLoopEscapesRight when it opens to that side, else
// kLoopRightHeavier or kLoopLeftHeavier when one of its strokes is the
// heavier, else 0 (a closed, even hole). The first two sit in the high
// byte, the last two in the low bits.
enum class DigitHalf { Upper, Lower };
inline constexpr int kLoopEscapesLeft = 0x300;
inline constexpr int kLoopRightHeavier = 0x200;
inline constexpr int kLoopEscapesRight = 3;
inline constexpr int kLoopLeftHeavier = 2;
int TraceLoop(const CRecognitionPage& page, const SRect& region, DigitHalf half);

// The loop code of a digit from its halves' traces: 0, 3, 6, 8 or 9, with
// `loopFlag` set for the shapes the codes' rules mark.
int LoopCode(int upper, int lower, bool& loopFlag);
