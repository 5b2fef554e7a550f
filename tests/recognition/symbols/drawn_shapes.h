#pragma once
// Shapes drawn pixel by pixel into a test page: filled discs, rings, bars
// and thick strokes, for the stroke helpers and shape measures.

#include "recognition/test_page.h"

// A filled disc of diameter `d` whose bounding box starts at (left, top).
void DrawDisc(CTestPage& page, int left, int top, int d);
// A ring of diameter `d` and stroke `thickness`.
void DrawRing(CTestPage& page, int left, int top, int d, int thickness);
// A filled rectangle [left, right) x [top, bottom).
void DrawBar(CTestPage& page, int left, int top, int right, int bottom);
// A stroke `thickness` wide from (x0, y0) to (x1, y1).
void DrawStroke(CTestPage& page, double x0, double y0, double x1, double y1, double thickness);
// An accent: two strokes from the left, `length` columns long, `opening`
// rows apart there, meeting at (tipX, tipY).
void DrawAccent(CTestPage& page, int tipX, int tipY, int length, int opening, double thickness);
