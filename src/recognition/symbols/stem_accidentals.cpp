// The accidentals of a chord: every head searched at once, a head right of
// the stem from the stem's left edge, so that nothing between the stem
// and the head is taken for a sign.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/accidental_search.h"
#include "recognition/symbols/loc_stave_params.h"

#include <algorithm>
#include <array>

int CLocStem::FindAccidentals(const CRecognitionPage& page, const CLocStaveParams& params, int late)
{
    if (params.m_pStaff == nullptr)
        return 0;
    std::array<CLocNote*, kMostAccidentalHeads> heads{};
    std::array<SRect, kMostAccidentalHeads> rects{};
    std::array<int, kMostAccidentalHeads> positions{};
    std::array<int, kMostAccidentalHeads> codes{};
    int n = 0;
    for (int k = 0; k < m_nNotes && n < kMostAccidentalHeads; ++k) {
        CLocNote* note = m_pOrder[static_cast<std::size_t>(k)];
        if (note == nullptr)
            continue;
        const LRect& r = note->m_rcHead;
        const int left = note->m_bLeft != 0 ? r.left : m_rcStem.left;
        SetSRect(rects[static_cast<std::size_t>(n)], left, r.top, r.right, r.bottom);
        positions[static_cast<std::size_t>(n)] = note->m_nPos;
        heads[static_cast<std::size_t>(n)] = note;
        ++n;
    }
    if (n == 0 || FindAccidentalsForHeads(page, std::span(rects.data(), static_cast<std::size_t>(n)),
                                          std::span(positions.data(), static_cast<std::size_t>(n)),
                                          std::span(codes.data(), static_cast<std::size_t>(n)),
                                          *params.m_pStaff) == 0)
        return 0;
    int found = 0;
    for (int k = 0; k < n; ++k) {
        if (codes[static_cast<std::size_t>(k)] == 0)
            continue;
        CLocNote& note = *heads[static_cast<std::size_t>(k)];
        const SRect& r = rects[static_cast<std::size_t>(k)];
        note.m_nAcc = codes[static_cast<std::size_t>(k)];
        note.m_rcAcc = {r.left, r.top, r.right, r.bottom};
        note.m_bAccLate = late;
        // The bounds take the accidental in on every side but the right.
        if (!m_rcBounds.IsEmpty()) {
            m_rcBounds.left = std::min(m_rcBounds.left, note.m_rcAcc.left);
            m_rcBounds.top = std::min(m_rcBounds.top, note.m_rcAcc.top);
            m_rcBounds.bottom = std::max(m_rcBounds.bottom, note.m_rcAcc.bottom);
        }
        ++found;
    }
    return found;
}
