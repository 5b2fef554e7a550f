#pragma once
// Tracing a long thin stroke from its longest run: the longest horizontal
// (vertical) black run in a rectangle, bridged across a short gap at each
// end and then followed from row to row (column to column) while the
// stroke's neighbouring runs carry it further.

#include "store/srect.h"

#include <cstdint>

class CRecognitionPage;

struct RunPoint {
    std::int16_t x;
    std::int16_t y;
};

// The longest horizontal black stroke of `rect` of `page` (the first of
// equal lengths): its left end into `left`, its right end (the first white x
// after it) into `right`. `gap` > 0 bridges a white gap shorter than `gap`
// at either end. Returns 1; 0, with both points at the rectangle's top left
// corner, when the rectangle holds no black run.
int ScanHorizontalSegments(const CRecognitionPage& page, const SRect& rect, int gap, RunPoint& left,
                           RunPoint& right);

// The same for a vertical stroke, through the column runs: `top` and
// `bottom` (the first white y below it). Only runs lying mostly inside the
// rectangle count, and a run reaching below the bottom counts up to the
// middle between the bottom and its end.
int ScanVerticalSegments(const CRecognitionPage& page, const SRect& rect, int gap, RunPoint& top,
                         RunPoint& bottom);
