#include "dialogs/structure/system_manager_dlg.h"

#include "platform/string_table.h"

#include "app/app_flags.h"
#include "dialogs/structure/column_list_box.h"
#include "dialogs/structure/instrument_templates_dlg.h"
#include "dialogs/structure/structure_dialog_hooks.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/program_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The list's stops in dialog units: dot, name, abbreviation, voices 1..4,
// line spacing, staff spacing.
const std::vector<int> kRowStops{12, 66, 91, 137, 183, 229, 275, 292, 311};
constexpr int kCellName = 1;
constexpr int kCellAbbreviation = 2;
constexpr int kCellFirstVoice = 3;
constexpr int kCellLineSpacing = 7;
constexpr int kCellStaffSpacing = 8;
constexpr int kCellPadding = 6;
// The list reaches this many dialog units past its last stop.
constexpr int kListRoomAfterStops = 40;
constexpr int kPartNameLimit = 127;
constexpr int kPartAbbreviationLimit = 15;
constexpr int kSpacingLow = 1;
constexpr int kSpacingHigh = 5000;
constexpr int kVoicePrograms = 128;
constexpr int kVoiceDrumNames = 7;
constexpr int kVoiceProgramNames = 0;
const QColor kPercussionRow(255, 0, 0);

// Strings of the question and the chooser.
constexpr int kAddNewPartText = 24607;
constexpr int kApplyQuestionText = 47;
constexpr int kOkNewButton = 24608;
constexpr int kOkButton = 24604;
constexpr int kCancelButton = 24603;
// Ask before an apply that may lose notes.
constexpr std::uint32_t kAskBeforeApply = kAppFlagAskCloseDocuments;

const QStringList kScopeNames{QStringLiteral("System"), QStringLiteral("System +"),
                              QStringLiteral("Score \\ Part"), QStringLiteral("Super System"),
                              QStringLiteral("All")};
const QStringList kOptionNames{QStringLiteral("Visibility"), QStringLiteral("Part names"),
                               QStringLiteral("Voices"), QStringLiteral("Spacing")};

QString text(int id)
{
    return QString::fromUtf8(platform::LoadString(id));
}

} // namespace

