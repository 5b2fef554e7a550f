#pragma once
// Rectangle lists kept sorted: the candidate rectangles of the band
// components and the clefs of a staff's block.

#include "recognition/pages/key_signatures/sign_records.h"
#include "store/srect.h"

// Inserts `rect` into `list` (items are rectangles) in ascending order of
// left edge, then top edge, after the rectangles equal to it, moving the
// larger ones up by one item; the batch start becomes its index. Returns
// 1, or 0 with the list unchanged when it is full.
int AddSortedRect(const SRect& rect, RectList& list);
