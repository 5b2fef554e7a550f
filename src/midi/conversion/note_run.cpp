#include "midi/conversion/note_run.h"

#include "midi/conversion/stem_codes.h"
#include "midi/conversion/trill_note_count.h"

#include <algorithm>

namespace
{

constexpr int kTurnNotes = 5;
constexpr int kMordentDivisions = 8; // a mordent's notes are eighths of the head
constexpr int kMordentNotes = 3;
constexpr int kMordentLastFactor = 6; // the main note takes the rest: 6 eighths

} // namespace

RunShape ShapeOfRun(const NoteRunInput& input)
{
    RunShape shape;
    const std::uint8_t kind = input.ornament & kOrnamentBits;
    if ((input.ornament & kOrnamentTrill) != 0) {
        const std::int32_t first = (input.start + 105) / 210;
        const std::int32_t ticks = (input.duration + input.start + 105) / 210 - first;
        shape.divisions = shape.notes = TrillNoteCount(ticks, input.trillMode);
    } else if (kind == kOrnamentTurn) {
        shape.divisions = shape.notes = kTurnNotes;
    } else if (kind == kOrnamentUpperMordent || kind == kOrnamentLowerMordent) {
        shape.divisions = kMordentDivisions;
        shape.notes = kMordentNotes;
        shape.lastFactor = kMordentLastFactor;
    } else if ((kind & kOrnamentTremolo) != 0) {
        // Strokes above four (a file can hold up to seven) would make the
        // sub-note nothing and divide by zero: they play as four.
        const int strokes = std::clamp(input.tremoloStrokes, 1, kMostTremoloStrokes);
        const auto sub = static_cast<std::int32_t>((kLongNoteTicks >> (strokes - 1 + 6)) * 210);
        shape.divisions = shape.notes = std::max((sub / 4 + input.writtenDuration) / sub, 1);
        shape.threeQuarters = true;
    }
    return shape;
}

std::int32_t ArpeggioDelay(int index, int count, int spread, std::int32_t ticks)
{
    if (index < 0 || count <= 0)
        return 0;
    int power = 1;
    while (power < count)
        power *= 2;
    return spread * ticks / 128 / power * index;
}

std::int32_t StaccatoDuration(std::int32_t duration, int amount)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(duration) * amount / 100);
}
