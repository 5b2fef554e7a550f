/*
 * Lets the user set up a scan, preview it and collect the scanned pages. The controls are copied
 * into m_Settings by readControls, and requestCapabilities then turns these into requests for the
 * next transfer, so the two must run in that order before an acquire. A feeder scan goes through a
 * temporary file and ends the dialog in one step, while a flatbed run takes one page for each
 * press of Scan, with m_bRunning, m_Pages and m_nRemaining carrying it from press to press. The
 * preview supplies the crop frame, the skew angle for flatbed pages and the recommended
 * resolution. An accepted dialog leaves its pages in m_Pages for TakePages; a rejected one drops
 * them.
 */
#include "images/scan_dialog.h"

#include "geometry/paper_units.h"
#include "images/skew_estimate.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "vovdoc/stave_temp_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <system_error>

namespace
{

constexpr int IDS_SCANNING = 333;
constexpr int IDS_MANUAL = 24622;
constexpr int IDS_AUTOMATIC = 24623;
constexpr int IDS_INITIALIZING = 24624;
constexpr int IDS_SCANNING_FEEDER = 24625;
constexpr int IDS_NOT_READY_MULTIPAGE = 24626;
constexpr int IDS_LOADING_ERROR = 24628;
constexpr int IDS_LOADING_PAGE = 24629;
constexpr int IDS_DESKEWING_IMAGES = 24630;
constexpr int IDS_SCANNING_PAGE_OF = 24631;
constexpr int IDS_SCANNING_IMAGE = 24632;
constexpr int IDS_NOT_READY = 24633;
constexpr int IDS_PRESCANNING = 24635;
constexpr int IDS_DESKEWING_PAGE = 24685;
constexpr int IDS_PAGE_SIZE_A4 = 24700;

// The page-size entries: A4, Letter and Legal, as paper kinds 2, 1 and 3.
constexpr int kPaperKinds[] = {2, 1, 3};
// The entry selected whenever the dialog opens, and by Default.
constexpr int kOpeningPageSize = 2;
// The entry OnDefault selects, the first in the list, whereas loadSettings selects
// kOpeningPageSize.
constexpr int kDefaultPageSize = 0;
// Both the value stored in m_bSource and the index of the entry in the source list, so the order
// of the two entries added in buildControls must stay.
constexpr int kSourceFeeder = 1;
constexpr int kThresholdPageStep = 13;
constexpr int kPercentPageStep = 10;

QString scanText(int id)
{
    return QString::fromStdString(std::string{platform::LoadString(id)});
}

// Shows an information box under the scanning caption and returns the button chosen. `detail`
// carries the text of the failed transfer where there is one.
platform::MsgAnswer inform(int textId, platform::MsgButtons buttons = platform::MsgButtons::Ok,
                           std::string detail = {})
{
    platform::Message message;
    message.textId = textId;
    message.detail = std::move(detail);
    message.captionId = IDS_SCANNING;
    message.icon = platform::MsgIcon::Information;
    message.buttons = buttons;
    return platform::ShowMessage(message);
}

QScrollBar* makeBar(QWidget* parent, int id, int minimum, int maximum, int pageStep)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QString::number(id));
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(pageStep);
    return bar;
}

QCheckBox* makeCheck(QWidget* parent, int id, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::number(id));
    return box;
}

} // namespace

// The resolution passed in is kept apart in m_wStoredResolution, because m_Settings takes on
// whatever the scans use. The controls must exist before loadSettings fills them.
CScanDlg::CScanDlg(QWidget* parent, const ScannerSettings& settings,
                   IScanDialogQuestions& questions)
    : QDialog(parent), m_Questions(questions), m_Settings(settings),
      m_wStoredResolution(settings.m_wResolution)
{
    setWindowTitle(QStringLiteral("Scan"));
    buildControls();
    loadSettings(settings);
}

CScanDlg::~CScanDlg() = default;

