/*
 * Makes, reads and measures image records for the tests, and looks after the folders, shell
 * commands and library hooks that the tests need. MakeImage and Pixel agree on one bit layout per
 * depth, and the measuring functions rely on it, taking whole bytes where they can and single
 * pixels elsewhere. Rows are fetched through ImageGetRow, so nothing here depends on the order in
 * which they are stored. Three types undo in their destructor what their constructor did: a
 * folder, an allocation predicate and a message hook. That hook is a static function, which
 * reaches the living MessageLog through one file-level pointer.
 */
#include "image_test_support.h"

#include "images/image_memory.h"
#include "images/tiff_file.h"

#include <array>
#include <bit>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <utility>

namespace
{

// The message hook carries no context argument, so Record finds its log here. It is set while a
// MessageLog lives and null otherwise, and it holds one log at a time.
MessageLog* g_pLog = nullptr;

} // namespace

ImageRecordPtr MakeImage(int width, int height, int type,
                         const std::function<unsigned(int x, int y)>& pixel)
{
    // ImageCreate takes the height before the width, the reverse of this function's own order.
    ImageRecordPtr record(ImageNew());
    if (!record || ImageCreate(record.get(), height, width, type) != kImageOk)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = ImageGetRow(record.get(), y);
        for (int x = 0; x < width; ++x) {
            const unsigned v = pixel(x, y);
            // A depth without a case leaves its pixels as ImageCreate made them.
            switch (ImageGetBitCount(record.get())) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 lands in byte 1 under mask 0x80 >>
                // 2 = 0x20. Both branches touch that one bit, so the result does not depend on
                // what a new record holds.
                if (v != 0)
                    row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
                else
                    row[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
                break;
            case 4: {
                // Even columns use the high half of the byte and odd ones the low half, and the
                // mask keeps the neighbour: x = 5 changes the low four bits of row[2].
                const int shift = (x & 1) ? 0 : 4;
                row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & ~(0x0F << shift)) |
                                                        ((v & 0x0F) << shift));
                break;
            }
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            case 24:
                // The low byte goes first, so 0xFF0000 is stored as 00 00 FF, in the order blue,
                // green, red.
                row[3 * x] = static_cast<std::uint8_t>(v);
                row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
                break;
            default:
                break;
            }
        }
    }
    return record;
}

// Does no range check: x and y must lie inside the record. A depth without a case reads as 0.
unsigned Pixel(const ImageRecord* record, int x, int y)
{
    const std::uint8_t* row = ImageGetRow(record, y);
    switch (ImageGetBitCount(record)) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8:
        return row[x];
    case 24:
        return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default:
        return 0;
    }
}

namespace
{

// Bits of the last byte of a 1-bit row that hold pixels.
unsigned lastByteMask(int width)
{
    // Width 10 leaves two pixels in the last byte: 0xFF << 6, cut to eight bits, is 0xC0. A
    // multiple of 8 needs its own branch, because a shift by 8 would give an empty mask for a full
    // byte.
    return width % 8 == 0 ? 0xFFu : (0xFFu << (8 - width % 8)) & 0xFFu;
}

} // namespace

// Padding is left out of the comparison, so two records with equal pixels but different padding
// give 0.
long long DifferingPixels(const ImageRecord* a, const ImageRecord* b)
{
    const int width = ImageGetWidth(a);
    const int height = ImageGetHeight(a);
    if (width != ImageGetWidth(b) || height != ImageGetHeight(b) ||
        ImageGetBitCount(a) != ImageGetBitCount(b))
        return -1;
    long long count = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* rowA = ImageGetRow(a, y);
        const std::uint8_t* rowB = ImageGetRow(b, y);
        // XOR leaves a set bit for each differing pixel, so a byte settles eight pixels at once;
        // the mask drops the padding in the last byte.
        if (ImageGetBitCount(a) == 1) {
            const int bytes = (width + 7) / 8;
            for (int i = 0; i < bytes; ++i) {
                const unsigned mask = i == bytes - 1 ? lastByteMask(width) : 0xFFu;
                count += std::popcount((rowA[i] ^ rowB[i]) & mask);
            }
        } else if (ImageGetBitCount(a) == 8) {
            for (int x = 0; x < width; ++x)
                count += rowA[x] != rowB[x];
        } else {
            for (int x = 0; x < width; ++x)
                count += Pixel(a, x, y) != Pixel(b, x, y);
        }
    }
    return count;
}

long long BlackPixels(const ImageRecord* record)
{
    const int width = ImageGetWidth(record);
    long long count = 0;
    for (int y = 0; y < ImageGetHeight(record); ++y) {
        const std::uint8_t* row = ImageGetRow(record, y);
        if (ImageGetBitCount(record) == 1) {
            const int bytes = (width + 7) / 8;
            for (int i = 0; i < bytes; ++i)
                count += std::popcount(row[i] & (i == bytes - 1 ? lastByteMask(width) : 0xFFu));
        } else {
            for (int x = 0; x < width; ++x)
                count += Pixel(record, x, y);
        }
    }
    return count;
}

// Walks the bits from the end of the pixels to the end of the stride. With 10 one-bit pixels and a
// stride of 4 bytes, that is bits 10 to 31.
long long PaddingBitsSet(const ImageRecord* record)
{
    const long long pixelBits =
        static_cast<long long>(ImageGetWidth(record)) * ImageGetBitCount(record);
    long long count = 0;
    for (int y = 0; y < ImageGetHeight(record); ++y) {
        const std::uint8_t* row = ImageGetRow(record, y);
        for (long long bit = pixelBits; bit < 8LL * ImageGetStride(record); ++bit)
            count += (row[bit / 8] >> (7 - bit % 8)) & 1;
    }
    return count;
}

