#pragma once
// Bringing instrument templates, staff types and parts from elsewhere (a new
// score's settings, the clipboard) into a score.

#include "staff_tables.h"
#include "store/score_tree.h"

// Maps each template i of `other` onto the score's table `own`: to the first
// template with the same name, compared without regard to case; else to a
// copy appended to `own` (name, abbreviation, program, transposition, colour
// and template byte). When `own` is full, i maps to -1 and is copied into
// `overflow` (when given and not full). `map` receives one index per template
// of `other`, -1 beyond them. Returns the number of templates not placed.
int MergeInstrumentTemplates(InstrumentTemplateTable& own, const InstrumentTemplateTable& other,
                             int (&map)[kMaxInstrumentTemplates],
                             InstrumentTemplateTable* overflow);

// Maps each part j of `other` onto the parts of the master table of cursor
// 0's score part: to the first part not yet taken with the same four voice
// bytes, name and abbreviation. A part with no match is inserted (staff
// entry, part entry and MIDI row) after the part that the one before it maps
// to, or at the end when no matched part follows it; the staves of every
// system of the score part and the master's later entries are renumbered to
// make room. With 36 parts it maps to 0. `map` receives one index per part of
// `other`, -1 beyond them. Cursor 0 is put back where it stood. Returns the
// number of parts inserted, or -1 when cursor 0 has no score part.
int MatchPartTemplates(ScoreContext* context, ConstPartTableRef other, int (&map)[kMaxParts]);

// What a new score part is made from: the system type and line spacing of the
// New Document dialog, the paper type of its page format, and its staff table
// (one entry per part).
struct NewScoreTables {
    int m_nSystemType;
    int m_nLineSpacing;
    int m_nPaperType;
    SystemStaffTable* m_pStaffTable;
};

// Merges the built-in templates and the built-in staff types of the system
// and paper type (with the line spacing as the staff size for the piano type)
// into the score, and renumbers the voice templates and staff types of the
// settings' staff table through the maps (a template or type without a place
// becomes 0). Returns 1 when every template and staff type found a place,
// else 0.
int PrepareNewScoreTables(ScoreContext* context, const NewScoreTables& settings);
