/*
 * One dialog class serves several tools: the tool number picks the labels, the parameters that
 * fill the spin boxes and the parameters the answers go back to. The constructor, textOf and
 * Values must therefore agree on which field comes first. Pressing OK leads to accept, which
 * closes the dialog only when FirstBadToolParameter finds nothing, and Run then copies the result
 * to its caller.
 */
#include "palettes/tool_parameter_dialogs.h"

#include "editing/tool_parameters.h"
#include "editing/tool_table.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

struct DialogText {
    const char* szTitle;
    const char* szFirst;
    const char* szSecond; // null: one field
};

DialogText textOf(int tool)
{
    switch (tool) {
    case tool_id::kMultiMeasureRest:
        return {"Multiple-measure Rest", "Measure &Count:", nullptr};
    case tool_id::kFreeTimeSignature:
        return {"Time Signature", "&Numerator:", "&Denominator:"};
    default:
        return {"Rhythmic Groups", "&Divisions", "&Value"};
    }
}

// Serves only the wording of the refusal; FirstBadToolParameter makes the decision, so the two
// must go by the same limits.
int lastOf(int tool)
{
    return tool == tool_id::kMultiMeasureRest ? kMaxMeasureCount : kMaxSignaturePart;
}

// The spin box takes any 16-bit number typed, so the range check on OK
// decides, not the box's own clamping.
QSpinBox* makeField(QWidget* parent, int value)
{
    auto* field = new QSpinBox(parent);
    // The range has to be set before the value: a new spin box ends at 99 and would cut a value of
    // 150 down to that.
    field->setRange(-32768, 32767);
    field->setValue(value);
    return field;
}

} // namespace

CToolParameterDialog::CToolParameterDialog(int tool, const ToolParameters& values, QWidget* parent)
    : QDialog(parent), m_nTool(tool), m_Values(values)
{
    const DialogText text = textOf(tool);
    setWindowTitle(QString::fromUtf8(text.szTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The group's values are the starting point, matching the default case of textOf. For a
    // multiple-measure rest `second` keeps the group value, but no field is made for it.
    int first = values.nGroupDivisions;
    int second = values.nGroupValue;
    if (tool == tool_id::kMultiMeasureRest) {
        first = values.nMeasureCount;
    } else if (tool == tool_id::kFreeTimeSignature) {
        first = values.nTimeNumerator;
        second = values.nTimeDenominator;
    }
    m_apFields[0] = makeField(this, first);
    auto* firstLabel = new QLabel(QString::fromUtf8(text.szFirst), this);
    firstLabel->setBuddy(m_apFields[0]);
    form->addRow(firstLabel, m_apFields[0]);
    // With one field m_apFields[1] stays null, which Values tests before reading it.
    if (text.szSecond != nullptr) {
        m_apFields[1] = makeField(this, second);
        auto* secondLabel = new QLabel(QString::fromUtf8(text.szSecond), this);
        secondLabel->setBuddy(m_apFields[1]);
        form->addRow(secondLabel, m_apFields[1]);
    }
    m_pRefusal = new QLabel(this);
    m_pRefusal->setObjectName(QStringLiteral("refusal"));
    layout->addWidget(m_pRefusal);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // OK goes to the override with the range check, while Cancel goes straight to QDialog and
    // skips it.
    connect(buttons, &QDialogButtonBox::accepted, this, &CToolParameterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ToolParameters CToolParameterDialog::Values() const
{
    // Starting from the values passed in carries the parameters of the other tools through
    // unchanged.
    ToolParameters values = m_Values;
    const int first = m_apFields[0]->value();
    const int second = m_apFields[1] != nullptr ? m_apFields[1]->value() : 0;
    if (m_nTool == tool_id::kMultiMeasureRest) {
        values.nMeasureCount = first;
    } else if (m_nTool == tool_id::kFreeTimeSignature) {
        values.nTimeNumerator = first;
        values.nTimeDenominator = second;
    } else {
        values.nGroupDivisions = first;
        values.nGroupValue = second;
    }
    return values;
}

QString CToolParameterDialog::Refusal() const
{
    return m_pRefusal->text();
}

void CToolParameterDialog::accept()
{
    // The result is negative when all is well, else the index of the offending field, used below
    // to put the focus there with its text selected for retyping.
    const int bad = FirstBadToolParameter(m_nTool, Values());
    if (bad < 0) {
        QDialog::accept();
        return;
    }
    m_pRefusal->setText(QStringLiteral("Enter a number from 1 to %1.").arg(lastOf(m_nTool)));
    m_apFields[bad]->setFocus();
    m_apFields[bad]->selectAll();
}

bool CToolParameterDialogs::Run(int tool, ToolParameters& values, QWidget* parent)
{
    CToolParameterDialog dialog(tool, values, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}
