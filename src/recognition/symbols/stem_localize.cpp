// Whether a stem is a chord's, and what the chord holds: beam stubs, heads
// found by trials beside the stem, accidentals, dots, the direction and
// the flags; every stem of a stave in turn.

#include "recognition/symbols/loc_stave.h"
#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/stem_flags.h"
#include "recognition/symbols/wavy_stroke.h"

#include <algorithm>

namespace
{

// An accidental's upright beside a whole note, or the right rims of whole
// notes stacked a third apart, is read as a stem with a hollow head (the
// sign's box or the rims beside the column): the column runs on past that
// head where a stem leaves its heads (a stem starts inside its head), by
// more than a third of the head's height ...
constexpr int kPastHeadsThirds = 1;
// ... and stops short at its free end, less than this many eighths of the
// staff height (two spaces) past the heads, where an unbeamed stem runs on
// some three spaces. A space and a half (3) let the rims of a stacked chord
// through: they reach 1.6 spaces past the head taken beside them.
constexpr int kStemFreeReachEighths = 4;

// An arpeggio's zigzag holds ink in every row of its middle columns, and
// its heads stand right of it: its middle was taken for a stem, and the
// stem's masking cut the arpeggio in pieces. The stem's columns widened by
// half a line spacing on each side (half the first size, t1) hold the
// zigzag's band for the wavy-line test.
constexpr int kWavyReachDivisor = 2;

} // namespace

bool CLocStem::IsAlongWavyStroke(const CRecognitionPage& page, const CLocStaveParams& params) const
{
    const int reach = params.m_nT1 / kWavyReachDivisor;
    SRect band{};
    SetSRect(band, std::max(0, m_rcStem.left - reach), m_rcStem.top, m_rcStem.right + reach, m_rcStem.bottom);
    return IsZigzagStroke(page, band);
}

bool CLocStem::IsAccidentalUpright(const CLocStaveParams& params) const
{
    if (m_bFilled != 0 || HasAnyBeam())
        return false;
    const bool up = m_bDown == 0;
    const int headsHeight = m_rcHeads.bottom - m_rcHeads.top;
    const int pastHeadEnd = up ? m_rcStem.bottom - m_rcHeads.bottom : m_rcHeads.top - m_rcStem.top;
    const int pastFreeEnd = up ? m_rcHeads.top - m_rcStem.top : m_rcStem.bottom - m_rcHeads.bottom;
    return 3 * pastHeadEnd > kPastHeadsThirds * headsHeight &&
           8 * pastFreeEnd < kStemFreeReachEighths * params.m_nStaffHeight;
}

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
    if ((up && reachesTop && belowHeads) || (!up && !reachesTop && !belowHeads) ||
        IsAccidentalUpright(params) || (m_nLeft == 0 && IsAlongWavyStroke(page, params))) {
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
