/*
 * Edits the group bits of a staff table through a list with one row per entry. A button hands the
 * list's selection to m_Groups, which changes the table; repair and barline derivation follow as
 * the check boxes ask, and then the rows are redrawn. Changes go straight into the caller's table,
 * even before OK, so Cancel undoes nothing here. OK validates without repairing and closes the
 * dialog only when no entry is at fault.
 */
#include "dialogs/structure/staff_groups_dlg.h"

#include "dialogs/staff_groups.h"
#include "platform/message_box.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// "Error at part %1 (\"%2\")"
constexpr int IDS_STAFF_GROUP_ERROR = 118;

constexpr int kClearAll = 1026;
constexpr int kClearBarlines = 1028;
constexpr int kClearBrace = 1029;
constexpr int kClearGrandStaff = 1030;
constexpr int kRepairCheck = 1040;
constexpr int kBarlinesFollowCheck = 1041;

// The picture of a staff's groups: its height is a list row's.
constexpr int kRowHeight = 24;
// Must hold the three columns drawn by groupsPicture, the rightmost placed from this edge; the
// list's icon size uses it too.
constexpr int kPictureWidth = 44;

// What a button passes to change(): the group type, whether it is set or cleared, and whether just
// the selected staves are affected.
struct ButtonRow {
    int id;
    const char* text;
    int type;
    bool set;
    bool selectedOnly;
};
// The order here is the layout order, two buttons to a row. "Clear All" has `set` true because
// clearing is itself the type being applied, while the other clear buttons take a type away.
constexpr ButtonRow kButtons[] = {
    {1024, "&Brace", kGroupBrace, true, true},
    {1025, "&Grand Staff", kGroupGrandStaff, true, true},
    {1027, "Bar&line Group", kGroupBarline, true, true},
    {kClearBrace, "Clear B&race", kGroupBrace, false, true},
    {kClearGrandStaff, "Clear Grand S&taff", kGroupGrandStaff, false, true},
    {kClearAll, "&Clear All", kGroupClear, true, true},
    {kClearBarlines, "Clear All Barl&ines", kGroupBarline, false, false},
};

// A staff's word packs three group codes, at shifts 0 (barline), 4 (brace) and 8 (grand staff).
std::uint16_t fieldOf(std::uint16_t word, int shift)
{
    return static_cast<std::uint16_t>((word >> shift) & kGroupFieldMask);
}

// One group column of the picture: a band with its sides, closed at the top
// for a first staff, at the bottom for a last one, at both for a group of
// one.
void drawGroup(QPainter& painter, const QRect& column, std::uint16_t code, const QColor& fill)
{
    // Bit 0 marks a member, bit 1 the first staff and bit 2 the last. Code 3 starts 3 pixels down
    // with a closed top and an open bottom, code 1 draws just the sides, and code 7 is closed at
    // both ends.
    if ((code & 1) == 0)
        return;
    const bool first = (code & 2) != 0;
    const bool last = (code & 4) != 0;
    const QRect band = column.adjusted(0, first ? 3 : 0, 0, last ? -3 : 0);
    painter.fillRect(band, fill);
    painter.setPen(Qt::black);
    painter.drawLine(band.topLeft(), band.bottomLeft());
    painter.drawLine(band.topRight(), band.bottomRight());
    if (first)
        painter.drawLine(band.topLeft(), band.topRight());
    if (last)
        painter.drawLine(band.bottomLeft(), band.bottomRight());
}

QPixmap groupsPicture(std::uint16_t word)
{
    QPixmap picture(kPictureWidth, kRowHeight);
    // A new pixmap has undefined contents, so it must be filled before drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawGroup(painter, QRect(2, 0, 10, kRowHeight - 1), fieldOf(word, 8), QColor(0x00, 0xff, 0x00));
    drawGroup(painter, QRect(16, 0, 8, kRowHeight - 1), fieldOf(word, 4), QColor(0xff, 0xff, 0x00));
    drawGroup(painter, QRect(kPictureWidth - 6, 0, 3, kRowHeight - 1), fieldOf(word, 0), Qt::white);
    return picture;
}

} // namespace

CStaffGroupsDlg::CStaffGroupsDlg(SystemStaffTable& table, std::vector<std::string> partNames,
                                 QWidget* parent)
    : QDialog(parent), m_Table(table), m_aPartNames(std::move(partNames)), m_Groups(table),
      m_pList(new QListWidget(this)), m_pRepair(new QCheckBox(tr("&Repair groups"), this)),
      m_pBarlinesFollow(new QCheckBox(tr("Barlines &follow groups"), this))
{
    setWindowTitle(tr("Bracketing"));
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setIconSize(QSize(kPictureWidth, kRowHeight));
    auto* buttons = new QGridLayout;
    int at = 0;
    for (const ButtonRow& row : kButtons) {
        auto* button = new QPushButton(tr(row.text), this);
        button->setAutoDefault(false);
        buttons->addWidget(button, at / 2, at % 2);
        ++at;
        m_aButtons.emplace_back(row.id, button);
        connect(button, &QPushButton::clicked, this,
                [this, row] { change(row.type, row.set, row.selectedOnly); });
    }
    // Checked before the signal is connected, so opening the dialog does not run the repair.
    m_pRepair->setChecked(true);
    // Switching repair on repairs the table at once; switching it off keeps what was already
    // repaired.
    connect(m_pRepair, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ValidateStaffGroups(m_Table, true);
        refresh();
    });
    // Switching this on replaces the barline groups at once. The refresh is needed in both
    // directions, as the barline buttons depend on this box.
    connect(m_pBarlinesFollow, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            DeriveBarlineGroups(m_Table);
        refresh();
    });
    connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CStaffGroupsDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CStaffGroupsDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addLayout(buttons);
    layout->addWidget(m_pRepair);
    layout->addWidget(m_pBarlinesFollow);
    layout->addWidget(box);

    // Marks of a kind without its member bit are strays: the field goes.
    const int count = std::clamp<int>(m_Table.m_nCount, 0, kMaxStaves);
    // With 0x0016 the low field is 6, without bit 0, and is cleared, while the brace field is 1
    // and stays, leaving 0x0010.
    for (int entry = 0; entry < count; ++entry) {
        std::uint16_t& word = m_Table.m_aEntries[entry].m_wGroupBits;
        for (const int shift : {0, 4, 8})
            if ((fieldOf(word, shift) & 1) == 0)
                word = static_cast<std::uint16_t>(word & ~(kGroupFieldMask << shift));
    }
    // Row n stands for table entry n; selection(), Select() and refresh() rely on this, so the
    // list must not be sorted or filtered. The texts and pictures come from refresh().
    for (int entry = 0; entry < count; ++entry)
        m_pList->addItem(new QListWidgetItem(m_pList));
    refresh();
}

