#pragma once
// CLocalizer: the one object that collects what the symbol recognition of a
// page finds before it is written into the score: a store per stave with its
// parameters, the candidate lists, the page mask and a saved copy of the
// page. The recognition of a page makes one and passes it to the page
// drivers' Loc... functions (loc_interface.h) and to the passes, as every
// stage is passed its page: no page's candidates live in process-wide state.
// Its state is its own: the passes reach it through the operations below,
// a list by the accessor named for it.
//
// Invariants, which every pass relies on:
// - the staves in use are 0..k-1 without a gap (CountStaves() is k); the
//   passes walk those, never AttemptedStaves(), which also counts a slot
//   that could not be allocated;
// - the cross-link table names no removed stem: every stem removal goes
//   through RemoveStemFromStave (asserted in debug builds);
// - everything of a page is freed by Free (LocFree) after the page.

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

    // ---- The stave stores ------------------------------------------------

    // Stave store i of 0..63, allocated (and counted in AttemptedStaves())
    // when the slot is empty. Throws CLocExc_BadNumStave(i) outside the
    // range and CLocExc_NoMemory, leaving the slot empty, when it cannot be
    // allocated.
    CLocStave& GetStave(int i);
    // Stave store i, which the caller guarantees is allocated (a stave in
    // use, i < CountStaves(), or one AllocatedStave(i) found).
    CLocStave& StaveInUse(int i);
    const CLocStave& StaveInUse(int i) const;
    // Stave store i, or null when i is outside 0..63 or the slot is empty.
    CLocStave* AllocatedStave(int i);
    const CLocStave* AllocatedStave(int i) const;
    // The link flags of stave i; throws CLocExc_BadNumStave(i) outside 0..63.
    CLocStaveLinks& GetStaveLinkFlags(int i);
    // Stem `stem` of stave `stave`; throws CLocExc_BadNumStave for a stave
    // outside 0..63 or not allocated, CLocExc_BadNumStem for the stem.
    CLocStem& GetStem(int stave, int stem);
    // The staves in use: the leading allocated slots.
    int CountStaves() const;
    // The slots GetStave has tried to allocate, one that could not be
    // allocated included; never fewer than CountStaves().
    int AttemptedStaves() const { return m_nStaves; }

    // Removes stem `stem` of `stave`: its cross-link entries first, then the
    // record. Throws CLocExc_BadNumStave for a stave not allocated.
    void RemoveStemFromStave(int stave, int stem);
    // Inserts a copy of `record` at stem + 1 of `stave` (the second chord of
    // a split stem) and moves the cross-link entries with it. 1, or 0 when
    // the stave could not take it.
    int InsertStemAfter(int stave, int stem, const CLocStem& record);

    // ---- What the page's sign recognition hands over ----------------------

    // The run's settings, taken from the job as the page starts.
    void SetSettings(const RecognitionSettings& settings) { m_Settings = settings; }
    const RecognitionSettings& Settings() const { return m_Settings; }
    // The page driver's work lists, lent to every stave as its transfer
    // buffers; they must outlive the page's passes.
    void LendTransferBuffers(const TransferBuffers& buffers) { m_TransferBuffers = buffers; }
    const TransferBuffers& LentBuffers() const { return m_TransferBuffers; }
    // A barline of `stave`, only masked.
    void AddBarline(int stave, const LRect& rect) { m_Barlines.Add(stave, rect); }
    // Region list A: rectangles only masked on the page copy.
    void AddMaskedRegion(int stave, const LRect& rect) { m_RegionsA.AddRegion(stave, rect); }
    // Region list B: rectangles that suppress later candidates and marks.
    void AddKnownRegion(int value, const LRect& rect) { m_RegionsB.AddKnownRegion(value, rect); }
    const CLocRegionList& KnownRegions() const { return m_RegionsB; }

    // ---- The lists the passes fill and write --------------------------------

    // The stem candidates of the stave being collected.
    CLocStemCollector& StemCollector() { return m_StemCollector; }
    // The beams with their stems, also across the staves of a system.
    CLocCrossLinkList& CrossLinks() { return m_CrossLinks; }
    const CLocCrossLinkList& CrossLinks() const { return m_CrossLinks; }
    CLocClefList& Clefs() { return m_Clefs; }
    const CLocClefList& Clefs() const { return m_Clefs; }
    CLocKeySignatureList& KeySignatures() { return m_KeySignatures; }
    const CLocKeySignatureList& KeySignatures() const { return m_KeySignatures; }
    CLocTimeSignatureList& TimeSignatures() { return m_TimeSignatures; }
    const CLocTimeSignatureList& TimeSignatures() const { return m_TimeSignatures; }
    CLocRestList& Rests() { return m_Rests; }
    const CLocRestList& Rests() const { return m_Rests; }
    CLocArpeggioTable& Arpeggios() { return m_Arpeggios; }
    const CLocArpeggioTable& Arpeggios() const { return m_Arpeggios; }
    CLocPedalWide& PedalWide() { return m_PedalWide; }
    const CLocPedalWide& PedalWide() const { return m_PedalWide; }
    CLocPedalCompact& PedalCompact() { return m_PedalCompact; }
    const CLocPedalCompact& PedalCompact() const { return m_PedalCompact; }
    CLocDynamicsLists& Dynamics() { return m_Dynamics; }
    const CLocDynamicsLists& Dynamics() const { return m_Dynamics; }
    // Ties, slurs, hairpins, voltas, tuplet brackets.
    CLineSymbolSet& LineSymbols() { return m_LineSymbols; }
    const CLineSymbolSet& LineSymbols() const { return m_LineSymbols; }
    // A thin vertical stroke of stave `stave`, kept for the arpeggios.
    void AddArpeggioCandidate(int stave, const LRect& rect);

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

    // ---- The mask and the page as it was ---------------------------------

    // The job's page with what is recognised blanked.
    CLocPageMask& Mask() { return m_Mask; }
    const CLocPageMask& Mask() const { return m_Mask; }
    // Marks on the mask the three region lists, the beams of the cross-link
    // table, the clefs, key and time signatures, barlines and rests.
    void MarkListsOnMask();
    // Keeps a copy of the mask's page as it is now, before anything is
    // blanked on it; the caller has made the mask first (Mask().Init).
    void SavePageCopy() { m_pSavedPage = m_Mask.CopyPage(); }
    // Whether a copy of the page is kept, and the copy (null without one):
    // the unmasked page, or the masked one while SwapPageImage has put the
    // copy in the job.
    bool HasSavedPage() const { return m_pSavedPage != nullptr; }
    const ImageRecord* SavedPage() const { return m_pSavedPage.get(); }
    // Exchanges the job's page image (the mask's) with the saved page;
    // nothing without a saved page.
    void SwapPageImage();

    // Frees everything of the page: the lists' items, the staves, the saved
    // page, the run sets the mask kept.
    void Free();

private:
    // Every stave deleted, both link flags 1, m_nStaves 0.
    void ResetStaves();

    // Slots GetStave has tried to allocate (see AttemptedStaves).
    std::int32_t m_nStaves = 0;
    std::array<std::unique_ptr<CLocStave>, kLocMaxStaves> m_pStave;
    std::array<CLocStaveLinks, kLocMaxStaves> m_StaveLinks;
    CLocStemCollector m_StemCollector;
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
    CLineSymbolSet m_LineSymbols;
    ImageRecordPtr m_pSavedPage;
    RecognitionSettings m_Settings;
};
