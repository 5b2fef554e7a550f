#pragma once
// Lyric typing: once the lyric tool has opened a chord's verse line in the
// score's text editor, the keys move the edit from chord to chord and verse
// to verse, Space, "-" and "_" end words, hyphenate and extend, and the
// typed text goes into the chords as it is typed. The typing works on the
// stave of the edit, selected in cursor 0, and ends with the edit the tool
// opened: one undoable edit for the whole typing.
//
// Also here is the end of any in-place typing, of a lyric or of a text
// object, which every command that changes the page calls first.

#include "platform/rect.h"

#include <memory>

class CDC;
class CScore;

// A device context to measure the lyric font in: the score view's, else the
// program's measuring one; null without either.
std::unique_ptr<CDC> LyricMeasuringDC(CScore& score);

// Opens verse `line` of the chord at `chord` of cursor 0's stave for
// typing, the caret at the syllable's end, `box` (page units) its box: the
// stave's undoable edit opens and stays open until the typing ends.
void StartLyricTyping(CScore& score, int chord, int line, const LRect& box);

// A key (virtual-key code, `isCharacter` false) or a typed character
// (Windows-1252, `isCharacter` true) with the modifiers held (kModShift,
// kModControl): 1 when the lyric typing took it, 0 when the editor's own
// key or character handling should run. Characters count only in the
// Insert and Change modes; keys only without a selection.
int OnLyricKey(CScore& score, int key, bool isCharacter, unsigned modifiers);

// For the edited chord of the cursor's stave: its lyric becomes the
// editor's text (so the page shows what is typed) in the editor's style, and
// the editor's redraw rectangle is computed over the lyric band under the
// stave (page units). The chord's offset; -1 for -1.
int UpdateLyricLayout(CScore& score, int cursor, int chord);

// Ends the typing under way: a lyric is committed, the row's continuations
// laid out and its MIDI refreshed from the stave; a text object keeps its
// text, or, emptied, is removed (the edit rolled back when the typing made
// the text, committed otherwise). 1 when a typing ended, 0 when none was
// under way.
int EndTextEdit(CScore& score);
