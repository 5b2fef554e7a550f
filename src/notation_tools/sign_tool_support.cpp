/*
 * Gives the sign handlers their shared steps: sorting a held record, finding cursor 0's part and
 * adjusting the tempo.
 */
#include "notation_tools/sign_tool_support.h"

#include "editops/signature_places.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace sign_tools
{

namespace
{

bool isTwoFour(int word)
{
    // The word 0x0402 is 2/4: 4 in the high part, 2 in the low four bits.
    return (word >> 8) == 4 && (word & 0x0f) == 2;
}

} // namespace

bool SortHeldIntoRow(CScore& score)
{
    const int held = score.m_ShapeState.m_nHeldObject;
    if (held < 0)
        return false;
    score.SortObjectIntoRow(0, held);
    return true;
}

int PartOfCursor0(CScore& score)
{
    return StavePart(score.GetContext(), score.GetStaveIndex(0));
}

void FollowTwoFourTempo(CScore& score, int before, int after)
{
    if (before == after || isTwoFour(before) == isTwoFour(after))
        return;
    ScoreContext* context = score.GetContext();
    const int tempo = context->m_nTempo;
    // Halving drops the remainder: 121 becomes 60.
    const int changed = isTwoFour(before) ? tempo * 2 : tempo / 2;
    if (changed == tempo)
        return;
    if (CEMFDoc* doc = FindDocOfScoreContext(context)) {
        doc->SetTempo(changed, 0);
        return;
    }
    // Without a document the context's tempo is set directly.
    context->m_nTempo = static_cast<std::int16_t>(changed);
}

} // namespace sign_tools