CSystemManagerDlg::CSystemManagerDlg(CEMFDoc& doc, bool superSystem, QWidget* parent)
    : CScoreNavigationDlg(parent), m_Model(doc), m_pList(new CColumnListBox(this)),
      m_pMode(new QComboBox(this)), m_pScope(new QComboBox(this)), m_pNameEdit(new QComboBox(this)),
      m_pAbbreviationEdit(new QLineEdit(this)), m_pNumberEdit(new QLineEdit(this)),
      m_pVoiceEdit(new QComboBox(this)), m_pApply(new QPushButton(tr("App&ly"), this)),
      m_pOk(new QPushButton(tr("&OK"), this)), m_pApplyToNew(new QPushButton(tr("Apply to &New"), this))
{
    setWindowTitle(QStringLiteral("System Manager"));
    SetDocument(&doc);
    m_Model.m_bSuperSystemOpened = superSystem;
    m_pList->setObjectName(QStringLiteral("1120"));
    m_pMode->setObjectName(QStringLiteral("1136"));
    m_pScope->setObjectName(QStringLiteral("1138"));
    m_pNameEdit->setObjectName(QStringLiteral("1139"));
    m_pAbbreviationEdit->setObjectName(QStringLiteral("1153"));
    m_pNumberEdit->setObjectName(QStringLiteral("1152"));
    m_pApply->setObjectName(QStringLiteral("1028"));
    m_pOk->setObjectName(QStringLiteral("1"));
    m_pApplyToNew->setObjectName(QStringLiteral("1027"));
    m_pNameEdit->setEditable(true);
    m_pNameEdit->lineEdit()->setMaxLength(kPartNameLimit);
    m_pAbbreviationEdit->setMaxLength(kPartAbbreviationLimit);
    m_pNumberEdit->setValidator(new QIntValidator(kSpacingLow, kSpacingHigh, this));
    m_pVoiceEdit->setObjectName(QStringLiteral("voiceInstrument"));
    for (QWidget* editor : {static_cast<QWidget*>(m_pNameEdit), static_cast<QWidget*>(m_pAbbreviationEdit),
                            static_cast<QWidget*>(m_pNumberEdit), static_cast<QWidget*>(m_pVoiceEdit)})
        editor->hide();
    connect(m_pNameEdit, &QComboBox::activated, this, [this](int index) {
        if (index == 0 && Editing())
            addNewPart();
    });

    m_pList->SetTabStops(kRowStops, *this);
    m_pList->SetFlags(CColumnListBox::kRowColour | CColumnListBox::kNoDisabledHighlight |
                      CColumnListBox::kEllipsis);
    m_pList->SetPadding(kCellPadding);
    m_pList->SetDotColumn(0);
    QPalette face = m_pList->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Button));
    m_pList->setPalette(face);
    connect(m_pList, &CColumnListBox::topRowChanged, this, [this](int top) {
        m_nTopRow = top;
        syncVisibilityBoxes();
        syncVoiceBoxes();
    });
    connect(m_pList, &CColumnListBox::pressedAt, this, [this](QPoint at) {
        const QModelIndex index = m_pList->indexAt(at);
        if (!index.isValid())
            return;
        int cell = 0;
        while (cell < static_cast<int>(kRowStops.size()) &&
               at.x() >= DialogUnitsToPixelsX(*this, kRowStops[static_cast<std::size_t>(cell)]))
            ++cell;
        EditCell(index.row(), cell);
    });

    auto* boxes = new QWidget(this);
    boxes->setFixedWidth(22);
    for (int k = 0; k < kVisibilityBoxes; ++k) {
        auto* box = new QCheckBox(boxes);
        box->setObjectName(QString::number(1040 + k));
        connect(box, &QCheckBox::clicked, this, [this, k](bool on) {
            const int row = m_nTopRow + k;
            if (!m_Model.SetVisible(row, on))
                return;
            m_pList->ReplaceRowText(row, GetRowText(row));
            syncVisibilityBoxes();
            syncVoiceBoxes();
            updateButtons();
        });
        m_apVisibility[static_cast<std::size_t>(k)] = box;
    }
    for (int v = 0; v < kVoicesPerPart; ++v) {
        auto* box = new QCheckBox(this);
        box->setAccessibleName(QStringLiteral("Voice %1").arg(v + 1));
        box->setObjectName(QString::number(1048 + v));
        connect(box, &QCheckBox::clicked, this, [this, v](bool on) {
            const int row = m_pList->currentRow();
            if (row >= 0)
                m_Model.SetVoiceChecked(row, v, on);
            updateButtons();
        });
        m_apVoices[static_cast<std::size_t>(v)] = box;
    }
    auto* optionRow = new QHBoxLayout;
    for (int n = 0; n < 4; ++n) {
        auto* box = new QCheckBox(kOptionNames[n], this);
        box->setObjectName(QString::number(1052 + n));
        connect(box, &QCheckBox::clicked, this, [this, n](bool on) {
            if (n == 1 && on)
                m_apOptions[2]->setChecked(true);
            readOptions();
            updateButtons();
            if (Editing())
                commit();
        });
        m_apOptions[static_cast<std::size_t>(n)] = box;
        optionRow->addWidget(box);
    }
    m_pMode->addItems({QStringLiteral("Active"), QStringLiteral("Super")});
    m_pScope->addItems(kScopeNames);
    const auto choiceChanged = [this] {
        m_Model.m_eMode = m_pMode->currentIndex() == 1 ? ControlMode::Super : ControlMode::Active;
        m_Model.m_nScope = kApplyScopes[static_cast<std::size_t>(std::max(m_pScope->currentIndex(), 0))];
        fillRows();
        applyMode();
    };
    connect(m_pMode, &QComboBox::activated, this, choiceChanged);
    connect(m_pScope, &QComboBox::activated, this, choiceChanged);

    connect(m_pApply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_pApplyToNew, &QPushButton::clicked, this, [this] { OnApplyToNew(); });
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(cancel, &QPushButton::clicked, this, &CSystemManagerDlg::reject);
    for (QPushButton* button : {m_pApply, m_pOk, m_pApplyToNew, cancel})
        button->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    // The column headers stand over their cells.
    auto* headers = new QWidget(this);
    const std::array<std::pair<int, const char*>, 7> titles{{{1, "Part Name    &    Abbr"},
                                                            {3, "Voice 1"},
                                                            {4, "Voice 2"},
                                                            {5, "Voice 3"},
                                                            {6, "Voice 4"},
                                                            {7, "Line Spc."},
                                                            {8, "Staff Spc."}}};
    // Each header keeps to its column, the narrow spacing columns on two
    // lines (on one they ran into each other); the last one reaches the
    // list's end.
    const int listWidth = DialogUnitsToPixelsX(*this, kRowStops.back() + kListRoomAfterStops);
    int headerHeight = 0;
    for (std::size_t n = 0; n < titles.size(); ++n) {
        const auto& [cell, title] = titles[n];
        auto* label = new QLabel(QString::fromLatin1(title), headers);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        const int left =
            DialogUnitsToPixelsX(*this, kRowStops[static_cast<std::size_t>(cell - 1)]) + 2;
        const int right = n + 1 < titles.size()
                              ? DialogUnitsToPixelsX(
                                    *this, kRowStops[static_cast<std::size_t>(titles[n + 1].first - 1)])
                              : listWidth;
        label->setFixedWidth(std::max(right - left, 1));
        label->adjustSize();
        label->move(left + m_pList->frameWidth(), 0);
        headerHeight = std::max(headerHeight, label->height());
    }
    // The voice check boxes under their headers.
    const int boxTop = fontMetrics().height() + 2;
    for (int v = 0; v < kVoicesPerPart; ++v) {
        QCheckBox* box = m_apVoices[static_cast<std::size_t>(v)];
        box->setParent(headers);
        box->move(DialogUnitsToPixelsX(*this, kRowStops[static_cast<std::size_t>(kCellFirstVoice - 1 + v)]) +
                      2 + m_pList->frameWidth(),
                  boxTop);
    }
    headers->setMinimumHeight(
        std::max(boxTop + m_apVoices[0]->sizeHint().height() + 2, headerHeight));
    grid->addWidget(headers, 0, 1);
    grid->addWidget(boxes, 2, 0);
    grid->addWidget(m_pList, 2, 1);
    grid->addLayout(optionRow, 3, 1);
    auto* choices = new QHBoxLayout;
    auto* modeLabel = new QLabel(tr("Controlling &System"), this);
    modeLabel->setBuddy(m_pMode);
    auto* scopeLabel = new QLabel(tr("A&pply To"), this);
    scopeLabel->setBuddy(m_pScope);
    choices->addWidget(modeLabel);
    choices->addWidget(m_pMode);
    choices->addWidget(scopeLabel);
    choices->addWidget(m_pScope);
    grid->addLayout(choices, 4, 1);
    grid->addWidget(NavigationBox(), 5, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_pApply, m_pOk, m_pApplyToNew, cancel})
        buttons->addWidget(button);
    grid->addLayout(buttons, 6, 1);
    m_pList->setMinimumWidth(listWidth);
    // Eight rows show, one beside each visibility box.
    m_pList->setFixedHeight(QFontMetrics(m_pList->font()).height() * kVisibilityBoxes +
                            2 * m_pList->frameWidth());

    // Opening: everything read, "Active" (or "Super"), "All".
    m_Model.m_eMode = superSystem ? ControlMode::Super : ControlMode::Active;
    m_pMode->setCurrentIndex(superSystem ? 1 : 0);
    m_pScope->setCurrentIndex(static_cast<int>(kApplyScopes.size()) - 1);
    m_Model.m_nScope = kScopeAll;
    m_Model.Load();
    fillRows();
    applyMode();
    UpdateNavigationButtons();
}