void CScanDlg::buildControls()
{
    auto* grid = new QGridLayout(this);
    m_pPageSize = new QComboBox(this);
    m_pPageSize->setObjectName(QString::number(IDC_SCAN_PAGE_SIZE));
    // The three names have consecutive ids from IDS_PAGE_SIZE_A4 on, in the order of kPaperKinds;
    // pageWidth and pageHeight use the entry's index in that array.
    for (int entry = 0; entry < 3; ++entry)
        m_pPageSize->addItem(scanText(IDS_PAGE_SIZE_A4 + entry));
    m_pSource = new QComboBox(this);
    m_pSource->setObjectName(QString::number(IDC_SCAN_SOURCE));
    m_pSource->addItem(scanText(IDS_MANUAL));
    m_pSource->addItem(scanText(IDS_AUTOMATIC));
    m_pPages = new QSpinBox(this);
    m_pPages->setObjectName(QString::number(IDC_SCAN_PAGES));
    m_pPages->setRange(1, 999);
    m_pMultiple = makeCheck(this, IDC_SCAN_MULTIPLE, "Multiple");

    m_pResolution = makeBar(this, IDC_SCAN_RESOLUTION, kScanMinDpi, kScanMaxDpi, 25);
    m_pResolutionText = new QLabel(this);
    m_pResolutionText->setObjectName(QString::number(IDC_SCAN_RESOLUTION_TEXT));
    m_pBrightness = makeBar(this, IDC_SCAN_BRIGHTNESS, -100, 100, kPercentPageStep);
    m_pBrightnessText = new QLabel(this);
    m_pContrast = makeBar(this, IDC_SCAN_CONTRAST, -100, 100, kPercentPageStep);
    m_pContrastText = new QLabel(this);
    m_pThreshold = makeBar(this, IDC_SCAN_THRESHOLD, 0, 255, kThresholdPageStep);
    m_pThresholdText = new QLabel(this);

    m_pDeskew = makeCheck(this, IDC_SCAN_DESKEW, "&Deskew");
    m_pPreviewCheck = makeCheck(this, IDC_SCAN_PREVIEW_CHECK, "&Preview");
    m_pCropping = makeCheck(this, IDC_SCAN_CROPPING, "&Cropping");
    m_pInvert = makeCheck(this, IDC_SCAN_INVERT, "&Invert Image");
    m_pOverrideGrey = makeCheck(this, IDC_SCAN_OVERRIDE_GREY, "Override &Grey");
    m_pUseRecommended = makeCheck(this, IDC_SCAN_USE_RECOMMENDED, "&Resolution");

    m_pPreviewArea = new CThumbnailCtrl(this);
    m_pPreviewArea->setObjectName(QString::number(IDC_SCAN_PREVIEW_AREA));
    m_pPreviewArea->setMinimumSize(170, 220);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QString::number(IDC_SCAN_STATUS));

    const auto button = [this](int id, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::number(id));
        return b;
    };
    m_pScan = button(IDC_SCAN_SCAN, "&Scan");
    m_pPreview = button(IDC_SCAN_PREVIEW, "&Preview");
    m_pDefault = button(IDC_SCAN_DEFAULT, "&Default");
    m_pCancel = button(2, "Cancel");
    m_pScan->setDefault(true);

    // Counts the grid rows as they are filled. The seven labelled rows and six check boxes bring
    // it to 13, so the preview beside them spans rows 0 to 12, the status line takes row 13 and
    // the buttons row 14.
    int row = 0;
    const auto addRow = [&](const char* label, QWidget* control, QWidget* value = nullptr) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(control, row, 1);
        if (value != nullptr)
            grid->addWidget(value, row, 2);
        ++row;
    };
    addRow("Page size:", m_pPageSize);
    addRow("Source:", m_pSource);
    addRow("Pages:", m_pPages, m_pMultiple);
    addRow("Resolution:", m_pResolution, m_pResolutionText);
    addRow("Brightness:", m_pBrightness, m_pBrightnessText);
    addRow("Contrast:", m_pContrast, m_pContrastText);
    addRow("Threshold:", m_pThreshold, m_pThresholdText);
    for (QCheckBox* box :
         {m_pDeskew, m_pPreviewCheck, m_pCropping, m_pInvert, m_pOverrideGrey, m_pUseRecommended})
        grid->addWidget(box, row++, 0, 1, 3);
    grid->addWidget(m_pPreviewArea, 0, 3, row, 1);
    grid->addWidget(m_pStatus, row++, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_pScan, m_pPreview, m_pDefault, m_pCancel})
        buttons->addWidget(b);
    grid->addLayout(buttons, row, 0, 1, 4);

    connect(m_pScan, &QPushButton::clicked, this, [this] { OnScan(); });
    connect(m_pPreview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(m_pDefault, &QPushButton::clicked, this, [this] { OnDefault(); });
    // reject is virtual, so this reaches CScanDlg::reject and its clean-up, as Esc does.
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pMultiple, &QCheckBox::toggled, this, [this](bool on) { m_pPages->setEnabled(!on); });
    // The threshold matters when a grey scan is converted, so its bar follows Override Grey.
    connect(m_pOverrideGrey, &QCheckBox::toggled, m_pThreshold, &QWidget::setEnabled);
    connect(m_pUseRecommended, &QCheckBox::toggled, this, [this] { applyUseRecommended(); });
    connect(m_pDeskew, &QCheckBox::toggled, this, [this] { showPreview(); });
    connect(m_pInvert, &QCheckBox::toggled, this,
            [this](bool on) { m_pPreviewArea->SetInverted(on); });
    connect(m_pCropping, &QCheckBox::toggled, this, [this] { OnCropping(); });
    for (QScrollBar* bar : {m_pResolution, m_pBrightness, m_pContrast, m_pThreshold})
        connect(bar, &QScrollBar::valueChanged, this, [this] { updateTexts(); });
    // The resolution's page steps go to the next multiple of 25.
    connect(m_pResolution, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderPageStepAdd &&
            action != QAbstractSlider::SliderPageStepSub)
            return;
        // During actionTriggered the slider position has already moved by the plain page step, but
        // value() is still the old one. Setting the position here replaces that step before it
        // becomes the value.
        const int from = m_pResolution->value();
        m_pResolution->setSliderPosition(
            ResolutionPageStep(from, action == QAbstractSlider::SliderPageStepAdd));
    });
}

