#pragma once
// Time signatures, at the start of every staff and after barlines, and the
// key and time changes at barlines inside a staff.
//
// A time code (unsigned 16-bit) is numerator << 8 | denominator for two
// numbers, kCutTime for the cut-time symbol, kCommonTime for the common-time
// symbol, 0 for none. H is a staff's height at its first breakpoint (bottom
// line minus top line), u the page's recognition unit; `projection` is the
// caller's projection list (list 4). The staff is the page's current staff.

#include "recognition/pages/key_signatures/sign_records.h"
#include "store/srect.h"

#include <cstdint>
#include <span>

class CLocalizer;
class CRecognitionPage;

inline constexpr int kCutTime = 2;
inline constexpr int kCommonTime = 4;

inline int TimeCode(int numerator, int denominator)
{
    return numerator << 8 | denominator;
}

// The time signature right of `rect` (the sign before it) on the staff of
// `staff`: its time code; on success `rect` becomes its rectangle.
int RecognizeTimeSignature(const CRecognitionPage& page, SRect& rect,
                           std::span<std::int16_t> projection, const StaffRecord& staff);

// 0 when the window, widened by u, holds a barline-like stroke (one narrow
// tall stroke, or two close together), else 1.
int IsBarlineWindow(const CRecognitionPage& page, const SRect& rect,
                    std::span<std::int16_t> projection, const StaffRecord& staff);

// 1 when the shape of `rect` passes the cut-time (common-time) symbol's
// tests on the staff whose five line rows are `lines`, else 0.
int IsCutTimeSymbol(const CRecognitionPage& page, const SRect& rect, const int (&lines)[5],
                    std::span<std::int16_t> projection);
int IsCommonTimeSymbol(const CRecognitionPage& page, const SRect& rect, const int (&lines)[5],
                       std::span<std::int16_t> projection);

// Whether the shape that starts at `rect`'s left edge is a time signature:
// its time code (the numbers read, or a symbol by tests of its own), or 0.
// Sets `rect`'s top and bottom one row inside the staff's top and bottom
// lines. The strict key-signature walk after each staff's clef stops at a
// box where this answers non-zero (it is that walk's KeyAccidentalCheck).
int TimeSignatureAt(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> projection,
                    const StaffRecord& staff);

// The time code a system gets from the codes its staves read (0 none):
// the votes of its staves for a symbol, a numerator and a denominator.
int DecideSystemTime(std::span<const int> codes);

// The staves of one system at their start: per staff its signature
// rectangles, its key code and its time code (written here).
struct SystemSignatures {
    int firstStaff = 0; // page staff index of the system's first staff
    std::span<SignatureRects> rects;
    std::span<const int> keyCodes;
    std::span<int> timeCodes;
};

// Reads, decides and hands to the localizer the time signatures at the
// start of every staff of the system; staves without one keep a
// zero-width marker in slot 8. Returns 1.
int RecognizeSystemTimeSignatures(CRecognitionPage& page, CLocalizer& localizer,
                                  const SystemSignatures& system, const SignWorkBuffers& lists);