QString CSystemManagerDlg::GetRowText(int row)
{
    return QString::fromStdString(m_Model.RowText(row));
}

void CSystemManagerDlg::fillRows()
{
    const int selected = m_pList->currentRow();
    m_pList->clear();
    for (int row = 0; row < m_Model.RowCount(); ++row) {
        m_pList->addItem(GetRowText(row));
        m_pList->SetRowEnabled(row, m_Model.IsCurrentRow(row));
        if (m_Model.IsPercussionRow(row))
            m_pList->SetRowColour(row, kPercussionRow);
    }
    m_pList->setCurrentRow(selected >= 0 && selected < m_pList->count() ? selected
                                                                        : m_Model.FirstCurrentRow());
    m_pList->scrollToItem(m_pList->item(m_Model.FirstCurrentRow()), QAbstractItemView::PositionAtTop);
    const QModelIndex top = m_pList->indexAt(QPoint(1, 1));
    m_nTopRow = top.isValid() ? top.row() : 0;
    syncVisibilityBoxes();
    syncVoiceBoxes();
}

void CSystemManagerDlg::applyMode()
{
    const ModeSwitches switches = SwitchesOf(m_Model.m_eMode, m_Model.m_nScope);
    m_pList->SetColumnEnabled(kCellName, switches.m_bNamesEditable);
    m_pList->SetColumnEnabled(kCellAbbreviation, switches.m_bNamesEditable);
    for (int v = 0; v < kVoicesPerPart; ++v)
        m_pList->SetColumnEnabled(kCellFirstVoice + v, switches.m_bVoicesEditable);
    m_pList->SetColumnEnabled(kCellLineSpacing, switches.m_bSpacingEditable);
    m_pList->SetColumnEnabled(kCellStaffSpacing, switches.m_bSpacingEditable);
    syncVisibilityBoxes();
    syncVoiceBoxes();
    updateOptionBoxes();
}

