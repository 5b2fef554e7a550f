#pragma once
// The guitar chord tool: chord diagrams inserted through the chord diagram
// dialog, their chord symbols edited through the chord symbol dialog, and
// deleted; the score remembers the last diagram as the next one to insert.

#include "platform/rect.h"

class CScore;
struct ChordDiagramRecord;

// The two dialogs of the chord diagrams; the score dialogs answer them,
// tests answer them by script.
class IChordDiagramDialogs
{
public:
    virtual ~IChordDiagramDialogs() = default;
    // The chord symbol dialog over a diagram in the score, edited in place;
    // true on OK.
    virtual bool EditChordSymbol(ChordDiagramRecord& diagram) = 0;
    // The chord diagram dialog started from `diagram`, which takes the
    // dialog's diagram on OK; true on OK.
    virtual bool EditChordDiagram(ChordDiagramRecord& diagram) = 0;
};

// The tool at the page point under the editor's mode, as one stave edit:
// Insert edits the diagram under the point or makes a new one, Change
// edits the one under the point, Delete by Group removes it, Edit Shape
// sorts the dragged one into its row. 4 after a change, else 0 (also
// without dialogs where one is needed).
int OnGuitarChordTool(CScore& score, SPoint page, IChordDiagramDialogs* dialogs);
