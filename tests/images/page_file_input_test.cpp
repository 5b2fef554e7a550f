/*
 * Checks that reading page files fails in an orderly way on input that is not a regular file, is
 * empty, is too large or has too many pages, and when memory runs out or the user cancels. The
 * helpers write the inputs into a TempFolder, through libtiff where real pages are needed and as
 * sparse files where the size alone matters. Each test then calls a reader while a
 * ScriptedMessageBox collects what the user would be told. RecordingWindow does the same for the
 * progress display, and AllocFailure counts allocations without failing one.
 */
#include "image_test_support.h"
#include "images/image_files.h"
#include "images/image_strings.h"
#include "platform/progress.h"
#include "support/scripted_message_box.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <tiffio.h>

namespace
{

// A sparse file of `size` bytes that starts with `head`.
void writeSparse(const std::string& path, const std::string& head, std::uint64_t size)
{
    // The head must be written before the file is resized, since WriteBytes truncates. Growing it
    // then fills the rest with zeros, which takes no disk space where the file system supports
    // holes.
    WriteBytes(path, std::vector<std::uint8_t>(head.begin(), head.end()));
    std::filesystem::resize_file(path, size);
}

// Closing also writes out what libtiff still holds. unique_ptr does not call the deleter for a
// null handle, so a failed open needs no care here.
struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Must run before the first image data of a page, because libtiff lays out the strips from these
// tags.
void setBlankPageTags(TIFF* tif, std::uint32_t side)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // With this setting a zero bit is white, so a row of zeros is blank.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Puts the whole page into strip 0, the one strip that is read back and written again below.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, side);
}

// The Group 4 code of a blank page `side` pixels square, as libtiff writes
// it into `scratch`.
std::vector<std::uint8_t> blankGroup4Strip(const std::string& scratch, std::uint32_t side)
{
    {
        // The inner block closes the file before it is opened for reading; until then the strip
        // and the directory may not be on disk.
        TiffHandle out(TIFFOpen(scratch.c_str(), "w"));
        if (!out)
            return {};
        setBlankPageTags(out.get(), side);
        // One bit per pixel, rounded up to whole bytes: 32767 pixels take 4096 bytes.
        std::vector<std::uint8_t> row((side + 7) / 8, 0);
        for (std::uint32_t i = 0; i < side; ++i)
            if (TIFFWriteScanline(out.get(), row.data(), i, 0) < 0)
                return {};
    }
    TiffHandle in(TIFFOpen(scratch.c_str(), "r"));
    if (!in)
        return {};
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(TIFFRawStripSize(in.get(), 0)));
    // The raw read returns the strip as it is coded in the file, so it can be put into other files
    // without coding it again.
    if (TIFFReadRawStrip(in.get(), 0, strip.data(), static_cast<tmsize_t>(strip.size())) < 0)
        return {};
    return strip;
}

// A file of `pages` pages, each holding `strip` as its Group 4 code.
bool writeBlankPages(const std::string& path, int pages, std::uint32_t side,
                     std::vector<std::uint8_t>& strip)
{
    TiffHandle out(TIFFOpen(path.c_str(), "w"));
    if (!out)
        return false;
    for (int i = 0; i < pages; ++i) {
        // TIFFWriteDirectory ends a page and starts an empty one, so the tags have to be set again
        // for each page.
        setBlankPageTags(out.get(), side);
        // The two calls report failure differently: the raw write returns a negative number, the
        // directory write returns 0.
        if (TIFFWriteRawStrip(out.get(), 0, strip.data(), static_cast<tmsize_t>(strip.size())) <
                0 ||
            !TIFFWriteDirectory(out.get()))
            return false;
    }
    return true;
}

