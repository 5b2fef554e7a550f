#include "images/bmp_file.h"

#include "images/bmp_internal.h"
#include "images/dib_decode.h"
#include "images/image_memory.h"
#include "images/image_strings.h"
#include "images/pixel_ops.h"
#include "platform/replacement_file.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

struct FileBytes {
    std::uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
    ~FileBytes() { ImageFreeBytes(m_pData); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The whole file when it starts as a BMP does ("BM"); `looksLikeBmp` tells
// whether it did. False when it cannot be opened or read in full.
bool readBmpFile(const char* path, FileBytes* bytes, bool* looksLikeBmp)
{
    *looksLikeBmp = false;
    FilePtr file(std::fopen(path, "rb"));
    if (!file)
        return false;
    char magic[2] = {};
    if (std::fread(magic, 1, 2, file.get()) != 2 || magic[0] != 'B' || magic[1] != 'M')
        return true;
    *looksLikeBmp = true;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(file.get());
    // No BMP can be longer than its 32-bit size field allows.
    if (length < 0 || static_cast<std::uint64_t>(length) > 0xFFFFFFFFu ||
        std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    bytes->m_nSize = static_cast<std::size_t>(length);
    bytes->m_pData = static_cast<std::uint8_t*>(ImageAllocBytes(bytes->m_nSize));
    if (bytes->m_pData == nullptr)
        return false;
    return std::fread(bytes->m_pData, 1, bytes->m_nSize, file.get()) == bytes->m_nSize;
}

std::string text(std::int64_t value)
{
    return std::to_string(value);
}

} // namespace

BmpReadResult BmpRead(const char* path, int* code, bool convert)
{
    BmpReadResult result;
    FileBytes file;
    if (path == nullptr)
        return result;
    const std::string name = path;
    const bool read = readBmpFile(path, &file, &result.m_bLooksLikeBmp);
    if (!result.m_bLooksLikeBmp)
        return result;
    if (!read) {
        result.m_failure = MakeImageFailure(IDS_BMP_UNREADABLE, {name});
        return result;
    }
    *code = kBmpUncompressed;
    const std::uint8_t* data = file.m_pData;
    const std::uint64_t length = file.m_nSize;

    if (length < kBmpFileHeaderSize || ReadLe32(data + 2) != length) {
        const std::uint64_t stated = length >= 6 ? ReadLe32(data + 2) : 0;
        result.m_failure =
            MakeImageFailure(IDS_BMP_SIZE_MISMATCH, {name, text(static_cast<std::int64_t>(stated)),
                                                     text(static_cast<std::int64_t>(length))});
        return result;
    }
    const std::uint64_t rowsOffset = ReadLe32(data + 10);
    const std::uint64_t infoSize =
        length >= kBmpFileHeaderSize + 4 ? ReadLe32(data + kBmpFileHeaderSize) : 0;
    if (infoSize < kBitmapInfoHeaderSize || kBmpFileHeaderSize + infoSize > length ||
        rowsOffset < kBmpFileHeaderSize + infoSize || rowsOffset >= length) {
        result.m_failure = MakeImageFailure(IDS_BMP_HEADERS_OUTSIDE, {name});
        return result;
    }
    const BitmapInfoHeader header = DecodeInfoHeader(data + kBmpFileHeaderSize);
    if (header.biCompression != 0) {
        *code = kBmpCompressed;
        result.m_failure = MakeImageFailure(IDS_BMP_COMPRESSED, {name});
        return result;
    }
    const int bitCount = header.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) {
        result.m_failure = MakeImageFailure(IDS_BMP_BIT_COUNT, {name, text(bitCount)});
        return result;
    }
    const std::int64_t width = header.biWidth;
    const std::int64_t height =
        header.biHeight < 0 ? -std::int64_t{header.biHeight} : std::int64_t{header.biHeight};
    if (width < 1 || height < 1) {
        result.m_failure = MakeImageFailure(IDS_BMP_BAD_SIZE, {name, text(width), text(height)});
        return result;
    }
    if (width > kImageMaxSide || height > kImageMaxSide) {
        result.m_failure =
            MakeImageFailure(IDS_IMAGE_PAGE_TOO_LARGE, {"1", name, text(width), text(height)});
        return result;
    }
    const std::int64_t rowBytes = DibStride(width, bitCount) * height;
    const std::int64_t available = static_cast<std::int64_t>(length - rowsOffset);
    if (rowBytes > available) {
        result.m_failure = MakeImageFailure(
            IDS_BMP_ROWS_OUTSIDE,
            {name, text(rowBytes), text(static_cast<std::int64_t>(rowsOffset)), text(available)});
        return result;
    }
    // The palette lies between the info header and the rows; entries beyond
    // what the bit count can address, or beyond that gap, are never used.
    const std::uint64_t paletteStart = kBmpFileHeaderSize + infoSize;
    std::uint64_t entries =
        bitCount <= 8 ? (header.biClrUsed != 0 ? header.biClrUsed : 1u << bitCount) : 0;
    entries = std::min<std::uint64_t>(entries, (rowsOffset - paletteStart) / 4);
    const std::span<const std::uint8_t> palette(data + paletteStart, 4 * entries);
    const std::span<const std::uint8_t> rows(data + rowsOffset,
                                             static_cast<std::size_t>(available));

    ImageRecord* record = ImageNew();
    if (record == nullptr || DecodeDib(header, palette, rows, record) != kImageOk) {
        ImageDelete(record);
        result.m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
        return result;
    }
    ImageSetXPelsPerMeter(record, std::max(header.biXPelsPerMeter, 0));
    ImageSetYPelsPerMeter(record, std::max(header.biYPelsPerMeter, 0));

    if (convert) {
        const int type = ImageGetType(record);
        int status = kImageOk;
        if (type == kImageGrey)
            status = ImageThreshold(record, record, ImageAutoThreshold(record));
        else if (type != kImageBinary)
            status = kImageUnsupported;
        if (status != kImageOk) {
            ImageDelete(record);
            result.m_failure = status == kImageUnsupported
                                   ? MakeImageFailure(IDS_BMP_NOT_BINARY, {name, text(bitCount)})
                                   : MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
            return result;
        }
    }

    ImageList* list = ImageListNew();
    if (list == nullptr || PutInShell(list, record) != kImageOk) {
        ImageListFree(list);
        ImageDelete(record);
        result.m_failure = MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
        return result;
    }
    ImageDelete(record); // emptied by PutInShell
    result.m_pList = list;
    return result;
}

ImageList* BmpLoad(const char* path, int* code, bool convert)
{
    return BmpRead(path, code, convert).m_pList;
}

int BmpSave(const char* path, const ImageList* list)
{
    constexpr int kNotWritten = -2;
    const ImageRecord* record = ImageListGet(list, 0);
    const BitmapInfoHeader* info = ImageGetBitmapInfo(record);
    if (path == nullptr || info == nullptr)
        return kNotWritten;

    const int bitCount = info->biBitCount;
    const std::uint32_t paletteBytes = bitCount <= 8 ? 4u << bitCount : 0u;
    const std::uint64_t pixelBytes =
        static_cast<std::uint64_t>(DibStride(info->biWidth, bitCount)) * info->biHeight;
    const std::uint32_t rowsOffset = kBmpFileHeaderSize + kBitmapInfoHeaderSize + paletteBytes;
    const std::uint64_t fileSize = rowsOffset + pixelBytes;

    std::uint8_t head[kBmpFileHeaderSize + kBitmapInfoHeaderSize] = {};
    head[0] = 'B';
    head[1] = 'M';
    WriteLe32(head + 2, static_cast<std::uint32_t>(fileSize));
    WriteLe32(head + 10, rowsOffset);
    EncodeInfoHeader(*info, head + kBmpFileHeaderSize);

    platform::CReplacementFile target(path);
    std::string error;
    if (!target.Create(&error))
        return kNotWritten;
    {
        FilePtr file(std::fopen(target.TempPath().c_str(), "wb"));
        if (!file)
            return kNotWritten;
        const bool written =
            std::fwrite(head, 1, sizeof head, file.get()) == sizeof head &&
            std::fwrite(ImageGetPalette(record), 1, paletteBytes, file.get()) == paletteBytes &&
            std::fwrite(ImageGetBits(record), 1, pixelBytes, file.get()) == pixelBytes;
        if (!written || std::fclose(file.release()) != 0)
            return kNotWritten;
    }
    return target.Commit(&error) ? 0 : kNotWritten;
}
