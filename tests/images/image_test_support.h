#pragma once
// Helpers of the image-library tests: records made pixel by pixel, pixel access,
// the page files made by data/make_pages.sh, external tools, and a hook that
// keeps the library's messages.

#include "images/image_list.h"
#include "images/image_message.h"
#include "images/image_record.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A new record of `type`, every pixel set by `pixel(x, y)` (y from the top):
// 0/1 for 1-bit (1 black), the level for grey, 0xRRGGBB for RGB.
ImageRecordPtr MakeImage(int width, int height, int type,
                         const std::function<unsigned(int x, int y)>& pixel);
// Pixel (x, y) of a record, y from the top, in the same terms.
unsigned Pixel(const ImageRecord* record, int x, int y);
// Number of pixels that differ, or -1 when the sizes or bit counts differ.
long long DifferingPixels(const ImageRecord* a, const ImageRecord* b);
long long BlackPixels(const ImageRecord* record);
// Set bits after the last pixel of the rows, up to the stride: none in a
// sound record.
long long PaddingBitsSet(const ImageRecord* record);
// Share of the black pixels of `a` that have a black pixel of `b` no more
// than `reach` pixels away in either direction, the two centred on each other.
double CoveredShare(const ImageRecord* a, const ImageRecord* b, int reach);

// Runs of rows of a 1-bit page in which more than half the pixels are black:
// the staff lines of an engraved page.
int StaffLineCount(const ImageRecord* record);

// Folder of the pages made by data/make_pages.sh, and one page in it.
std::string PagePath(const std::string& name);
// The first page of the TIFF page file `name` in that folder, read by
// LoadTiff; null, with a test failure, when it does not read.
ImageRecordPtr FirstTiffPage(const std::string& name);
// The folder of test data made by other programs; empty when it is missing.
std::filesystem::path SharedFixtures();

struct ToolResult {
    int status = -1;
    std::string output; // standard output and error together
};
// Runs a shell command line.
ToolResult RunTool(const std::string& command);
// `path` quoted for the shell.
std::string Quoted(const std::string& path);

// A new empty folder, removed with everything in it at the end of its life.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::vector<std::string> Names() const;

private:
    std::filesystem::path m_path;
};

// Sets the library's allocation seam while it lives, and clears it however
// a test ends.
struct AllocFailure {
    explicit AllocFailure(std::function<bool(std::size_t bytes)> predicate);
    ~AllocFailure();
    AllocFailure(const AllocFailure&) = delete;
    AllocFailure& operator=(const AllocFailure&) = delete;
};

// Keeps every message of the library at every level while it lives.
class MessageLog
{
public:
    struct Entry {
        std::string name;
        int level;
        std::string text;
    };
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    const std::vector<Entry>& Entries() const { return m_entries; }
    bool Has(const std::string& name, int level, const std::string& text) const;

private:
    static void Record(const char* name, int level, const char* format, std::va_list args);
    ImageMessageHook m_previous;
    std::vector<Entry> m_entries;
};

// Bytes of a file, and a file of bytes.
std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
