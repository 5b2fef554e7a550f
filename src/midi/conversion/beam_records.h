#pragma once
// The beam records of a converted measure brought in line with the beam
// groups its emission computed: a stem that heads a group carries a "beam",
// a later member a "bea~" with the group's id, count and its index; a record
// is inserted, replaced by the other kind or rewritten. Inserting or
// deleting a record moves the stave's later records, so the measure is then
// collected and emitted again.

#include "midi/conversion/measure_buffer.h"

#include <cstdint>

struct ScoreContext;

// Over the emitted columns of `buffer` (collected from the stave selected in
// `cursor`), from the last to the first and each lane from the highest to
// the lowest. A stem whose beam goes on over a barline (stem byte 31 not 0)
// keeps its record as it is; a stem without a group that has a record keeps
// a "beam". Offsets in `buffer`, and in `neighbour` when given and
// collected from the same stave, follow every insertion and deletion. In
// the recognition's voice-repair mode a stem whose record changed is marked
// for the repair pass and counted in `repairCount`. Returns true when a
// record was inserted or deleted.
bool ReconcileBeamRecords(ScoreContext* context, int cursor, MeasureBuffer& buffer,
                          MeasureBuffer* neighbour, int& repairCount);

// Moves every record offset of the buffer at or past `from` by `by` bytes.
void ShiftBufferOffsets(MeasureBuffer& buffer, std::int32_t from, std::int32_t by);