// Fills the controls while their signals are connected, so the handlers run along the way. The
// page size and the number of pages do not come from the settings: each opening starts with
// kOpeningPageSize and one page.
void CScanDlg::loadSettings(const ScannerSettings& settings)
{
    const std::uint8_t flags = settings.m_bFlags;
    m_pResolution->setValue(settings.m_wResolution);
    m_pBrightness->setValue(settings.m_nBrightness);
    m_pContrast->setValue(settings.m_nContrast);
    m_pThreshold->setValue(settings.m_bThreshold);
    m_pSource->setCurrentIndex(settings.m_bSource == kSourceFeeder ? 1 : 0);
    m_pDeskew->setChecked((flags & kScanDeskew) != 0);
    m_pPreviewCheck->setChecked((flags & kScanPreviewOnOpen) != 0);
    m_pCropping->setChecked((flags & kScanCropping) != 0);
    m_pInvert->setChecked((flags & kScanInvert) != 0);
    // No control changes this flag: the crop frame is drawn on the preview
    // with the mouse while it is set.
    m_pPreviewArea->SetFrameEditing((flags & kScanCropEditing) != 0);
    m_pOverrideGrey->setChecked((flags & kScanOverrideGrey) != 0);
    m_pUseRecommended->setChecked((flags & kScanUseRecommended) != 0);
    m_pMultiple->setChecked((settings.m_bFlags2 & kScanMultiple) != 0);
    m_pPageSize->setCurrentIndex(kOpeningPageSize);
    m_pPages->setValue(1);
    // Set by hand, as toggled is not emitted when setChecked leaves a box as it was; the threshold
    // bar below needs the same.
    m_pPages->setEnabled(!m_pMultiple->isChecked());
    m_pThreshold->setEnabled(m_pOverrideGrey->isChecked());
    // "Resolution" needs a preview that measured a staff spacing.
    m_pUseRecommended->setEnabled(false);
    // Cropping has nothing to work on until OnPreview has an image, and is enabled there.
    m_pCropping->setEnabled(false);
    applyUseRecommended();
    updateTexts();
}

