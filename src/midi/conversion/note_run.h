#pragma once
// The notes one note head becomes: a single note, or the run of a trill,
// mordent, turn or tremolo; the delay of an arpeggiated note; a glissando's
// run between two stems; the length staccato leaves. Ticks here are the
// song's (384 a whole note); start and duration come in units of 1/210 tick.

#include <cstdint>

// Ornament bits of a note (its column's trill-line byte OR its stem's mark).
inline constexpr std::uint8_t kOrnamentTrill = 0x08;
inline constexpr std::uint8_t kOrnamentLowerMordent = 32;
inline constexpr std::uint8_t kOrnamentUpperMordent = 64;
inline constexpr std::uint8_t kOrnamentTurn = 160;
inline constexpr std::uint8_t kOrnamentTremolo = 128; // + 2 x (strokes - 1)
inline constexpr std::uint8_t kOrnamentBits = 0xE8;   // bits 3, 5, 6 and 7 count
inline constexpr int kMostTremoloStrokes = 4;

// One note of a run.
struct RunNote {
    std::int32_t tick = 0;  // from the measure start
    std::int32_t ticks = 0; // length
    int key = 0;
    bool tiedToNext = false;
    bool tiedFromPrevious = false;
};

struct NoteRunInput {
    std::int32_t start = 0;           // units
    std::int32_t duration = 0;        // units, after staccato
    std::int32_t writtenDuration = 0; // units, before staccato (the tremolo's count)
    int mainKey = 60;
    int lowerKey = 59; // the neighbours, with the ornament's accidental
    int upperKey = 62;
    std::uint8_t ornament = 0;
    std::uint8_t trillMode = 0;
    bool trillsUp = true;
    int tremoloStrokes = 0; // 1..4 (more reads as 4)
    bool tiedToNext = false;
    bool tiedFromPrevious = false;
};

// How many notes the run has and how long each is: c the division of the
// duration, k the notes played, the last lasting `lastFactor` divisions.
struct RunShape {
    int divisions = 1;
    int notes = 1;
    int lastFactor = 1;
    bool threeQuarters = false; // tremolo notes sound three quarters of their slot
};
RunShape ShapeOfRun(const NoteRunInput& input);

// The ticks an arpeggiated note starts late: entry `index` (from 0) of a
// list of `count` notes spread `spread` over a note of `ticks`; a note not
// in the list (index -1) is not delayed.
std::int32_t ArpeggioDelay(int index, int count, int spread, std::int32_t ticks);

// The length staccato of `amount` percent leaves, in units.
std::int32_t StaccatoDuration(std::int32_t duration, int amount);

// Calls `sink(const RunNote&)` for each note of the head's run, in order.
template <class Sink> void PlanNoteRun(const NoteRunInput& input, Sink&& sink)
{
    const std::int32_t first = (input.start + 105) / 210;
    const RunShape shape = ShapeOfRun(input);
    const int a1 = (input.ornament & kOrnamentTrill) != 0
                       ? (input.trillsUp ? input.upperKey : input.lowerKey)
                   : (input.ornament & kOrnamentBits) == kOrnamentTurn         ? input.lowerKey
                   : (input.ornament & kOrnamentBits) == kOrnamentLowerMordent ? input.lowerKey
                   : (input.ornament & kOrnamentBits) == kOrnamentUpperMordent ? input.upperKey
                                                                               : input.mainKey;
    const int a2 = (input.ornament & kOrnamentBits) == kOrnamentTurn ? input.upperKey : a1;
    const std::int32_t slot = (input.duration / shape.divisions + input.start + 105) / 210 - first;
    for (int j = 0; j < shape.notes; ++j) {
        RunNote note;
        note.tick = static_cast<std::int32_t>(
            (static_cast<std::int64_t>(j) * input.duration / shape.divisions + 105 + input.start) /
            210);
        note.ticks = j == shape.notes - 1 ? slot * shape.lastFactor : slot;
        if (shape.threeQuarters)
            note.ticks = note.ticks * 3 / 4;
        note.key = j % 2 == 0 ? input.mainKey : (j & 2) == 0 ? a1 : a2;
        note.tiedToNext = j == 0 && input.tiedToNext;
        note.tiedFromPrevious = j == shape.notes - 1 && input.tiedFromPrevious;
        sink(static_cast<const RunNote&>(note));
    }
}

// A glissando from `fromKey` to `toKey`: n = |to - from| + 1 notes over
// `totalTicks` from `startTick`, each total / n long and the last the
// remainder; note i has key from + step x i and a velocity going from
// `fromVelocity` toward `toVelocity`.
template <class Sink>
void PlanGlissando(int fromKey, int toKey, std::int32_t startTick, std::int32_t totalTicks,
                   int fromVelocity, int toVelocity, Sink&& sink)
{
    const int step = toKey >= fromKey ? 1 : -1;
    const int n = (toKey - fromKey) * step + 1;
    const std::int32_t each = totalTicks / n;
    for (int i = 0; i < n; ++i) {
        RunNote note;
        note.tick = startTick + each * i;
        note.ticks = i == n - 1 ? totalTicks - each * (n - 1) : each;
        note.key = fromKey + step * i;
        const int velocity = fromVelocity - (fromVelocity - toVelocity) * i / n;
        sink(static_cast<const RunNote&>(note), velocity, i < n / 2);
    }
}
