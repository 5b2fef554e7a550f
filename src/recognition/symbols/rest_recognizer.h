#pragma once
// CRestRecognizer: whether a symbol candidate on a staff is a rest, and of
// which kind. A solid block at a staff line is a whole or half rest; any
// other candidate is fitted to its ink and tried as an eighth, a 16th and a
// 32nd rest (a slanted stem with one, two or three flag heads) and then as
// a quarter rest, each by the mean rating of a fixed set of features; one
// taller than the staff is tried as a 64th rest (four flag heads).
//
// Rectangles are (left, top, right, bottom) in page pixels, right and
// bottom exclusive. sp is the staff's line spacing, S its height.

#include "platform/rect.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/box_memo.h"
#include "recognition/symbols/run_reads.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Rest classes.
inline constexpr int kRestWhole = 2;
inline constexpr int kRestHalf = 3;
inline constexpr int kRestQuarter = 4;
inline constexpr int kRestEighth = 5;
inline constexpr int kRest16th = 6;
inline constexpr int kRest32nd = 7;
inline constexpr int kRest64th = 8;

// The rating of one feature: 1 - |v - c| when lo < v < hi, else 0.
struct RestFeature {
    double lo;
    double hi;
    double c;
};
double RateRestFeature(double v, const RestFeature& feature);

// The three measures of a flag head: height / sp, width / sp and fill; all
// 0 for a refused head.
struct FlagHead {
    LRect box{};
    double height = 0.0;
    double width = 0.0;
    double fill = 0.0;
};

class CRestRecognizer
{
public:
    // `work` holds the row and column projections: as long as the page's
    // larger side.
    CRestRecognizer(const CRecognitionPage& page, const PageStaffTable& staves, std::span<std::int16_t> work);

    // 1 when the candidate `rect` of staff `staff` is a rest: its class
    // goes to `restClass` and, for classes 4 to 8, trunc(100 x score) to
    // `score` and the fitted rectangle to `rect`. 0 otherwise, with `rect`
    // as it was and the class 0.
    int RecognizeRest(LRect& rect, int staff, int& restClass, int& score);

    // The flagged tests, each on the bound candidate's fitted rectangle:
    // true when they accept, the rectangle then trimmed; `score` gets
    // trunc(100 x score) whenever the test reaches its scoring.
    bool TestEighthRest(LRect& rect, int& score);
    bool Test16thRest(LRect& rect, int& score);
    bool Test32ndRest(LRect& rect, int& score);
    bool Test64thRest(LRect& rect, int& score);
    bool TestQuarterRest(LRect& rect, int& score);
    // Whether the last accepted quarter rest, at its fitted `rect`, holds
    // a straight stroke as a quarter rest's diagonal does: an arpeggio's
    // short wavy line, which the quarter test also takes, holds none.
    bool HasQuarterStroke(const LRect& rect) const;

private:
    // A rest of flag heads stacked over its stem (32nd, 64th): its height
    // unit in spacings, its stem's largest gap under the lowest head in
    // spacings, its threshold, and its feature table (a head's three
    // features for each head).
    struct StackedFlagRest {
        double heightUnit;
        double stemGap;
        double accept;
        std::span<const RestFeature> features;
    };
    // The most heads a stacked rest has: the 64th rest's four.
    static constexpr int kMostFlagHeads = 4;
    bool TestStackedFlagRest(LRect& rect, int& score, const StackedFlagRest& kind);
    bool BindRestStaff(int staff, const LRect& rect);
    StaffBreakpoint LinesAt(int x) const;

    // Fitting.
    void FitRestRows(LRect& rect, int fromColumn, int toColumn) const;
    // The columns of the ink of rows [fromRow, toRow) around the middle
    // of `rect`, out to the first white column on each side; empty when
    // the middle column is white there.
    LRect ExtendAcrossBand(const LRect& rect, int fromRow, int toRow) const;
    void FitRestToInk(LRect& rect) const;
    void TrimLineRows(LRect& rect) const;
    // Cuts `rect` at a staff line across which no ink of its goes on, to
    // its taller side; true when it did.
    bool CutAtUnjoinedLine(LRect& rect) const;
    bool IsBandCovered(int x, const LRect& rect) const;

    bool RecognizeWholeOrHalfRest(LRect& rect);

    // Shared features.
    double Aspect(const LRect& rect) const;
    double FullColumnFeature(const LRect& rect);
    double FullRowFeature(const LRect& rect);
    bool IsProfileJumpy(const LRect& rect);