void CScanDlg::readControls()
{
    // These two flags have no control here and are carried over. The others start at zero and are
    // set again from the boxes, so an unticked box clears its flag.
    std::uint8_t flags = m_Settings.m_bFlags & (kScanCropEditing | kScanOwnInterface);
    const auto set = [&flags](QCheckBox* box, std::uint8_t bit) {
        if (box->isChecked())
            flags |= bit;
    };
    set(m_pDeskew, kScanDeskew);
    set(m_pPreviewCheck, kScanPreviewOnOpen);
    set(m_pCropping, kScanCropping);
    set(m_pInvert, kScanInvert);
    set(m_pOverrideGrey, kScanOverrideGrey);
    set(m_pUseRecommended, kScanUseRecommended);
    m_Settings.m_bFlags = flags;
    m_Settings.m_bFlags2 = m_pMultiple->isChecked() ? kScanMultiple : 0;
    m_Settings.m_wResolution = static_cast<std::uint16_t>(m_pResolution->value());
    m_Settings.m_nBrightness = static_cast<std::int16_t>(m_pBrightness->value());
    m_Settings.m_nContrast = static_cast<std::int16_t>(m_pContrast->value());
    m_Settings.m_bThreshold = static_cast<std::uint8_t>(m_pThreshold->value());
    // The entry's index is the stored value: 0 for manual, 1 for the feeder.
    m_Settings.m_bSource = static_cast<std::uint8_t>(m_pSource->currentIndex());
}

// The settings as of the last Preview or Scan, since controls moved after that have not been read.
// The resolution is the one the dialog was opened with: opened at 300 and scanned at 400, it still
// returns 300.
ScannerSettings CScanDlg::Settings() const
{
    ScannerSettings settings = m_Settings;
    settings.m_wResolution = m_wStoredResolution;
    return settings;
}

// Moves the pages out, so a second call returns an empty list.
std::vector<ImageHandle> CScanDlg::TakePages()
{
    return std::move(m_Pages);
}

void CScanDlg::updateTexts()
{
    m_pResolutionText->setText(QStringLiteral("%1 dpi").arg(m_pResolution->value()));
    m_pBrightnessText->setText(QString::fromStdString(ScanPercentText(m_pBrightness->value())));
    m_pContrastText->setText(QString::fromStdString(ScanPercentText(m_pContrast->value())));
    m_pThresholdText->setText(
        QString::fromStdString(ScanPercentText(ThresholdPercent(m_pThreshold->value()))));
}

// Ticked, the bar takes the recommended resolution and is locked. Unticked, or with no
// recommendation yet, it goes back to the resolution the dialog was opened with, not to one set by
// hand since.
void CScanDlg::applyUseRecommended()
{
    const bool use = m_pUseRecommended->isChecked();
    if (use && m_nRecommended >= 1)
        m_pResolution->setValue(m_nRecommended);
    else
        m_pResolution->setValue(m_wStoredResolution);
    m_pResolution->setEnabled(!use);
    m_pResolutionText->setEnabled(!use);
    updateTexts();
}

void CScanDlg::OnDefault()
{
    // A default-constructed ScannerSettings supplies the values for the four bars; the page size,
    // source and check boxes are set directly below. Preview, Cropping and Invert keep their
    // state.
    const ScannerSettings defaults;
    m_pResolution->setValue(defaults.m_wResolution);
    m_pBrightness->setValue(defaults.m_nBrightness);
    m_pContrast->setValue(defaults.m_nContrast);
    m_pThreshold->setValue(defaults.m_bThreshold);
    m_pOverrideGrey->setChecked(false);
    m_pPageSize->setCurrentIndex(kDefaultPageSize);
    m_pSource->setCurrentIndex(0);
    m_pDeskew->setChecked(true);
    m_pMultiple->setChecked(true);
    // Multiple is now ticked, but if it was ticked before, no signal came to disable the page
    // count; the threshold bar is handled the same way.
    m_pPages->setEnabled(false);
    m_pThreshold->setEnabled(false);
    updateTexts();
}

// Called around each transfer, because the window's events go on running during the wait and a
// second scan could be started. To bring Default and the source back after a run, m_bRunning must
// be cleared before this is called with true.
void CScanDlg::enableButtons(bool enable)
{
    for (QPushButton* b : {m_pPreview, m_pScan, m_pCancel})
        b->setEnabled(enable);
    // Default and the source stay as they are through a run of many pages.
    m_pDefault->setEnabled(enable && !m_bRunning);
    m_pSource->setEnabled(enable && !m_bRunning);
}

