#pragma once
// Object ids: the ids that pair and group records (ties, slurs, lines, beams,
// tuplets, arpeggios). One process-wide counter serves every document.

#include <cstdint>

// The last id handed out; ids run from 1 to 65535 and are never 0.
extern std::uint16_t g_nNextObjId;

// Returns the next id. Between wraps ids simply count up; when the counter
// wraps from 65535, ids that records of any open score still carry are
// skipped. Returns 0 only when every id is in use.
int NewObjectId();

// Raises the counter to `id` when that is higher (used when a document brings
// its own ids).
void RaiseObjectId(int id);
