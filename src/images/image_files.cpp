/*
 * Reads page files into image lists and writes records out as BMP or TIFF. Loading runs through
 * readFile, which picks the format from the start of the file, and readFileNoThrow, which turns
 * running out of memory into an ordinary failure. The ImageLoad functions then show the reason,
 * while the ImageRead functions hand it to the caller. Saving ends in BmpWrite or saveTiff;
 * saveTiff writes the pages to a temporary file that takes the target's place at Commit.
 */
#include "images/image_files.h"

#include "images/bmp_internal.h"
#include "images/image_strings.h"
#include "images/page_file_input.h"
#include "images/tiff_internal.h"
#include "platform/replacement_file.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace
{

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
    // kFormatBmp lands here too, so ImageSaveList has to deal with it before asking for a
    // compression.
    default:
        return 0;
    }
}

// The pages of the TIFF in `input`, an open regular file at its start.
ImageListPtr readTiff(platform::CInputFile& input, const std::string& name, int* code,
                      const ThresholdPrompt* ask, ImageFailure* failure)
{
    TiffFilePtr file = TiffOpenInput(input, name, failure);
    if (file == nullptr)
        return nullptr;
    // TIFF-only callers pass a null `code`, and the Compression tag is then not looked up.
    std::uint16_t compression = 0;
    if (code != nullptr && TiffGetCompression(file.get(), &compression) == kImageOk)
        *code = compression;
    ImageListPtr list =
        ask != nullptr ? TiffReadAllBinary(file.get(), *ask) : TiffReadAll(file.get());
    *failure = file->m_failure;
    // The failure had to be copied out first, because `file` and the failure it holds go away on
    // return.
    return list;
}

// The pages of the file at `path`, a BMP when it starts as one and `bmp` is
// set, a TIFF otherwise; null with the reason in `failure`.
ImageListPtr readFile(const std::string& name, int* code, const ThresholdPrompt* ask, bool bmp,
                      ImageFailure* failure)
{
    platform::CInputFile input;
    // The format is not known until the file is open, so a caller that accepts both formats opens
    // it under the larger limit.
    const std::uint64_t limit = bmp ? std::max(kBmpFileLimit, kTiffFileLimit) : kTiffFileLimit;
    if (!OpenPageFile(name, limit, &input, failure))
        return nullptr;
    // A file that starts with "BM" is no TIFF either: its own fault is the
    // one worth telling.
    if (bmp && StartsAsBmp(input))
        return BmpReadInput(input, name, code, ask != nullptr, failure);
    return readTiff(input, name, code, ask, failure);
}

// readFile, with the reason a file does not read in `failure`. Running out
// of memory on a file's account is one of those reasons, never the end of
// the program.
ImageListPtr readFileNoThrow(const char* path, int* code, const ThresholdPrompt* ask, bool bmp,
                             ImageFailure* failure)
{
    // A std::string must not be built from a null pointer, so a null path becomes an empty name
    // and takes the same way as others.
    const std::string name = path != nullptr ? path : "";
    // Only std::bad_alloc is caught; another exception would pass through to the caller.
    try {
        return readFile(name, code, ask, bmp, failure);
    } catch (const std::bad_alloc&) {
        *failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
        return nullptr;
    }
}

// readFileNoThrow, showing why a file does not read.
ImageListPtr loadFile(const char* path, int* code, const ThresholdPrompt* ask, bool bmp)
{
    ImageFailure failure;
    ImageListPtr list = readFileNoThrow(path, code, ask, bmp, &failure);
    if (list == nullptr)
        ShowImageFailure(failure);
    return list;
}

// Shows the failure and gives `status` back, so that an error exit is a single statement.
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
    // Pages go to the replacement file, and each error exit below returns before Commit has put it
    // in place of `path`.
    platform::CReplacementFile target(name);
    std::string error;
    // `openFailure` lets the callers report the same trouble by different codes: ImageSaveList
    // passes kImageNoMemory, ImageSaveTiff passes kImageTiffError.
    if (!target.Create(&error))
        return failWith(openFailure, MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, error}));
    ImageFailure failure;
    TiffFilePtr file = TiffOpen(target.TempPath().c_str(), kTiffModeWrite, &failure);
    if (file == nullptr) {
        // TiffOpen was given the temporary path. Only the second argument of its failure is taken
        // over as the reason, and the message names the caller's file instead.
        const std::string reason = failure.m_args.size() > 1 ? failure.m_args[1] : "";
        return failWith(openFailure, MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, reason}));
    }
    for (int i = 0; i < count; ++i) {
        // A lone page goes through CompressTIFF, several pages through TiffWritePage, in the order
        // of the array.
        const int status = count == 1 ? CompressTIFF(records[i], file.get(), compression)
                                      : TiffWritePage(file.get(), records[i], compression);
        if (status == kImageOk)
            continue;
        // The library's error text lives in `file`, so it is copied before TiffClose takes the
        // file over.
        const std::string libraryError = file->m_strError;
        TiffClose(std::move(file));
        // The message counts pages from 1: a refusal at i = 2 is told as page 3.
        if (status == kImageUnsupported)
            return failWith(status, MakeImageFailure(IDS_IMAGE_PAGE_NOT_WRITABLE,
                                                     {name, std::to_string(i + 1)}));
        if (status == kImageNoMemory)
            return failWith(status, MakeImageFailure(IDS_IMAGE_NO_MEMORY_WRITE, {name}));
        return failWith(status, MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, libraryError}));
    }
    // The close is checked as well, since buffered data may be written only then; a file that did
    // not close properly must not reach Commit.
    if (TiffClose(std::move(file)) != kImageOk)
        return failWith(kImageTiffError,
                        MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, "the TIFF library failed"}));
    if (!target.Commit(&error))
        return failWith(openFailure, MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, error}));
    return kImageOk;
}

} // namespace

