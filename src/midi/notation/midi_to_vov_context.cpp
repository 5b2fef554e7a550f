/*
 * Sets up a conversion run and answers timing questions for its later steps. StartMidiToVov clears
 * the context, links the document, then derives the measure count, x tables, time signature and
 * grids from it. ReadTimeSigAt also stores what it reads in the context, so asking about another
 * tick changes the beat length that later steps see. The measure start and end functions only
 * read.
 */
#include "midi/notation/midi_to_vov_context.h"

#include "midi/sequence/measure_table.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_sequence.h"

#include <algorithm>

namespace
{

// Entries of the x tables beyond the song's measures: the closing measure
// and the next one's left x are written after the last measure.
constexpr int kSpareMeasureEntries = 2;
// A time signature's numerator when the file gives 0.
constexpr int kDefaultNumerator = 4;

} // namespace

int CountSongMeasures(const CMidiContext& doc, int grid)
{
    std::int32_t end = doc.GetSequence().GetEndTime();
    if (end <= 0)
        return 0;
    // Integer division rounds to the nearest multiple: with 384-tick measures and a grid of 24, an
    // end of 1540 becomes 1552 / 24 * 24 = 1536, so the last tick is 1535, in the fourth measure.
    // The lower bound of one grid step keeps a very short song from rounding to 0.
    if (grid > 1)
        end = std::max(grid, static_cast<std::int32_t>((std::int64_t{end} + grid / 2) / grid * grid));
    const CMeasureTable& table = doc.GetMeasureTable();
    const int index = table.FindMeasure(end - 1);
    // A last tick beyond the table's rows (a table cut at its row limit)
    // counts the rows there are.
    return index >= 0 ? index + 1 : table.GetCount();
}

void StartMidiToVov(MidiToVovContext& ctx, CMidiContext& doc)
{
    ctx = MidiToVovContext();
    ctx.midiDoc = &doc;
    ctx.measureCount = CountSongMeasures(doc);
    ctx.measureLeftX.assign(static_cast<std::size_t>(ctx.measureCount + kSpareMeasureEntries), 0);
    ctx.measureRightX.assign(static_cast<std::size_t>(ctx.measureCount + kSpareMeasureEntries), 0);
    ctx.wholeTicks = doc.m_wWholeNoteTicks;
    // Needs midiDoc and wholeTicks set first: beatTicks is divided out of wholeTicks.
    ReadTimeSigAt(ctx, 0);
    const CMidiSequence& sequence = doc.GetSequence();
    const int tracks = sequence.GetTrackCount();
    ctx.staffCount = tracks;
    ctx.singleTrack = tracks == 1 ? 1 : 0;
    ctx.keyTrack = sequence.GetTrackByNumber(0);
    ctx.splitUnisons = sequence.HasOverlappingNotes(doc) ? 1 : 0;
    SetConversionGrids(ctx, ctx.onsetDivisor, ctx.onsetDivisor);
}

void SetConversionGrids(MidiToVovContext& ctx, int onsetDivisor, int durationDivisor)
{
    ctx.onsetDivisor = onsetDivisor;
    ctx.onsetGrid = std::max(1, onsetDivisor > 0 ? ctx.wholeTicks / onsetDivisor : ctx.wholeTicks);
    ctx.durationGrid =
        std::max(1, durationDivisor > 0 ? ctx.wholeTicks / durationDivisor : ctx.wholeTicks);
}

ConvTimeSig ReadTimeSigAt(MidiToVovContext& ctx, int tick)
{
    int numerator = kDefaultNumerator;
    int power = 2;
    if (ctx.midiDoc != nullptr) {
        int clocks = 0;
        int thirtySeconds = 0;
        ctx.midiDoc->GetSequence().GetTimeSigAt(*ctx.midiDoc, numerator, power, clocks,
                                                thirtySeconds, tick);
    }
    ConvTimeSig sig;
    sig.numerator = numerator > 0 ? numerator : kDefaultNumerator;
    // The clamp keeps the shift valid; a power of 3 gives 8 and, with 384 ticks to the whole note,
    // beats of 48.
    sig.denominator = 1 << std::clamp(power, 0, kMaxDenominatorPower);
    // The context's byte stops at 255, while the returned numerator keeps its full value.
    ctx.timeSigNumerator = static_cast<std::uint8_t>(std::min(sig.numerator, 255));
    ctx.timeSigDenominator = static_cast<std::uint8_t>(sig.denominator);
    ctx.beatTicks = ctx.wholeTicks / sig.denominator;
    return sig;
}

int SongMeasureStart(const MidiToVovContext& ctx, int i)
{
    const CMeasureTable& table = ctx.midiDoc->GetMeasureTable();
    const int rows = table.GetCount();
    if (i < rows)
        return table.GetMeasureStart(i);
    if (rows == 0)
        return 0;
    // With 4 rows of 384 ticks, index 5 starts at 1536 + 1 * 384 = 1920. The 64-bit sum lets a far
    // index be capped instead of overflowing.
    const std::int64_t start = std::int64_t{table.GetMeasureEnd(rows - 1)} +
                               std::int64_t{i - rows} * table.GetMeasureLength(rows - 1);
    return static_cast<int>(std::min<std::int64_t>(start, INT32_MAX));
}

int SongMeasureEnd(const MidiToVovContext& ctx, int i)
{
    const CMeasureTable& table = ctx.midiDoc->GetMeasureTable();
    const int rows = table.GetCount();
    if (i < rows)
        return table.GetMeasureEnd(i);
    const int length = rows > 0 ? table.GetMeasureLength(rows - 1) : ctx.wholeTicks;
    return static_cast<int>(
        std::min<std::int64_t>(std::int64_t{SongMeasureStart(ctx, i)} + length, INT32_MAX));
}
