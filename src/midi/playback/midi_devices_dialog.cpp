/*
 * Lets the user choose MIDI inputs and output ports in two lists and turns the selection into bit
 * masks. AskMidiDevices collects the device names and the document's masks and runs the dialog,
 * whose constructor fills the lists with rows that carry their device number. Each change of the
 * output selection is corrected at once, and GetChoice reads the masks back from the selected
 * rows. The document is only read here.
 */
#include "midi/playback/midi_devices_dialog.h"

#include "midi/playback/device_lists.h"
#include "midi/playback/output_device_table.h"
#include "platform/string_table.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace
{

constexpr int kIdsBuiltInSynthesizer = 24704;

// Selects the row when the device's bit is set: mask 5 selects devices 0 and 2. The item is
// created inside the list, which then owns it, and it has to be there before setSelected can have
// an effect. The test against 32 keeps the shift within the mask's width.
void addDevice(QListWidget& list, const std::string& name, int device, std::uint32_t mask)
{
    auto* item = new QListWidgetItem(QString::fromStdString(name), &list);
    item->setData(Qt::UserRole, device);
    item->setSelected(device < 32 && ((mask >> device) & 1) != 0);
}

// The reverse of addDevice: selected devices 1 and 3 give 2 + 8 = 10. No selection gives 0.
std::uint32_t maskOf(const QListWidget& list)
{
    std::uint32_t mask = 0;
    for (const QListWidgetItem* item : list.selectedItems())
        mask |= 1u << (item->data(Qt::UserRole).toInt() & 31);
    return mask;
}

} // namespace

CMidiDevicesDlg::CMidiDevicesDlg(const MidiDevicesStart& start, QWidget* parent)
    : QDialog(parent), m_pInputs(new QListWidget(this)), m_pOutputs(new QListWidget(this))
{
    setWindowTitle(tr("Midi devices"));
    // Set before the rows are added: in the default single-selection mode, selecting a second row
    // while filling would drop the first.
    m_pInputs->setSelectionMode(QAbstractItemView::MultiSelection);
    m_pOutputs->setSelectionMode(QAbstractItemView::MultiSelection);
    const int inputs = std::min(static_cast<int>(start.aInputs.size()), kMaxDevices);
    for (int device = 0; device < inputs; ++device)
        addDevice(*m_pInputs, start.aInputs[static_cast<std::size_t>(device)], device,
                  start.masks.dwInputs);
    // Device 0 takes its name from the string table and is listed even when there are no output
    // ports, so the loop below starts at port 1 and row numbers equal port numbers.
    addDevice(*m_pOutputs, std::string(platform::LoadString(kIdsBuiltInSynthesizer)), 0,
              start.masks.dwOutputs);
    const int outputs = std::min(static_cast<int>(start.aOutputs.size()), kMaxDevices);
    for (int port = 1; port < outputs; ++port)
        addDevice(*m_pOutputs, start.aOutputs[static_cast<std::size_t>(port)], port,
                  start.masks.dwOutputs);
    // Connected after the rows are filled, so the starting selection does not set off the
    // correction while the list is incomplete.
    connect(m_pOutputs, &QListWidget::itemSelectionChanged, this,
            &CMidiDevicesDlg::OnOutputSelectionChanged);

    auto* inputLabel = new QLabel(tr("&Input:"), this);
    inputLabel->setBuddy(m_pInputs);
    auto* outputLabel = new QLabel(tr("&Output:"), this);
    outputLabel->setBuddy(m_pOutputs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(inputLabel, 0, 0);
    layout->addWidget(outputLabel, 0, 1);
    layout->addWidget(m_pInputs, 1, 0);
    layout->addWidget(m_pOutputs, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

void CMidiDevicesDlg::OnOutputSelectionChanged()
{
    // setSelected below emits the same signal again. Without this flag the nested call would
    // correct a selection that is only partly applied.
    if (m_bFixing)
        return;
    std::vector<bool> selected;
    for (int row = 0; row < m_pOutputs->count(); ++row)
        selected.push_back(m_pOutputs->item(row)->isSelected());
    // Works on a copy of the row states, which is then written back as a whole.
    FixOutputSelection(selected);
    m_bFixing = true;
    for (int row = 0; row < m_pOutputs->count(); ++row)
        m_pOutputs->item(row)->setSelected(selected[static_cast<std::size_t>(row)]);
    m_bFixing = false;
}

MidiDevicesChoice CMidiDevicesDlg::GetChoice() const
{
    return {maskOf(*m_pInputs), maskOf(*m_pOutputs)};
}

std::optional<MidiDevicesChoice> AskMidiDevices(const CMidDoc& document, QWidget* parent)
{
    MidiDevicesStart start;
    start.aInputs = GetMidiInputDevices();
    const MidiOutputTable& table = GetOutputDeviceTable();
    for (int port = 0; port < table.nCount; ++port)
        start.aOutputs.push_back(table.aRows[static_cast<std::size_t>(port)].strName);
    start.masks = {document.m_dwInputMask, document.m_dwOutputMask};
    CMidiDevicesDlg dialog(start, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetChoice();
}