void CSystemManagerDlg::updateOptionBoxes()
{
    const ModeSwitches switches = SwitchesOf(m_Model.m_eMode, m_Model.m_nScope);
    const std::array<bool, 4> set{m_Model.m_Options.m_bVisibility, m_Model.m_Options.m_bPartNames,
                                  m_Model.m_Options.m_bVoices, m_Model.m_Options.m_bSpacing};
    for (std::size_t n = 0; n < 4; ++n) {
        const bool usable =
            switches.m_abOptions[n] && (n != 1 || switches.m_bNamesEditable);
        m_apOptions[n]->setEnabled(usable);
        m_apOptions[n]->setChecked(usable && set[n]);
    }
    readOptions();
    updateButtons();
}

void CSystemManagerDlg::readOptions()
{
    m_Model.m_Options = {m_apOptions[0]->isChecked(), m_apOptions[1]->isChecked(),
                         m_apOptions[2]->isChecked(), m_apOptions[3]->isChecked()};
}

void CSystemManagerDlg::syncVisibilityBoxes()
{
    const ModeSwitches switches = SwitchesOf(m_Model.m_eMode, m_Model.m_nScope);
    for (int k = 0; k < kVisibilityBoxes; ++k) {
        QCheckBox* box = m_apVisibility[static_cast<std::size_t>(k)];
        const int row = m_nTopRow + k;
        if (row >= m_Model.RowCount()) {
            box->hide();
            continue;
        }
        const QRect rect = m_pList->visualItemRect(m_pList->item(row));
        const QPoint at =
            box->parentWidget()->mapFrom(this, m_pList->viewport()->mapTo(this, rect.topLeft()));
        box->move(2, at.y() + (rect.height() - box->sizeHint().height()) / 2);
        box->setChecked(m_Model.IsVisible(row));
        box->setEnabled(m_Model.IsCurrentRow(row) && switches.m_bVisibilityEditable);
        box->show();
    }
}

void CSystemManagerDlg::syncVoiceBoxes()
{
    const ModeSwitches switches = SwitchesOf(m_Model.m_eMode, m_Model.m_nScope);
    const int row = m_pList->currentRow();
    const bool usable = m_Model.m_eMode == ControlMode::Active && switches.m_bVoiceBoxes &&
                        m_Model.IsCurrentRow(row) && m_Model.IsVisible(row);
    for (int v = 0; v < kVoicesPerPart; ++v) {
        QCheckBox* box = m_apVoices[static_cast<std::size_t>(v)];
        box->setEnabled(usable);
        box->setChecked(usable && m_Model.VoiceChecked(row, v));
    }
}

void CSystemManagerDlg::updateButtons()
{
    if (Editing()) {
        m_pApply->setEnabled(false);
        m_pApplyToNew->setEnabled(false);
        m_pOk->setEnabled(true);
        return;
    }
    const bool any = m_Model.m_Options.Any() || m_Model.m_bPending;
    m_pApply->setEnabled(any);
    m_pOk->setEnabled(any);
    m_pApplyToNew->setEnabled(any &&
                              (m_Model.m_nScope == kScopeScorePart || m_Model.m_nScope == kScopeAll) &&
                              m_Model.m_eMode == ControlMode::Active);
}

