/*
 * Resolves which names a part shows and changes them, either as strings of its own or as a
 * template index. The score functions find the entry through the cursor, the table functions
 * through a caller's array; both then use the same getNames, setNames and setTemplate, so the two
 * forms follow one set of rules. Names are handed out as pointers into the entry or the template
 * table, not as copies, so a later change to that storage shows through them.
 */
#include "part_names.h"

#include "part_voice_access.h"

#include <cassert>
#include <cstring>

namespace
{

constexpr std::int16_t kOwnNames = -1;

// Copies at most size - 1 characters of source (and no further than srcSize,
// since template fields need not end in a zero) and zero-fills the rest, so
// the field reads the same wherever it is written out. The source may be the
// target itself: a caller may hand back the pointer GetPartNames gave it.
void copyField(char* target, std::size_t size, const char* source, std::size_t srcSize)
{
    // The text goes through a zeroed buffer, which supplies the padding and lets source and target
    // overlap. It has the size of the name field, so a larger target field would need a larger
    // buffer.
    char buffer[sizeof(PartEntry::m_szName)] = {};
    assert(size <= sizeof buffer);
    // With size 16 and srcSize 128 the limit is 15, so the last byte stays zero; with a srcSize of
    // 10 reading stops at 10 even without a terminator.
    const std::size_t limit = srcSize < size - 1 ? srcSize : size - 1;
    std::memcpy(buffer, source, strnlen(source, limit));
    std::memcpy(target, buffer, size);
}

void copyString(char* target, std::size_t size, const char* source)
{
    // The capacity of a caller's string is unknown, so it must end in a zero unless it has at
    // least size - 1 readable characters.
    copyField(target, size, source, size - 1);
}

int getNames(const PartEntry& entry, const InstrumentTemplateTable* templates, const char** name,
             const char** abbreviation)
{
    const char* ownName = entry.m_szName;
    const char* ownAbbreviation = entry.m_szAbbrev;
    // The lookup comes before either output is written, so a refused index leaves both untouched.
    if (entry.m_nTemplate != kOwnNames) {
        const InstrumentTemplate* shown = TemplateAt(templates, entry.m_nTemplate);
        if (shown == nullptr)
            return 0;
        ownName = shown->m_szName;
        ownAbbreviation = shown->m_szAbbrev;
    }
    if (name != nullptr)
        *name = ownName;
    if (abbreviation != nullptr)
        *abbreviation = ownAbbreviation;
    return 1;
}

int setNames(PartEntry& entry, const InstrumentTemplateTable* templates, const char* name,
             const char* abbreviation)
{
    // The template is looked up only when a string is missing. With both strings given its index
    // does not matter, and the call succeeds without a table.
    if (entry.m_nTemplate != kOwnNames && (name == nullptr || abbreviation == nullptr)) {
        const InstrumentTemplate* shown = TemplateAt(templates, entry.m_nTemplate);
        if (shown == nullptr)
            return 0;
        copyField(entry.m_szName, sizeof entry.m_szName, shown->m_szName, sizeof shown->m_szName);
        copyField(entry.m_szAbbrev, sizeof entry.m_szAbbrev, shown->m_szAbbrev,
                  sizeof shown->m_szAbbrev);
    }
    // Set only after the lookup can no longer fail, so a refusal leaves the entry unchanged.
    entry.m_nTemplate = kOwnNames;
    if (name != nullptr)
        copyString(entry.m_szName, sizeof entry.m_szName, name);
    if (abbreviation != nullptr)
        copyString(entry.m_szAbbrev, sizeof entry.m_szAbbrev, abbreviation);
    return 1;
}

int setTemplate(PartEntry& entry, const InstrumentTemplateTable* templates, int templateIndex)
{
    if (TemplateAt(templates, templateIndex) == nullptr)
        return 0;
    // TemplateAt has limited the index to 0..255, so the cast loses nothing.
    entry.m_nTemplate = static_cast<std::int16_t>(templateIndex);
    std::memset(entry.m_szName, 0, sizeof entry.m_szName);
    std::memset(entry.m_szAbbrev, 0, sizeof entry.m_szAbbrev);
    return 1;
}

bool validEntry(const PartEntry* entries, int part)
{
    // Only the pointer and the index are checked; the array itself must hold kMaxParts entries.
    return entries != nullptr && part >= 0 && part < kMaxParts;
}

} // namespace

int GetPartNames(ScoreContext* context, int cursor, int part, const char** name,
                 const char** abbreviation)
{
    ScorePart* scorePart = PartScorePart(context, cursor, part);
    if (scorePart == nullptr)
        return 0;
    return getNames(scorePart->m_aParts[part], &context->m_Templates, name, abbreviation);
}

int SetPartNames(ScoreContext* context, int cursor, int part, const char* name,
                 const char* abbreviation)
{
    ScorePart* scorePart = PartScorePart(context, cursor, part);
    if (scorePart == nullptr)
        return 0;
    return setNames(scorePart->m_aParts[part], &context->m_Templates, name, abbreviation);
}

int SetPartTemplate(ScoreContext* context, int cursor, int part, int templateIndex)
{
    ScorePart* scorePart = PartScorePart(context, cursor, part);
    if (scorePart == nullptr)
        return 0;
    return setTemplate(scorePart->m_aParts[part], &context->m_Templates, templateIndex);
}

int GetTableEntryNames(const PartEntry* entries, int part, const InstrumentTemplateTable* templates,
                       const char** name, const char** abbreviation)
{
    return validEntry(entries, part) ? getNames(entries[part], templates, name, abbreviation) : 0;
}

int SetTableEntryNames(PartEntry* entries, int part, const char* name, const char* abbreviation,
                       const InstrumentTemplateTable* templates)
{
    return validEntry(entries, part) ? setNames(entries[part], templates, name, abbreviation) : 0;
}

int SetTableEntryTemplate(PartEntry* entries, int part, int templateIndex,
                          const InstrumentTemplateTable* templates)
{
    return validEntry(entries, part) ? setTemplate(entries[part], templates, templateIndex) : 0;
}
