#pragma once
// The guitar chord dialogs as the score windows open them: the guitar chord
// tool's insert and change, and Edit > Guitar Chord Library. Every chord
// symbol of every score is drawn with one display flags byte and one scale
// (bytes 106 and 107 of the "VOVView" block): after OK they take the
// dialog's values and every score window is redrawn.

#include "notation_tools/guitar_chord_tool.h"

class QWidget;

class CChordSymbolDialogs : public IChordDiagramDialogs
{
public:
    bool EditChordSymbol(ChordDiagramRecord& diagram) override;
    bool EditChordDiagram(ChordDiagramRecord& diagram) override;
};

// Edit > "&Guitar Chord Library..." (command 149): the chord symbol dialog
// on a blank chord, for the library and the display options.
inline constexpr int kIdGuitarChordLibrary = 149;
void OpenGuitarChordLibrary(QWidget* parent);

// A chord symbol whose root and bass a transposition moved takes the
// library's diagram for its new name; `ask`: the user chooses one when the
// library has none. The transposition's chord-library match.
void MatchChordSymbolFromLibrary(ChordDiagramRecord& record, bool ask);
