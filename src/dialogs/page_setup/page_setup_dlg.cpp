/*
 * Builds the Page Setup window and turns what the user does in it into calls on a CPageSetupModel,
 * then refills the controls from the model's working format. Typed text goes through onEdited(),
 * arrow steps through onSpun() and margin drags through previewMouse(), while the type,
 * orientation and restore controls call the model from their own handlers. m_bFilling marks the
 * dialog's own filling, so that a spin set by the program does not come back as a user's step. The
 * result members are written in accept() alone, so they keep their initial values until OK.
 */
#include "dialogs/page_setup/page_setup_dlg.h"

#include "dialogs/page_setup/page_setup_strings.h"
#include "dialogs/page_setup/page_steps.h"
#include "dialogs/page_setup/swatch_ctrl.h"
#include "geometry/paper_units.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

QString text(int id)
{
    return QString::fromStdString(std::string(platform::LoadString(id)));
}

// The preview's size on the dialog, pixels.
constexpr int kPreviewWidth = 150;
constexpr int kPreviewHeight = 180;
// The up-down arrows beside an edit, pixels wide.
constexpr int kUpDownWidth = 18;

// The dialog's ids of each length's edit; its spin's id is 16 more.
constexpr int kSpinIdOffset = 16;
// One length of the page with its edit id, its label and the range of its spin, counted in tenths
// of an inch.
struct LengthRow {
    PageLength which;
    int editId;
    int labelId;
    int spinMax;
    int spinMin;
};
// The four margins have to come first, since buildLayout() tells margins from sizes by the index
// alone. m_aLengths is filled in the same order.
constexpr std::array<LengthRow, 6> kRows{{
    {PageLength::Top, 1156, IDS_PAGE_SETUP_TOP, kMarginSpinMax, 0},
    {PageLength::Right, 1155, IDS_PAGE_SETUP_RIGHT, kMarginSpinMax, 0},
    {PageLength::Bottom, 1157, IDS_PAGE_SETUP_BOTTOM, kMarginSpinMax, 0},
    {PageLength::Left, 1154, IDS_PAGE_SETUP_LEFT, kMarginSpinMax, 0},
    {PageLength::Width, 1152, IDS_PAGE_SETUP_WIDTH, kSizeSpinMax, kSizeSpinMin},
    {PageLength::Height, 1153, IDS_PAGE_SETUP_HEIGHT, kSizeSpinMax, kSizeSpinMin},
}};
constexpr int kMarginRows = 4;

// Up and down arrows without a number of their own: the edit beside them
// shows the value.
class CUpDown : public QSpinBox
{
public:
    explicit CUpDown(QWidget* parent) : QSpinBox(parent)
    {
        lineEdit()->hide();
        setFixedWidth(kUpDownWidth);
    }
};

QString named(int id)
{
    return QString::number(id);
}

} // namespace

// The controls are created in the initializer list because buildLayout() and SetDocument() use
// them at once. All have the dialog as their parent, so Qt deletes them with it.
CPageSetupDlg::CPageSetupDlg(bool keepMusicArea, QWidget* parent)
    : QDialog(parent), m_Model(keepMusicArea), m_pType(new QComboBox(this)),
      m_pOrientation(new QComboBox(this)), m_pIndent(new QComboBox(this)),
      m_pScope(new QComboBox(this)),
      m_pPrintInBlack(new QCheckBox(text(IDS_PAGE_SETUP_PRINT_BLACK), this)),
      m_pBack(new QPushButton(text(IDS_PAGE_SETUP_BACK), this)),
      m_pForward(new QPushButton(text(IDS_PAGE_SETUP_FORWARD), this)),
      m_pRestore(new QPushButton(text(IDS_PAGE_SETUP_RESTORE), this)),
      m_pPreview(new CSwatchCtrl(this))
{
    setWindowTitle(text(IDS_PAGE_SETUP_CAPTION));
    buildLayout(keepMusicArea);
    SetDocument(nullptr);
}