// A file of `pages` white pages of one pixel, uncompressed.
bool writeTinyPages(const std::string& path, int pages)
{
    TiffHandle out(TIFFOpen(path.c_str(), "w"));
    if (!out)
        return false;
    // One pixel needs a single byte, and zero is white with the photometric tag set below.
    std::uint8_t row[1] = {0};
    for (int i = 0; i < pages; ++i) {
        TIFFSetField(out.get(), TIFFTAG_IMAGEWIDTH, 1);
        TIFFSetField(out.get(), TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(out.get(), TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(out.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(out.get(), TIFFTAG_ROWSPERSTRIP, 1);
        if (TIFFWriteScanline(out.get(), row, 0, 0) < 0 || !TIFFWriteDirectory(out.get()))
            return false;
    }
    return true;
}

// A progress window that keeps what it is shown, and whose user cancels at
// the first chance when told to.
class RecordingWindow : public platform::IProgressWindow
{
public:
    // Takes the place of the current window and remembers it. The destructor puts it back, so
    // nested windows must end in the reverse order of their making.
    explicit RecordingWindow(bool cancel) : m_bCancel(cancel)
    {
        m_pPrevious = platform::SetProgressWindow(this);
    }
    ~RecordingWindow() override { platform::SetProgressWindow(m_pPrevious); }
    void Open(bool cancel) override { opened.push_back(cancel); }
    void Close() override { ++closed; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowBar(int, int, int position) override { positions.push_back(position); }
    // Cancels from inside the call that gives the window its turn, as a click would, so the
    // request arrives while the read is running.
    void Pump() override
    {
        if (m_bCancel)
            platform::ProgressCancel();
    }

    std::vector<bool> opened;
    int closed = 0;
    std::vector<std::string> messages;
    std::vector<int> positions;

private:
    bool m_bCancel;
    platform::IProgressWindow* m_pPrevious;
};

} // namespace

TEST(ImagePageFiles, WhatIsNotARegularPageFileIsRefusedByName)
{
    TempFolder folder;
    // A folder with a page file's extension, so the name alone would let it through.
    std::filesystem::create_directory(folder.File("pages.tif"));
    // An ordinary open for reading waits on a FIFO until a writer comes, so a reader that opened
    // it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(folder.File("pipe.tif").c_str(), 0600), 0);
    // No extension, .bmp and .tif: an empty file must be called empty whatever its name suggests.
    for (const char* name : {"page", "page.bmp", "page.tif"})
        WriteBytes(folder.File(name), {});
    // One byte past each limit; the head makes the file look like its format, so the size is what
    // is left to object to.
    writeSparse(folder.File("huge.bmp"), "BM", kBmpFileLimit + 1);
    writeSparse(folder.File("huge.tif"), "II*", kTiffFileLimit + 1);
    // At its limit a TIFF is opened, and then refused for what it holds.
    writeSparse(folder.File("limit.tif"), "II*", kTiffFileLimit);

    // Brings the entry points under one signature, so that a single loop can give them the same
    // inputs. The flags say where they differ: whether they show a message, and whether they read
    // nothing but TIFF.
    struct Reader {
        const char* name;
        std::function<bool(const std::string& path)> read; // true when it gave pages
        bool showsMessage;
        bool tiffOnly;
    };
    const Reader readers[] = {
        {"ImageLoadFile",
         [](const std::string& path) {
             int code = 0;
             return ImageLoadFile(path.c_str(), &code) != nullptr;
         },
         true, false},
        {"ImageLoadFileBinary",
         [](const std::string& path) {
             int code = 0;
             return ImageLoadFileBinary(path.c_str(), &code, {}) != nullptr;
         },
         true, false},
        {"ImageLoadTiffBinary",
         [](const std::string& path) { return ImageLoadTiffBinary(path.c_str(), {}) != nullptr; },
         true, true},
        {"BmpLoad",
         [](const std::string& path) {
             int code = 0;
             return BmpLoad(path.c_str(), &code, false) != nullptr;
         },
         false, false},
        {"TiffOpenRead",
         [](const std::string& path) { return TiffOpenRead(path.c_str()) != nullptr; }, false,
         true},
    };

    struct Input {
        const char* name;
        std::string path;
        int textId;
        // Zero means that a TIFF-only reader gives the same text as the others.
        int tiffOnlyTextId = 0;      // when a TIFF-only reader says otherwise
        const char* limit = nullptr; // in MB, for a file that is too large
    };
    // The oversized BMP is the one input with two answers: a reader that knows the format calls it
    // too large, while a TIFF-only reader finds no TIFF in it.
    const Input inputs[] = {
        {"a folder", folder.File("pages.tif"), IDS_IMAGE_CANNOT_OPEN},
        {"a FIFO without a writer", folder.File("pipe.tif"), IDS_IMAGE_CANNOT_OPEN},
        {"a device that never ends", "/dev/zero", IDS_IMAGE_CANNOT_OPEN},
        {"a missing file", folder.File("missing.tif"), IDS_IMAGE_CANNOT_OPEN},
        {"an empty file", folder.File("page"), IDS_IMAGE_FILE_EMPTY},
        {"an empty .bmp", folder.File("page.bmp"), IDS_IMAGE_FILE_EMPTY},
        {"an empty .tif", folder.File("page.tif"), IDS_IMAGE_FILE_EMPTY},
        {"a BMP one byte past its limit", folder.File("huge.bmp"), IDS_IMAGE_FILE_TOO_LARGE,
         IDS_IMAGE_TIFF_UNREADABLE, "1024"},
        {"a TIFF one byte past its limit", folder.File("huge.tif"), IDS_IMAGE_FILE_TOO_LARGE, 0,
         "4096"},
        {"a TIFF at its limit", folder.File("limit.tif"), IDS_IMAGE_TIFF_UNREADABLE},
    };

    // Five readers and ten inputs give 50 combinations; the trace names the one that failed.
    for (const Reader& reader : readers) {
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(reader.name) + ", " + input.name);
            // Made anew for each combination, so the calls counted below belong to this read.
            ScriptedMessageBox box;
            EXPECT_FALSE(reader.read(input.path));
            // These readers leave the telling to their caller, so a message box here would be a
            // second report.
            if (!reader.showsMessage) {
                EXPECT_TRUE(box.Calls().empty());
                continue;
            }
            // Has to be an ASSERT, because the next line takes the first call.
            ASSERT_EQ(box.Calls().size(), 1u);
            const platform::Message& message = box.Calls()[0];
            // For huge.bmp, ImageLoadFile is expected to say too large, but ImageLoadTiffBinary to
            // say unreadable.
            const int expected =
                reader.tiffOnly && input.tiffOnlyTextId != 0 ? input.tiffOnlyTextId : input.textId;
            EXPECT_EQ(message.textId, expected) << message.Text();
            EXPECT_EQ(message.args.at(0), input.path);
            if (expected == IDS_IMAGE_CANNOT_OPEN) {
                EXPECT_FALSE(message.detail.empty()) << "why it cannot be opened";
            }
            if (expected == IDS_IMAGE_FILE_TOO_LARGE) {
                // Compared as text, since the limit reaches the message as an argument. A
                // TIFF-only reader does not get here with the BMP, for which it expects the other
                // message.
                EXPECT_EQ(message.args.at(1), input.limit);
            }
        }
    }
}

TEST(ImagePageFiles, PagesPastTheMemoryBudgetAreRefusedBeforeAnyIsRead)
{
    // A few kilobytes of Group 4 code, written by libtiff once and given to
    // every page, make a file of pages 32767 pixels square.
    constexpr std::uint32_t kSide = 32767;
    TempFolder folder;
    std::vector<std::uint8_t> strip = blankGroup4Strip(folder.File("one.tif"), kSide);
    ASSERT_FALSE(strip.empty());

    // One page unpacks to 4096 bytes times 32767 rows, about 128 MB, so 40 pages come to about 5
    // GB, well past the 2048 MB named in the message. 1000 pages show that the refusal costs no
    // more for a longer file.
    for (int pages : {40, 1000}) {
        SCOPED_TRACE(pages);
        const std::string path = folder.File(std::to_string(pages) + ".tif");
        ASSERT_TRUE(writeBlankPages(path, pages, kSide, strip));

        std::size_t largest = 0;
        int allocations = 0;
        ScriptedMessageBox box;
        ImageListPtr list;
        {
            // Used as a counter: it returns false, so no allocation is made to fail. The block
            // around it ends the counting before the results are examined.
            AllocFailure count([&](std::size_t bytes) {
                ++allocations;
                largest = std::max(largest, bytes);
                return false;
            });
            int code = 0;
            list = ImageLoadFile(path.c_str(), &code);
        }
        EXPECT_FALSE(list);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, IDS_IMAGE_PAGES_TOO_LARGE);
        EXPECT_EQ(box.Calls()[0].args.at(0), path);
        EXPECT_EQ(box.Calls()[0].args.at(1), "2048");
        // A single row would take (32767 + 7) / 8 = 4096 bytes, so anything smaller cannot have
        // held one.
        EXPECT_LT(largest, (kSide + 7) / 8) << "not even one row of a page was allocated";
        EXPECT_EQ(allocations, 1) << "only the record of the open file";
    }
}