ImageListPtr ImageLoadFile(const char* path, int* code)
{
    *code = kBmpUncompressed;
    return loadFile(path, code, nullptr, true);
}

ImageListPtr ImageLoadFileBinary(const char* path, int* code, const ThresholdPrompt& ask)
{
    *code = kBmpUncompressed;
    return loadFile(path, code, &ask, true);
}

ImageListPtr ImageLoadTiffBinary(const char* path, const ThresholdPrompt& ask)
{
    // With `bmp` false the file is not tested for a BMP start and goes straight to the TIFF
    // reader.
    return loadFile(path, nullptr, &ask, false);
}

ImageListPtr ImageReadFileBinary(const char* path, int* code, const ThresholdPrompt& ask,
                                 ImageFailure* failure)
{
    *code = kBmpUncompressed;
    return readFileNoThrow(path, code, &ask, true, failure);
}

ImageListPtr ImageReadTiffBinary(const char* path, const ThresholdPrompt& ask,
                                 ImageFailure* failure)
{
    return readFileNoThrow(path, nullptr, &ask, false, failure);
}

int ImageSaveList(const char* path, const ImageList* list, int formatCode)
{
    if (path == nullptr)
        return kImageUnsupported;
    const std::string name = path;
    const int count = ImageListCount(list);
    if (count == 0)
        return failWith(kImageUnsupported, MakeImageFailure(IDS_IMAGE_NOTHING_TO_WRITE, {name}));
    // BMP takes only its own writer's status and reason; the TIFF path below would see it as an
    // unknown code.
    if (formatCode == kFormatBmp) {
        std::string reason;
        const int status = BmpWrite(path, list, &reason);
        if (status != kImageOk)
            ShowImageFailure(MakeImageFailure(IDS_IMAGE_NOT_WRITTEN, {name, reason}));
        return status;
    }
    const int compression = tiffCompressionOf(formatCode);
    if (compression == 0)
        return failWith(kImageUnsupported, MakeImageFailure(IDS_IMAGE_UNKNOWN_FORMAT,
                                                            {name, std::to_string(formatCode)}));
    // The list keeps its records; saveTiff only reads `count` pointers from its item array.
    return saveTiff(path, list->m_ppItems.get(), count, compression, kImageNoMemory);
}

int ImageSaveArray(const char* path, const ImageRecord* const* records, int count, int formatCode)
{
    if (path == nullptr || records == nullptr)
        return kImageUnsupported;
    const ImageListPtr list = ImageListNew();
    if (list == nullptr)
        return failWith(kImageNoMemory, MakeImageFailure(IDS_IMAGE_NO_MEMORY_WRITE, {path}));
    // All copies are made before anything is written, so a record that cannot be copied leaves the
    // target file untouched.
    for (int i = 0; i < count; ++i) {
        ImageRecord copy;
        int status = ImageCopy(&copy, records[i]);
        // A copy that cannot be put in the list is reported as lack of memory, whatever code
        // PutInShell gave.
        if (status == kImageOk && PutInShell(list.get(), &copy) != kImageOk)
            status = kImageNoMemory;
        if (status != kImageOk) {
            return failWith(status,
                            MakeImageFailure(status == kImageNoMemory ? IDS_IMAGE_NO_MEMORY_WRITE
                                                                      : IDS_IMAGE_PAGE_NOT_WRITABLE,
                                             {path, std::to_string(i + 1)}));
        }
    }
    return ImageSaveList(path, list.get(), formatCode);
}

int ImageSaveTiff(const char* path, const ImageRecord* record, int formatCode)
{
    if (path == nullptr)
        return kImageUnsupported;
    // The code is not checked against the format table: 40 gives an uncompressed file, while 1 or
    // 32773 gives Group 4 like the rest.
    const int compression = formatCode == kFormatTiffNoneAlt ? kTiffNoCompression : kTiffGroup4;
    // The address of the parameter serves as an array of one record.
    return saveTiff(path, &record, 1, compression, kImageTiffError);
}
