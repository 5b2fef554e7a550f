#pragma once
// Part names. Each part (instrument line) of a score part shows either names
// of its own or those of one of the score's instrument templates: a part entry
// with template index -1 has its own, any other index names the template.
//
// The operations on the score take the score part selected in the cursor and
// a part 0..35. They return 1, or 0 and change nothing for a null context, a
// cursor outside 0..3 or without a score part, a part outside 0..35, or a
// template index that does not lie below the smaller of the template count
// and 256. The Table forms do the same on a loose array of 36 part entries
// (the copy a dialog edits) with a template table, which may be null.

#include "store/score_tree.h"

// Pointers to the part's name and abbreviation: its own strings when its
// template index is -1, else the template's name and short name. Either
// output may be null.
int GetPartNames(ScoreContext* context, int cursor, int part, const char** name,
                 const char** abbreviation);

// Gives the part names of its own: at most 127 and 15 characters of each
// string given; a null string keeps the part's current one. A part that used
// a template first takes the template's strings as its own, so that giving
// only an abbreviation keeps the template's name.
int SetPartNames(ScoreContext* context, int cursor, int part, const char* name,
                 const char* abbreviation);

// Makes the part show template `templateIndex` and clears its own strings.
int SetPartTemplate(ScoreContext* context, int cursor, int part, int templateIndex);

int GetTableEntryNames(const PartEntry* entries, int part, const InstrumentTemplateTable* templates,
                       const char** name, const char** abbreviation);
int SetTableEntryNames(PartEntry* entries, int part, const char* name, const char* abbreviation,
                       const InstrumentTemplateTable* templates);
int SetTableEntryTemplate(PartEntry* entries, int part, int templateIndex,
                          const InstrumentTemplateTable* templates);
