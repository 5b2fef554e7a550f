#pragma once
// The Score Header and Arrange Systems commands' dialogs on the screen:
// each runs its Qt dialog modally over the application's active window.

#include "vovdoc/commands/arrange_systems.h"
#include "vovdoc/commands/score_header_command.h"

#include <functional>

// The hint after a header change comes from the program's message box with
// its "do not display again" box; the function answers whether it was
// ticked. Without one there is no hint.
using HeaderHintFunction = std::function<bool()>;

class CQtScoreHeaderDialog : public IScoreHeaderDialog
{
public:
    explicit CQtScoreHeaderDialog(HeaderHintFunction hint) : m_fnHint(std::move(hint)) {}
    bool ScoreHeader(ScoreHeaderChoice& choice) override;
    void HeaderHint(bool& dontShowAgain) override;

private:
    HeaderHintFunction m_fnHint;
};

class CQtArrangeSystemsDialog : public IArrangeSystemsDialog
{
public:
    int ArrangeSystems(ArrangeSystemsChoice& choice) override;
};
