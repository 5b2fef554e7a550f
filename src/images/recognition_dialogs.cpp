/*
 * Builds the Qt widgets for choosing recognition options and for assembling the pages to
 * recognise. One panel of option controls is used by both dialogs, and a single exchange function
 * moves values between it and the caller's options: loading when a dialog is built, storing when
 * it closes. The page dialog keeps its pages in m_Rows; the list widget only mirrors them and is
 * refilled after an edit. Button handlers turn the selection into row numbers, hand them to m_Rows
 * and reselect what comes back. The caller's page list is filled only when that dialog is
 * accepted.
 */
#include "images/recognition_dialogs.h"

#include "images/thumbnail_ctrl.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// The longest dropped path taken.
constexpr int kMaxDroppedPath = 260;
// The instrument names of the string table begin with "Grand Piano".
constexpr int kFirstInstrumentName = 22001;

bool shiftAndCtrlHeld()
{
    // Masking first and then comparing with the full mask demands both keys: Shift alone leaves
    // one bit and fails, while an extra Alt is masked away and does no harm.
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    return (QApplication::keyboardModifiers() & both) == both;
}

QCheckBox* optionCheck(QWidget* parent, int id, const char* caption)
{
    // The object name is the decimal id, so a control can be found by a name such as "1041". An
    // ampersand in the caption marks the shortcut letter.
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::number(id));
    return box;
}

QComboBox* optionList(QWidget* parent, int id, std::initializer_list<const char*> items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::number(id));
    for (const char* item : items)
        list->addItem(QString::fromLatin1(item));
    return list;
}

// Sets or clears one bit and leaves the others: flags 5 with bit 4 becomes 1 when the box is
// unchecked and stays 5 when it is checked. The cast is needed because the operators widen their
// operands to int.
void setBit(std::uint16_t& flags, std::uint16_t bit, const QCheckBox* box)
{
    flags = static_cast<std::uint16_t>(box->isChecked() ? flags | bit : flags & ~bit);
}

QPushButton* rowButton(QWidget* parent, int id, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::number(id));
    return button;
}

} // namespace

CRecognitionOptionControls::CRecognitionOptionControls(QWidget* parent) : QWidget(parent)
{
    m_pText = optionCheck(this, 1041, "&Text");
    m_pTriplets = optionCheck(this, 1043, "Tri&plets");
    m_pEndings = optionCheck(this, 1044, "&Endings");
    m_pHymnal = optionCheck(this, 1046, "&Hymnal Fonts");
    m_pPedals = optionCheck(this, 1048, "Pedals");
    m_pBowings = optionCheck(this, 1049, "Bowings");
    m_pImplied = optionCheck(this, 1050, "Implied");
    m_pLyricsLast = optionCheck(this, 1051, "Lyrics Under Last Staff of Systems");
    m_pHeavyBeams = optionCheck(this, 1053, "Heavy &beams");
    // The position in this list is the value kept in the options, so reordering or inserting items
    // changes the meaning of stored numbers. The same holds for part linking and language, but the
    // fretboard list is matched by its text.
    m_pJoinVoices = optionList(this, 1138,
                               {"Never", "Within 1/8 of a notehead", "Within 1/4 of a notehead",
                                "Within 1/2 of a notehead", "Within 3/4 of a notehead"});
    m_pPartLinking = optionList(this, 1139, {"Add new parts to top", "Add new parts to bottom"});
    m_pFretboard = optionList(this, 1140, {"10 ", "8", "6", "5", "4"});
    m_pFretboardLabel = new QLabel(QStringLiteral("Fretboard Strings"), this);
    m_pFretboardLabel->setObjectName(QStringLiteral("1173"));
    m_pLanguage = optionList(this, 1141, {"Any language", "English", "French", "Dutch"});

    auto* grid = new QGridLayout(this);
    // A label is placed without advancing the row and its list then advances it, so the two share
    // a line. The nine check boxes take rows 0 to 8, language 9, and the three labelled lists 10
    // to 12.
    int row = 0;
    for (QCheckBox* box : {m_pText, m_pLyricsLast, m_pTriplets, m_pImplied, m_pEndings, m_pHymnal,
                           m_pPedals, m_pBowings, m_pHeavyBeams})
        grid->addWidget(box, row++, 0, 1, 2);
    grid->addWidget(m_pLanguage, row++, 0, 1, 2);
    auto* join = new QLabel(QStringLiteral("Join Offset Voices"), this);
    join->setObjectName(QStringLiteral("1171"));
    grid->addWidget(join, row, 0);
    grid->addWidget(m_pJoinVoices, row++, 1);
    auto* linking = new QLabel(QStringLiteral("Part Linking"), this);
    linking->setObjectName(QStringLiteral("1172"));
    grid->addWidget(linking, row, 0);
    grid->addWidget(m_pPartLinking, row++, 1);
    grid->addWidget(m_pFretboardLabel, row, 0);
    grid->addWidget(m_pFretboard, row++, 1);

    // The clicked signal comes from the user and not from setChecked, so loading options does not
    // run these handlers. Code that loads the panel has to call EnableOptionControls itself.
    connect(m_pText, &QCheckBox::clicked, this, [this] { EnableOptionControls(*this); });
    connect(m_pTriplets, &QCheckBox::clicked, this, [this] { EnableOptionControls(*this); });
}