TEST(ImagePageFiles, AFileOfMorePagesThanTheLimitIsRefusedByItsCount)
{
    TempFolder folder;
    struct Row {
        const char* name;
        int pages;
        bool reads;
    };
    // The last count that is accepted and the first that is refused, so a limit off by one in
    // either direction fails a row.
    const Row rows[] = {
        {"at the limit", kTiffPageLimit, true},
        {"one page more", kTiffPageLimit + 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.File(std::to_string(row.pages) + ".tif");
        // Pages of one pixel keep the file small, so that the count is the reason for refusal and
        // not the size or the memory.
        ASSERT_TRUE(writeTinyPages(path, row.pages));
        ScriptedMessageBox box;
        int code = 0;
        const ImageListPtr pages = ImageLoadFile(path.c_str(), &code);
        // At the limit the pages must really arrive, in full number and without a message.
        if (row.reads) {
            EXPECT_EQ(ImageListCount(pages.get()), row.pages);
            EXPECT_TRUE(box.Calls().empty());
            continue;
        }
        EXPECT_FALSE(pages);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, IDS_IMAGE_TOO_MANY_PAGES);
        EXPECT_EQ(box.Calls()[0].args.at(1), std::to_string(kTiffPageLimit));
    }
}

TEST(ImagePageFiles, RunningOutOfMemoryAnywhereInAReadIsItsMessage)
{
    // The threshold dialog is asked in the middle of a read; memory that
    // runs out there ends the read, not the program.
    ScriptedMessageBox box;
    int code = 0;
    // The exception starts in the test's own callback and has to be caught inside the read; if it
    // came through, this call would throw instead of returning null.
    const ImageListPtr pages = ImageLoadFileBinary(PagePath("melody_grey.tif").c_str(), &code,
                                                   [](int, int) -> int { throw std::bad_alloc(); });
    EXPECT_FALSE(pages);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_IMAGE_NO_MEMORY_READ);
    EXPECT_EQ(box.Calls()[0].args.at(0), PagePath("melody_grey.tif"));
    // The progress display must close on the way out of an exception too, not just after a
    // finished read.
    EXPECT_FALSE(platform::GetProgressState().open) << "the display closed with the read";
}

