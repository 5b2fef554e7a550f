#pragma once
// CLocStemCollector: the vertical strokes of one stave that may be stems,
// found in the three bands of each stretch between barlines, merged and kept
// in descending order of left (the rightmost first) until the stave's store
// turns them into stem records. Strokes are traced on the page's column
// runs; the collector's working arrays grow to the widest page and
// stretch it meets and are kept for the next.

#include "recognition/pages/page/staff_table.h"
#include "store/srect.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CLocRegionList;
class CLocalizer;
class CRecognitionPage;

inline constexpr int kStemCollectorRects = 1000;

// The staff records around the stave whose strokes are collected; null
// where there is none.
struct StemCollectorStaves {
    const StaffRecord* above = nullptr;
    const StaffRecord* staff = nullptr;
    const StaffRecord* below = nullptr;
};

class CLocStemCollector
{
public:
    // Another stave drops the stored rectangles; the same one keeps them.
    void SetStave(int stave);
    // Scans the band above, around and below the staff (in that order) of
    // one stretch for strokes, with `columnCounts` and `widthCounts` (each at
    // least a band's width) as projections. Returns 1.
    int Collect(const CRecognitionPage& page, const CLocRegionList& regions,
                const StemCollectorStaves& staves, std::span<std::int16_t> columnCounts,
                std::span<std::int16_t> widthCounts, const SRect& above, const SRect& staff,
                const SRect& below);
    // The localizer whose recognised signs and dynamics marks also clip
    // the candidates (after region list B); null: none.
    void SetSignSearch(const CLocalizer* localizer) { m_pSigns = localizer; }
    // Removes every rectangle lying inside its neighbour in the order.
    // Returns 1.
    int RemoveContained();
    // No rectangles, no stave, working fields 0.
    void Reset();

    int Stave() const { return m_nStave; }
    int Count() const { return m_nRects; }
    const SRect& Rect(int i) const { return m_aRects[static_cast<std::size_t>(i)]; }

    // The measures of a stroke taken from a staff: an edge rises by 0.4 of
    // its line spacing, gaps up to 0.3 of it are bridged, a stroke is
    // narrower than 1.3 staff-line thicknesses (at least 6).
    static int EdgeRise(const StaffRecord& staff);
    static int GapMax(const StaffRecord& staff);
    static int MaxWidth(const StaffRecord& staff);
    // Adds `rect` in order, merged into an entry it matches; 0 when full.
    int AddCandidate(const SRect& rect);

private:
    struct Trace {
        int top = 0;
        int bottom = 0;
        bool gap = false; // a white gap longer than the bridge, not a stroke
    };

    // The last stroke traced in a column, for the Collect call and the gap
    // bridge it was traced in: a trace from any row inside it is the same.
    struct KeptTrace {
        int top = 0;
        int bottom = 0;
        int gapMax = 0;
        std::uint32_t call = 0;
    };

    // The black pixels per column of the three bands of a Collect call,
    // each band's counts and largest count; a band outside the page is
    // not projected. Bands over the same columns are read in one walk
    // over the column records.
    static constexpr int kBands = 3;
    void ProjectBands(const std::array<SRect, kBands>& bands);
    int ScanRegion(const SRect& band, int k);
    int ColumnEdge(std::span<const std::int16_t> counts, int n) const;
    // The record of column x: the stretch's when x lies in it, else looked up.
    const std::int16_t* StretchColumnRecord(int x) const;
    Trace TraceColumn(int x, int y) const;
    bool ExtendStroke(SRect& s) const;
    bool MeasureWidth(SRect& s) const;
    bool BelongsToStaff(const SRect& s) const;
    bool ClipToRegions(SRect& t) const;
    bool TouchesInkOf(const SRect& t, const LRect& mark) const;
    bool MergeInto(int j, const SRect& t);
    void InsertAt(int i, const SRect& t);
    void MoveToPlace(int i);

    const CRecognitionPage* m_pPage = nullptr;
    const CLocRegionList* m_pRegions = nullptr;
    const CLocalizer* m_pSigns = nullptr;
    std::int16_t m_nStave = 0;
    std::int16_t m_nEdgeSpan = 1;
    std::int16_t m_nEdgeRise = 0;
    std::int16_t m_nGapMax = 0;
    std::int16_t m_nSpread = 2;
    std::int16_t m_nMaxWidth = 0;
    std::int32_t m_nLineSpacing = 0;
    std::span<std::int16_t> m_ColumnCounts;
    std::span<std::int16_t> m_WidthCounts;
    StemCollectorStaves m_Staves;
    SRect m_StaffBand{};
    std::int16_t m_nRects = 0;
    std::array<SRect, kStemCollectorRects> m_aRects{};
    // Per column of the page; a trace counts only in the call it was made in.
    mutable std::vector<KeptTrace> m_KeptTraces;
    std::array<std::vector<std::int16_t>, kBands> m_BandCounts;
    std::array<int, kBands> m_BandMax{};
    std::array<bool, kBands> m_BandProjected{};
    // The column records of the call's stretch, found as its bands were
    // projected: the traces read them without a lookup. Empty when the
    // bands' columns differ.
    std::vector<const std::int16_t*> m_ColumnRecords;
    int m_nRecordsLeft = 0;
    std::uint32_t m_nCall = 0;
};
