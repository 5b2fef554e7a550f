#pragma once
// COutsideNoteCollector: the whole notes on ledger lines that the sign
// candidates' ledger-note recogniser finds, gathered per stave into chords
// (stem records without a stem: heads close in x join one chord) while the
// sign pass runs, then checked, given their dots and inserted into the
// staves' stem stores in their right-to-left order (Flush), where the later passes
// treat them as any other chord.

#include "recognition/symbols/loc_stem.h"

#include <memory>
#include <vector>

class CLedgerNoteRecognizer;
class CLocalizer;
class CRecognitionPage;
struct StaffRecord;

// A chord finds at most this many dots right of its heads.
inline constexpr int kOutsideChordMaxDots = 3;
// A whole note's rims end within 0.6 spacings of its box (spacings; a box
// fitted a rim's width off reaches 0.4). The white between a fingering's 1
// and the filled head right of it, masked but for a sliver once its stem
// was read, was boxed as a whole note; on the page as scanned its right
// "rim" runs on a whole spacing across the filled head.
inline constexpr double kRimOverrun = 0.6;
// White narrower than this in the middle row is no hole but a speck in a
// line crossing there (spacings; the whole-head test's smallest hole).
inline constexpr double kSmallestHole = 0.24;

class COutsideNoteCollector
{
public:
    // One empty chord list per stave in use of `localizer` (none without
    // staves).
    COutsideNoteCollector(CLocalizer& localizer, CRecognitionPage& page);
    COutsideNoteCollector(const COutsideNoteCollector&) = delete;
    COutsideNoteCollector& operator=(const COutsideNoteCollector&) = delete;
    ~COutsideNoteCollector();

    // Takes the heads `recognizer` found for stave `stave` into the chord
    // whose centre lies within twice the first head's width, or a new one;
    // true when heads were taken. Throws CLocExc_BadNumStave for a stave
    // outside the collector's.
    bool Add(int stave, const CLedgerNoteRecognizer& recognizer);
    // Checks every chord, finds its dots and inserts it into its stave's
    // stem store, on the saved (unmasked) page; false when the collector
    // holds no lists.
    bool Flush();

    int StaveCount() const { return m_nStaves; }
    int ChordCount(int stave) const;
    const CLocStem& Chord(int stave, int i) const;

    // The ledger measure of a head of position `code` at `head` on stave
    // `stave`: 0 on the staff, else the ledger lines counted between the
    // head and the staff.
    int LedgerMeasure(int stave, int code, const LRect& head) const;
    // Removes the line head of each pair of heads one step apart and
    // aligned in x (the space head stays).
    static void RemoveDoubledHeads(CLocStem& chord);
    // Whether the hole of `head` lies inside that one head: in its middle
    // row, or where a line fills that row in the rows halfway between the
    // line and the box's top and bottom, the rims either side of the hole
    // end within kRimOverrun spacings of its box (true when no such row has
    // a hole across it).
    bool HoleInsideHead(int stave, const LRect& head) const;
    // The dots right of the chord's bounds (at most three).
    int CountDots(int stave, const CLocStem& chord) const;

private:
    // Row y of a head: ink at the middle column (no hole), a hole inside
    // the head (or white reaching the box's edge, or too narrow for a
    // hole), or a hole open into ink running on beyond the box.
    enum class RowHole { None, Inside, Open };
    RowHole HoleInRow(const StaffRecord& staff, const LRect& head, int y) const;

    CLocalizer& m_localizer;
    CRecognitionPage& m_page;
    int m_nStaves = 0;
    std::vector<std::vector<std::unique_ptr<CLocStem>>> m_Chords;
};
