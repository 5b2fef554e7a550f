/*
 * Fills the instrument template, staff type and staff tables with built-in defaults. Each loader
 * clears its whole table first, so nothing of the earlier content survives and unused entries are
 * zero. The templates are the same for every score, whereas the staff table is looked up by a
 * number made from system type and paper. A system type without built-in tables leaves the staff
 * types and the staff table empty, and the loaders still return 1.
 */
#include "default_tables.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

// One row of the template list. A row's position becomes the template's m_nIndex, so inserting or
// moving a row renumbers those after it.
struct DefaultTemplate {
    const char* m_pszName;
    const char* m_pszAbbrev;
    std::int16_t m_nProgram;
    // Counted in semitones: Clarinet (Bb) has -2 and Horn (F) -7, the step from written to
    // sounding pitch.
    std::int16_t m_nTransposition;
    std::uint8_t m_bRed, m_bGreen, m_bBlue;
};

// The names are the program's own texts, spelling included.
constexpr DefaultTemplate kDefaultTemplates[kDefaultTemplateCount] = {
    {"PianoR", "PiaR", 0, 0, 0, 0, 0},
    {"PianoL", "PiaL", 0, 0, 0, 0, 0},
    {"Electric Piano", "ElPiano", 4, 0, 64, 64, 64},
    {"Harpsichord", "Harpsi", 6, 0, 95, 95, 95},
    {"OrganR", "OrgR", 19, 0, 128, 128, 128},
    {"OrganL", "OrgL", 19, 0, 128, 128, 128},
    {"Pedal", "Ped", 19, 0, 128, 128, 128},
    {"Accordian", "Acdn", 21, 0, 170, 170, 170},
    {"Bandanion", "Bndn", 23, 0, 170, 170, 170},
    {"Nylon Guitar", "GuitNyl", 24, 0, 0, 0, 96},
    {"Jazz Guitar", "GuitJaz", 26, 0, 0, 0, 128},
    {"Rock Guitar", "GuitRck", 30, 0, 0, 0, 160},
    {"Acoustic Bass", "BassAc", 32, 0, 0, 0, 192},
    {"Fingered Bass", "BassFng", 33, 0, 0, 0, 224},
    {"Fretless Bass", "BassFtl", 33, 0, 0, 0, 255},
    {"Banjo", "Bnjo", 105, 0, 64, 64, 255},
    {"Sop Sax (Bb)", "SopSax", 64, 10, 96, 0, 0},
    {"Alto Sax (Eb)", "AltSax", 65, 3, 128, 0, 0},
    {"Tenor Sax (Bb)", "TenSax", 66, -2, 160, 0, 0},
    {"Bari Sax (Eb)", "BariSax", 67, -9, 192, 0, 0},
    {"Bass Sax (Bb)", "BsSax", 67, -14, 224, 0, 0},
    {"Flute", "Flu", 73, 0, 0, 96, 0},
    {"Alto Flute (G)", "AltFlu", 73, -5, 0, 128, 0},
    {"Piccolo", "Piclo", 72, 0, 0, 149, 0},
    {"Oboe", "Obo", 68, 0, 0, 170, 0},
    {"English Horn (F)", "EngHrn", 69, -7, 0, 191, 0},
    {"Sop. Clarinet (Eb)", "SopCla", 71, 3, 0, 213, 0},
    {"Clarinet (A)", "ClaA", 71, -3, 0, 224, 0},
    {"Clarinet (Bb)", "Cla", 71, -2, 0, 234, 0},
    {"Alto Clarinet (Eb)", "AltCla", 71, -9, 0, 255, 0},
    {"Bass Clarinet (Bb)", "BsCla", 71, -14, 43, 255, 43},
    {"Bassoon", "Bassn", 70, 0, 85, 255, 85},
    {"Contrabassoon", "CntBsn", 70, -12, 128, 255, 128},
    {"Horn (G)", "Hrn", 60, -5, 96, 0, 0},
    {"Horn (F)", "HrnF", 60, -7, 96, 0, 0},
    {"Horn (A)", "HrnA", 60, -3, 96, 0, 0},
    {"Trumpet (Eb)", "TrpEfl", 56, 3, 128, 0, 0},
    {"Trumpet in D", "TrpD", 56, 2, 160, 0, 0},
    {"Trumpet C", "TrpC", 56, 0, 192, 0, 0},
    {"Trumpet (Bb)", "TrpBfl", 56, -2, 224, 0, 0},
    {"Trumper (A)", "TrpA", 56, -3, 233, 0, 0},
    {"Bass Trumpet (Bb)", "BsTrp", 56, -14, 255, 0, 0},
    {"Trombone", "Trbn", 57, 0, 255, 32, 32},
    {"Contrabass Trombone", "CntTrbn", 57, -12, 255, 64, 64},
    {"Flugelhorn (Bb)", "Flug", 58, -2, 255, 85, 85},
    {"Alto Horn (Eb)", "AltHrn", 58, -9, 255, 106, 106},
    {"Baritone Horn C", "BarHrn", 58, -12, 255, 128, 128},
    {"Bass Tuba", "BsTub", 58, 0, 255, 149, 149},
    {"Cntra Bass Tuba", "CntTub", 58, -12, 255, 170, 170},
    {"Violin I", "Vio1", 40, 0, 0, 0, 96},
    {"Violin II", "Vio2", 40, 0, 0, 0, 128},
    {"Viola", "Vla", 41, 0, 0, 0, 160},
    {"Cello", "Cel", 42, 0, 0, 0, 192},
    {"Contrabass", "CntBass", 43, 0, 0, 0, 224},
    {"String Bass", "StBass", 43, 0, 0, 0, 255},
    {"Harp", "Hrp", 46, 0, 64, 64, 255},
    {"Timpani", "Tim", 47, 0, 128, 64, 0},
    {"Marimbas", "Mrmb", 12, 0, 192, 96, 0},
    {"Xylophone", "Xylo", 13, 0, 255, 128, 0},
    {"Triangle", "Tri", 121, 0, 255, 160, 64},
    {"Soprano", "Sop", 52, 0, 96, 0, 96},
    {"Alto", "Alt", 52, -12, 128, 0, 128},
    {"Tenor", "Ten", 52, -12, 160, 0, 160},
    {"Bass", "Bass", 52, 0, 192, 0, 192},
    {"Mezzo-Soprano", "MezSop", 53, 0, 224, 0, 224},
    {"Countertenor", "CtrTen", 53, 0, 255, 0, 255},
    {"Womens Voices", "Wmn", 53, 0, 0, 0, 0},
    {"Mens Voices", "Men", 52, 0, 0, 0, 0},
    {"Drum", "Drum", 118, 0, 0, 0, 0},
};

