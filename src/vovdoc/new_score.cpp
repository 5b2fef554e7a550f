// New scores and new score parts from the record of the New Document
// dialog.

#include "score_object.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/layout_services.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/score_staff_tables.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

constexpr int kNewScoreCursor = 0;
constexpr int kFormatTopMargin = 8;

// Copies at most `capacity - 1` characters and ends the text.
template <std::size_t N> void copyText(char (&target)[N], const std::string& text, std::size_t capacity)
{
    // The text is cut to the smaller of the caller's limit and the array. With a capacity of 48, a
    // title of 60 characters keeps 47 and the terminator goes in at index 47.
    const std::size_t length = std::min({text.size(), capacity - 1, N - 1});
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

} // namespace

int CScore::CreateNewScore(NewScoreSettings& settings)
{
    // The type asked for is kept, because the record may change just below while the staff sizes
    // still go by the original choice.
    const int givenType = settings.m_nSystemType;
    // A piano score of one staff is an ordinary one; what reads the record
    // later (the opening clefs of the document) sees that.
    if (givenType == kSystemTypePiano && settings.m_StaffTable.m_nCount == 1)
        settings.m_nSystemType = kSystemTypeSolo;
    ScoreContext* context = GetContext();
    LoadNewScoreTemplates(context->m_Templates);
    LoadDefaultStaffTypes(context->m_StaffTypes, settings.m_nSystemType,
                          settings.m_Format.m_awWords[1]);
    // This tests the type first asked for, so a piano score of one staff also takes the line
    // spacing as its staff size, although its default types were loaded as for a solo score.
    if (givenType == kSystemTypePiano) {
        for (int row = 0; row < context->m_StaffTypes.m_nCount; ++row)
            context->m_StaffTypes.m_aTypes[row].m_nSize =
                static_cast<std::int16_t>(settings.m_nLineSpacing);
    }
    context->m_Format = settings.m_Format;
    context->m_nTempo = static_cast<std::int16_t>(settings.m_nTempo);
    context->m_nBeatUnit = 4;
    ResetCursor(context, kNewScoreCursor);
    // BuildScorePart needs a selected score part and a page 0, so both are inserted before it
    // runs.
    if (!InsertScorePart(0, "", "") || !::InsertPage(GetHeader(), GetContext(), 0))
        return 0;
    return BuildScorePart(settings);
}

int CScore::BuildScorePart(const NewScoreSettings& settings)
{
    ScoreContext* context = GetContext();
    ScorePart* part = context->m_aCursors[kNewScoreCursor].m_pScorePart;
    if (part == nullptr)
        return 0;
    // The three switches are packed as bits 1, 2 and 4. The defaults of the record, title and
    // subtitle on and part name off, give 3.
    part->m_bHeaderVisibility = static_cast<std::uint8_t>(
        (settings.m_bShowTitle ? 1 : 0) | (settings.m_bShowSubtitle ? 2 : 0) |
        (settings.m_bShowPartName ? 4 : 0));
    copyText(context->m_szTitle, settings.m_strTitle, 48);
    copyText(context->m_szSubtitle, settings.m_strSubtitle, 48);
    copyText(part->m_szName, settings.m_strPartName, 128);
    SystemStaffTable master = settings.m_StaffTable;
    // The caller's settings are const, so the minimum of 1 is applied to a copy of the table.
    master.m_nDefined = std::max<std::int16_t>(master.m_nDefined, 1);
    SetMasterStaffTable(context, master, kNewScoreCursor);
    // The part name typed names the score's first part, in place of its
    // template's: the name its staves show and its abbreviation. Its sound
    // stays the template's.
    if (!settings.m_strPartName.empty())
        SetInstrumentNames(context, kNewScoreCursor, 0, settings.m_strPartName,
                           settings.m_strPartName);
    part->m_abKept[0] = static_cast<std::uint8_t>(settings.m_nSystemType);
    part->m_abKept[1] = settings.m_bInsertClefs ? 1 : 0;

    UnselectPage(context, kNewScoreCursor);
    if (!::SelectPage(context, kNewScoreCursor, 0))
        return 0;
    // The format is copied, so the loop holds no pointer to it while systems and staves are
    // inserted.
    const PageFormat format = *GetEffectivePageFormat(context, kNewScoreCursor);
    int y = static_cast<std::int16_t>(format.m_awWords[kFormatTopMargin]);
    for (int system = 0; system < settings.m_nSystems; ++system) {
        if (!InsertSystem(system > 0 ? kSelectNext : 0, nullptr))
            return 0;
        // Context and staff table are fetched again once the system is in. The indent must be set
        // before ComputeSystemRect, which is given the same table.
        context = GetContext();
        SystemStaffTable* table = GetLevelStaffTable(context, kNewScoreCursor);
        table->m_nLeftIndent = static_cast<std::int16_t>(MeasureNameOverhang(*this, kNewScoreCursor));
        SRect rect{};
        ComputeSystemRect(rect, y, table, format);
        SetSystemRect(kNewScoreCursor, rect);
        for (int stave = 0; stave < settings.m_nStavesPerSystem; ++stave) {
            if (!InsertStave(stave > 0 ? kSelectNext : 0, nullptr))
                return 0;
            SRect staff{};
            // Each stave hands back the y for the next one. It is not reset between systems, so
            // the staves run down the page in one sequence from the top margin.
            y = ComputeStaveRect(staff, y, stave, kNewScoreCursor);
            SetStaveRect(kNewScoreCursor, staff);
        }
        UnselectStave(GetContext(), kNewScoreCursor);
    }
    return 1;
}
