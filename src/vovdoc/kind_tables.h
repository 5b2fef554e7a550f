#pragma once
// Kind tables: the object kinds that come in variants, each variant offered
// as its own palette tool. A row ties an object's tag and subtype to the tool
// that stands for it and to the symbol number the drawing code shows it by.
//
//   offset size field
//   0      4    tag (four characters, no terminating zero)
//   4      2    palette tool id, 16400..16572 (the string table holds the
//               tool's name and prompt under the same id)
//   6      2    subtype: the variant as stored in the object
//   8      2    symbol number; numbers from 1000 up form one group
//
// Lookups return the first matching row, so the order of rows matters.

#include "platform/service_slot.h"

#include <cstdint>
#include <span>

struct KindRow {
    char m_szTag[4];
    std::uint16_t m_wTool;
    std::int16_t m_nSubtype;
    std::int16_t m_nSymbol;
};
static_assert(sizeof(KindRow) == 10);

class KindTable
{
public:
    constexpr explicit KindTable(std::span<const KindRow> rows) : m_aRows(rows) {}

    int GetCount() const { return static_cast<int>(m_aRows.size()); }
    // The row at `index`; the caller guarantees 0 <= index < GetCount().
    const KindRow& GetRow(int index) const;

    // Index of the first row whose tool id is `tool`; -1 when none.
    int FindByCode(int tool) const;
    // Index of the first row with the four-character `tag` and, unless
    // `subtype` is -1, with that subtype; -1 when none.
    int FindByTag(const char* tag, int subtype) const;

private:
    std::span<const KindRow> m_aRows;
};

// The four tables: the line symbols (ottavas, ritenuto, accelerando,
// hairpins), the fifteen dynamics marks, the twelve repeat instructions, and
// the one-value marks (bowings, breath mark, pedal marks, fingerings).
extern const KindTable LineSymbolTable;
extern const KindTable DynamicsTable;
extern const KindTable RepeatSignTable;
extern const KindTable MarkTable;

// The editor's Edit Shape mode bit in its mode word.
inline constexpr std::uint32_t kEditShapeMode = 0x8000;

// Whether an object of the four-character `tag` can be reshaped under the
// edit-mode word `modeWord`: only in Edit Shape mode, and then for the kinds
// of the line-symbol and mark tables and a fixed list of others.
bool IsShapeEditableKind(const char* tag, std::uint32_t modeWord);

// The same under the editor's present mode word; 0 or 1.
int IsShapeEditableKind(const char* tag);

// Where the present mode word comes from: the editor installs its reader at
// start-up (nullptr removes it; the previous reader is returned). With none
// installed no mode is on, so nothing is reshapeable.
using EditModeReader = std::uint32_t (*)();
EditModeReader SetEditModeReader(EditModeReader reader);
platform::CServiceSlot<EditModeReader>& EditModeReaderSlot();
