#pragma once
// CInstrumentTable: a score's instrument templates as one fixed block of
// 13,320 bytes, copied whole between the score, the dialogs and the
// template file. All integers are little-endian.
//
//   offset size      field
//   0      2         number of templates in use, 0..256
//   2      2         instrument-name set that names the programs (0..5)
//   4      2         drum-name set that names the drum keys (6..11)
//   6      2         reserved, 0
//   8      256 x 52  the templates, entry i at offset 8 + 52 i
//
// A template (offsets within its entry):
//
//   0      2         the entry's own index, set when it is made
//   2      26        name, zero-terminated, at most 25 characters
//   28     12        abbreviation, zero-terminated, at most 11 characters
//   40     2         MIDI program, 0-based; a percussion template's drum key
//   42     2         transposition in semitones, -24..24
//   44     4         colour: red in the low byte, then green and blue
//   48     1         percussion flag: its program is a drum key
//   49     3         unused, 0
//
// The names are single-byte Windows-1252 text.

#include "store/score_tree.h"

#include <string>
#include <string_view>

struct CInstrumentTable : InstrumentTemplateTable {
    CInstrumentTable() : InstrumentTemplateTable{} {}
    explicit CInstrumentTable(const InstrumentTemplateTable& table) : InstrumentTemplateTable(table)
    {
    }

    int GetCount() const;
    int GetInstrumentNameSet() const { return static_cast<std::int16_t>(m_awHeader[1]); }
    int GetDrumNameSet() const { return static_cast<std::int16_t>(m_awHeader[2]); }
    void SetInstrumentNameSet(int set) { m_awHeader[1] = static_cast<std::uint16_t>(set); }
    void SetDrumNameSet(int set) { m_awHeader[2] = static_cast<std::uint16_t>(set); }

    // The entry's name and abbreviation, up to the terminating zero (and no
    // further than the field). The caller guarantees 0 <= i < 256.
    std::string GetName(int i) const;
    std::string GetAbbreviation(int i) const;

    // Copy `text`, cut to 25 and 11 characters, into the entry's field; the
    // rest of the field is cleared. The caller guarantees 0 <= i < 256.
    void SetName(int i, std::string_view text);
    void SetAbbreviation(int i, std::string_view text);
};
static_assert(sizeof(CInstrumentTable) == 13320);

// The labels of the name sets, as the template dialog lists them: "GM",
// "MT32", ... for instrument-name sets 0..5 and "None", "GM", ... for
// drum-name sets 6..11. Empty for other numbers.
std::string_view InstrumentNameSetLabel(int set);
std::string_view DrumNameSetLabel(int set);
