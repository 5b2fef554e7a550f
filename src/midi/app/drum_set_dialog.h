#pragma once
// Dialog 102 "Drum Set": the drum-map control, its hint, "&Default", OK and
// Cancel. OK with an unconnected staff position asks whether to finish
// anyway; No keeps the dialog open.

#include "vovdoc/commands/drum_track_command.h"

#include <QDialog>

class CDrumMapCtrl;
class QPushButton;

class CQtDrumSetDialog : public QDialog
{
public:
    static constexpr int kDialogId = 102;
    static constexpr int kIncompleteText = 125; // "Drum set is not completed..."

    CQtDrumSetDialog(const DrumSetKeys& keys, QWidget* parent);

    const DrumSetKeys& Keys() const;
    CDrumMapCtrl* MapCtrl() const { return m_pMap; }
    QPushButton* DefaultButton() const { return m_pDefault; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

    void accept() override;

private:
    CDrumMapCtrl* m_pMap;
    QPushButton* m_pDefault;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};

// The program's Drum Set dialog over the main window.
class CQtDrumSetDialogService : public IDrumSetDialog
{
public:
    bool DoModal(DrumSetKeys& keys) override;
};
