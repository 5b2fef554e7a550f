#pragma once
// The line symbols of a page: ties, slurs, hairpins, tuplet brackets and
// volta brackets, drawn as thin strokes over or between the staves. The
// finder (line_symbol_scan.cpp and the Try... steps) scans every stave's
// band for long black runs of the unmasked page and keeps what it accepts
// in the CLineSymbolSet of the localizer; the writer (line_symbol_output.cpp)
// puts them into the score after everything else of the page.
//
// All coordinates are page pixels, y growing downwards. The units of the
// stave being scanned (Units): H staff height, U the second head width
// (the finder's length unit), T the beam thickness, S the line spacing, C
// the staff's column count (C / 5 one line's thickness).

#include "platform/rect.h"
#include "store/srect.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/run_reads.h"
#include "recognition/symbols/tie_slur_attachment.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CEditorState;
class CLocalizer;
class CScore;
class IScoreHost;
class CLineSymbolSet;
class CRecognitionPage;
struct ScoreContext;

inline constexpr int kCrescendoSymbolId = 16504;
inline constexpr int kDecrescendoSymbolId = 16505;
inline constexpr int kTupletSymbolId = 16499;
inline constexpr int kEndingStartSymbolId = 16468;
inline constexpr int kEndingEndSymbolId = 16469;

struct LinePoint {
    int x = 0;
    int y = 0;
};

struct LineSegment {
    LinePoint a;
    LinePoint b;
};

// The measures of one stave that every threshold of the finder is made of.
struct LineUnits {
    int H = 0;
    int U = 0;
    int T = 0;
    int S = 0;
    int C = 0;
};

// A curve (tie or slur) or a hairpin.
class CLineSymbol
{
public:
    CLineSymbol() = default;
    // Copies every field but the write result.
    CLineSymbol(const CLineSymbol& other);
    CLineSymbol& operator=(const CLineSymbol& other);

    // y of line A or line B at x, interpolated (the first point's y when
    // both x are equal).
    int UpperLineAt(int x) const;
    int LowerLineAt(int x) const;
    // The box between the two ends and the curve's extreme.
    void UpdateArea();
    bool IsSame(const CLineSymbol& other) const;
    bool IsHairpin() const { return m_nSymbolId == kCrescendoSymbolId || m_nSymbolId == kDecrescendoSymbolId; }
    bool IsCurve() const { return m_nSymbolId == kTieSymbolId || m_nSymbolId == kSlurSymbolId; }

    // 0 when a tie or slur was not written, else 1 (also stored). `score`
    // holds `context`.
    int WriteToScore(ScoreContext* context, int cursor, CScore& score, CLineSymbolSet& set, int retry);

    LRect m_rect;
    int m_nStave = 0;
    int m_nSymbolId = 0;
    LineSegment m_lineA;
    double m_dLengthA = 0.0;
    LineSegment m_lineB;
    double m_dLengthB = 0.0;
    int m_nWriteResult = 0;
    LinePoint m_left;
    LinePoint m_right;
    LRect m_area;
    int m_bOpensUpwards = 0;
};

// A volta bracket: a line over a stave with a hook down at its left end
// (start of an ending), its right end, or both.
class CVoltaLine
{
public:
    void WriteStart(ScoreContext* context, int cursor, CScore& score, const CLineSymbolSet& set);
    void WriteEnd(ScoreContext* context, int cursor, CScore& score, const CLineSymbolSet& set);

    int m_nStave = 0;
    LRect m_rect;
    int m_nEnding = 1;
    std::uint8_t m_bStartHook = 0;
    std::uint8_t m_bEndHook = 0;
};

// A tuplet bracket or one half of it (the line and one hook).
class CTupletBracket
{
public:
    void SetLeftHook(const LRect& hook);
    void SetRightHook(const LRect& hook);
    // The box where the numeral stands (see the .cpp).
    LRect GapBox(int width) const;
    void SetStave(int stave, int count);
    bool IsComplete() const { return !IsEmptyHook(m_leftHook) && !IsEmptyHook(m_rightHook); }
    // True when `other` was absorbed and a numeral 3 stands between.
    bool JoinHalf(const CTupletBracket& other, const CLocStaveParams* params);
    // Completes a one-hook bracket from the page when it can; always true.
    bool Complete(CLineSymbolSet& set, const CLocStaveParams* params);
    void WriteToScore(ScoreContext* context, int cursor, CScore& score, const CLineSymbolSet& set) const;

