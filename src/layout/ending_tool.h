#pragma once
// The tools "Start of alternative repetition" and "End of alternative
// repetition": a click on a barline makes it start or end an ending (a
// volta), asking how many repeats the ending has; in Delete by Group mode
// the click takes the start or end away again.
//
// Barline bytes: 18 the bar number (signed; its absolute value counts), 24
// the ending bits (low nibble: an ending starts here, high nibble: one ends
// here), 25 the number of repeats of the ending.

#include "platform/rect.h"

class IScoreHost;

inline constexpr int kEndingStartTool = 16468;
inline constexpr int kEndingEndTool = 16469;

// The "Repeats" dialog's question: how many repeats the ending has, shown
// with `count` and answered in it. False on Cancel.
class IRepeatsQuestion
{
public:
    virtual ~IRepeatsQuestion() = default;
    virtual bool AskRepeats(int& count) = 0;
};

// Applies the ending tool at the page point under the editor's mode, as one
// undoable edit of the system: the barline whose volta number is under the
// point (in any system of cursor 0's page, which cursor 0 then selects), else
// the barline of cursor 0's stave whose box holds the point. An ending may
// not start on a barline less than a staff height from the row's right end
// (message 134). The endings are numbered again, the barline's type follows
// its ending bits, and the bound MIDI document's measures are rebuilt. After
// a new start the current tool becomes the end tool, after a new end the
// start tool. 4 after a change, else 0.
int ToolEnding(IScoreHost& score, int tool, SPoint page, IRepeatsQuestion& repeats);
