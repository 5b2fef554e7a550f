// Naming the parts of a recognised score part.

#include "recognition/driver/recognised_parts.h"

#include "store/part_names.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/staff_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

namespace
{

// Instrument templates of one, two and three parts.
constexpr int kOnePartTemplate = 9;
constexpr int kTwoPartTemplates[] = {0, 1};
constexpr int kThreePartTemplates[] = {21, 0, 1};
// The leading byte that asks for numbered parts.
constexpr unsigned char kNumberedPartsLetter = 'o';
// The barline-group bits of a staff entry's group word.
constexpr std::uint16_t kBarlineNibble = 0x000F;

// Visits every system of the cursor's score part with its staff table.
template <class Visit> void ForEachSystem(ScoreContext* context, int cursor, Visit visit)
{
    for (int page = 0; SelectPage(context, cursor, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, cursor, system) != 0; ++system) {
            visit(*GetLevelStaffTable(context, cursor), GetStaveCount(context, cursor));
            UnselectSystem(context, cursor);
        }
        UnselectPage(context, cursor);
    }
}

void NameParts(ScoreContext* context, int cursor, int parts)
{
    ScorePart& part = *GetScoreCursor(context, cursor)->m_pScorePart;
    if (parts > 1 && part.m_abKept[0] == kNumberedPartsLetter) {
        for (int p = 0; p < parts; ++p) {
            char name[32];
            char abbreviation[16];
            std::snprintf(name, sizeof name, "Part #%d", p + 1);
            std::snprintf(abbreviation, sizeof abbreviation, "P %d", p + 1);
            SetPartNames(context, cursor, p, name, abbreviation);
        }
        return;
    }
    if (parts == 1) {
        part.m_abKept[0] = 0;
        part.m_abKept[1] = 1;
        SetPartTemplate(context, cursor, 0, kOnePartTemplate);
    } else if (parts == 2) {
        for (int p = 0; p < 2; ++p)
            SetPartTemplate(context, cursor, p, kTwoPartTemplates[p]);
    } else if (parts == 3) {
        for (int p = 0; p < 3; ++p)
            SetPartTemplate(context, cursor, p, kThreePartTemplates[p]);
    } else {
        for (int p = 0; p < parts; ++p) {
            char name[32];
            char abbreviation[16];
            std::snprintf(name, sizeof name, "Part %i", p + 1);
            std::snprintf(abbreviation, sizeof abbreviation, "Prt%i", p + 1);
            SetPartNames(context, cursor, p, name, abbreviation);
        }
    }
}

} // namespace

int NameRecognisedParts(ScoreContext* context, int cursor, int mode, int partLinking)
{
    if (GetCursorLevel(context, cursor) < SL_SCOREPART)
        return 0;
    while (GetCursorLevel(context, cursor) > SL_SCOREPART)
        UnselectPage(context, cursor);
    ScorePart& part = *GetScoreCursor(context, cursor)->m_pScorePart;
    part.m_bFlags = static_cast<std::uint8_t>((part.m_bFlags & 0xF0) | (mode & 0x0F));
    int parts = 0;
    ForEachSystem(context, cursor, [&](const SystemStaffTable&, int staves) { parts = std::max(parts, staves); });
    parts = std::min(parts, kMaxParts);
    // Each part's group word is that of its first stave in page order; every
    // stave has a non-zero one once the barline rule below has run.
    std::vector<std::uint16_t> groupOfPart(static_cast<std::size_t>(parts), 0);
    ForEachSystem(context, cursor, [&](SystemStaffTable& table, int staves) {
        const int first = partLinking != 0 ? 0 : parts - staves;
        for (int t = 0; t < staves && t < kMaxStaves; ++t) {
            StaffEntry& entry = table.m_aEntries[t];
            entry.m_bPart = static_cast<std::uint8_t>(first + t);
            // A staff whose barlines join no neighbour's is a barline group
            // of its own, so its barlines span it alone.
            if ((entry.m_wGroupBits & kBarlineNibble) == 0)
                entry.m_wGroupBits = static_cast<std::uint16_t>(entry.m_wGroupBits | kBarlineGroup);
            // The voices take the first instrument template until the parts
            // are named.
            std::fill(std::begin(entry.m_abVoiceTemplates), std::end(entry.m_abVoiceTemplates), std::uint8_t{0});
            std::uint16_t& group = groupOfPart[static_cast<std::size_t>(first + t)];
            if (group == 0)
                group = entry.m_wGroupBits;
        }
    });
    // The master table gets one fresh entry per part, numbered by its part
    // and stave slot, with the group bits of the part's first stave.
    const PartTableRef table = PartTableOf(*GetScoreCursor(context, cursor)->m_pScorePart);
    for (int p = 0; p < parts; ++p) {
        PartTable::ResetEntry(table, nullptr, -1, p, p);
        StaffEntry& entry = table.m_pMaster->m_aEntries[p];
        entry.m_bPart = static_cast<std::uint8_t>(p);
        entry.m_wGroupBits = groupOfPart[static_cast<std::size_t>(p)];
    }
    table.m_pMaster->m_nDefined = 1;
    table.m_pMaster->m_nCount = static_cast<std::int16_t>(parts);
    NameParts(context, cursor, parts);
    return parts;
}
