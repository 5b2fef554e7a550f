#pragma once
// MakeScaledFont: a text style's font description made for a device: its
// height taken from page pixels (the page format's resolution) to the
// device's pixels, then through the view's zoom.

#include "platform/device_context.h"
#include "store/score_tree.h"

class CScaleRatio;
struct FontDescription;

// The description for `dc`: the height becomes height x resolution / the
// device's vertical resolution, where a printing device counts as the
// screen's 96 dots per inch (what the page was laid out against), then
// scaled by the ratio when one is given; a height of 0 becomes -1. The
// resolution is that of the page format in force at the cursor, else the
// device's own (the height left as it is).
LogFont MakeScaledFont(const FontDescription& font, ScoreContext* context, int cursor,
                       const CDC& dc, const CScaleRatio* ratio);
