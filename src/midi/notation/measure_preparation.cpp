#include "midi/notation/measure_preparation.h"

#include "midi/notation/midi_to_vov_context.h"

#include <algorithm>

namespace
{

// The piece of `item` from `from` to its end: a note keeps its key, a rest
// stays a rest; the piece carries on the item's tie.
std::unique_ptr<CConvItem> MakePiece(CConvItem& item, int from, int voice, int measure)
{
    std::unique_ptr<CConvItem> piece;
    if (item.IsNote())
        piece = std::make_unique<CConvNote>(item.GetKey(), from, item.GetEnd(), voice);
    else
        piece = std::make_unique<CConvRest>(from, item.GetEnd(), voice, measure);
    piece->tieFlags = item.tieFlags & kTieToNext;
    return piece;
}

// Links `piece` before the first item after `item` that starts at or after
// the piece's end; drops it when there is none.
void LinkPiece(CVoiceStream& stream, CConvItem& item, std::unique_ptr<CConvItem> piece)
{
    CConvItem* before = &item;
    for (CConvItem* next = item.next; next != nullptr; before = next, next = next->next) {
        if (next->GetStart() >= piece->GetEnd()) {
            stream.InsertAfter(before, std::move(piece));
            return;
        }
    }
}

// Prepares measure `measure` of voice `voice`, whose marker is `marker`.
void PrepareMeasure(CVoiceStream& stream, CConvItem& marker, int voice, int measure,
                    MidiToVovContext& ctx)
{
    const int s = SongMeasureStart(ctx, measure);
    const int t = SongMeasureEnd(ctx, measure);
    ReadTimeSigAt(ctx, s);
    const int gapTolerance = ctx.durationGrid >> 2;
    int pos = s;
    int prevStart = s;
    CConvItem* before = &marker;
    CConvItem* item = marker.next;
    while (item != nullptr && !item->IsBar() && item->GetStart() < t) {
        if (item->IsNote() && item->GetLength() == 0) {
            stream.TakeAfter(before);
            item = before->next;
            continue;
        }
        // A gap becomes a rest, which is then taken as the item: what its
        // value does not cover is cut off as a rest of its own, as a note's
        // is, so that the item after the gap keeps its time.
        if (pos < item->GetStart() && item->GetStart() - pos > gapTolerance) {
            auto rest = std::make_unique<CConvRest>(pos, item->GetStart(), voice, measure);
            CConvItem* placed = rest.get();
            stream.InsertAfter(before, std::move(rest));
            item = placed;
        }
        const int r = NoteValue(ctx, *item);
        item->measure = measure;
        if (item->IsNote() && item->valueCode != kWholeValueCode) {
            item->noteFlags = voice == 0 ? kNoteStemUp : kNoteStemDown;
            if (item->valueCode > kQuarterValueCode)
                item->noteFlags |= kNoteShort;
        } else {
            item->noteFlags = 0;
        }
        const int valueEnd = item->GetEnd() - r;
        if (item->GetStart() == prevStart && pos == valueEnd) {
            item->valueCode = -item->valueCode;
            item->dots = 0;
        }
        if (pos != valueEnd) {
            prevStart = pos < valueEnd ? pos : item->GetStart();
            pos = valueEnd;
        }
        if (ctx.durationGrid > 1 && r / (ctx.durationGrid >> 1) != 0) {
            auto piece = MakePiece(*item, pos, voice, measure);
            item->end = pos;
            item->tieFlags = kTieToNext;
            LinkPiece(stream, *item, std::move(piece));
        }
        if (item->next != nullptr && item->next->IsBar() && item->GetEnd() < t) {
            auto rest = std::make_unique<CConvRest>(item->GetEnd(), t, voice, measure);
            NoteValue(ctx, *rest);
            stream.InsertAfter(item, std::move(rest));
        }
        before = item;
        item = item->next;
    }
}

int UsedVoices(const MidiToVovContext& ctx, int count)
{
    return std::clamp(count, 0, std::min(ctx.maxVoices, 4));
}

} // namespace

void PrepareMeasures(MidiToVovContext& ctx, VoiceStreams& voices, int count)
{
    const int used = UsedVoices(ctx, count);
    for (int v = 0; v < used; ++v) {
        CVoiceStream& stream = voices[static_cast<std::size_t>(v)];
        CConvItem* marker = stream.Head();
        for (int j = 0; j < ctx.measureCount; ++j) {
            while (marker != nullptr && !(marker->IsBar() && marker->measure == j))
                marker = marker->next;
            if (marker == nullptr)
                break;
            PrepareMeasure(stream, *marker, v, j, ctx);
            marker = marker->next;
        }
    }
    if (ctx.divideByBeats)
        DivideRestsByBeats(ctx, voices, count);
}

void DivideRestsByBeats(MidiToVovContext& ctx, VoiceStreams& voices, int count)
{
    const int used = UsedVoices(ctx, count);
    for (int v = 0; v < used; ++v) {
        CVoiceStream& stream = voices[static_cast<std::size_t>(v)];
        int measureStart = 0;
        int measure = 0;
        for (CConvItem* item = stream.Head(); item != nullptr; item = item->next) {
            if (item->IsBar()) {
                measureStart = item->GetStart();
                measure = item->measure;
                if (measure < ctx.measureCount)
                    ReadTimeSigAt(ctx, measureStart);
                continue;
            }
            const int beat = ctx.beatTicks;
            if (!item->IsRest() || item->triplet || beat <= 0)
                continue;
            const int offset = item->GetStart() - measureStart;
            if (offset % beat == 0)
                continue;
            const int nextBeat = measureStart + (offset / beat + 1) * beat;
            if (item->GetEnd() <= nextBeat)
                continue;
            auto rest = std::make_unique<CConvRest>(nextBeat, item->GetEnd(), v, measure);
            NoteValue(ctx, *rest);
            item->end = nextBeat;
            NoteValue(ctx, *item);
            stream.InsertAfter(item, std::move(rest));
            item = item->next; // the new rest starts on the beat
        }
    }
}
