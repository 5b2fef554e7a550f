/*
 * Writes image records to TIFF files and checks the result with programs other than the reader
 * under test: tiffdump for the tags, tiffinfo for the structure and compare for the pixels. The
 * helpers build a list of copied records and pick single tag values out of the dump. The failure
 * tests put an old file at the target first and then look at the folder, since a failed save must
 * leave that file as it was and nothing beside it. A ScriptedMessageBox catches the box that a
 * failed save shows.
 */
#include "image_test_support.h"
#include "images/image_files.h"
#include "images/image_strings.h"
#include "support/scripted_message_box.h"

#include <cctype>
#include <gtest/gtest.h>

namespace
{

ImageListPtr listOf(std::initializer_list<const ImageRecord*> records)
{
    ImageListPtr list(ImageListNew());
    for (const ImageRecord* record : records) {
        // The list gets an ImageCopy of each record, so the caller can go on using its own page
        // and put it in another list.
        ImageRecord copy;
        EXPECT_EQ(ImageCopy(&copy, record), kImageOk);
        PutInShell(list.get(), &copy);
    }
    return list;
}

// The value of a tag as tiffdump prints it: "Name (number) TYPE (n) count<value>".
std::string dumpedValue(const std::string& dump, int tag)
{
    // The number is searched for with its brackets and spaces, so that 259 inside another tag's
    // value does not match.
    const std::size_t at = dump.find(" (" + std::to_string(tag) + ") ");
    if (at == std::string::npos)
        return "absent";
    // From "Compression (259) SHORT (3) 1<4>" the text between the angle brackets, "4", is taken.
    const std::size_t open = dump.find('<', at);
    const std::size_t close = dump.find('>', open);
    const std::size_t lineEnd = dump.find('\n', at);
    // A closing bracket beyond the end of the line belongs to a later tag. On a last line without
    // a newline lineEnd is npos, which no position exceeds, so that line still reads.
    if (open == std::string::npos || close == std::string::npos || close > lineEnd)
        return "unreadable";
    std::string value = dump.substr(open + 1, close - open - 1);
    // tiffdump prints the NUL as two characters, a backslash and a zero, so the text loses two and
    // ends as "VEDAL".
    if (value.size() >= 2 && value.compare(value.size() - 2, 2, "\\0") == 0)
        value.resize(value.size() - 2); // the NUL that ends an ASCII tag
    return value;
}

// "YYYY:MM:DD HH:MM:SS"
bool isTiffDateTime(const std::string& text)
{
    const std::string pattern = "dddd:dd:dd dd:dd:dd";
    // Equal lengths come first, because the loop uses one index for both strings.
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters: isdigit is undefined for a negative char other than EOF.
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i])
            return false;
    }
    return true;
}

std::string pixelsDiffering(const std::string& a, const std::string& b)
{
    // compare prints the number of pixels that differ, and null: discards the picture of the
    // differences. The callers compare the text with "0", so an error message fails the check as
    // well.
    return RunTool("compare -metric AE " + Quoted(a) + " " + Quoted(b) + " null:").output;
}

} // namespace

