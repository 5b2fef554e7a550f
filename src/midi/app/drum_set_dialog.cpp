/*
 * Wraps the drum-map control in a modal dialog with a hint and three buttons, and carries a drum
 * set's keys through it. The constructor hands the keys to the control, which holds them while the
 * user edits, and Keys() reads them back from there. DoModal writes them to the caller's variable
 * only after the dialog was accepted.
 */
#include "midi/app/drum_set_dialog.h"

#include "app/main_window.h"
#include "midi/app/drum_map_ctrl.h"
#include "platform/message_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CQtDrumSetDialog::CQtDrumSetDialog(const DrumSetKeys& keys, QWidget* parent)
    : QDialog(parent), m_pMap(nullptr), m_pDefault(new QPushButton(tr("&Default"), this)),
      m_pOk(new QPushButton(tr("&OK"), this)), m_pCancel(new QPushButton(tr("&Cancel"), this))
{
    setWindowTitle(tr("Drum Set"));
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_pMap = new CDrumMapCtrl(frame);
    m_pMap->SetKeys(keys);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->addWidget(m_pMap);
    auto* hint =
        new QLabel(tr("Drag & drop to reconnect. Right click on the linestaff to delete link. "
                      "Shift+click to sound."),
                   this);
    hint->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_pDefault, m_pOk, m_pCancel}) {
        buttons->addStretch();
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_pOk->setDefault(true);
    connect(m_pDefault, &QPushButton::clicked, this, [this] { m_pMap->LoadDefault(); });
    connect(m_pOk, &QPushButton::clicked, this, &CQtDrumSetDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    // Ties the window to its layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

const DrumSetKeys& CQtDrumSetDialog::Keys() const
{
    return m_pMap->Keys();
}

void CQtDrumSetDialog::accept()
{
    // A complete map skips the question. Only the answer No returns here; otherwise the base class
    // closes the dialog as accepted.
    if (!m_pMap->IsComplete() &&
        platform::ShowMessage(kIncompleteText, 0, platform::MsgButtons::YesNo,
                              platform::MsgIcon::Question) == platform::MsgAnswer::No)
        return;
    QDialog::accept();
}

bool CQtDrumSetDialogService::DoModal(DrumSetKeys& keys)
{
    CQtDrumSetDialog dialog(keys, GetMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Keys() refers into the control, which dies with the dialog, so the keys are copied out
    // before the return.
    keys = dialog.Keys();
    return true;
}
