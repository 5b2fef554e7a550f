#pragma once
// A text style's 60-byte font description as a Qt font for the font
// chooser, and the chooser's font written back into it: face, height,
// weight, italic, underline and strike-out change; width, escapement,
// orientation, character set, precisions, quality and pitch stay as they
// were.

#include "store/text_styles.h"

#include <QFont>

// The height is taken as pixels whatever its sign.
QFont FontOfDescription(const FontDescription& description);
// The height keeps its sign (negative: the character height, positive:
// the cell height); a face name is cut to the field's 31 characters.
void WriteFontToDescription(const QFont& font, FontDescription& description);
