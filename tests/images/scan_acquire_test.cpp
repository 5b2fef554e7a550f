// The acquisition over a fake device: the request queue in order and when it
// empties, the pages in handle sense, the crop after an inexact frame (and
// none when the actual frame is empty), the feeder's file of many pages, and
// Cancel during a transfer on the worker thread.

#include "fake_scan_source.h"
#include "image_test_support.h"
#include "images/image_files.h"
#include "images/scan_acquire.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace
{

using platform::ScanCapability;

// Builds a page as the device would send it, with each byte set to `fill`. Rows are byte-aligned:
// a 1-bit row rounds up, so 24 pixels take 3 bytes and 25 would take 4, while any other depth
// takes one byte a pixel.
platform::ScannedPage SolidPage(int width, int height, int depth, std::uint8_t fill)
{
    platform::ScannedPage page;
    page.width = width;
    page.height = height;
    page.depth = depth;
    page.bytesPerLine = depth == 1 ? (width + 7) / 8 : width;
    page.pixels.assign(page.bytesPerLine * height, fill);
    return page;
}

// The tests steer a scan by changing m_Device after m_Source has been built on it. m_Device is
// declared first, so it is constructed before the source and destroyed after it. The source is
// registered globally by pointer, so the destructor's body withdraws it before the members go;
// clearing the requests keeps one test's queue out of the next.
class ScanAcquire : public testing::Test
{
protected:
    ScanAcquire() : m_Source(m_Device)
    {
        SetScanSource(&m_Source);
        SetScanDeviceName("fake:0");
        ImgClearRequests();
    }
    ~ScanAcquire() override
    {
        ImgClearRequests();
        SetScanSource(nullptr);
        SetScanDeviceName({});
    }

    CFakeScanSource::Device m_Device;
    CFakeScanSource m_Source;
    CBlockingScanWait m_Wait;
};

// Kinds 1 to 8 are offered with values 10 to 80, but 1, 2 and 8 are not queued. Five requests
// remain and the frame makes the sixth entry, marked by capability 0. Kind 7 therefore sits at
// index 4 with the value 70.
TEST_F(ScanAcquire, RequestsOfKindsThreeToSevenQueueInOrder)
{
    for (int kind = 1; kind <= 8; ++kind)
        ImgRequestCapability(kind, kind * 10);
    ImgSetScanFrame(0, 0, 8.5, 11);
    const std::vector<ScanRequest>& queue = ImgPendingRequests();
    ASSERT_EQ(queue.size(), 6u);
    EXPECT_EQ(queue[0].capability, 0x1103);
    EXPECT_EQ(queue[1].capability, 0x1101);
    EXPECT_EQ(queue[2].capability, 0x1118);
    EXPECT_EQ(queue[3].capability, 0x1119);
    EXPECT_EQ(queue[4].capability, 0x112B);
    EXPECT_EQ(queue[4].value, 70);
    EXPECT_EQ(queue[5].capability, 0);
}

// The first call fails at opening, so both requests must still be there for the retry. The second
// call delivers a page, and only then is the queue emptied.
TEST_F(ScanAcquire, APageEmptiesTheQueueAndADeviceThatDoesNotOpenKeepsIt)
{
    ImgRequestCapability(kScanRequestXResolution, 100);
    ImgRequestCapability(kScanRequestContrast, -50);
    m_Device.openResult = platform::ScanOpenResult::NoDevice;
    ImageHandle handle;
    EXPECT_EQ(ImgAcquire(m_Wait, false, &handle, false), -1);
    EXPECT_EQ(ImgPendingRequests().size(), 2u);

    m_Device.openResult = platform::ScanOpenResult::Opened;
    m_Device.pages.push_back(SolidPage(16, 4, 1, 0xFF));
    ASSERT_EQ(ImgAcquire(m_Wait, false, &handle, false), 0);
    EXPECT_TRUE(ImgPendingRequests().empty());
    EXPECT_EQ(m_Device.openedName, "fake:0");
    EXPECT_EQ(m_Device.nClosed, m_Device.nOpened);
    // The defaults come first, then the requests as queued.
    ASSERT_GE(m_Device.settings.size(), 4u);
    // Four settings or more mean that at least two defaults went to the device before the two
    // requests, so a request has the last word over a default.
    const auto& last = m_Device.settings;
    EXPECT_EQ(last[last.size() - 2].capability, ScanCapability::XResolution);
    EXPECT_EQ(last[last.size() - 2].value, 100);
    EXPECT_EQ(last.back().capability, ScanCapability::Contrast);
    EXPECT_EQ(last.back().value, -50);
}

// No page is queued in the fake, so the device opens but the transfer fails, and the fake's own
// text must come through ImgAcquireError.
TEST_F(ScanAcquire, AFailedTransferKeepsTheQueueAndGivesNoPage)
{
    ImgRequestCapability(kScanRequestBrightness, 10);
    ImageHandle handle;
    EXPECT_EQ(ImgAcquire(m_Wait, false, &handle, false), -1);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(ImgPendingRequests().size(), 1u);
    EXPECT_EQ(ImgAcquireError(), "no page") << "the device's reason";
}

// An exception that leaves a thread's function ends the program, so it has to be caught there and
// brought back as -1 with a text: what() for a std::exception, a fixed sentence for anything else,
// such as the int 42.
TEST_F(ScanAcquire, WhatTheReadingThreadThrowsComesBackAsAFailure)
{
    struct Row {
        const char* name;
        std::function<void()> raise;
        const char* reason;
    };
    const Row rows[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"a driver's error", [] { throw std::runtime_error("the lamp failed"); },
         "the lamp failed"},
        {"not an exception", [] { throw 42; }, "the scanner failed"},
    };
    for (const Row& row : rows) {
        m_Device.readThrows = row.raise;
        m_Device.pages.push_back(SolidPage(8, 8, 1, 0x00));
        ImageHandle handle;
        EXPECT_EQ(ImgAcquire(m_Wait, false, &handle, false), -1) << row.name;
        EXPECT_EQ(handle, nullptr) << row.name;
        EXPECT_EQ(ImgAcquireError(), row.reason) << row.name;
        EXPECT_EQ(m_Device.nOpened, m_Device.nClosed) << row.name << ": the device is closed";
    }
    // No page is added for this scan: it takes one that the throwing rounds left in the fake.
    m_Device.readThrows = nullptr;
    ImageHandle handle;
    EXPECT_EQ(ImgAcquire(m_Wait, false, &handle, false), 0) << "the next scan works";
}

