/*
 * Keeps each page image in a slot that owns its record, reached through ImgRecord, which gives
 * null for a null handle and for an empty slot alike. A 1-bit image in a slot has the opposite bit
 * sense of the library's records, so ImgReadPage, ImgCreate and ImgConvertDepth invert what they
 * bring in and rewrite its palette. CLibrarySenseScope lends the library's sense to an operation
 * that needs it. ImgCrop replaces the slot's record, so header and bit pointers fetched before it
 * must be fetched again.
 */
#include "images/image_handle.h"

#include "images/dib_exchange.h"
#include "images/image_files.h"
#include "images/image_rotate.h"
#include "images/pixel_ops.h"
#include "platform/input_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace
{

constexpr int kUnitPerMetre = 2;
constexpr int kUnitPerInch = 3;
// Angles beyond this many degrees are refused rather than converted to an
// integer that cannot hold them.
constexpr double kLargestTurn = 1.0e6;

constexpr RgbQuad kBlack{0, 0, 0, 0};
constexpr RgbQuad kWhite{255, 255, 255, 0};

// A new slot holding `record`; null when memory runs out.
ImageHandle makeHandle(ImageRecordPtr record)
{
    // If no slot can be made, the record is still owned by the parameter and is freed with it.
    ImageHandle handle = ImageMakeObject<ImageSlot>();
    if (handle != nullptr)
        handle->m_pRecord = std::move(record);
    return handle;
}

// Pixels per metre of a resolution given as a fraction per unit; -1 for an
// unknown unit, a zero denominator or a value out of range.
int pelsPerMetre(int numerator, int denominator, int unit)
{
    if (denominator == 0 || (unit != kUnitPerMetre && unit != kUnitPerInch))
        return -1;
    double value = static_cast<double>(numerator) / denominator;
    // 300 per inch becomes 300 / 0.0254 = 11811.02, and the cast below keeps 11811.
    if (unit == kUnitPerInch)
        value /= kMetresPerInch;
    // The range is tested before the cast, because converting a double that an int cannot hold is
    // undefined. A negative ratio also ends here.
    if (!(value >= 0.0 && value <= std::numeric_limits<std::int32_t>::max()))
        return -1;
    return static_cast<int>(value);
}

} // namespace

// The bit count is tested once, here. For other depths m_pRecord stays null, which makes the
// destructor skip its inversion too.
CLibrarySenseScope::CLibrarySenseScope(ImageRecord* record)
    : m_pRecord(ImageGetBitCount(record) == 1 ? record : nullptr)
{
    if (m_pRecord != nullptr)
        Invert(m_pRecord);
}

// A second inversion restores the bits. The record is used again here, so it must outlive the
// scope and still be 1-bit.
CLibrarySenseScope::~CLibrarySenseScope()
{
    if (m_pRecord != nullptr)
        Invert(m_pRecord);
}

ImageRecord* ImgRecord(HIMAGE handle)
{
    return handle != nullptr ? handle->m_pRecord.get() : nullptr;
}

void ImgWriteBinaryPalette(ImageRecord* record, bool handleSense)
{
    if (ImageGetBitCount(record) != 1)
        return;
    RgbQuad* palette = ImageGetPalette(record);
    // In handle sense bit 0 is black and bit 1 is white; library sense swaps them. The pixels are
    // not touched, so a change of sense needs Invert as well.
    palette[0] = handleSense ? kBlack : kWhite;
    palette[1] = handleSense ? kWhite : kBlack;
}

void ImgCopyBinaryPalette(ImageRecord* destination, const ImageRecord* source)
{
    if (ImageGetPaletteSize(destination) < 2 || ImageGetPaletteSize(source) < 2)
        return;
    std::copy_n(ImageGetPalette(source), 2, ImageGetPalette(destination));
}