// Text id 0 clears the line.
void CScanDlg::setStatus(int textId, std::initializer_list<std::string_view> args)
{
    m_pStatus->setText(textId == 0 ? QString{}
                                   : QString::fromStdString(platform::FormatString(textId, args)));
}

// With nothing selected the index is -1, and std::max makes that the first entry.
double CScanDlg::pageWidth() const
{
    return GetPaperWidthInches(kPaperKinds[std::max(0, m_pPageSize->currentIndex())]);
}

double CScanDlg::pageHeight() const
{
    return GetPaperHeightInches(kPaperKinds[std::max(0, m_pPageSize->currentIndex())]);
}

// Contrast, brightness and resolution come from m_Settings, so readControls must have run; the
// depth and the source are read from the controls.
void CScanDlg::requestCapabilities(bool preview)
{
    // The bars hold -100 to 100 and the request is ten times that: 25 is sent as 250.
    ImgRequestCapability(kScanRequestContrast, m_Settings.m_nContrast * 10);
    ImgRequestCapability(kScanRequestBrightness, m_Settings.m_nBrightness * 10);
    const int dpi = preview ? kPreviewDpi : m_Settings.m_wResolution;
    ImgRequestCapability(kScanRequestXResolution, dpi);
    ImgRequestCapability(kScanRequestYResolution, dpi);
    // With Override Grey the image comes in 8 bits and the callers convert it with the threshold
    // afterwards; otherwise 1 bit is asked for.
    ImgRequestCapability(kScanRequestBitDepth, m_pOverrideGrey->isChecked() ? 8 : 1);
    // A flatbed scan takes the crop frame drawn on the preview; a preview
    // and the feeder take the whole page.
    const bool feeder = m_pSource->currentIndex() == kSourceFeeder;
    const LRect frame = m_pPreviewArea->Frame();
    if (preview || feeder || !m_pPreviewArea->HasThumbnail() || frame.IsEmpty()) {
        ImgSetScanFrame(0.0, 0.0, pageWidth(), pageHeight());
        return;
    }
    // The preview is scanned at 100 dpi: its displayed pixels cover the
    // factor's hundredths of an inch each.
    const QRect shown = m_pPreviewArea->ThumbnailRect();
    // Inches for one displayed pixel. A factor of 4 gives 0.04 inch, so a thumbnail 200 pixels
    // wide stands for 8 inches, and the frame is scaled by that.
    const double inches = m_pPreviewArea->Factor() / static_cast<double>(kPreviewDpi);
    const platform::ScanFrame crop =
        CropFrameToInches(frame.left, frame.top, frame.right, frame.bottom, shown.width(),
                          shown.height(), shown.width() * inches, shown.height() * inches);
    ImgSetScanFrame(crop.left, crop.top, crop.right, crop.bottom);
}

// Starts the frame afresh, dropping one drawn before. It is put round the content when the box is
// ticked, a preview is on show and the page has a size; otherwise there is no frame and the whole
// page is scanned.
void CScanDlg::OnCropping()
{
    m_pPreviewArea->SetFrame({});
    if (!m_pCropping->isChecked() || !m_pPreviewArea->HasThumbnail() || pageWidth() <= 0.0 ||
        pageHeight() <= 0.0)
        return;
    m_pPreviewArea->SetFrame(m_pPreviewArea->ContentRect());
}

void CScanDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Posted with a zero timer, so the preview begins from the event loop after this show has been
    // handled. The flag is cleared even when the box is off, so a later show or a later tick does
    // not start one.
    if (m_bPreviewDue && m_pPreviewCheck->isChecked())
        QTimer::singleShot(0, this, [this] { OnPreview(); });
    m_bPreviewDue = false;
}

// Drops both preview images, the picture and the crop frame, but leaves m_dSkewAngle:
// scanFlatbedPage calls this and then still rotates the page by that angle.
void CScanDlg::freePreview()
{
    m_hPreview.reset();
    m_hPreviewDeskewed.reset();
    m_pPreviewArea->ShowImageHandle(nullptr, true);
    m_pPreviewArea->SetFrame({});
}

