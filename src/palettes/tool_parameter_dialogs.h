#pragma once
// The parameter dialogs of three tools: Multiple-measure Rest (146), the
// free Time Signature (147) and Custom Rhythmic Group (148), each a small
// dialog of spin boxes. OK refuses a value outside its range (typed values
// included) and keeps the dialog open; Cancel keeps the old values.

#include "editing/editor_state.h"

#include <QDialog>

class QLabel;
class QSpinBox;
class QWidget;

class IToolParameterDialogs
{
public:
    virtual ~IToolParameterDialogs() = default;
    // Runs the tool's dialog over `values`; true on OK.
    virtual bool Run(int tool, ToolParameters& values, QWidget* parent) = 0;
};

// One of the three dialogs.
class CToolParameterDialog : public QDialog
{
public:
    CToolParameterDialog(int tool, const ToolParameters& values, QWidget* parent);

    // The values as the spin boxes hold them.
    ToolParameters Values() const;
    QSpinBox* Field(int index) const { return m_apFields[index]; }
    // The refusal shown after an OK with a value out of range; empty none.
    QString Refusal() const;

    void accept() override;

private:
    int m_nTool;
    ToolParameters m_Values;
    QSpinBox* m_apFields[2] = {nullptr, nullptr};
    QLabel* m_pRefusal = nullptr;
};

class CToolParameterDialogs : public IToolParameterDialogs
{
public:
    bool Run(int tool, ToolParameters& values, QWidget* parent) override;
};