// In 1-bit device data ink is 1, but behind the handle white is 1, so 0xFF must arrive as 0x00.
// Grey has white at 255 on both sides and passes unchanged. A missing or doubled inversion fails a
// row.
TEST_F(ScanAcquire, PagesComeInHandleSenseInvertedOnce)
{
    const struct {
        const char* name;
        int depth;
        std::uint8_t deviceByte; // as the device sends it
        std::uint8_t handleByte; // behind the handle
    } rows[] = {
        {"1-bit black", 1, 0xFF, 0x00},
        {"1-bit white", 1, 0x00, 0xFF},
        {"grey black", 8, 0x00, 0x00},
        {"grey white", 8, 0xFF, 0xFF},
    };
    for (const auto& row : rows) {
        m_Device.pages.push_back(SolidPage(24, 3, row.depth, row.deviceByte));
        ImageHandle handle;
        ASSERT_EQ(ImgAcquire(m_Wait, false, &handle, row.depth == 8), 0) << row.name;
        const ImageRecord* record = ImgRecord(handle.get());
        EXPECT_EQ(ImageGetBitCount(record), row.depth) << row.name;
        // Byte 2 is the last byte of a 24-pixel row at 1 bit and the third pixel of a grey row.
        EXPECT_EQ(ImageGetRow(record, 1)[2], row.handleByte) << row.name;
        // Override Grey: thresholded behind the handle, paper stays white.
        if (row.depth == 8) {
            ASSERT_EQ(ImgConvertDepth(handle.get(), 128), kImgOk);
            EXPECT_EQ(ImageGetRow(record, 1)[0], row.handleByte) << row.name;
        }
    }
}

// Rounding down turns 8.27 x 11.69 into 8.25 x 11.5, which would cut the page short. The frame is
// therefore asked for again one inch larger, 9.27 x 12.69, and the device takes 9.25 x 12.5. The
// 925 x 1250 pixels received are then cut in the ratio of wanted to actual size, to about 827 x
// 1169.
TEST_F(ScanAcquire, AnInexactFrameIsWidenedAndThePageCroppedBack)
{
    // The device takes frames in quarter inches, rounding down.
    m_Device.frameFit = [](const platform::ScanFrame& r, platform::ScanFrame* actual) {
        const auto quarter = [](double v) { return static_cast<int>(v * 4) / 4.0; };
        *actual = {quarter(r.left), quarter(r.top), quarter(r.right), quarter(r.bottom)};
        // Comparing right and bottom is enough here, because left and top are 0 in this test and
        // survive the rounding.
        return actual->right == r.right && actual->bottom == r.bottom ? platform::ScanFit::Exact
                                                                      : platform::ScanFit::Inexact;
    };
    ImgSetScanFrame(0, 0, 8.27, 11.69);
    // The device scans the widened frame, 9.25 x 12.5 inches, at 10 dpi.
    m_Device.pages.push_back(SolidPage(925, 1250, 8, 0x80));
    ImageHandle handle;
    ASSERT_EQ(ImgAcquire(m_Wait, false, &handle, true), 0);
    ASSERT_EQ(m_Device.frames.size(), 2u);
    EXPECT_DOUBLE_EQ(m_Device.frames[1].right, 9.27);
    EXPECT_DOUBLE_EQ(m_Device.frames[1].bottom, 12.69);
    // int() of 925 x 8.27 / 9.25 and 1250 x 11.69 / 12.5, which come to
    // whole numbers give or take the last bit of a double.
    EXPECT_NEAR(ImageGetWidth(ImgRecord(handle.get())), 827, 1);
    EXPECT_NEAR(ImageGetHeight(ImgRecord(handle.get())), 1169, 1);
}

