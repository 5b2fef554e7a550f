#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/voice_separation.h"

namespace
{

// Whether a length is a triplet value: a whole note holds a multiple of 3
// of it.
bool IsTripletLength(int wholeTicks, int length)
{
    return length > 0 && (wholeTicks / length) % 3 == 0;
}

// Puts the marker of a measure starting at `start` into the stream: before
// the cursor when the item before it ends by then (the walk of the measure
// before left the cursor there), else before the first item that starts at
// or after `start`.
void InsertMarker(CVoiceStream& stream, std::unique_ptr<CConvItem> marker, int start)
{
    CConvItem* previous = stream.Previous();
    if (previous == nullptr || previous->GetEnd() > start || !stream.CanInsertBeforeCursor()) {
        stream.Rewind();
        while (!stream.AtEnd() && stream.Current()->GetStart() < start)
            stream.Next();
    }
    stream.InsertBeforeCursor(std::move(marker));
}

// Cuts the notes of measure `measure` of `stream` (the cursor on its marker)
// at the barline and, with Divide by Beats, at the beat after an off-beat
// start.
void CutMeasure(CVoiceStream& stream, int voice, int measure, int measureStart, int measureEnd,
                const MidiToVovContext& ctx)
{
    stream.Next();
    while (CConvItem* item = stream.Current()) {
        if (item->IsBar() || item->GetStart() >= measureEnd)
            break;
        if (item->IsNote()) {
            if (item->GetEnd() > measureEnd)
                SplitNoteAt(stream, *item, voice, measure, measureEnd);
            const int beat = ctx.beatTicks;
            const int offset = item->GetStart() - measureStart;
            if (ctx.divideByBeats && beat > 0 && offset % beat != 0) {
                const int nextBeat = measureStart + (offset / beat + 1) * beat;
                if (item->GetEnd() > nextBeat &&
                    !IsTripletLength(ctx.wholeTicks, item->GetLength()))
                    SplitNoteAt(stream, *item, voice, measure, nextBeat);
            }
        }
        if (!stream.Next())
            break;
    }
}

} // namespace

void SplitNoteAt(CVoiceStream& stream, CConvItem& note, int voice, int measure, int tick)
{
    auto piece = std::make_unique<CConvNote>(note.GetKey(), tick, note.GetEnd(), voice);
    piece->measure = measure + 1;
    note.end = tick;
    note.tieFlags = kTieToNext;
    // The piece goes before the first later note that starts at or after the
    // cut, or just after it when that note starts at the cut and is higher.
    CConvItem* before = &note;
    for (CConvItem* item = note.next; item != nullptr; before = item, item = item->next) {
        if (!item->IsNote() || item->GetStart() < tick)
            continue;
        if (item->GetStart() == tick && piece->GetKey() < item->GetKey())
            before = item;
        break;
    }
    stream.InsertAfter(before, std::move(piece));
}

bool InsertBarMarkers(MidiToVovContext& ctx, VoiceStreams& voices, int& highestVoice)
{
    const int count = highestVoice + 1;
    highestVoice = count;
    if (count <= 0)
        return false;
    for (int v = 0; v < count; ++v) {
        CVoiceStream& stream = voices[static_cast<std::size_t>(v)];
        for (int i = 0; i < ctx.measureCount; ++i) {
            const int start = SongMeasureStart(ctx, i);
            const int end = SongMeasureEnd(ctx, i);
            ReadTimeSigAt(ctx, start);
            InsertMarker(stream, std::make_unique<CConvBar>(start, end, i), start);
            CutMeasure(stream, v, i, start, end, ctx);
        }
        const int closingStart = SongMeasureStart(ctx, ctx.measureCount);
        const int closingEnd =
            closingStart + ctx.timeSigNumerator * ctx.wholeTicks / ctx.timeSigDenominator;
        stream.Append(std::make_unique<CConvBar>(closingStart, closingEnd, ctx.measureCount));
    }
    if (ctx.smoothVoices)
        SmoothVoices(voices, count);
    for (int v = 0; v < count; ++v) {
        for (CConvItem* item = voices[static_cast<std::size_t>(v)].Head(); item != nullptr;
             item = item->next)
            item->voice = v;
    }
    return true;
}
