#include "kind_tables.h"

#include <array>
#include <cassert>
#include <cstring>

namespace
{

constexpr KindRow kLineSymbolRows[] = {
    {{'a', 'l', 'l', '8'}, 16546, 4096, 1033}, // Ottava alto
    {{'a', 'l', 'l', '8'}, 16547, 8192, 1034}, // Ottava basso
    {{'r', 'i', 't', 't'}, 16526, 16, 1008},   // Ritenuto
    {{'a', 'c', 'c', 't'}, 16527, 4, 1009},    // Accelerando
    {{'a', 'c', 'c', 't'}, 16552, 8, 1010},    // decel.
    {{'c', 'r', 'e', 's'}, 16506, 1, 1013},    // Crescendo
    {{'c', 'r', 'e', 's'}, 16507, 2, 1014},    // Decrescendo
};

constexpr KindRow dyns(std::uint16_t tool, std::int16_t subtype, std::int16_t symbol)
{
    return {{'d', 'y', 'n', 's'}, tool, subtype, symbol};
}

constexpr KindRow kDynamicsRows[] = {
    dyns(16554, 13, 1022), // pppp
    dyns(16508, 3, 1023),  // ppp
    dyns(16509, 4, 1024),  // Pianissimo
    dyns(16510, 5, 1025),  // Piano
    dyns(16511, 6, 1026),  // Mezzopiano
    dyns(16558, 15, 1027), // Fortepiano
    dyns(16512, 7, 1028),  // Mezzoforte
    dyns(16513, 8, 1029),  // Forte
    dyns(16514, 9, 1030),  // Fortissimo
    dyns(16515, 10, 1031), // fff
    dyns(16555, 14, 1032), // ffff
    dyns(16506, 1, 1013),  // Crescendo
    dyns(16507, 2, 1014),  // Decrescendo
    dyns(16516, 11, 1011), // Sforzato
    dyns(16517, 12, 1012), // Sforzando
};

constexpr KindRow repe(std::uint16_t tool, std::int16_t subtype, std::int16_t symbol)
{
    return {{'r', 'e', 'p', 'e'}, tool, subtype, symbol};
}

constexpr KindRow kRepeatSignRows[] = {
    repe(16462, 1, 1015),  // Da Capo al Coda
    repe(16464, 2, 1016),  // Dal Segno al Coda
    repe(16463, 3, 1017),  // Da Capo Al Fine
    repe(16465, 4, 1018),  // Da Capo Al Segno
    repe(16466, 5, 1019),  // Fine
    repe(16467, 6, 67),    // Segno
    repe(16470, 7, 1020),  // Dal Segno al Fine
    repe(16471, 8, 117),   // Coda
    repe(16472, 9, 1021),  // To Coda
    repe(16473, 10, 118),  // Repeat last measure
    repe(16559, 11, 1035), // Da Capo
    repe(16560, 12, 1036), // Dal Segno
};

// Five single rows, then the ten fingering tools twice: once for subtypes
// 1..10 and once for 11..20, each range with its own symbols.
constexpr std::array<KindRow, 25> makeMarkRows()
{
    std::array<KindRow, 25> rows{{
        {{'b', 'o', 'w', 'g'}, 16549, 0, 121}, // down bow
        {{'b', 'o', 'w', 'g'}, 16550, 1, 122}, // up bow
        {{'b', 'r', 't', 'h'}, 16551, 0, 123},
        {{'p', 'e', 'd', 'l'}, 16532, 1, 115},
        {{'p', 'e', 'd', 'l'}, 16533, 0, 116},
    }};
    for (int n = 0; n < 10; ++n) {
        const auto tool = static_cast<std::uint16_t>(16536 + n);
        rows[5 + n] = {{'f', 'i', 'n', 'g'},
                       tool,
                       static_cast<std::int16_t>(1 + n),
                       static_cast<std::int16_t>(105 + n)};
        rows[15 + n] = {{'f', 'i', 'n', 'g'},
                        tool,
                        static_cast<std::int16_t>(11 + n),
                        static_cast<std::int16_t>(129 + n)};
    }
    return rows;
}

constexpr std::array<KindRow, 25> kMarkRows = makeMarkRows();

// Kinds reshapeable in Edit Shape mode besides those of the line-symbol and
// mark tables.
constexpr const char* kShapeEditableTags[] = {
    "guch", "repe", "tieb", "tie-", "dyna", "pedd", "tmsg", "clef", "arpg", "kysg",
    "stem", "tupl", "temk", "tril", "barl", "dyns", "temp", "slur", "text",
};

bool sameTag(const char* a, const char* b)
{
    return std::memcmp(a, b, 4) == 0;
}

} // namespace

const KindTable LineSymbolTable{kLineSymbolRows};
const KindTable DynamicsTable{kDynamicsRows};
const KindTable RepeatSignTable{kRepeatSignRows};
const KindTable MarkTable{kMarkRows};

const KindRow& KindTable::GetRow(int index) const
{
    assert(index >= 0 && index < GetCount());
    return m_aRows[static_cast<std::size_t>(index)];
}

int KindTable::FindByCode(int tool) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetRow(i).m_wTool == tool)
            return i;
    }
    return -1;
}

int KindTable::FindByTag(const char* tag, int subtype) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const KindRow& row = GetRow(i);
        if (sameTag(row.m_szTag, tag) && (subtype == -1 || row.m_nSubtype == subtype))
            return i;
    }
    return -1;
}

bool IsShapeEditableKind(const char* tag, std::uint32_t modeWord)
{
    if ((modeWord & kEditShapeMode) == 0)
        return false;
    if (LineSymbolTable.FindByTag(tag, -1) >= 0 || MarkTable.FindByTag(tag, -1) >= 0)
        return true;
    for (const char* editable : kShapeEditableTags) {
        if (sameTag(editable, tag))
            return true;
    }
    return false;
}

int IsShapeEditableKind(const char* tag)
{
    const EditModeReader reader = EditModeReaderSlot().Installed();
    return reader != nullptr && IsShapeEditableKind(tag, reader()) ? 1 : 0;
}

platform::CServiceSlot<EditModeReader>& EditModeReaderSlot()
{
    static platform::CServiceSlot<EditModeReader> slot;
    return slot;
}

EditModeReader SetEditModeReader(EditModeReader reader)
{
    return EditModeReaderSlot().Set(reader);
}
