#pragma once
// The instrument templates of a score: entries of the template table, and the
// names a part shows, its own or its template's.
//
// Names are single-byte Windows-1252 text, as the tables hold them.

#include "store/score_tree.h"

#include <string>

// The name and abbreviation a new template gets.
inline constexpr int IDS_NEW_TEMPLATE_NAME = 24737; // "Piano"

// Makes entry `index` a new template: its own index, the name and
// abbreviation "Piano", program 0, transposition 0, template byte 0; its
// colour stays as the table holds it. The caller guarantees
// 0 <= index < 256. Returns index.
int InitTemplateEntry(InstrumentTemplateTable& table, int index);

// Appends a template made by InitTemplateEntry; its index, or -1 (and no
// change) when the table holds 256.
int AddInstrumentTemplate(InstrumentTemplateTable& table);

// The number of templates in use, within 0..256.
int GetTemplateCount(const InstrumentTemplateTable& table);

// A part's name and abbreviation: its own, or its template's when it shows
// one. Empty without a template table, or when the part or its template does
// not exist.
std::string GetInstrumentName(const PartEntry* parts, int part,
                              const InstrumentTemplateTable* templates);
std::string GetInstrumentShortName(const PartEntry* parts, int part,
                                   const InstrumentTemplateTable* templates);

// Gives part `part` of the score part selected in `cursor` names of its own
// (at most 127 and 15 characters). 1 on success, else 0.
int SetInstrumentNames(ScoreContext* context, int cursor, int part, const std::string& name,
                       const std::string& abbreviation);
// The same on a loose table of part entries (the copy a dialog edits).
int SetInstrumentNames(PartEntry* parts, int part, const std::string& name,
                       const std::string& abbreviation, const InstrumentTemplateTable* templates);