// Ends the run as well as dropping its pages, so the next flatbed scan starts a new count.
void CScanDlg::freePages()
{
    m_Pages.clear();
    m_bRunning = false;
}

// Changes which of the two kept images is on show. Toggling Deskew therefore needs neither a new
// scan nor another rotation.
void CScanDlg::showPreview()
{
    const ImageHandle& shown = m_pDeskew->isChecked() ? m_hPreviewDeskewed : m_hPreview;
    m_pPreviewArea->ShowImageHandle(&shown, true);
    m_pPreviewArea->SetInverted(m_pInvert->isChecked());
}

void CScanDlg::OnPreview()
{
    readControls();
    freePreview();
    // Cleared before the transfer, so after a failed preview no page is rotated by an older angle.
    m_dSkewAngle = 0.0;
    setStatus(IDS_INITIALIZING);
    requestCapabilities(true);
    setStatus(IDS_PRESCANNING);
    // The wait lets window events through, so the buttons must be off before the transfer starts.
    enableButtons(false);

    const bool grey = m_pOverrideGrey->isChecked();
    std::unique_ptr<IScanTransferWait> wait = m_Questions.MakeWait();
    int status = ImgAcquire(*wait, false, &m_hPreview, grey);
    // An 8-bit preview is reduced with the threshold at once, so that the image measured below is
    // made the way a scanned page is.
    if (status == 0 && grey)
        status = ImgConvertDepth(m_hPreview.get(), m_Settings.m_bThreshold);
    setStatus(0);
    if (status != 0) {
        freePreview();
        inform(IDS_NOT_READY, platform::MsgButtons::Ok, ImgAcquireError());
        enableButtons(true);
        return;
    }

    // The preview stays as scanned; its copy is measured and deskewed.
    m_hPreviewDeskewed = ImageMakeObject<ImageSlot>();
    if (m_hPreviewDeskewed != nullptr) {
        m_hPreviewDeskewed->m_pRecord = ImageNew();
        if (m_hPreviewDeskewed->m_pRecord != nullptr)
            ImageCopy(m_hPreviewDeskewed->m_pRecord.get(), ImgRecord(m_hPreview.get()));
    }
    int spacing = 0;
    // One measurement gives two results: the skew angle, used here and for the flatbed pages that
    // follow, and the staff spacing, from which the recommended resolution is worked out.
    m_dSkewAngle = ImgEstimateSkew(m_hPreviewDeskewed.get(), true, &spacing, kPreviewDpi);
    m_nRecommended = PreviewRecommendedResolution(spacing);
    m_pUseRecommended->setEnabled(m_nRecommended > 0);
    // Without a recommendation the resolution in use takes its place and the box is cleared, so
    // the box is ticked and usable just when a real value stands behind it.
    if (m_nRecommended == 0) {
        m_nRecommended = m_Settings.m_wResolution;
        m_pUseRecommended->setChecked(false);
    }
    applyUseRecommended();
    if (m_dSkewAngle != 0.0)
        ImgRotate(m_hPreviewDeskewed.get(), m_dSkewAngle, false);
    showPreview();
    m_pCropping->setEnabled(true);
    // freePreview removed the frame, so with Cropping ticked a new one is placed on the new image.
    OnCropping();
    enableButtons(true);
}

// Empty when there is no private temporary folder; scanFromFeeder then fails before any transfer.
std::string CScanDlg::FeederFile()
{
    const std::string folder = PrivateTempFolder();
    if (folder.empty())
        return {};
    return (std::filesystem::path{folder} / "~scantmp.tif").string();
}

