#pragma once
// The Tempo dialog on the screen: the beat ("&Base note") and how many of
// them a minute ("&Tempo value", 30 to 200), over a detached metronome
// mark of its own.

#include "dialogs/tempo_dialog.h"
#include "store/tagged_cursors.h"

class CQtTempoDialog : public ITempoDialog
{
public:
    CQtTempoDialog() { m_Mark.CreateDetached(); }
    CTempoMarkCursor* Record() override { return &m_Mark; }
    bool DoModal() override;

private:
    CTempoMarkCursor m_Mark;
};
