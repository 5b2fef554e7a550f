/*
 * Reads an uncompressed BMP file into a one-page image list and writes the first page of a list
 * back as a BMP. A read takes the whole file into memory, then decodeBmp checks file size,
 * headers, format and row extent in that order before DecodeDib builds the record, so later steps
 * can slice the bytes without checking again. A refusal is a null list with its reason in the
 * ImageFailure; BmpLoad opens the file by path and drops that reason. A write goes to a temporary
 * file that takes the target's place only on commit.
 */
#include "images/bmp_file.h"

#include "images/bmp_internal.h"
#include "images/dib_decode.h"
#include "images/image_strings.h"
#include "images/page_file_input.h"
#include "images/pixel_ops.h"
#include "platform/replacement_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A unique_ptr does not call its deleter for a null pointer, so fclose never gets the null of a
// failed fopen.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string text(std::int64_t value)
{
    return std::to_string(value);
}

// The page of the BMP file whose bytes are `data`, or null with the reason.
ImageListPtr decodeBmp(std::span<const std::uint8_t> data, const std::string& name, int* code,
                       bool convert, ImageFailure* failure)
{
    *code = kBmpUncompressed;
    const std::uint64_t length = data.size();

    // The length test comes first so that the size field at offset 2 is read only when the file
    // header is complete.
    if (length < kBmpFileHeaderSize || ReadLe32(data.data() + 2) != length) {
        // A file shorter than 6 bytes has no whole size field and is reported with a stated size
        // of 0.
        const std::uint64_t stated = length >= 6 ? ReadLe32(data.data() + 2) : 0;
        *failure =
            MakeImageFailure(IDS_BMP_SIZE_MISMATCH, {name, text(static_cast<std::int64_t>(stated)),
                                                     text(static_cast<std::int64_t>(length))});
        return nullptr;
    }
    const std::uint64_t rowsOffset = ReadLe32(data.data() + 10);
    // When the file ends before the info header's size field, infoSize is 0 and fails the test
    // below.
    const std::uint64_t infoSize =
        length >= kBmpFileHeaderSize + 4 ? ReadLe32(data.data() + kBmpFileHeaderSize) : 0;
    // Past this test the info header lies inside the data and at least one byte follows
    // rowsOffset. The rows also start no earlier than the palette, so the unsigned differences
    // further down cannot wrap. With a 40-byte info header the smallest offset accepted is 14 + 40
    // = 54.
    if (infoSize < kBitmapInfoHeaderSize || kBmpFileHeaderSize + infoSize > length ||
        rowsOffset < kBmpFileHeaderSize + infoSize || rowsOffset >= length) {
        *failure = MakeImageFailure(IDS_BMP_HEADERS_OUTSIDE, {name});
        return nullptr;
    }
    const BitmapInfoHeader header = DecodeInfoHeader(data.data() + kBmpFileHeaderSize);
    if (header.biCompression != 0) {
        *code = kBmpCompressed;
        *failure = MakeImageFailure(IDS_BMP_COMPRESSED, {name});
        return nullptr;
    }
    const int bitCount = header.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) {
        *failure = MakeImageFailure(IDS_BMP_BIT_COUNT, {name, text(bitCount)});
        return nullptr;
    }
    const std::int64_t width = header.biWidth;
    // Negated in 64 bits, because the lowest 32-bit height, -2147483648, has no positive 32-bit
    // counterpart.
    const std::int64_t height =
        header.biHeight < 0 ? -std::int64_t{header.biHeight} : std::int64_t{header.biHeight};
    if (width < 1 || height < 1) {
        *failure = MakeImageFailure(IDS_BMP_BAD_SIZE, {name, text(width), text(height)});
        return nullptr;
    }
    if (width > kImageMaxSide || height > kImageMaxSide) {
        *failure =
            MakeImageFailure(IDS_IMAGE_PAGE_TOO_LARGE, {"1", name, text(width), text(height)});
        return nullptr;
    }
    // Both sides are limited by now, and the product is formed in 64 bits. Ten 24-bit pixels take
    // (240 + 31) / 32 x 4 = 32 bytes per row, so a height of 5 needs 160 bytes.
    const std::int64_t rowBytes = DibStride(width, bitCount) * height;
    const std::int64_t available = static_cast<std::int64_t>(length - rowsOffset);
    if (rowBytes > available) {
        *failure = MakeImageFailure(
            IDS_BMP_ROWS_OUTSIDE,
            {name, text(rowBytes), text(static_cast<std::int64_t>(rowsOffset)), text(available)});
        return nullptr;
    }
    // The palette lies between the info header and the rows; entries beyond
    // what the bit count can address, or beyond that gap, are never used.
    const std::uint64_t paletteStart = kBmpFileHeaderSize + infoSize;
    std::uint64_t entries =
        bitCount <= 8 ? (header.biClrUsed != 0 ? header.biClrUsed : 1u << bitCount) : 0;
    // An 8-bit file with biClrUsed 0 asks for 256 entries, but if its rows start at 118 behind a
    // 40-byte info header, only (118 - 54) / 4 = 16 are taken. The subspan below depends on this
    // limit to stay inside the data.
    entries = std::min<std::uint64_t>(entries, (rowsOffset - paletteStart) / 4);
    const std::span<const std::uint8_t> palette = data.subspan(paletteStart, 4 * entries);
    const std::span<const std::uint8_t> rows = data.subspan(rowsOffset);

    ImageRecord record;
    // The bit count, the size and the row bytes were checked above, so a failure that still occurs
    // here is reported as lack of memory.
    if (DecodeDib(header, palette, rows, &record) != kImageOk) {
        *failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
        return nullptr;
    }
    // DecodeDib leaves the resolution at its default, so it is set from the header here, with a
    // negative value taken as 0.
    ImageSetXPelsPerMeter(&record, std::max(header.biXPelsPerMeter, 0));
    ImageSetYPelsPerMeter(&record, std::max(header.biYPelsPerMeter, 0));

    if (convert) {
        const int type = ImageGetType(&record);
        int status = kImageOk;
        // Grey pages are thresholded in place and 1-bit pages pass unchanged. Pages of 4 or 24
        // bits are refused, and the status decides below which of the two reasons is given.
        if (type == kImageGrey)
            status = ImageThreshold(&record, &record, ImageAutoThreshold(&record));
        else if (type != kImageBinary)
            status = kImageUnsupported;
        if (status != kImageOk) {
            *failure = status == kImageUnsupported
                           ? MakeImageFailure(IDS_BMP_NOT_BINARY, {name, text(bitCount)})
                           : MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
            return nullptr;
        }
    }

    ImageListPtr list = ImageListNew();
    if (list == nullptr || PutInShell(list.get(), &record) != kImageOk) {
        *failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
        return nullptr;
    }
    return list;
}

} // namespace

