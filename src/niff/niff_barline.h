#pragma once
// A barline of the score as NIFF chunks: by its type byte, a repeat sign
// before, one to three "barl" chunks and a repeat sign after; and the text
// and bracket shape of the alternate ending it opens or closes.
//
//   type        repeat before  barlines              repeat after
//   0x80, 0x81                 thin
//   0x82                       thick
//   0x83                       thin, thin
//   0x84                       thin, thick
//   0x85                       thick, thin
//   0x86                       thin, thin            yes
//   0x87        yes            thin, thin
//   0x88                       thick, thin           yes
//   0x89        yes            thin, thick
//   0x8a        yes            thick                 yes
//   0x8b        yes            thin, thin            yes
//   0x8c        yes            thin, thick, thin     yes
//   0x8d                       none
//   0x8e                       thick, thick
//   0x8f                       thick, thick          yes
//   0x90        yes            thick, thick
//   0x91        yes            thick, thick          yes
//   0x92                       thin, thin, thin
//   any other                  none

#include <optional>
#include <string>

class CNiffForm;

// A barline's ending byte: the low nibble numbers the ending that begins
// (below 16) or closes (16 and more); 16 with no number closes the endings.
inline constexpr int kNiffEndingNumberMask = 0x0F;
inline constexpr int kNiffEndingsClose = 16;

// Adds the chunks of barline `type` to the form's current staff: each
// "barl" {1 thin or 2 thick, `extendsTo`, one staff}, a repeat sign "rept"
// {10, 2 before the barlines or 1 after}. False when a chunk could not be
// made (the form's error flag is set).
bool WriteBarlineChunks(CNiffForm& form, int type, int extendsTo);

struct NiffEnding {
    std::string strText; // empty: no text
    int nShape;          // 1 an ending begins, 3 it closes, 2 endings close
};

// The "altg" of a barline's ending byte and ending count: with n the low
// nibble, "n." then " n+1." ... for each further pass, shape 1 below 16 and
// 3 from 16 on; with n 0 and the byte 16 or more, no text and shape 2. No
// ending for a byte of 0.
std::optional<NiffEnding> DescribeEnding(int ending, int count);
