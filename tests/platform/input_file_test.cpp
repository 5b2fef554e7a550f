#include "platform/input_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace
{

class InputFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("orvanta-input-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_dir;
};

std::size_t pageBytes()
{
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The content of a test file of `size` bytes: no page of it zero.
std::string patterned(std::size_t size)
{
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>(1 + (i * 131 + size) % 251);
    return content;
}

// Whether the page at `page` (page-aligned) holds memory of the process: a
// page not mapped holds none.
bool resident(const void* page)
{
    unsigned char in = 0;
    if (::mincore(const_cast<void*>(page), pageBytes(), &in) != 0)
        return false;
    return (in & 1) != 0;
}

// How many of the pages from byte `from` to byte `to` of `bytes` (both
// page-aligned offsets) hold memory.
std::size_t residentPages(const CFileBytes& bytes, std::size_t from, std::size_t to)
{
    std::size_t count = 0;
    for (std::size_t at = from; at < to; at += pageBytes())
        count += resident(bytes.data() + at) ? 1 : 0;
    return count;
}

// Whether `bytes` from `from` on hold `content` from there on.
bool sameFrom(const CFileBytes& bytes, const std::string& content, std::size_t from)
{
    return bytes.size() == content.size() &&
           std::equal(bytes.begin() + from, bytes.end(), content.begin() + from,
                      [](std::uint8_t read, char written) {
                          return read == static_cast<std::uint8_t>(written);
                      });
}

} // namespace

TEST_F(InputFileTest, ReadsARegularFileWhole)
{
    const std::string path = Write("page.bin", std::string("\x01\x02\x00\x03", 4));
    CFileBytes bytes;
    ASSERT_EQ(ReadInputFile(path, 4, bytes), InputFileError::None);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
              (std::vector<std::uint8_t>{1, 2, 0, 3}));
}

// Files on either side of each size from which the bytes are read into
// other storage (heap, pages mapped at once, huge pages) come back byte for
// byte, and each read replaces the one before.
TEST_F(InputFileTest, ReadsLargeFilesWholeIntoFreshStorage)
{
    const std::size_t sizes[] = {CFileBytes::kMappedFileBytes - 1, CFileBytes::kMappedFileBytes,
                                 CFileBytes::kHugeFileBytes - 1,   CFileBytes::kHugeFileBytes,
                                 CFileBytes::kHugePageBytes + 3,   CFileBytes::kMappedFileBytes + 1};
    CFileBytes bytes;
    for (const std::size_t size : sizes) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 131 + size) % 251);
        const std::string path = Write("large.bin", content);
        ASSERT_EQ(ReadInputFile(path, size, bytes), InputFileError::None) << size;
        ASSERT_EQ(bytes.size(), size);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin(),
                               [](std::uint8_t read, char written) {
                                   return read == static_cast<std::uint8_t>(written);
                               }))
            << size;
    }
}

TEST_F(InputFileTest, RefusesWhatIsNotASmallRegularFile)
{
    const std::string folder = (m_dir / "folder.vov").string();
    fs::create_directory(folder);
    const std::string fifo = (m_dir / "pipe.mid").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A sparse file: its size is past the limit without taking the disk.
    const std::string sparse = (m_dir / "huge.tif").string();
    std::ofstream(sparse).close();
    fs::resize_file(sparse, 5ull << 30);
    const std::string link = (m_dir / "link.vov").string();
    fs::create_symlink(folder, link);

    struct Row {
        const char* name;
        std::string path;
        InputFileError expected;
    };
    const Row rows[] = {
        {"missing file", (m_dir / "none.vov").string(), InputFileError::CannotOpen},
        {"folder", folder, InputFileError::NotRegular},
        {"link to a folder", link, InputFileError::NotRegular},
        {"FIFO without a writer (must not block)", fifo, InputFileError::NotRegular},
        {"character device", "/dev/zero", InputFileError::NotRegular},
        {"sparse file past the limit", sparse, InputFileError::TooLarge},
        {"one byte past the limit", Write("five.bin", "12345"), InputFileError::TooLarge},
    };
    for (const Row& row : rows) {
        CFileBytes bytes;
        EXPECT_EQ(ReadInputFile(row.path, 4, bytes), row.expected) << row.name;
    }
}

