/*
 * Lets the user pair score pages with pages of image files. Loading a file turns each of its pages
 * into a PageImageItem, kept in m_aImages and shown as a row of the image list; Associate copies
 * the selected one into the selected entry of m_aPages, marks that entry changed and takes the
 * image out of both. The two lists on screen hold labels alone, so a row number is also the index
 * into the matching vector, and both must change together. GetChoice hands the result back as
 * copies.
 */
#include "app/associate_images_dlg.h"

#include "images/image_handle.h"
#include "images/pdf_conversion_dialogs.h"
#include "images/thumbnail_ctrl.h"
#include "images/ui_text.h"
#include "platform/string_table.h"
#include "store/score_access.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace
{

constexpr int kIdsAddFiles = 25;
constexpr int kIdsVov = 66;
constexpr int kIdsAssociatedImage = 68;
constexpr int kIdsPartPage = 24731;
constexpr int kIdsPage = 24732;
// The score pages' first column is this wide; the second takes the rest.
constexpr int kVovColumnWidth = 80;
// The arrow from Associate up to the score pages: its start right of the
// button, its rise above the button, and its head's rows.
constexpr int kArrowGap = 6;
constexpr int kArrowRise = 20;
constexpr int kArrowHeadRows = 10;

// Returns the name of the TIFF to convert to, not a yes or no: "scan.PDF" gives "scan.tif", and a
// path that is not a PDF gives an empty string.
std::string endsWithPdf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "pdf" ? path.substr(0, dot) + ".tif" : std::string();
}

} // namespace

std::string ScorePageLabel(const PageImageItem& item, int scoreParts)
{
    // The page and part numbers are stored from 0 and shown from 1, so part 0, page 2 reads as
    // part 1, page 3. A text longer than 63 characters is cut by snprintf.
    char label[64];
    if (scoreParts >= 2)
        std::snprintf(label, sizeof label, std::string(platform::LoadString(kIdsPartPage)).c_str(),
                      item.m_nScorePart + 1, item.m_nPage + 1);
    else
        std::snprintf(label, sizeof label, std::string(platform::LoadString(kIdsPage)).c_str(),
                      item.m_nPage + 1);
    return label;
}

std::string ImagePageLabel(const PageImageItem& item)
{
    if (item.m_nFilePages < 1)
        return {};
    // Both separators count, whichever system wrote the path. For page 2 of a three-page
    // "scans/a.tif" the label is "a.tif, p. 2".
    const std::size_t slash = item.m_strName.find_last_of("\\/");
    const std::string file =
        slash == std::string::npos ? item.m_strName : item.m_strName.substr(slash + 1);
    if (item.m_nFilePages == 1)
        return file;
    return file + ", p. " + std::to_string(item.m_nTag);
}

std::vector<PageImageItem> LoadImagePages(
    const std::string& path,
    const std::function<bool(const std::string& pdf, const std::string& tiff)>& convertPdf)
{
    std::string image = path;
    if (const std::string tiff = endsWithPdf(path); !tiff.empty()) {
        // An empty convertPdf counts as a failed conversion, so a PDF then gives no pages.
        if (!convertPdf || !convertPdf(path, tiff))
            return {};
        // From here on the items name the TIFF, so the score page will refer to the converted file
        // and not to the PDF.
        image = tiff;
    }
    int count = 0;
    if (ImgGetPageCount(image.c_str(), &count) != kImgOk || count < 1)
        return {};
    std::vector<PageImageItem> pages;
    // The tag counts from 1, as ImagePageLabel prints it.
    for (int page = 1; page <= count; ++page) {
        PageImageItem item;
        item.m_strName = image;
        item.m_bFound = true;
        item.m_nTag = page;
        item.m_nFilePages = count;
        pages.push_back(item);
    }
    return pages;
}

