/*
 * Brings templates, staff types and parts from another source into a score and reports, through
 * index maps, where each one landed. MergeInstrumentTemplates joins two template tables by name,
 * and PrepareNewScoreTables uses its map, with the one for staff types, to renumber a new score's
 * staff table. MatchPartTemplates does the same job for parts, comparing voice bytes and names and
 * inserting what has no counterpart. It looks up both sides' names in the score's own template
 * table, so the incoming parts must already carry the score's template numbers when it is called.
 */
#include "template_merge.h"

#include "default_tables.h"
#include "instrument_templates.h"
#include "staff_types.h"
#include "store/part_names.h"
#include "system_walk.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Windows-1252 has case pairs beyond ASCII: the Latin-1 letters and a few
// in the 0x80 row.
unsigned char foldCase(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // These letters lie 32 below their small forms, as in ASCII. 0xD7 is left out because it is
    // the multiplication sign, and adding 32 would make it equal to the division sign at 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        return static_cast<unsigned char>(c + 16);
    case 0x9F: // Y diaeresis
        return 0xFF;
    default:
        return c;
    }
}

std::string fieldText(const char* field, std::size_t size)
{
    // The length is bounded by the field size, so a name that fills its field without a
    // terminating zero is still read correctly.
    return std::string(field, strnlen(field, size));
}

bool sameNameIgnoringCase(const InstrumentTemplate& a, const InstrumentTemplate& b)
{
    const std::string x = fieldText(a.m_szName, sizeof a.m_szName);
    const std::string y = fieldText(b.m_szName, sizeof b.m_szName);
    // Given both end iterators, std::equal also compares the lengths, so "Horn" does not match
    // "Horn 2". Two empty names count as the same.
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return foldCase(static_cast<unsigned char>(p)) == foldCase(static_cast<unsigned char>(q));
    });
}

int countOf(const InstrumentTemplateTable& table)
{
    return GetTemplateCount(table);
}

// The caller must have checked that the table has room. The copy takes its new position as its
// index, not the one it had in its source: entry 7 appended to a table of 3 becomes index 3, and
// the header count becomes 4.
int appendCopy(InstrumentTemplateTable& table, const InstrumentTemplate& source)
{
    const int index = countOf(table);
    InstrumentTemplate& entry = table.m_aEntries[index];
    entry = source;
    entry.m_nIndex = static_cast<std::uint16_t>(index);
    table.m_awHeader[0] = static_cast<std::uint16_t>(index + 1);
    return index;
}

int masterCount(const SystemStaffTable& table)
{
    // Clamping keeps loops inside the entry array even when the stored count is negative or too
    // large.
    return std::clamp<int>(table.m_nCount, 0, kMaxParts);
}

struct PartNames {
    std::string m_strName;
    std::string m_strAbbrev;
    bool operator==(const PartNames&) const = default;
};

PartNames namesOf(const PartEntry* parts, int part, const InstrumentTemplateTable* templates)
{
    return {GetInstrumentName(parts, part, templates),
            GetInstrumentShortName(parts, part, templates)};
}

bool sameVoices(const StaffEntry& a, const StaffEntry& b)
{
    return std::equal(std::begin(a.m_abVoiceTemplates), std::end(a.m_abVoiceTemplates),
                      std::begin(b.m_abVoiceTemplates));
}

} // namespace

int MergeInstrumentTemplates(InstrumentTemplateTable& own, const InstrumentTemplateTable& other,
                             int (&map)[kMaxInstrumentTemplates], InstrumentTemplateTable* overflow)
{
    std::fill(std::begin(map), std::end(map), -1);
    int left = 0;
    for (int i = 0; i < countOf(other); ++i) {
        const InstrumentTemplate& source = other.m_aEntries[i];
        int found = -1;
        // The count of `own` is read afresh, so templates appended earlier in this call are found
        // too. With own {Flute, Oboe} and other {FLUTE, Horn, horn}, the map becomes 0, 2, 2 and
        // only one Horn is added.
        for (int k = 0; k < countOf(own) && found < 0; ++k) {
            if (sameNameIgnoringCase(own.m_aEntries[k], source))
                found = k;
        }
        if (found < 0 && countOf(own) < kMaxInstrumentTemplates)
            found = appendCopy(own, source);
        map[i] = found;
        if (found >= 0)
            continue;
        // Counted even when `overflow` is absent or full, so the result covers templates that were
        // copied nowhere.
        ++left;
        if (overflow != nullptr && countOf(*overflow) < kMaxInstrumentTemplates)
            appendCopy(*overflow, source);
    }
    return left;
}

