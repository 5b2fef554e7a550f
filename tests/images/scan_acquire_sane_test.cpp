// The acquisition through SANE's own test and pnm backends in a private
// configuration: polarity on both roads (black and white, and grey through
// Override Grey), the crop of a frame the device takes only to the
// millimetre, the feeder's file, and LilyPond pages scanned pixel for pixel.

#include "../platform/sane_test_config.h"
#include "image_test_support.h"
#include "images/image_files.h"
#include "images/scan_acquire.h"
#include "platform/sane_scan_source.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Installs a SANE source with the device options given, in the private
// configuration.
class SaneAcquire
{
public:
    explicit SaneAcquire(std::vector<platform::ScanDeviceOption> options,
                         const std::string& device = "test:0")
        : m_Source((SaneTestConfig::Install(), std::move(options)))
    {
        SetScanSource(&m_Source);
        SetScanDeviceName(device);
        ImgClearRequests();
    }
    ~SaneAcquire()
    {
        ImgClearRequests();
        SetScanSource(nullptr);
        SetScanDeviceName({});
    }
    SaneAcquire(const SaneAcquire&) = delete;
    SaneAcquire& operator=(const SaneAcquire&) = delete;

private:
    platform::CSaneScanSource m_Source;
};

// Every pixel of a 1-bit handle-sense page white (true) or black (false).
bool AllBinary(const ImageRecord* record, bool white)
{
    const int bytes = ImageGetWidth(record) / 8;
    for (int y = 0; y < ImageGetHeight(record); ++y)
        for (int b = 0; b < bytes; ++b)
            if (ImageGetRow(record, y)[b] != (white ? 0xFF : 0x00))
                return false;
    return true;
}

TEST(SaneAcquireTest, SolidPagesKeepTheirPolarityOnBothRoads)
{
    const struct {
        const char* name;
        const char* picture;
        bool grey; // Override Grey: scanned grey, thresholded here
        bool white;
    } rows[] = {
        {"black, 1 bit", "Solid black", false, false},
        {"white, 1 bit", "Solid white", false, true},
        {"black, grey", "Solid black", true, false},
        {"white, grey", "Solid white", true, true},
    };
    for (const auto& row : rows) {
        SaneAcquire scanner{{{"test-picture", row.picture}}};
        ImgRequestCapability(kScanRequestXResolution, 50);
        ImgRequestCapability(kScanRequestYResolution, 50);
        ImgRequestCapability(kScanRequestBitDepth, row.grey ? 8 : 1);
        CBlockingScanWait wait;
        ImageHandle handle;
        ASSERT_EQ(ImgAcquire(wait, false, &handle, row.grey), 0) << row.name;
        EXPECT_EQ(ImageGetBitCount(ImgRecord(handle.get())), row.grey ? 8 : 1) << row.name;
        // The resolution read back, in pixels per metre.
        EXPECT_EQ(ImageGetBitmapInfo(ImgRecord(handle.get()))->biYPelsPerMeter, 1968) << row.name;
        ASSERT_EQ(ImgConvertDepth(handle.get(), 176), kImgOk);
        EXPECT_TRUE(AllBinary(ImgRecord(handle.get()), row.white)) << row.name;
    }
}

TEST(SaneAcquireTest, AFrameOffTheMillimetreIsCroppedToThePixel)
{
    // The test backend takes its frame in whole millimetres here.
    SaneAcquire scanner{{{"test-picture", "Grid"}}};
    ImgRequestCapability(kScanRequestXResolution, 254);
    ImgRequestCapability(kScanRequestYResolution, 254);
    ImgRequestCapability(kScanRequestBitDepth, 8);
    // 0.5 to 2.5 inches: 12.7 to 63.5 mm.
    ImgSetScanFrame(0.5, 0.5, 2.5, 2.5);
    CBlockingScanWait wait;
    ImageHandle handle;
    ASSERT_EQ(ImgAcquire(wait, false, &handle, true), 0);
    const ImageRecord* page = ImgRecord(handle.get());
    // Two inches at 254 dpi.
    EXPECT_NEAR(ImageGetWidth(page), 508, 2);
    EXPECT_NEAR(ImageGetHeight(page), 508, 2);
}

TEST(SaneAcquireTest, TheFeederOfTheTestBackendFillsAFileOfTenPages)
{
    SaneAcquire scanner{{}};
    TempFolder folder;
    const std::string path = folder.File("~scantmp.tif");
    ImgRequestCapability(kScanRequestXResolution, 20);
    ImgRequestCapability(kScanRequestYResolution, 20);
    CBlockingScanWait wait;
    ASSERT_EQ(ImgAcquireToFile(wait, path.c_str(), false, true, kMaxFeederPages, 128), 0);
    const ToolResult info = RunTool("tiffinfo " + Quoted(path));
    std::size_t directories = 0;
    for (std::size_t at = info.output.find("TIFF Directory"); at != std::string::npos;
         at = info.output.find("TIFF Directory", at + 1))
        ++directories;
    EXPECT_EQ(directories, 10u) << info.output;
    EXPECT_NE(info.output.find("CCITT Group 4"), std::string::npos);
}

TEST(SaneAcquireTest, APnmPageIsScannedPixelForPixel)
{
    ImageHandle source;
    ASSERT_EQ(ImgLoadPage(PagePath("melody.tif").c_str(), 1, &source), kImgOk);
    const ImageRecord* expected = ImgRecord(source.get());
    const struct {
        const char* name;
        const char* file;
        bool grey;
    } rows[] = {{"black and white", "melody.pbm", false}, {"Override Grey", "melody.pgm", true}};
    for (const auto& row : rows) {
        SaneAcquire scanner{{{"filename", PagePath(row.file)}}, "pnm:0"};
        ImgRequestCapability(kScanRequestXResolution, 350);
        ImgRequestCapability(kScanRequestYResolution, 350);
        CBlockingScanWait wait;
        ImageHandle handle;
        ASSERT_EQ(ImgAcquire(wait, false, &handle, row.grey), 0) << row.name;
        const ImageRecord* scanned = ImgRecord(handle.get());
        // 350 dpi is not in the backend's list, which ends at 300.
        EXPECT_EQ(ImageGetBitmapInfo(scanned)->biYPelsPerMeter, 11811) << row.name;
        ASSERT_EQ(ImgConvertDepth(handle.get(), 128), kImgOk);
        ASSERT_EQ(ImageGetWidth(scanned), ImageGetWidth(expected)) << row.name;
        ASSERT_EQ(ImageGetHeight(scanned), ImageGetHeight(expected)) << row.name;
        const int bytes = ImageGetWidth(expected) / 8;
        int differing = 0;
        for (int y = 0; y < ImageGetHeight(expected); ++y)
            differing += std::memcmp(ImageGetRow(scanned, y), ImageGetRow(expected, y), bytes) != 0;
        EXPECT_EQ(differing, 0) << row.name;
    }
}

} // namespace
