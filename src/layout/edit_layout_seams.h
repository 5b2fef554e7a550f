#pragma once
// The editing operations that the placement kernel asks for, as start-up
// installs them (SetLayoutSeams): room after a placed sign and the chord
// part under a point. The edge barlines and clefs of a new system and the
// tie partner inside a stave keep the defaults until their operations exist.

#include "layout/layout_seams.h"

class CEditLayoutSeams : public ILayoutSeams
{
public:
    // Cursor 0's current record is the one it was before.
    void MakeRoomForSign(IScoreHost& score, int offset) override;
    int PickChordNoteAt(IScoreHost& score, SPoint page, int flags) override;
};
