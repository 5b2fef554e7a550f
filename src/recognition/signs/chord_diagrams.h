#pragma once
// Guitar chord diagrams above the first staff of a system: the string
// lines found as a run of equally spaced vertical strokes, the fret lines
// across them, then the finger dots, the open or muted strings' marks and
// a barre; each grid read becomes a "guch" record of the stave selected in
// the score context, and its rectangle a region the later scans leave alone.

#include "recognition/pages/key_signatures/sign_records.h"
#include "recognition/signs/search_bands.h"
#include "store/srect.h"

#include <vector>

class CLocalizer;
class CRecognitionPage;
struct ScoreContext;

// What the chord-diagram steps of one system work on.
struct ChordDiagramScan {
    const CRecognitionPage& m_Page;
    CLocalizer& m_Localizer;
    ScoreContext* m_pContext; // the stave the diagrams go to selected
    int m_nCursor;
    const StaffRowSet& m_Rows; // the system's first staff, current in the table
    const SignWorkBuffers& m_Lists;
    int m_nStrings; // the strings a diagram has; 0 reads any number
};

// A line of a grid: rows (fret lines) or columns (string lines) from start
// up to end, exclusive.
struct GridLine {
    int start = 0;
    int end = 0;
    int Centre() const { return (start + end) >> 1; }
};

// The grid lines found in one direction hold at most this many.
inline constexpr int kMaxGridLines = 18;
// Byte 38 keeps the strings and the fret lines in a nibble each, and the
// record one mark word for each of at most 16 strings.
inline constexpr int kMaxRecordedLines = 15;

// Reads the diagrams above the staff of `scan.m_Rows`, whose bands `bands`
// are; list 6 receives the rectangle of each diagram written, and every
// rectangle of list 6 goes to the localizer's regions. Returns 1.
int ScanChordDiagrams(ChordDiagramScan& scan, const MeasureBands& bands);

// The typical distance between the centres of the stroke columns of
// `columns` (x, width, top, height items) from value index `start`; 0 when
// no distance recurs (fewer than 2 samples, or below 2 units). `spacing` is
// the staff's line spacing, `unit` the page's recognition unit.
int TypicalGap(const RectList& columns, int spacing, int start, int unit);

// Splits every stroke column of `columns` from its batch start where the
// projection `counts` (of the columns from x `x0`) jumps by more than a
// sixth of `spacing`, keeping at least max(spacing / 12, unit) columns a
// piece. Pieces that do not fit are dropped.
void SplitStrokeColumns(RectList& columns, std::span<const std::int16_t> counts, int x0, int spacing, int unit);

// Groups the stroke columns of list 0 into grids of the scan's strings and
// reads each inside `search`; returns 1.
int GroupStringLines(ChordDiagramScan& scan, const SRect& search, int spacing);

// Reads the grid `grid`, whose strings lie about `gap` apart, and writes
// its record: 1 or -1 (with or without a barre) when it did, 0 when the
// grid fails a check or the record cannot be made.
int ReadChordDiagram(ChordDiagramScan& scan, SRect grid, int gap);

// Evens out a run of grid lines: the commonest distance f between centres
// (samples clustered within `unit`, `hint` bounding the two-apart samples)
// removes a split first line and lines squeezed between two others, and
// puts a line back where two neighbours stand 2f apart.
void RegularizeLines(std::vector<GridLine>& lines, int hint, int unit);

// The extent of a barre above the top fret line: a horizontal stroke at
// least `gap` - gap / 8 long whose ends turn down, in the band `band`; 1
// with its left and right x, or -1.
int FindBarre(const CRecognitionPage& page, const SRect& band, int gap, int& left, int& right);

// The mark whose lowest ink row is `bottom`, around column `centre`: its
// outer and inner x (outer left, inner left, inner right, outer right) and
// y (outer top, inner top, inner bottom, outer bottom), the inner ones
// those of its hole or the centre when it has none. `reach` bounds how far
// from the centre and above the bottom the mark may lie. Returns 1; 0 when
// no ink lies at `bottom`.
int FindStringRing(const CRecognitionPage& page, int centre, int bottom, int reach, int top, int x[4], int y[4]);
