// Heads a stem cannot carry: a head on the wrong side of the stem, two
// heads on one position, and neighbouring heads on the same side (heads a
// step apart alternate sides).

#include "recognition/symbols/loc_stem.h"

#include <cstdlib>

int CLocStem::RemoveStrayHeads(const std::array<int, kStemNoteSlots>* protect)
{
    if (m_nNotes == 0)
        return 0;
    // Left of a stem going up, right of one going down.
    const int expectedLeft = m_bDown != 0 ? 0 : 1;
    if (m_nNotes == 1) {
        if (m_Note[0].m_bLeft == expectedLeft)
            return 0;
        RemoveNote(0);
        UpdateBounds(0);
        return 1;
    }

    OrderNoteHeads();
    std::array<bool, kStemNoteSlots> drop{};
    const CLocNote* lastKept = nullptr;
    // From the head at the stem's fixed end: the top head of a stem going down.
    for (int k = 0; k < m_nNotes; ++k) {
        const CLocNote* head = m_pOrder[static_cast<std::size_t>(m_bDown != 0 ? k : m_nNotes - 1 - k)];
        const auto index = static_cast<std::size_t>(head - m_Note.data());
        bool stray = false;
        if (lastKept == nullptr) {
            stray = head->m_bLeft != expectedLeft;
        } else {
            const int steps = std::abs(head->m_nPos - lastKept->m_nPos);
            stray = steps == 0 || (steps == 1 && head->m_bLeft == lastKept->m_bLeft) ||
                    (steps > 1 && head->m_bLeft != expectedLeft);
        }
        if (!stray)
            lastKept = head;
        // A head the other stem has no part in stays, though the walk goes on without it.
        drop[index] = stray && (protect == nullptr || (*protect)[index] != 0);
    }

    bool removed = false;
    for (int k = m_nNotes - 1; k >= 0; --k)
        if (drop[static_cast<std::size_t>(k)]) {
            RemoveNote(k);
            removed = true;
        }
    if (!removed)
        return 0;
    UpdateBounds(1);
    OrderNoteHeads();
    DecideDirection();
    return 1;
}
