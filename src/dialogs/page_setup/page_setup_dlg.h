#pragma once
// CPageSetupDlg: "Page Setup", the page size and type, orientation, margins
// and, for a score, the scope of the change, the first-system indent,
// "Print in Black" and Page Back / Page Forward through the score's pages.
// The margins can be dragged on the page preview. Controls carry their
// dialog ids as object names.

#include "dialogs/page_setup/page_setup_model.h"

#include <QDialog>

#include <array>
#include <functional>

class CEMFDoc;
class CSwatchCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The first-system indent choices: "Do not change", then 0 to 6 inches.
inline constexpr int kIndentChoices = 8;
// The scope choices: score, score part, page.
inline constexpr int kScopeChoices = 3;

class CPageSetupDlg : public QDialog
{
public:
    // `keepMusicArea` for a score's pages: a new page size keeps the width
    // of the music.
    explicit CPageSetupDlg(bool keepMusicArea, QWidget* parent = nullptr);

    // What the caller sets before the dialog shows.
    void SetReference(const PageFormat& format);
    // A negative scope disables the choice and means the whole score.
    void SetScope(int scope);
    void SetIndentChoice(int choice);
    void SetPrintInBlack(bool black);
    // The score Page Back and Page Forward walk; none hides them and "Print
    // in Black".
    void SetDocument(CEMFDoc* doc);
    // Called after a step through the pages, to show the page in the views.
    std::function<void(CEMFDoc&)> m_showPage;

    // What OK leaves.
    const PageFormat& Result() const { return m_Result; }
    int Scope() const { return m_nScope; }
    int IndentChoice() const { return m_nIndentChoice; }
    bool PrintInBlack() const { return m_bPrintInBlack; }

    const CPageSetupModel& Model() const { return m_Model; }
    // The preview takes the working size and margins.
    void UpdatePreview(bool redraw);
    // The size edits and spins are enabled for a Custom page only.
    void EnablePageSizeEdits();

    QLineEdit& Edit(PageLength which) const;
    QSpinBox& Spin(PageLength which) const;
    QComboBox& TypeCombo() const { return *m_pType; }
    QComboBox& OrientationCombo() const { return *m_pOrientation; }
    QComboBox& IndentCombo() const { return *m_pIndent; }
    QComboBox& ScopeCombo() const { return *m_pScope; }
    QCheckBox& PrintInBlackBox() const { return *m_pPrintInBlack; }
    QPushButton& BackButton() const { return *m_pBack; }
    QPushButton& ForwardButton() const { return *m_pForward; }
    QPushButton& RestoreButton() const { return *m_pRestore; }
    CSwatchCtrl& Preview() const { return *m_pPreview; }
    int HitFlags() const { return m_nHitFlags; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LengthControls {
        PageLength which;
        QLineEdit* edit;
        QSpinBox* spin;
    };
    void buildLayout(bool keepMusicArea);
    // Every control from the working format, marked as the program's own.
    void showWorking();
    void showLengths();
    void onEdited(const LengthControls& controls);
    void onSpun(const LengthControls& controls, int tenths);
    void stepPage(bool forward);
    void updatePageButtons();
    void previewMouse(QEvent* event);

    CPageSetupModel m_Model;
    PageFormat m_Result{};
    int m_nScope = 0;
    int m_nIndentChoice = 0;
    bool m_bPrintInBlack = false;
    CEMFDoc* m_pDoc = nullptr;
    int m_nHitFlags = 0;
    // Set while the dialog itself fills its controls.
    bool m_bFilling = false;

    std::array<LengthControls, 6> m_aLengths{};
    QComboBox* m_pType;
    QComboBox* m_pOrientation;
    QComboBox* m_pIndent;
    QComboBox* m_pScope;
    QCheckBox* m_pPrintInBlack;
    QPushButton* m_pBack;
    QPushButton* m_pForward;
    QPushButton* m_pRestore;
    CSwatchCtrl* m_pPreview;
};
