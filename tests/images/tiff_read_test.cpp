/*
 * Reads TIFF files into image records and compares them with known pixels, resolutions and error
 * reports. One engraved page serves as the reference for the same page stored in other
 * compressions, photometrics and orientations. The tests take two paths: loaders that return a
 * whole list and report a failure in a message box, and the steps TiffOpenRead, LoadTiff,
 * NextTIFFImage and TiffClose, which report through their results. A ScriptedMessageBox must exist
 * before a load whose boxes are to be counted. The allocation hook and libtiff's error handler
 * outlast a single call, so the tests that set them put them back before checking results.
 */
#include "image_test_support.h"
#include "images/image_files.h"
#include "images/image_memory.h"
#include "images/image_strings.h"
#include "images/pixel_ops.h"
#include "support/scripted_message_box.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <tiffio.h>

TEST(ImageTiffRead, PagesAsOtherProgramsWriteThem)
{
    ImageRecordPtr reference = FirstTiffPage("melody.tif"); // Ghostscript's Group 4 page
    ASSERT_TRUE(reference);
    // The rows below are compared with this page, so it is checked by itself first; otherwise a
    // reader that spoilt all the files alike would pass.
    ASSERT_EQ(StaffLineCount(reference.get()), 15) << "three staves of five lines";

    struct Row {
        const char* name;
        const char* file;
        bool binary;     // read with ImageLoadFileBinary
        // The TIFF tag's value as stored in the file: 1 is uncompressed, 4 is Group 4 and 32773 is
        // PackBits. It stays that of the file when the page is made 1-bit.
        int code;        // compression of the first page
        int type;        // of the first page
        int xDpi, yDpi;  // through the dpi accessors
        bool sameAsPage; // pixel for pixel the engraved page (thresholded when grey)
        const char* warning = nullptr;
    };
    // Resolutions lose their fraction instead of being rounded: 118.11 pixels per centimetre x
    // 2.54 = 299.9994 dpi, which reads as 299. Without a unit the vertical 310 is scaled by 600 /
    // 300 to give 620.
    const Row rows[] = {
        {"Group 4 by Ghostscript", "melody.tif", false, 4, kImageBinary, 300, 300, true},
        {"uncompressed by tiffcp", "melody_none.tif", false, 1, kImageBinary, 300, 300, true},
        {"PackBits by tiffcp", "melody_packbits.tif", false, 32773, kImageBinary, 300, 300, true},
        {"118.11 pixels per centimetre", "melody_cm.tif", false, 4, kImageBinary, 299, 299, true},
        {"no resolution tags", "melody_nores.tif", false, 4, kImageBinary, 200, 200, true},
        // Without a unit the page is taken as 4 inches wide (1240 / 4 = 310
        // dpi vertically), horizontally in the ratio of the two tags.
        {"600 by 300 without a unit", "melody_nounit.tif", false, 4, kImageBinary, 620, 310, true},
        {"1-bit min-is-black keeps its black", "melody_minisblack.tif", false, 1, kImageBinary, 300,
         300, true},
        {"orientation 4, rows bottom first", "melody_orient4.tif", false, 4, kImageBinary, 300, 300,
         true},
        {"orientation 5 read as it stands", "melody_orient5.tif", false, 4, kImageBinary, 300, 300,
         true, "Orientation non geree: 5"},
        {"1-bit without photometric: white is zero", "melody_nophotometric.tif", false, 1,
         kImageBinary, 300, 300, true},
        {"8-bit min-is-black", "melody_grey.tif", false, 1, kImageGrey, 300, 300, false},
        {"8-bit without photometric: black is zero", "melody_grey_nophotometric.tif", true, 1,
         kImageBinary, 300, 300, true},
        {"8-bit min-is-black made 1-bit", "melody_grey.tif", true, 1, kImageBinary, 300, 300, true},
        {"8-bit min-is-white made 1-bit", "melody_grey_miniswhite.tif", true, 1, kImageBinary, 300,
         300, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MessageLog log;
        ScriptedMessageBox box;
        int code = 0;
        // Both loaders give a list and the first page's compression. The empty prompt means that
        // nobody is asked for a threshold, so a grey page takes the automatic one.
        ImageListPtr pages(row.binary ? ImageLoadFileBinary(PagePath(row.file).c_str(), &code, {})
                                      : ImageLoadFile(PagePath(row.file).c_str(), &code));
        ASSERT_TRUE(pages);
        EXPECT_TRUE(box.Calls().empty());
        ASSERT_EQ(ImageListCount(pages.get()), 1);
        const ImageRecord* page = ImageListGet(pages.get(), 0);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(ImageGetType(page), row.type);
        EXPECT_EQ(ImageGetXDpi(page), row.xDpi);
        EXPECT_EQ(ImageGetYDpi(page), row.yDpi);
        // The header holds pixels per metre as dpi times a whole 39, so 300 dpi is stored as 11700
        // and not as the exact 11811.
        EXPECT_EQ(ImageGetBitmapInfo(page)->biXPelsPerMeter, row.xDpi * 39);
        if (row.sameAsPage) {
            EXPECT_EQ(DifferingPixels(page, reference.get()), 0);
        }
        // A DIB row fills whole 32-bit words, so a 1-bit row of 1240 pixels takes 1248 bits and
        // leaves 8 over. Inverting whole bytes would set those 8 unless they are cleared
        // afterwards.
        EXPECT_EQ(PaddingBitsSet(page), 0) << "rows end in clear bits, inverted or not";
        if (row.warning != nullptr) {
            EXPECT_TRUE(log.Has("LoadTiff", kImageMessageWarning, row.warning));
        }
    }
}

TEST(ImageTiffRead, GreyPagesKeepZeroBlackWhateverTheirPhotometric)
{
    ImageRecordPtr reference = FirstTiffPage("melody.tif");
    // Both files must come out with the same greys, 0 for ink and 255 for paper, so code that uses
    // a grey record need not know which photometric its file had.
    for (const char* name : {"melody_grey.tif", "melody_grey_miniswhite.tif"}) {
        ImageRecordPtr grey = FirstTiffPage(name);
        ASSERT_EQ(ImageGetType(grey.get()), kImageGrey) << name;
        long long mismatches = 0;
        for (int y = 0; y < ImageGetHeight(grey.get()); ++y)
            for (int x = 0; x < ImageGetWidth(grey.get()); ++x)
                mismatches += Pixel(grey.get(), x, y) != (Pixel(reference.get(), x, y) ? 0u : 255u);
        // Mismatches are counted and checked once per file, since a check at each pixel could
        // print two million failures for a 1240 x 1748 page.
        EXPECT_EQ(mismatches, 0) << name;
    }
}

TEST(ImageTiffRead, AMultiPageFileGivesEveryPage)
{
    int code = 0;
    ImageListPtr pages(ImageLoadFile(PagePath("three_pages.tif").c_str(), &code));
    ASSERT_TRUE(pages);
    EXPECT_EQ(code, 4);
    ASSERT_EQ(ImageListCount(pages.get()), 3);
    // The pages hold 5, 10 and 15 staff lines, so the count proves the order of the pages as well
    // as their number.
    for (int i = 0; i < 3; ++i) {
        const ImageRecord* page = ImageListGet(pages.get(), i);
        EXPECT_EQ(ImageGetType(page), kImageBinary);
        // A6 is 105 x 148 mm: 105 / 25.4 x 300 = 1240 and 148 / 25.4 x 300 = 1748.
        EXPECT_EQ(ImageGetWidth(page), 1240) << "A6 at 300 dpi";
        EXPECT_EQ(ImageGetHeight(page), 1748);
        EXPECT_EQ(StaffLineCount(page), 5 * (i + 1))
            << "page " << i + 1 << " holds " << i + 1 << " staves";
    }

    // Step by step through the same file.
    TiffFilePtr file = TiffOpenRead(PagePath("three_pages.tif").c_str());
    ASSERT_NE(file, nullptr);
    std::uint16_t compression = 0;
    EXPECT_EQ(TiffGetCompression(file.get(), &compression), kImageOk);
    EXPECT_EQ(compression, 4);
    // The file opens on its first page, so two steps reach the third. A result of 1 means that the
    // file moved on to another page.
    EXPECT_EQ(NextTIFFImage(file.get()), 1);
    EXPECT_EQ(NextTIFFImage(file.get()), 1);
    ImageRecord third;
    // LoadTiff reads the page the file stands on and does not move on; the steps are left to
    // NextTIFFImage.
    ASSERT_EQ(LoadTiff(file.get(), &third), kImageOk);
    EXPECT_EQ(StaffLineCount(&third), 15);
    EXPECT_EQ(NextTIFFImage(file.get()), 0);
    // Asked again at the end, it must still answer 0, so a loop that steps until 0 can safely ask
    // once too often.
    EXPECT_EQ(NextTIFFImage(file.get()), 0);
    EXPECT_EQ(TiffClose(std::move(file)), kImageOk);
    // LoadTiff filled a local record that no ImageRecordPtr owns, so it is released by hand.
    ImageRelease(&third);
}

TEST(ImageTiffRead, PalettesAndColourAreRefused)
{
    struct Row {
        const char* name;
        const char* file;
        const char* detail; // in the message box text
    };
    const Row rows[] = {
        {"RGB", "melody_rgb.tif", "samples per pixel 3, bits per sample 8"},
        {"8-bit palette", "palette8.tif", "photometric interpretation 3"},
        {"16-bit grey", "grey16bit.tif", "samples per pixel 1, bits per sample 16"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MessageLog log;
        ScriptedMessageBox box;
        int code = 0;
        EXPECT_EQ(ImageLoadFile(PagePath(row.file).c_str(), &code), nullptr);
        EXPECT_TRUE(
            log.Has("LoadTIFF", kImageMessageError, "Image N&B et 256 niveaux de gris seulement"));
        // One refused file gives exactly one box, although the reason also goes to the log.
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, IDS_IMAGE_PAGE_KIND);
        EXPECT_NE(box.Calls()[0].Text().find(row.detail), std::string::npos)
            << box.Calls()[0].Text();

        // The same file once more through the single steps, where the refusal comes back as a
        // code.
        TiffFilePtr file = TiffOpenRead(PagePath(row.file).c_str());
        ImageRecord page;
        EXPECT_EQ(LoadTiff(file.get(), &page), kImageUnsupported);
        // A refused page leaves no pixels in the record, so the caller has nothing to release.
        EXPECT_EQ(page.m_pDib, nullptr);
        TiffClose(std::move(file));
    }
}

TEST(ImageTiffRead, GreyPagesAreThresholdedAutomaticallyOrAsAsked)
{
    // Ghostscript's anti-aliased grey rendering of the page thresholds to
    // almost exactly its fax rendering.
    ImageRecordPtr reference = FirstTiffPage("melody.tif");
    ImageRecordPtr grey = FirstTiffPage("melody_grey_aa.tif");
    // Worked out separately here, because the prompt must be offered this same value as its
    // starting point.
    const int automatic = ImageAutoThreshold(grey.get());

    ImageListPtr pages(ImageLoadTiffBinary(PagePath("melody_grey_aa.tif").c_str(), {}));
    ASSERT_TRUE(pages);
    const ImageRecord* page = ImageListGet(pages.get(), 0);
    EXPECT_EQ(ImageGetType(page), kImageBinary);
    // The two renderings differ only along the edges of the ink.
    EXPECT_GT(CoveredShare(page, reference.get(), 1), 0.999);
    // The share is taken both ways, since one direction alone would also be high if one page
    // merely held more ink than the other.
    EXPECT_GT(CoveredShare(reference.get(), page, 1), 0.999);

    struct Row {
        const char* name;
        // Stands in for the user: takes the threshold offered and returns the one chosen.
        std::function<int(int)> answer;
        int expected; // threshold used; -1 for the automatic one
    };
    const Row rows[] = {
        {"cancelled: keeps the automatic threshold", [](int initial) { return initial; }, -1},
        {"a threshold chosen", [](int) { return 100; }, 100},
        {"an answer past 255 is taken as 255", [](int) { return 999; }, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> asked;
        std::vector<int> pages;
        // Records what the loader asks. The vectors are captured by reference, which holds because
        // the prompt is used within this pass of the loop; this `pages` hides the list of the same
        // name outside.
        const ThresholdPrompt ask = [&](int page, int initial) {
            pages.push_back(page);
            asked.push_back(initial);
            return row.answer(initial);
        };
        int code = 0;
        ImageListPtr answered(
            ImageLoadFileBinary(PagePath("melody_grey_aa.tif").c_str(), &code, ask));
        ASSERT_TRUE(answered);
        EXPECT_EQ(asked, std::vector<int>{automatic});
        // One grey page means one question, and the page number given to the prompt counts from 1,
        // unlike the index of ImageListGet.
        EXPECT_EQ(pages, std::vector<int>{1});
        ImageRecordPtr expected(ImageNew());
        // The expected page comes from ImageThreshold on the same grey page, so the loader must
        // agree with it exactly; for the answer 999 the value used here is 255.
        ImageThreshold(expected.get(), grey.get(), row.expected < 0 ? automatic : row.expected);
        EXPECT_EQ(DifferingPixels(ImageListGet(answered.get(), 0), expected.get()), 0);
    }

    std::vector<int> asked;
    ImageListPtr binary(ImageLoadTiffBinary(PagePath("three_pages.tif").c_str(), [&](int, int t) {
        asked.push_back(t);
        return t;
    }));
    ASSERT_TRUE(binary);
    EXPECT_TRUE(asked.empty()) << "1-bit pages ask nothing";
    EXPECT_EQ(ImageListCount(binary.get()), 3);
}

TEST(ImageTiffRead, FilesThatAreNotTiffSayWhy)
{
    TempFolder folder;
    WriteBytes(folder.File("notes.txt"), {'n', 'o', 't', 'e', 's', '\n'});
    // A Group 4 file cut off in the middle of its page data (its directory
    // comes first).
    std::vector<std::uint8_t> cut = ReadBytes(PagePath("melody.tif"));
    // Half the bytes keep the header and the directory, so the file still opens and the fault
    // shows up when the strip is read.
    cut.resize(cut.size() / 2);
    WriteBytes(folder.File("cut.tif"), cut);

    struct Row {
        const char* name;
        std::string path;
    };
    const Row rows[] = {
        {"text file", folder.File("notes.txt")},
        {"file cut in half", folder.File("cut.tif")},
        {"tiles instead of strips", PagePath("melody_tiled.tif")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedMessageBox box;
        int code = 0;
        EXPECT_EQ(ImageLoadFile(row.path.c_str(), &code), nullptr);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, IDS_IMAGE_TIFF_UNREADABLE);
        // The box text takes two arguments: the path as the caller gave it, then the reason.
        EXPECT_EQ(box.Calls()[0].args.at(0), row.path);
        EXPECT_FALSE(box.Calls()[0].args.at(1).empty()) << "libtiff's own reason";
    }
    TiffFilePtr file = TiffOpenRead(folder.File("cut.tif").c_str());
    ASSERT_NE(file, nullptr) << "the header is intact";
    ImageRecord page;
    // Opening reads the header and the directory; the missing data is met here, and the half-read
    // page must not be left in the record.
    EXPECT_EQ(LoadTiff(file.get(), &page), kImageTiffError);
    EXPECT_EQ(page.m_pDib, nullptr);
    TiffClose(std::move(file));
}

TEST(ImageTiffRead, PagesBeyond32767PixelsAreRefused)
{
    TempFolder folder;
    const std::string path = folder.File("wide.tif");
    std::filesystem::copy_file(PagePath("melody_none.tif"), path);
    // tiffset changes the tag in place, hence the copy. The width of 40000 goes past the largest
    // signed 16-bit number, 32767, while the height keeps its 1748, and the message must name
    // both.
    const ToolResult set = RunTool("tiffset -s ImageWidth 40000 " + Quoted(path));
    ASSERT_EQ(set.status, 0) << set.output;

    ScriptedMessageBox box;
    int code = 0;
    EXPECT_EQ(ImageLoadFile(path.c_str(), &code), nullptr);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_IMAGE_PAGE_TOO_LARGE);
    EXPECT_NE(box.Calls()[0].Text().find("40000 x 1748"), std::string::npos)
        << box.Calls()[0].Text();
}

TEST(ImageTiffRead, ImplausibleResolutionsReadAsNone)
{
    // The page is 1240 pixels wide; values are set by tiffset as a user's
    // damaged or hostile file would hold them.
    struct Row {
        const char* name;
        const char* unit;
        const char* x;
        const char* y;
        int xDpi, yDpi;
    };
    // Units are the TIFF values 1 for none, 2 for inch and 3 for centimetre. Each direction is
    // judged by itself: 10000.5 falls back to 200 while the 300 beside it stays. In the first row
    // y is 1240 / 4 = 310, and the ratio carries x far past 10,000.
    const Row rows[] = {
        {"no unit, a ratio past any page", "1", "999999", "0.0001", 200, 310},
        {"999,999 pixels per centimetre", "3", "999999", "999999", 200, 200},
        {"10,000 dpi, the most a page may have", "2", "10000", "10000", 10000, 10000},
        {"just past 10,000 dpi", "2", "10000.5", "300", 200, 300},
        {"below one dpi", "2", "0.5", "300", 200, 300},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.File("page.tif");
        // Copied afresh for each row, since tiffset would otherwise leave the tags of the row
        // before in the file.
        std::filesystem::copy_file(PagePath("melody.tif"), path,
                                   std::filesystem::copy_options::overwrite_existing);
        // Joined by &&, so a failure of one of the three commands shows in the status and the row
        // does not go on with half its tags set.
        const ToolResult set =
            RunTool("tiffset -s ResolutionUnit " + std::string(row.unit) + " " + Quoted(path) +
                    " && tiffset -s XResolution " + row.x + " " + Quoted(path) +
                    " && tiffset -s YResolution " + row.y + " " + Quoted(path));
        ASSERT_EQ(set.status, 0) << set.output;

        ScriptedMessageBox box;
        int code = 0;
        ImageListPtr pages = ImageLoadFile(path.c_str(), &code);
        ASSERT_TRUE(pages);
        // An unusable resolution is no error: the page loads and no box appears.
        EXPECT_TRUE(box.Calls().empty());
        const ImageRecord* page = ImageListGet(pages.get(), 0);
        EXPECT_EQ(ImageGetXDpi(page), row.xDpi);
        EXPECT_EQ(ImageGetYDpi(page), row.yDpi);
    }
}

TEST(ImageTiffRead, RunningOutOfMemoryFailsTheRead)
{
    ScriptedMessageBox box;
    // The 1-bit page needs about 156 bytes x 1748 rows = 272,688 bytes, so its pixels are refused
    // while small requests still succeed.
    ImageSetAllocFailure([](std::size_t bytes) { return bytes > 100000; });
    int code = 0;
    ImageListPtr pages(ImageLoadFile(PagePath("three_pages.tif").c_str(), &code));
    // Put back straight after the load, because a failing ASSERT would leave the test with the
    // hook still set for those that follow.
    ImageSetAllocFailure({});
    EXPECT_FALSE(pages);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_IMAGE_NO_MEMORY_READ);
}

