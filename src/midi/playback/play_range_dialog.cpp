/*
 * Shows a PlayRangeChoice in Qt controls and reads the answer back from them. RunPlayRangeDialog
 * takes the choice from the document, runs the dialog modally and applies the result after OK. The
 * dialog itself does not touch the document; it keeps the starting choice for its limits.
 */
#include "midi/playback/play_range_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

namespace
{

// The box accepts any number: the range is checked on OK, as the user may
// type through values outside it.
QSpinBox* measureBox(QWidget* parent, int lowest, int highest, int value)
{
    auto* box = new QSpinBox(parent);
    // QSpinBox clamps a value to its limits, so they are widened to hold it: a range starting
    // inside the last of 8 measures shows 9, and the box then runs from 1 to 9.
    box->setRange(std::min(lowest, value), std::max(highest, value));
    box->setValue(value);
    return box;
}

} // namespace

// The controls are children of the dialog and are deleted with it. The two radio buttons exclude
// each other because they share that parent.
CPlayRangeDlg::CPlayRangeDlg(const PlayRangeChoice& start, QWidget* parent)
    : QDialog(parent), m_Start(start), m_pRange(new QRadioButton(tr("Play &Range"), this)),
      m_pAll(new QRadioButton(tr("Play &All"), this)),
      m_pFrom(measureBox(this, start.nLowest, start.nHighest, start.nFrom)),
      m_pTo(measureBox(this, start.nLowest, start.nHighest, start.nTo)),
      m_pFirst(new QPushButton(QStringLiteral("|<"), this)),
      m_pLast(new QPushButton(QStringLiteral(">|"), this)),
      m_pLoop(new QCheckBox(tr("&Loop"), this))
{
    setWindowTitle(tr("Set MIDI Play Range"));
    (start.bPlayAll ? m_pAll : m_pRange)->setChecked(true);
    m_pLoop->setChecked(start.bLoop);
    connect(m_pFirst, &QPushButton::clicked, this, [this] { m_pFrom->setValue(m_Start.nLowest); });
    connect(m_pLast, &QPushButton::clicked, this, [this] { m_pTo->setValue(m_Start.nHighest); });
    // One connection is enough, since choosing Play All switches this button off and so toggles it
    // too.
    connect(m_pRange, &QRadioButton::toggled, this, [this] { UpdateEnables(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPlayRangeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pRange, 0, 0);
    layout->addWidget(m_pFirst, 0, 1);
    layout->addWidget(m_pFrom, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("-"), this), 0, 3);
    layout->addWidget(m_pTo, 0, 4);
    layout->addWidget(m_pLast, 0, 5);
    layout->addWidget(m_pAll, 1, 0);
    layout->addWidget(m_pLoop, 2, 0);
    layout->addWidget(buttons, 3, 0, 1, 6);
    // The buttons were set before the signal was connected, so the first state has to be applied
    // here.
    UpdateEnables();
}

void CPlayRangeDlg::UpdateEnables()
{
    // Disabled boxes keep their numbers, so going back to Play Range finds them unchanged.
    const bool range = m_pRange->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(m_pFrom), static_cast<QWidget*>(m_pTo),
                            static_cast<QWidget*>(m_pFirst), static_cast<QWidget*>(m_pLast)})
        widget->setEnabled(range);
}

PlayRangeChoice CPlayRangeDlg::GetChoice() const
{
    // Starting from the copy keeps nLowest and nHighest, which have no control but are needed by
    // ValidatePlayRange.
    PlayRangeChoice choice = m_Start;
    choice.nFrom = m_pFrom->value();
    choice.nTo = m_pTo->value();
    choice.bPlayAll = m_pAll->isChecked();
    choice.bLoop = m_pLoop->isChecked();
    return choice;
}

void CPlayRangeDlg::accept()
{
    if (const std::optional<platform::Message> refused = ValidatePlayRange(GetChoice())) {
        platform::ShowMessage(*refused);
        // Returning without the base call leaves the dialog open with what the user entered.
        return;
    }
    QDialog::accept();
}

bool RunPlayRangeDialog(CMidDoc& doc, QWidget* parent)
{
    CPlayRangeDlg dialog(GetPlayRangeChoice(doc), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ApplyPlayRange(doc, dialog.GetChoice());
    return true;
}