// Replaces the selection; entries without a row are ignored.
void CStaffGroupsDlg::Select(const std::vector<int>& entries)
{
    m_pList->clearSelection();
    for (const int entry : entries)
        if (QListWidgetItem* item = m_pList->item(entry))
            item->setSelected(true);
}

QPushButton* CStaffGroupsDlg::Button(int id) const
{
    for (const auto& [buttonId, button] : m_aButtons)
        if (buttonId == id)
            return button;
    return nullptr;
}

QCheckBox* CStaffGroupsDlg::Check(int id) const
{
    return id == kRepairCheck ? m_pRepair : id == kBarlinesFollowCheck ? m_pBarlinesFollow : nullptr;
}

// Entries come back in ascending order, whatever order they were clicked in.
std::vector<int> CStaffGroupsDlg::selection() const
{
    std::vector<int> entries;
    for (int row = 0; row < m_pList->count(); ++row)
        if (m_pList->item(row)->isSelected())
            entries.push_back(row);
    return entries;
}

void CStaffGroupsDlg::change(int type, bool set, bool selectedOnly)
{
    // m_Groups keeps its own selection, so it must be given the list's before each change.
    m_Groups.SetSelection(selection());
    // Mind the argument order: SetGroupType takes selectedOnly before set, the reverse of this
    // method. A result of 0 ends the change with no repair or redraw.
    if (m_Groups.SetGroupType(type, selectedOnly, set) == 0)
        return;
    // Repair runs before afterChange so that barlines are derived from repaired brackets. "Clear
    // All Barlines", which ignores the selection, skips it.
    if (selectedOnly && m_pRepair->isChecked())
        ValidateStaffGroups(m_Table, true);
    afterChange(type);
}

void CStaffGroupsDlg::afterChange(int type)
{
    // Deriving takes precedence over completing: while barlines follow the brackets, hand-made
    // barline groups would be overwritten anyway.
    if (m_pBarlinesFollow->isChecked())
        DeriveBarlineGroups(m_Table);
    else if (type == kGroupBarline)
        CompleteBarlineGroups(m_Table);
    refresh();
}

void CStaffGroupsDlg::refresh()
{
    // Redraws every row, since a repair or derivation can alter staves outside the selection.
    // Items are updated in place, which keeps the selection.
    for (int row = 0; row < m_pList->count(); ++row) {
        const StaffEntry& entry = m_Table.m_aEntries[row];
        const std::size_t part = entry.m_bPart;
        // Names are looked up by part number, not by row: an entry with m_bPart 2 shows "3" and
        // m_aPartNames[2], whichever row it is in. A part beyond the names gets an empty one.
        const std::string name = part < m_aPartNames.size() ? m_aPartNames[part] : std::string{};
        QListWidgetItem* item = m_pList->item(row);
        item->setText(QStringLiteral("%1   %2").arg(part + 1).arg(QString::fromStdString(name)));
        item->setIcon(QIcon(groupsPicture(entry.m_wGroupBits)));
        item->setData(Qt::UserRole, static_cast<int>(part));
    }
    updateButtons();
}

void CStaffGroupsDlg::updateButtons()
{
    const bool selected = !m_pList->selectedItems().isEmpty();
    const bool barlinesFree = !m_pBarlinesFollow->isChecked();
    for (const auto& [id, button] : m_aButtons) {
        // 1027 sets a barline group on the selection and so needs one; "Clear All Barlines" does
        // not. Both are off while barlines follow the brackets.
        if (id == 1027 || id == kClearBarlines)
            button->setEnabled(barlinesFree && (id == kClearBarlines || selected));
        else
            button->setEnabled(selected);
    }
}

void CStaffGroupsDlg::accept()
{
    // Passing false checks without repairing. A negative result means no fault; otherwise it is
    // the index of the entry at fault.
    const int fault = ValidateStaffGroups(m_Table, false);
    if (fault < 0) {
        QDialog::accept();
        return;
    }
    Select({fault});
    const std::size_t part = m_Table.m_aEntries[fault].m_bPart;
    platform::Message message;
    message.textId = IDS_STAFF_GROUP_ERROR;
    message.buttons = platform::MsgButtons::RetryCancel;
    message.icon = platform::MsgIcon::Error;
    message.args = {std::to_string(part + 1), part < m_aPartNames.size() ? m_aPartNames[part] : std::string{}};
    // Retry leaves the dialog open with the faulty staff selected; any other answer closes it as
    // Cancel does.
    if (platform::ShowMessage(message) != platform::MsgAnswer::Retry)
        reject();
}
