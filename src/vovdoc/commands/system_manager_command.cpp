// Edit > System Manager...: the System Manager's request for a new score,
// or, asked for with Shift and Ctrl, the score's staff types in Stave
// Templates.

#include "vovdoc/commands/structure_commands.h"

#include "dialogs/structure_dialogs.h"
#include "store/score_header.h"
#include "vovdoc/commands/structure_steps.h"

#include <algorithm>
#include <memory>

namespace
{

// The request Apply to New leaves in the document: a voice is left out only
// with Visibility on, when the dialog shows it unchecked.
std::unique_ptr<NewScoreRequest> requestOf(const SystemManagerChoice& choice)
{
    auto request = std::make_unique<NewScoreRequest>();
    const int staves = std::min<int>(static_cast<int>(choice.m_anStaves.size()), kMaxStaves);
    for (int n = 0; n < staves; ++n) {
        const auto at = static_cast<std::size_t>(n);
        request->m_anNewScoreStaves[at] = choice.m_anStaves[at];
        if (!choice.m_bVisibility || at >= choice.m_abVoicesShown.size())
            continue;
        for (int voice = 0; voice < kVoicesPerPart; ++voice) {
            const auto v = static_cast<std::size_t>(voice);
            request->m_abNewScoreVoices[at][v] = choice.m_abVoicesShown[at][v] ? 0 : 1;
        }
    }
    request->m_nNewScoreStaves = staves;
    request->m_bNewScoreVisibility = choice.m_bVisibility;
    request->m_bNewScorePartNames = choice.m_bPartNames;
    request->m_bNewScoreVoices = choice.m_bVoices;
    request->m_bNewScoreSpacing = choice.m_bSpacing;
    request->m_bNewScoreMaster = choice.m_bMaster;
    request->m_NewScoreStaffTable = choice.m_StaffTable;
    request->m_NewScoreStaffData = choice.m_StaffData;
    request->m_NewScoreStaffTypes = choice.m_StaffTypes;
    request->m_NewScoreTemplates = choice.m_Templates;
    return request;
}

// Stave Templates: the edited staff types go into the score in one
// undoable step.
int editStaveTemplates(CEMFDoc& doc, IStructureDialogs& dialogs)
{
    CScore& score = *doc.GetScore();
    StaffTypeTable types = *score.GetStaffTypes();
    if (!dialogs.StaveTemplates(types))
        return 0;
    {
        CScoreCore working(doc.GetHeader(), nullptr);
        if (doc.BeginScoreTransaction(working) != 0) {
            *working.GetStaffTypes() = types;
            doc.EndScoreTransaction(working, true, nullptr);
        }
    }
    RebuildScoreMidi(score.GetContext(), 0);
    return 1;
}

} // namespace

int OnSystemManager(CEMFDoc& doc, IStructureDialogs& dialogs, bool staveTemplates)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    const CCurrentScoreScope current(doc.GetHeader());
    RefreshShownControllers(doc);
    ClearSelectionBeforeChange(doc);
    if (staveTemplates)
        return editStaveTemplates(doc, dialogs);
    doc.m_pNewScoreRequest.reset();
    SystemManagerChoice choice;
    const int result = dialogs.SystemManager(doc, doc.m_bSystemManagerMode, choice);
    if (result == kSystemManagerApplyToNew)
        doc.m_pNewScoreRequest = requestOf(choice);
    doc.m_bSystemManagerMode = 0;
    return result;
}
