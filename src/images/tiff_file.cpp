#include "images/tiff_file.h"

#include "images/image_memory.h"
#include "images/image_message.h"
#include "images/image_strings.h"
#include "images/page_file_input.h"
#include "images/pixel_ops.h"
#include "images/row_padding.h"
#include "images/tiff_internal.h"
#include "platform/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <tiffio.h>

namespace
{

// What readPage gives when the user cancelled the read of a list.
constexpr int kReadCancelled = -6;

// The most libtiff may allocate at once for one file. Its own buffers hold a
// strip or a row at a time, far below this; a file whose tags ask for more
// is damaged or hostile.
constexpr tmsize_t kTiffLibraryAllocLimit = tmsize_t{256} << 20;

// Resolutions outside 1 .. 10,000 dpi are taken as none at all: no scanner
// reaches 10,000 dpi, and even the largest page, 32,767 pixels a side, is
// more than three inches long there.
constexpr double kMaxPlausibleDpi = 10000.0;
// The resolution of a page that has no plausible one.
constexpr int kDefaultDpi = 200;

std::string formatMessage(const char* format, std::va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

// libtiff calls the handlers from C code, which no exception may cross.
int onError(TIFF*, void* userData, const char* module, const char* format, std::va_list args)
{
    auto* file = static_cast<TiffFile*>(userData);
    const bool first = !file->m_bError;
    file->m_bError = true;
    try {
        const std::string text = formatMessage(format, args);
        ImageMessage(module, kImageMessageError, "%s", text.c_str());
        if (first)
            file->m_strError = text;
    } catch (const std::bad_alloc&) {
        // The error stands without its text.
    }
    return 1; // handled: libtiff's process-wide handlers stay silent
}

int onWarning(TIFF*, void*, const char* module, const char* format, std::va_list args)
{
    try {
        const std::string text = formatMessage(format, args);
        ImageMessage(module, kImageMessageWarning, "%s", text.c_str());
    } catch (const std::bad_alloc&) {
        // A warning changes nothing; losing its text loses nothing.
    }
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
    return std::to_string(TIFFCurrentDirectory(file->m_pTiff.get()) + 1);
}

// A resolution tag as read: 0 when absent, not a number or not positive.
double resolutionTag(TIFF* tif, ttag_t tag)
{
    float value = 0.0f;
    TIFFGetField(tif, tag, &value);
    return std::isfinite(value) && value > 0.0f ? value : 0.0;
}

int dpiOrDefault(double dpi)
{
    return dpi >= 1.0 && dpi <= kMaxPlausibleDpi ? static_cast<int>(dpi) : kDefaultDpi;
}

// The tags of the current page that decide what it becomes.
struct PageTags {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    bool hasPhotometric = false;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
};

PageTags readTags(TIFF* tif)
{
    PageTags tags;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tags.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &tags.height);
    tags.hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &tags.photometric) == 1;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &tags.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &tags.samplesPerPixel);
    return tags;
}

// Memory the record of a page takes: the record, the header and palette of
// its dib and its rows. Sides beyond the largest page count as the largest,
// since such a page is refused when it is reached.
std::uint64_t pageMemory(const PageTags& tags)
{
    return TiffPageMemory(tags.width, tags.height, tags.bitsPerSample == 1 ? 1 : 8);
}

// Moves the progress bar over the rows of every page of a read, and tells
// whether the user lets the read go on. The bar moves, and the user
// interface runs, only when another thousandth of the rows is read.
class RowProgress
{
public:
    explicit RowProgress(std::uint64_t rows) : m_nRows(std::max<std::uint64_t>(rows, 1)) {}
    // One more row read; false once the user has cancelled.
    bool Step()
    {
        ++m_nDone;
        const int permille =
            static_cast<int>(std::min<std::uint64_t>(m_nDone * 1000 / m_nRows, 1000));
        if (permille == m_nShown)
            return true;
        m_nShown = permille;
        return ProgressSetPos(permille) != 0;
    }

private:
    std::uint64_t m_nRows;
    std::uint64_t m_nDone = 0;
    int m_nShown = 0;
};

