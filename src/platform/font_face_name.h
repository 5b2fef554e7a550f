#pragma once
// Fonts named the way the score texts name them: a face name with the style
// words " Bold" and " Italic" ("Times New Roman Bold Italic").

#include "platform/device_context.h"

#include <string_view>

// Makes `font` at a height in tenths of a point for `dc`: " Bold" in the name
// gives weight 700, " Italic" italic, and the name is cut at the first of the
// two words (and to 31 characters). False when the font cannot be made.
bool MakeFontFaceName(CFont& font, int tenthsOfPoint, std::string_view faceName, const CDC& dc);
