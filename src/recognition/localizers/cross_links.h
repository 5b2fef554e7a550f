#pragma once
// The cross-link table: one record per beam of the page with the stems it
// joins (stave, stem, end), also across the staves of one system.
//
// Invariants: a (stave, stem) pair occurs at most once in a link (every
// operation that adds entries tests this, except AddEntry itself); at most
// 32 entries; the table's links run by ascending x0. Link indices are
// positions and shift when an earlier link is deleted.

#include "recognition/localizers/loc_list.h"
#include "recognition/symbols/loc_beam.h"

#include <array>
#include <cstdint>
#include <vector>

class CLocalizer;
class CLocStaveParams;
class CLocStem;
class CRecognitionPage;

inline constexpr int kCrossLinkEntries = 32;

// One stem joined by a beam: its page-wide stave, its index in the stave's
// store and the end (0 top, 1 bottom) the beam is attached to.
struct CrossLinkEntry {
    std::int32_t m_nStave = -1;
    std::int32_t m_nStem = -1;
    std::int32_t m_nEnd = 0;

    bool operator==(const CrossLinkEntry&) const = default;
};

// A beam (its line, thickness in m_nStep, line count and slope) and its stems.
struct CLocCrossLink : CLocBeam {
    std::int32_t m_nStems = 0;
    std::int32_t m_nStemsBefore = 0; // entries before CollectStems
    std::array<CrossLinkEntry, kCrossLinkEntries> m_aEntries{};
    std::int32_t m_bNextInSystem = 1; // of the stave that created the link
    std::int32_t m_bPrevInSystem = 1;

    // No entries, every slot (-1, -1, 0), both flags 1; the beam untouched.
    void ResetLinks();
    // Entry i of 0..m_nStems-1; else throws CLocExc_BadNumStem(i).
    const CrossLinkEntry& GetEntry(int i) const;
    void SetEntry(int i, const CrossLinkEntry& entry);
    // Appends unless full or refused by the system-position rule: a link
    // made on the last stave of its system keeps that stave's stems only, a
    // link made on a middle stave takes every stave. 1 appended, 0 refused.
    int AddEntry(int stave, int stem, int end);
    int HasEntry(int stave, int stem, int end) const;
    // Whether an entry names (stave, stem), whatever its end.
    bool HoldsStem(int stave, int stem) const;
    // Removes entry i (else throws CLocExc_BadNumStem(i)); the freed last
    // slot gets stave and stem -1, its end kept.
    void RemoveEntry(int i);
    // Ascending stave, within a stave descending stem index.
    void SortEntries();
    // AddEntry of each of `other`'s entries whose (stave, stem) is not here.
    void MergeEntries(const CLocCrossLink& other);
    // Whether MergeEntries(other) would leave every stem of `other` here:
    // the system-position rule refuses none of them.
    bool TakesEveryStemOf(const CLocCrossLink& other) const;
    // The stave with the most entries (the earliest on a tie), `end` 1 when
    // at most as many entries use end 0 as another end, else 0; returns the
    // end. Throws CLocExc_NoStemsInBeam without entries.
    int GetMajority(int& stave, int& end) const;
    // Whether this beam meets the stem `stem` (its rectangle) within `tol`
    // columns of its ends, and at which end (`end`, set whenever the end
    // rule decided it). Reads the page's runs through transfer buffer 4.
    int MeetsStem(const CRecognitionPage& page, const LRect& stem, int tol, int& end,
                  const CLocStaveParams& params) const;
};

class CLocCrossLinkList : public CLocList
{
public:
    explicit CLocCrossLinkList(CLocalizer* localizer) : m_pLocalizer(localizer) {}

    // The page the links are built on; Sort does nothing without one.
    void SetPage(const CRecognitionPage* page) { m_pPage = page; }

    int GetLinkCount() const { return static_cast<int>(m_aLinks.size()); }
    // Link i; the table keeps ownership.
    CLocCrossLink& GetLink(int i) { return m_aLinks.at(static_cast<std::size_t>(i)); }
    const CLocCrossLink& GetLink(int i) const { return m_aLinks.at(static_cast<std::size_t>(i)); }
    // The accessors answer -1 for an index outside the table.
    int GetStemCount(int i) const;
    int GetMajorityStave(int i, int& end) const;
    int GetStart(int i, SPoint& point) const;
    int GetEnd(int i, SPoint& point) const;
    // The parameters of the stave of link i's first entry, or of stave 0
    // when the link has none.
    const CLocStaveParams& GetLinkParams(int i) const;
    // Moves link i to its place in x0 order.
    void Reposition(int i);
    // A new link of `beam` with the one entry (stave, stem, end), in order.
    void AddLink(const CLocBeam& beam, int stave, int stem, int end);
    // Stem `stem` of `stave` is being removed: its entries go (a link left
    // empty is deleted) and the later stems of the stave move down one.
    void RemoveCrossLink(int stave, int stem);
    // A stem was inserted at `index` (split 0) or stem `index` was split
    // into index and index + 1 (split 1): later stems move up one, and the
    // entry of `index` too when inserted, or when split at its bottom end.
    void ShiftStemNumbers(int stave, int index, int split);
    // Whether every entry of `stave` names a stem below `count`: no link
    // names a stem the stave no longer holds.
    bool NamesStemsBelow(int stave, int count) const;
    // The first link whose box (start to end point) touches `rect`, closed
    // intervals; -1 when none.
    int FindTouchingLink(const LRect& rect) const;

    // Counts the further beam lines of the stems that meet their beam with
    // the other end than the link's majority, and on a kneed beam (whose
    // lowest line was kept) of every stem beamed at its top
    // (cross_link_build.cpp).
    void CountMinorityBeamLines(const CRecognitionPage& page);

    // CLocList slots.
    void RemoveAll() override { m_aLinks.clear(); }
    // Builds the links from the stems' beam slots on the page set by SetPage.
    void Sort() override;
    // Writes every link's chords with its beam; links of fewer than two
    // stems with beam lines are dropped (cross_link_output.cpp).
    void WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score) override;
    // Whitens each beam between neighbouring stems, a third of the beam
    // thickness beyond its lines.
    void MarkOnMask(CLocPageMask& mask) const override;

    // The steps of the linking pass, in Sort's order.
    void AddStemBeams(CLocStem& stem, const CLocStaveParams& params, int stave, int index);
    void CollectStems();
    void MergeCollinear();
    int IsPartOf(const CLocCrossLink& a, const CLocCrossLink& b) const;
    void TrimToStems();
    void PruneLinks();
    int AbsorbSharing(CLocCrossLink& a, CLocCrossLink& b, int& keepB);
    void ExtendToStems(CLocCrossLink& link);
    void UnifyBeamThickness();
    void RefreshStemBeams();
    void SetStemBeamEnds();

private:
    void DeleteLink(int i) { m_aLinks.erase(m_aLinks.begin() + i); }
    CLocStem& StemOf(const CrossLinkEntry& entry) const;
    const CLocStaveParams& ParamsOf(int stave) const;

    CLocalizer* m_pLocalizer;
    const CRecognitionPage* m_pPage = nullptr;
    std::vector<CLocCrossLink> m_aLinks;
};
