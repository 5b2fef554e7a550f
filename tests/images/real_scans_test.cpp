/*
 * Checks that the TIFF loader reads real scans with the expected size, resolution and page count.
 * Suite set-up collects one expected record per source and converts the sources into a temporary
 * folder. The test then only reads both, so the folder has to outlive it. Missing fixtures end the
 * suite set-up quietly and become a failure in SetUp instead.
 */
#include "image_test_support.h"
#include "images/image_files.h"
#include "support/scripted_message_box.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

struct ScanPage {
    std::string name;
    std::string tiff;
    int width = 0;
    int height = 0;
    int pages = 1;
    int dpi = 0; // as the TIFF gives it, in whole dpi
};

// Real scans and engraved PDF files from other programs, turned into TIFF
// once for the whole suite: the PNG scans by ImageMagick, the PDF files by
// Ghostscript at 350 dpi.
class ImageRealScans : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The list is static and outlives a run of the suite, so a repeated run in one process
        // would otherwise add each page twice.
        s_pages.clear();
        const std::filesystem::path fixtures = SharedFixtures();
        if (fixtures.empty())
            return;
        s_pFolder = std::make_unique<TempFolder>();
        std::string conversions; // run side by side, then waited for
        for (const auto& entry : std::filesystem::directory_iterator(fixtures / "scans")) {
            const std::string source = entry.path().string();
            ScanPage page;
            page.name = entry.path().filename().string();
            // Two sources sharing a stem would write the same .tif, so stems must differ across
            // .png and .pdf.
            page.tiff = s_pFolder->File(entry.path().stem().string() + ".tif");
            if (entry.path().extension() == ".png") {
                // Size and resolution as ImageMagick reads them from the PNG.
                std::istringstream facts(
                    RunTool("identify -format '%w %h %x %U' " + Quoted(source)).output);
                double resolution = 0;
                std::string units;
                facts >> page.width >> page.height >> resolution >> units;
                // The product is cut, not rounded: 118.11 pixels per centimetre gives 299.9994 and
                // so 299. Any other unit name gives 200.
                page.dpi = units == "PixelsPerCentimeter" ? static_cast<int>(resolution * 2.54)
                           : units == "PixelsPerInch"     ? static_cast<int>(resolution)
                                                          : 200;
                conversions += "convert " + Quoted(source) + " -threshold 60% -compress Group4 " +
                               Quoted(page.tiff) + " & ";
            } else if (entry.path().extension() == ".pdf") {
                // stoi throws if the output does not begin with a number, so a failed page count
                // cannot pass as zero pages.
                page.pages = std::stoi(RunTool("gs -q -dNODISPLAY -dNOSAFER -c '(" + source +
                                               ") (r) file runpdfbegin pdfpagecount = quit'")
                                           .output);
                page.width = 2975; // letter at 350 dpi
                page.height = 3850;
                page.dpi = 350;
                conversions += "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg4 -r350 "
                               "-sPAPERSIZE=letter -dFIXEDMEDIA -sOutputFile=" +
                               Quoted(page.tiff) + " " + Quoted(source) + " & ";
            } else {
                continue;
            }
            s_pages.push_back(page);
        }
        // The jobs run in the background of one shell, so "wait" has to end that same command;
        // without it the test could open half-written files.
        RunTool(conversions + "wait");
    }
    static void TearDownTestSuite() { s_pFolder.reset(); }
    void SetUp() override
    {
        if (SharedFixtures().empty())
            FAIL() << "the test data folder " << ORVANTA_FIXTURES_DIR << " is missing";
    }

    static inline std::unique_ptr<TempFolder> s_pFolder;
    static inline std::vector<ScanPage> s_pages;
};

TEST_F(ImageRealScans, EveryScanReadsWithItsSizeAndResolution)
{
    // Without this floor an empty folder would pass, since the loop below would have nothing to
    // check.
    ASSERT_GE(s_pages.size(), 8u);
    for (const ScanPage& page : s_pages) {
        SCOPED_TRACE(page.name);
        ScriptedMessageBox box;
        int code = 0;
        ImageListPtr pages(ImageLoadFileBinary(page.tiff.c_str(), &code, {}));
        ASSERT_TRUE(pages);
        EXPECT_TRUE(box.Calls().empty());
        EXPECT_EQ(code, 4);
        ASSERT_EQ(ImageListCount(pages.get()), page.pages);
        for (int i = 0; i < page.pages; ++i) {
            const ImageRecord* record = ImageListGet(pages.get(), i);
            EXPECT_EQ(ImageGetWidth(record), page.width);
            EXPECT_EQ(ImageGetHeight(record), page.height);
            EXPECT_EQ(ImageGetXDpi(record), page.dpi);
            EXPECT_EQ(ImageGetYDpi(record), page.dpi);
            // Printed music: some ink, mostly paper.
            const double ink = static_cast<double>(BlackPixels(record)) /
                               (static_cast<double>(page.width) * page.height);
            // For a page of 2975 by 3850 the bounds are about 57,269 and 4,581,500 black pixels,
            // so a blank, solid or inverted page fails.
            EXPECT_GT(ink, 0.005);
            EXPECT_LT(ink, 0.4);
        }
    }
}