CAssociateImagesDlg::CAssociateImagesDlg(std::vector<PageImageItem> pages, int scoreParts,
                                         bool preview, QWidget* parent)
    : QDialog(parent), m_aPages(std::move(pages)), m_abChanged(m_aPages.size(), false),
      m_nScoreParts(scoreParts), m_pPages(new QTreeWidget(this)), m_pImages(new QListWidget(this)),
      m_pPreview(new QCheckBox(tr("&Preview"), this)), m_pThumbnail(new CThumbnailCtrl(this)),
      m_pConversions(std::make_unique<CPdfConversions>())
{
    setWindowTitle(tr("Associate Image Files"));
    // Calls through `this`, so the converter must not be used after the dialog is gone. Replacing
    // this public member changes how AddImageFiles converts PDFs.
    m_convertPdf = [this](const std::string& pdf, const std::string& tiff) {
        return m_pConversions->Convert(pdf, tiff);
    };
    m_pPages->setColumnCount(2);
    m_pPages->setHeaderLabels({UiText(kIdsVov), UiText(kIdsAssociatedImage)});
    m_pPages->setRootIsDecorated(false);
    m_pPages->header()->resizeSection(0, kVovColumnWidth);
    // Rows are made in the order of m_aPages and stay so; fillPageRow and Associate use the row
    // number as the index into m_aPages and m_abChanged.
    for (std::size_t row = 0; row < m_aPages.size(); ++row) {
        m_pPages->addTopLevelItem(new QTreeWidgetItem(m_pPages));
        fillPageRow(static_cast<int>(row));
    }
    if (m_pPages->topLevelItemCount() > 0)
        m_pPages->setCurrentItem(m_pPages->topLevelItem(0));
    m_pImages->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pPreview->setChecked(preview);
    m_pThumbnail->setMinimumSize(120, 160);

    auto* load = new QPushButton(tr("&Load Image ->"), this);
    auto* associate = new QPushButton(tr("&Associate"), this);
    // Kept for paintEvent, which places the arrow by this button's geometry.
    m_pAssociate = associate;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Select VOV page to associate:"), this), 0, 0);
    layout->addWidget(new QLabel(tr("Select image page to associate:"), this), 0, 2);
    layout->addWidget(m_pPages, 1, 0, 3, 1);
    layout->addWidget(load, 1, 1);
    layout->addWidget(associate, 3, 1, Qt::AlignBottom);
    layout->addWidget(m_pImages, 1, 2, 3, 1);
    layout->addWidget(m_pThumbnail, 1, 3, 2, 1);
    layout->addWidget(m_pPreview, 3, 3);
    layout->addWidget(buttons, 4, 0, 1, 4);
    connect(load, &QPushButton::clicked, this, [this] { loadImageFiles(); });
    connect(associate, &QPushButton::clicked, this, [this] { Associate(); });
    // Any change of the current image row, by the user or by code, brings the thumbnail up to
    // date.
    connect(m_pImages, &QListWidget::currentRowChanged, this, [this] { showPreview(); });
    connect(m_pPreview, &QCheckBox::toggled, this, [this] { showPreview(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CAssociateImagesDlg::~CAssociateImagesDlg() = default;

void CAssociateImagesDlg::fillPageRow(int row)
{
    QTreeWidgetItem* item = m_pPages->topLevelItem(row);
    const PageImageItem& page = m_aPages[static_cast<std::size_t>(row)];
    item->setText(0, QString::fromStdString(ScorePageLabel(page, m_nScoreParts)));
    item->setText(1, QString::fromStdString(ImagePageLabel(page)));
}

void CAssociateImagesDlg::loadImageFiles()
{
    // Warmed while the user chooses, in case a PDF file is chosen.
    m_pConversions->Warm();
    const QStringList files =
        QFileDialog::getOpenFileNames(this, UiText(kIdsAddFiles), QString(),
                                      tr("Image Files (*.tif *.pdf *.bmp);;All files (*.*)"));
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    // A cancelled picker gives an empty list, which adds nothing and leaves the selection alone.
    AddImageFiles(paths);
}

void CAssociateImagesDlg::AddImageFiles(const std::vector<std::string>& paths)
{
    // The count before adding is the row of the first new page: with 4 rows present, it is row 4.
    // If no file could be read the count has not grown, and the old selection stays.
    const int first = m_pImages->count();
    for (const std::string& path : paths) {
        for (PageImageItem& page : LoadImagePages(path, m_convertPdf)) {
            // The label is taken before the item is moved away into m_aImages.
            m_pImages->addItem(QString::fromStdString(ImagePageLabel(page)));
            m_aImages.push_back(std::move(page));
        }
    }
    // Selected after all pages are stored, because the change of row runs showPreview, which reads
    // m_aImages at that row.
    if (first < m_pImages->count())
        m_pImages->setCurrentRow(first);
}

bool CAssociateImagesDlg::Associate()
{
    const int image = m_pImages->currentRow();
    // Gives -1 when no score page is current, as currentRow does for the images.
    const int row = m_pPages->indexOfTopLevelItem(m_pPages->currentItem());
    if (image < 0 || row < 0)
        return false;
    PageImageItem& page = m_aPages[static_cast<std::size_t>(row)];
    const PageImageItem& chosen = m_aImages[static_cast<std::size_t>(image)];
    // Copied field by field so that the page keeps its own part and page numbers, which its label
    // in the first column needs.
    page.m_strName = chosen.m_strName;
    page.m_bFound = true;
    page.m_nTag = chosen.m_nTag;
    page.m_nFilePages = chosen.m_nFilePages;
    m_abChanged[static_cast<std::size_t>(row)] = true;
    fillPageRow(row);
    m_aImages.erase(m_aImages.begin() + image);
    delete m_pImages->takeItem(image);
    // The next image has moved up into the freed row, so the same number selects it; after the
    // last row was taken nothing is selected. Together with the step to the next score page,
    // repeated clicks pair consecutive pages.
    m_pImages->setCurrentRow(image < m_pImages->count() ? image : -1);
    if (row + 1 < m_pPages->topLevelItemCount())
        m_pPages->setCurrentItem(m_pPages->topLevelItem(row + 1));
    // Needed even though row changes already call it: when the row number ends up the same,
    // setCurrentRow sends no signal, yet another image now stands there.
    showPreview();
    return true;
}

void CAssociateImagesDlg::showPreview()
{
    const int image = m_pImages->currentRow();
    // With no image selected or the preview switched off, an empty name is loaded in place of a
    // page.
    if (image < 0 || !m_pPreview->isChecked()) {
        m_pThumbnail->LoadPage({}, 0);
        return;
    }
    const PageImageItem& page = m_aImages[static_cast<std::size_t>(image)];
    m_pThumbnail->LoadPage(page.m_strName, ImagePageOfTag(page.m_nTag));
}

AssociateImagesChoice CAssociateImagesDlg::GetChoice() const
{
    return {m_aPages, m_abChanged, m_pPreview->isChecked()};
}

void CAssociateImagesDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // From the right of Associate, left to its middle and up toward the
    // score pages, ending in a head that widens downwards.
    const QRect button = m_pAssociate->geometry();
    const int x = button.center().x();
    // With the button's top at 300 the tip is at 280, the head fills rows 280 to 289 and the shaft
    // ends at 290. Each row of the head reaches one pixel further to both sides.
    const int top = button.top() - kArrowRise;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(button.right() + kArrowGap, button.center().y(), x, button.center().y());
    painter.drawLine(x, button.center().y(), x, top + kArrowHeadRows);
    for (int row = 0; row < kArrowHeadRows; ++row)
        painter.drawLine(x - row, top + row, x + row, top + row);
}
