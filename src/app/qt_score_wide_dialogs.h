#pragma once
// The score-wide commands' dialogs on the screen: Starting Measure, Unify
// Score and the question after a recognition (IScoreWideDialogs), and the
// System Report that follows a recognition.

#include "vovdoc/commands/recognized_score.h"
#include "vovdoc/commands/score_wide_commands.h"

class CQtScoreWideDialogs : public IScoreWideDialogs
{
public:
    // The number to begin measure numbering with, -10000 to 10000.
    std::optional<int> StartingMeasure(int shown) override;
    // Each choice's radio buttons are enabled only while its check is set.
    bool UnifyScore(UnifyScoreChoice& choice) override;
    bool UnifyAfterRecognition(UnifyAfterRecognitionChoice& choice) override;
};

// The System Report: the figures as the report's lines, the advice, and the
// buttons that say where to go next. "Do not show System Reports anymore"
// counts only when the report closes through "Open VOV file".
SystemReportButton ShowQtSystemReport(const SystemReportFigures& figures, bool& dontShowAgain);

// The System Report's text: one line for the systems and pages, one for the
// largest and one for the smallest system, each ended by a line break.
std::string SystemReportText(const SystemReportFigures& figures);