TEST(ImageTiffWrite, EveryFormatCodeWritesItsCompressionAndTheSamePixels)
{
    ImageRecordPtr page = FirstTiffPage("melody.tif");
    ImageSetXDpi(page.get(), 300);
    // Unlike the horizontal 300, so that resolutions written the wrong way round would be noticed.
    ImageSetYDpi(page.get(), 150);
    TempFolder folder;
    struct Row {
        int formatCode;
        const char* compression; // as tiffdump prints the tag's value
    };
    // Each of the three compressions is reached by two format codes; 40 is written as plain 1, for
    // instance, and never appears in the tag itself.
    const Row rows[] = {{1, "1"},      {40, "1"},        {4, "4"},
                        {262184, "4"}, {32773, "32773"}, {65576, "32773"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.formatCode);
        const std::string path = folder.File("page" + std::to_string(row.formatCode) + ".tif");
        ImageListPtr list = listOf({page.get()});
        ASSERT_EQ(ImageSaveList(path.c_str(), list.get(), row.formatCode), kImageOk);

        const std::string dump = RunTool("tiffdump " + Quoted(path)).output;
        // The tags by number: 259 compression, 256 and 257 width and height, 258 bits per sample,
        // 262 photometric, 277 samples per pixel, 278 rows per strip, 284 planar configuration,
        // 305 software, 306 date, 282 and 283 resolutions, 296 their unit.
        EXPECT_EQ(dumpedValue(dump, 259), row.compression) << dump;
        EXPECT_EQ(dumpedValue(dump, 256), "1240");
        EXPECT_EQ(dumpedValue(dump, 257), "1748");
        EXPECT_EQ(dumpedValue(dump, 258), "1");
        EXPECT_EQ(dumpedValue(dump, 262), "0") << "white is zero";
        EXPECT_EQ(dumpedValue(dump, 277), "1");
        EXPECT_EQ(dumpedValue(dump, 278), "1748") << "one strip";
        EXPECT_EQ(dumpedValue(dump, 284), "1");
        EXPECT_EQ(dumpedValue(dump, 305), "VEDAL");
        EXPECT_TRUE(isTiffDateTime(dumpedValue(dump, 306))) << dumpedValue(dump, 306);
        EXPECT_EQ(dumpedValue(dump, 282), "300");
        EXPECT_EQ(dumpedValue(dump, 283), "150");
        EXPECT_EQ(dumpedValue(dump, 296), "absent") << "no unit: readers take inches";

        const ToolResult info = RunTool("tiffinfo " + Quoted(path));
        EXPECT_EQ(info.status, 0) << info.output;
        EXPECT_NE(info.output.find("Software: VEDAL"), std::string::npos) << info.output;
        // The tags may all be right while the pixels are inverted or shifted, so the decoded
        // picture is compared too.
        EXPECT_EQ(pixelsDiffering(path, PagePath("melody.tif")), "0");
    }
}

TEST(ImageTiffWrite, GreyPagesAndPagesWithoutResolution)
{
    ImageRecordPtr grey = FirstTiffPage("melody_grey_aa.tif");
    // Clearing one direction is enough: both resolution tags must then be left out.
    ImageSetXDpi(grey.get(), 0);
    TempFolder folder;
    const std::string path = folder.File("grey.tif");
    ImageListPtr list = listOf({grey.get()});
    ASSERT_EQ(ImageSaveList(path.c_str(), list.get(), kFormatTiffPackBits), kImageOk);
    const std::string dump = RunTool("tiffdump " + Quoted(path)).output;
    EXPECT_EQ(dumpedValue(dump, 258), "8");
    EXPECT_EQ(dumpedValue(dump, 262), "1") << "black is zero";
    EXPECT_EQ(dumpedValue(dump, 282), "absent") << "resolutions only when both are known";
    EXPECT_EQ(dumpedValue(dump, 283), "absent");
    EXPECT_EQ(pixelsDiffering(path, PagePath("melody_grey_aa.tif")), "0");

    int code = 0;
    ImageListPtr back(ImageLoadFile(path.c_str(), &code));
    ASSERT_TRUE(back);
    // Nothing in the file gives a resolution now, so reading it back yields 200 in both
    // directions.
    EXPECT_EQ(ImageGetXDpi(ImageListGet(back.get(), 0)), 200) << "a reader's default";
    EXPECT_EQ(ImageGetYDpi(ImageListGet(back.get(), 0)), 200);
}

