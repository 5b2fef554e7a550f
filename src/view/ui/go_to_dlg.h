#pragma once
// CGoToDlg: the Go To dialog on the screen. It offers page and measure (the
// score-part choice stays hidden), each with its own range and value, and
// whether the target opens in a new view. The chosen kind is kept across
// openings; a click on a status-bar pane chooses it through the
// application's mode word (bits 8-9: 1 score part, 2 page, 3 measure), which
// the dialog reads and clears when it is made.

#include "view/go_to.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// The kind chosen last, kept across openings.
extern int g_nGoToKind;

class CGoToDlg final : public QDialog, public IGoToDialog
{
public:
    // `modeFlags` is the application's run-time mode word (may be null).
    explicit CGoToDlg(std::uint32_t* modeFlags, QWidget* parent = nullptr);

    // Prepare, run modally, the Choice.
    std::optional<GoToChoice> Ask(const GoToRequest& request) override;
    // Fills the ranges and values of the three kinds and shows the selected
    // kind's.
    void Prepare(const GoToRequest& request);
    // After OK: the kind, its value within its range and the new-view box
    // (only while allowed); nothing otherwise.
    std::optional<GoToChoice> Choice() const { return m_choice; }

    QRadioButton* KindButton(int kind) const { return m_apKinds.at(static_cast<std::size_t>(kind)); }
    QLabel* RangeText() const { return m_pRange; }
    QSpinBox* Number() const { return m_pNumber; }
    QCheckBox* NewView() const { return m_pNewView; }

    void accept() override;

protected:
    // A line from the number's label to the checked kind.
    void paintEvent(QPaintEvent* event) override;

private:
    struct KindRange {
        int m_nMin = 1;
        int m_nMax = 1;
        int m_nCurrent = 1;
    };

    void onKindToggled(int kind, bool checked);
    void showKind(int kind);
    // The edit's value stored for the kind it shows, within its range.
    void storeValue();

    std::array<KindRange, 3> m_aRanges{};
    bool m_bNewViewAllowed = true;
    std::optional<GoToChoice> m_choice;
    // The kind whose range and value the edit shows; -1 before Prepare.
    int m_nShown = -1;
    std::array<QRadioButton*, 3> m_apKinds{};
    QLabel* m_pNumberLabel = nullptr;
    QLabel* m_pRange = nullptr;
    QSpinBox* m_pNumber = nullptr;
    QCheckBox* m_pNewView = nullptr;
};
