/*
 * Keeps the template table's entries and count, and reads and writes the names a part shows. The
 * first word of the table's header holds the count, and appending fills the entry at that index
 * before raising it. Both name getters share one bounded read that copies the text into a string,
 * while the setters pass their text on to the store's functions.
 */
#include "instrument_templates.h"

#include "platform/string_table.h"
#include "store/part_names.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{

template <std::size_t N> void setField(char (&field)[N], std::string_view text)
{
    // Clearing the whole field first leaves no bytes of a longer old name and ensures a closing
    // zero, as at most N - 1 characters are copied.
    std::memset(field, 0, N);
    text.copy(field, N - 1);
}

std::string partText(const PartEntry* parts, int part, const InstrumentTemplateTable* templates,
                     bool abbreviation)
{
    if (templates == nullptr)
        return {};
    const char* name = nullptr;
    const char* shortName = nullptr;
    if (GetTableEntryNames(parts, part, templates, &name, &shortName) == 0)
        return {};
    // A template's fields need not end in a zero: read no further than them.
    const char* text = abbreviation ? shortName : name;
    const std::size_t limit =
        abbreviation ? sizeof(PartEntry::m_szAbbrev) : sizeof(PartEntry::m_szName);
    // The part's entry is read only after the lookup has succeeded. A template number of -1 means
    // the names are the part's own, so the bound is the part's field size; otherwise it is the
    // template's.
    const bool fromTemplate = parts[part].m_nTemplate != -1;
    const std::size_t field = !fromTemplate  ? limit
                              : abbreviation ? sizeof(InstrumentTemplate::m_szAbbrev)
                                             : sizeof(InstrumentTemplate::m_szName);
    return std::string(text, strnlen(text, field));
}

} // namespace

int InitTemplateEntry(InstrumentTemplateTable& table, int index)
{
    assert(index >= 0 && index < kMaxInstrumentTemplates);
    InstrumentTemplate& entry = table.m_aEntries[index];
    const std::string_view piano = platform::LoadString(IDS_NEW_TEMPLATE_NAME);
    entry.m_nIndex = static_cast<std::uint16_t>(index);
    setField(entry.m_szName, piano);
    setField(entry.m_szAbbrev, piano);
    entry.m_nProgram = 0;
    entry.m_nTransposition = 0;
    entry.m_bTemplate = 0;
    return index;
}

int AddInstrumentTemplate(InstrumentTemplateTable& table)
{
    const int count = GetTemplateCount(table);
    if (count >= kMaxInstrumentTemplates)
        return -1;
    InitTemplateEntry(table, count);
    table.m_awHeader[0] = static_cast<std::uint16_t>(count + 1);
    return count;
}

int GetTemplateCount(const InstrumentTemplateTable& table)
{
    // The word is read as signed before clamping: 0xFFFF becomes -1 and counts as 0, while 300
    // counts as 256.
    return std::clamp<int>(static_cast<std::int16_t>(table.m_awHeader[0]), 0,
                           kMaxInstrumentTemplates);
}

std::string GetInstrumentName(const PartEntry* parts, int part,
                              const InstrumentTemplateTable* templates)
{
    return partText(parts, part, templates, false);
}

std::string GetInstrumentShortName(const PartEntry* parts, int part,
                                   const InstrumentTemplateTable* templates)
{
    return partText(parts, part, templates, true);
}

int SetInstrumentNames(ScoreContext* context, int cursor, int part, const std::string& name,
                       const std::string& abbreviation)
{
    return SetPartNames(context, cursor, part, name.c_str(), abbreviation.c_str());
}

int SetInstrumentNames(PartEntry* parts, int part, const std::string& name,
                       const std::string& abbreviation, const InstrumentTemplateTable* templates)
{
    return SetTableEntryNames(parts, part, name.c_str(), abbreviation.c_str(), templates);
}
