#include "app/qt_auto_save_dialog.h"

#include "platform/title_bar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QVBoxLayout>

#include <array>

namespace
{

// The rule's choices in the order of their modes.
constexpr std::array<const char*, 4> kModeNames{"&Every", "E&very", "&What is First", "&Never"};

// The dialog opens with its backup file name folded away; a double click
// on its background unfolds it, and another folds it again.
class CFoldingDialog : public QDialog
{
public:
    explicit CFoldingDialog(QWidget* parent) : QDialog(parent) {}
    void SetFolded(QWidget* folded)
    {
        m_pFolded = folded;
        m_pFolded->setVisible(false);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (m_pFolded != nullptr) {
            m_pFolded->setVisible(!m_pFolded->isVisible());
            adjustSize();
        }
        QDialog::mouseDoubleClickEvent(event);
    }

private:
    QWidget* m_pFolded = nullptr;
};

} // namespace

bool CQtAutoSaveDialog::DoModal(AutoSaveOptions& options)
{
    CFoldingDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Auto Save Options"));
    auto* layout = new QVBoxLayout(&dialog);
    // The dialog takes the height of what it shows, folded or not.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* rule = new QGroupBox(QStringLiteral("Save Rule"), &dialog);
    auto* ruleLayout = new QFormLayout(rule);
    auto* modes = new QButtonGroup(&dialog);
    std::array<QRadioButton*, 4> radios{};
    for (std::size_t mode = 0; mode < kModeNames.size(); ++mode) {
        radios[mode] = new QRadioButton(QString::fromLatin1(kModeNames[mode]), rule);
        modes->addButton(radios[mode], static_cast<int>(mode));
    }
    auto* minutes = new QSpinBox(rule);
    minutes->setRange(kAutoSaveMinMinutes, kAutoSaveMaxMinutes);
    minutes->setValue(options.m_Rule.m_nIntervalMinutes);
    minutes->setSuffix(QStringLiteral(" mins"));
    auto* actions = new QSpinBox(rule);
    actions->setRange(kAutoSaveMinActions, kAutoSaveMaxActions);
    actions->setValue(options.m_Rule.m_nActions);
    actions->setSuffix(QStringLiteral(" actions"));
    // A number typed out of range ("1" where 5 is the least) becomes the
    // nearest one the rule takes, shown as it will be kept, rather than
    // silently giving way to the value before.
    minutes->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    actions->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    ruleLayout->addRow(radios[0], minutes);
    ruleLayout->addRow(radios[1], actions);
    ruleLayout->addRow(radios[2]);
    ruleLayout->addRow(radios[3]);
    layout->addWidget(rule);
    auto* file = new QGroupBox(QStringLiteral("File Specification"), &dialog);
    auto* fileLayout = new QVBoxLayout(file);
    auto* path = new QLineEdit(QString::fromStdString(options.m_strPath), file);
    path->setMaxLength(static_cast<int>(kAutoSaveMaxPath));
    fileLayout->addWidget(path);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    layout->addWidget(file);
    dialog.SetFolded(file);
    // Wide enough for the title bar to show "Auto Save Options" whole.
    const QMargins margins = layout->contentsMargins();
    layout->addStrut(platform::TitleBarWidth(dialog) - margins.left() - margins.right());

    // Each field is offered only while the rule uses it.
    const auto enableByMode = [=](int mode) {
        minutes->setEnabled(mode == kAutoSaveEveryInterval || mode == kAutoSaveWhicheverFirst);
        actions->setEnabled(mode == kAutoSaveEveryActions || mode == kAutoSaveWhicheverFirst);
        path->setEnabled(mode < kAutoSaveNever);
    };
    const int mode = options.m_Rule.m_nMode >= kAutoSaveNever ? kAutoSaveNever : options.m_Rule.m_nMode;
    radios[static_cast<std::size_t>(mode)]->setChecked(true);
    enableByMode(mode);
    QObject::connect(modes, &QButtonGroup::idClicked, &dialog, enableByMode);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options.m_Rule.m_nMode = modes->checkedId();
    options.m_Rule.m_nIntervalMinutes = minutes->value();
    options.m_Rule.m_nActions = actions->value();
    options.m_strPath = path->text().toStdString();
    return true;
}
