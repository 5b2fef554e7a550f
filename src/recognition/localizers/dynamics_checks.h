#pragma once
// The letter checks of the dynamics classes, each on a rectangle of the page
// (right and bottom exclusive) with s the line spacing of the mark's staff:
// the p bowl, the three arches of an m, the f stroke, the split of fp, the
// s of sf, and the ink tests of f and ff.

#include "platform/rect.h"

class CRecognitionPage;

// A p: two column peaks (stem and bowl's right side), a bowl closed above
// a stem descending below it.
bool DynamicsPCheck(const CRecognitionPage& page, LRect r, double s);
// pp: the first p, cut at the least ink between the middle and three
// quarters of the width, then the p check.
bool DynamicsFirstPCheck(const CRecognitionPage& page, const LRect& t, double s);
// The p check on the right half.
bool DynamicsRightHalfPCheck(const CRecognitionPage& page, const LRect& t, double s);
// The left half holds an m: three column peaks whose arches begin level.
bool DynamicsMCheck(const CRecognitionPage& page, const LRect& t, double s);
// An f: ink in every row of the right three quarters, a hook at the top,
// a stroke of a stem's width.
bool DynamicsFCheck(const CRecognitionPage& page, const LRect& t, double s);
// fp: the right part from the white run at the foot passes the p check;
// the left part rises by no more than s a column.
bool DynamicsFortepianoSplit(const CRecognitionPage& page, const LRect& t, double s);
// sf: the first glyph's box is an s (thinner in its middle than at its
// foot) of an s's size, and the whole passes the f check.
bool DynamicsSforzatoShape(const CRecognitionPage& page, const LRect& t, double s);
// f: no full column, no empty row, a full enough widest row, few thin rows.
bool DynamicsForteInk(const CRecognitionPage& page, const LRect& t, double s);
// ff: no empty row or column, no column nearly full, fill at least 0.2.
bool DynamicsFortissimoInk(const CRecognitionPage& page, const LRect& t, int area);
