#include "images/tiff_file.h"

#include "images/image_memory.h"
#include "images/image_message.h"
#include "images/image_strings.h"
#include "images/pixel_ops.h"
#include "images/tiff_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <tiffio.h>

namespace
{

constexpr int kModeRead = 0;
constexpr int kModeWrite = 1;

std::string formatMessage(const char* format, std::va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

int onError(TIFF*, void* userData, const char* module, const char* format, std::va_list args)
{
    auto* file = static_cast<TiffFile*>(userData);
    const std::string text = formatMessage(format, args);
    ImageMessage(module, kImageMessageError, "%s", text.c_str());
    if (!file->m_bError) {
        file->m_bError = true;
        file->m_strError = text;
    }
    return 1; // handled: libtiff's process-wide handlers stay silent
}

int onWarning(TIFF*, void*, const char* module, const char* format, std::va_list args)
{
    const std::string text = formatMessage(format, args);
    ImageMessage(module, kImageMessageWarning, "%s", text.c_str());
    return 1;
}

// Marks the start of an entry point: errors seen from here on end it.
void beginOperation(TiffFile* file)
{
    file->m_bError = false;
    file->m_strError.clear();
    file->m_failure = {};
}

// Ends an entry point with -5 when libtiff reported an error.
int libraryFailure(TiffFile* file)
{
    file->m_failure =
        MakeImageFailure(IDS_IMAGE_TIFF_UNREADABLE, {file->m_strPath, file->m_strError});
    return kImageTiffError;
}

std::string pageNumber(TiffFile* file)
{
    return std::to_string(TIFFCurrentDirectory(file->m_pTiff) + 1);
}

// A resolution tag as read, or 0 for a value no page can have.
double plausibleResolution(float value)
{
    return std::isfinite(value) && value > 0.0f && value < 1.0e6f ? value : 0.0;
}

int dpiOrDefault(double value)
{
    const int dpi = static_cast<int>(value);
    return dpi > 0 ? dpi : 200;
}

// Clears the bits after the last pixel of a 1-bit row.
void clearPadding(std::uint8_t* row, int width, int bitCount)
{
    if (bitCount != 1 || width % 8 == 0)
        return;
    row[width / 8] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
}

int readPage(TiffFile* file, ImageRecord* record)
{
    TIFF* tif = file->m_pTiff;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
    std::uint16_t bitsPerSample = 1;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    std::uint16_t samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    if (file->m_bError)
        return libraryFailure(file);

    // Only pages whose samples are grey levels: a palette or colour page
    // read as grey would be a different picture.
    const bool greyLevels = !hasPhotometric || photometric == PHOTOMETRIC_MINISWHITE ||
                            photometric == PHOTOMETRIC_MINISBLACK;
    if ((bitsPerSample != 1 && bitsPerSample != 8) || samplesPerPixel != 1 || !greyLevels) {
        ImageMessage("LoadTIFF", kImageMessageError,
                     "Image N&B et 256 niveaux de gris seulement\n");
        file->m_failure = MakeImageFailure(
            IDS_IMAGE_PAGE_KIND,
            {pageNumber(file), file->m_strPath, std::to_string(samplesPerPixel),
             std::to_string(bitsPerSample), hasPhotometric ? std::to_string(photometric) : "-"});
        return kImageUnsupported;
    }
    if (width < 1 || width > kImageMaxSide || height < 1 || height > kImageMaxSide) {
        ImageMessage("LoadTIFF", kImageMessageError, "Page too large: %u x %u", width, height);
        file->m_failure = MakeImageFailure(
            IDS_IMAGE_PAGE_TOO_LARGE,
            {pageNumber(file), file->m_strPath, std::to_string(width), std::to_string(height)});
        return kImageUnsupported;
    }

    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);

    float xTag = 0.0f;
    float yTag = 0.0f;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xTag);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yTag);
    double xResolution = plausibleResolution(xTag);
    double yResolution = plausibleResolution(yTag);
    std::uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit) == 1) {
        if (unit == RESUNIT_NONE) {
            // Only the aspect ratio is known: take the page as 4 inches wide.
            const double vertical = static_cast<double>(width / 4);
            xResolution = yResolution > 0.0 ? vertical * xResolution / yResolution : vertical;
            yResolution = vertical;
        } else if (unit == RESUNIT_CENTIMETER) {
            xResolution *= 2.54;
            yResolution *= 2.54;
        }
    }

    const int type = bitsPerSample == 1 ? kImageBinary : kImageGrey;
    ImageRecord page;
    if (ImageCreate(&page, static_cast<int>(height), static_cast<int>(width), type) != kImageOk) {
        file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
        return kImageNoMemory;
    }
    ImageSetXDpi(&page, dpiOrDefault(xResolution));
    ImageSetYDpi(&page, dpiOrDefault(yResolution));

    if (orientation != ORIENTATION_TOPLEFT && orientation != ORIENTATION_BOTLEFT)
        ImageMessage("LoadTiff", kImageMessageWarning, "Orientation non geree: %d", orientation);

    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerSample + 7) / 8;
    const auto scanline = static_cast<std::size_t>(std::max<tmsize_t>(TIFFScanlineSize(tif), 0));
    auto* buffer = static_cast<std::uint8_t*>(ImageAllocZeroed(std::max(scanline, rowBytes)));
    if (buffer == nullptr) {
        ImageRelease(&page);
        file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
        return kImageNoMemory;
    }
    for (std::uint32_t i = 0; i < height; ++i) {
        if (TIFFReadScanline(tif, buffer, i, 0) < 0 || file->m_bError) {
            ImageFreeBytes(buffer);
            ImageRelease(&page);
            return libraryFailure(file);
        }
        const int target = orientation == ORIENTATION_BOTLEFT ? static_cast<int>(height - 1 - i)
                                                              : static_cast<int>(i);
        std::uint8_t* row = ImageGetRow(&page, target);
        std::memcpy(row, buffer, rowBytes);
        clearPadding(row, static_cast<int>(width), bitsPerSample);
    }
    ImageFreeBytes(buffer);

    // Ours keep 1 = black for bits and 0 = black for grey levels.
    if (type == kImageBinary && hasPhotometric && photometric == PHOTOMETRIC_MINISBLACK)
        Invert(&page);
    if (type == kImageGrey && hasPhotometric && photometric == PHOTOMETRIC_MINISWHITE)
        Invert(&page);
    ImageMoveInto(record, &page);
    return kImageOk;
}