int MatchPartTemplates(ScoreContext* context, ConstPartTableRef other, int (&map)[kMaxParts])
{
    std::fill(std::begin(map), std::end(map), -1);
    const ScoreCursor* cursor = GetScoreCursor(context, 0);
    // The walk over the systems further down needs a selected score part, so this is settled
    // before anything is changed.
    if (cursor == nullptr || cursor->m_nLevel < SL_SCOREPART)
        return -1;
    const PartTableRef own = PartTableOf(*cursor->m_pScorePart);
    const InstrumentTemplateTable* templates = &context->m_Templates;
    const int otherCount = masterCount(*other.m_pMaster);

    // Matching first, so that an inserted part lands beside the matched ones.
    bool taken[kMaxParts] = {};
    // As j only rises, this ends as the highest matched part of `other`; unmatched parts after it
    // go to the end.
    int lastMatched = -1;
    for (int j = 0; j < otherCount; ++j) {
        const StaffEntry& wanted = other.m_pMaster->m_aEntries[j];
        const PartNames names = namesOf(other.m_pParts, j, templates);
        for (int f = 0; f < masterCount(*own.m_pMaster); ++f) {
            if (!taken[f] && sameVoices(own.m_pMaster->m_aEntries[f], wanted) &&
                namesOf(own.m_pParts, f, templates) == names) {
                map[j] = f;
                // An own part serves one match only, so two identical parts in `other` need two in
                // the score, or the second is inserted.
                taken[f] = true;
                lastMatched = j;
                break;
            }
        }
    }

    // ForEachSystemTable moves cursor 0 and leaves it at score-part level, hence the mark.
    CursorMark mark{};
    SaveCursor(context, 0, mark);
    int inserted = 0;
    for (int j = 0; j < otherCount; ++j) {
        if (map[j] >= 0)
            continue;
        const int count = masterCount(*own.m_pMaster);
        if (count >= kMaxParts) {
            map[j] = 0;
            continue;
        }
        // Parts are handled in rising order, so map[j - 1] is already filled. With own {A, C} and
        // other {A, B, C}, the first pass gives 0, -1, 1; B then goes in at 0 + 1 = 1, C's mapping
        // moves to 2, and the map ends as 0, 1, 2.
        const int point = j > lastMatched ? count : j == 0 ? 0 : map[j - 1] + 1;
        ForEachSystemTable(context, 0, [&](SystemStaffTable& table, int) {
            StaffTable::RenumberParts(table, point, true);
        });
        // The master's entries name their own parts: the ones that move down
        // take their new numbers, as the systems' staves do.
        StaffTable::RenumberParts(*own.m_pMaster, point, true);
        // The copy goes in after the renumbering, so it is not shifted itself, and is then given
        // the number of its own position.
        PartTable::InsertCopy(own, point, other, j);
        own.m_pMaster->m_aEntries[point].m_bPart = static_cast<std::uint8_t>(point);
        // Every mapping to a part that moved down follows it, whichever part
        // of `other` it belongs to.
        for (int k = 0; k < otherCount; ++k) {
            // Parts still unmatched hold -1, which is below every insertion point, so they stay
            // marked for their own turn.
            if (k != j && map[k] >= point)
                ++map[k];
        }
        map[j] = point;
        ++inserted;
    }
    RestoreCursor(context, 0, mark);
    return inserted;
}

// On entry the staff table's numbers refer to the built-in tables, on return to the score's.
// Running it twice on one staff table would send the new numbers through the maps again.
int PrepareNewScoreTables(ScoreContext* context, const NewScoreTables& settings)
{
    if (context == nullptr || settings.m_pStaffTable == nullptr)
        return 0;
    InstrumentTemplateTable templates;
    LoadDefaultInstrumentTemplates(templates);
    StaffTypeTable types;
    LoadDefaultStaffTypes(types, settings.m_nSystemType, settings.m_nPaperType);
    // Set before the merge, so that the type offered to the score already has the chosen spacing.
    if (settings.m_nSystemType == kSystemTypePiano)
        types.m_aTypes[0].m_nSize = static_cast<std::int16_t>(settings.m_nLineSpacing);

    int templateMap[kMaxInstrumentTemplates];
    const int templatesLeft =
        MergeInstrumentTemplates(context->m_Templates, templates, templateMap, nullptr);
    int typeMap[kMaxStaffTypes];
    const int typesLeft = MergeStaffTypes(context->m_StaffTypes, types, typeMap, nullptr);

    SystemStaffTable& table = *settings.m_pStaffTable;
    for (int i = 0; i < masterCount(table); ++i) {
        StaffEntry& entry = table.m_aEntries[i];
        for (std::uint8_t& voice : entry.m_abVoiceTemplates)
            voice = static_cast<std::uint8_t>(std::max(templateMap[voice], 0));
        // The map has kMaxStaffTypes entries, so a larger type number is treated like one without
        // a place and becomes 0.
        const int type = entry.m_bStaffType < kMaxStaffTypes ? typeMap[entry.m_bStaffType] : -1;
        entry.m_bStaffType = static_cast<std::uint8_t>(std::max(type, 0));
    }
    return templatesLeft == 0 && typesLeft == 0 ? 1 : 0;
}
