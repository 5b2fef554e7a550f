#pragma once
// The image dialogs as Qt dialogs: Image Info, Image Resolution
// Correction, Rotate and Thresholding, each over the plain request of
// image_dialogs.h, and the program's IImageDialogs that runs them.
#include "image_doc/image_dialogs.h"

#include <QDialog>
#include <map>

class CThumbnailCtrl;
class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

// Image Info (136): file, page and size in pixels, inches or millimetres.
class CImageInfoDlg : public QDialog
{
public:
    CImageInfoDlg(ImageInfoRequest& request, QWidget* parent);
    void accept() override;
    // The value shown beside a label (tests read them).
    QString ValueText(int controlId) const;
    CThumbnailCtrl* Thumbnail() const { return m_pThumbnail; }

private:
    void showValues();

    ImageInfoRequest& m_Request;
    CThumbnailCtrl* m_pThumbnail = nullptr;
    QButtonGroup* m_pUnits;
    std::map<int, QLabel*> m_mapValues;
};

// Image Resolution Correction (252).
class CResolutionDlg : public QDialog
{
public:
    CResolutionDlg(ResolutionRequest& request, QWidget* parent);
    void accept() override;
    QLineEdit* Horizontal() const { return m_pX; }
    QLineEdit* Vertical() const { return m_pY; }

private:
    ResolutionRequest& m_Request;
    QLineEdit* m_pX;
    QLineEdit* m_pY;
};

// Rotate (11006): the angle and Clip or Expand.
class CRotateDlg : public QDialog
{
public:
    CRotateDlg(RotateChoice& choice, QWidget* parent);
    void accept() override;
    QDoubleSpinBox* Angle() const { return m_pAngle; }
    QRadioButton* Expand() const { return m_pExpand; }

private:
    RotateChoice& m_Choice;
    QDoubleSpinBox* m_pAngle;
    QRadioButton* m_pExpand;
};

// Thresholding (300): the level, with Preview ending it (2012) so that its
// caller shows the page at that level and runs it again where it was.
class CThresholdDlg : public QDialog
{
public:
    CThresholdDlg(ThresholdState& state, QWidget* parent);
    void accept() override;
    void reject() override;
    QSlider* Slider() const { return m_pSlider; }
    void Preview();

private:
    void keep();

    ThresholdState& m_State;
    QSlider* m_pSlider;
};

// The level (0..255) at which a grey page is to become black and white:
// the Thresholding dialog, without a parent, opens at `level` with its note
// shown; the level chosen with OK, else `level` (Cancel, and Preview too,
// which shows nothing here). Asked for each grey page a recognition reads
// (app/qt_begin_recognition.h).
int AskThresholdLevel(int level);

class CImage;

// Image Info of a page wrapper's image (a page of a score's images): the
// folder is the path up to its last separator ("Current" when it has
// none), the title the file name without its extension. The unit chosen
// with OK is kept in the "ImageDocument" settings. 1, or 0 when the
// wrapper holds no image.
int ShowWrapperInfo(const CImage& image, const std::string& path, int page);

class CQtImageDialogs : public IImageDialogs
{
public:
    bool ShowImageInfo(ImageInfoRequest& request) override;
    bool AskRotate(RotateChoice& choice) override;
    int RunThreshold(ThresholdState& state) override;
    bool CorrectResolution(ResolutionRequest& request) override;
};

// Control ids of Image Info's values.
enum ImageInfoControl : int {
    kInfoTitle = 1088,
    kInfoPage = 1089,
    kInfoType = 1090,
    kInfoFolder = 1091,
    kInfoBits = 1093,
    kInfoWidth = 1094,
    kInfoWidthUnit = 1095,
    kInfoHeight = 1096,
    kInfoHeightUnit = 1097,
    kInfoXRes = 1098,
    kInfoXResUnit = 1099,
    kInfoYRes = 1100,
    kInfoYResUnit = 1101,
};
