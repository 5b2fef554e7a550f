#pragma once
// The editing operations that the placement kernel asks for, as start-up
// installs them (SetLayoutSeams): room after a placed sign and the chord
// part under a point, the tie partner inside a stave, the edge barlines and
// opening clefs of a system (system_start_signs.cpp).

#include "layout/layout_seams.h"

class CEditLayoutSeams : public ILayoutSeams
{
public:
    // Cursor 0's current record is the one it was before.
    void MakeRoomForSign(IScoreHost& score, int offset) override;
    int PickChordNoteAt(IScoreHost& score, SPoint page, int flags) override;
    // The partner search of a tie (tie_notes.h), any voice, counters fresh.
    int FindTiePartner(IScoreHost& score, StemWalk& note, StemWalk& candidate) override;
    // A plain barline (129) at both edges of cursor 0's system, each placed.
    void InsertEdgeBarlines(IScoreHost& score) override;
    // The opening clef of template `number` (0 "Solo / Part", 1 "Piano") on
    // every staff of cursor 0's system, each placed; cursor 0 is kept.
    void InsertDefaultClefs(IScoreHost& score, int number) override;
};