int readPage(TiffFile* file, ImageRecord* record, RowProgress* progress)
{
    TIFF* tif = file->m_pTiff.get();
    const PageTags tags = readTags(tif);
    if (file->m_bError)
        return libraryFailure(file);
    const std::uint32_t width = tags.width;
    const std::uint32_t height = tags.height;
    const std::uint16_t bitsPerSample = tags.bitsPerSample;

    // Only pages whose samples are grey levels: a palette or colour page
    // read as grey would be a different picture.
    const bool greyLevels = !tags.hasPhotometric || tags.photometric == PHOTOMETRIC_MINISWHITE ||
                            tags.photometric == PHOTOMETRIC_MINISBLACK;
    if ((bitsPerSample != 1 && bitsPerSample != 8) || tags.samplesPerPixel != 1 || !greyLevels) {
        ImageMessage("LoadTIFF", kImageMessageError,
                     "Image N&B et 256 niveaux de gris seulement\n");
        file->m_failure =
            MakeImageFailure(IDS_IMAGE_PAGE_KIND,
                             {pageNumber(file), file->m_strPath,
                              std::to_string(tags.samplesPerPixel), std::to_string(bitsPerSample),
                              tags.hasPhotometric ? std::to_string(tags.photometric) : "-"});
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

    double xResolution = resolutionTag(tif, TIFFTAG_XRESOLUTION);
    double yResolution = resolutionTag(tif, TIFFTAG_YRESOLUTION);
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
    const ImageBlock<std::uint8_t> buffer =
        ImageAllocBlock<std::uint8_t>(std::max(scanline, rowBytes), true);
    if (buffer == nullptr) {
        file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
        return kImageNoMemory;
    }
    for (std::uint32_t i = 0; i < height; ++i) {
        if (TIFFReadScanline(tif, buffer.get(), i, 0) < 0 || file->m_bError)
            return libraryFailure(file);
        const int target = orientation == ORIENTATION_BOTLEFT ? static_cast<int>(height - 1 - i)
                                                              : static_cast<int>(i);
        std::uint8_t* row = ImageGetRow(&page, target);
        std::memcpy(row, buffer.get(), rowBytes);
        ClearRowPadding(row, static_cast<int>(width), bitsPerSample, rowBytes);
        if (progress != nullptr && !progress->Step())
            return kReadCancelled;
    }

    // Ours keep 1 = black for bits and 0 = black for grey levels.
    if (type == kImageBinary && tags.hasPhotometric && tags.photometric == PHOTOMETRIC_MINISBLACK)
        Invert(&page);
    if (type == kImageGrey && tags.hasPhotometric && tags.photometric == PHOTOMETRIC_MINISWHITE)
        Invert(&page);
    ImageMoveInto(record, &page);
    return kImageOk;
}

int writePage(TiffFile* file, const ImageRecord* record, int compression)
{
    TIFF* tif = file->m_pTiff.get();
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
    const ImageBlock<std::uint8_t> buffer = ImageAllocBlock<std::uint8_t>(rowBytes);
    if (buffer == nullptr) {
        file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_WRITE, {file->m_strPath});
        return kImageNoMemory;
    }
    for (int i = 0; i < height; ++i) {
        std::memcpy(buffer.get(), ImageGetRow(record, i), rowBytes);
        ClearRowPadding(buffer.get(), width, bitCount, rowBytes);
        if (TIFFWriteScanline(tif, buffer.get(), static_cast<std::uint32_t>(i), 0) < 0 ||
            file->m_bError)
            return libraryFailure(file);
    }
    return kImageOk;
}

// What the pages from the current one on hold, from their tags alone.
struct PagesAhead {
    std::uint64_t rows = 0;
};