int writePage(TiffFile* file, const ImageRecord* record, int compression)
{
    TIFF* tif = file->m_pTiff;
    const int type = ImageGetType(record);
    if (type != kImageBinary && type != kImageGrey) {
        ImageMessage("CompressTIFF", kImageMessageError, "Ne gere pas ce type d'image");
        return kImageUnsupported;
    }
    const int width = ImageGetWidth(record);
    const int height = ImageGetHeight(record);
    const int bitCount = type == kImageBinary ? 1 : 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(compression));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<std::uint16_t>(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(1));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bitCount));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 static_cast<std::uint16_t>(type == kImageBinary ? PHOTOMETRIC_MINISWHITE
                                                                 : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(height));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char dateTime[20];
    FormatTiffDateTime(local, dateTime);
    TIFFSetField(tif, TIFFTAG_DATETIME, dateTime);
    TIFFSetField(tif, TIFFTAG_SOFTWARE, kTiffSoftwareName);
    const int xDpi = ImageGetXDpi(record);
    const int yDpi = ImageGetYDpi(record);
    if (xDpi != 0 && yDpi != 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(xDpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(yDpi));
    }
    if (file->m_bError)
        return libraryFailure(file);

    // libtiff may work on the row it is given; the record stays untouched.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitCount + 7) / 8;
    auto* buffer = static_cast<std::uint8_t*>(ImageAllocBytes(rowBytes));
    if (buffer == nullptr) {
        file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_WRITE, {file->m_strPath});
        return kImageNoMemory;
    }
    for (int i = 0; i < height; ++i) {
        std::memcpy(buffer, ImageGetRow(record, i), rowBytes);
        clearPadding(buffer, width, bitCount);
        if (TIFFWriteScanline(tif, buffer, static_cast<std::uint32_t>(i), 0) < 0 ||
            file->m_bError) {
            ImageFreeBytes(buffer);
            return libraryFailure(file);
        }
    }
    ImageFreeBytes(buffer);
    return kImageOk;
}

