#include "images/image_files.h"

#include "images/bmp_internal.h"
#include "images/image_strings.h"
#include "platform/replacement_file.h"
#include "images/tiff_internal.h"

#include <string>

namespace
{

constexpr int kModeRead = 0;
constexpr int kModeWrite = 1;

// Compression tag of a TIFF format code, 0 for a code that is not TIFF.
int tiffCompressionOf(int formatCode)
{
    switch (formatCode) {
    case kFormatTiffNone:
    case kFormatTiffNoneAlt:
        return kTiffNoCompression;
    case kFormatTiffGroup4:
    case kFormatTiffGroup4Alt:
        return kTiffGroup4;
    case kFormatTiffPackBits:
    case kFormatTiffPackBitsAlt:
        return kTiffPackBits;
    default:
        return 0;
    }
}

ImageList* loadTiff(const char* path, int* code, const ThresholdPrompt* ask)
{
    ImageFailure failure;
    TiffFile* file = TiffOpen(path, kModeRead, &failure);
    if (file == nullptr) {
        ShowImageFailure(failure);
        return nullptr;
    }
    std::uint16_t compression = 0;
    if (code != nullptr && TiffGetCompression(file, &compression) == kImageOk)
        *code = compression;
    ImageList* list = ask != nullptr ? TiffReadAllBinary(file, *ask) : TiffReadAll(file);
    failure = file->m_failure;
    TiffClose(file);
    if (list == nullptr)
        ShowImageFailure(failure);
    return list;
}

ImageList* loadFile(const char* path, int* code, const ThresholdPrompt* ask)
{
    *code = kBmpUncompressed;
    BmpReadResult bmp = BmpRead(path, code, ask != nullptr);
    if (bmp.m_pList != nullptr)
        return bmp.m_pList;
    if (bmp.m_bLooksLikeBmp) {
        // A file that starts with "BM" is no TIFF either: its own fault is
        // the one worth telling.
        ShowImageFailure(bmp.m_failure);
        return nullptr;
    }
    return loadTiff(path, code, ask);
}

int failWith(int status, const ImageFailure& failure)
{
    ShowImageFailure(failure);
    return status;
}

// Writes the records as the pages of a TIFF file in place of `path`.
int saveTiff(const char* path, const ImageRecord* const* records, int count, int compression,
             int openFailure)
{
    const std::string name = path;
    platform::CReplacementFile target(name);
    std::string error;
    if (!target.Create(&error))
        return failWith(openFailure, MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, error}));
    ImageFailure failure;
    TiffFile* file = TiffOpen(target.TempPath().c_str(), kModeWrite, &failure);
    if (file == nullptr) {
        const std::string reason = failure.m_args.size() > 1 ? failure.m_args[1] : "";
        return failWith(openFailure, MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, reason}));
    }
    for (int i = 0; i < count; ++i) {
        const int status = count == 1 ? CompressTIFF(records[i], file, compression)
                                      : TiffWritePage(file, records[i], compression);
        if (status == kImageOk)
            continue;
        const std::string libraryError = file->m_strError;
        TiffClose(file);
        if (status == kImageUnsupported)
            return failWith(status, MakeImageFailure(IDS_IMAGE_PAGE_NOT_WRITABLE,
                                                     {name, std::to_string(i + 1)}));
        if (status == kImageNoMemory)
            return failWith(status, MakeImageFailure(IDS_IMAGE_NO_MEMORY_WRITE, {name}));
        return failWith(status, MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, libraryError}));
    }
    if (TiffClose(file) != kImageOk)
        return failWith(kImageTiffError,
                        MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, "the TIFF library failed"}));
    if (!target.Commit(&error))
        return failWith(openFailure, MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, error}));
    return kImageOk;
}

} // namespace

ImageList* ImageLoadFile(const char* path, int* code)
{
    return loadFile(path, code, nullptr);
}

ImageList* ImageLoadFileBinary(const char* path, int* code, const ThresholdPrompt& ask)
{
    return loadFile(path, code, &ask);
}

ImageList* ImageLoadTiffBinary(const char* path, const ThresholdPrompt& ask)
{
    return loadTiff(path, nullptr, &ask);
}

int ImageSaveList(const char* path, const ImageList* list, int formatCode)
{
    if (path == nullptr)
        return kImageUnsupported;
    const std::string name = path;
    const int count = ImageListCount(list);
    if (count == 0)
        return failWith(kImageUnsupported, MakeImageFailure(IDS_IMAGE_NOTHING_TO_WRITE, {name}));
    if (formatCode == kFormatBmp) {
        const int status = BmpSave(path, list);
        if (status != kImageOk)
            ShowImageFailure(MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, "BMP"}));
        return status;
    }
    const int compression = tiffCompressionOf(formatCode);
    if (compression == 0)
        return failWith(kImageUnsupported, MakeImageFailure(IDS_IMAGE_UNKNOWN_FORMAT,
                                                            {name, std::to_string(formatCode)}));
    return saveTiff(path, list->m_ppItems, count, compression, kImageNoMemory);
}

int ImageSaveArray(const char* path, const ImageRecord* const* records, int count, int formatCode)
{
    if (path == nullptr || records == nullptr)
        return kImageUnsupported;
    ImageList* list = ImageListNew();
    if (list == nullptr)
        return failWith(kImageNoMemory, MakeImageFailure(IDS_IMAGE_NO_MEMORY_WRITE, {path}));
    for (int i = 0; i < count; ++i) {
        ImageRecord copy;
        int status = ImageCopy(&copy, records[i]);
        if (status == kImageOk && PutInShell(list, &copy) != kImageOk)
            status = kImageNoMemory;
        if (status != kImageOk) {
            ImageRelease(&copy);
            ImageListFree(list);
            return failWith(status,
                            MakeImageFailure(status == kImageNoMemory ? IDS_IMAGE_NO_MEMORY_WRITE
                                                                      : IDS_IMAGE_PAGE_NOT_WRITABLE,
                                             {path, std::to_string(i + 1)}));
        }
    }
    const int status = ImageSaveList(path, list, formatCode);
    ImageListFree(list);
    return status;
}

int ImageSaveTiff(const char* path, const ImageRecord* record, int formatCode)
{
    if (path == nullptr)
        return kImageUnsupported;
    const int compression = formatCode == kFormatTiffNoneAlt ? kTiffNoCompression : kTiffGroup4;
    return saveTiff(path, &record, 1, compression, kImageTiffError);
}
