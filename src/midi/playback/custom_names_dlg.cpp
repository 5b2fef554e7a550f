/*
 * Lets the user edit both custom name tables on working copies, one per tab, and hands them to the
 * process-wide names when the dialog is accepted. A line is edited in a line editor laid over its
 * row: BeginEdit opens it, storeEdit writes its text to the working copy, and endEdit closes it
 * without storing. The row under edit, or -1, is the state that the buttons, the key handling, OK
 * and Cancel go by. Nothing here writes the names file.
 */
#include "midi/playback/custom_names_dlg.h"

#include "midi/playback/custom_instrument_names.h"
#include "midi/playback/instrument_names.h"
#include "platform/string_table.h"
#include "platform/text_codepage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace
{

constexpr int IDS_TAB_INSTRUMENTS = 57359;
constexpr int IDS_TAB_DRUMS = 57375;
// The sets "&Take names from:" offers: instruments 0..4, drums 7..10.
constexpr int kInstrumentChoices = 5;
constexpr int kFirstDrumChoice = 7;
constexpr int kDrumChoices = 4;

// The names are single-byte Windows-1252 texts, so they go through UTF-8 to become a QString.
QString fromCp(const std::string& text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// Lines are numbered from 1 for the user, so key 0 shows as 1 and key 127 as 128.
QString lineText(int index, const std::string& name)
{
    return QString::number(index + 1) + QLatin1Char('\t') + fromCp(name);
}

} // namespace

CCustomNamesDlg::CCustomNamesDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Custom Instrument Names"));
    m_aNames[0] = CustomNames().aInstruments;
    m_aNames[1] = CustomNames().aDrums;

    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabBar(this);
    m_pTabs->addTab(QString::fromUtf8(platform::LoadString(IDS_TAB_INSTRUMENTS)));
    m_pTabs->addTab(QString::fromUtf8(platform::LoadString(IDS_TAB_DRUMS)));
    layout->addWidget(m_pTabs);
    auto* body = new QHBoxLayout;
    layout->addLayout(body);
    m_pList = new QListWidget(this);
    m_pList->setMinimumWidth(260);
    m_pList->installEventFilter(this);
    body->addWidget(m_pList);
    auto* side = new QVBoxLayout;
    body->addLayout(side);
    m_pEditButton = new QPushButton(QStringLiteral("&Edit"), this);
    m_pClear = new QPushButton(QStringLiteral("&Clear"), this);
    m_pClearAll = new QPushButton(QStringLiteral("Clear &All"), this);
    m_pTake = new QPushButton(QStringLiteral("&Take names from:"), this);
    m_pSets = new QComboBox(this);
    for (QPushButton* button : {m_pEditButton, m_pClear, m_pClearAll, m_pTake}) {
        // Push buttons in a QDialog are auto-default otherwise, and Enter could then press one of
        // these instead of OK.
        button->setAutoDefault(false);
        side->addWidget(button);
    }
    side->addWidget(m_pSets);
    side->addStretch();
    // The editor is a child of the viewport because visualItemRect, which places it, gives
    // viewport coordinates.
    m_pEditor = new QLineEdit(m_pList->viewport());
    m_pEditor->setMaxLength(static_cast<int>(kCustomNameLength));
    m_pEditor->hide();
    m_pEditor->installEventFilter(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCustomNamesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCustomNamesDlg::reject);

    // The first fill runs before the signals are connected, so building the list does not call
    // back into the dialog; fillTab brings the buttons up to date itself.
    fillTab();
    connect(m_pTabs, &QTabBar::currentChanged, this, [this] { fillTab(); });
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(m_pList, &QListWidget::itemClicked, this, [this] { BeginEdit(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { BeginEdit(); });
    connect(m_pEditButton, &QPushButton::clicked, this, [this] { BeginEdit(); });
    connect(m_pClear, &QPushButton::clicked, this, [this] {
        const int row = m_pList->currentRow();
        if (row < 0)
            return;
        tabNames()[static_cast<std::size_t>(row)].clear();
        refreshLine(row);
    });
    // Empties the table of the current tab; the other tab's working names stay.
    connect(m_pClearAll, &QPushButton::clicked, this, [this] {
        for (std::string& name : tabNames())
            name.clear();
        fillTab();
    });
    connect(m_pTake, &QPushButton::clicked, this, [this] { onTake(); });
}

CCustomNamesDlg::Names& CCustomNamesDlg::tabNames()
{
    return m_aNames[m_pTabs->currentIndex() == 1 ? 1 : 0];
}

// `index` is not checked and must be 0..127; a tab other than 1 means the instruments.
const std::string& CCustomNamesDlg::WorkingName(int tab, int index) const
{
    return m_aNames[tab == 1 ? 1 : 0][static_cast<std::size_t>(index)];
}

void CCustomNamesDlg::fillTab()
{
    // Both selections are read before the widgets are cleared, since clearing resets them. The row
    // carries over to the other tab, as both have 128 lines.
    const int row = m_pList->currentRow();
    m_pList->clear();
    for (int i = 0; i < kCustomNameCount; ++i)
        m_pList->addItem(lineText(i, tabNames()[static_cast<std::size_t>(i)]));
    if (row >= 0)
        m_pList->setCurrentRow(row);
    const bool drums = m_pTabs->currentIndex() == 1;
    const int choice = m_pSets->currentIndex();
    m_pSets->clear();
    const int count = drums ? kDrumChoices : kInstrumentChoices;
    for (int i = 0; i < count; ++i)
        m_pSets->addItem(fromCp(LoadSetName(drums ? kFirstDrumChoice + i : i)));
    // The chosen position is kept if the new tab has it: position 2 survives a change of tab,
    // while position 4 of the instruments is past the four drum sets and falls back to 0.
    m_pSets->setCurrentIndex(choice >= 0 && choice < count ? choice : 0);
    updateButtons();
}

void CCustomNamesDlg::refreshLine(int index)
{
    if (QListWidgetItem* item = m_pList->item(index))
        item->setText(lineText(index, tabNames()[static_cast<std::size_t>(index)]));
}

bool CCustomNamesDlg::IsEditing() const
{
    return m_nEditing >= 0;
}

bool CCustomNamesDlg::BeginEdit()
{
    const int row = m_pList->currentRow();
    if (row < 0)
        return false;
    // An edit still open is stored first; overwriting m_nEditing would lose its text and its row.
    if (IsEditing())
        storeEdit();
    m_nEditing = row;
    const QRect line = m_pList->visualItemRect(m_pList->item(row));
    const int height = m_pEditor->sizeHint().height();
    // The editor takes its own preferred height and is centred on the row, so it may reach
    // slightly over the neighbouring lines.
    m_pEditor->setGeometry(line.left(), line.center().y() - height / 2, line.width(), height);
    m_pEditor->setText(fromCp(tabNames()[static_cast<std::size_t>(row)]));
    m_pEditor->show();
    m_pEditor->selectAll();
    m_pEditor->setFocus();
    m_pList->setEnabled(false);
    updateButtons();
    return true;
}

void CCustomNamesDlg::storeEdit()
{
    if (!IsEditing())
        return;
    // The cut is made again after the conversion, on the single-byte text that the length limit
    // counts. Blanks at the ends stay in the working copy until accept passes the name to the
    // setters.
    tabNames()[static_cast<std::size_t>(m_nEditing)] =
        Utf8ToCp1252(m_pEditor->text().toStdString()).substr(0, kCustomNameLength);
    // The line is refreshed before endEdit, which resets m_nEditing to -1.
    refreshLine(m_nEditing);
    endEdit();
}

void CCustomNamesDlg::endEdit()
{
    // Reset before hiding: hiding can take the focus from the editor, and the event filter must
    // then find no edit left to store.
    m_nEditing = -1;
    m_pEditor->hide();
    m_pList->setEnabled(true);
    m_pList->setFocus();
    updateButtons();
}

void CCustomNamesDlg::updateButtons()
{
    const bool editing = IsEditing();
    const bool selected = m_pList->currentRow() >= 0;
    m_pEditButton->setEnabled(selected && !editing);
    m_pClear->setEnabled(selected && !editing);
    // The tabs are locked during an edit because tabNames() follows the current tab; after a
    // switch, storeEdit would write the text into the other table.
    m_pTabs->setEnabled(!editing);
    m_pSets->setEnabled(!editing);
    m_pTake->setEnabled(!editing);
}

void CCustomNamesDlg::onTake()
{
    const bool drums = m_pTabs->currentIndex() == 1;
    // The box counts from 0 on both tabs, while the drum sets start at 7: position 2 is set 2 for
    // instruments and set 9 for drums.
    const int set = m_pSets->currentIndex() + (drums ? kFirstDrumChoice : 0);
    for (int i = 0; i < kCustomNameCount; ++i)
        tabNames()[static_cast<std::size_t>(i)] = drums ? DrumName(i, set) : InstrumentName(i, set);
    fillTab();
}

bool CCustomNamesDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pEditor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The target row is worked out before storeEdit clears m_nEditing. Down in row 5
            // stores it and opens row 6; Up in row 0 gives -1, so the edit is stored and none is
            // opened.
            const int next = m_nEditing + (key == Qt::Key_Up ? -1 : 1);
            storeEdit();
            if (next >= 0 && next < kCustomNameCount) {
                m_pList->setCurrentRow(next);
                BeginEdit();
            }
            return true;
        }
        // The key is consumed here, so it ends the edit and does not go on to the dialog's default
        // button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            storeEdit();
            return true;
        }
    }
    // Losing the focus stores the edit only when a mouse click caused it; for other reasons, such
    // as another window becoming active, the edit stays open. The event still goes on to the base
    // class.
    if (watched == m_pEditor && event->type() == QEvent::FocusOut && IsEditing() &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        storeEdit();
    // Enter on the list opens the current line; without consuming it, the dialog would take it as
    // OK.
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)) {
        BeginEdit();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CCustomNamesDlg::accept()
{
    // With a line under edit, OK only stores that line, and the dialog stays open until it is
    // accepted again.
    if (IsEditing()) {
        storeEdit();
        return;
    }
    // The setters cut and trim each name. They do not touch the recorded range of named drum keys.
    for (int i = 0; i < kCustomNameCount; ++i) {
        SetCustomInstrumentName(i, m_aNames[0][static_cast<std::size_t>(i)]);
        SetCustomDrumName(i, m_aNames[1][static_cast<std::size_t>(i)]);
    }
    QDialog::accept();
}

void CCustomNamesDlg::reject()
{
    // Cancel or Escape during an edit drops the typed text and keeps the dialog open; the next one
    // closes it and discards the working copies.
    if (IsEditing()) {
        endEdit();
        return;
    }
    QDialog::reject();
}