ImageList* readAll(TiffFile* file, const ThresholdPrompt* ask)
{
    ImageList* list = ImageListNew();
    if (list == nullptr) {
        file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
        return nullptr;
    }
    for (;;) {
        ImageRecord page;
        int status = LoadTiff(file, &page);
        if (status == kImageOk && ask != nullptr) {
            const int type = ImageGetType(&page);
            if (type == kImageGrey) {
                int threshold = ImageAutoThreshold(&page);
                if (*ask)
                    threshold = std::clamp((*ask)(threshold), 0, 255);
                status = ImageThreshold(&page, &page, threshold);
                if (status == kImageNoMemory)
                    file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
            } else if (type != kImageBinary) {
                status = kImageUnsupported;
            }
        }
        if (status == kImageOk && PutInShell(list, &page) != kImageOk) {
            file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
            status = kImageNoMemory;
        }
        if (status != kImageOk) {
            ImageRelease(&page);
            ImageListFree(list);
            return nullptr;
        }
        const int next = NextTIFFImage(file);
        if (next < 0) {
            ImageListFree(list);
            return nullptr;
        }
        if (next == 0)
            return list;
    }
}

} // namespace

TiffFile* TiffOpen(const char* path, int mode, ImageFailure* failure)
{
    const std::string name = path != nullptr ? path : "";
    auto* file = new (std::nothrow) TiffFile;
    if (file == nullptr) {
        *failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
        return nullptr;
    }
    file->m_nMode = mode;
    file->m_strPath = name;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr || path == nullptr) {
        TIFFOpenOptionsFree(options);
        delete file;
        *failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, file);
    beginOperation(file);
    file->m_pTiff = TIFFOpenExt(path, mode == kModeRead ? "r" : "w", options);
    TIFFOpenOptionsFree(options);
    if (file->m_pTiff == nullptr || file->m_bError) {
        *failure = MakeImageFailure(IDS_IMAGE_TIFF_UNREADABLE, {name, file->m_strError});
        if (file->m_pTiff != nullptr)
            TIFFClose(file->m_pTiff);
        delete file;
        return nullptr;
    }
    return file;
}

TiffFile* TiffOpenRead(const char* path)
{
    ImageFailure ignored;
    return TiffOpen(path, kModeRead, &ignored);
}

TiffFile* TiffOpenWrite(const char* path)
{
    ImageFailure ignored;
    return TiffOpen(path, kModeWrite, &ignored);
}

int TiffClose(TiffFile* file)
{
    if (file == nullptr)
        return kImageOk;
    beginOperation(file);
    // Writing what is still pending can fail; the handlers are the file's
    // own until it is gone.
    if (file->m_nMode == kModeWrite)
        TIFFFlush(file->m_pTiff);
    TIFFClose(file->m_pTiff);
    const bool failed = file->m_bError;
    delete file;
    return failed ? kImageTiffError : kImageOk;
}

int LoadTiff(TiffFile* file, ImageRecord* record)
{
    beginOperation(file);
    if (file->m_nMode != kModeRead)
        return kImageUnsupported;
    return readPage(file, record);
}

int NextTIFFImage(TiffFile* file)
{
    beginOperation(file);
    if (file->m_nMode != kModeRead) {
        ImageMessage("NextTIFFImage", kImageMessageError, "fichier TIFF pas en lecture");
        return kImageUnsupported;
    }
    if (TIFFLastDirectory(file->m_pTiff))
        return 0;
    const int read = TIFFReadDirectory(file->m_pTiff);
    if (file->m_bError)
        return libraryFailure(file);
    return read == 1 ? 1 : 0;
}

int TiffGetCompression(TiffFile* file, std::uint16_t* compression)
{
    beginOperation(file);
    *compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(file->m_pTiff, TIFFTAG_COMPRESSION, compression);
    return file->m_bError ? libraryFailure(file) : kImageOk;
}

int CompressTIFF(const ImageRecord* record, TiffFile* file, int compression)
{
    beginOperation(file);
    return writePage(file, record, compression);
}

int TiffWritePage(TiffFile* file, const ImageRecord* record, int compression)
{
    const int status = CompressTIFF(record, file, compression);
    if (status != kImageOk)
        return status;
    if (!TIFFWriteDirectory(file->m_pTiff) || file->m_bError)
        return libraryFailure(file);
    return kImageOk;
}

ImageList* TiffReadAll(TiffFile* file)
{
    return readAll(file, nullptr);
}

ImageList* TiffReadAllBinary(TiffFile* file, const ThresholdPrompt& ask)
{
    return readAll(file, &ask);
}

void FormatTiffDateTime(const std::tm& when, char (&text)[20])
{
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d",
                  std::clamp(when.tm_year + 1900, 0, 9999), std::clamp(when.tm_mon + 1, 1, 12),
                  std::clamp(when.tm_mday, 1, 31), std::clamp(when.tm_hour, 0, 23),
                  std::clamp(when.tm_min, 0, 59), std::clamp(when.tm_sec, 0, 60));
}
