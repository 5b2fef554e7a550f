/*
 * Edits a copy of the output port table, one port and bank at a time or all of them together. A
 * port of -1 means every listed port and a bank of -1 every bank; both are held in members that
 * the controls only mirror. A change of port or bank sets those members, then loadDefinition shows
 * the matching definition and setBankControls brings the bank controls into line. The name sets
 * and channel buttons are read back only in accept, which writes them to the chosen port and bank.
 * The table reaches the document only after OK.
 */
#include "midi/playback/instrument_settings_dlg.h"

#include "midi/playback/custom_instrument_names.h"
#include "midi/playback/custom_names_dlg.h"
#include "midi/playback/device_lists.h"
#include "midi/playback/instrument_names.h"
#include "midi/playback/midi_device_combo.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

constexpr int kChannels = 16;
constexpr int IDS_CANNOT_LOAD_NAMES = 49110;
constexpr int IDS_CANNOT_SAVE_NAMES = 49111;
constexpr int kInstrumentSets = 6;

void showFileFailure(int textId, const QString& path)
{
    platform::Message message;
    message.textId = textId;
    message.icon = platform::MsgIcon::Error;
    message.args = {path.toStdString()};
    platform::ShowMessage(message);
}

QString chooseCifFile(QWidget* parent, bool save, const QString& path)
{
    const QString filters = QStringLiteral("Custom Instrument Files (*.CIF);;All Files (*.*)");
    QFileDialog dialog(parent, QString(), path, filters);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Added by the file dialog when the user types a name without an extension.
    dialog.setDefaultSuffix(QStringLiteral("CIF"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// Empty text fails too, so callers need no test of their own before toInt. A sign or a space is
// also refused.
bool allDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

CInstrumentSettingsDlg::CInstrumentSettingsDlg(const InstrumentSettingsStart& start,
                                               QWidget* parent)
    : QDialog(parent), m_Table(start.table)
{
    setWindowTitle(QStringLiteral("INSTRUMENT SETTINGS"));
    m_fnChooseFile = [this](bool save, const QString& path) { return chooseCifFile(this, save, path); };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    layout->addLayout(top);

    top->addWidget(new QLabel(QStringLiteral("MIDI Port:"), this), 0, 0);
    m_pPort = new CMidiDeviceCombo(this);
    m_pPort->m_nLabelMode = 1;
    m_pPort->Create(start.nPort < 0 ? kAllDevices : start.nPort, false, true, true);
    top->addWidget(m_pPort, 0, 1);

    m_pBankLabel = new QLabel(QStringLiteral("Bank:"), this);
    top->addWidget(m_pBankLabel, 1, 0);
    auto* bankRow = new QHBoxLayout;
    m_pBankEdit = new QLineEdit(this);
    m_pBankEdit->setMaxLength(5);
    m_pBankEdit->installEventFilter(this);
    m_pBankScroll = new QScrollBar(Qt::Vertical, this);
    // Up raises the bank: the bar's value runs the other way.
    m_pBankScroll->setRange(0, kMaxBank);
    // The bank moves by one even on a click beside the slider.
    m_pBankScroll->setPageStep(1);
    m_pBankScroll->setFixedHeight(m_pBankEdit->sizeHint().height());
    m_pAllBanks = new QCheckBox(QStringLiteral("All"), this);
    bankRow->addWidget(m_pBankEdit);
    bankRow->addWidget(m_pBankScroll);
    bankRow->addWidget(m_pAllBanks);
    top->addLayout(bankRow, 1, 1);

    top->addWidget(new QLabel(QStringLiteral("Instrument:"), this), 2, 0);
    m_pInstrumentSet = new QComboBox(this);
    top->addWidget(m_pInstrumentSet, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("Drum Kit:"), this), 3, 0);
    m_pDrumSet = new QComboBox(this);
    top->addWidget(m_pDrumSet, 3, 1);

    auto* channels = new QGroupBox(QStringLiteral("Channels"), this);
    auto* grid = new QGridLayout(channels);
    grid->addWidget(new QLabel(QStringLiteral("Instrument"), channels), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Drum"), channels), 2, 0);
    for (int c = 0; c < kChannels; ++c) {
        grid->addWidget(new QLabel(QString::number(c + 1), channels), 0, c + 1, Qt::AlignHCenter);
        // Radio buttons with the same parent exclude one another by default, which would allow one
        // choice among all 32. A group for each channel limits the choice to its instrument and
        // drum buttons.
        auto* group = new QButtonGroup(channels);
        m_apInstrument[static_cast<std::size_t>(c)] = new QRadioButton(channels);
        m_apDrum[static_cast<std::size_t>(c)] = new QRadioButton(channels);
        group->addButton(m_apInstrument[static_cast<std::size_t>(c)]);
        group->addButton(m_apDrum[static_cast<std::size_t>(c)]);
        grid->addWidget(m_apInstrument[static_cast<std::size_t>(c)], 1, c + 1, Qt::AlignHCenter);
        grid->addWidget(m_apDrum[static_cast<std::size_t>(c)], 2, c + 1, Qt::AlignHCenter);
    }
    layout->addWidget(channels);

    auto* custom = new QGroupBox(QStringLiteral("Custom Instrument Names"), this);
    auto* customRow = new QHBoxLayout(custom);
    m_pSave = new QPushButton(QStringLiteral("&Save"), custom);
    m_pLoad = new QPushButton(QStringLiteral("&Load"), custom);
    m_pEdit = new QPushButton(QStringLiteral("&Edit"), custom);
    for (QPushButton* button : {m_pSave, m_pLoad, m_pEdit}) {
        // Push buttons in a dialog are auto-default, so Enter could press one of these instead of
        // OK.
        button->setAutoDefault(false);
        customRow->addWidget(button);
    }
    layout->addWidget(custom);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInstrumentSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The initial port: the first listed that the table has.
    for (int i = 0; i < m_pPort->count(); ++i) {
        const int port = m_pPort->itemData(i).toInt();
        if (port != kAllDevices && port < m_Table.nCount) {
            m_nInitialPort = port;
            break;
        }
    }
    if (start.nPort < 0) {
        m_pPort->setCurrentIndex(0);
        const int port = m_pPort->GetSelectedDevice();
        // The first row need not stand for all devices; if it is a single port, that port is
        // selected and the bank controls stay usable.
        m_nPort = port == kAllDevices || port < 0 ? -1 : port;
    } else {
        m_pPort->SelectDevice(start.nPort);
        m_nPort = start.nPort;
    }
    m_nBank = start.bAll ? -1 : std::clamp(start.nDefinition, 0, kMaxBank);
    // Comes before loadDefinition because it sets the bank to -1 when no single port is chosen,
    // and loadDefinition reads the bank.
    setBankControls();
    for (int set = 0; set < kInstrumentSets; ++set) {
        m_pInstrumentSet->addItem(QString::fromStdString(LoadSetName(set)));
        m_pDrumSet->addItem(QString::fromStdString(LoadSetName(set + kFirstDrumSet)));
    }
    loadDefinition();

    // The signals are connected only now, so that filling the controls above does not run the
    // handlers; onPortChanged, for one, would reset the starting bank to every bank.
    connect(m_pPort, &QComboBox::currentIndexChanged, this, [this] { onPortChanged(); });
    connect(m_pBankScroll, &QScrollBar::valueChanged, this,
            [this](int value) { onBankScrolled(value); });
    connect(m_pAllBanks, &QCheckBox::clicked, this, [this](bool checked) { onAllClicked(checked); });
    connect(m_pBankEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { onBankEdited(text); });
    connect(m_pBankEdit, &QLineEdit::editingFinished, this, [this] { commitBankEdit(); });
    connect(m_pSave, &QPushButton::clicked, this, [this] { onSave(); });
    connect(m_pLoad, &QPushButton::clicked, this, [this] { onLoad(); });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { onEdit(); });
}

QRadioButton* CInstrumentSettingsDlg::InstrumentRadio(int channel) const
{
    return m_apInstrument[static_cast<std::size_t>(channel)];
}

QRadioButton* CInstrumentSettingsDlg::DrumRadio(int channel) const
{
    return m_apDrum[static_cast<std::size_t>(channel)];
}

// Copies the definition of the current port and bank from the table into the controls. For every
// port it shows the initial port, and for every bank it shows bank 0. Nothing is written back, so
// set and channel choices not yet stored by accept are replaced by the table's values.
void CInstrumentSettingsDlg::loadDefinition()
{
    const int port = m_nPort < 0 ? m_nInitialPort : m_nPort;
    const int bank = m_nBank < 0 ? 0 : m_nBank;
    if (port >= 0 && port < kMidiOutputPorts) {
        const auto& definitions = m_Table.aRows[static_cast<std::size_t>(port)].aDefinitions;
        // A bank the port does not have shows the values loaded last.
        if (static_cast<std::size_t>(bank) < definitions.size())
            m_Edited = definitions[static_cast<std::size_t>(bank)];
    }
    m_pInstrumentSet->setCurrentIndex(std::clamp(m_Edited.nInstrumentSet, 0, kInstrumentSets - 1));
    // Drum sets are numbered from 6 but listed from 0, so set 8 selects row 2. A number outside
    // the list goes to the nearest end.
    m_pDrumSet->setCurrentIndex(
        std::clamp(m_Edited.nDrumSet - kFirstDrumSet, 0, kInstrumentSets - 1));
    for (int c = 0; c < kChannels; ++c) {
        // Bit c stands for channel c + 1: a mask of 0x0200 has only bit 9 set and marks channel 10
        // as drums.
        const bool drum = ((m_Edited.wDrumChannels >> c) & 1) != 0;
        m_apInstrument[static_cast<std::size_t>(c)]->setChecked(!drum);
        // One of the two calls passes true, and that one moves the choice; an exclusive group
        // ignores setChecked(false) on its checked button.
        m_apDrum[static_cast<std::size_t>(c)]->setChecked(drum);
    }
}

// Shows m_nPort and m_nBank in the bank controls. A single bank can be chosen only for a single
// port, so without one the bank becomes -1 and the "All" box is ticked and disabled.
void CInstrumentSettingsDlg::setBankControls()
{
    // setValue below emits valueChanged, which would come back through onBankScrolled. With every
    // bank selected the bar goes to 16383, which that handler would read as bank 0, and the
    // selection of every bank would be lost.
    m_bSettingBank = true;
    if (m_nPort < 0)
        m_nBank = -1;
    m_pAllBanks->setEnabled(m_nPort >= 0);
    m_pBankLabel->setEnabled(m_nPort >= 0);
    const bool all = m_nBank < 0;
    m_pBankEdit->setEnabled(!all);
    m_pBankScroll->setEnabled(!all);
    m_pAllBanks->setChecked(all);
    m_strBankText = all ? QString() : QString::number(m_nBank);
    m_pBankEdit->setText(m_strBankText);
    // Bank 0 lies at the bottom, value 16383. From bank 5, value 16378, one step up gives 16377
    // and so bank 6.
    m_pBankScroll->setValue(kMaxBank - std::max(m_nBank, 0));
    m_bSettingBank = false;
}

void CInstrumentSettingsDlg::onPortChanged()
{
    const int port = m_pPort->GetSelectedDevice();
    m_nPort = port == kAllDevices ? -1 : port;
    // A new port starts with every bank selected, whatever bank was chosen for the previous port.
    m_nBank = -1;
    loadDefinition();
    setBankControls();
}

void CInstrumentSettingsDlg::onBankScrolled(int value)
{
    if (m_bSettingBank)
        return;
    m_nBank = std::clamp(kMaxBank - value, 0, kMaxBank);
    loadDefinition();
    setBankControls();
}

void CInstrumentSettingsDlg::onAllClicked(bool checked)
{
    // Unticking the box goes to bank 0, not to the bank that was chosen before it was ticked.
    m_nBank = checked ? -1 : 0;
    loadDefinition();
    setBankControls();
}

// Checks each edit by the user and keeps the last valid text in m_strBankText. The bank itself
// does not change until commitBankEdit, so the definition is not reloaded for each digit typed.
void CInstrumentSettingsDlg::onBankEdited(const QString& text)
{
    if (allDigits(text)) {
        m_strBankText = text;
        return;
    }
    // setText does not emit textEdited, so this does not call the handler again. Deleting the last
    // digit also ends here: the old text returns, selected, and the next digit typed replaces it.
    m_pBankEdit->setText(m_strBankText);
    QApplication::beep();
    m_pBankEdit->selectAll();
}

void CInstrumentSettingsDlg::commitBankEdit()
{
    // While every bank is selected the field is disabled and empty, and committing it must not
    // pick a bank.
    if (m_bSettingBank || !m_pBankEdit->isEnabled() || !allDigits(m_pBankEdit->text()))
        return;
    // Five digits may exceed the highest bank.
    m_nBank = std::min(m_pBankEdit->text().toInt(), kMaxBank);
    loadDefinition();
    setBankControls();
}

bool CInstrumentSettingsDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the field handles the event itself. Queuing the selection lets that
    // handling finish first, so it cannot undo the selection.
    if (watched == m_pBankEdit && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(m_pBankEdit, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void CInstrumentSettingsDlg::onSave()
{
    const int instrumentSet = m_pInstrumentSet->currentIndex();
    const int drumSet = m_pDrumSet->currentIndex();
    const QString path = m_fnChooseFile(true, QString::fromStdString(CustomNames().strPath));
    // An empty path means the user cancelled and is no failure; a result of 0 from SaveCustomNames
    // is.
    if (!path.isEmpty() && SaveCustomNames(kCustomInstrumentSet, kCustomDrumSet, path.toStdString()) == 0)
        showFileFailure(IDS_CANNOT_SAVE_NAMES, path);
    m_pInstrumentSet->setCurrentIndex(instrumentSet);
    m_pDrumSet->setCurrentIndex(drumSet);
}

void CInstrumentSettingsDlg::onLoad()
{
    const QString path = m_fnChooseFile(false, QString::fromStdString(CustomNames().strPath));
    if (path.isEmpty())
        return;
    if (LoadCustomNames(path.toStdString()) == 0) {
        showFileFailure(IDS_CANNOT_LOAD_NAMES, path);
        return;
    }
    // Both lists switch to their custom entry, row 5 in each (11 - 6 for the drums). This changes
    // only the controls; the table takes the choice in accept.
    m_pInstrumentSet->setCurrentIndex(kCustomInstrumentSet);
    m_pDrumSet->setCurrentIndex(kCustomDrumSet - kFirstDrumSet);
}

void CInstrumentSettingsDlg::onEdit()
{
    CCustomNamesDlg names(this);
    // The result is not needed, since that dialog copies its names into the custom sets itself on
    // OK.
    names.exec();
}

// Writes to one port of the working table, at the bank in m_nBank. A port number outside the table
// is ignored.
void CInstrumentSettingsDlg::storeInto(int port, const MidiInstrumentDefinition& definition)
{
    if (port < 0 || port >= kMidiOutputPorts)
        return;
    auto& definitions = m_Table.aRows[static_cast<std::size_t>(port)].aDefinitions;
    if (m_nBank < 0) {
        // Only the banks the port already has are overwritten; their number stays the same.
        std::fill(definitions.begin(), definitions.end(), definition);
        return;
    }
    const auto bank = static_cast<std::size_t>(m_nBank);
    // Banks skipped on the way read as the port's default.
    if (bank >= definitions.size())
        definitions.resize(bank + 1, definitions.front());
    // If the port had one definition and the bank is 3, the list has grown to four: banks 1 and 2
    // are copies of bank 0, and bank 3 is replaced here.
    definitions[bank] = definition;
}

void CInstrumentSettingsDlg::accept()
{
    if (m_pBankEdit->hasFocus())
        commitBankEdit();
    MidiInstrumentDefinition definition;
    definition.nInstrumentSet = m_pInstrumentSet->currentIndex();
    definition.nDrumSet = m_pDrumSet->currentIndex() + kFirstDrumSet;
    definition.wDrumChannels = 0;
    for (int c = 0; c < kChannels; ++c) {
        // Each channel has one of its two buttons checked, so an unchecked instrument button means
        // drums; channel 10 alone gives 0x0200.
        if (!m_apInstrument[static_cast<std::size_t>(c)]->isChecked())
            definition.wDrumChannels |= static_cast<std::uint16_t>(1U << c);
    }
    if (m_nPort >= 0) {
        storeInto(m_nPort, definition);
    } else {
        // Every port means the ports in the combo box. Ports of the table that are not listed keep
        // their definitions, and the entry for all devices is skipped because it is not a port.
        for (int i = 0; i < m_pPort->count(); ++i) {
            const int port = m_pPort->itemData(i).toInt();
            if (port != kAllDevices)
                storeInto(port, definition);
        }
    }
    QDialog::accept();
}

// The dialog runs modally on its own copy of the table, so Cancel leaves the document's instrument
// settings as they were.
void RunInstrumentSettingsDialog(CMidDoc& document, int track, int channel, QWidget* parent)
{
    CInstrumentSettingsDlg dialog(document.GetInstrumentSettingsStart(track, channel), parent);
    if (dialog.exec() == QDialog::Accepted)
        document.OnInstrumentSettings(dialog.Table());
}