// Loads the controls from the options when `store` is false and writes them back when it is true.
// The two directions are not mirror images: text, hymnal fonts and heavy beams are loaded as
// unchecked whatever the options hold, so a store clears them unless they were ticked meanwhile.
void ExchangeRecognitionOptions(CRecognitionOptionControls& c, RecognitionOptions& options,
                                bool store)
{
    if (!store) {
        const std::uint16_t flags = options.m_wFlags;
        c.m_pEndings->setChecked((flags & kRecEndings) != 0);
        c.m_pTriplets->setChecked((flags & kRecTriplets) != 0);
        c.m_pPedals->setChecked((flags & kRecPedals) != 0);
        c.m_pBowings->setChecked((flags & kRecBowings) != 0);
        c.m_pImplied->setChecked((flags & kRecImplied) != 0);
        c.m_pLyricsLast->setChecked((flags & kRecLyricsLast) != 0);
        c.m_pText->setChecked(false);
        c.m_pHymnal->setChecked(false);
        c.m_pHeavyBeams->setChecked(false);
        c.m_pJoinVoices->setCurrentIndex(options.m_bJoinOffsetVoices);
        c.m_pPartLinking->setCurrentIndex(options.m_bPartLinking);
        c.m_pLanguage->setCurrentIndex(options.m_bTextLanguage);
        // Zero strings means there is no fretboard choice: the list and its label are hidden, and
        // the store below leaves the zero alone.
        const bool fretboard = options.m_bFretboardStrings != 0;
        c.m_pFretboard->setVisible(fretboard);
        c.m_pFretboardLabel->setVisible(fretboard);
        if (fretboard) {
            const QString number = QString::number(options.m_bFretboardStrings);
            // Matching by prefix lets 10 find "10 " despite its trailing space; 6 selects index 2.
            // A number without a match leaves the selection where it was, and a later store then
            // writes the item shown.
            for (int i = 0; i < c.m_pFretboard->count(); ++i)
                if (c.m_pFretboard->itemText(i).startsWith(number)) {
                    c.m_pFretboard->setCurrentIndex(i);
                    break;
                }
        }
        return;
    }
    setBit(options.m_wFlags, kRecEndings, c.m_pEndings);
    setBit(options.m_wFlags, kRecTriplets, c.m_pTriplets);
    setBit(options.m_wFlags, kRecPedals, c.m_pPedals);
    setBit(options.m_wFlags, kRecBowings, c.m_pBowings);
    setBit(options.m_wFlags, kRecImplied, c.m_pImplied);
    setBit(options.m_wFlags, kRecLyricsLast, c.m_pLyricsLast);
    setBit(options.m_wFlags, kRecText, c.m_pText);
    setBit(options.m_wFlags, kRecHymnal, c.m_pHymnal);
    options.m_bHeavyBeams = c.m_pHeavyBeams->isChecked() ? 1 : 0;
    // A combo box without a current item reports -1, which the narrowing cast would turn into 255;
    // the lower bound stores 0 instead. The two lists below are guarded the same way.
    options.m_bJoinOffsetVoices =
        static_cast<std::uint8_t>(std::max(0, c.m_pJoinVoices->currentIndex()));
    options.m_bPartLinking =
        static_cast<std::uint8_t>(std::max(0, c.m_pPartLinking->currentIndex()));
    options.m_bTextLanguage = static_cast<std::uint8_t>(std::max(0, c.m_pLanguage->currentIndex()));
    options.m_bVoiceMode = 0;
    if (options.m_bFretboardStrings != 0)
        options.m_bFretboardStrings =
            static_cast<std::uint8_t>(c.m_pFretboard->currentText().trimmed().toInt());
}