TEST(ImagePageFiles, AReadShowsItsProgressAndCanBeCancelled)
{
    {
        // The block ends this window before the next part installs its own.
        RecordingWindow window(false);
        int code = 0;
        ImageListPtr pages = ImageLoadFile(PagePath("three_pages.tif").c_str(), &code);
        ASSERT_TRUE(pages);
        EXPECT_EQ(ImageListCount(pages.get()), 3);
        // One element that is true means a single Open, with cancelling allowed, for the three
        // pages together.
        EXPECT_EQ(window.opened, std::vector<bool>{true}) << "opened once, with Cancel";
        EXPECT_EQ(window.closed, 1);
        ASSERT_FALSE(window.messages.empty());
        EXPECT_EQ(window.messages.back(), "Reading page images, please wait...");
        ASSERT_FALSE(window.positions.empty());
        // The bar ends at its full length of 1000, and the sorted check below shows that it does
        // not start again at a new page.
        EXPECT_EQ(window.positions.back(), 1000);
        EXPECT_TRUE(std::is_sorted(window.positions.begin(), window.positions.end()));
        // Three pages alone would give a handful of steps; more than 100 means that progress is
        // reported within a page.
        EXPECT_GT(window.positions.size(), 100u) << "the bar moves through the rows";
    }
    {
        // Same file, but now the window cancels as soon as it is pumped.
        RecordingWindow window(true);
        ScriptedMessageBox box;
        int code = 0;
        EXPECT_EQ(ImageLoadFile(PagePath("three_pages.tif").c_str(), &code), nullptr);
        EXPECT_TRUE(box.Calls().empty()) << "the user's own choice needs no message";
        // A cancelled read closes the window once, just as a finished one does.
        EXPECT_EQ(window.closed, 1);
        // Stopping short of 1000 shows that the read was really broken off and not finished first
        // and then thrown away.
        EXPECT_LT(window.positions.back(), 1000);
        EXPECT_FALSE(platform::GetProgressState().open);
    }
}