TEST(ImageTiffWrite, ListsWriteEveryPageInOrder)
{
    int code = 0;
    ImageListPtr pages(ImageLoadFile(PagePath("three_pages.tif").c_str(), &code));
    ASSERT_TRUE(pages);
    TempFolder folder;
    const std::string path = folder.File("pages.tif");
    ASSERT_EQ(ImageSaveList(path.c_str(), pages.get(), kFormatTiffGroup4), kImageOk);
    const ToolResult info = RunTool("tiffinfo " + Quoted(path));
    EXPECT_EQ(info.status, 0);
    std::size_t directories = 0;
    // Each hit sets `at` to its own start, and ++at steps past it; without that step the same text
    // would be found again for ever.
    for (std::size_t at = 0; (at = info.output.find("TIFF Directory", at)) != std::string::npos;
         ++at)
        ++directories;
    EXPECT_EQ(directories, 3u);

    ImageListPtr back(ImageLoadFile(path.c_str(), &code));
    ASSERT_EQ(ImageListCount(back.get()), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DifferingPixels(ImageListGet(back.get(), i), ImageListGet(pages.get(), i)), 0);

    // The same through copies of an array.
    const ImageRecord* records[] = {ImageListGet(pages.get(), 2), ImageListGet(pages.get(), 0)};
    // The third page goes first, so the 15 staff lines expected at index 0 prove that the array's
    // order is kept. The records belong to `pages`, so they outlive the change of `back` below.
    ASSERT_EQ(ImageSaveArray(path.c_str(), records, 2, kFormatTiffNone), kImageOk);
    back = ImageLoadFile(path.c_str(), &code);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(ImageListCount(back.get()), 2);
    EXPECT_EQ(StaffLineCount(ImageListGet(back.get(), 0)), 15);
    // A missing path or array is refused before the file is touched by either call.
    EXPECT_EQ(ImageSaveArray(nullptr, records, 2, kFormatTiffNone), kImageUnsupported);
    EXPECT_EQ(ImageSaveArray(path.c_str(), nullptr, 2, kFormatTiffNone), kImageUnsupported);
}

TEST(ImageTiffWrite, AListWithAPageThatFailsWritesNothing)
{
    ImageRecordPtr page = FirstTiffPage("melody.tif");
    ImageRecordPtr grey = FirstTiffPage("melody_grey.tif");
    ImageRecordPtr colour = MakeImage(30, 20, kImageRgb, [](int x, int) { return 0x0000FFu * x; });
    struct Row {
        const char* name;
        // Borrowed from the three pages above, which stay alive through the loop; one page may
        // stand in a row twice.
        std::vector<const ImageRecord*> records;
        int formatCode;
        int expected;
        int textId;
    };
    // The bad page follows a good one in the first two rows, so the save fails with part of the
    // list already accepted. Group 4 codes 1-bit pages, so the grey one is turned down with
    // kImageTiffError and not with kImageUnsupported.
    const Row rows[] = {
        {"a colour page between two good ones",
         {page.get(), colour.get(), page.get()},
         kFormatTiffGroup4,
         kImageUnsupported,
         IDS_IMAGE_PAGE_NOT_WRITABLE},
        {"a grey page that Group 4 cannot code",
         {page.get(), grey.get()},
         kFormatTiffGroup4,
         kImageTiffError,
         IDS_IMAGE_NOT_WRITTEN},
        {"an unknown format code", {page.get()}, 2, kImageUnsupported, IDS_IMAGE_UNKNOWN_FORMAT},
        {"no page at all", {}, kFormatTiffNone, kImageUnsupported, IDS_IMAGE_NOTHING_TO_WRITE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string path = folder.File("scan.tif");
        // Three bytes that are no TIFF, so a save that touched the old file would show at once.
        WriteBytes(path, {'o', 'l', 'd'});
        ImageListPtr list(ImageListNew());
        for (const ImageRecord* record : row.records) {
            ImageRecord copy;
            ImageCopy(&copy, record);
            PutInShell(list.get(), &copy);
        }
        ScriptedMessageBox box;
        EXPECT_EQ(ImageSaveList(path.c_str(), list.get(), row.formatCode), row.expected);
        EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}))
            << "the old file stays";
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"scan.tif"}) << "no temporary file left";
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, row.textId);
    }
}