// Walks the directories from the current page on and back, adding up the
// memory their pages would take. -5; -1 with the budget's message as soon as
// the sum passes kTiffPageMemoryBudget, -4 with its own once the pages pass
// kTiffPageLimit; the current page stays current.
int measurePages(TiffFile* file, PagesAhead* ahead)
{
    TIFF* tif = file->m_pTiff.get();
    const tdir_t start = TIFFCurrentDirectory(tif);
    std::uint64_t memory = 0;
    int pages = 0;
    for (;;) {
        const PageTags tags = readTags(tif);
        if (file->m_bError)
            return libraryFailure(file);
        memory += pageMemory(tags);
        ahead->rows += std::min<std::uint32_t>(tags.height, kImageMaxSide);
        ++pages;
        if (pages > kTiffPageLimit) {
            file->m_failure = MakeImageFailure(IDS_IMAGE_TOO_MANY_PAGES,
                                               {file->m_strPath, std::to_string(kTiffPageLimit)});
            return kImageUnsupported;
        }
        if (memory > kTiffPageMemoryBudget) {
            file->m_failure =
                MakeImageFailure(IDS_IMAGE_PAGES_TOO_LARGE,
                                 {file->m_strPath, std::to_string(kTiffPageMemoryBudget >> 20)},
                                 "the first " + std::to_string(pages) + " pages alone need " +
                                     std::to_string(memory) + " bytes");
            return kImageNoMemory;
        }
        // A directory that does not read without an error ends the pages, as
        // it ends them for NextTIFFImage.
        if (TIFFLastDirectory(tif) || TIFFReadDirectory(tif) != 1 || file->m_bError)
            break;
    }
    if (file->m_bError)
        return libraryFailure(file);
    if (TIFFSetDirectory(tif, start) != 1 || file->m_bError)
        return libraryFailure(file);
    return kImageOk;
}

ImageListPtr readPages(TiffFile* file, const ThresholdPrompt* ask)
{
    if (file->m_nMode != kTiffModeRead)
        return nullptr;
    PagesAhead ahead;
    if (measurePages(file, &ahead) != kImageOk)
        return nullptr;
    ImageListPtr list = ImageListNew();
    if (list == nullptr) {
        file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
        return nullptr;
    }
    CProgressScope display(IDS_PROGRESS_READING_PAGES, true);
    ProgressSetRange(0, 1000);
    RowProgress progress(ahead.rows);
    for (int number = 1;; ++number) {
        ImageRecord page;
        beginOperation(file);
        int status = readPage(file, &page, &progress);
        if (status == kImageOk && ask != nullptr) {
            const int type = ImageGetType(&page);
            if (type == kImageGrey) {
                int threshold = ImageAutoThreshold(&page);
                if (*ask)
                    threshold = std::clamp((*ask)(number, threshold), 0, 255);
                status = ImageThreshold(&page, &page, threshold);
                if (status == kImageNoMemory)
                    file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
            } else if (type != kImageBinary) {
                status = kImageUnsupported;
            }
        }
        if (status == kImageOk && PutInShell(list.get(), &page) != kImageOk) {
            file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
            status = kImageNoMemory;
        }
        if (status != kImageOk)
            return nullptr;
        const int next = NextTIFFImage(file);
        if (next < 0)
            return nullptr;
        if (next == 0)
            return list;
    }
}

// The pages from the current one on; running out of memory on the file's
// account, wherever it happens, is the read's own failure.
ImageListPtr readAll(TiffFile* file, const ThresholdPrompt* ask)
{
    beginOperation(file);
    try {
        return readPages(file, ask);
    } catch (const std::bad_alloc&) {
        file->m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {file->m_strPath});
        return nullptr;
    }
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// A new file record whose handlers are bound to it, opened by `open`
// (which gets the options that carry them), or null with the reason.
template <class Open>
TiffFilePtr openWith(const std::string& name, int mode, ImageFailure* failure, Open open)
{
    TiffFilePtr file(ImageMakeObject<TiffFile>().release());
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (file == nullptr || options == nullptr) {
        *failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
        return nullptr;
    }
    file->m_nMode = mode;
    file->m_strPath = name;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, file.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, file.get());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kTiffLibraryAllocLimit);
    beginOperation(file.get());
    file->m_pTiff.reset(open(options.get()));
    if (file->m_pTiff == nullptr || file->m_bError) {
        *failure = MakeImageFailure(IDS_IMAGE_TIFF_UNREADABLE, {name, file->m_strError});
        return nullptr;
    }
    return file;
}

} // namespace

