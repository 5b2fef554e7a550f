#pragma once
// CCandidateScanner: the loose symbols of a page that the stem, clef, key
// and time scans do not take (rests, whole notes off the staff, arpeggio
// strokes, dynamics marks), cut out of the page and offered to their
// recognisers. The page is cut into horizontal bands (each staff, and the
// gaps above, between and below the staves); each band is split by its
// black-pixel projections into small candidates, touching candidates are
// merged, and every candidate goes to the recognisers in a fixed order; the
// first that accepts it consumes it. A pair pass then offers two nearby
// candidates that nobody took as one rectangle.
//
// A scanner lives for one call: construction, Run, destruction. Candidates
// are page pixels {left, top, right, bottom}, right and bottom exclusive; a
// consumed candidate keeps its rectangle with its left negated one below
// zero (-(left + 1)), so that a candidate at column 0 is marked too.
//
//   construction  work arrays, flags -1, page bounds, candidate list (1000)
//   Run           band walk (2N + 1 steps, ScanBand each) then Classify
//   Classify      recognisers made, single pass, [compaction, pair pass],
//                 recognisers deleted

#include "platform/rect.h"
#include "recognition/localizers/candidate_cells.h"
#include "store/srect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class CDynamicsRecognizer;
class CLedgerNoteRecognizer;
class CLocalizer;
class COutsideNoteCollector;
class CRecognitionPage;
class CRestRecognizer;
struct PageStaffTable;
struct StaffRecord;

// Which bands are scanned and which recognisers run.
inline constexpr std::uint32_t kScanStaffBands = 0x1;   // the band of each staff
inline constexpr std::uint32_t kScanGapBands = 0x2;     // above, between and below the staves
inline constexpr std::uint32_t kScanRests = 0x4;        // the rest recogniser
inline constexpr std::uint32_t kScanOutsideNotes = 0x8; // the outside-staff note recogniser
inline constexpr std::uint32_t kScanThinStrokes = 0x10; // the thin vertical stroke test (arpeggios)
inline constexpr std::uint32_t kScanSignPrototypes = 0x20; // cleared by the sign pass; nothing reads it
inline constexpr std::uint32_t kScanDynamics = 0x40;    // the dynamics recogniser
inline constexpr std::uint32_t kScanPairPass = 0x4000;  // compaction and the pair-merge pass
// What ClassifySignCandidates scans: the gaps, for dynamics, with the pair pass.
inline constexpr std::uint32_t kSignCandidateFlags = kScanGapBands | kScanDynamics | kScanPairPass;

// From 500 of the page's 1000 on, the progress counts as in its second half.
inline constexpr int kScanProgressHalf = 500;

// The candidate list starts with room for 1000 and grows by 200.
inline constexpr int kCandidateCapacity = 1000;
inline constexpr int kCandidateGrowth = 200;

// Allocates a work array of `values` 16-bit entries; null when it cannot.
// The scanner owns what it returns (freed with delete[]).
using ScannerAllocator = std::int16_t* (*)(std::size_t values);

class CCandidateScanner
{
public:
    // Over the page of `localizer`'s recognition with its staff table;
    // `notes` (may be null) gathers the heads of the outside-staff note
    // recogniser into chords. Throws CLocLostLocalizerAllocateError when the page-width
    // column profile cannot be allocated. `allocate` stands in for the heap.
    CCandidateScanner(const CRecognitionPage& page, const PageStaffTable& table, CLocalizer& localizer,
                      COutsideNoteCollector* notes, ScannerAllocator allocate = nullptr);
    virtual ~CCandidateScanner();
    CCandidateScanner(const CCandidateScanner&) = delete;
    CCandidateScanner& operator=(const CCandidateScanner&) = delete;

    std::uint32_t m_dwFlags = 0xFFFFFFFFu;

    // The band walk, then Classify. Returns 0.
    int Run();

    // Offers `rect` (in and out: a recogniser may enlarge it) to the active
    // recognisers in their order; true when one took it. Virtual so that a
    // test sees what is offered.
    virtual bool ClassifySymbolCandidate(LRect& rect);

    // The candidates, consumed ones with a negative left.
    std::span<const SRect> Candidates() const { return {m_Candidates.data(), m_Candidates.size()}; }
    static bool IsActive(const SRect& c) { return c.left >= 0; }
    // A candidate's rectangle, consumed or not (its left restored).
    static LRect Extent(const SRect& c) { return {c.left < 0 ? -c.left - 1 : c.left, c.top, c.right, c.bottom}; }