void CPageSetupDlg::buildLayout(bool /*keepMusicArea*/)
{
    auto* margins = new QGroupBox(text(IDS_PAGE_SETUP_MARGINS), this);
    auto* marginGrid = new QGridLayout(margins);
    auto* sizeGrid = new QGridLayout;
    for (std::size_t n = 0; n < kRows.size(); ++n) {
        const LengthRow& row = kRows[n];
        auto* edit = new QLineEdit(this);
        auto* spin = new CUpDown(this);
        edit->setObjectName(named(row.editId));
        spin->setObjectName(named(row.editId + kSpinIdOffset));
        // The range is set before valueChanged is connected, because a minimum above the spin's
        // initial 0 moves its value, and that must not reach the model as a step.
        spin->setRange(row.spinMin, row.spinMax);
        edit->setMaximumWidth(60);
        auto* label = new QLabel(text(row.labelId), this);
        label->setBuddy(edit);
        QGridLayout* grid = n < kMarginRows ? marginGrid : sizeGrid;
        // Width is entry 4 and Height entry 5, so they become rows 0 and 1 of the size grid.
        const int line = n < kMarginRows ? static_cast<int>(n) : static_cast<int>(n) - kMarginRows;
        grid->addWidget(label, line, 0);
        grid->addWidget(edit, line, 1);
        grid->addWidget(spin, line, 2);
        grid->addWidget(new QLabel(text(IDS_PAGE_SETUP_INCHES), this), line, 3);
        m_aLengths[n] = {row.which, edit, spin};
        // The lambdas below take a copy of the row's pointers; a reference to this local would
        // dangle once the loop goes on.
        const LengthControls controls = m_aLengths[n];
        connect(edit, &QLineEdit::editingFinished, this, [this, controls] { onEdited(controls); });
        // valueChanged also fires on setValue(), so the step is passed on only when the dialog is
        // not filling its controls.
        connect(spin, &QSpinBox::valueChanged, this, [this, controls](int tenths) {
            if (!m_bFilling)
                onSpun(controls, tenths);
        });
    }

    m_pType->setObjectName(named(1137));
    m_pOrientation->setObjectName(named(1138));
    m_pIndent->setObjectName(named(1139));
    m_pScope->setObjectName(named(1136));
    m_pPrintInBlack->setObjectName(named(1196));
    m_pBack->setObjectName(named(4));
    m_pForward->setObjectName(named(3));
    m_pRestore->setObjectName(named(5));
    m_pPreview->setObjectName(named(1091));
    m_pPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    // Without tracking, Qt sends moves only while a button is down, and previewMouse() needs the
    // moves before that to find the margin under the pointer.
    m_pPreview->setMouseTracking(true);
    m_pPreview->installEventFilter(this);

    // The items follow the paper type numbers, so index plus kPaperLetter is the type;
    // showWorking() does the reverse.
    for (int type = kPaperLetter; type <= kPaperCustom; ++type)
        m_pType->addItem(QString::fromUtf8(GetPaperName(type)));
    m_pOrientation->addItem(text(IDS_PAGE_SETUP_PORTRAIT));
    m_pOrientation->addItem(text(IDS_PAGE_SETUP_LANDSCAPE));
    m_pIndent->addItem(text(IDS_PAGE_SETUP_NO_CHANGE));
    // Entry 0 changes nothing, so the entry for n inches has index n + 1: the last one, index 7,
    // stands for 6 inches.
    for (int inches = 0; inches < kIndentChoices - 1; ++inches)
        m_pIndent->addItem(QString::fromStdString(
            platform::FormatString(IDS_PAGE_SETUP_N_INCHES, {std::to_string(inches)})));
    // The index in this order is the number that SetScope() takes and Scope() returns.
    for (const int id : {IDS_PAGE_SETUP_SCORE, IDS_PAGE_SETUP_PART, IDS_PAGE_SETUP_PAGE})
        m_pScope->addItem(text(id));
    // activated is sent for a user's choice only, so the setCurrentIndex() calls in showWorking()
    // do not lead back here.
    connect(m_pType, &QComboBox::activated, this, [this](int index) {
        m_Model.ChoosePaperType(index + kPaperLetter);
        showWorking();
    });
    connect(m_pOrientation, &QComboBox::activated, this, [this](int index) {
        m_Model.ChooseOrientation(index == 1 ? kOrientationLandscape : kOrientationPortrait);
        showWorking();
    });
    connect(m_pRestore, &QPushButton::clicked, this, [this] {
        m_Model.Restore();
        showWorking();
    });
    connect(m_pBack, &QPushButton::clicked, this, [this] { stepPage(false); });
    connect(m_pForward, &QPushButton::clicked, this, [this] { stepPage(true); });

    auto* choices = new QGridLayout;
    const std::array<std::pair<int, QComboBox*>, 4> combos{{
        {IDS_PAGE_SETUP_TYPE, m_pType},
        {IDS_PAGE_SETUP_ORIENTATION, m_pOrientation},
        {IDS_PAGE_SETUP_INDENT, m_pIndent},
        {IDS_PAGE_SETUP_SCOPE, m_pScope},
    }};
    for (int n = 0; n < static_cast<int>(combos.size()); ++n) {
        auto* label = new QLabel(text(combos[static_cast<std::size_t>(n)].first), this);
        label->setBuddy(combos[static_cast<std::size_t>(n)].second);
        choices->addWidget(label, n, 0);
        choices->addWidget(combos[static_cast<std::size_t>(n)].second, n, 1);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(margins);
    left->addLayout(sizeGrid);
    left->addLayout(choices);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         Qt::Vertical, this);
    // accept() is virtual, so this pointer to the base method still reaches the override below,
    // which collects the results before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pPreview, 0, Qt::AlignHCenter);
    right->addWidget(m_pPrintInBlack);
    right->addWidget(m_pBack);
    right->addWidget(m_pForward);
    right->addWidget(m_pRestore);
    right->addStretch();
    right->addWidget(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
}

// Makes the format both the reference that Restore returns to and the working copy, so changes
// made so far are dropped.
void CPageSetupDlg::SetReference(const PageFormat& format)
{
    m_Model.SetReference(format);
    showWorking();
}

// accept() looks at the enabled state set here. With -1 the list shows entry 0 and is disabled,
// and a value past the end, such as 5, selects the last entry, 2.
void CPageSetupDlg::SetScope(int scope)
{
    m_pScope->setEnabled(scope >= 0);
    m_pScope->setCurrentIndex(std::clamp(scope, 0, kScopeChoices - 1));
}

void CPageSetupDlg::SetIndentChoice(int choice)
{
    m_pIndent->setCurrentIndex(std::clamp(choice, 0, kIndentChoices - 1));
}

void CPageSetupDlg::SetPrintInBlack(bool black)
{
    m_pPrintInBlack->setChecked(black);
}

// The pointer is kept but not owned, so the document has to stay alive for as long as the dialog
// can step through it.
void CPageSetupDlg::SetDocument(CEMFDoc* doc)
{
    m_pDoc = doc;
    const bool withScore = doc != nullptr;
    m_pBack->setVisible(withScore);
    m_pForward->setVisible(withScore);
    m_pPrintInBlack->setVisible(withScore);
    updatePageButtons();
}

// Runs when the document is set and after each step, so that the buttons follow what PageStepsOf()
// reports for the page reached.
void CPageSetupDlg::updatePageButtons()
{
    const PageStepsEnabled steps = m_pDoc != nullptr ? PageStepsOf(*m_pDoc) : PageStepsEnabled{};
    m_pBack->setEnabled(steps.back);
    m_pForward->setEnabled(steps.forward);
}

void CPageSetupDlg::UpdatePreview(bool redraw)
{
    const PageFormat& w = m_Model.Working();
    // These are margin widths, each measured from its own page edge, not the corners of a
    // rectangle.
    const SwatchRect margins{m_Model.Length(PageLength::Left), m_Model.Length(PageLength::Top),
                             m_Model.Length(PageLength::Right), m_Model.Length(PageLength::Bottom)};
    m_pPreview->SetContent(w.Width(), w.Height(), margins, true);
    if (redraw)
        m_pPreview->update();
}

void CPageSetupDlg::EnablePageSizeEdits()
{
    const bool custom = m_Model.PaperType() == kPaperCustom;
    for (const LengthControls& controls : m_aLengths) {
        // Margins stay editable for every paper type; only the two size rows follow the Custom
        // choice.
        if (controls.which != PageLength::Width && controls.which != PageLength::Height)
            continue;
        controls.edit->setEnabled(custom);
        controls.spin->setEnabled(custom);
    }
}

QLineEdit& CPageSetupDlg::Edit(PageLength which) const
{
    for (const LengthControls& controls : m_aLengths) {
        if (controls.which == which)
            return *controls.edit;
    }
    // A reference has to be returned in any case, so a length without a row gets the first row's
    // edit, the top margin.
    return *m_aLengths.front().edit;
}

QSpinBox& CPageSetupDlg::Spin(PageLength which) const
{
    for (const LengthControls& controls : m_aLengths) {
        if (controls.which == which)
            return *controls.spin;
    }
    return *m_aLengths.front().spin;
}

void CPageSetupDlg::showLengths()
{
    // The earlier state is put back at the end because showWorking() calls this in the middle of
    // its own filling, while onEdited() calls it directly.
    const bool filling = m_bFilling;
    m_bFilling = true;
    for (const LengthControls& controls : m_aLengths) {
        const QString shown =
            QString::asprintf("%.1f", m_Model.ToInches(m_Model.Length(controls.which)));
        // A typed text stays as typed while its value stands.
        if (!controls.edit->isModified() ||
            m_Model.ToUnits(controls.edit->text().toDouble()) != m_Model.Length(controls.which))
            controls.edit->setText(shown);
        // Once the mark is cleared, the text counts as taken over, and accept() does not commit it
        // a second time.
        controls.edit->setModified(false);
        // This can fire valueChanged, which m_bFilling holds back. At 200 units per inch a length
        // of 350 gives position 18, and taking that as a step would turn 350 into 360.
        controls.spin->setValue(m_Model.SpinPosition(controls.which));
    }
    m_bFilling = filling;
}

// Called after each change that can touch more than the lengths. The flag covers the whole refill
// and is simply cleared at the end, so this must not run inside another fill.
void CPageSetupDlg::showWorking()
{
    m_bFilling = true;
    showLengths();
    m_pType->setCurrentIndex(m_Model.PaperType() - kPaperLetter);
    m_pOrientation->setCurrentIndex(m_Model.Orientation() == kOrientationLandscape ? 1 : 0);
    EnablePageSizeEdits();
    UpdatePreview(true);
    m_bFilling = false;
}

void CPageSetupDlg::onEdited(const LengthControls& controls)
{
    // Text the program wrote is not read back, because it is rounded: 350 units at 200 per inch
    // may show as 1.8, which would come back as 360.
    if (m_bFilling || !controls.edit->isModified())
        return;
    // A text that is not a number reads as 0 inches.
    m_Model.TypeLength(controls.which, controls.edit->text().toDouble());
    // All lengths are shown again, since the model may have cut other margins to fit a smaller
    // page. Paper type and orientation are not affected by typing, so showWorking() is not needed.
    showLengths();
    UpdatePreview(true);
}

// Refills everything, because with a kept music area one step can also move other margins.
void CPageSetupDlg::onSpun(const LengthControls& controls, int tenths)
{
    m_Model.SpinLength(controls.which, tenths);
    showWorking();
}

void CPageSetupDlg::stepPage(bool forward)
{
    PageFormat format{};
    // Leaves the dialog as it is when there is no document or StepPage() finds no page to go to.
    if (m_pDoc == nullptr || !StepPage(*m_pDoc, forward, format))
        return;
    updatePageButtons();
    SetReference(format);
    // The callback is optional, and calling an empty std::function would throw.
    if (m_showPage)
        m_showPage(*m_pDoc);
}

// Only watches the preview's mouse; the event is still passed on, so the preview handles it as
// usual.
bool CPageSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pPreview)
        previewMouse(event);
    return QDialog::eventFilter(watched, event);
}

