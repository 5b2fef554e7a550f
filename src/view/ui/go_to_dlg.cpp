/*
 * Asks the user for a page or measure to go to and returns the choice, or nothing when the dialog
 * is cancelled. Prepare loads one number range per kind and checks a radio button; the button's
 * signal leads through onKindToggled to showKind, which fills the single spin box all kinds share.
 * m_nShown names the kind whose number the box holds, so storeValue must run before it changes.
 * The kind last picked outlives the dialog in g_nGoToKind.
 */
#include "view/ui/go_to_dlg.h"

#include "app/app_mode_flags.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>

// Written as soon as a kind is picked, so it is kept even after Cancel.
int g_nGoToKind = kGoToPage;

namespace
{

constexpr std::uint32_t kGoToKindBits = kModeGoToPart | kModeGoToPage;
constexpr int kGoToKindShift = 8;

// A spin box whose edit takes any signed number, limited to the range when
// it is read, so that a number past either end goes to that end.
class CSignedSpin final : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    // Accepts numbers outside the range, which valueFromText then limits; text that does not fit
    // an int is refused.
    QValidator::State validate(QString& text, int&) const override
    {
        if (text.isEmpty() || text == QStringLiteral("-"))
            return QValidator::Intermediate;
        bool ok = false;
        text.toInt(&ok);
        return ok ? QValidator::Acceptable : QValidator::Invalid;
    }
    // With a range of 1 to 12, typing 40 gives 12 and -3 gives 1.
    int valueFromText(const QString& text) const override
    {
        return static_cast<int>(std::clamp(text.toLongLong(), static_cast<long long>(minimum()),
                                           static_cast<long long>(maximum())));
    }
};

} // namespace

CGoToDlg::CGoToDlg(std::uint32_t* modeFlags, QWidget* parent) : QDialog(parent)
{
    // A requested kind overrides the remembered one. The bits hold the kind plus one, so 2 selects
    // kind 1 and 0 keeps the old kind. They are cleared in the caller's word, so a request counts
    // once.
    if (modeFlags != nullptr) {
        const int request = static_cast<int>((*modeFlags & kGoToKindBits) >> kGoToKindShift);
        if (request != 0)
            g_nGoToKind = request - 1;
        *modeFlags &= ~kGoToKindBits;
    }
    setWindowTitle(QStringLiteral("Go To ..."));
    auto* group = new QGroupBox(QStringLiteral("Location"), this);
    auto* grid = new QGridLayout(group);
    const std::array<QString, 3> captions{QStringLiteral("&Score Part"), QStringLiteral("&Page"),
                                          QStringLiteral("&Measure")};
    for (int kind = 0; kind < 3; ++kind) {
        auto* button = new QRadioButton(captions.at(static_cast<std::size_t>(kind)), group);
        m_apKinds.at(static_cast<std::size_t>(kind)) = button;
        grid->addWidget(button, kind, 2);
        connect(button, &QRadioButton::toggled, this,
                [this, kind](bool checked) { onKindToggled(kind, checked); });
    }
    // Hidden rather than left out, so that button indexes still match the kinds.
    m_apKinds[kGoToScorePart]->hide();
    m_pNumberLabel = new QLabel(QStringLiteral("&number:"), group);
    grid->addWidget(m_pNumberLabel, 1, 0);
    grid->setColumnMinimumWidth(1, 40);
    m_pNumber = new CSignedSpin(group);
    m_pNumberLabel->setBuddy(m_pNumber);
    grid->addWidget(m_pNumber, 3, 0);
    m_pRange = new QLabel(group);
    grid->addWidget(m_pRange, 3, 2);
    m_pNewView = new QCheckBox(QStringLiteral("Open &target in new view"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGoToDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGoToDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_pNewView);
    layout->addWidget(buttons);
}

std::optional<GoToChoice> CGoToDlg::Ask(const GoToRequest& request)
{
    Prepare(request);
    exec();
    // Still empty after Cancel, because only accept fills it.
    return m_choice;
}

void CGoToDlg::Prepare(const GoToRequest& request)
{
    m_choice.reset();
    // Keeps the storeValue set off by checking a button from writing the box's old number over the
    // new ranges.
    m_nShown = -1;
    m_aRanges[kGoToScorePart] = {1, request.m_nScorePartCount, request.m_nScorePart};
    m_aRanges[kGoToPage] = {1, request.m_nPageCount, request.m_nPage};
    m_aRanges[kGoToMeasure] = {request.m_nFirstMeasure, request.m_nLastMeasure, request.m_nMeasure};
    m_bNewViewAllowed = request.m_bNewViewAllowed;
    m_pNewView->setEnabled(m_bNewViewAllowed);
    // The score-part choice is hidden, so a request for it shows pages.
    if (g_nGoToKind < kGoToPage || g_nGoToKind > kGoToMeasure)
        g_nGoToKind = kGoToPage;
    QRadioButton* button = m_apKinds.at(static_cast<std::size_t>(g_nGoToKind));
    // A button already checked emits no toggled signal, so its kind is shown directly.
    if (button->isChecked())
        showKind(g_nGoToKind);
    else
        button->setChecked(true); // shown by onKindToggled
}

void CGoToDlg::accept()
{
    if (m_nShown < 0)
        return;
    storeValue();
    m_choice = GoToChoice{m_nShown, m_aRanges.at(static_cast<std::size_t>(m_nShown)).m_nCurrent,
                          m_bNewViewAllowed && m_pNewView->isChecked()};
    QDialog::accept();
}

void CGoToDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_nShown < 0)
        return;
    // Both widgets' geometry is relative to their parent, so the line's ends are mapped to the
    // dialog.
    const QRadioButton* checked = m_apKinds.at(static_cast<std::size_t>(m_nShown));
    const QRect label = m_pNumberLabel->geometry();
    const QRect button = checked->geometry();
    const QPoint from = m_pNumberLabel->parentWidget()->mapTo(
        this, QPoint(label.right(), label.center().y()));
    const QPoint to = checked->parentWidget()->mapTo(this, QPoint(button.left(), button.center().y()));
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(from, to);
}

void CGoToDlg::onKindToggled(int kind, bool checked)
{
    // The button losing its check signals too; only the newly checked one counts.
    if (!checked)
        return;
    storeValue();
    g_nGoToKind = kind;
    showKind(kind);
    update();
}

void CGoToDlg::showKind(int kind)
{
    m_nShown = kind;
    const KindRange& range = m_aRanges.at(static_cast<std::size_t>(kind));
    m_pRange->setText(QStringLiteral("%1 ... %2").arg(range.m_nMin).arg(range.m_nMax));
    // An empty range such as 1 to 0 becomes 1 to 1. The range is set before the value, which the
    // box would otherwise limit to the old range.
    m_pNumber->setRange(range.m_nMin, std::max(range.m_nMin, range.m_nMax));
    m_pNumber->setValue(range.m_nCurrent);
}

void CGoToDlg::storeValue()
{
    if (m_nShown < 0)
        return;
    // Takes in typed text the box has not yet turned into its value.
    m_pNumber->interpretText();
    KindRange& range = m_aRanges.at(static_cast<std::size_t>(m_nShown));
    range.m_nCurrent = std::clamp(m_pNumber->value(), range.m_nMin, std::max(range.m_nMin, range.m_nMax));
}
