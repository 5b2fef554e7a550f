/*
 * Builds a form of controls from the list of settings a scan session reports and keeps the two in
 * step. A change in a control goes through apply to the device, and refresh then reads the whole
 * list back and writes it into the controls with their signals blocked, so the device's answer and
 * not the user's input is what stays on show. Rows and headings are created once, in the
 * constructor; later changes in the list alter their values and visibility, matched by setting
 * name.
 */
#include "images/scan_device_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{

using platform::ScanDeviceSetting;

// A setting under no heading.
constexpr std::size_t kNoHeading = std::numeric_limits<std::size_t>::max();
// Decimals of a decimal setting whose step is not whole.
constexpr int kFractionDecimals = 2;
// The widest range a decimal setting without one gets: the device's 16.16
// fixed point.
constexpr double kFixedLimit = 32767.0;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// The text form of a number as the device is given it. A decimal keeps up to ten significant
// digits without trailing zeros, so 0.25 gives "0.25" and 300.0 gives "300"; otherwise the value
// is rounded to a whole number.
std::string numberText(double value, bool decimal)
{
    return decimal ? QString::number(value, 'g', 10).toStdString()
                   : std::to_string(static_cast<long long>(std::llround(value)));
}

// Chooses the widget by the setting's kind and gives it its limits, but neither a value nor a
// connection: showValue and addRow do that, and both find the kind again from the widget's class.
QWidget* makeControl(const ScanDeviceSetting& setting, QWidget* parent)
{
    QWidget* control = nullptr;
    const QString suffix = setting.unit.empty() ? QString{} : " " + text(setting.unit);
    switch (setting.kind) {
    case ScanDeviceSetting::Kind::Switch:
        control = new QCheckBox(parent);
        break;
    case ScanDeviceSetting::Kind::Choice: {
        // The unit is part of the shown entry while the bare choice is kept as item data. A choice
        // of "300" with unit "dpi" shows "300 dpi", yet "300" is what goes to the device and what
        // showValue looks up.
        auto* list = new QComboBox(parent);
        for (const std::string& choice : setting.choices)
            list->addItem(text(choice) + suffix, text(choice));
        control = list;
        break;
    }
    case ScanDeviceSetting::Kind::Number:
        if (setting.bDecimal) {
            auto* spin = new QDoubleSpinBox(parent);
            // A step of 1 or 5 needs no decimals. A step of 0.5 or 1.5, or a step of 0, which
            // means none is given, gets two.
            const bool whole = setting.step >= 1.0 && std::floor(setting.step) == setting.step;
            spin->setDecimals(whole ? 0 : kFractionDecimals);
            spin->setRange(setting.bRange ? setting.minimum : -kFixedLimit,
                           setting.bRange ? setting.maximum : kFixedLimit);
            if (setting.step > 0)
                spin->setSingleStep(setting.step);
            spin->setSuffix(suffix);
            // Reports a typed number when editing ends. With tracking on, typing 300 would send 3,
            // 30 and 300 in turn, and the refresh after the first could rewrite the field under
            // the user's hands.
            spin->setKeyboardTracking(false);
            control = spin;
        } else {
            auto* spin = new QSpinBox(parent);
            // A whole number without a range of its own may take the full range of int.
            spin->setRange(setting.bRange ? static_cast<int>(setting.minimum) : INT_MIN,
                           setting.bRange ? static_cast<int>(setting.maximum) : INT_MAX);
            if (setting.step >= 1)
                spin->setSingleStep(static_cast<int>(setting.step));
            spin->setSuffix(suffix);
            spin->setKeyboardTracking(false);
            control = spin;
        }
        break;
    case ScanDeviceSetting::Kind::Text:
        control = new QLineEdit(parent);
        break;
    }
    control->setObjectName(text(setting.name));
    control->setToolTip(text(setting.description));
    return control;
}

// Writes the device's value into the control, reading the text by the widget's class. A choice
// that is not in the list leaves the list with nothing selected, as findData gives -1.
void showValue(QWidget* control, const ScanDeviceSetting& setting)
{
    // Without this, setting a check box or spin box would emit its change signal, call apply, and
    // so refresh again from inside a refresh.
    const QSignalBlocker quiet{control};
    if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(setting.value == "yes");
    else if (auto* list = qobject_cast<QComboBox*>(control))
        list->setCurrentIndex(list->findData(text(setting.value)));
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(control))
        spin->setValue(std::strtod(setting.value.c_str(), nullptr));
    else if (auto* whole = qobject_cast<QSpinBox*>(control))
        whole->setValue(static_cast<int>(std::strtol(setting.value.c_str(), nullptr, 10)));
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(text(setting.value));
}

} // namespace