bool CSystemManagerDlg::EditCell(int row, int cell)
{
    if (Editing() && !commit())
        return false;
    if (!m_Model.IsCurrentRow(row) ||
        (m_Model.m_eMode == ControlMode::Active && !m_Model.IsVisible(row)))
        return false;
    const ModeSwitches switches = SwitchesOf(m_Model.m_eMode, m_Model.m_nScope);
    m_pList->setCurrentRow(row);
    QWidget* editor = nullptr;
    if (cell == kCellName && switches.m_bNamesEditable) {
        m_pNameEdit->clear();
        m_pNameEdit->addItem(text(kAddNewPartText));
        for (const std::string& name : m_Model.NameChoices())
            m_pNameEdit->addItem(QString::fromStdString(name));
        m_pNameEdit->setEditText(QString::fromStdString(m_Model.PartName(row)));
        editor = m_pNameEdit;
    } else if (cell == kCellAbbreviation && switches.m_bNamesEditable) {
        m_pAbbreviationEdit->setText(QString::fromStdString(m_Model.PartAbbreviation(row)));
        editor = m_pAbbreviationEdit;
    } else if (cell >= kCellFirstVoice && cell < kCellFirstVoice + kVoicesPerPart &&
               switches.m_bVoicesEditable && m_Model.VoiceInUse(row, cell - kCellFirstVoice)) {
        const int voice = cell - kCellFirstVoice;
        m_pVoiceEdit->clear();
        for (int n = 0; n < kVoicePrograms; ++n)
            m_pVoiceEdit->addItem(QString::fromStdString(
                m_Model.IsDrumVoice(row, voice) ? FormatDrumName(n, kVoiceDrumNames)
                                                : FormatProgramName(n, kVoiceProgramNames)));
        m_pVoiceEdit->setCurrentIndex(m_Model.VoiceProgram(row, voice));
        editor = m_pVoiceEdit;
    } else if ((cell == kCellLineSpacing || cell == kCellStaffSpacing) && switches.m_bSpacingEditable) {
        m_pNumberEdit->setText(QString::number(cell == kCellLineSpacing ? m_Model.LineSpacing(row)
                                                                        : m_Model.StaffSpacing(row)));
        editor = m_pNumberEdit;
    }
    if (editor == nullptr)
        return false;
    QRect rect;
    CellRectAt(*m_pList, kRowStops, cell, rect);
    if (cell == kCellName)
        rect.setWidth(rect.width() * 2);
    m_nEditRow = row;
    m_nEditCell = cell;
    BeginCellEdit(*m_pList, *editor, rect);
    return true;
}

void CSystemManagerDlg::BeginCellEdit(QListWidget& list, QWidget& editor, const QRect& rect)
{
    m_pOpenEditor = &editor;
    CScoreNavigationDlg::BeginCellEdit(list, editor, rect);
    updateButtons();
    syncVisibilityBoxes();
}

void CSystemManagerDlg::EndCellEdit(QListWidget& list, QWidget& editor, int, int row)
{
    m_pList->ReplaceRowText(row, GetRowText(row));
    editor.hide();
    list.setEnabled(true);
    list.setCurrentRow(row);
    m_pOpenEditor = nullptr;
    updateButtons();
    syncVisibilityBoxes();
    syncVoiceBoxes();
}

bool CSystemManagerDlg::commit()
{
    if (!Editing())
        return true;
    const int row = m_nEditRow;
    if (m_pOpenEditor == m_pNumberEdit) {
        bool number = false;
        const int value = m_pNumberEdit->text().toInt(&number);
        if (!number || value < kSpacingLow || value > kSpacingHigh) {
            if (StructureHooks().error)
                StructureHooks().error(0);
            return false;
        }
        if (m_nEditCell == kCellLineSpacing)
            m_Model.CommitLineSpacing(row, value);
        else
            m_Model.CommitStaffSpacing(row, value);
    } else if (m_pOpenEditor == m_pAbbreviationEdit) {
        m_Model.CommitAbbreviation(row, m_pAbbreviationEdit->text().toStdString());
    } else if (m_pOpenEditor == m_pNameEdit) {
        m_Model.CommitName(row, m_pNameEdit->currentText().toStdString());
    } else if (m_pOpenEditor == m_pVoiceEdit) {
        m_Model.CommitVoiceProgram(row, m_nEditCell - kCellFirstVoice, m_pVoiceEdit->currentIndex());
    }
    EndCellEdit(*m_pList, *m_pOpenEditor, m_nEditCell, row);
    updateOptionBoxes();
    return true;
}