void TiffHandleCloser::operator()(tiff* handle) const noexcept
{
    TIFFClose(handle);
}

void TiffFileDeleter::operator()(TiffFile* file) const noexcept
{
    ImageObjectDeleter<TiffFile>()(file);
}

TiffFilePtr TiffOpenInput(platform::CInputFile& input, const std::string& name,
                          ImageFailure* failure)
{
    return openWith(name, kTiffModeRead, failure, [&](TIFFOpenOptions* options) {
        TIFF* tif = TIFFFdOpenExt(input.Descriptor(), name.c_str(), "r", options);
        // libtiff closes the descriptor with the file from now on; a file
        // that did not open leaves it to `input`.
        if (tif != nullptr)
            input.Release();
        return tif;
    });
}

TiffFilePtr TiffOpen(const char* path, int mode, ImageFailure* failure)
{
    const std::string name = path != nullptr ? path : "";
    if (path == nullptr) {
        *failure = MakeImageFailure(IDS_IMAGE_CANNOT_OPEN, {name});
        return nullptr;
    }
    if (mode == kTiffModeWrite)
        return openWith(name, mode, failure,
                        [&](TIFFOpenOptions* options) { return TIFFOpenExt(path, "w", options); });
    platform::CInputFile input;
    if (!OpenPageFile(name, kTiffFileLimit, &input, failure))
        return nullptr;
    return TiffOpenInput(input, name, failure);
}

TiffFilePtr TiffOpenRead(const char* path)
{
    try {
        ImageFailure ignored;
        return TiffOpen(path, kTiffModeRead, &ignored);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TiffFilePtr TiffOpenWrite(const char* path)
{
    ImageFailure ignored;
    return TiffOpen(path, kTiffModeWrite, &ignored);
}

int TiffClose(TiffFilePtr file)
{
    if (file == nullptr)
        return kImageOk;
    beginOperation(file.get());
    // Writing what is still pending can fail; the handlers are the file's
    // own until it is gone.
    if (file->m_nMode == kTiffModeWrite)
        TIFFFlush(file->m_pTiff.get());
    file->m_pTiff.reset();
    return file->m_bError ? kImageTiffError : kImageOk;
}

int LoadTiff(TiffFile* file, ImageRecord* record)
{
    beginOperation(file);
    if (file->m_nMode != kTiffModeRead)
        return kImageUnsupported;
    return readPage(file, record, nullptr);
}

int NextTIFFImage(TiffFile* file)
{
    beginOperation(file);
    if (file->m_nMode != kTiffModeRead) {
        ImageMessage("NextTIFFImage", kImageMessageError, "fichier TIFF pas en lecture");
        return kImageUnsupported;
    }
    TIFF* tif = file->m_pTiff.get();
    if (TIFFLastDirectory(tif))
        return 0;
    const int read = TIFFReadDirectory(tif);
    if (file->m_bError)
        return libraryFailure(file);
    return read == 1 ? 1 : 0;
}

int TiffGetCompression(TiffFile* file, std::uint16_t* compression)
{
    beginOperation(file);
    *compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(file->m_pTiff.get(), TIFFTAG_COMPRESSION, compression);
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
    if (!TIFFWriteDirectory(file->m_pTiff.get()) || file->m_bError)
        return libraryFailure(file);
    return kImageOk;
}

std::uint64_t TiffPageMemory(std::int64_t width, std::int64_t height, int bitCount)
{
    width = std::clamp<std::int64_t>(width, 0, kImageMaxSide);
    height = std::clamp<std::int64_t>(height, 0, kImageMaxSide);
    const std::uint64_t paletteBytes = 4u << bitCount;
    return sizeof(ImageRecord) + kBitmapInfoHeaderSize + paletteBytes +
           static_cast<std::uint64_t>(DibStride(width, bitCount) * height);
}

ImageListPtr TiffReadAll(TiffFile* file)
{
    return readAll(file, nullptr);
}

ImageListPtr TiffReadAllBinary(TiffFile* file, const ThresholdPrompt& ask)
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
