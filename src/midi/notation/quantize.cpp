/*
 * Snaps the start and end of each note in a voice stream to the context's grids, in place, leaving
 * items that aren't notes as they were.
 */
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/note_streams.h"

void QuantizeStream(const MidiToVovContext& ctx, CVoiceStream& stream)
{
    // The NoteOn grid counts only with tuplets, and then both grids are
    // doubled: a triplet value lies on every other point of a triplet grid.
    const int startGrid = ctx.tuplets ? 2 * ctx.onsetGrid : ctx.durationGrid;
    const int lengthGrid = ctx.tuplets ? 2 * ctx.durationGrid : ctx.durationGrid;
    // Both grids are divisors below, so a zero grid leaves the stream unquantized.
    if (startGrid <= 0 || lengthGrid <= 0)
        return;
    for (CConvItem* item = stream.Head(); item != nullptr; item = item->next) {
        if (!item->IsNote())
            continue;
        const int oldStart = item->GetStart();
        const int oldEnd = item->GetEnd();
        const int start = startGrid * ((oldStart + startGrid / 2) / startGrid);
        int end = 0;
        if (ctx.durationMode == kDurationRounded) {
            // Measured from the snapped start, so moving the start changes the length.
            int length = oldEnd - start;
            if (ctx.lengthMode == kLengthLengthen)
                length += startGrid - 1;
            else if (ctx.lengthMode == kLengthJustify)
                length += startGrid / 2;
            // With grid 120, a length of 130 gives 240 when lengthened, 120 when justified or cut.
            int held = startGrid * (length / startGrid);
            if (ctx.tuplets)
                held = lengthGrid * ((held + lengthGrid - 1) / lengthGrid);
            end = start + held;
        } else if (ctx.tuplets) {
            end = start + lengthGrid * ((oldEnd - start + lengthGrid - 1) / lengthGrid);
        } else {
            // The end snaps to its own nearest point, independent of the start.
            end = lengthGrid * ((oldEnd + lengthGrid / 2) / lengthGrid);
        }
        item->start = start;
        item->end = end;
    }
}
