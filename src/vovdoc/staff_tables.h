#pragma once
// Staff tables: the staves of a system (or, in a score part's master table,
// its parts), top to bottom, and the part tables that pair a master table
// with its part entries and MIDI rows.
//
// Group bits of a staff entry, three groups of three bits each: a member bit
// (the staff is inside a group), a first-staff bit and a last-staff bit. The
// staves of one barline group have their barlines run through the gaps
// between them.
//
// Every operation reports a full table (36 entries) or an index out of range
// with -1 and changes nothing then.

#include "store/part_table_block.h"
#include "store/score_tree.h"

#include <cstdint>

inline constexpr std::uint16_t kBarlineGroup = 0x007;
inline constexpr std::uint16_t kBracketGroup = 0x070;
inline constexpr std::uint16_t kBraceGroup = 0x700;
inline constexpr std::uint16_t kGroupBits = 0x777;
inline constexpr std::uint16_t kGroupMemberBits = 0x111;
inline constexpr std::uint16_t kGroupFirstBits = 0x222;
inline constexpr std::uint16_t kGroupLastBits = 0x444;

inline constexpr std::int16_t kNewStaffGap = 100;

// A master staff table with its 36 part entries and 36 MIDI rows (row n
// belongs to entry n), wherever they are kept: in a score part or in a loose
// copy that a dialog edits.
struct PartTableRef {
    SystemStaffTable* m_pMaster;
    PartEntry* m_pParts;
    VoiceMidi (*m_pMidi)[kVoicesPerPart];
};
struct ConstPartTableRef {
    const SystemStaffTable* m_pMaster;
    const PartEntry* m_pParts;
    const VoiceMidi (*m_pMidi)[kVoicesPerPart];
};

PartTableRef PartTableOf(ScorePart& scorePart);
PartTableRef PartTableOf(PartTableBlock& block);
ConstPartTableRef PartTableOf(const ScorePart& scorePart);
ConstPartTableRef PartTableOf(const PartTableBlock& block);

namespace StaffTable
{

// Appends an entry with stave slot `slot`. The first entry is a fresh one:
// no template, part 0, type 0, voice bytes 0, gap 100, no groups. A later one
// copies the last entry, so the new staff continues the groups of the one
// above it: the old last entry loses its last-staff bits and the new one its
// first-staff bits. With `keepGap` and at least two entries before, the old
// last entry takes the gap of the entry above it, since the copied gap is the
// one below the system. Returns the new index.
int AppendEntry(SystemStaffTable& table, int slot, bool keepGap);

// Inserts a new staff at `where`: a copy of the entry there, with stave slot
// `slot`; below the first place it also takes the part number and gap of the
// entry above. The new staff joins a group that runs through its place; a
// group that ends just above or starts just below it joins it only when the
// copied entry is a member of that group. At or beyond the count: AppendEntry
// with keepGap. Returns the new index.
int InsertNewEntry(SystemStaffTable& table, int where, int slot);

// Inserts at `where` (appends at or beyond the count) an unchanged copy of
// entry `index` of `other`. Returns the new index.
int InsertEntry(SystemStaffTable& table, int where, const SystemStaffTable& other, int index);

// Removes entry `n` and renumbers every entry's stave slot to its new index.
// Returns n.
int RemoveEntry(SystemStaffTable& table, int n);

// After part `part` was inserted every part number >= part grows by 1; after
// it was removed every part number > part shrinks by 1.
void RenumberParts(SystemStaffTable& table, int part, bool inserted);

// Every part number > part grows by 1.
void ShiftPartsAbove(SystemStaffTable& table, int part);

// Sum over the entries of gap + size of the entry's staff type, less the last
// entry's gap when asked; 0 without a type table.
int GetHeight(const SystemStaffTable& table, const StaffTypeTable* types, bool withoutLastGap);

// Removes staff entry `n` of a master table together with its part entry and
// MIDI row, so that every later part keeps its own MIDI assignment. The row
// freed at the end takes the assignment of a new voice. Returns n.
int RemoveMasterEntry(PartTableRef table, int n);

} // namespace StaffTable

namespace PartTable
{

// Makes entry `n` a fresh staff entry (no template, slot `slot`, type 0, voice
// bytes 0, gap 100, no groups). With a context and a score part index (not
// -1), part `n` of that score part then shows template 0, the entry's first
// voice byte. Returns n.
int ResetEntry(PartTableRef table, ScoreContext* context, int scorePart, int n, int slot);

// Appends a part. The first is made by ResetEntry. A later one copies the
// last staff entry and part entry with the group rule of
// StaffTable::AppendEntry, stave slot `slot` and template byte
// `templateByte`; when that byte differs from the copied one, its four voice
// bytes name the first template of `templates` with that byte (the template
// count when none). The old last entry takes the gap of the one above it.
// Returns the new index.
int AppendEntry(PartTableRef table, ScoreContext* context, int scorePart, int templateByte,
                const InstrumentTemplateTable* templates, int slot);

// Inserts a part at `where`: moves staff entries, part entries and MIDI rows
// down one place from there and copies into `where` those of entry
// `where + sourceOffset` (counted after the move), then applies `slot`,
// `templateByte` as AppendEntry does and the group rule of
// StaffTable::InsertNewEntry. At or beyond the count: AppendEntry. -1 also
// when the source lies outside the table. Returns the new index.
int InsertEntry(PartTableRef table, ScoreContext* context, int scorePart, int where, int slot,
                const InstrumentTemplateTable* templates, int sourceOffset, int templateByte);

// Inserts at `where` (appends at or beyond the count) a copy of the staff
// entry, part entry and MIDI row `index` of `other`; the copy's stave slot
// becomes its new index. Returns the new index.
int InsertCopy(PartTableRef table, int where, ConstPartTableRef other, int index);

// On a loose part table: makes part `part` show template `templateIndex`
// when a template table is given. 1 on success, else 0.
int SetEntryTemplate(PartTableRef table, int part, int templateIndex,
                     const InstrumentTemplateTable* templates);

} // namespace PartTable

// The index of the first template whose template byte is `templateByte`; the
// template count when none.
int FindTemplateByByte(const InstrumentTemplateTable& templates, int templateByte);
