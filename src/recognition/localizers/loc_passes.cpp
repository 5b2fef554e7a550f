// The order of the passes over the stems of a page, and the small passes
// that need no second stem: heads, two chords on one stem, flags, and the
// last check of each stem.

#include "recognition/localizers/loc_passes.h"

#include "images/recognition_options.h"
#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_passes.h"
#include "recognition/symbols/loc_exceptions.h"

void LocLinkBeams(CLocalizer& localizer, const CRecognitionPage& page)
{
    // The table keeps the page only while it builds on it.
    localizer.CrossLinks().SetPage(&page);
    localizer.CrossLinks().Sort();
    localizer.CrossLinks().SetPage(nullptr);
}

namespace
{

// Removes every stem `reject` turns down (the same index is then examined
// again); a CLocExc of one stem keeps it, and the next one follows.
template <class Reject> void RemoveStemsWhere(CLocalizer& localizer, Reject reject)
{
    const int staves = localizer.CountStaves();
    for (int k = 0; k < staves; ++k) {
        CLocStave& stave = localizer.StaveInUse(k);
        for (int j = 0; j < stave.GetStemCount();) {
            try {
                if (!reject(stave.GetStem(j), stave.m_Params)) {
                    ++j;
                    continue;
                }
                localizer.RemoveStemFromStave(k, j);
            } catch (const CLocExc&) {
                ++j;
            }
        }
    }
}

} // namespace

void DropStemsWithoutHeads(CLocalizer& localizer)
{
    RemoveStemsWhere(localizer, [](const CLocStem& stem, const CLocStaveParams&) { return stem.m_nNotes <= 0; });
}

void SplitTwoChordStems(CLocalizer& localizer, const CRecognitionPage& page)
{
    const int staves = localizer.CountStaves();
    for (int k = 0; k < staves; ++k) {
        CLocStave& stave = localizer.StaveInUse(k);
        for (int j = 0; j < stave.GetStemCount(); ++j) {
            try {
                CLocStem& stem = stave.GetStem(j);
                if (stem.NeedsSplit(stave.m_Params) == 0)
                    continue;
                CLocStem second;
                stem.Split(page, second);
                if (localizer.InsertStemAfter(k, j, second) != 0)
                    ++j; // the second chord needs no split
            } catch (const CLocExc&) {
            }
        }
    }
}

void BalanceFlags(CLocalizer& localizer)
{
    const int staves = localizer.CountStaves();
    int sideNonzero = 0;
    int sideZero = 0;
    for (int k = 0; k < staves; ++k) {
        const CLocStave& stave = localizer.StaveInUse(k);
        for (int j = 0; j < stave.GetStemCount(); ++j) {
            const CLocStem& stem = stave.m_Stems[static_cast<std::size_t>(j)];
            if (stem.m_nFlags > 0)
                ++(stem.m_bFlagStyle != 0 ? sideNonzero : sideZero);
        }
    }
    if (sideNonzero == 0 || sideZero == 0)
        return;
    // The side with fewer flags loses them; a tie takes side 0's.
    const bool loserNonzero = sideZero > sideNonzero;
    for (int k = 0; k < staves; ++k) {
        CLocStave& stave = localizer.StaveInUse(k);
        for (int j = 0; j < stave.GetStemCount(); ++j) {
            CLocStem& stem = stave.m_Stems[static_cast<std::size_t>(j)];
            if (stem.m_nFlags > 0 && (stem.m_bFlagStyle != 0) == loserNonzero) {
                stem.m_nFlags = 0;
                stem.m_rcFlag = {};
            }
        }
    }
}

void FinalStemCheck(CLocalizer& localizer, const CRecognitionPage& page, bool bowings)
{
    RemoveStemsWhere(localizer, [&](CLocStem& stem, const CLocStaveParams& params) {
        return stem.CheckAndTrim(page, params, bowings) != 0;
    });
}

void LocRunPasses(CLocalizer& localizer, const CRecognitionPage& page)
{
    const bool hymnalFonts = (localizer.Settings().m_wFlags & kRecHymnal) != 0;
    try {
        const int staves = localizer.CountStaves();
        for (int k = 0; k < staves; ++k)
            localizer.StaveInUse(k).LocalizeStems(page, hymnalFonts);
    } catch (const CLocExc&) {
        // The later staves are left unlocalized; the passes go on.
    }
    SettleLocalizedStems(localizer, page);
    FinalStemCheck(localizer, page, (localizer.Settings().m_wFlags & kRecBowings) != 0);
}

void SettleLocalizedStems(CLocalizer& localizer, const CRecognitionPage& page)
{
    DropStemsWithoutHeads(localizer);
    SplitTwoChordStems(localizer, page);
    BalanceFlags(localizer);
    ResolveOverlappingStems(localizer, page);
    if (localizer.CountStaves() > 1)
        ResolveCrossStaveStems(localizer, page);
    localizer.CrossLinks().CountMinorityBeamLines(page);
}