    // The steps, for the tests.
    void ScanBand(const LRect& band, int window);
    void AddCandidate(const SRect& rect, bool merge);
    void Classify();
    // The staff nearest the vertical middle of `rect`; 0 for an empty table.
    int NearestStaff(const LRect& rect) const;
    // The staff on the far side of the gap between staff `staff` and
    // `rect`'s middle (the one above when the middle lies over the staff's
    // top line, below when under its bottom line); -1 when the middle lies
    // within the staff, no staff lies there, or `rect` reaches into either
    // staff.
    int StaffAcrossGap(const LRect& rect, int staff) const;
    // The largest sizes the work arrays reached, in 16-bit entries.
    std::size_t PeakWorkValues() const;

protected:
    // Hands the heads `recognizer` found on staff `staff` to the collector;
    // may throw a CLocExc, which loses those heads only. Virtual so that a
    // test sees the heads.
    virtual void TakeOutsideNotes(int staff, const CLedgerNoteRecognizer& recognizer);
    // The rest recogniser's answer for `rect` on staff `staff` (1 when it is
    // a rest). Virtual so that a test can answer for it.
    virtual int RecognizeRestAt(LRect& rect, int staff, int& restClass, int& score);
    // Adds a recognised rest of class `restClass` to the localizer's rest
    // list; may throw a CLocExc, which loses that rest only. Virtual so that
    // a test can make it fail.
    virtual void AddRest(int staff, const LRect& rect, int restClass);

private:
    // One owned work array of 16-bit entries and its capacity.
    struct WorkArray {
        std::unique_ptr<std::int16_t[]> values;
        int capacity = 0;
    };

    void ScanStep(int step, int staves);
    // Makes `work` hold at least `values` entries (reallocating to exactly
    // that when it is not smaller than the capacity); throws
    // CLocLostLocalizerAllocateError when it cannot.
    std::int16_t* Reserve(WorkArray& work, int values);

    // Cuts `strip` (one of m_Strips) by its rows, read from m_StripUpTo
    // between its edges' indices in m_StripEdges (of `edges` entries).
    void SplitStripRows(const LRect& strip, std::size_t leftEdge, std::size_t rightEdge, std::size_t edges);
    void SplitColumns(const LRect& rect);
    void SplitRows(const LRect& rect);

    void ClassifyEach();
    void CompactCandidates();
    void MergePairs(int limit);
    void Consume(int i);
    // Consumes every active candidate wholly inside `rect`.
    void ConsumeInside(const LRect& rect);

    bool OfferToRests(LRect& rect, int staff);
    bool OfferToOutsideNotes(LRect& rect, int staff);
    bool OfferAsThinStroke(LRect& rect, int staff);
    // Whether the candidate is an arpeggio's wavy line (with thin strokes
    // scanned): a short one reads as a quarter rest too, and is no rest.
    // `stroke` receives the stroke's own box within the candidate.
    bool IsArpeggioStroke(const LRect& rect, int staff, LRect& stroke);
    bool OfferToDynamics(LRect& rect, int staff);
    // The active candidate just above `rect` that a flag of a rest may have
    // lost; -1 when none.
    int FindHookAbove(const LRect& rect) const;
    // Whether `rect` ends within a quarter spacing left of the heads of a
    // chord of `staff`, level with them: an accidental fused to the heads.
    bool EndsAtChordHeads(const LRect& rect, int staff) const;

    const CRecognitionPage& m_page;
    const PageStaffTable& m_table;
    CLocalizer& m_localizer;
    COutsideNoteCollector* m_pNotes;
    ScannerAllocator m_allocate;

    WorkArray m_ColumnProfile; // one entry per page column
    WorkArray m_StripRows;
    WorkArray m_ColumnRuns;
    WorkArray m_RowRuns;
    std::size_t m_nPeakValues = 0;
    // A band's strips (left, right), their edges ascending, and each band
    // row's black pixels from the first edge up to every edge.
    std::vector<std::pair<int, int>> m_Strips;
    std::vector<int> m_StripEdges;
    std::vector<int> m_StripUpTo;

    std::vector<SRect> m_Candidates;
    // The candidates by the page cells they cover, for AddCandidate's
    // merging; it holds until Classify grows and drops candidates.
    CCandidateCells m_Cells;
    bool m_bCellsHold = false;
    LRect m_rcPage{};

    std::unique_ptr<CRestRecognizer> m_pRests;
    std::unique_ptr<CLedgerNoteRecognizer> m_pOutsideNotes;
    std::unique_ptr<CDynamicsRecognizer> m_pDynamics;
};

// The first scan of a page, before the staves' own sign scans: the gaps
// between and around the staves, for dynamics marks (flags
// kSignCandidateFlags).
void ClassifySignCandidates(const CRecognitionPage& page, const PageStaffTable& table, CLocalizer& localizer);

// The sign pass, once the recognised stems are masked: every band of the
// page scanned with every recogniser but the dynamics; the rests go to the
// localizer's rest list, the arpeggio strokes to its arpeggio table, the
// whole notes off the staff to the stave stores.
void LocScanSigns(CLocalizer& localizer, CRecognitionPage& page, const PageStaffTable& table);