// Moves without the left button decide which margins are caught, and moves with it drag those. The
// flags are not worked out again during a drag, so the same margins stay caught until the button
// is up.
void CPageSetupDlg::previewMouse(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    const bool inside = m_pPreview->rect().contains(point);
    if (type == QEvent::MouseButtonRelease) {
        // A release outside the preview forgets the margin; after one inside, the next move works
        // out the flags anew.
        if (!inside) {
            m_nHitFlags = 0;
            m_pPreview->unsetCursor();
        }
        return;
    }
    const QPoint page = m_pPreview->PointToPage(point);
    if ((mouse->buttons() & Qt::LeftButton) == 0) {
        m_nHitFlags = m_Model.HitFlags(page.x(), page.y());
        const bool across = (m_nHitFlags & (kHitLeft | kHitRight)) != 0;
        const bool down = (m_nHitFlags & (kHitTop | kHitBottom)) != 0;
        if (across && down) {
            // HitFlags() sets at most one side and one of top and bottom, so a corner is exactly
            // two flags. Top left and bottom right take the falling diagonal cursor, the other two
            // corners the rising one.
            const bool falling = m_nHitFlags == (kHitTop | kHitLeft) ||
                                 m_nHitFlags == (kHitBottom | kHitRight);
            m_pPreview->setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        } else if (across) {
            m_pPreview->setCursor(Qt::SizeHorCursor);
        } else if (down) {
            m_pPreview->setCursor(Qt::SizeVerCursor);
        } else {
            m_pPreview->unsetCursor();
        }
        return;
    }
    // Qt goes on sending moves outside the preview while the button is held. They are ignored, so
    // the margin stays where it last was inside.
    if (!inside || m_nHitFlags == 0)
        return;
    m_Model.Drag(m_nHitFlags, page.x(), page.y());
    showWorking();
}

void CPageSetupDlg::accept()
{
    // The edit that still has the focus may not have sent editingFinished yet, so its text is
    // taken over before the result is copied. Edits without typed text return at once.
    for (const LengthControls& controls : m_aLengths)
        onEdited(controls);
    m_bPrintInBlack = m_pPrintInBlack->isChecked();
    m_Result = m_Model.Working();
    // A disabled scope list means the whole score, which is entry 0.
    m_nScope = m_pScope->isEnabled() ? m_pScope->currentIndex() : 0;
    m_nIndentChoice = m_pIndent->currentIndex();
    QDialog::accept();
}