// Has the feeder write its pages into one file, loads them from there into m_Pages and accepts the
// dialog. On failure it returns false and the dialog stays open with no pages.
bool CScanDlg::scanFromFeeder()
{
    enableButtons(false);
    setStatus(IDS_SCANNING_FEEDER);
    const std::string file = FeederFile();
    std::error_code error;
    // Removes what an earlier scan may have left, so its pages cannot be taken for new ones. The
    // form with an error code does not throw when there is no such file.
    std::filesystem::remove(file, error);
    // With Multiple the feeder may deliver as many pages as a run can hold; otherwise the page
    // count is the limit.
    const int wanted = m_pMultiple->isChecked() ? kMaxScanPages : m_pPages->value();
    std::unique_ptr<IScanTransferWait> wait = m_Questions.MakeWait();
    // The one way out for failures: it clears the status, tells the user, deletes the file and
    // drops pages already loaded, so a run that breaks at page 3 keeps neither page 1 nor page 2.
    const auto failed = [&](int textId) {
        setStatus(0);
        inform(textId, platform::MsgButtons::Ok, ImgAcquireError());
        std::filesystem::remove(file, error);
        freePages();
        enableButtons(true);
        return false;
    };
    // The test for an empty name comes first, so no transfer is started without a file to write
    // to.
    if (file.empty() || ImgAcquireToFile(*wait, file.c_str(), false, m_pOverrideGrey->isChecked(),
                                         wanted, m_Settings.m_bThreshold) != 0)
        return failed(IDS_NOT_READY_MULTIPAGE);

    int count = 0;
    if (ImgGetPageCount(file.c_str(), &count) != kImgOk)
        return failed(IDS_LOADING_ERROR);
    // Takes the smallest of the three: 5 pages wanted and 3 in the file load 3. The last limit
    // matters because the page count can be set as high as 999.
    m_nPageTotal = std::min({wanted, count, kMaxScanPages});
    for (int page = 1; page <= m_nPageTotal; ++page) {
        setStatus(IDS_LOADING_PAGE, {std::to_string(page), std::to_string(m_nPageTotal)});
        ImageHandle handle;
        if (ImgLoadPage(file.c_str(), page, &handle) != kImgOk)
            return failed(IDS_LOADING_ERROR);
        m_Pages.push_back(std::move(handle));
    }
    std::filesystem::remove(file, error);
    // Needs the Preview box as well as Deskew. Each sheet is measured for itself, unlike a flatbed
    // page, which is turned by the preview's angle.
    if (m_pDeskew->isChecked() && m_pPreviewCheck->isChecked()) {
        setStatus(IDS_DESKEWING_IMAGES);
        for (ImageHandle& page : m_Pages) {
            int spacing = 0;
            const double angle =
                ImgEstimateSkew(page.get(), false, &spacing, m_Settings.m_wResolution);
            if (angle != 0.0)
                ImgRotate(page.get(), angle, false);
        }
    }
    enableButtons(true);
    setStatus(0);
    finish();
    return true;
}

// Ends the run and accepts the dialog. m_Pages is left alone, since the caller collects it
// afterwards.
void CScanDlg::finish()
{
    m_bRunning = false;
    freePreview();
    accept();
}

