#pragma once
// A curved line found on a staff, after the staff's chords went into the
// score, entered there as a tie between two notes of one position or as a
// slur over the chords under it.
//
// The stave is the one cursor 0 of the score context has selected; the
// staff is its row in the page's staff table. Curve rectangles are page
// pixels; the end points come as a rectangle whose left/top is the left
// end (x1, y1) and right/bottom the right end (x2, y2).

#include "recognition/pages/key_signatures/sign_records.h"
#include "recognition/pages/page/recognition_page.h"
#include "store/score_tree.h"
#include "store/srect.h"

#include <span>

class IScoreHost;

// Symbol ids handed back to the line-symbol finder.
inline constexpr int kTieSymbolId = 16414;
inline constexpr int kSlurSymbolId = 16436;

// What MatchTieNotes makes of a curve.
inline constexpr int kCurveIsTie = 19;
inline constexpr int kCurveIsSlur = 23;
inline constexpr int kCurveIsNeither = -1;

// The bend of a curve as the line-symbol finder classifies it.
inline constexpr int kBendOne = 1;
inline constexpr int kBendTwo = 2;

// The line-symbol finder's rectangles of curves already taken, one list per
// parity of the staff index (500 values each, RectList form).
struct CurveLists {
    std::span<std::int16_t> even;
    std::span<std::int16_t> odd;
};

// The staff position code of the page point (x, y) on the staff: 128 the
// bottom line, one per half space up. `staffHeight` receives the distance
// from the top line to the bottom line there.
int GetStaffPositionCode(int x, int y, int& staffHeight, const CRecognitionPage& page, int staff);

// The index (0 the top line) of the first of the five line y that the band
// [top, bottom) meets within `tolerance`; -1 when none.
int FindLineInBand(const int lines[5], int top, int bottom, int tolerance);

// Whether `curve` (already widened) meets a curve of either list whose width
// differs from its own by at most `slack`; the other parity's list first.
bool IsDuplicateCurve(const SRect& curve, const CurveLists& lists, int staff, int slack);

// The notes the curve joins, in cursor 0's stave: kCurveIsTie with the
// record offsets of the first and the second note (the second -1 for a tie
// leaving its note at the end of the staff), kCurveIsSlur, or
// kCurveIsNeither.
int MatchTieNotes(const SRect& curve, const SRect& ends, ScoreContext* context,
                  const CRecognitionPage& page, int& firstNote, int& secondNote, int staff);

// Enters the curve into cursor 0's stave of `context`, the version `score`
// holds: a tie through the tie layout, or,
// when `slurAllowed`, a slur marking over the chords under it laid out by
// the slur layout. 1 when something was entered, else 0; `symbolId`
// receives kTieSymbolId only when a tie was made, else kSlurSymbolId. No
// record of the stave is left selected.
int AttachTieOrSlur(const SRect& curve, const SRect& ends, int bend, IScoreHost& score, ScoreContext* context,
                    const CRecognitionPage& page, const CurveLists& lists, int staff,
                    bool slurAllowed, int& symbolId);
