#pragma once
// The program's own scanning interface, the Scan dialog (130): page size,
// source (flatbed or feeder), resolution, brightness, contrast, threshold and
// page count, a preview at 100 dpi that is deskewed and recommends a
// resolution, and the scan of one or more pages into image handles. It takes
// the "Scanner" settings in and gives them back after a scan, with the
// resolution as it was read: the resolution chosen lasts for this dialog.
//
// The questions it asks go through IScanDialogQuestions, so tests answer
// them; its messages go through platform::ShowMessage.

#include "images/image_handle.h"
#include "images/scan_acquire.h"
#include "images/scan_settings.h"
#include "images/thumbnail_ctrl.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;

// Control ids of dialog 130, kept as the widgets' object names.
inline constexpr int IDC_SCAN_PAGE_SIZE = 1136;
inline constexpr int IDC_SCAN_SOURCE = 1137;
inline constexpr int IDC_SCAN_PAGES = 1152;
inline constexpr int IDC_SCAN_MULTIPLE = 1046;
inline constexpr int IDC_SCAN_RESOLUTION = 1169;
inline constexpr int IDC_SCAN_RESOLUTION_TEXT = 1089;
inline constexpr int IDC_SCAN_BRIGHTNESS = 1170;
inline constexpr int IDC_SCAN_CONTRAST = 1171;
inline constexpr int IDC_SCAN_THRESHOLD = 1172;
inline constexpr int IDC_SCAN_DESKEW = 1040;
inline constexpr int IDC_SCAN_PREVIEW_CHECK = 1041;
inline constexpr int IDC_SCAN_CROPPING = 1042;
inline constexpr int IDC_SCAN_INVERT = 1043;
inline constexpr int IDC_SCAN_OVERRIDE_GREY = 1044;
inline constexpr int IDC_SCAN_USE_RECOMMENDED = 1045;
inline constexpr int IDC_SCAN_PREVIEW_AREA = 1088;
inline constexpr int IDC_SCAN_STATUS = 1094;
inline constexpr int IDC_SCAN_SCAN = 1024;
inline constexpr int IDC_SCAN_PREVIEW = 1025;
inline constexpr int IDC_SCAN_DEFAULT = 1026;

// Answers of the next-page dialog (204).
inline constexpr int kNextPage = 1;
inline constexpr int kFinishPages = 1024;
inline constexpr int kCancelPages = 2;

class IScanDialogQuestions
{
public:
    virtual ~IScanDialogQuestions() = default;
    // "This music should be scanned at %d dpi ...": true for Reset.
    virtual bool AskResetResolution(int proposal) = 0;
    // The next-page dialog with the pages scanned so far.
    virtual int AskNextPage(int scanned) = 0;
    // How the dialog waits for one transfer.
    virtual std::unique_ptr<IScanTransferWait> MakeWait() = 0;
};

class CScanDlg : public QDialog
{
public:
    CScanDlg(QWidget* parent, const ScannerSettings& settings, IScanDialogQuestions& questions);
    ~CScanDlg() override;

    // The settings to keep after a scan (the resolution as it came in).
    ScannerSettings Settings() const;
    // The scanned pages, which the caller takes after Accepted.
    std::vector<ImageHandle> TakePages();
    int RecommendedResolution() const { return m_nRecommended; }
    double SkewAngle() const { return m_dSkewAngle; }

    // The button commands, as the buttons run them.
    void OnPreview();
    void OnScan();
    void OnDefault();
    // "&Cropping": the frame cleared, and with the box ticked over a shown
    // preview, the frame around the preview's content proposed.
    void OnCropping();
    // The preview (1088) with the crop frame.
    CThumbnailCtrl* Preview() const { return m_pPreviewArea; }

    // The temporary file of a feeder scan: "~scantmp.tif" in the user's
    // private temporary folder; empty when there is none.
    static std::string FeederFile();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void loadSettings(const ScannerSettings& settings);
    void readControls();
    void updateTexts();
    void applyUseRecommended();
    void enableButtons(bool enable);
    void setStatus(int textId, std::initializer_list<std::string_view> args = {});
    void requestCapabilities(bool preview);
    void showPreview();
    void freePreview();
    void freePages();
    void finish();
    bool scanFromFeeder();
    // One flatbed page; false when the run ended (the dialog closed or the
    // scan was cancelled).
    bool scanFlatbedPage();
    double pageWidth() const;
    double pageHeight() const;

    IScanDialogQuestions& m_Questions;
    ScannerSettings m_Settings;
    std::uint16_t m_wStoredResolution;

    QComboBox* m_pPageSize = nullptr;
    QComboBox* m_pSource = nullptr;
    QSpinBox* m_pPages = nullptr;
    QCheckBox* m_pMultiple = nullptr;
    QScrollBar* m_pResolution = nullptr;
    QLabel* m_pResolutionText = nullptr;
    QScrollBar* m_pBrightness = nullptr;
    QLabel* m_pBrightnessText = nullptr;
    QScrollBar* m_pContrast = nullptr;
    QLabel* m_pContrastText = nullptr;
    QScrollBar* m_pThreshold = nullptr;
    QLabel* m_pThresholdText = nullptr;
    QCheckBox* m_pDeskew = nullptr;
    QCheckBox* m_pPreviewCheck = nullptr;
    QCheckBox* m_pCropping = nullptr;
    QCheckBox* m_pInvert = nullptr;
    QCheckBox* m_pOverrideGrey = nullptr;
    QCheckBox* m_pUseRecommended = nullptr;
    CThumbnailCtrl* m_pPreviewArea = nullptr;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pScan = nullptr;
    QPushButton* m_pPreview = nullptr;
    QPushButton* m_pDefault = nullptr;
    QPushButton* m_pCancel = nullptr;

    std::vector<ImageHandle> m_Pages;
    int m_nPageTotal = 0;
    int m_nRemaining = 0;
    bool m_bRunning = false;
    ImageHandle m_hPreview;
    ImageHandle m_hPreviewDeskewed;
    double m_dSkewAngle = 0.0;
    int m_nRecommended = 0;
    int m_nResets = 0;
    bool m_bPreviewDue = true;
};