TEST(ImageTiffRead, ErrorsStayWithTheFileThatMadeThem)
{
    // libtiff's process-wide handlers never hear of our files' errors.
    static int globalErrors = 0;
    // libtiff takes a plain function pointer, so the lambda can capture nothing and has to count
    // in a static variable.
    const TIFFErrorHandler previous =
        TIFFSetErrorHandler([](const char*, const char*, va_list) { ++globalErrors; });
    TempFolder folder;
    WriteBytes(folder.File("notes.txt"), {'x', 'y', 'z', 'w', '1', '2', '3', '4'});
    EXPECT_EQ(TiffOpenRead(folder.File("notes.txt").c_str()), nullptr);
    EXPECT_EQ(TiffOpenRead(folder.File("missing.tif").c_str()), nullptr);
    // Restored before the check, so that the handler of this test does not outlive it.
    TIFFSetErrorHandler(previous);
    EXPECT_EQ(globalErrors, 0);

    MessageLog log;
    TiffFilePtr file = TiffOpenWrite(folder.File("out.tif").c_str());
    ASSERT_NE(file, nullptr);
    // Stepping through pages belongs to reading, so a file open for writing refuses it, logs the
    // reason and can still be closed normally.
    EXPECT_EQ(NextTIFFImage(file.get()), kImageUnsupported);
    EXPECT_TRUE(log.Has("NextTIFFImage", kImageMessageError, "fichier TIFF pas en lecture"));
    EXPECT_EQ(TiffClose(std::move(file)), kImageOk);
}
