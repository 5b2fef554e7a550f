#pragma once
// Image handles: the small interface through which the rest of the program
// works with page images, instead of touching records directly.
//
// A handle names a slot that holds one record. In the images behind handles
// a set bit of a 1-bit image is white (palette entry 0 black, 1 white, so
// that they show without palette tricks), the opposite of the library's
// records and files: every crossing between the two inverts the bits and
// rewrites those two palette entries.
//
// The functions return the status codes below; every one that takes a
// handle returns kImgFailure for an invalid one unless it says otherwise.
// Failures are reported only through the results: nothing is shown.

#include "images/image_memory.h"
#include "images/image_record.h"
#include "images/tiff_file.h"
#include "platform/memory_block.h"
#include "platform/rect.h"

#include <memory>

// Status codes of the handles and of CImage.
inline constexpr int kImgOk = 0;
inline constexpr int kImgFailure = -1;
inline constexpr int kImgPageOutOfRange = -2006; // the page is not in the file
inline constexpr int kImgUnknownFormat = -2010;  // the file does not read as an image
inline constexpr int kImgCompressedBmp = -2040;  // the file is a compressed BMP

// Resolutions are kept as pixels per metre; this is the exact conversion.
inline constexpr double kMetresPerInch = 0.0254;

// The slot a handle names.
struct ImageSlot {
    ImageRecordPtr m_pRecord;
};

// A handle: valid when it and its record are both non-null.
using HIMAGE = ImageSlot*;

// A slot of one's own, which frees its record with it. Functions that make
// an image give one.
using ImageHandle = std::unique_ptr<ImageSlot, ImageObjectDeleter<ImageSlot>>;

// The record behind a valid handle, null otherwise.
ImageRecord* ImgRecord(HIMAGE handle);

// Stores in `count` the number of pages of a BMP or TIFF file (each read,
// every page made 1-bit, then freed). kImgOk; kImgCompressedBmp for a
// compressed BMP; kImgFailure when nothing was read.
int ImgGetPageCount(const char* path, int* count);
// A new handle holding page `page` (from 1) of a TIFF file, 1-bit, in handle
// sense. kImgFailure when the path does not open, kImgUnknownFormat when the
// file does not read, kImgPageOutOfRange when it has no such page. A null
// path gives an empty slot and kImgOk.
int ImgLoadPage(const char* path, int page, ImageHandle* handle);
// A new handle holding a copy of the packed bitmap `dib` (header, palette
// and rows in one block), or without one a new white 1-bit image of `width`
// x `height`; brought into handle sense. kImgFailure for a bitmap that does
// not read, a bad size or no memory.
int ImgCreate(int height, int width, const void* dib, std::size_t dibBytes, ImageHandle* handle);
// Frees the record and the slot and clears the handle.
void ImgFree(ImageHandle* handle);
int ImgIsValid(HIMAGE handle);
int ImgGetBitmapInfo(HIMAGE handle, BitmapInfoHeader** header);
int ImgGetBits(HIMAGE handle, std::uint8_t** bits);
// Pixels per metre over 1, unit 2 (per metre).
int ImgGetResolution(HIMAGE handle, int* xNumerator, int* xDenominator, int* yNumerator,
                     int* yDenominator, int* unit);
// Stores numerator / denominator per inch (unit 3) or per metre (unit 2) as
// pixels per metre. kImgFailure for another unit or a denominator of 0.
int ImgSetResolution(HIMAGE handle, int xNumerator, int xDenominator, int yNumerator,
                     int yDenominator, int unit);
// Makes the image 1-bit (grey pages at `threshold`) in handle sense.
int ImgConvertDepth(HIMAGE handle, int threshold);
// With a source: copies its palette entries 0 and 1. Without: inverts the
// image and, when it is 1-bit, writes entry 0 black and 1 white.
int ImgFixPalette(HIMAGE handle, HIMAGE source);
int ImgInvert(HIMAGE handle);
// Keeps the rectangle of the image, cut to the image; its palette entries 0
// and 1 stay. kImgFailure when nothing of the rectangle lies in the image.
int ImgCrop(HIMAGE handle, const LRect& rect);
// Turns the image clockwise by `degrees`: with `library` into an enlarged
// image (whole degrees, a quarter turn swapping the resolutions), without it
// by three shears within its size. The palette entries 0 and 1 stay.
int ImgRotate(HIMAGE handle, double degrees, bool library);
// The three-shear turn in place, clockwise for positive angles; the pixels
// vacated are white. kImgOk when `flag` is 0.
int ImgShearRotate(HIMAGE handle, double degrees, int flag);

// Page `page` (from 1) of a page file into `record`, 1-bit in handle sense:
// a TIFF file, or with `bmpFirst` a BMP file before a TIFF file; grey pages
// thresholded at the automatic threshold or at what `ask` answers when it is
// set. Status codes as ImgLoadPage.
int ImgReadPage(const char* path, int page, bool bmpFirst, const ThresholdPrompt& ask,
                ImageRecordPtr* record);

// Holds a 1-bit record behind a handle in the library's sense for the life of
// the scope (its bits inverted on the way in and back on the way out, the
// palette untouched), for the library operations that take black as the set
// bit. Other images read the same on both sides and are left alone.
class CLibrarySenseScope
{
public:
    explicit CLibrarySenseScope(ImageRecord* record);
    ~CLibrarySenseScope();
    CLibrarySenseScope(const CLibrarySenseScope&) = delete;
    CLibrarySenseScope& operator=(const CLibrarySenseScope&) = delete;

private:
    ImageRecord* m_pRecord;
};

// Two palette entries of a 1-bit record in handle sense or library sense.
void ImgWriteBinaryPalette(ImageRecord* record, bool handleSense);
// Copies palette entries 0 and 1 of `source` into `destination` where both
// have them.
void ImgCopyBinaryPalette(ImageRecord* destination, const ImageRecord* source);