    static bool IsEmptyHook(const LRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

    int m_nSide = 0;
    int m_nStave = 0;
    LRect m_rect;
    LRect m_leftHook;
    LRect m_rightHook;
    CLineSymbolSet* m_pSet = nullptr;
};

// A rectangle of page pixels as the 16-bit rectangle the run readers and
// the score take.
inline SRect ToLineSRect(const LRect& r)
{
    return {static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top), static_cast<std::int16_t>(r.right),
            static_cast<std::int16_t>(r.bottom)};
}

// Closed-interval meeting of two rectangles (overlap or touch).
bool LineRectsMeet(const LRect& a, const LRect& b);

class CLineSymbolSet
{
public:
    CLineSymbolSet();
    ~CLineSymbolSet();
    CLineSymbolSet(const CLineSymbolSet&) = delete;
    CLineSymbolSet& operator=(const CLineSymbolSet&) = delete;

    void Clear();
    // Takes the page the runs are read from, the localizer that holds the
    // staves' parameters, lists and settings, and the staff table; sizes
    // the finder's projections. FindLineSymbols starts with it.
    void Attach(const CRecognitionPage& page, CLocalizer& localizer, const PageStaffTable& table);

    // The search over every stave of the page: the runs are read from
    // `page` (the unmasked page), the options from the localizer's settings.
    void FindLineSymbols(const CRecognitionPage& page, CLocalizer& localizer, const PageStaffTable& table);
    // Writes everything found into the page selected in `cursor` of
    // `context`, the version `score` holds; the hairpin and tuplet tools
    // run in `editor`'s Insert mode, its mode given back afterwards.
    void WriteToScore(ScoreContext* context, int cursor, CScore& score, CEditorState& editor);

    // --- stave geometry (current stave) ---
    // Makes stave i current: its parameters copied in, its units taken.
    void LoadStave(int i);
    int TopLineAt(int x) const { return TopLineOf(m_Params, x); }
    int BottomLineAt(int x) const;
    static int TopLineOf(const CLocStaveParams& params, int x);
    static LineUnits UnitsOf(const CLocStaveParams& params);
    void GetBand(int x, int y, int& low, int& high) const;
    double MeanThickness(int left, int y, int right) const;
    // Widens the run along its line; `top` (when given) the top row reached.
    void ExtendRun(LRect& run, bool loose, int* top) const;
    bool IsThinRun(int left, int right, int y) const;
    // The column run through (x, y), as ColumnRunAt reads it, kept per
    // column since Attach: the rows of one beam or curve read it once.
    PageRun ColumnRunThrough(int x, int y) const;

    // --- followers and tracers ---
    bool FollowLineDownLeft(LinePoint start, LinePoint& end) const;
    bool FollowLineDownRight(LinePoint start, LinePoint& end) const;
    // A curve end traced from `start` in direction `down` (rows +1) or up,
    // toward the left (`left`) or the right; `outside` with the band rules.
    bool TraceEnd(LinePoint start, LinePoint& end, bool left, bool down, bool outside) const;
    // Moves an end that lies on a staff line to the stroke just beyond the
    // line in the trace's direction; false when there is none.
    bool CrossStaffLine(LinePoint& at, bool left, bool down) const;
    // Places a curve's end where it meets a head or stem; false when it
    // cannot (the end stays). `run` is the last thin run (row, start, end).
    bool RefineEnd(int row, int runStart, int runEnd, int startX, bool left, bool down, bool skipStartX,
                   LinePoint& end) const;

