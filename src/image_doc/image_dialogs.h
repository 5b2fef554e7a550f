#pragma once
// The image dialogs without their windows: what each takes and gives back,
// the values Image Info shows, and the questions the image document asks
// through them (the program's are Qt dialogs, tests answer by script).
#include "images/bitmap_layout.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Ends of the Thresholding dialog besides OK (1) and Cancel (2).
inline constexpr int kThresholdPreview = 2012;
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

// Image Info's units, as byte 1 of the "ImageDocument" settings holds them.
enum ImageInfoUnit : int { kUnitPixel = 0, kUnitInch = 1, kUnitMetric = 2 };
// The byte of the "ImageDocument" settings that holds it.
inline constexpr std::size_t kImageInfoUnitByte = 1;

// The parts of a page file's path Image Info shows.
struct ImageFileParts {
    std::string strFolder; // without its last separator
    std::string strTitle;  // the file name without its extension
    std::string strType;   // the extension in capitals
};
// Splits at the last separator ('\' or '/'); a path without one has an
// empty folder and is all title. The type is the text after the title's
// last dot (a dot after its first character), which the title then loses.
ImageFileParts SplitImageFileName(std::string_view path);

// The texts of Image Info's values for one unit.
struct ImageInfoValues {
    std::string strBits;
    std::string strWidth, strHeight;       // 1094, 1096
    std::string strXRes, strYRes;          // 1098, 1100
    std::string strSizeUnit, strResUnit;   // 1095 and 1097, 1099 and 1101
};
// The values of a page of `header` in `unit`; `bitsOverride` (when not 0)
// stands for the header's bit count.
ImageInfoValues ComputeImageInfo(const BitmapInfoHeader& header, int bitsOverride, int unit);

// What Image Info describes.
struct ImageRecord;
class CImage;

struct ImageInfoRequest {
    // The thumbnail's page: an image object's (handle sense) when set, else
    // the bare record (library sense); neither shows an empty thumbnail.
    const CImage* pImage = nullptr;
    const ImageRecord* pPage = nullptr;
    ImageFileParts parts;
    int nPage = 1;
    BitmapInfoHeader header{};
    int nBitsOverride = 0;
    int nUnit = kUnitPixel; // in: from the settings; out: chosen with OK
};

// Rotate > Any: the angle in degrees and the mode (0 clip, 1 expand).
struct RotateChoice {
    double dAngle = 45.0;
    int nMode = 1;
};

// The Thresholding dialog's state, kept between its runs.
struct ThresholdState {
    int nLevel = 128;
    bool bShowNote = true;
    // Where the dialog was when Preview ended it (screen pixels); right =
    // left for none yet.
    std::array<int, 4> anRect{0, 0, 0, 0};
};

// Image Resolution Correction.
struct ResolutionRequest {
    std::string strFile;
    int nPage = 1;
    int nXDpi = 0;
    int nYDpi = 0;
};

class IImageDialogs
{
public:
    virtual ~IImageDialogs() = default;
    // Image Info; true for OK (the unit chosen is in the request).
    virtual bool ShowImageInfo(ImageInfoRequest& request) = 0;
    // Rotate; false when cancelled.
    virtual bool AskRotate(RotateChoice& choice) = 0;
    // Thresholding: kDialogOk, kDialogCancel or kThresholdPreview, the
    // level (and place) read back into `state` after any.
    virtual int RunThreshold(ThresholdState& state) = 0;
    // Image Resolution Correction; true for OK, the resolutions read back.
    virtual bool CorrectResolution(ResolutionRequest& request) = 0;
};
