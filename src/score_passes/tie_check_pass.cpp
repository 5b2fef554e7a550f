/*
 * Remembers the ids of open tie starts in a ring that is kept from stave to stave, so a tie across
 * a break finds its start. An end frees its start's slot; an end without one has its tie removed
 * by id, and the stave is walked again.
 */
#include "score_passes/tie_check_pass.h"

#include "editops/tie_pairs.h"
#include "store/records/record_view.h"
#include "vovdoc/score_object.h"

CTieCheckPass::CTieCheckPass(CScore& score) : CScorePass(score) {}

int CTieCheckPass::find(std::uint16_t id) const
{
    for (int n = 1; n <= kTieRing; ++n) {
        // Adding kTieRing keeps the index from going negative: with m_nNext at 0 the newest slot
        // is 31.
        const int slot = (m_nNext - n + kTieRing) % kTieRing;
        if (m_aUsed[slot] && m_aIds[slot] == id)
            return slot;
    }
    return -1;
}

int CTieCheckPass::Process()
{
    int removals = 0;
    for (int at = NextRecord(0); at >= 0; at = NextRecord(at)) {
        if (!HasTag(At(at), "tieb") && !HasTag(At(at), "tie-"))
            continue;
        const std::uint16_t id = CurveView(At(at)).m_wId;
        const int slot = find(id);
        if (TagSuffixOf(At(at)) == 'b') {
            // A start already in the ring is not stored twice, as happens when the walk begins
            // again after a removal.
            if (slot < 0) {
                m_aIds[m_nNext] = id;
                m_aUsed[m_nNext] = true;
                m_nNext = (m_nNext + 1) % kTieRing;
            }
        } else if (slot >= 0) {
            m_aUsed[slot] = false;
            // Freeing the newest slot steps back, so it is used next.
            if (slot == (m_nNext - 1 + kTieRing) % kTieRing)
                m_nNext = slot;
        } else if (removals < kMostTieRemovals) {
            ++removals;
            RemoveTiePair(Context(), id);
            // The stave changed under the walk: from its beginning again.
            at = 0;
        }
    }
    return 1;
}
