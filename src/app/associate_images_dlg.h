#pragma once
// View > Associate Image Files...: the score's pages with the scanned pages
// they show, and the pages of image files the user loads, which go onto
// score pages one by one. The dialog edits copies of the page items; the
// window writes the associated ones into the score on OK.

#include "vovdoc/page_images.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPdfConversions;
class CThumbnailCtrl;
class QCheckBox;
class QListWidget;
class QTreeWidget;

// A score page's first column: "page %d", or with two score parts or more
// "part %d, page %d".
std::string ScorePageLabel(const PageImageItem& item, int scoreParts);
// The image a page shows: nothing without a readable file, the file's name
// for a file of one page, else "%s, p. %hd" with the page from 1.
std::string ImagePageLabel(const PageImageItem& item);
// Every page of an image file as an item (a PDF is converted by `convertPdf`
// into a TIFF of the same name first); none when it cannot be read.
std::vector<PageImageItem> LoadImagePages(
    const std::string& path,
    const std::function<bool(const std::string& pdf, const std::string& tiff)>& convertPdf);

struct AssociateImagesChoice {
    std::vector<PageImageItem> m_aPages;
    // The pages given a new image.
    std::vector<bool> m_abChanged;
    bool m_bPreview = false;
};

class CAssociateImagesDlg : public QDialog
{
public:
    CAssociateImagesDlg(std::vector<PageImageItem> pages, int scoreParts, bool preview,
                        QWidget* parent = nullptr);
    ~CAssociateImagesDlg() override;

    // Adds the pages of each file to the image list and selects the first
    // new one.
    void AddImageFiles(const std::vector<std::string>& paths);
    // The selected image page goes onto the selected score page, leaves the
    // image list, and the next score page is selected. False without both.
    bool Associate();
    AssociateImagesChoice GetChoice() const;

    QTreeWidget& PageList() const { return *m_pPages; }
    QListWidget& ImageList() const { return *m_pImages; }
    // Converts a PDF before its pages are read; the system's Ghostscript
    // unless a test sets its own.
    std::function<bool(const std::string& pdf, const std::string& tiff)> m_convertPdf;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadImageFiles();
    void showPreview();
    void fillPageRow(int row);

    std::vector<PageImageItem> m_aPages;
    std::vector<bool> m_abChanged;
    std::vector<PageImageItem> m_aImages;
    int m_nScoreParts;
    QTreeWidget* m_pPages;
    QListWidget* m_pImages;
    QCheckBox* m_pPreview;
    CThumbnailCtrl* m_pThumbnail;
    // The PDF files loaded share a worker, warmed as the file picker opens.
    std::unique_ptr<CPdfConversions> m_pConversions;
    QWidget* m_pAssociate;
};
