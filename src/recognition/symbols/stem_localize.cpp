// Whether a stem is a chord's, and what the chord holds: beam stubs, heads
// found by trials beside the stem, accidentals, dots, the direction and
// the flags; every stem of a stave in turn.

#include "recognition/symbols/loc_stave.h"
#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/stem_flags.h"

int CLocStem::Localize(const CRecognitionPage& page, CLocStaveParams& params, bool hymnalFonts)
{
    if (m_rcStem.IsEmpty())
        throw CLocExc_BadRect(m_rcStem);
    m_bValid = 0;
    FindBeamStubs(page, kStemTopEnd, params);
    FindBeamStubs(page, kStemBottomEnd, params);
    if (FindHeads(page, params) == 0)
        return 0;
    FindAccidentals(page, params, 0);
    FindDots(page, params);
    if (m_nNotes == 0)
        return 0;
    DecideDirection();

    // Heads that reach the stem's end it is said to leave from.
    const bool up = m_bDown == 0;
    const bool reachesTop = m_rcHeads.top - m_rcStem.top < 1;
    const bool belowHeads = m_rcStem.bottom > m_rcHeads.bottom;
    if ((up && reachesTop && belowHeads) || (!up && !reachesTop && !belowHeads)) {
        m_nNotes = 0;
        return 0;
    }

    if (m_bFilled != 0 && !HasAnyBeam()) {
        m_rcFlag = {};
        const int direction = 1 - m_bDown;
        m_nFlags = hymnalFonts ? CountFlagsStrip(page, m_rcStem, direction, m_rcFlag, params)
                               : CountFlagsProfile(page, m_rcStem, direction, m_rcFlag, params);
        if (m_nFlags > 0) {
            m_bFlagStyle = 1;
            if (m_bDown != 0)
                m_rcFlag.bottom = m_rcStem.bottom;
            else
                m_rcFlag.top = m_rcStem.top;
        }
    }
    UpdateBounds(1);
    m_bValid = 1;
    return 1;
}

void CLocStave::LocalizeStems(const CRecognitionPage& page, bool hymnalFonts)
{
    for (int i = 0; i < m_nStems; ++i) {
        try {
            m_Stems[i].Localize(page, m_Params, hymnalFonts);
        } catch (const CLocExc&) {
            // The stem stays as it is; the passes remove it later.
        }
    }
}