TEST_F(InputFileTest, AnEmptyFileIsReadAsNoBytes)
{
    // Read into bytes that held another file.
    CFileBytes bytes;
    ASSERT_EQ(ReadInputFile(Write("full.vov", "ab"), 100, bytes), InputFileError::None);
    ASSERT_EQ(ReadInputFile(Write("empty.vov", ""), 100, bytes), InputFileError::None);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(InputFileTest, ALinkToAFileIsFollowedAndTheDescriptorIsGivenUp)
{
    const std::string target = Write("target.bin", "abc");
    const std::string link = (m_dir / "link.bin").string();
    fs::create_symlink(target, link);
    CInputFile file;
    ASSERT_EQ(file.Open(link, 10), InputFileError::None);
    EXPECT_EQ(file.Size(), 3u);
    const int fd = file.Release();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(file.Descriptor(), -1);
    char buffer[4] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 3);
    ::close(fd);
}

// A large file's last few pages take no huge page of their own: no memory
// is held past the page where the file ends (where huge pages are to be had,
// a huge page at the end held up to a megabyte of nothing).
TEST_F(InputFileTest, ALargeFileHoldsNoPagePastItsEnd)
{
    const std::size_t sizes[] = {CFileBytes::kHugePageBytes + 3,
                                 2 * CFileBytes::kHugePageBytes + CFileBytes::kHugeFileBytes - 1};
    for (const std::size_t size : sizes) {
        const std::string content = patterned(size);
        CFileBytes bytes;
        ASSERT_EQ(ReadInputFile(Write("large.bin", content), size, bytes), InputFileError::None);
        EXPECT_TRUE(sameFrom(bytes, content, 0)) << size;
        const std::size_t end = (size + pageBytes() - 1) / pageBytes() * pageBytes();
        const std::size_t hugeEnd = (size + CFileBytes::kHugePageBytes - 1) /
                                    CFileBytes::kHugePageBytes * CFileBytes::kHugePageBytes;
        EXPECT_EQ(residentPages(bytes, end, hugeEnd), 0u) << size;
    }
}

// Bytes given back are the whole pages before the offset, no more: the page
// the offset falls in and everything after it stay as read, and giving back
// less than before changes nothing. A file in the heap keeps all its bytes.
TEST_F(InputFileTest, GivingBackTakesTheWholePagesBeforeTheOffset)
{
    struct Row {
        const char* szName;
        std::size_t nSize;
        std::size_t anOffsets[3]; // given back in turn
        bool bMapped;
    };
    const std::size_t page = pageBytes();
    const std::size_t huge = CFileBytes::kHugePageBytes;
    const Row rows[] = {
        {"in the heap", CFileBytes::kMappedFileBytes - 1, {5 * page + 7, 0, 9 * page}, false},
        {"in mapped pages", CFileBytes::kMappedFileBytes + 1, {5 * page + 7, 3, 9 * page}, true},
        {"into its huge page",
         huge + CFileBytes::kHugeFileBytes + 5,
         {huge / 2 + 100, page, huge + page - 1},
         true},
        {"past its huge page into the tail", huge + 3, {huge + 1, huge, huge + 3}, true},
        {"past its end", CFileBytes::kMappedFileBytes + 1, {page, 2 * page - 1, 1u << 30}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const std::string content = patterned(row.nSize);
        CFileBytes bytes;
        ASSERT_EQ(ReadInputFile(Write("given.bin", content), row.nSize, bytes),
                  InputFileError::None);
        std::size_t givenBack = 0;
        for (const std::size_t offset : row.anOffsets) {
            bytes.GiveBackBefore(offset);
            givenBack = std::max(givenBack, std::min(offset, row.nSize) / page * page);
            const std::size_t kept = row.bMapped ? givenBack : 0;
            EXPECT_TRUE(sameFrom(bytes, content, kept)) << offset;
            if (row.bMapped) {
                EXPECT_EQ(residentPages(bytes, 0, givenBack), 0u) << offset;
            }
        }
    }
}