int ImgReadPage(const char* path, int page, bool bmpFirst, const ThresholdPrompt& ask,
                ImageRecordPtr* record)
{
    // The probe only separates a path that does not open, kImgFailure, from a file that opens but
    // does not read, kImgUnknownFormat. The readers below open the path again themselves.
    platform::CInputFile probe;
    if (path == nullptr || probe.Open(path, std::numeric_limits<std::uint64_t>::max()) !=
                               platform::InputFileError::None)
        return kImgFailure;
    ImageFailure failure;
    int code = 0;
    const ImageListPtr pages = bmpFirst ? ImageReadFileBinary(path, &code, ask, &failure)
                                        : ImageReadTiffBinary(path, ask, &failure);
    if (pages == nullptr)
        return kImgUnknownFormat;
    // Pages count from 1 and list items from 0, so page 3 is item 2; page 0 and below are refused
    // without asking the list.
    ImageRecord* chosen = page >= 1 ? ImageListGet(pages.get(), page - 1) : nullptr;
    if (chosen == nullptr)
        return kImgPageOutOfRange;
    ImageRecordPtr taken = ImageNew();
    if (taken == nullptr)
        return kImgFailure;
    // The page is moved out because `pages` frees what it still holds on return.
    ImageMoveInto(taken.get(), chosen);
    // A set bit now has to mean white, so the inversion and the palette with entry 1 white belong
    // together.
    Invert(taken.get());
    ImgWriteBinaryPalette(taken.get(), true);
    *record = std::move(taken);
    return kImgOk;
}

int ImgGetPageCount(const char* path, int* count)
{
    ImageFailure failure;
    int code = 0;
    const ImageListPtr pages = ImageReadFileBinary(path, &code, {}, &failure);
    // `code` is read although no list came back: it tells a compressed BMP from the other
    // failures.
    if (pages == nullptr)
        return code == kBmpCompressed ? kImgCompressedBmp : kImgFailure;
    *count = ImageListCount(pages.get());
    return kImgOk;
}

int ImgLoadPage(const char* path, int page, ImageHandle* handle)
{
    ImageRecordPtr record;
    if (path != nullptr) {
        const int status = ImgReadPage(path, page, false, {}, &record);
        if (status != kImgOk)
            return status;
    }
    // With a null path the record is still null here, which makes an empty slot that ImgIsValid
    // answers with 0.
    ImageHandle made = makeHandle(std::move(record));
    if (made == nullptr)
        return kImgFailure;
    *handle = std::move(made);
    return kImgOk;
}

int ImgCreate(int height, int width, const void* dib, std::size_t dibBytes, ImageHandle* handle)
{
    ImageRecordPtr record;
    if (dib != nullptr) {
        record = ImageNew();
        const std::span<const std::uint8_t> packed(static_cast<const std::uint8_t*>(dib), dibBytes);
        if (record == nullptr || ImageFromPackedDib(packed, record.get()) != kImageOk)
            return kImgFailure;
    } else {
        record = ImageNewBinary(height, width);
        if (record == nullptr)
            return kImgFailure;
    }
    ImageHandle made = makeHandle(std::move(record));
    if (made == nullptr)
        return kImgFailure;
    // Without a source this inverts a 1-bit record and sets its palette, but leaves a grey bitmap
    // as it is.
    ImgFixPalette(made.get(), nullptr);
    *handle = std::move(made);
    return kImgOk;
}

void ImgFree(ImageHandle* handle)
{
    handle->reset();
}

int ImgIsValid(HIMAGE handle)
{
    return ImgRecord(handle) != nullptr ? 1 : 0;
}

int ImgGetBitmapInfo(HIMAGE handle, BitmapInfoHeader** header)
{
    ImageRecord* record = ImgRecord(handle);
    if (record == nullptr)
        return kImgFailure;
    *header = ImageGetBitmapInfo(record);
    return kImgOk;
}

int ImgGetBits(HIMAGE handle, std::uint8_t** bits)
{
    ImageRecord* record = ImgRecord(handle);
    if (record == nullptr)
        return kImgFailure;
    *bits = ImageGetBits(record);
    return kImgOk;
}

int ImgGetResolution(HIMAGE handle, int* xNumerator, int* xDenominator, int* yNumerator,
                     int* yDenominator, int* unit)
{
    const ImageRecord* record = ImgRecord(handle);
    if (record == nullptr)
        return kImgFailure;
    *xNumerator = ImageGetBitmapInfo(record)->biXPelsPerMeter;
    *yNumerator = ImageGetBitmapInfo(record)->biYPelsPerMeter;
    *xDenominator = 1;
    *yDenominator = 1;
    *unit = kUnitPerMetre;
    return kImgOk;
}

int ImgSetResolution(HIMAGE handle, int xNumerator, int xDenominator, int yNumerator,
                     int yDenominator, int unit)
{
    ImageRecord* record = ImgRecord(handle);
    const int x = pelsPerMetre(xNumerator, xDenominator, unit);
    const int y = pelsPerMetre(yNumerator, yDenominator, unit);
    // Both axes are converted and checked before either is stored, so a refused call changes
    // neither.
    if (record == nullptr || x < 0 || y < 0)
        return kImgFailure;
    ImageSetXPelsPerMeter(record, x);
    ImageSetYPelsPerMeter(record, y);
    return kImgOk;
}

