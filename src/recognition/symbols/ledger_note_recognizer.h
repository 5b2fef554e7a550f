#pragma once
// CLedgerNoteRecognizer: stemless hollow note heads (whole notes) in a
// symbol candidate, on the staff or on ledger lines up to five lines away,
// which the stem-based search cannot see. The candidate is cut into slices
// a head high; each slice is fitted to a head and tested, and beside each
// head found the heads a second above and below it are looked for.
//
// Rectangles are (left, top, right, bottom) in page pixels, right and
// bottom exclusive; sp is the staff's line spacing. A staff position code
// is 128 at the bottom line and one more per half space upward.

#include "platform/rect.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/box_memo.h"
#include "recognition/symbols/run_reads.h"

#include <array>
#include <cstdint>
#include <span>

class CLocStaveParams;
class CRecognitionPage;

// The position codes of the staff's bottom and top lines.
inline constexpr int kNoteBottomLineCode = 128;
inline constexpr int kNoteTopLineCode = 136;

// The found list holds at most this many heads a candidate.
inline constexpr int kMaxFoundHeads = 10;

struct WholeHead {
    LRect box{};
    int code = 0;
};

class CLedgerNoteRecognizer
{
public:
    // `work` holds the projections: as long as the page's larger side.
    CLedgerNoteRecognizer(const CRecognitionPage& page, const PageStaffTable& staves,
                          std::span<std::int16_t> work);

    // True when at least one head was found in `rect` of staff `staff`; the
    // heads are then in the found list. `restClass` is set to 0. `params`
    // are the stave's parameters, lent to the ledger-line count.
    bool RecognizeOutsideStaffNote(const LRect& rect, int staff, int& restClass, const CLocStaveParams& params);

    int GetHeadCount() const { return m_nFound; }
    const WholeHead& GetHead(int i) const { return m_Found[static_cast<std::size_t>(i)]; }
    // The number of heads accepted on the page so far.
    int AcceptedHeads() const { return m_nAccepted; }

private:
    // The staff position code of a head box, on a line (even) or in a
    // space (odd).
    int GetHeadPositionCode(const LRect& box, bool line) const;
    // The ledger lines counted between the head `box` of `code` and the
    // staff.
    int CountLedgerLines(const LRect& box, int code) const;
    bool BindNoteStaff(int staff);
    StaffBreakpoint LinesAt(int x) const;

    // Fits and tests `box` (fitted in place); an accepted head goes to the
    // found list while it has room.
    // `holder`: the candidate a slice was cut from, whose columns the
    // fitted head must share (null for a neighbour looked for beside).
    bool AcceptHead(LRect& box, const LRect* holder = nullptr);
    void FindNeighbourHeads(const LRect& head, const LRect& candidate);
    void UpdateHeadMeans(const LRect& box);

    // Fitting. FitHead must stay a function of the box, m_nSpacing and the
    // heads accepted (m_nAccepted, m_dMeanWidth) alone: FitHeadOnce keeps
    // its fits in m_Fits under those.
    bool FitHeadOnce(LRect& box);
    bool FitHead(LRect& box) const;
    // The width a narrow box is widened to: the mean of the heads accepted
    // so far, or kFitDefaultWidth spacings before the first.
    int HeadWidth() const;
    void TrimHeadRows(LRect& box) const;
    void FitHeadColumns(LRect& box) const;
    void ExtendHeadRows(LRect& box) const;

    // Testing. MeasureHead must stay a function of the box, m_nSpacing and
    // the staff's strokeBase alone, its results the members it sets:
    // MeasureHeadOnce keeps them in m_Measures under those.
    bool TestWholeHead(const LRect& box, int& code);
    bool MeasureHeadOnce(const LRect& box);
    bool MeasureHead(const LRect& box);
    void FindLineThroughHead(const LRect& box);
    bool MeasureHeadHole(const LRect& box);
    void MeasureHoleRows(const LRect& box);
    void MeasureHoleColumns(const LRect& box, int row);
    // Whether the white of the middle row runs out past the box's top or
    // bottom: white between two strokes, not a hole a head's rims close.
    bool HoleRunsOut(const LRect& box) const;
    int CountRowStrokes(const LRect& box) const;
    // The rows of column x's ink run through row y, counted out from y while
    // the ink's row run is at most `widest` long (stopping once past 0.2
    // spacings): how far a thin stroke runs on by itself.
    int ThinRun(int x, int y, int widest) const;
    // Whether the ink left and right of the hole in the middle row is alike.
    bool RimsBalanced(const LRect& box) const;
    bool CheckLedgerCount(const LRect& box, int code) const;

    int RowCount(int y, int from, int to) const;
    bool Black(int x, int y) const;
    // Whether the ink at (x, y) is a speck: a noisy page's dot, no rim.
    bool IsSpeck(int x, int y) const;
    // Whether the white columns from `from` up to `to` of row y are a speck
    // of white: a noisy page's gap in a stroke, which does not cut it.
    bool IsWhiteSpeck(int from, int to, int y) const;
    // How wide the rim's ink left of column x is in row y (x - 1 black): a
    // black speck alone is passed to the ink beyond it when that lies right
    // of `left`, and white specks inside the rim do not cut it.
    int RimWidthLeftOf(int x, int y, int left) const;

    const CRecognitionPage& m_page;
    PageRunIndex m_runs;
    const PageStaffTable& m_staves;
    std::span<std::int16_t> m_work;
    const CLocStaveParams* m_pParams = nullptr;

    StaffRecord m_staff{};
    int m_nSpacing = 0;
    int m_nSlots = 0;

    // The current head's measures.
    int m_nHoleWidth = -1;
    int m_nHoleHeight = -1;
    double m_dMeanHoleWidth = 0.0;
    double m_dRoughness = 0.0;
    bool m_bLine = false;
    int m_nLineY = 0;

    // The page's accepted heads.
    int m_nAccepted = 0;
    double m_dMeanHeight = 0.0;
    double m_dMeanWidth = 0.0;

    std::array<WholeHead, kMaxFoundHeads> m_Found{};
    int m_nFound = 0;
    // The position code a head looked for a third from another must read
    // (0: any).
    int m_nWantedCode = 0;
    // The fits and measures of this recogniser's boxes.
    struct SFit {
        LRect box;
        bool ok;
    };
    struct SMeasures {
        bool ok;
        bool line;
        int lineY;
        int holeWidth;
        int holeHeight;
        double meanHoleWidth;
        double roughness;
    };
    CBoxMemo<SFit> m_Fits;
    CBoxMemo<SMeasures> m_Measures;
};
