#pragma once
// Page images: one packed device-independent bitmap per record.
//
// A record owns one heap block (the dib) holding, in order, a
// BitmapInfoHeader, the palette and the pixel rows, bottom row first, each
// row padded to 4 bytes (see bitmap_layout.h). Width, height, bit count,
// resolution and palette live only in that header. In the records of this
// library a set bit of a 1-bit image is black (palette entry 0 white, 1
// black).
//
// Operations are free functions that return 0 for success and a negative
// status otherwise (or a new record, null on failure); none throws. Records
// are used from one thread at a time.
//
// A record frees its dib when it is destroyed or given another image, so a
// record on the stack needs no clean-up; records made on the heap come as
// an ImageRecordPtr, which frees the record and its dib together. Records
// move but do not copy: a copy of the pixels is ImageCopy.

#include "images/bitmap_layout.h"
#include "images/image_memory.h"

#include <cstdint>
#include <memory>
#include <vector>

// Status codes of the image library.
inline constexpr int kImageOk = 0;
inline constexpr int kImageNoMemory = -1;
inline constexpr int kImageUnsupported = -4;
inline constexpr int kImageTiffError = -5;

// Pixel types: the code ImageGetType yields and ImageCreate takes.
inline constexpr int kImageBinary = 0;  // 1 bit, set bit black
inline constexpr int kImageGrey = 1;    // 8 bits, 0 black .. 255 white
inline constexpr int kImageRgb = 2;     // 24 bits
inline constexpr int kImagePalette = 3; // 8 bits with a palette that is not the grey ramp
inline constexpr int kImageGrey16 = 4;  // 4 bits, 16 grey levels

// Widths and heights are limited so that every page coordinate, run position
// and size fits the 16-bit fields the recognition keeps them in.
inline constexpr int kImageMaxSide = 32767;

// ImageCreate writes this resolution (200 dpi in the library's reckoning).
inline constexpr int kImageDefaultPelsPerMeter = 7800;

struct ImageRecord {
    ImageRecord() = default;
    // Takes over the image and fields of `other`, leaving it empty (its tag
    // and placement stay).
    ImageRecord(ImageRecord&& other) noexcept;
    ImageRecord& operator=(ImageRecord&& other) noexcept;
    ImageRecord(const ImageRecord&) = delete;
    ImageRecord& operator=(const ImageRecord&) = delete;
    ~ImageRecord() = default;

    ImageBlock<std::uint8_t> m_pDib; // null in an empty record
    std::uint8_t* m_pBits = nullptr;
    std::int32_t m_nStride = 0;
    std::uint8_t* m_pTopRow = nullptr; // m_pBits + (height - 1) x stride
    std::int32_t m_nTag = 0;           // carried along, never interpreted here
    // Placement: the origin (top-left corner) of the image this one was
    // derived from, in this image's pixels (x right, y down), and the
    // accumulated counter-clockwise rotation from it in radians.
    double m_dOriginX = 0.0;
    double m_dOriginY = 0.0;
    double m_dAngle = 0.0;
};

// Frees a record made by ImageNew and the dib it holds.
struct ImageRecordDeleter {
    void operator()(ImageRecord* record) const noexcept;
};
using ImageRecordPtr = std::unique_ptr<ImageRecord, ImageRecordDeleter>;

// The pages acquired by one scan, in order. Every page is either handed on
// (saved, opened in an image document) or freed; the list is then empty.
using ScanPages = std::vector<ImageRecordPtr>;

// Record life.
// A new empty record, or null.
ImageRecordPtr ImageNew();
// Fills `record` with a new image of `type`. Any image the record held is
// freed first, also when the call fails. Pixel bytes start at zero.
// 0, -1 no memory, -4 unknown type or a side outside 1..kImageMaxSide.
int ImageCreate(ImageRecord* record, int height, int width, int type);
// A new record holding a new 1-bit image, or null.
ImageRecordPtr ImageNewBinary(int height, int width);
// Frees the dib and keeps the record, empty.
void ImageRelease(ImageRecord* record);
// Frees the record and its dib now, as letting go of the pointer would.
void ImageDelete(ImageRecordPtr record);
// Deep copy: pixels, palette, resolution (through the dpi accessors), tag
// and placement. `destination` may be `source`. As ImageCreate.
int ImageCopy(ImageRecord* destination, const ImageRecord* source);

// Accessors. Those taking a row index expect 0 <= i < height.
const BitmapInfoHeader* ImageGetBitmapInfo(const ImageRecord* record);
BitmapInfoHeader* ImageGetBitmapInfo(ImageRecord* record);
RgbQuad* ImageGetPalette(ImageRecord* record);
const RgbQuad* ImageGetPalette(const ImageRecord* record);
int ImageGetPaletteSize(const ImageRecord* record);
std::uint8_t* ImageGetBits(const ImageRecord* record);
int ImageGetStride(const ImageRecord* record);
// Address of row `i` counted from the top.
std::uint8_t* ImageGetRow(const ImageRecord* record, int i);
int ImageGetWidth(const ImageRecord* record);
int ImageGetHeight(const ImageRecord* record);
int ImageGetSize(const ImageRecord* record, int* width, int* height);
int ImageGetBitCount(const ImageRecord* record);
int ImageGetType(const ImageRecord* record);

// Resolutions. The dpi accessors divide and multiply pixels per metre by 39,
// so 200 dpi is stored as 7800. A dpi whose pixels per metre do not fit the
// header's 32-bit field is stored as 0, no resolution.
int ImageGetXDpi(const ImageRecord* record);
int ImageGetYDpi(const ImageRecord* record);
void ImageSetXDpi(ImageRecord* record, int dpi);
void ImageSetYDpi(ImageRecord* record, int dpi);
// Gives a derived image the resolution of its source, through the dpi
// accessors, as every operation of the library passes it on.
void ImageTakeResolution(ImageRecord* destination, const ImageRecord* source);
void ImageSetXPelsPerMeter(ImageRecord* record, int pelsPerMeter);
void ImageSetYPelsPerMeter(ImageRecord* record, int pelsPerMeter);

// Placement of `destination` derived from `source` by a move of (a, b) and a
// counter-clockwise turn by `theta` radians; the tag goes along.
void ImageUpdatePlacement(const ImageRecord* source, ImageRecord* destination, double a, double b,
                          double theta);

// Frees what `destination` held and moves `source`'s image and fields into
// it, leaving `source` empty: the record's move assignment, by pointer.
void ImageMoveInto(ImageRecord* destination, ImageRecord* source);