int ImgConvertDepth(HIMAGE handle, int threshold)
{
    ImageRecord* record = ImgRecord(handle);
    if (record == nullptr)
        return kImgFailure;
    // A 1-bit image is in handle sense already; going on to ImgFixPalette would invert it.
    if (ImageGetBitCount(record) == 1)
        return kImgOk;
    if (ImageToBinary(record, threshold) != kImageOk)
        return kImgFailure;
    ImgFixPalette(handle, nullptr);
    return kImgOk;
}

int ImgFixPalette(HIMAGE handle, HIMAGE source)
{
    ImageRecord* record = ImgRecord(handle);
    if (record == nullptr)
        return kImgFailure;
    // With a source only palette entries are copied and the bits stay. The result is kImgOk even
    // if one side has fewer than two entries.
    if (source != nullptr) {
        ImgCopyBinaryPalette(record, ImgRecord(source));
        return kImgOk;
    }
    // Only 1-bit images have two senses: a grey image reads the same on both
    // sides, and inverting it would show its negative.
    if (ImageGetBitCount(record) == 1) {
        Invert(record);
        ImgWriteBinaryPalette(record, true);
    }
    return kImgOk;
}

int ImgInvert(HIMAGE handle)
{
    ImageRecord* record = ImgRecord(handle);
    if (record == nullptr)
        return kImgFailure;
    Invert(record);
    return kImgOk;
}

int ImgCrop(HIMAGE handle, const LRect& rect)
{
    ImageRecord* record = ImgRecord(handle);
    if (record == nullptr)
        return kImgFailure;
    // On an image 100 wide and 50 high, left -10, top 40, right 30, bottom 80 becomes 0, 40, 30,
    // 50: a crop of 30 by 10. A rectangle with swapped sides is not put right but refused.
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min(rect.right, ImageGetWidth(record));
    const int bottom = std::min(rect.bottom, ImageGetHeight(record));
    if (left >= right || top >= bottom)
        return kImgFailure;
    ImageRecordPtr crop = ImageCropClamped(record, left, top, right - left, bottom - top);
    if (crop == nullptr)
        return kImgFailure;
    ImgCopyBinaryPalette(crop.get(), record);
    // The assignment frees the old record, so its palette had to be copied before, and `record`
    // must not be used after this.
    handle->m_pRecord = std::move(crop);
    return kImgOk;
}

int ImgRotate(HIMAGE handle, double degrees, bool library)
{
    ImageRecord* record = ImgRecord(handle);
    if (record == nullptr)
        return kImgFailure;
    // This path keeps the fraction of the angle, which the library turn below drops.
    if (!library)
        return ImgShearRotate(handle, degrees, 1);
    // Written as a negated comparison so that NaN, which compares false, is refused too.
    if (!(std::fabs(degrees) <= kLargestTurn))
        return kImgFailure;
    // The turn makes a new bitmap with the library's palette; the image keeps
    // its own.
    const bool binary = ImageGetBitCount(record) == 1;
    RgbQuad palette[2] = {kBlack, kWhite};
    if (binary)
        std::copy_n(ImageGetPalette(record), 2, palette);
    int status = kImageOk;
    {
        // The turn carries black pixels forward onto a white page.
        const CLibrarySenseScope librarySense(record);
        // The cast cuts the fraction and the subtraction reverses the direction: 90.7 becomes 270,
        // and -90 becomes 450.
        status = ImageRotate(record, 360 - static_cast<int>(degrees));
    }
    // The scope has closed, so the bits are in handle sense again and fit the saved entries. The
    // palette is fetched anew because the turn may have replaced the bitmap.
    if (binary)
        std::copy_n(palette, 2, ImageGetPalette(record));
    return status == kImageOk ? kImgOk : kImgFailure;
}

int ImgShearRotate(HIMAGE handle, double degrees, int flag)
{
    ImageRecord* record = ImgRecord(handle);
    if (record == nullptr)
        return kImgFailure;
    // The record goes in as it stands, in handle sense, without the CLibrarySenseScope that
    // ImgRotate puts around ImageRotate.
    return ImageShearRotate(record, degrees, flag) == kImageOk ? kImgOk : kImgFailure;
}
