#pragma once
// Drawing primitives that every per-kind drawing routine shares: ledger
// lines, the ledger lines shown under a note tool, and the "Draw rectangles"
// overlay of records' boxes.

#include "platform/device_context.h"
#include "platform/rect.h"

#include <vector>

class CStaffMetrics;

// A ledger line for the staff position `code` over the scaled span, half a
// scaled space longer at each end, one scaled unit thick, its top edge a
// whole number of scaled spaces below the top line; moved by the zoomed
// origin and (dx, dy); filled in the colour.
void DrawLedgerLine(CDC& dc, const CStaffMetrics& metrics, const LRect& span, int code,
                    COLORREF colour, int dx, int dy);

// The ledger lines a note at the pointer (a page point, scaled here through
// the row's ratio) would need, moved by (dx, dy): each a scaled space either
// side of the pointer and one scaled unit high, from the first line past the
// staff towards the pointer. None for a pointer beyond the row's reach (over
// its width, and within its height and a height and a space more above and
// below) or for a row whose entry flag is set.
std::vector<LRect> PointerLedgerLines(const CStaffMetrics& metrics, SPoint pointer, int dx, int dy);

// Shows the lines of PointerLedgerLines inverted. The view keeps them as an
// overlay its page paints, and erases them by repainting where they were.
void DrawPointerLedgerLines(CDC& dc, const std::vector<LRect>& lines);

// The "Draw rectangles" view option (bit 0x2000 of the view option word):
// the view sets it whenever its options change.
void ShowObjectFrames(bool show);
bool ObjectFramesShown();

// With the option on: the rectangle inverted through a blue brush, outlined
// in the current pen, and, for a non-zero anchor, a dotted red line down the
// anchor at left + anchor. The DC's objects are put back.
void DrawObjectFrame(CDC& dc, const LRect& rect, int anchor);
