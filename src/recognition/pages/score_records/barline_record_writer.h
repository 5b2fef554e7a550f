#pragma once
// Writing one barline record into the stave selected at cursor 0 and
// announcing it: the link to the following measure mark, the voice event of
// the MIDI link with its repeat answers, the measures on both sides
// refreshed. Shared by the steps that write the barlines of a page.

#include "store/records/staff_records.h"
#include "store/srect.h"

struct ScoreContext;

struct NewBarline {
    SRect box; // stave-relative
    int type = 0;
    int ending = 0; // the ending byte: repeat counts in its two nibbles
};

// The record (current at cursor 0), or null when the stave cannot hold it.
BarlineRecord* WriteBarlineRecord(ScoreContext* context, const NewBarline& barline);
