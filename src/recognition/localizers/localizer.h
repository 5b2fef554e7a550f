#pragma once
// CLocalizer: the one object that collects what the symbol recognition of a
// page finds before it is written into the score: a store per stave with its
// parameters, the candidate lists, the page mask and a saved copy of the
// page. The recognition of a page makes one and passes it to the page
// drivers' Loc... functions (loc_interface.h) and to the passes, as every
// stage is passed its page: no page's candidates live in process-wide state.
//
// Invariant used by every pass: the staves in use are 0..k-1 without a gap.
// Everything of a page is freed by LocFree after the page.

#include "images/image_record.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/localizers/arpeggio_table.h"
#include "recognition/localizers/candidate_lists.h"
#include "recognition/localizers/cross_links.h"
#include "recognition/localizers/dynamics_lists.h"
#include "recognition/localizers/pedal_signs.h"
#include "recognition/localizers/line_symbols.h"
#include "recognition/localizers/stem_collector.h"
#include "recognition/symbols/loc_stave.h"
#include "recognition/symbols/page_mask.h"

#include <array>
#include <cstdint>
#include <memory>

inline constexpr int kLocMaxStaves = 64;

// Per stave: whether a further stave of its system follows, and whether one
// precedes; both 1 after a reset.
struct CLocStaveLinks {
    std::int32_t m_bNextInSystem = 1;
    std::int32_t m_bPrevInSystem = 1;
};

class CLocalizer
{
public:
    CLocalizer() { ResetStaves(); }
    CLocalizer(const CLocalizer&) = delete;
    CLocalizer& operator=(const CLocalizer&) = delete;

    // Stave store i of 0..63, allocated (and counted in m_nStaves) when the
    // slot is empty. Throws CLocExc_BadNumStave(i) outside the range and
    // CLocExc_NoMemory, leaving the slot empty, when it cannot be allocated.
    CLocStave& GetStave(int i);
    // The link flags of stave i; throws CLocExc_BadNumStave(i) outside 0..63.
    CLocStaveLinks& GetStaveLinkFlags(int i);
    // Stem `stem` of stave `stave`; throws CLocExc_BadNumStave for a stave
    // outside 0..63 or not allocated, CLocExc_BadNumStem for the stem.
    CLocStem& GetStem(int stave, int stem);
    // The staves in use: the leading allocated slots.
    int CountStaves() const;

    // Removes stem `stem` of `stave`: its cross-link entries first, then the
    // record. Throws CLocExc_BadNumStave for a stave not allocated.
    void RemoveStemFromStave(int stave, int stem);
    // Inserts a copy of `record` at stem + 1 of `stave` (the second chord of
    // a split stem) and moves the cross-link entries with it. 1, or 0 when
    // the stave could not take it.
    int InsertStemAfter(int stave, int stem, const CLocStem& record);
    // The first beam link whose box touches `rect` (closed intervals)
    // replaces it; false when none does.
    bool FindCrossLinkBox(LRect& rect) const;

    // Searches of the lists: the first item touching `rect` (closed
    // intervals) replaces it; false when none does.
    bool FindKnownRegion(LRect& rect) const; // region list B, items a sixth higher
    bool FindClefAt(LRect& rect) const;
    bool FindTimeSignatureAt(LRect& rect) const;
    bool FindRestOfKind5(LRect& rect) const;
    // The pedal lists, then the dynamics lists but fp: the first item
    // touching `rect` (closed intervals) replaces it; false when none does.
    bool FindSignOrDynamics(LRect& rect) const;

    // Exchanges the job's page image (the mask's) with the saved page;
    // nothing without a saved page.
    void SwapPageImage();
    // Frees everything of the page: the lists' items, the staves, the saved page.
    void Free();
    // A thin vertical stroke of stave `stave`, kept for the arpeggios.
    void AddArpeggioCandidate(int stave, const LRect& rect);

    std::int32_t m_nStaves = 0;
    std::array<std::unique_ptr<CLocStave>, kLocMaxStaves> m_pStave;
    CLocStemCollector m_StemCollector;
    // The page driver's work lists, lent to every stave (LocSetStaveBuffers).
    TransferBuffers m_TransferBuffers{};
    CLocRegionList m_RegionsA; // only masked on the page copy
    CLocRegionList m_RegionsB; // suppress later candidates and marks
    CLocRegionList m_RegionsC; // nothing adds to it
    CLocCrossLinkList m_CrossLinks{this};
    CLocClefList m_Clefs;
    CLocKeySignatureList m_KeySignatures;
    CLocTimeSignatureList m_TimeSignatures;
    CLocRestList m_Rests{this};
    CLocBarlineList m_Barlines;
    CLocArpeggioTable m_Arpeggios{this};
    CLocPedalWide m_PedalWide;
    CLocPedalCompact m_PedalCompact;
    CLocDynamicsLists m_Dynamics;
    CLocPageMask m_Mask;
    CLineSymbolSet m_LineSymbols; // ties, slurs, hairpins, voltas, tuplet brackets
    ImageRecordPtr m_pSavedPage;
    std::array<CLocStaveLinks, kLocMaxStaves> m_StaveLinks;
    // The run's settings, copied from the job when the page starts.
    RecognitionSettings m_Settings;

private:
    // Every stave deleted, both link flags 1, m_nStaves 0.
    void ResetStaves();
};