// Scans one page and decides what comes next. True tells OnScan to scan the same page again at
// once; false means this press of Scan is done, with the dialog either closed or waiting for the
// next press.
bool CScanDlg::scanFlatbedPage()
{
    enableButtons(false);
    m_pSource->setEnabled(false);
    // The first page of a run fixes how many are wanted; changing the page count between pages has
    // no effect on this run.
    if (!m_bRunning) {
        m_bRunning = true;
        m_Pages.clear();
        m_nRemaining = m_pPages->value();
    }
    const int scanned = static_cast<int>(m_Pages.size());
    // Five pages wanted with two scanned leave three, so the total stays 5. With Multiple the
    // remainder is not counted down, so the total grows instead: with the count at 1, the second
    // page is shown as 2 of 2 and the third as 3 of 3.
    m_nPageTotal = std::min(scanned + m_nRemaining, kMaxScanPages);
    if (m_nPageTotal < 2)
        setStatus(IDS_SCANNING_IMAGE);
    else
        setStatus(IDS_SCANNING_PAGE_OF,
                  {std::to_string(scanned + 1), std::to_string(m_nPageTotal)});

    ImageHandle page;
    std::unique_ptr<IScanTransferWait> wait = m_Questions.MakeWait();
    int status = ImgAcquire(*wait, false, &page, m_pOverrideGrey->isChecked());
    activateWindow();
    if (status == 0 && m_pOverrideGrey->isChecked())
        status = ImgConvertDepth(page.get(), m_Settings.m_bThreshold);
    setStatus(0);

    if (status == 0) {
        int spacing = 0;
        // The spacing is what is wanted here. The returned angle is not used, as the rotation
        // below takes the preview's.
        ImgEstimateSkew(page.get(), true, &spacing, m_Settings.m_wResolution);
        const int proposal = ScanResolutionProposal(m_Settings.m_wResolution, spacing);
        if (!AskResolutionProposal(proposal, m_Settings.m_wResolution, m_nResets)) {
            // No question is due, so the count of resets, which AskResolutionProposal is given,
            // starts again for the next page.
            m_nResets = 0;
        } else if (m_Questions.AskResetResolution(proposal)) {
            ++m_nResets;
            // The loop in OnScan does not read the controls again, so the bar, m_Settings and the
            // requests must all be changed here. The page just scanned is dropped because it has
            // not been added to m_Pages.
            m_pResolution->setValue(proposal);
            m_Settings.m_wResolution = static_cast<std::uint16_t>(proposal);
            requestCapabilities(false);
            return true; // the same page again
        }
    } else {
        // Retry keeps the run and the pages gathered so far and makes the requests again. Cancel
        // drops the pages and closes the whole dialog.
        if (inform(IDS_NOT_READY, platform::MsgButtons::RetryCancel, ImgAcquireError()) ==
            platform::MsgAnswer::Retry) {
            enableButtons(true);
            requestCapabilities(false);
            return true;
        }
        freePages();
        enableButtons(true);
        reject();
        return false;
    }

    // The crop frame goes with the preview. Unless another preview is made, the next press of Scan
    // therefore asks for the whole page.
    freePreview();
    if (m_pDeskew->isChecked() && m_dSkewAngle != 0.0) {
        setStatus(IDS_DESKEWING_PAGE);
        ImgRotate(page.get(), m_dSkewAngle, false);
        setStatus(0);
    }
    if (m_pInvert->isChecked())
        ImgInvert(page.get());
    // One metre is about 39.37 inches, so 300 dpi is stored as 11811 pixels per metre.
    const int pelsPerMeter = static_cast<int>(m_Settings.m_wResolution * 39.37007874015748);
    ImageSetXPelsPerMeter(ImgRecord(page.get()), pelsPerMeter);
    ImageSetYPelsPerMeter(ImgRecord(page.get()), pelsPerMeter);
    m_Pages.push_back(std::move(page));
    // With Multiple the end comes from the user or from kMaxScanPages, so nothing is counted down.
    if (!m_pMultiple->isChecked())
        --m_nRemaining;

    const int count = static_cast<int>(m_Pages.size());
    // With 3 pages wanted the question comes after pages 1 and 2, and the third goes on to finish.
    // With Multiple it comes after each page until the run is full.
    if (count < m_nPageTotal || (m_pMultiple->isChecked() && count < kMaxScanPages)) {
        switch (m_Questions.AskNextPage(count)) {
        // The run stays open: the user lays down the next sheet and presses Scan again. With
        // Preview ticked, the new sheet is previewed first, which also gives it its own skew
        // angle.
        case kNextPage:
            enableButtons(true);
            if (m_pPreviewCheck->isChecked())
                OnPreview();
            return false;
        case kFinishPages:
            finish();
            return false;
        // Cancel, or closing the question, drops the pages of the run but leaves the dialog open
        // for a new start.
        default:
            freePages();
            enableButtons(true);
            return false;
        }
    }
    enableButtons(true);
    finish();
    return false;
}

void CScanDlg::OnScan()
{
    // Must come before requestCapabilities, which takes the resolution, brightness and contrast
    // from m_Settings.
    readControls();
    // More pages than the run holds are cut to kMaxScanPages as they come.
    if (m_pPages->value() < 1)
        return;
    setStatus(IDS_INITIALIZING);
    requestCapabilities(false);
    setStatus(0);
    if (m_pSource->currentIndex() == kSourceFeeder) {
        scanFromFeeder();
        return;
    }
    // A Reset or Retry scans the same page again.
    while (scanFlatbedPage()) {
    }
}

// Cancel, Esc and a refused retry end here. Both images and pages are dropped and the requests
// cleared before the base class closes the dialog, so TakePages returns nothing afterwards.
void CScanDlg::reject()
{
    freePreview();
    freePages();
    ImgClearRequests();
    QDialog::reject();
}