bool StartsAsBmp(const platform::CInputFile& file)
{
    // pread takes its own offset and leaves the file position alone, so a later read still begins
    // at the start. A file of fewer than two bytes returns a short count and is no BMP.
    char magic[2] = {};
    return ::pread(file.Descriptor(), magic, sizeof magic, 0) == 2 && magic[0] == 'B' &&
           magic[1] == 'M';
}

ImageListPtr BmpReadInput(platform::CInputFile& file, const std::string& name, int* code,
                          bool convert, ImageFailure* failure)
{
    // Tested before ReadAll, so that an oversized file is refused without being loaded.
    if (file.Size() > kBmpFileLimit) {
        *failure = PageFileTooLarge(name, kBmpFileLimit);
        return nullptr;
    }
    // decodeBmp works on a view of these bytes, so they have to stay alive until it returns.
    platform::CFileBytes bytes;
    const platform::InputFileError error = file.ReadAll(bytes);
    if (error != platform::InputFileError::None) {
        *failure = PageFileError(name, kBmpFileLimit, error);
        return nullptr;
    }
    return decodeBmp(bytes, name, code, convert, failure);
}

ImageListPtr BmpLoad(const char* path, int* code, bool convert)
{
    if (path == nullptr)
        return nullptr;
    // An allocation that throws during the read ends as a null list and does not reach the caller.
    // When the file cannot be opened or lacks the "BM" mark, `code` is left as the caller set it.
    try {
        platform::CInputFile file;
        ImageFailure failure;
        if (!OpenPageFile(path, kBmpFileLimit, &file, &failure) || !StartsAsBmp(file))
            return nullptr;
        return BmpReadInput(file, path, code, convert, &failure);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int BmpWrite(const char* path, const ImageList* list, std::string* reason)
{
    constexpr int kNotWritten = -2;
    const ImageRecord* record = ImageListGet(list, 0);
    const BitmapInfoHeader* info = ImageGetBitmapInfo(record);
    if (path == nullptr || info == nullptr) {
        *reason = "there is no page to write";
        return kNotWritten;
    }

    const int bitCount = info->biBitCount;
    // The palette is written at full length for the bit count: 8 bytes for 1 bit, 1024 for 8 bits,
    // none for 24. The rows of an 8-bit page therefore start at 14 + 40 + 1024 = 1078.
    const std::uint32_t paletteBytes = bitCount <= 8 ? 4u << bitCount : 0u;
    const std::uint64_t pixelBytes =
        static_cast<std::uint64_t>(DibStride(info->biWidth, bitCount)) * info->biHeight;
    const std::uint32_t rowsOffset = kBmpFileHeaderSize + kBitmapInfoHeaderSize + paletteBytes;
    const std::uint64_t fileSize = rowsOffset + pixelBytes;

    // Zeroed at the start, which leaves the two reserved words at offset 6 as 0.
    std::uint8_t head[kBmpFileHeaderSize + kBitmapInfoHeaderSize] = {};
    head[0] = 'B';
    head[1] = 'M';
    WriteLe32(head + 2, static_cast<std::uint32_t>(fileSize));
    WriteLe32(head + 10, rowsOffset);
    EncodeInfoHeader(*info, head + kBmpFileHeaderSize);

    platform::CReplacementFile target(path);
    if (!target.Create(reason))
        return kNotWritten;
    {
        // The stream lives in its own scope so that it is closed before Commit puts the temporary
        // file in place.
        FilePtr file(std::fopen(target.TempPath().c_str(), "wb"));
        if (!file) {
            *reason = std::strerror(errno);
            return kNotWritten;
        }
        const bool written =
            std::fwrite(head, 1, sizeof head, file.get()) == sizeof head &&
            std::fwrite(ImageGetPalette(record), 1, paletteBytes, file.get()) == paletteBytes &&
            std::fwrite(ImageGetBits(record), 1, pixelBytes, file.get()) == pixelBytes;
        // fclose writes out what is still buffered, so its failure counts as a failed write.
        // release() gives up ownership first, which prevents a second close; after a failed fwrite
        // the stream is still owned and is closed on leaving the scope.
        if (!written || std::fclose(file.release()) != 0) {
            *reason = std::strerror(errno);
            return kNotWritten;
        }
    }
    return target.Commit(reason) ? kImageOk : kNotWritten;
}

int BmpSave(const char* path, const ImageList* list)
{
    std::string ignored;
    return BmpWrite(path, list, &ignored);
}