TEST(ImageTiffWrite, FilesThatCannotBeCreated)
{
    ImageRecordPtr page = FirstTiffPage("melody.tif");
    TempFolder folder;
    const std::string path = folder.File("no such folder/page.tif");
    ImageListPtr list = listOf({page.get()});
    ScriptedMessageBox box;
    // The same cause gives -1 from the list call and kImageTiffError from the one-page call, so
    // callers should compare with kImageOk and not with one error code. Each call shows its own
    // box.
    EXPECT_EQ(ImageSaveList(path.c_str(), list.get(), kFormatTiffGroup4), -1);
    EXPECT_EQ(ImageSaveTiff(path.c_str(), page.get(), kFormatTiffGroup4), kImageTiffError);
    ASSERT_EQ(box.Calls().size(), 2u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_IMAGE_NOT_WRITTEN);
    EXPECT_NE(box.Calls()[0].Text().find("No such file or directory"), std::string::npos)
        << box.Calls()[0].Text();
}

TEST(ImageTiffWrite, OnePageFilesReplaceTheOldFileWhole)
{
    ImageRecordPtr page = FirstTiffPage("melody.tif");
    TempFolder folder;
    const std::string path = folder.File("page.tif");
    WriteBytes(path, {'o', 'l', 'd'});
    // 640 is a mode that a newly created file seldom gets by default, so finding it afterwards
    // shows that it was carried over.
    RunTool("chmod 640 " + Quoted(path));

    ASSERT_EQ(ImageSaveTiff(path.c_str(), page.get(), kFormatTiffNoneAlt), kImageOk);
    EXPECT_EQ(dumpedValue(RunTool("tiffdump " + Quoted(path)).output, 259), "1");
    EXPECT_EQ(RunTool("stat -c %a " + Quoted(path)).output, "640\n") << "the old file's mode";
    // ImageSaveTiff does not follow the table of codes that ImageSaveList uses: PackBits is asked
    // for here and Group 4 is written.
    ASSERT_EQ(ImageSaveTiff(path.c_str(), page.get(), kFormatTiffPackBits), kImageOk);
    EXPECT_EQ(dumpedValue(RunTool("tiffdump " + Quoted(path)).output, 259), "4")
        << "any code but 40 writes Group 4";
    EXPECT_EQ(pixelsDiffering(path, PagePath("melody.tif")), "0");

    ImageRecordPtr colour = MakeImage(8, 8, kImageRgb, [](int, int) { return 0u; });
    ScriptedMessageBox box;
    EXPECT_EQ(ImageSaveTiff(path.c_str(), colour.get(), kFormatTiffGroup4), kImageUnsupported);
    // After the refused colour page the file must still hold the page saved just before, with no
    // second file in the folder.
    EXPECT_EQ(pixelsDiffering(path, PagePath("melody.tif")), "0") << "the page written before";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"page.tif"});
}

TEST(ImageTiffWrite, DateTimeFieldsAreTwoDigits)
{
    std::tm fifthOfJanuary{};
    // std::tm counts years from 1900 and months from 0, so 124 and 0 must come out as 2024 and 01.
    fifthOfJanuary.tm_year = 2024 - 1900;
    fifthOfJanuary.tm_mon = 0;
    fifthOfJanuary.tm_mday = 5;
    fifthOfJanuary.tm_hour = 7;
    fifthOfJanuary.tm_min = 3;
    fifthOfJanuary.tm_sec = 9;
    // Nineteen characters and the closing NUL, which is the fixed length of a TIFF date.
    char text[20];
    FormatTiffDateTime(fifthOfJanuary, text);
    EXPECT_STREQ(text, "2024:01:05 07:03:09");
}