double CoveredShare(const ImageRecord* a, const ImageRecord* b, int reach)
{
    // Offsets that lay the centre of one record on the other. With widths 100 and 140, dx is 20,
    // so column 0 of a is looked up at column 20 of b; a smaller b gives negative offsets.
    const int dx = (ImageGetWidth(b) - ImageGetWidth(a)) / 2;
    const int dy = (ImageGetHeight(b) - ImageGetHeight(a)) / 2;
    long long black = 0;
    long long covered = 0;
    for (int y = 0; y < ImageGetHeight(a); ++y) {
        for (int x = 0; x < ImageGetWidth(a); ++x) {
            if (Pixel(a, x, y) == 0)
                continue;
            ++black;
            bool found = false;
            // Searches a square of 2 * reach + 1 pixels a side and stops at the first black one.
            for (int v = -reach; v <= reach && !found; ++v) {
                for (int u = -reach; u <= reach && !found; ++u) {
                    const int bx = x + dx + u;
                    const int by = y + dy + v;
                    // Part of the square can lie outside b, and the bounds must be tested before
                    // Pixel, which does not check them.
                    found = bx >= 0 && by >= 0 && bx < ImageGetWidth(b) && by < ImageGetHeight(b) &&
                            Pixel(b, bx, by) != 0;
                }
            }
            covered += found;
        }
    }
    // A page without black has nothing left uncovered, so it counts as fully covered, which also
    // avoids dividing by zero.
    return black == 0 ? 1.0 : static_cast<double>(covered) / static_cast<double>(black);
}

int StaffLineCount(const ImageRecord* record)
{
    const int width = ImageGetWidth(record);
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < ImageGetHeight(record); ++y) {
        int black = 0;
        for (int x = 0; x < width; ++x)
            black += static_cast<int>(Pixel(record, x, y));
        // Exactly half is not enough: at width 100, 50 black pixels leave the row light and 51
        // make it dark.
        const bool dark = 2 * black > width;
        // Counts the step from light to dark, so a line three rows thick adds one.
        lines += dark && !inLine;
        inLine = dark;
    }
    return lines;
}

std::string PagePath(const std::string& name)
{
    return std::string(ORVANTA_IMAGE_PAGES) + "/" + name;
}

ImageRecordPtr FirstTiffPage(const std::string& name)
{
    TiffFilePtr file = TiffOpenRead(PagePath(name).c_str());
    // The ASSERT macros need a function that returns void, so the failure is recorded here and the
    // null case leaves separately below.
    EXPECT_NE(file, nullptr) << name;
    ImageRecordPtr page = ImageNew();
    if (file == nullptr || page == nullptr)
        return nullptr;
    EXPECT_EQ(LoadTiff(file.get(), page.get()), kImageOk) << name;
    return page;
}

std::filesystem::path SharedFixtures()
{
    std::error_code error;
    // With an error code, a path that cannot be resolved ends in the empty result instead of an
    // exception.
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(ORVANTA_FIXTURES_DIR, error);
    if (error || !std::filesystem::is_directory(folder))
        return {};
    return folder;
}

ToolResult RunTool(const std::string& command)
{
    ToolResult result;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::array<char, 4096> buffer;
    std::size_t read;
    // Reads to the end of the output before pclose, so a command that prints more than a pipe
    // holds can still finish.
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    // A command ended by a signal has no exit code and gives -1, the same as a pipe that could not
    // be opened.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quoted(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path) {
        // A single quote cannot stand inside single quotes, so the string is closed, an escaped
        // quote added and the string opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

TempFolder::TempFolder()
{
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        m_path = base / ("orvanta-images-" + std::to_string(seed()));
        // Returns false when the folder already exists, and another number is tried, so a folder
        // made by someone else is never taken over. Other errors throw and end the loop.
        if (std::filesystem::create_directory(m_path))
            break;
    }
}

TempFolder::~TempFolder()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// Lists files and subfolders one level deep, in no fixed order.
std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    return names;
}

AllocFailure::AllocFailure(std::function<bool(std::size_t bytes)> predicate)
{
    ImageSetAllocFailure(std::move(predicate));
}

AllocFailure::~AllocFailure()
{
    // Leaves no predicate in place, even if another was set before this object was made.
    ImageSetAllocFailure({});
}

// The hook is installed before m_entries is constructed. A message that arrived in between would
// find g_pLog still null and be dropped by the check in Record.
MessageLog::MessageLog() : m_previous(ImageSetMessageHook({kImageMessageInfo, &MessageLog::Record}))
{
    g_pLog = this;
}

MessageLog::~MessageLog()
{
    // The hook goes back first, while the pointer is still valid; then the pointer is cleared.
    ImageSetMessageHook(m_previous);
    g_pLog = nullptr;
}

void MessageLog::Record(const char* name, int level, const char* format, std::va_list args)
{
    // Longer messages are cut to 1023 characters and the terminator.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    if (g_pLog != nullptr)
        g_pLog->m_entries.push_back({name != nullptr ? name : "", level, text});
}

// Name and level must match exactly, while the text may be any part of the message.
bool MessageLog::Has(const std::string& name, int level, const std::string& text) const
{
    for (const Entry& entry : m_entries)
        if (entry.name == name && entry.level == level &&
            entry.text.find(text) != std::string::npos)
            return true;
    return false;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
