#pragma once
// The score views' options live in the "VOVView" settings block for the
// whole run (it is read at start and written at exit): every score window
// takes them from the block when it opens, a command that changes one
// writes it back, and every open score window takes the block again, since
// the options are the program's, not one window's.

#include "view/ui/chord_font_dlg.h"
#include "view/view_options.h"

class CDocument;
class CEMFView;

// Offsets of the block read here.
inline constexpr std::size_t kVovViewImageBackground = 4;
inline constexpr std::size_t kVovViewScoreBackground = 8;
inline constexpr std::size_t kVovViewImageInk = 12;
inline constexpr std::size_t kVovViewDefaultColour = 16;
// The controllers' copy of the score pane's background.
inline constexpr std::size_t kVovViewControllerBackground = 40;
// How the graphical controllers are shown: the view in the low four bits (0
// not at all, 1 behind the staves, 2 filled, 3 as lines), the kind in the
// high four (0x10 velocity, 0x20 tempo).
inline constexpr std::size_t kVovViewControllerDisplay = 104;
// The general colour of hidden symbols, the colour of all voices, and the
// four colours of voices 1..4 and of their hidden notes.
inline constexpr std::size_t kVovViewHiddenColour = 60;
inline constexpr std::size_t kVovViewAllVoicesColour = 68;
inline constexpr std::size_t kVovViewVoiceColours = 72;
inline constexpr std::size_t kVovViewHiddenVoiceColours = 88;
inline constexpr std::size_t kVovViewRehearsalLetters = 174;

// The block's options on `view`: the drawing options, rehearsal letters
// and the Hint Box (Application flag 0x2000000).
void LoadViewOptions(CEMFView& view);
// `view`'s options into the block and the Application flags.
void StoreViewOptions(CEMFView& view);
// Every pane of every open score window (those of `document` among them,
// whether or not the application holds it) takes the block's options and
// is updated with `hint` (0 a new layout, 1 a repaint).
void ApplyViewOptionsToAllWindows(int hint, CDocument* document);

// The chord symbols' font (a 60-byte font description at offset 110) and
// colour.
ChordFontChoice ChordFontOfBlock();
void SetChordFontOfBlock(const ChordFontChoice& choice);