CScanDeviceDlg::CScanDeviceDlg(platform::IScanSession& session, QWidget* parent)
    : QDialog(parent), m_Session(session)
{
    setWindowTitle(QStringLiteral("Scanner Settings"));
    auto* page = new QWidget;
    m_pForm = new QFormLayout(page);
    std::string group;
    std::size_t heading = kNoHeading;
    for (const ScanDeviceSetting& setting : m_Session.DeviceSettings()) {
        // A heading starts where the group name changes, so neighbours with the same group share
        // one. Groups A, A, none, A give two headings named A, with the third row under neither.
        if (setting.group != group && !setting.group.empty()) {
            // Escaped because the label is rich text: a "<" or "&" in the device's group name must
            // show as itself.
            auto* label = new QLabel("<b>" + text(setting.group).toHtmlEscaped() + "</b>", page);
            m_pForm->addRow(label);
            heading = m_Headings.size();
            m_Headings.push_back(label);
        }
        group = setting.group;
        addRow(setting, setting.group.empty() ? kNoHeading : heading);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* scan = buttons->addButton(QStringLiteral("&Scan"), QDialogButtonBox::AcceptRole);
    scan->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    resize(460, 420);
    // The rows have no values until now; this also hides the inactive ones before the dialog is
    // first shown.
    refresh();
}

QWidget* CScanDeviceDlg::Control(const std::string& name) const
{
    const auto row =
        std::find_if(m_Rows.begin(), m_Rows.end(), [&](const Row& r) { return r.name == name; });
    return row != m_Rows.end() ? row->pControl : nullptr;
}

void CScanDeviceDlg::addRow(const ScanDeviceSetting& setting, std::size_t heading)
{
    // The form's parent is the scrolled page, so the controls scroll with it. The constructor must
    // have set m_pForm before the first row.
    QWidget* control = makeControl(setting, m_pForm->parentWidget());
    m_pForm->addRow(text(setting.title), control);
    m_Rows.push_back({setting.name, control, heading});
    // The connections below keep their own copy of the name, as `setting` need not outlive this
    // call. The combo box uses its activated signal, which comes from the user's choice and not
    // from setCurrentIndex, and the text line reports when editing finishes, not at each key.
    const std::string name = setting.name;
    if (auto* box = qobject_cast<QCheckBox*>(control))
        connect(box, &QCheckBox::toggled, this,
                [this, name](bool on) { apply(name, on ? "yes" : "no"); });
    else if (auto* list = qobject_cast<QComboBox*>(control))
        connect(list, &QComboBox::activated, this, [this, name, list](int index) {
            apply(name, list->itemData(index).toString().toStdString());
        });
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(control))
        connect(spin, &QDoubleSpinBox::valueChanged, this,
                [this, name](double value) { apply(name, numberText(value, true)); });
    else if (auto* whole = qobject_cast<QSpinBox*>(control))
        connect(whole, &QSpinBox::valueChanged, this,
                [this, name](int value) { apply(name, numberText(value, false)); });
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        connect(line, &QLineEdit::editingFinished, this,
                [this, name, line] { apply(name, line->text().toStdString()); });
}

void CScanDeviceDlg::apply(const std::string& name, const std::string& value)
{
    // A value the device refuses is put back by the refresh.
    m_Session.SetDeviceSetting(name, value);
    refresh();
}

void CScanDeviceDlg::refresh()
{
    // The whole list is read again, since setting one value can change others, and it may come
    // back in another order or shorter. Rows are therefore matched by name, and a row whose
    // setting is gone is treated as inactive.
    const std::vector<ScanDeviceSetting> settings = m_Session.DeviceSettings();
    std::vector<bool> headingUsed(m_Headings.size(), false);
    for (const Row& row : m_Rows) {
        const auto setting = std::find_if(settings.begin(), settings.end(),
                                          [&](const auto& s) { return s.name == row.name; });
        const bool active = setting != settings.end() && setting->bActive;
        if (active) {
            showValue(row.pControl, *setting);
            if (row.nHeading != kNoHeading)
                headingUsed[row.nHeading] = true;
        }
        // Hides the label together with the control. An inactive row keeps its old value, which is
        // written anew when the setting becomes active.
        m_pForm->setRowVisible(row.pControl, active);
    }
    // A heading is shown while at least one row under it is active, so no heading stands over an
    // empty group.
    for (std::size_t i = 0; i < m_Headings.size(); ++i)
        m_pForm->setRowVisible(m_Headings[i], headingUsed[i]);
}
