/*
 * Reads and writes the fixed-size fields of a score's template table and turns name-set numbers
 * into labels. The getters and setters work in place on the block inherited from
 * InstrumentTemplateTable, with readField and writeField keeping text inside its array. Callers
 * must check an entry's index first, since the asserts vanish from builds with NDEBUG.
 */
#include "instrument_table.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{

template <std::size_t N> std::string readField(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

template <std::size_t N> void writeField(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    // Copying at most N - 1 characters leaves memset's last zero as the terminator, so a 26-byte
    // field takes 25.
    text.copy(field, N - 1);
}

constexpr std::string_view kInstrumentNameSets[] = {"GM",       "MT32",    "RolandGS",
                                                    "YamahaXG", "Numeric", "Custom"};
constexpr std::string_view kDrumNameSets[] = {"None",     "GM",      "RolandGS",
                                              "YamahaXG", "Numeric", "Custom"};
constexpr int kFirstDrumNameSet = 6;

} // namespace

int CInstrumentTable::GetCount() const
{
    // The word is read as signed and then clamped: 0xFFFF becomes -1, then 0.
    return std::clamp<int>(static_cast<std::int16_t>(m_awHeader[0]), 0, kMaxInstrumentTemplates);
}

std::string CInstrumentTable::GetName(int i) const
{
    assert(i >= 0 && i < kMaxInstrumentTemplates);
    return readField(m_aEntries[i].m_szName);
}

std::string CInstrumentTable::GetAbbreviation(int i) const
{
    assert(i >= 0 && i < kMaxInstrumentTemplates);
    return readField(m_aEntries[i].m_szAbbrev);
}

void CInstrumentTable::SetName(int i, std::string_view text)
{
    assert(i >= 0 && i < kMaxInstrumentTemplates);
    writeField(m_aEntries[i].m_szName, text);
}

void CInstrumentTable::SetAbbreviation(int i, std::string_view text)
{
    assert(i >= 0 && i < kMaxInstrumentTemplates);
    writeField(m_aEntries[i].m_szAbbrev, text);
}

std::string_view InstrumentNameSetLabel(int set)
{
    return set >= 0 && set < static_cast<int>(std::size(kInstrumentNameSets))
               ? kInstrumentNameSets[set]
               : std::string_view{};
}

std::string_view DrumNameSetLabel(int set)
{
    // Drum sets count from 6, so set 7 gives index 1, "GM".
    const int index = set - kFirstDrumNameSet;
    return index >= 0 && index < static_cast<int>(std::size(kDrumNameSets)) ? kDrumNameSets[index]
                                                                            : std::string_view{};
}