// The actual frame has left and right both at 1.0. Scaling the crop by wanted over actual width
// would divide by zero, so the page must keep its 40 pixels.
TEST_F(ScanAcquire, AnEmptyActualFrameLeavesThePageUncropped)
{
    m_Device.frameFit = [](const platform::ScanFrame&, platform::ScanFrame* actual) {
        *actual = {1.0, 1.0, 1.0, 5.0};
        return platform::ScanFit::Inexact;
    };
    ImgSetScanFrame(0, 0, 4, 4);
    m_Device.pages.push_back(SolidPage(40, 40, 8, 0x80));
    ImageHandle handle;
    ASSERT_EQ(ImgAcquire(m_Wait, false, &handle, true), 0);
    EXPECT_EQ(ImageGetWidth(ImgRecord(handle.get())), 40);
}

// Waits until the transfer is under way, then cancels it.
class CCancellingWait : public CBlockingScanWait
{
public:
    explicit CCancellingWait(CFakeScanSource::Device& device) : m_Device(device) {}
    void Wait(const std::function<void()>& cancel) override
    {
        // The order matters: the read has to be under way before the cancel, and the ordinary wait
        // still follows it.
        m_Device.WaitUntilReading();
        cancel();
        CBlockingScanWait::Wait(cancel);
    }

private:
    CFakeScanSource::Device& m_Device;
};

// bHold keeps the fake's transfer from finishing on its own, so the cancel arrives in the middle
// of it. The outcome matches a failed transfer: no handle, and the request stays queued.
TEST_F(ScanAcquire, CancelDuringATransferGivesNoPageAndClosesTheDevice)
{
    m_Device.bHold = true;
    m_Device.pages.push_back(SolidPage(8, 8, 1, 0));
    ImgRequestCapability(kScanRequestBitDepth, 1);
    CCancellingWait wait{m_Device};
    ImageHandle handle;
    EXPECT_EQ(ImgAcquire(wait, false, &handle, false), -1);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(m_Device.nClosed, 1);
    EXPECT_EQ(ImgPendingRequests().size(), 1u);
}

// Each row ends the run for another reason: no more paper, the requested count, or the limit of 32
// when 99 are asked for. Unlike a failed single page, an empty feeder still empties the request
// queue, though the result is -1.
TEST_F(ScanAcquire, TheFeederFillsOneFileUntilItIsEmptyOrTheCountIsReached)
{
    TempFolder folder;
    const struct {
        const char* name;
        int pagesInFeeder;
        int requested;
        int expected;
    } rows[] = {
        {"feeder empties first", 3, 10, 3},
        {"count reached first", 5, 2, 2},
        {"never more than 32", 40, 99, 32},
        {"an empty feeder writes nothing", 0, 4, 0},
    };
    for (const auto& row : rows) {
        const std::string path = folder.File(std::string{row.name} + ".tif");
        // A run stopped by its count leaves pages behind, 3 of 5 in the second row, which would
        // otherwise be scanned in the next one.
        m_Device.pages.clear();
        for (int i = 0; i < row.pagesInFeeder; ++i)
            m_Device.pages.push_back(SolidPage(64, 32, 8, i % 2 == 0 ? 0x00 : 0xFF));
        ImgRequestCapability(kScanRequestBitDepth, 8);
        const int result = ImgAcquireToFile(m_Wait, path.c_str(), false, true, row.requested, 176);
        EXPECT_TRUE(ImgPendingRequests().empty()) << row.name;
        EXPECT_TRUE(m_Device.bFeeder) << row.name;
        if (row.expected == 0) {
            EXPECT_EQ(result, -1) << row.name;
            continue;
        }
        ASSERT_EQ(result, 0) << row.name;
        int count = 0;
        ASSERT_EQ(ImgGetPageCount(path.c_str(), &count), kImgOk) << row.name;
        EXPECT_EQ(count, row.expected) << row.name;
        // Grey pages were thresholded: the first page black, the second white.
        ImageHandle first;
        ASSERT_EQ(ImgLoadPage(path.c_str(), 1, &first), kImgOk);
        EXPECT_EQ(ImageGetRow(ImgRecord(first.get()), 5)[1], 0x00) << row.name;
        const ToolResult info = RunTool("tiffinfo " + Quoted(path));
        // Group 4 compression exists only for two-level images, so finding it also shows that the
        // grey pages were stored as 1 bit.
        EXPECT_NE(info.output.find("CCITT Group 4"), std::string::npos) << row.name;
    }
}

// A page is ready in the fake, so the failure can only come from the missing feeder. The folder
// must stay empty: not even an unfinished file may remain.
TEST_F(ScanAcquire, AFeederScanWithoutAFeederFails)
{
    TempFolder folder;
    m_Device.bHasFeeder = false;
    m_Device.pages.push_back(SolidPage(8, 8, 1, 0));
    EXPECT_EQ(ImgAcquireToFile(m_Wait, folder.File("x.tif").c_str(), false, false, 1, 128), -1);
    EXPECT_TRUE(folder.Names().empty());
}

} // namespace
