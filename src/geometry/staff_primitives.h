#pragma once
// Drawing primitives that every per-kind drawing routine shares: ledger
// lines, the ledger lines shown under a note tool, and the "Draw rectangles"
// overlay of records' boxes.

#include "platform/device_context.h"
#include "platform/rect.h"

class CStaffMetrics;

// A ledger line for the staff position `code` over the scaled span, half a
// scaled space longer at each end, one scaled unit thick, its top edge a
// whole number of scaled spaces below the top line; moved by the zoomed
// origin and (dx, dy); filled in the colour.
void DrawLedgerLine(CDC& dc, const CStaffMetrics& metrics, const LRect& span, int code,
                    COLORREF colour, int dx, int dy);

// The ledger lines a note at the pointer (a page point, scaled here) would
// need, inverted so that drawing the same point again erases them. The lines
// of the previous call's point are erased first, then those of this one
// drawn, and this point remembered. Missing arguments forget the remembered
// point and answer 0; a row whose entry flag is set draws nothing. Answers 1.
int DrawPointerLedgerLines(CDC* dc, const SPoint* pointer, const CStaffMetrics* metrics, int dx,
                           int dy);

// The "Draw rectangles" view option (bit 0x2000 of the view option word):
// the view sets it whenever its options change.
void ShowObjectFrames(bool show);
bool ObjectFramesShown();

// With the option on: the rectangle inverted through a blue brush, outlined
// in the current pen, and, for a non-zero anchor, a dotted red line down the
// anchor at left + anchor. The DC's objects are put back.
void DrawObjectFrame(CDC& dc, const LRect& rect, int anchor);