constexpr std::uint16_t kDefaultInstrumentNameSet = 0;
constexpr std::uint16_t kDefaultDrumNameSet = 7;

// The built-in block fills the bytes of a name field after its terminating
// zero with dots. Nothing reads them, but the block is copied whole, so a
// table made from it carries them too.
template <std::size_t N> void fillDotted(char (&field)[N], const char* text)
{
    // The dots must go in first, since the text and its zero then overwrite the front. In a field
    // of 8 bytes, "Vla" becomes V, l, a, a zero and four dots.
    std::fill(std::begin(field), std::end(field), '.');
    // Longer text is cut to N - 1 characters, which leaves room for the terminating zero.
    const std::size_t length = std::min(std::strlen(text), N - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// The built-in staff tables, by the number of the block that holds each:
// 200 + system type, 20 more for A4 paper.
struct DefaultStaffTable {
    int m_nId;
    // Systems per page; LoadDefaultStaffTable stores it in m_nDefined.
    std::int16_t m_nSystems;
    std::int16_t m_nCount;
    // Room for the larger of the built-in layouts. A table of one staff leaves the second entry
    // zero, and m_nCount keeps it from being copied.
    StaffEntry m_aEntries[2];
};

// Builds an entry whose four voices share one template number and whose part number fills two
// adjacent fields. The values are given by position, so their order has to follow the members of
// StaffEntry.
constexpr StaffEntry staff(int part, int voices, int gap, int groups)
{
    const auto voice = static_cast<std::uint8_t>(voices);
    return {0,
            static_cast<std::uint8_t>(part),
            static_cast<std::uint8_t>(part),
            0,
            {voice, voice, voice, voice},
            static_cast<std::int16_t>(gap),
            static_cast<std::uint16_t>(groups)};
}

// One staff of Violin I in a barline group of its own, eight systems a page;
// or PianoR over PianoL in one barline group, four systems a page.
constexpr DefaultStaffTable kDefaultStaffTables[] = {
    {200, 8, 1, {staff(0, 49, 205, 7)}},
    {201, 4, 2, {staff(0, 0, 175, 3), staff(1, 1, 240, 5)}},
    {220, 8, 1, {staff(0, 49, 220, 7)}},
    {221, 4, 2, {staff(0, 0, 175, 3), staff(1, 1, 240, 5)}},
};

// System type 1 on A4 gives 200 + 20 + 1 = 221. Paper of any other kind uses the numbers without
// the 20.
int tableId(int base, int systemType, int paperType)
{
    return base + (paperType == kPaperA4 ? 20 : 0) + systemType;
}

// Both loaders ask this before using a system type. For the staff table it also keeps the numbers
// unambiguous: without it, type 20 on other paper would give 220, the number of an A4 table.
bool hasBuiltInTables(int systemType)
{
    return systemType == kSystemTypeSolo || systemType == kSystemTypePiano;
}

} // namespace

int LoadDefaultInstrumentTemplates(InstrumentTemplateTable& table)
{
    // Clears the entries after the last default as well, along with any padding, so two freshly
    // loaded tables are equal byte for byte.
    std::memset(&table, 0, sizeof table);
    table.m_awHeader[0] = kDefaultTemplateCount;
    table.m_awHeader[1] = kDefaultInstrumentNameSet;
    table.m_awHeader[2] = kDefaultDrumNameSet;
    for (int i = 0; i < kDefaultTemplateCount; ++i) {
        const DefaultTemplate& row = kDefaultTemplates[i];
        InstrumentTemplate& entry = table.m_aEntries[i];
        // The index equals the entry's position in the table.
        entry.m_nIndex = static_cast<std::uint16_t>(i);
        fillDotted(entry.m_szName, row.m_pszName);
        fillDotted(entry.m_szAbbrev, row.m_pszAbbrev);
        entry.m_nProgram = row.m_nProgram;
        entry.m_nTransposition = row.m_nTransposition;
        entry.m_dwColour = static_cast<std::uint32_t>(row.m_bRed) |
                           static_cast<std::uint32_t>(row.m_bGreen) << 8 |
                           static_cast<std::uint32_t>(row.m_bBlue) << 16;
    }
    return 1;
}

int LoadDefaultStaffTypes(StaffTypeTable& table, int systemType, int paperType)
{
    // Both system types and both paper kinds start from the same one type.
    (void)paperType;
    // For a system type without built-in tables this is the final state: a count of 0 and no
    // types.
    table = {};
    if (hasBuiltInTables(systemType)) {
        table.m_nCount = 1;
        table.m_aTypes[0] = {5, 100, 0};
    }
    return 1;
}

int LoadDefaultStaffTable(SystemStaffTable& table, int systemType, int paperType)
{
    table = {};
    if (!hasBuiltInTables(systemType))
        return 1;
    const int id = tableId(200, systemType, paperType);
    // The numbers in the list are all different, so at most one table matches and the loop needs
    // no break.
    for (const DefaultStaffTable& source : kDefaultStaffTables) {
        if (source.m_nId != id)
            continue;
        table.m_nDefined = source.m_nSystems;
        table.m_nCount = source.m_nCount;
        // Copies just the entries in use; the rest stay zero from the clearing above. Table 220
        // thus gives one staff with a gap of 220, and table 221 two staves with gaps of 175 and
        // 240.
        std::copy_n(source.m_aEntries, source.m_nCount, table.m_aEntries);
    }
    return 1;
}
