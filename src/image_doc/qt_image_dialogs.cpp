/*
 * Builds the image dialogs in code and runs them modally over plain request structures held by
 * reference, which must therefore outlive the dialogs. The constructors fill the controls from the
 * request, and accept() writes the choices back before closing. Cancel leaves the request as it
 * was, except in Thresholding, which stores its level and place on OK, Cancel and Preview alike.
 * CQtImageDialogs and the free functions put a dialog on the stack, call exec() and translate its
 * result for their callers.
 */
#include "image_doc/qt_image_dialogs.h"
#include "image_doc/image_doc_strings.h"

#include "app/app_settings.h"
#include "images/image_wrapper.h"
#include "images/thumbnail_ctrl.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace
{

// The side of Image Info's thumbnail (pixels).
constexpr int kThumbnailSide = 160;

QString text(int id)
{
    return QString::fromUtf8(platform::LoadString(id));
}

// The dialogs stand over the window the user works in.
QWidget* dialogParent()
{
    // Null when no window of the program is active; the dialog then opens without a parent.
    return QApplication::activeWindow();
}

// The box belongs to the dialog. accept and reject are virtual, so connecting the QDialog members
// still runs the overrides that write the request back.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// ---- Image Info -------------------------------------------------------------------

CImageInfoDlg::CImageInfoDlg(ImageInfoRequest& request, QWidget* parent)
    : QDialog(parent), m_Request(request), m_pUnits(new QButtonGroup(this))
{
    setWindowTitle(text(IDS_INFO_CAPTION));
    auto* layout = new QHBoxLayout(this);
    m_pThumbnail = new CThumbnailCtrl(this);
    m_pThumbnail->setFixedSize(kThumbnailSide, kThumbnailSide);
    // An image wrapper, when given, takes precedence over the bare page record.
    if (request.pImage != nullptr)
        m_pThumbnail->SetImage(*request.pImage, false);
    else
        m_pThumbnail->ShowRecord(request.pPage);
    layout->addWidget(m_pThumbnail);

    auto* right = new QVBoxLayout;
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one grid row and files its value label under the control id, with a second label for
    // the unit if asked. Each id that showValues() sets must be made here first, since operator[]
    // on the map would otherwise give a null label.
    auto value = [&](int labelId, int control, int unitControl = 0) {
        grid->addWidget(new QLabel(text(labelId), this), row, 0);
        m_mapValues[control] = new QLabel(this);
        grid->addWidget(m_mapValues[control], row, 1);
        if (unitControl != 0) {
            m_mapValues[unitControl] = new QLabel(this);
            grid->addWidget(m_mapValues[unitControl], row, 2);
        }
        ++row;
    };
    value(IDS_LABEL_TITLE, kInfoTitle);
    value(IDS_LABEL_PAGE, kInfoPage);
    value(IDS_LABEL_TYPE, kInfoType);
    value(IDS_LABEL_FOLDER, kInfoFolder);
    value(IDS_LABEL_BITS, kInfoBits);
    value(IDS_LABEL_WIDTH, kInfoWidth, kInfoWidthUnit);
    value(IDS_LABEL_HEIGHT, kInfoHeight, kInfoHeightUnit);
    value(IDS_LABEL_XRES, kInfoXRes, kInfoXResUnit);
    value(IDS_LABEL_YRES, kInfoYRes, kInfoYResUnit);
    right->addLayout(grid);
    auto* units = new QHBoxLayout;
    const std::array<std::pair<int, int>, 3> choices = {
        {{IDS_UNIT_PIXEL, kUnitPixel}, {IDS_UNIT_INCH, kUnitInch}, {IDS_UNIT_MM, kUnitMetric}}};
    // The unit serves as the button's id, so checkedId() returns the unit itself.
    for (const auto& [label, unit] : choices) {
        auto* button = new QRadioButton(text(label), this);
        m_pUnits->addButton(button, unit);
        units->addWidget(button);
    }
    // A request with an unknown unit falls back to pixels, so one button is checked before the
    // values are computed.
    if (QAbstractButton* chosen = m_pUnits->button(request.nUnit))
        chosen->setChecked(true);
    else
        m_pUnits->button(kUnitPixel)->setChecked(true);
    // idClicked comes from the user's clicks, not from setChecked(), hence the direct call of
    // showValues() at the end of the constructor.
    connect(m_pUnits, &QButtonGroup::idClicked, this, [this] { showValues(); });
    right->addLayout(units);
    right->addWidget(okCancel(this));
    layout->addLayout(right);

    // These four do not depend on the unit and are set just once.
    m_mapValues[kInfoTitle]->setText(QString::fromStdString(request.parts.strTitle));
    m_mapValues[kInfoPage]->setText(QString::number(request.nPage));
    m_mapValues[kInfoType]->setText(QString::fromStdString(request.parts.strType));
    m_mapValues[kInfoFolder]->setText(QString::fromStdString(request.parts.strFolder));
    showValues();
}

// Computes the values afresh from the header for the checked unit instead of converting the shown
// text, so switching units back and forth adds up no rounding.
void CImageInfoDlg::showValues()
{
    const ImageInfoValues values =
        ComputeImageInfo(m_Request.header, m_Request.nBitsOverride, m_pUnits->checkedId());
    auto set = [this](int control, const std::string& value) {
        m_mapValues[control]->setText(QString::fromStdString(value));
    };
    set(kInfoBits, values.strBits);
    set(kInfoWidth, values.strWidth);
    set(kInfoHeight, values.strHeight);
    set(kInfoXRes, values.strXRes);
    set(kInfoYRes, values.strYRes);
    set(kInfoWidthUnit, values.strSizeUnit);
    set(kInfoHeightUnit, values.strSizeUnit);
    set(kInfoXResUnit, values.strResUnit);
    set(kInfoYResUnit, values.strResUnit);
}

// Looks the id up with find(), so an unknown one gives an empty string and adds no entry to the
// map.
QString CImageInfoDlg::ValueText(int controlId) const
{
    const auto found = m_mapValues.find(controlId);
    return found != m_mapValues.end() ? found->second->text() : QString();
}

void CImageInfoDlg::accept()
{
    m_Request.nUnit = m_pUnits->checkedId();
    QDialog::accept();
}

// ---- Image Resolution Correction ------------------------------------------------

CResolutionDlg::CResolutionDlg(ResolutionRequest& request, QWidget* parent)
    : QDialog(parent), m_Request(request), m_pX(new QLineEdit(this)), m_pY(new QLineEdit(this))
{
    setWindowTitle(text(IDS_RESOLUTION_CAPTION));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(text(IDS_RESOLUTION_NOTE), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    form->addRow(text(IDS_LABEL_FILE), new QLabel(QString::fromStdString(request.strFile), this));
    form->addRow(text(IDS_LABEL_PAGE), new QLabel(QString::number(request.nPage), this));
    // Each validator is a child of its field and goes with it. It sets no narrower range than int.
    for (QLineEdit* edit : {m_pX, m_pY})
        edit->setValidator(new QIntValidator(edit));
    // Both fields are filled before the link between them is connected, so a request of 300 by 200
    // opens with 200 kept.
    m_pX->setText(QString::number(request.nXDpi));
    m_pY->setText(QString::number(request.nYDpi));
    form->addRow(text(IDS_LABEL_HORIZONTAL), m_pX);
    form->addRow(text(IDS_LABEL_VERTICAL), m_pY);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    // The vertical resolution follows the horizontal one; the user may then
    // change it alone.
    connect(m_pX, &QLineEdit::textEdited, this,
            [this](const QString& value) { m_pY->setText(QString::number(value.toInt())); });
}

void CResolutionDlg::accept()
{
    // Text that is no number, such as an empty field, is read as 0.
    m_Request.nXDpi = m_pX->text().toInt();
    m_Request.nYDpi = m_pY->text().toInt();
    QDialog::accept();
}

// ---- Rotate -------------------------------------------------------------------------

CRotateDlg::CRotateDlg(RotateChoice& choice, QWidget* parent)
    : QDialog(parent), m_Choice(choice), m_pAngle(new QDoubleSpinBox(this)),
      m_pExpand(new QRadioButton(text(IDS_ROTATE_EXPAND), this))
{
    setWindowTitle(text(IDS_ROTATE_CAPTION));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The range must come before the value: a new spin box spans 0 to 99.99 and would clamp an
    // angle of -90 to 0.
    m_pAngle->setRange(-360.0, 360.0);
    m_pAngle->setDecimals(1);
    m_pAngle->setValue(choice.dAngle);
    form->addRow(text(IDS_ROTATE_ANGLE), m_pAngle);
    layout->addLayout(form);
    // No member is needed for this button: the two exclude each other under one parent, so the
    // state of Expand tells both.
    auto* clip = new QRadioButton(text(IDS_ROTATE_CLIP), this);
    layout->addWidget(clip);
    layout->addWidget(m_pExpand);
    (choice.nMode == 1 ? m_pExpand : clip)->setChecked(true);
    layout->addWidget(okCancel(this));
}

void CRotateDlg::accept()
{
    m_Choice.dAngle = m_pAngle->value();
    m_Choice.nMode = m_pExpand->isChecked() ? 1 : 0;
    QDialog::accept();
}

// ---- Thresholding -------------------------------------------------------------------

CThresholdDlg::CThresholdDlg(ThresholdState& state, QWidget* parent)
    : QDialog(parent), m_State(state), m_pSlider(new QSlider(Qt::Horizontal, this))
{
    setWindowTitle(text(IDS_THRESHOLD_CAPTION));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(text(IDS_THRESHOLD_NOTE), this);
    note->setWordWrap(true);
    note->setVisible(state.bShowNote);
    layout->addWidget(note);
    // Set before the level, because a slider starts with the range 0 to 99 and would cut a level
    // of 128 down to 99.
    m_pSlider->setRange(0, 255);
    m_pSlider->setValue(state.nLevel);
    auto* scale = new QHBoxLayout;
    scale->addWidget(new QLabel(text(IDS_THRESHOLD_LIGHTEST), this));
    scale->addWidget(m_pSlider, 1);
    scale->addWidget(new QLabel(text(IDS_THRESHOLD_DARKEST), this));
    layout->addLayout(scale);
    QDialogButtonBox* buttons = okCancel(this);
    // A button with the action role triggers neither accepted nor rejected, so it needs its own
    // connection.
    QPushButton* preview =
        buttons->addButton(text(IDS_THRESHOLD_PREVIEW), QDialogButtonBox::ActionRole);
    connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
    layout->addWidget(buttons);
    // The place is stored as left, top, right, bottom. Equal left and right mean that none is
    // stored, and Qt then positions the dialog.
    const auto& r = state.anRect;
    if (r[2] != r[0]) {
        setGeometry(r[0], r[1], r[2] - r[0], r[3] - r[1]);
    }
}

// Stores the level and the window's place for the next run. QRect::right() is left + width - 1, so
// 1 is added: left 100 and width 300 give 399, stored as 400, and the constructor gets 400 - 100 =
// 300 back.
void CThresholdDlg::keep()
{
    m_State.nLevel = m_pSlider->value();
    const QRect place = geometry();
    m_State.anRect = {place.left(), place.top(), place.right() + 1, place.bottom() + 1};
}

// done() ends exec() with its own code and bypasses the accept() and reject() overrides, so the
// state has to be kept here.
void CThresholdDlg::Preview()
{
    keep();
    done(kThresholdPreview);
}

void CThresholdDlg::accept()
{
    keep();
    QDialog::accept();
}

// Cancel and Escape also keep the slider's level, so a caller that wants the old level must hold
// it itself, as AskThresholdLevel does.
void CThresholdDlg::reject()
{
    keep();
    QDialog::reject();
}

int AskThresholdLevel(int level)
{
    ThresholdState state;
    state.nLevel = level;
    CThresholdDlg dialog(state, nullptr);
    // reject() and Preview() have already changed state.nLevel by now, so the argument is returned
    // for them.
    return dialog.exec() == QDialog::Accepted ? state.nLevel : level;
}

// ---- The program's dialogs ----------------------------------------------------------

bool CQtImageDialogs::ShowImageInfo(ImageInfoRequest& request)
{
    CImageInfoDlg dialog(request, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

bool CQtImageDialogs::AskRotate(RotateChoice& choice)
{
    CRotateDlg dialog(choice, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

int CQtImageDialogs::RunThreshold(ThresholdState& state)
{
    CThresholdDlg dialog(state, dialogParent());
    const int result = dialog.exec();
    // Turns Qt's result codes into those of the interface; whatever is neither OK nor Preview
    // counts as Cancel.
    return result == QDialog::Accepted ? kDialogOk
           : result == kThresholdPreview ? kThresholdPreview
                                         : kDialogCancel;
}

bool CQtImageDialogs::CorrectResolution(ResolutionRequest& request)
{
    CResolutionDlg dialog(request, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

int ShowWrapperInfo(const CImage& image, const std::string& path, int page)
{
    const ImageRecord* record = image.GetPage();
    if (record == nullptr)
        return 0;
    ImageInfoRequest request;
    // Only the address is stored; the image has to stay alive until exec() returns.
    request.pImage = &image;
    request.parts = SplitImageFileName(path);
    if (request.parts.strFolder.empty())
        request.parts.strFolder = platform::LoadString(IDS_INFO_CURRENT);
    request.nPage = page;
    // The header is copied into the request, so unit changes are computed without going back to
    // the record.
    request.header = *ImageGetBitmapInfo(record);
    request.nUnit = g_ImageDocBlock.Byte(kImageInfoUnitByte);
    CImageInfoDlg dialog(request, dialogParent());
    if (dialog.exec() == QDialog::Accepted)
        g_ImageDocBlock.SetByte(kImageInfoUnitByte, static_cast<std::uint8_t>(request.nUnit));
    // Cancel returns 1 as well: the result says that there was an image to show, not how the
    // dialog ended.
    return 1;
}
