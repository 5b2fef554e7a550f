/*
 * Shows the settings of a new score or an inserted part and hands them back when the user presses
 * OK. The widgets hold what is typed, while CNewDocModel holds the working copy and decides what
 * each system type allows. showFields carries numbers from the model to the widgets and readFields
 * carries them back after a range check. m_bFilling marks changes the dialog makes itself, so that
 * their signals are not taken for the user's. The caller's record is overwritten only after the
 * dialog is accepted.
 */
#include "dialogs/new_doc/new_doc_dlg.h"

#include "dialogs/new_doc/new_doc_strings.h"
#include "dialogs/page_setup/page_setup_dlg.h"
#include "dialogs/tempo/tempo_dlg.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "platform/text_codepage.h"
#include "vovdoc/vovdoc_strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

QString text(int id)
{
    return QString::fromStdString(std::string(platform::LoadString(id)));
}

// The title and composer hold at most this many characters.
constexpr int kMaxTextLength = 47;
// The arrows beside an edit, pixels wide.
constexpr int kUpDownWidth = 18;
// The ids of the field edits from the first; each spin's is 16 more.
constexpr int kFirstFieldId = 1152;
// Field 2, for example, has the edit "1154" and the spin "1170".
constexpr int kSpinIdOffset = 16;
// Indexed by field number, so the order must match the model's fields and ranges.
constexpr std::array<int, kNewDocFields> kFieldLabels{
    IDS_NEW_DOC_STAVES, IDS_NEW_DOC_SYSTEMS, IDS_NEW_DOC_STAFF_SPACING,
    IDS_NEW_DOC_SYSTEM_SPACING, IDS_NEW_DOC_LINE_SPACING};

QString fromScore(const std::string& text)
{
    // Score texts are Windows-1252 bytes while Qt expects UTF-8 here; without the conversion
    // accented letters would be garbled.
    return QString::fromStdString(Cp1252ToUtf8(text));
}

std::string toScore(const QString& text)
{
    return Utf8ToCp1252(text.toStdString());
}

void warn(int textId, std::vector<std::string> args = {})
{
    platform::Message message;
    message.textId = textId;
    message.captionId = IDS_PROGRAM_TITLE;
    message.icon = platform::MsgIcon::Warning;
    message.args = std::move(args);
    platform::ShowMessage(message);
}

} // namespace

CNewDocDlg::CNewDocDlg(const NewScoreSettings& record, bool partMode, QWidget* parent)
    : QDialog(parent), m_Model(record, partMode), m_pTitle(new QLineEdit(this)),
      m_pComposer(new QLineEdit(this)), m_pPartName(new QLineEdit(this)),
      m_pType(new QComboBox(this)), m_pTypeLabel(new QLabel(this)),
      m_pAutoClefs(new QCheckBox(text(IDS_NEW_DOC_AUTO_CLEFS), this)),
      m_pShowTitle(new QCheckBox(text(IDS_NEW_DOC_SHOW_TITLE), this)),
      m_pShowComposer(new QCheckBox(text(IDS_NEW_DOC_SHOW_COMPOSER), this)),
      m_pShowPartName(new QCheckBox(text(IDS_NEW_DOC_SHOW_PART_NAME), this)),
      m_pPageSetup(new QPushButton(text(IDS_NEW_DOC_PAGE_SETUP), this)),
      m_pTempo(new QPushButton(text(IDS_NEW_DOC_TEMPO), this))
{
    // The layout comes first because it sets the length limits and connects the signals. A title
    // of 60 characters set below is therefore cut to its first 47.
    buildLayout();
    const NewScoreSettings& r = m_Model.Record();
    m_pTitle->setText(fromScore(r.m_strTitle));
    m_pComposer->setText(fromScore(r.m_strSubtitle));
    m_pPartName->setText(fromScore(r.m_strPartName));
    m_pAutoClefs->setChecked(r.m_bInsertClefs);
    m_pShowTitle->setChecked(r.m_bShowTitle);
    m_pShowComposer->setChecked(r.m_bShowSubtitle);
    m_pShowPartName->setChecked(r.m_bShowPartName);
    // The part name's box is never shown; its value stays as set.
    m_pShowPartName->hide();
    // Adding the first item to an empty combo box selects it and emits currentIndexChanged.
    // Without the flag, onTypeChosen would then read number fields that are still empty and show
    // the range message.
    m_bFilling = true;
    for (const int index : m_Model.OfferedTypes())
        m_pType->addItem(QString::fromStdString(SystemTypes()[static_cast<std::size_t>(index)].m_strLabel));
    // This is a row in the list of offered types, not a system type number; the model translates
    // between them.
    m_pType->setCurrentIndex(m_Model.TypeRow());
    m_bFilling = false;
    if (partMode) {
        setWindowTitle(text(IDS_NEW_PART_CAPTION));
        m_pTypeLabel->setText(text(IDS_NEW_DOC_TYPE_IN_PART));
        // Disabled edits still hold their text, and accept() writes it back to the record as it
        // does for a new score.
        m_pTitle->setEnabled(false);
        m_pComposer->setEnabled(false);
        m_pTempo->setEnabled(false);
    } else {
        setWindowTitle(text(IDS_NEW_DOC_CAPTION));
        m_pTypeLabel->setText(text(IDS_NEW_DOC_TYPE_IN_SCORE));
    }
    // Runs last, once the model's type row is on screen, to fill the number fields and enable or
    // disable them for that type.
    showFields();
}

