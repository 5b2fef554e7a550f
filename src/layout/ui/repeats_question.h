#pragma once
// The ending tools' question asked with the "Repeats" dialog.

#include "layout/ending_tool.h"

class QWidget;

class CRepeatsDialogQuestion : public IRepeatsQuestion
{
public:
    // The dialog opens over `parent` (not owned; may be null).
    explicit CRepeatsDialogQuestion(QWidget* parent) : m_pParent(parent) {}
    bool AskRepeats(int& count) override;

private:
    QWidget* m_pParent;
};