// Implied follows Triplets; the lyrics and language controls follow Text. Only the enabled state
// changes: a greyed box keeps its tick, and the exchange still stores it.
void EnableOptionControls(CRecognitionOptionControls& c)
{
    c.m_pImplied->setEnabled(c.m_pTriplets->isChecked());
    c.m_pLyricsLast->setEnabled(c.m_pText->isChecked());
    c.m_pLanguage->setEnabled(c.m_pText->isChecked());
}

// Holds a reference to the caller's options, which must outlive the dialog because done() writes
// to them.
CRecognitionOptionsDlg::CRecognitionOptionsDlg(QWidget* parent, RecognitionOptions& options)
    : QDialog(parent), m_Options(options), m_pControls(new CRecognitionOptionControls(this))
{
    setWindowTitle(QStringLiteral("Recognition Options"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pControls);
    auto* buttons = new QHBoxLayout;
    QPushButton* begin = rowButton(this, 1, "&Begin Recognition");
    QPushButton* cancel = rowButton(this, 2, "Cancel");
    buttons->addWidget(begin);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(begin, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Text is not recognised from a scan: only the other options are shown.
    m_pControls->m_pText->hide();
    m_pControls->m_pLyricsLast->hide();
    m_pControls->m_pLanguage->hide();
    // The load has to come first, since the enabling reads the ticks it sets. It also leaves the
    // hidden Text box unchecked, so closing the dialog clears the text flag.
    ExchangeRecognitionOptions(*m_pControls, m_Options, false);
    EnableOptionControls(*m_pControls);
}

// Both accept and reject end in done(), so the options are stored whichever button closes the
// dialog.
void CRecognitionOptionsDlg::done(int result)
{
    ExchangeRecognitionOptions(*m_pControls, m_Options, true);
    QDialog::done(result);
}

CBeginRecognitionDlg::CBeginRecognitionDlg(QWidget* parent, CPageList& list,
                                           RecognitionOptions& options, Services services)
    : QDialog(parent), m_List(list), m_Options(options), m_Services(std::move(services))
{
    setWindowTitle(QStringLiteral("Begin Recognition"));
    setAcceptDrops(true);
    // Reads the member, not the `services` parameter, which has already been moved from.
    m_Rows.SetThresholdQuestion(m_Services.askThreshold);
    m_pRows = new QListWidget(this);
    m_pRows->setObjectName(QStringLiteral("1120"));
    m_pRows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pRows->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pPreview = new CThumbnailCtrl(this);
    m_pPreview->setObjectName(QStringLiteral("1088"));
    m_pPreview->setMinimumSize(200, 260);
    m_pTabs = new QTabBar(this);
    m_pTabs->setObjectName(QStringLiteral("1167"));
    m_pTabs->addTab(QStringLiteral("Preview"));
    m_pTabs->addTab(QStringLiteral("Options"));
    m_pControls = new CRecognitionOptionControls(this);
    // Text is never recognised from this dialog.
    m_pControls->m_pText->setEnabled(false);

    QPushButton* add = rowButton(this, 1024, "&Add Files to List...");
    m_pRemove = rowButton(this, 1025, "&Remove Files from List");
    m_pMoveUp = rowButton(this, 1026, "Move &Up");
    m_pMoveDown = rowButton(this, 1027, "Move &Down");
    m_pSaveAs = rowButton(this, 1028, "&Save As...");
    m_pBegin = rowButton(this, 1, "&Begin Recognition");
    QPushButton* cancel = rowButton(this, 2, "Cancel");

    auto* layout = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(m_pRows);
    for (QPushButton* b : {add, m_pRemove, m_pMoveUp, m_pMoveDown, m_pSaveAs})
        left->addWidget(b);
    layout->addLayout(left, 0, 0, 2, 1);
    layout->addWidget(m_pTabs, 0, 1);
    layout->addWidget(m_pPreview, 1, 1);
    // Shares grid cell (1, 1) with the preview; showTab makes one of them visible and hides the
    // other.
    layout->addWidget(m_pControls, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pBegin);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(add, &QPushButton::clicked, this, [this] { OnAddFiles(shiftAndCtrlHeld()); });
    connect(m_pRemove, &QPushButton::clicked, this, [this] { OnRemove(shiftAndCtrlHeld()); });
    connect(m_pMoveUp, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_pMoveDown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(m_pSaveAs, &QPushButton::clicked, this, [this] { OnSaveAs(); });
    connect(m_pBegin, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // With the preview tab open, exactly one selected row is previewed; none or several pass -1,
    // which previewRow treats as no page.
    connect(m_pRows, &QListWidget::itemSelectionChanged, this, [this] {
        const std::vector<int> selected = selectedRows();
        if (m_pTabs->currentIndex() == 0)
            previewRow(selected.size() == 1 ? selected.front() : -1);
        updateButtons();
    });
    connect(m_pRows, &QListWidget::itemDoubleClicked, this,
            [this] { previewRow(m_pRows->currentRow()); });
    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int tab) { showTab(tab); });

    ExchangeRecognitionOptions(*m_pControls, m_Options, false);
    // The dialog opens on Options, so no page is loaded for the preview while it is being built.
    m_pTabs->setCurrentIndex(1);
    showTab(1);
    updateButtons();
}

// The selected row numbers in ascending order. Qt does not promise an order for selectedItems,
// hence the sort.
std::vector<int> CBeginRecognitionDlg::selectedRows() const
{
    std::vector<int> rows;
    for (const QListWidgetItem* item : m_pRows->selectedItems())
        rows.push_back(m_pRows->row(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CBeginRecognitionDlg::Select(const std::vector<int>& rows)
{
    m_pRows->clearSelection();
    // Row numbers outside the list yield a null item and are skipped.
    for (const int row : rows)
        if (QListWidgetItem* item = m_pRows->item(row))
            item->setSelected(true);
    // NoUpdate moves the current row without touching the selection; the default would cut a
    // multiple selection down to this row. For {2, 3} both stay selected and 2 becomes current.
    if (!rows.empty())
        m_pRows->setCurrentRow(rows.front(), QItemSelectionModel::NoUpdate);
    // Needed even though the selection handler does the same: after a refill with nothing to
    // select, the selection does not change and no signal comes, yet the rows may have.
    updateButtons();
}

// Rebuilds the widget from m_Rows and then selects the given rows. Signals are blocked so that the
// selection handler does not run while widget and m_Rows disagree, and are released before Select,
// which relies on that handler to refresh the preview.
void CBeginRecognitionDlg::refill(const std::vector<int>& selected)
{
    m_pRows->blockSignals(true);
    m_pRows->clear();
    for (const PageRow& row : m_Rows.Rows())
        m_pRows->addItem(QString::fromStdString(row.text));
    m_pRows->blockSignals(false);
    Select(selected);
}

void CBeginRecognitionDlg::updateButtons()
{
    const PageRowButtons buttons = m_Rows.Buttons(selectedRows());
    m_pRemove->setEnabled(buttons.bRemove);
    m_pMoveUp->setEnabled(buttons.bMoveUp);
    m_pMoveDown->setEnabled(buttons.bMoveDown);
    m_pSaveAs->setEnabled(buttons.bSaveAs);
    m_pBegin->setEnabled(buttons.bBegin);
    // Refreshed here as well because loading the options emits no clicked signal.
    EnableOptionControls(*m_pControls);
}

void CBeginRecognitionDlg::showTab(int tab)
{
    const bool preview = tab == 0;
    m_pPreview->setVisible(preview);
    m_pControls->setVisible(!preview);
    // Previews the current row, which may differ from the selection; it is -1 when no row is
    // current. An empty list leaves the preview's content as it was.
    if (preview && m_pRows->count() > 0)
        previewRow(m_pRows->currentRow());
}

void CBeginRecognitionDlg::previewRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_Rows.Rows().size())) {
        m_pPreview->LoadPage({}, 0);
        return;
    }
    const CPageEntry& entry = *m_Rows.Rows()[static_cast<std::size_t>(row)].entry;
    m_pPreview->LoadPage(entry.GetPath(), entry.GetPage());
}

void CBeginRecognitionDlg::AddFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        m_Rows.AddFile(path, m_Services.convertPdf);
    // The selection is read before refill clears the widget, so the same row numbers are selected
    // again afterwards.
    refill(selectedRows());
}

// `extras` is true when Shift and Ctrl were held at the click; it adds a beep and is passed on to
// the file chooser. Without a chooser nothing is added.
void CBeginRecognitionDlg::OnAddFiles(bool extras)
{
    if (extras)
        QApplication::beep();
    if (!m_Services.chooseFiles)
        return;
    const std::vector<std::string> files = m_Services.chooseFiles(extras);
    AddFiles(files);
    if (m_Services.addRecentFile)
        for (const std::string& file : files)
            m_Services.addRecentFile(file);
}

void CBeginRecognitionDlg::OnRemove(bool extras)
{
    // With both keys held nothing is removed. Successive presses show successive strings, starting
    // from the first instrument name, and the preview is shown and raised because on the Options
    // tab it is hidden behind the controls in the same cell.
    if (extras) {
        QApplication::beep();
        m_pPreview->SetText(platform::LoadString(kFirstInstrumentName + m_nInstrumentPresses++));
        m_pPreview->show();
        m_pPreview->raise();
        return;
    }
    // Remove returns the row to select next; a negative result means none.
    const int next = m_Rows.Remove(selectedRows());
    refill(next < 0 ? std::vector<int>{} : std::vector<int>{next});
}

void CBeginRecognitionDlg::OnMoveUp()
{
    // The rows returned by the move become the new selection, so the button can be pressed
    // repeatedly on what is selected.
    refill(m_Rows.MoveUp(selectedRows()));
}

void CBeginRecognitionDlg::OnMoveDown()
{
    refill(m_Rows.MoveDown(selectedRows()));
}

void CBeginRecognitionDlg::OnSaveAs()
{
    if (!m_Services.chooseSaveFile)
        return;
    const auto [path, format] = m_Services.chooseSaveFile();
    // An empty path from the chooser ends the command with rows and selection unchanged.
    if (path.empty())
        return;
    const std::string written = m_Rows.SaveAs(path, format);
    // The rows are rebuilt with nothing selected, whether or not a name came back; only a
    // non-empty name reaches the recent files.
    refill({});
    if (!written.empty() && m_Services.addRecentFile)
        m_Services.addRecentFile(written);
}

// Accepting asks for the part name first, with the one from m_Rows as the starting value. A
// refusal returns before QDialog::done, so the dialog stays open and neither the page list nor the
// options have been changed. Any other result skips the page list but still stores the options.
void CBeginRecognitionDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        std::string name = m_Rows.PartName();
        if (m_Services.askPartName && !m_Services.askPartName(name))
            return;
        m_Rows.TakeInto(m_List, name);
    }
    // Set for either result. The exchange that follows changes single bits of the flags and has no
    // control for this one.
    m_Options.m_wFlags |= kRecPreview;
    ExchangeRecognitionOptions(*m_pControls, m_Options, true);
    QDialog::done(result);
}

void CBeginRecognitionDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted on entry, so drags without URLs are
    // turned away here.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CBeginRecognitionDlg::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        const std::string path = url.toLocalFile().toStdString();
        // A URL that is not a local file gives an empty path and is skipped. The length is counted
        // in UTF-8 bytes, not characters: 150 two-byte letters make 300 and exceed the limit of
        // 260.
        if (!path.empty() && path.size() <= kMaxDroppedPath)
            paths.push_back(path);
    }
    AddFiles(paths);
    event->acceptProposedAction();
}