    // Quarter rest.
    double ScoreQuarter(const LRect& rect, bool& refused);
    void MeasureQuarterShape(const LRect& rect, double out[6]);
    void MeasureColumnPeak(const LRect& rect, double& column, double& peak);
    double MeasureStraightRun(const LRect& rect) const;
    // The run of row `y` cut back to `rect` where it goes on beyond it
    // only along a staff line's edge.
    PageRun WithoutLineEdge(PageRun run, int y, const LRect& rect) const;
    // The quarter test on one rectangle.
    bool TestQuarterRestIn(LRect& rect, int& score);
    // `rect` fitted to the ink joined to its middle column's, where it
    // lies off the staff and that leaves out ink on both sides; false (and
    // `rect` kept) otherwise.
    bool FitJoinedInkOffStaff(LRect& rect) const;
    // Whether row `y` is a staff line's edge beside `rect`: inked just
    // outside it, next to a line's row.
    bool IsLineEdgeRow(int y, const LRect& rect) const;
    // The signed row offset from `y` to the nearest staff line row (within
    // a line's edge rows) that runs from `left` to `right` or further; 0
    // if none.
    int LineRowBeside(int y, int left, int right) const;

    // Flagged rests.
    void TrimRestBottom(LRect& rect);
    // The rows between the lowest head and the traced stem's top, the rows
    // of a staff line crossing there left out.
    int StemGapPastLines(const LRect& rect) const;
    FlagHead FindUpperHead(const LRect& rect, bool ofThree);
    // The head of a 16th (member 2), 32nd (member 3) or 64th rest
    // (member 4) `spacings` below the top, under the head `above`; the
    // heads between the upper and the lowest are searched as the 32nd
    // rest's middle head is.
    FlagHead FindLowerHead(const LRect& rect, const FlagHead& above, int spacings, int member);
    FlagHead FindEighthHead(const LRect& rect);
    int ProjectedHeadLeft(const LRect& band);
    // The head's right edge from its left column over the band's rows;
    // past a spacing, taken from the run through the next column (up to
    // `tries` columns).
    int HeadRightEdge(int left, const LRect& band, int limit, int tries) const;
    // The end of the ink run `run` of row `y`, carried over white specks
    // one pixel wide, not past `limit`.
    int RunEndPastSpecks(const PageRun& run, int y, int limit) const;
    FlagHead MeasureHead(const LRect& box);
    void TraceRestStem(const LRect& rect);

    // Pixel reads.
    int RowCount(int y, int from, int to) const;
    bool Black(int x, int y) const;
    // Row (column) projection of `rect` into the work array; false when
    // the rectangle lies off the page or the work array is too short.
    bool ProjectRows(const LRect& rect);
    bool ProjectColumns(const LRect& rect);

    const CRecognitionPage& m_page;
    PageRunIndex m_runs;
    const PageStaffTable& m_staves;
    std::span<std::int16_t> m_work;

    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nLineThickness = 0; // thickness value / 5
    int m_nStaffHeight = 0;   // S
    int m_nSpacing = 0;       // sp
    StaffRecord m_staff{};
    LRect m_rcGiven{};

    LRect m_rcStem{};
    FlagHead m_Lowest;
    FlagHead m_Middle;
    FlagHead m_Upper;
    double m_dStemLength = 0.0;
    double m_dStemWidth = 0.0;

    bool m_bBelowLine = false;
    bool m_bAboveLine = false;

    // The flagged rests tried on a fitted box, in their order: the first
    // class found (0 for none), its box and score. The flagged tests must
    // stay functions of the fitted box and the staff alone (not of the
    // given box, as the quarter test's second chance is): their findings
    // are kept in m_FlaggedTries under those.
    struct SFlaggedTry {
        LRect rect;
        int restClass;
        int score;
    };
    SFlaggedTry TestFlaggedRests(const LRect& fitted);
    CBoxMemo<SFlaggedTry> m_FlaggedTries;
    // The fit after its first pass to the ink: fitted to the ink again,
    // line rows trimmed, cut at an unjoined line and fitted again. The
    // fitting must stay a function of the box and the staff alone: what it
    // made of a box is kept in m_FinishedFits under those.
    void FinishFit(LRect& fitted) const;
    CBoxMemo<LRect> m_FinishedFits;
};