CNewDocDlg::~CNewDocDlg() = default;

void CNewDocDlg::buildLayout()
{
    m_pTitle->setObjectName(QStringLiteral("1162"));
    m_pComposer->setObjectName(QStringLiteral("1163"));
    m_pPartName->setObjectName(QStringLiteral("1164"));
    m_pType->setObjectName(QStringLiteral("1136"));
    m_pTypeLabel->setObjectName(QStringLiteral("1088"));
    m_pAutoClefs->setObjectName(QStringLiteral("1040"));
    m_pShowTitle->setObjectName(QStringLiteral("1050"));
    m_pShowComposer->setObjectName(QStringLiteral("1051"));
    m_pShowPartName->setObjectName(QStringLiteral("1052"));
    m_pPageSetup->setObjectName(QStringLiteral("1024"));
    m_pTempo->setObjectName(QStringLiteral("1025"));
    m_pTitle->setMaxLength(kMaxTextLength);
    m_pComposer->setMaxLength(kMaxTextLength);
    m_pTypeLabel->setBuddy(m_pType);

    auto* texts = new QGridLayout;
    const std::array<std::pair<int, QLineEdit*>, 3> textRows{{
        {IDS_NEW_DOC_TITLE, m_pTitle},
        {IDS_NEW_DOC_COMPOSER, m_pComposer},
        {IDS_NEW_DOC_PART_NAME, m_pPartName},
    }};
    for (std::size_t n = 0; n < textRows.size(); ++n) {
        auto* label = new QLabel(text(textRows[n].first), this);
        label->setBuddy(textRows[n].second);
        texts->addWidget(label, static_cast<int>(n), 0);
        texts->addWidget(textRows[n].second, static_cast<int>(n), 1);
    }
    auto* show = new QGroupBox(text(IDS_NEW_DOC_SHOW), this);
    auto* showLayout = new QVBoxLayout(show);
    showLayout->addWidget(m_pShowTitle);
    showLayout->addWidget(m_pShowComposer);
    showLayout->addWidget(m_pShowPartName);

    auto* fields = new QGridLayout;
    fields->addWidget(m_pTypeLabel, 0, 0);
    fields->addWidget(m_pType, 0, 1, 1, 2);
    for (int field = 0; field < kNewDocFields; ++field) {
        auto* edit = new QLineEdit(this);
        auto* spin = new QSpinBox(this);
        edit->setObjectName(QString::number(kFirstFieldId + field));
        spin->setObjectName(QString::number(kFirstFieldId + field + kSpinIdOffset));
        // Hiding the spin box's own editor leaves just its arrows; the separate edit beside it
        // shows the number.
        spin->findChild<QLineEdit*>()->hide();
        spin->setFixedWidth(kUpDownWidth);
        const FieldRange range = RangeOf(field);
        // The range is set before the signal is connected, because raising the minimum above the
        // initial 0 changes the value and would otherwise write into the edit.
        spin->setRange(range.m_nMin, range.m_nMax);
        // The edit is the connection's context object, so the lambda that captures it is
        // disconnected when the edit is destroyed.
        connect(spin, &QSpinBox::valueChanged, edit, [this, edit](int value) {
            if (!m_bFilling)
                edit->setText(QString::number(value));
        });
        auto* label = new QLabel(text(kFieldLabels[static_cast<std::size_t>(field)]), this);
        label->setBuddy(edit);
        fields->addWidget(label, field + 1, 0);
        fields->addWidget(edit, field + 1, 1);
        fields->addWidget(spin, field + 1, 2);
        m_apFields[static_cast<std::size_t>(field)] = edit;
        m_apSpins[static_cast<std::size_t>(field)] = spin;
    }
    // This signal also fires when code changes the row, which is why onTypeChosen tests
    // m_bFilling.
    connect(m_pType, &QComboBox::currentIndexChanged, this, [this](int row) { onTypeChosen(row); });
    connect(m_pPageSetup, &QPushButton::clicked, this, [this] { onPageSetup(); });
    connect(m_pTempo, &QPushButton::clicked, this, [this] { onTempo(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         Qt::Vertical, this);
    // Buttons with the action role emit neither accepted nor rejected, so Page Setup and Tempo
    // leave the dialog open.
    buttons->addButton(m_pPageSetup, QDialogButtonBox::ActionRole);
    buttons->addButton(m_pTempo, QDialogButtonBox::ActionRole);
    // QDialog::accept is virtual, so this connection runs the override below with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addLayout(texts);
    left->addWidget(show);
    left->addLayout(fields);
    left->addWidget(m_pAutoClefs);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(buttons);
}

void CNewDocDlg::showFields()
{
    // The edit shows the model's number even if it is out of range. With a field of 0 and a
    // minimum of 1 the spin moves to 1, and the flag stops that 1 from replacing the 0 in the
    // edit.
    m_bFilling = true;
    const bool editable = m_Model.FieldsEditable();
    for (int field = 0; field < kNewDocFields; ++field) {
        const auto n = static_cast<std::size_t>(field);
        m_apFields[n]->setText(QString::number(m_Model.Field(field)));
        m_apSpins[n]->setValue(m_Model.Field(field));
        m_apFields[n]->setEnabled(editable);
        m_apSpins[n]->setEnabled(editable);
    }
    m_bFilling = false;
}

// Stops at the first bad field, so the fields before it are already in the model when false is
// returned. Empty text, letters and numbers too large for an int fail the conversion and get the
// same message as a value outside the range.
bool CNewDocDlg::readFields()
{
    for (int field = 0; field < kNewDocFields; ++field) {
        QLineEdit* edit = m_apFields[static_cast<std::size_t>(field)];
        bool number = false;
        const int value = edit->text().trimmed().toInt(&number);
        const FieldRange range = RangeOf(field);
        if (!number || value < range.m_nMin || value > range.m_nMax) {
            warn(IDS_NEW_DOC_INTEGER_RANGE,
                 {std::to_string(range.m_nMin), std::to_string(range.m_nMax)});
            // Focus and selection go to the offending field so that typing replaces its text.
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        m_Model.SetField(field, value);
    }
    return true;
}

void CNewDocDlg::onTypeChosen(int row)
{
    if (m_bFilling)
        return;
    // Typed numbers are taken before the type changes, because showFields below rewrites the edits
    // from the model and would drop them.
    if (!readFields()) {
        // The type stays as it was until the fields are right.
        m_bFilling = true;
        // Putting the old row back emits the signal again; the flag ends that nested call at once.
        m_pType->setCurrentIndex(m_Model.TypeRow());
        m_bFilling = false;
        return;
    }
    m_Model.ChooseTypeRow(row);
    showFields();
}

void CNewDocDlg::onPageSetup()
{
    CPageSetupDlg dialog(false, this);
    dialog.SetReference(m_Model.Format());
    dialog.SetScope(-1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Reached only after OK, so cancelling Page Setup leaves the model as it was.
    m_Model.TakePageSetup(dialog.Result(), dialog.IndentChoice());
    // A different paper can bring different built-in numbers for a type whose fields are fixed, so
    // they are shown again.
    showFields();
}

void CNewDocDlg::onTempo()
{
    CTempoDlg dialog(this);
    constexpr int kQuarter = 4;
    // The tempo goes in and comes out as quarter notes per the same record, so a Cancel in the
    // tempo dialog leaves m_nTempo alone.
    dialog.Record()->SetQuarterTempo(m_Model.Record().m_nTempo, kQuarter);
    if (dialog.DoModal())
        m_Model.Record().m_nTempo = dialog.Record()->GetQuarterTempo();
}

// Numbers are checked first, then texts and boxes are copied, and last the model makes its own
// checks. A refusal at either check returns without closing, so the user can correct the input and
// press OK again.
void CNewDocDlg::accept()
{
    if (!readFields())
        return;
    NewScoreSettings& r = m_Model.Record();
    r.m_strTitle = toScore(m_pTitle->text());
    r.m_strSubtitle = toScore(m_pComposer->text());
    r.m_strPartName = toScore(m_pPartName->text());
    r.m_bInsertClefs = m_pAutoClefs->isChecked();
    r.m_bShowTitle = m_pShowTitle->isChecked();
    r.m_bShowSubtitle = m_pShowComposer->isChecked();
    r.m_bShowPartName = m_pShowPartName->isChecked();
    const std::optional<NewDocRefusal> refused = m_Model.Accept();
    if (refused) {
        // A field number of 0 or more names the field whose range was broken; a negative one means
        // that the systems do not fit on the page.
        if (refused->m_nField >= 0)
            warn(IDS_NEW_DOC_INTEGER_RANGE, {std::to_string(refused->m_Range.m_nMin),
                                             std::to_string(refused->m_Range.m_nMax)});
        else
            warn(IDS_NEW_DOC_PAGE_TOO_SMALL);
        return;
    }
    // The base class call is what closes the dialog with Accepted; a plain accept() here would
    // call this override without end.
    QDialog::accept();
}

bool CQtNewDocDialog::DoModalNew(NewScoreSettings& record)
{
    CNewDocDlg dialog(record, false, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Tempo and page changes made in the dialog reach the caller through this copy, so Cancel
    // discards them as well.
    record = dialog.Record();
    return true;
}

bool CQtNewDocDialog::DoModalForPart(NewScoreSettings& record)
{
    // Part mode narrows the offered types, disables title, composer and tempo, and keeps the model
    // from storing the settings as defaults.
    CNewDocDlg dialog(record, true, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    record = dialog.Record();
    return true;
}