    // --- tests and merges ---
    bool IsFalseCurve(const CLineSymbol& c, const LRect& run) const;
    bool IsFalseOutsideCurve(const CLineSymbol& c, const LRect& run) const;
    bool IsThickCurve(const CLineSymbol& c, const LRect& run) const;
    bool IsFermataArc(const CLineSymbol& c) const;
    // Whether both ends of curve c lie on one stroke of a stored hairpin.
    bool LiesAlongHairpin(const CLineSymbol& c) const;
    bool OverlapsCurve(const CLineSymbol& n, CLineSymbol& p) const;
    bool MergeWithExisting(const CLineSymbol& n);
    bool FindOverlappingCurve(const CLineSymbol& n);
    bool VerifyCrescendo(const CLineSymbol& h) const;
    bool VerifyDecrescendo(const CLineSymbol& h) const;
    // True when rejected; else the hairpin gets its stave.
    bool AssignHairpinStave(CLineSymbol& h, int stave, int count) const;
    double EndBoxShare(const CLineSymbol& c, const LRect& run) const;

    // --- the numeral ---
    bool IsDigitThree(LRect& box, int side, const CLocStaveParams* params, bool refine) const;

    // --- scan ---
    void ScanStave(const LRect& region);
    void TryRun(const LRect& run, bool downward);
    void TryVolta(const LRect& run);
    void TryTupletOutside(const LRect& run);
    void TryTupletBracket(const LRect& run);
    bool TryCrescendo(const LRect& run);
    bool TryDecrescendo(const LRect& run);
    bool TryCurve(const LRect& run, bool downward);
    bool TryCurveInStave(const LRect& run, bool downward);
    bool TryCurveOutside(const LRect& run, bool downward);
    bool TupletFromCurve(const CLineSymbol& c, const LRect& run);
    // Walking from row from by step over the given columns: the first row
    // with no ink after rows with ink (the far side of a curve's stroke),
    // within 2 T rows; -1 when there is none.
    int PastCurveStroke(const LRect& columns, int from, int step) const;
    void RemoveDuplicates();
    void CompleteBrackets();
    void FindBeamTriplets();
    // Stores a copy unless it meets a stored complete bracket.
    bool StoreBracket(const CTupletBracket& bracket);
    void OfferHalf(const CTupletBracket& half);

    // --- output helpers ---
    bool IsInsideBracket(const LRect& rect) const;
    // Whether `rect` lies within a stored volta, its columns widened by
    // `slack` on each side.
    bool IsInsideVolta(const LRect& rect, int slack) const;
    void TieNotes(ScoreContext* context, int cursor, IScoreHost& score);
    // The way a tie at the note (record offset in cursor 0's stave of
    // `score`) curves, read from the white gaps beside the note on the
    // page: 1, -1 or 0.
    int TieDirection(IScoreHost& score, int noteOffset) const;

    const CRecognitionPage& Page() const { return *m_pPage; }
    const CLocStaveParams& StaveParams(int i) const;
    const LineUnits& Units() const { return m_Units; }
    bool Option(std::uint16_t flag) const { return (m_wFlags & flag) != 0; }
    // Short-lived projections of the finder.
    std::int16_t* Profile() const { return m_profile.data(); }

    CLocStaveParams m_Params;
    const StaffRecord* m_pStaff = nullptr;
    const PageStaffTable* m_pTable = nullptr;
    int m_nCurrentStave = 0;
    int m_nStaveCount = 0;
    std::vector<std::unique_ptr<CLineSymbol>> m_Curves;
    std::vector<std::unique_ptr<CTupletBracket>> m_Brackets;
    std::vector<std::unique_ptr<CVoltaLine>> m_Endings;
    int m_nHalfUnit = 0;
    // The curves already taken, one list per parity of the stave (the
    // curve writer's duplicate check).
    std::array<std::vector<std::int16_t>, 2> m_curveLists;
    CurveLists CurveListsView();

    const CRecognitionPage* m_pPage = nullptr;
    CLocalizer* m_pLocalizer = nullptr;
    std::uint16_t m_wFlags = 0;
    LineUnits m_Units;
    mutable std::vector<std::int16_t> m_profile;
    // The last column run read of each column (ColumnRunThrough).
    mutable std::vector<PageRun> m_columnRuns;
};
