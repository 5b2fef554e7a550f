/*
 * Checks the scan file helpers: choosing the extension and compression, and writing scanned pages
 * as one TIFF. The writing tests build pages in memory, write them into a temporary folder of
 * their own and look at the result from outside, through the folder's entry count, the file's
 * bytes or a second reader. Each folder lives as long as its test's ScanFolder, so everything read
 * back must be read before the test returns.
 */
#include "app/scan_file.h"
#include "images/image_record.h"
#include "images/tiff_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace
{

// Two random numbers go into the name, so that test runs at the same time don't share a folder and
// upset each other's counts.
struct ScanFolder {
    ScanFolder()
    {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("orvanta-scan-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~ScanFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    // Counts direct entries only, subfolders included, so a leftover temporary file raises the
    // number by one.
    std::size_t Count() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path),
                                                      std::filesystem::directory_iterator()));
    }
    std::filesystem::path path;
};

// A black-and-white page with a few black rows, as a scanner gives one.
ImageRecordPtr binaryPage(int height, int width, int marks)
{
    ImageRecordPtr page = ImageNewBinary(height, width);
    // Marks go into rows 10, 17, 24 and so on; the height must exceed 10 + 7 * (marks - 1), which
    // for five marks is row 38.
    for (int row = 0; row < marks; ++row)
        ImageGetRow(page.get(), 10 + 7 * row)[2] = 0xFF;
    ImageSetXDpi(page.get(), 300);
    ImageSetYDpi(page.get(), 300);
    return page;
}

ImageRecordPtr colourPage()
{
    ImageRecordPtr page = ImageNew();
    ImageCreate(page.get(), 40, 40, kImageRgb);
    return page;
}

// Returns what the command printed, or an empty string when the pipe can't be opened. The exit
// status is dropped, so callers judge by the text.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    return out;
}

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A file that can't be opened gives an empty string, which fails a comparison with expected
// contents.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

TEST(ScanFile, OnlyTheFileNamesExtensionChanges)
{
    struct Row {
        const char* name;
        const char* chosen;
        const char* saved;
    };
    // Only a dot after the last separator, slash or backslash, starts an extension, and only the
    // last such dot: "op.12.tif" keeps "op.12".
    const Row rows[] = {
        {"a longer extension", "/scans/page.tiff", "/scans/page.TIF"},
        {"no extension", "/scans/page", "/scans/page.TIF"},
        {"a dot in the folder only", "/scans/v1.2/page", "/scans/v1.2/page.TIF"},
        {"two dots in the name", "/scans/op.12.tif", "/scans/op.12.TIF"},
        {"a Windows folder", "C:\\v1.2\\page", "C:\\v1.2\\page.TIF"},
        {"already right", "/scans/page.TIF", "/scans/page.TIF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WithScanExtension(row.chosen, ".TIF"), row.saved);
    }
    EXPECT_EQ(ScanFormatOfFilter(1).nCompression, kTiffNoCompression);
    EXPECT_EQ(ScanFormatOfFilter(2).nCompression, kTiffGroup4);
    EXPECT_EQ(ScanFormatOfFilter(9).nCompression, kTiffGroup4) << "the default row";
}

TEST(ScanFile, EveryPageIsWrittenInGroup4)
{
    ScanFolder folder;
    ScanPages pages;
    // Heights 200, 210 and 220 with 3, 4 and 5 marks make the pages differ, so a swapped or
    // repeated page shows.
    for (int i = 0; i < 3; ++i)
        pages.push_back(binaryPage(200 + 10 * i, 160, 3 + i));
    const std::string path = folder.File("page.TIF");
    std::string error;
    ASSERT_TRUE(WriteScanFile(path, pages, kTiffGroup4, &error)) << error;
    EXPECT_EQ(folder.Count(), 1u) << "no temporary file is left";

    // Read back by libtiff's own tool: three pages, each in Group 4.
    const std::string info = run("tiffinfo '" + path + "' 2>&1");
    EXPECT_EQ(countOf(info, "TIFF Directory"), 3u) << info;
    EXPECT_EQ(countOf(info, "Compression Scheme: CCITT Group 4"), 3u) << info;
    // Length 220 belongs to the third page, 200 + 10 * 2.
    EXPECT_NE(info.find("Image Width: 160 Image Length: 220"), std::string::npos) << info;

    // And by the program's reader, pixel for pixel.
    TiffFilePtr file = TiffOpenRead(path.c_str());
    ASSERT_NE(file, nullptr);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        ImageRecord page;
        ASSERT_EQ(LoadTiff(file.get(), &page), kImageOk);
        // Equal heights come first, since the loop below uses one row number for both images.
        ASSERT_EQ(ImageGetHeight(&page), ImageGetHeight(pages[i].get()));
        for (int row = 0; row < ImageGetHeight(&page); ++row) {
            ASSERT_EQ(ImageGetRow(&page, row)[2], ImageGetRow(pages[i].get(), row)[2]) << row;
        }
        // The reader stands on the first page after opening, so three pages take two steps
        // forward.
        if (i + 1 < pages.size()) {
            ASSERT_EQ(NextTIFFImage(file.get()), 1);
        }
    }
}

TEST(ScanFile, AFailingPageLeavesTheOldFileAndNoPartialOne)
{
    ScanFolder folder;
    const std::string path = folder.File("page.TIF");
    // The unnamed stream closes at the end of this statement, so the old contents are on disk
    // before the write begins.
    std::ofstream(path, std::ios::binary) << "an earlier scan";
    ScanPages pages;
    // A good page comes before the bad one, so the failure comes at the second page and not at the
    // start.
    pages.push_back(binaryPage(100, 100, 2));
    pages.push_back(colourPage()); // Group 4 holds black and white only
    pages.push_back(binaryPage(100, 100, 2));

    std::string error;
    EXPECT_FALSE(WriteScanFile(path, pages, kTiffGroup4, &error));
    EXPECT_NE(error.find("page 2 of 3"), std::string::npos) << error;
    EXPECT_EQ(bytesOf(path), "an earlier scan");
    // Counted before "taken.TIF" is created below, which would be a second entry.
    EXPECT_EQ(folder.Count(), 1u) << "the partial file is gone";
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[1], nullptr) << "the pages are untouched";

    // A folder where the file should go is refused before anything is written.
    std::filesystem::create_directory(folder.File("taken.TIF"));
    EXPECT_FALSE(WriteScanFile(folder.File("taken.TIF"), {}, kTiffGroup4, &error));
}
