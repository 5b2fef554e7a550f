#pragma once
// Fitting a measure of a score's MIDI mirror: the measure between the
// measure events M and N of a voice track gets the length its time
// signature or its content asks for, N and its counterparts in every track
// of the score part move to its end (and the measures after them along),
// and a measure shorter than its signature gets one of its own.
//
// UI thread only.

#include <cstdint>

struct ScoreContext;
struct ScoreHeader;

// The length word's bits: the length of the last measure that had one, the
// nominal length of the signature, the signature kept; bits 0-28 hold the
// content's length in ticks.
inline constexpr std::uint32_t kFitLastLength = 1U << 31;
inline constexpr std::uint32_t kFitNominal = 1U << 30;
inline constexpr std::uint32_t kFitKeepSignature = 1U << 29;
inline constexpr std::uint32_t kFitLengthMask = (1U << 29) - 1;

struct FitResult {
    std::int32_t nLength = -1; // the fitted length in ticks; -1 when unbound
    bool bShorter = false;     // the length asked is below the signature's
    bool bLonger = false;      // above it
};

// Fits the measure that starts at `measure` and ends at `next` (0: the
// measure event after it). The content length is gridded to the beat,
// halved while half a beat still holds it (the power of the denominator at
// most 7); the signature becomes the beats counted over that power unless
// kept. With `keyDone` the score part's key is not set again.
FitResult MidiLinkFitMeasure(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                             std::uint16_t measure, std::uint16_t next, std::uint32_t lengthWord,
                             bool keyDone);
