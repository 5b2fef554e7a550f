#pragma once
// The score editing dialogs on the screen, behind IScoreEditingDialogs:
// Transpose, Score Header and Arrange Systems.

#include "dialogs/score_editing_dialogs.h"
#include "dialogs/score_layout/qt_score_layout_dialogs.h"

class CQtScoreEditingDialogs : public IScoreEditingDialogs
{
public:
    // `headerHint` shows the hint after a header change (see
    // HeaderHintFunction).
    explicit CQtScoreEditingDialogs(HeaderHintFunction headerHint = {});

    void OnTranspose(CEMFDoc& doc) override;
    void OnScoreHeader(CEMFDoc& doc) override;
    void OnArrangeSystems(CEMFDoc& doc) override;

private:
    HeaderHintFunction m_fnHeaderHint;
};
