/*
 * Creates, copies, moves and describes page images, each held in a single block of header, palette
 * and pixel rows. ImageCreate lays out that block and sets the record's pointers into it; the
 * accessors then read size, bit count and resolution back from the header. ImageCopy builds on
 * ImageCreate and the accessors, and hands its result over by ImageMoveInto. The header, size and
 * resolution getters accept a null or empty record and answer null or 0, while ImageGetRow needs a
 * record that holds an image.
 */
#include "images/image_record.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace
{

// The number of palette entries, where 0 is a valid answer (24-bit pixels carry their own colour)
// and -1 marks an unknown type. ImageCreate relies on that difference to reject bad types.
int paletteSizeOfType(int type)
{
    switch (type) {
    case kImageBinary:
        return 2;
    case kImageGrey:
    case kImagePalette:
        return 256;
    case kImageRgb:
        return 0;
    case kImageGrey16:
        return 16;
    default:
        return -1;
    }
}

int bitCountOfType(int type)
{
    switch (type) {
    case kImageBinary:
        return 1;
    case kImageGrey:
    case kImagePalette:
        return 8;
    case kImageRgb:
        return 24;
    case kImageGrey16:
        return 4;
    default:
        return 0;
    }
}

RgbQuad grey(int level)
{
    const auto v = static_cast<std::uint8_t>(level);
    return RgbQuad{v, v, v, 0};
}

void writePalette(RgbQuad* palette, int type)
{
    switch (type) {
    case kImageBinary:
        // Entry 0 is white, so the zeroed pixels of a new 1-bit image make a blank white page. In
        // the grey types index 0 is black.
        palette[0] = grey(255);
        palette[1] = grey(0);
        break;
    case kImageGrey:
    case kImagePalette:
        // A new kImagePalette image starts with the grey ramp too, so ImageGetType reports it as
        // kImageGrey until its palette is changed.
        for (int i = 0; i < 256; ++i)
            palette[i] = grey(i);
        break;
    case kImageGrey16:
        // Spreads 16 levels over the full range: 17 x 0 = 0 up to 17 x 15 = 255.
        for (int i = 0; i < 16; ++i)
            palette[i] = grey(17 * i);
        break;
    default:
        break;
    }
}

const BitmapInfoHeader* header(const ImageRecord* record)
{
    if (record == nullptr || record->m_pDib == nullptr)
        return nullptr;
    return reinterpret_cast<const BitmapInfoHeader*>(record->m_pDib.get());
}

// Pixels per metre of a dpi value in the library's reckoning, 0 when they do
// not fit the header's field.
int pelsPerMeterOfDpi(int dpi)
{
    // Multiplied in 64 bits so that the range test sees the true product. The largest dpi that
    // fits is 55063683.
    const std::int64_t pelsPerMeter = std::int64_t{dpi} * 39;
    if (pelsPerMeter < std::numeric_limits<std::int32_t>::min() ||
        pelsPerMeter > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<int>(pelsPerMeter);
}

} // namespace

ImageRecord::ImageRecord(ImageRecord&& other) noexcept
{
    *this = std::move(other);
}

ImageRecord& ImageRecord::operator=(ImageRecord&& other) noexcept
{
    if (this == &other)
        return *this;
    // Frees the dib held so far. The block itself does not move in memory, so the pointers into it
    // taken over next remain valid.
    m_pDib = std::move(other.m_pDib);
    m_pBits = std::exchange(other.m_pBits, nullptr);
    m_nStride = std::exchange(other.m_nStride, 0);
    m_pTopRow = std::exchange(other.m_pTopRow, nullptr);
    m_nTag = other.m_nTag;
    m_dOriginX = other.m_dOriginX;
    m_dOriginY = other.m_dOriginY;
    m_dAngle = other.m_dAngle;
    return *this;
}

void ImageRecordDeleter::operator()(ImageRecord* record) const noexcept
{
    ImageObjectDeleter<ImageRecord>()(record);
}

ImageRecordPtr ImageNew()
{
    // The two pointer types differ only in their deleter, and ImageRecordDeleter forwards to the
    // same ImageObjectDeleter, so rewrapping the raw pointer keeps destruction and freeing
    // matched.
    return ImageRecordPtr(ImageMakeObject<ImageRecord>().release());
}

int ImageCreate(ImageRecord* record, int height, int width, int type)
{
    // Comes before the checks, so the old image is gone whatever the outcome, and before the
    // allocation, so two large blocks need not exist at once.
    ImageRelease(record);
    const int paletteSize = paletteSizeOfType(type);
    if (paletteSize < 0)
        return kImageUnsupported;
    if (width < 1 || width > kImageMaxSide || height < 1 || height > kImageMaxSide)
        return kImageUnsupported;

    const int bitCount = bitCountOfType(type);
    const std::int64_t stride = DibStride(width, bitCount);
    // Needs 64 bits: a 24-bit image of 32767 by 32767 has a stride of 98304 and 3221127168 pixel
    // bytes, more than a signed 32-bit int holds.
    const std::int64_t pixelBytes = stride * height;
    // Each palette entry takes 4 bytes, so the pixels begin 8 bytes after the header in a 1-bit
    // image and 1024 bytes after it in an 8-bit one.
    const std::size_t headerBytes = kBitmapInfoHeaderSize + 4u * static_cast<unsigned>(paletteSize);
    ImageBlock<std::uint8_t> dib =
        ImageAllocBlock<std::uint8_t>(headerBytes + static_cast<std::size_t>(pixelBytes), true);
    if (dib == nullptr)
        return kImageNoMemory;

    auto* info = reinterpret_cast<BitmapInfoHeader*>(dib.get());
    info->biSize = kBitmapInfoHeaderSize;
    info->biWidth = width;
    info->biHeight = height;
    info->biPlanes = 1;
    info->biBitCount = static_cast<std::uint16_t>(bitCount);
    info->biCompression = 0;
    // Fits: at most 32767 rows of 98,304 bytes.
    info->biSizeImage = static_cast<std::uint32_t>(pixelBytes);
    info->biXPelsPerMeter = kImageDefaultPelsPerMeter;
    info->biYPelsPerMeter = kImageDefaultPelsPerMeter;
    info->biClrUsed = static_cast<std::uint32_t>(paletteSize);
    info->biClrImportant = static_cast<std::uint32_t>(paletteSize);
    writePalette(reinterpret_cast<RgbQuad*>(dib.get() + kBitmapInfoHeaderSize), type);

    // Must precede the move of dib on the next line, after which dib.get() would be null.
    record->m_pBits = dib.get() + headerBytes;
    record->m_pDib = std::move(dib);
    record->m_nStride = static_cast<std::int32_t>(stride);
    record->m_pTopRow = record->m_pBits + (height - 1) * stride;
    // ImageRelease leaves the tag and placement alone, so a reused record would otherwise carry
    // over those of its former image.
    record->m_nTag = 0;
    record->m_dOriginX = 0.0;
    record->m_dOriginY = 0.0;
    record->m_dAngle = 0.0;
    return kImageOk;
}

ImageRecordPtr ImageNewBinary(int height, int width)
{
    ImageRecordPtr record = ImageNew();
    if (record == nullptr || ImageCreate(record.get(), height, width, kImageBinary) != kImageOk)
        return nullptr;
    return record;
}

void ImageRelease(ImageRecord* record)
{
    if (record == nullptr)
        return;
    // The bits and top row pointers lead into this block, so they are cleared along with it.
    record->m_pDib.reset();
    record->m_pBits = nullptr;
    record->m_pTopRow = nullptr;
    record->m_nStride = 0;
}

void ImageDelete(ImageRecordPtr record)
{
    record.reset();
}

int ImageCopy(ImageRecord* destination, const ImageRecord* source)
{
    // Built aside so that destination may be source: the source's pixels stay readable until the
    // finished copy is moved in.
    ImageRecord copy;
    const int status =
        ImageCreate(&copy, ImageGetHeight(source), ImageGetWidth(source), ImageGetType(source));
    // An empty or null source ends here, since its type reads as kImageUnsupported, which
    // ImageCreate refuses. The destination is emptied on failure, as ImageCreate would do.
    if (status != kImageOk) {
        ImageRelease(destination);
        return status;
    }
    // One block copy covers all rows because equal width and bit count give both images the same
    // stride, as long as the source's stride is the one DibStride yields.
    std::memcpy(copy.m_pBits, source->m_pBits,
                static_cast<std::size_t>(source->m_nStride) *
                    static_cast<std::size_t>(ImageGetHeight(source)));
    ImageSetXDpi(&copy, ImageGetXDpi(source));
    ImageSetYDpi(&copy, ImageGetYDpi(source));
    // Both palettes have 2 to the bit count entries: the copy's type has the
    // source's bit count.
    const int entries = ImageGetPaletteSize(&copy);
    // The copy so far has the default palette of its type, so the source's entries must replace
    // it. 24-bit images have none.
    if (entries > 0)
        std::memcpy(ImageGetPalette(&copy), ImageGetPalette(source), 4u * entries);
    copy.m_nTag = source->m_nTag;
    copy.m_dOriginX = source->m_dOriginX;
    copy.m_dOriginY = source->m_dOriginY;
    copy.m_dAngle = source->m_dAngle;
    ImageMoveInto(destination, &copy);
    return kImageOk;
}

const BitmapInfoHeader* ImageGetBitmapInfo(const ImageRecord* record)
{
    return header(record);
}

BitmapInfoHeader* ImageGetBitmapInfo(ImageRecord* record)
{
    return const_cast<BitmapInfoHeader*>(header(record));
}

RgbQuad* ImageGetPalette(ImageRecord* record)
{
    if (header(record) == nullptr)
        return nullptr;
    // In a 24-bit image made by ImageCreate the pixel rows start at this address, so check
    // ImageGetPaletteSize before reading entries.
    return reinterpret_cast<RgbQuad*>(record->m_pDib.get() + kBitmapInfoHeaderSize);
}

const RgbQuad* ImageGetPalette(const ImageRecord* record)
{
    return ImageGetPalette(const_cast<ImageRecord*>(record));
}

int ImageGetPaletteSize(const ImageRecord* record)
{
    const int bitCount = ImageGetBitCount(record);
    // Derived from the bit count, not from biClrUsed: 1, 4 and 8 bits give 2, 16 and 256 entries,
    // and 24 bits give 0.
    return bitCount >= 1 && bitCount <= 8 ? 1 << bitCount : 0;
}

std::uint8_t* ImageGetBits(const ImageRecord* record)
{
    return record != nullptr ? record->m_pBits : nullptr;
}

int ImageGetStride(const ImageRecord* record)
{
    return record != nullptr ? record->m_nStride : 0;
}

std::uint8_t* ImageGetRow(const ImageRecord* record, int i)
{
    // Rows are stored bottom first, so going down the page means going back in memory. With height
    // 3 and stride 8, row 0 is at m_pBits + 16 and row 2 at m_pBits itself.
    return record->m_pTopRow - static_cast<std::ptrdiff_t>(i) * record->m_nStride;
}

int ImageGetWidth(const ImageRecord* record)
{
    const BitmapInfoHeader* info = header(record);
    return info != nullptr ? info->biWidth : 0;
}

int ImageGetHeight(const ImageRecord* record)
{
    const BitmapInfoHeader* info = header(record);
    return info != nullptr ? info->biHeight : 0;
}

int ImageGetSize(const ImageRecord* record, int* width, int* height)
{
    *width = ImageGetWidth(record);
    *height = ImageGetHeight(record);
    // The result is the height, not a status: 0 means a null or empty record.
    return *height;
}

int ImageGetBitCount(const ImageRecord* record)
{
    const BitmapInfoHeader* info = header(record);
    return info != nullptr ? info->biBitCount & 0xFFFF : 0;
}

int ImageGetType(const ImageRecord* record)
{
    switch (ImageGetBitCount(record)) {
    case 1:
        return kImageBinary;
    case 4:
        return kImageGrey16;
    case 24:
        return kImageRgb;
    case 8: {
        // The header does not tell the two 8-bit types apart, so the palette decides: a single
        // entry off the grey ramp makes it kImagePalette. Editing the palette can therefore change
        // the type.
        const RgbQuad* palette = ImageGetPalette(record);
        for (int i = 0; i < 256; ++i) {
            if (palette[i].rgbRed != i || palette[i].rgbGreen != i || palette[i].rgbBlue != i)
                return kImagePalette;
        }
        return kImageGrey;
    }
    default:
        return kImageUnsupported;
    }
}

int ImageGetXDpi(const ImageRecord* record)
{
    const BitmapInfoHeader* info = header(record);
    // Integer division drops the remainder: 7800 gives 200, and 7874 gives 201.
    return info != nullptr ? info->biXPelsPerMeter / 39 : 0;
}

int ImageGetYDpi(const ImageRecord* record)
{
    const BitmapInfoHeader* info = header(record);
    return info != nullptr ? info->biYPelsPerMeter / 39 : 0;
}

void ImageSetXDpi(ImageRecord* record, int dpi)
{
    ImageSetXPelsPerMeter(record, pelsPerMeterOfDpi(dpi));
}

void ImageSetYDpi(ImageRecord* record, int dpi)
{
    ImageSetYPelsPerMeter(record, pelsPerMeterOfDpi(dpi));
}

void ImageTakeResolution(ImageRecord* destination, const ImageRecord* source)
{
    // Going through whole dpi rounds the stored value: a source with 7874 pixels per metre gives
    // the destination 201 x 39 = 7839.
    ImageSetXDpi(destination, ImageGetXDpi(source));
    ImageSetYDpi(destination, ImageGetYDpi(source));
}

void ImageSetXPelsPerMeter(ImageRecord* record, int pelsPerMeter)
{
    // A null or empty record has no header to hold the value, so the call does nothing.
    if (BitmapInfoHeader* info = ImageGetBitmapInfo(record))
        info->biXPelsPerMeter = pelsPerMeter;
}

void ImageSetYPelsPerMeter(ImageRecord* record, int pelsPerMeter)
{
    if (BitmapInfoHeader* info = ImageGetBitmapInfo(record))
        info->biYPelsPerMeter = pelsPerMeter;
}

void ImageUpdatePlacement(const ImageRecord* source, ImageRecord* destination, double a, double b,
                          double theta)
{
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Both coordinates are read before either is written, so source and destination may be the
    // same record.
    const double x = source->m_dOriginX;
    const double y = source->m_dOriginY;
    destination->m_dAngle = source->m_dAngle + theta;
    // With y pointing down, these signs turn counter-clockwise on the page: for theta of a quarter
    // turn and no move, an origin of (10, 0) becomes (0, -10), from right to above. The move (a,
    // b) is added after the turn.
    destination->m_dOriginX = c * x + s * y + a;
    destination->m_dOriginY = c * y - s * x + b;
    destination->m_nTag = source->m_nTag;
}

void ImageMoveInto(ImageRecord* destination, ImageRecord* source)
{
    *destination = std::move(*source);
}
