#pragma once
// The score editing dialogs on the screen, behind IScoreEditingDialogs.
// Transpose is offered; Score Header, Arrange Systems and the Error Check
// window are not until their windows are in the program.

#include "dialogs/score_editing_dialogs.h"

class CQtScoreEditingDialogs : public IScoreEditingDialogs
{
public:
    void OnTranspose(CEMFDoc& doc) override;
    void OnScoreHeader(CEMFDoc& doc) override;
    void OnArrangeSystems(CEMFDoc& doc) override;
    void ShowErrorCheck(CEMFDoc& doc) override;
    bool Offers(ScoreEditingCommand command) const override;
};
