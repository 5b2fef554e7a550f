#pragma once
// The boxes of text objects, measured in a device context of the score's
// view: a text's box follows its first line in its style's font, and in a
// style whose eighth byte is a blank the characters are stretched or
// narrowed so that the text fills the box's width.

class CScore;

// Measures the 'text' record at the offset of the cursor's row and stores
// its box (document units); the text being edited first takes what was
// typed, and the editor's box and redraw area follow. The offset, or -1 for
// an offset of -1, a score without a view, or a record that is no text.
int MeasureTextRecord(CScore& score, int cursor, int record);

// Measures every text object of the score (when a view first shows it), with
// cursor 3 walking the staves and put back afterwards.
void MeasureAllTexts(CScore& score);
