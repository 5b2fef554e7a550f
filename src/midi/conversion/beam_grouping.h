#pragma once
// The beam groups emission computes from the stems' beam bytes, lane by
// lane, and the beam counts it writes back into each stem.

#include "midi/conversion/measure_buffer.h"

#include <cstdint>
#include <functional>

struct StemRecord;

// Groups the beamed stems of each lane: the non-grace columns in order,
// then the grace columns. A stem beaming to the right and not from the left
// starts a group (a new id from `newId`), one beaming from the left
// continues the group of the lane (id 0 without a head), a stem with notes
// that does neither ends it; rests take no part. A head with a "beam"
// record keeps that record's id. Sets the slot flags 1
// (starts) and 2 (continues) from the stems' bytes.
void GroupBeams(MeasureBuffer& buffer, const std::uint8_t* stream,
                const std::function<int()>& newId);

// The stem's beam counts from its own flag count `own`, the next member's
// `next` and the previous member's `previous`: the side toward the member
// with more beams takes them all. A stem without the beam flag gets none; a
// beam over the next barline adds the left count to the right; a stem left
// without beams that is an eighth or shorter takes the single-flag form.
// In the recognition's voice-repair mode a stem whose counts change is
// marked for the repair pass (kStemRepairMark) and counted in
// `repairCount`. The stem's voice byte becomes `voice`. Returns whether the
// counts changed.
bool SetStemBeamCounts(StemRecord& stem, int own, int next, int previous, std::uint8_t voice,
                       int& repairCount);

// In the recognition's voice-repair mode marks the stem for the repair pass
// (kStemRepairMark) and counts it in `repairCount`, once; otherwise does
// nothing.
void MarkStemForRepair(StemRecord& stem, int& repairCount);