void CSystemManagerDlg::closeEditor()
{
    if (Editing())
        EndCellEdit(*m_pList, *m_pOpenEditor, m_nEditCell, m_nEditRow);
}

void CSystemManagerDlg::addNewPart()
{
    InstrumentTemplateTable table = m_Model.m_Templates;
    std::string name;
    bool chosen = false;
    if (m_addNewPart) {
        chosen = m_addNewPart(table, name);
    } else {
        CInstrumentTemplatesDlg templates(table, 0, true, this);
        chosen = templates.exec() == QDialog::Accepted && templates.m_bRowSelected;
        if (chosen) {
            table = templates.Table();
            name = templates.m_strSelectedName;
        }
    }
    if (!chosen)
        return;
    m_Model.m_Templates = table;
    m_pNameEdit->setItemText(0, QString::fromStdString(name));
    m_pNameEdit->setCurrentIndex(0);
    m_pNameEdit->setEditText(QString::fromStdString(name));
    m_Model.CommitName(m_nEditRow, name);
    EndCellEdit(*m_pList, *m_pOpenEditor, m_nEditCell, m_nEditRow);
    updateOptionBoxes();
}

void CSystemManagerDlg::mousePressEvent(QMouseEvent* event)
{
    commit();
    CScoreNavigationDlg::mousePressEvent(event);
}

bool CSystemManagerDlg::ApplyChanges(bool askForNew, int& result)
{
    result = QDialog::Accepted;
    if (Editing()) {
        commit();
        return false;
    }
    readOptions();
    if (m_Model.m_Options.m_bVisibility && !m_Model.AnyCurrentVisible()) {
        if (StructureHooks().error)
            StructureHooks().error(kNoVisiblePartText);
        return false;
    }
    if (askForNew && m_Model.m_Options.m_bVisibility && m_Model.m_bVisibilityChanged &&
        TestAppFlag(kAskBeforeApply)) {
        bool dontAskAgain = false;
        const auto& ask = StructureHooks().ask;
        const int answer = ask ? ask(kApplyQuestionText, {kOkNewButton, kOkButton, kCancelButton},
                                     dontAskAgain)
                               : 2;
        SetAppFlag(kAskBeforeApply, !dontAskAgain);
        result = answer == 1 ? kSystemManagerApplyToNew
                 : answer == 2 ? QDialog::Accepted
                               : QDialog::Rejected;
        if (result != QDialog::Accepted)
            return result == kSystemManagerApplyToNew;
    }
    const auto& applying = StructureHooks().applying;
    if (applying)
        applying(true);
    const ApplyOutcome outcome = m_Model.Apply();
    if (applying)
        applying(false);
    if (outcome == ApplyOutcome::NoVisiblePart && StructureHooks().error)
        StructureHooks().error(kNoVisiblePartText);
    fillRows();
    applyMode();
    UpdateNavigationButtons();
    return outcome == ApplyOutcome::Applied;
}

void CSystemManagerDlg::OnApply()
{
    int result = 0;
    ApplyChanges(false, result);
}

void CSystemManagerDlg::OnOk()
{
    if (Editing()) {
        commit();
        return;
    }
    int result = 0;
    if (!ApplyChanges(true, result))
        return;
    if (result == kSystemManagerApplyToNew)
        OnApplyToNew();
    else
        done(result);
}

void CSystemManagerDlg::OnApplyToNew()
{
    readOptions();
    m_Model.FillApplyToNew(m_Choice);
    done(kSystemManagerApplyToNew);
}

void CSystemManagerDlg::reject()
{
    if (Editing()) {
        closeEditor();
        return;
    }
    QDialog::reject();
}

bool CSystemManagerDlg::BeforeNavigate()
{
    if (!commit())
        return false;
    // The question reads and clears the base's flag: the model's, here.
    m_bPending = m_Model.m_bPending;
    const bool goOn = ConfirmPendingChanges();
    m_Model.m_bPending = m_bPending;
    return goOn;
}

void CSystemManagerDlg::AfterNavigate()
{
    m_Model.Load();
    fillRows();
    applyMode();
}

void CSystemManagerDlg::ApplyPendingChanges()
{
    OnApply();
}
