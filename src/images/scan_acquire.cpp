#include "images/scan_acquire.h"

#include "images/image_files.h"
#include "images/pixel_ops.h"
#include "images/tiff_file.h"
#include "platform/scan_page_assembly.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace
{

// The Scan dialog's requests are in these units; the device reads them so.
constexpr std::uint16_t kFrameRequest = 0;
// How far a frame edge read back may lie from the one sent and still count
// as the same (a micrometre, well below a pixel at any resolution).
constexpr double kFrameTolerance = 0.00004;
// The resolution set before the requests, as a fresh device may have any.
constexpr int kDefaultScanDpi = 300;

// A scanned page must fit the image library's pages.
static_assert(platform::kScanMaxSide == kImageMaxSide);
static_assert(platform::kScanPageBudget == kTiffPageMemoryBudget);

std::string g_strScanDevice;
std::string g_strAcquireError;
std::vector<ScanRequest> g_ScanRequests;
platform::ScanFrame g_ScanFrame{-1.0, -1.0, -1.0, -1.0};

// What the device was told and what it took, for the read-back crop.
struct AppliedRequests {
    int dpi = kDefaultScanDpi;
    bool crop = false;
    platform::ScanFrame requested;
    platform::ScanFrame actual;
};

bool capabilityOfRequest(std::uint16_t number, platform::ScanCapability* capability)
{
    switch (static_cast<platform::ScanCapability>(number)) {
    case platform::ScanCapability::Contrast:
    case platform::ScanCapability::Brightness:
    case platform::ScanCapability::XResolution:
    case platform::ScanCapability::YResolution:
    case platform::ScanCapability::BitDepth:
        *capability = static_cast<platform::ScanCapability>(number);
        return true;
    }
    return false;
}

bool covers(const platform::ScanFrame& actual, const platform::ScanFrame& requested)
{
    return actual.left <= requested.left + kFrameTolerance &&
           actual.top <= requested.top + kFrameTolerance &&
           actual.right + kFrameTolerance >= requested.right &&
           actual.bottom + kFrameTolerance >= requested.bottom;
}

// Sets the frame; with `readBack`, a frame the device took inexactly is
// widened by an inch at every edge that fell short, set again, and the page
// marked to be cropped back to the frame requested.
void applyFrame(platform::IScanSession& session, bool readBack, AppliedRequests* applied)
{
    platform::ScanFrame actual;
    if (session.SetFrame(g_ScanFrame, &actual) != platform::ScanFit::Inexact || !readBack)
        return;
    if (!covers(actual, g_ScanFrame)) {
        platform::ScanFrame widened = actual;
        widened.left = std::max(
            0.0, std::min(actual.left, g_ScanFrame.left - 1.0 * (actual.left > g_ScanFrame.left)));
        widened.top = std::max(
            0.0, std::min(actual.top, g_ScanFrame.top - 1.0 * (actual.top > g_ScanFrame.top)));
        widened.right =
            std::max(actual.right, g_ScanFrame.right + 1.0 * (actual.right < g_ScanFrame.right));
        widened.bottom = std::max(actual.bottom,
                                  g_ScanFrame.bottom + 1.0 * (actual.bottom < g_ScanFrame.bottom));
        if (session.SetFrame(widened, &actual) == platform::ScanFit::Refused)
            return;
    }
    applied->crop = true;
    applied->requested = g_ScanFrame;
    applied->actual = actual;
}

AppliedRequests applyRequests(platform::IScanSession& session, bool readBackFrame)
{
    AppliedRequests applied;
    for (const ScanRequest& request : g_ScanRequests) {
        if (request.capability == kFrameRequest) {
            applyFrame(session, readBackFrame, &applied);
            continue;
        }
        platform::ScanCapability capability{};
        if (!capabilityOfRequest(request.capability, &capability))
            continue;
        // A refused capability is simply not applied.
        std::int32_t actual = 0;
        const platform::ScanFit fit = session.SetCapability(capability, request.value, &actual);
        if (capability == platform::ScanCapability::YResolution &&
            fit != platform::ScanFit::Refused)
            applied.dpi = actual;
    }
    return applied;
}

// Opens the device chosen and sets the page type and the default
// resolution. -1 when there is no scanner or it does not open.
int openSession(bool grey, std::unique_ptr<platform::IScanSession>* session)
{
    platform::IScanSource* source = GetScanSource();
    if (source == nullptr ||
        source->Open(g_strScanDevice, session) != platform::ScanOpenResult::Opened)
        return -1;
    (*session)->SetGrey(grey);
    (*session)->SetCapability(platform::ScanCapability::XResolution, kDefaultScanDpi, nullptr);
    (*session)->SetCapability(platform::ScanCapability::YResolution, kDefaultScanDpi, nullptr);
    return 0;
}

// Reads one page on a worker thread while `wait` runs. Whatever goes wrong
// there comes back here as a failure, its reason in g_strAcquireError:
// nothing the device or the source throws ends the program.
platform::ScanReadResult transferPage(platform::IScanSession& session, IScanTransferWait& wait,
                                      platform::ScannedPage* page)
{
    platform::ScanReadResult result = platform::ScanReadResult::Failed;
    std::string thrown;
    std::jthread worker{[&] {
        try {
            result = session.ReadPage(page);
        } catch (const std::exception& error) {
            thrown = error.what();
        } catch (...) {
            thrown = "the scanner failed";
        }
        wait.Finished();
    }};
    wait.Wait([&session] { session.Cancel(); });
    worker.join();
    if (!thrown.empty()) {
        *page = platform::ScannedPage{};
        result = platform::ScanReadResult::Failed;
        g_strAcquireError = thrown;
    } else if (result == platform::ScanReadResult::Failed) {
        g_strAcquireError = session.LastError();
    }
    return result;
}

// The page cut back from the actual frame to the one requested; the page as
// it is when either side of the actual frame is empty or the crop fails.
ImageRecordPtr cropToRequestedFrame(ImageRecordPtr page, const AppliedRequests& applied)
{
    const platform::ScanFrame& a = applied.actual;
    const platform::ScanFrame& r = applied.requested;
    const double actualWidth = std::fabs(a.right - a.left);
    const double actualHeight = std::fabs(a.bottom - a.top);
    if (actualWidth == 0.0 || actualHeight == 0.0)
        return page;
    const double w = ImageGetWidth(page.get());
    const double h = ImageGetHeight(page.get());
    const int x = static_cast<int>(w * std::fabs(r.left - a.left) / actualWidth);
    const int y = static_cast<int>(h * std::fabs(r.top - a.top) / actualHeight);
    const int width = static_cast<int>(w * std::fabs(r.right - r.left) / actualWidth);
    const int height = static_cast<int>(h * std::fabs(r.bottom - r.top) / actualHeight);
    ImageRecordPtr cropped = ImageCropClamped(page.get(), x, y, width, height);
    return cropped != nullptr ? std::move(cropped) : std::move(page);
}

} // namespace

struct CBlockingScanWait::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool bFinished = false;
};

std::shared_ptr<CBlockingScanWait::State> CBlockingScanWait::MakeState()
{
    return std::make_shared<State>();
}

void CBlockingScanWait::Wait(const std::function<void()>& /*cancel*/)
{
    std::unique_lock lock{m_pState->mutex};
    m_pState->ended.wait(lock, [this] { return m_pState->bFinished; });
    m_pState->bFinished = false;
}

void CBlockingScanWait::Finished()
{
    {
        std::lock_guard lock{m_pState->mutex};
        m_pState->bFinished = true;
    }
    m_pState->ended.notify_all();
}

platform::CServiceSlot<platform::IScanSource*>& ScanSourceSlot()
{
    static platform::CServiceSlot<platform::IScanSource*> slot;
    return slot;
}

void SetScanSource(platform::IScanSource* source)
{
    ScanSourceSlot().Set(source);
}

platform::IScanSource* GetScanSource()
{
    return ScanSourceSlot().Installed();
}

void SetScanDeviceName(const std::string& name)
{
    g_strScanDevice = name;
}

const std::string& GetScanDeviceName()
{
    return g_strScanDevice;
}

bool IsTwainInstalled()
{
    platform::IScanSource* source = GetScanSource();
    return source != nullptr && source->IsInstalled();
}

std::vector<platform::ScanDeviceInfo> ImgListSources()
{
    platform::IScanSource* source = GetScanSource();
    if (source == nullptr)
        return {};
    return source->ListDevices();
}

void ImgRequestCapability(int kind, int value)
{
    static constexpr platform::ScanCapability kKinds[] = {
        platform::ScanCapability::Contrast, platform::ScanCapability::Brightness,
        platform::ScanCapability::XResolution, platform::ScanCapability::YResolution,
        platform::ScanCapability::BitDepth};
    if (kind < kScanRequestContrast || kind > kScanRequestBitDepth)
        return;
    g_ScanRequests.push_back(
        {static_cast<std::uint16_t>(kKinds[kind - kScanRequestContrast]), value});
}

void ImgSetScanFrame(double left, double top, double right, double bottom)
{
    g_ScanFrame = {left, top, right, bottom};
    g_ScanRequests.push_back({kFrameRequest, 0});
}

const std::vector<ScanRequest>& ImgPendingRequests()
{
    return g_ScanRequests;
}

void ImgClearRequests()
{
    g_ScanRequests.clear();
}

ImageRecordPtr ImageFromScannedPage(const platform::ScannedPage& page, int dpi)
{
    if ((page.depth != 1 && page.depth != 8) || page.width < 1 || page.height < 1 ||
        page.pixels.size() < page.bytesPerLine * static_cast<std::size_t>(page.height))
        return nullptr;
    ImageRecordPtr record = ImageNew();
    if (record == nullptr || ImageCreate(record.get(), page.height, page.width,
                                         page.depth == 1 ? kImageBinary : kImageGrey) != kImageOk)
        return nullptr;
    const std::size_t rowBytes =
        page.depth == 1 ? (static_cast<std::size_t>(page.width) + 7) / 8 : page.width;
    const std::size_t copied = std::min(rowBytes, page.bytesPerLine);
    for (int i = 0; i < page.height; ++i) {
        std::uint8_t* row = ImageGetRow(record.get(), i);
        std::memcpy(row, page.pixels.data() + page.bytesPerLine * i, copied);
        // The bits after the last pixel of a 1-bit row stay clear.
        if (page.depth == 1 && page.width % 8 != 0)
            row[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - page.width % 8));
    }
    if (dpi > 0) {
        const int pelsPerMeter = static_cast<int>(dpi / kMetresPerInch);
        ImageSetXPelsPerMeter(record.get(), pelsPerMeter);
        ImageSetYPelsPerMeter(record.get(), pelsPerMeter);
    }
    return record;
}

const std::string& ImgAcquireError()
{
    return g_strAcquireError;
}

int ImgAcquire(IScanTransferWait& wait, bool showInterface, ImageHandle* handle, bool grey)
{
    handle->reset();
    g_strAcquireError.clear();
    std::unique_ptr<platform::IScanSession> session;
    if (openSession(grey, &session) != 0)
        return -1;
    ImageHandle slot = ImageMakeObject<ImageSlot>();
    if (slot == nullptr)
        return -1;
    AppliedRequests applied = applyRequests(*session, true);
    session->UseFeeder(false);
    if (showInterface) {
        if (!wait.ShowDeviceSettings(*session))
            return -1;
        // The frame the user sets there is the one scanned.
        applied.crop = false;
    }

    platform::ScannedPage page;
    if (transferPage(*session, wait, &page) != platform::ScanReadResult::Page)
        return -1;
    session.reset();
    ImageRecordPtr record = ImageFromScannedPage(page, page.dpi > 0 ? page.dpi : applied.dpi);
    if (record == nullptr)
        return -1;
    g_ScanRequests.clear();
    if (applied.crop)
        record = cropToRequestedFrame(std::move(record), applied);

    // Into handle sense: a 1-bit page is inverted once and given the
    // handles' palette; a grey page reads the same on both sides.
    slot->m_pRecord = std::move(record);
    ImgFixPalette(slot.get(), nullptr);
    *handle = std::move(slot);
    return 0;
}

int ImgAcquireToFile(IScanTransferWait& wait, const char* path, bool showInterface, bool grey,
                     int maxPages, int threshold)
{
    g_strAcquireError.clear();
    std::unique_ptr<platform::IScanSession> session;
    if (openSession(grey, &session) != 0)
        return -1;
    const AppliedRequests applied = applyRequests(*session, false);
    g_ScanRequests.clear();
    if (!session->UseFeeder(true) || (showInterface && !wait.ShowDeviceSettings(*session)))
        return -1;

    const int wanted = std::clamp(maxPages, 1, kMaxFeederPages);
    std::vector<ImageRecordPtr> pages;
    while (static_cast<int>(pages.size()) < wanted) {
        platform::ScannedPage page;
        const platform::ScanReadResult result = transferPage(*session, wait, &page);
        if (result == platform::ScanReadResult::NoDocuments)
            break;
        if (result != platform::ScanReadResult::Page)
            return -1;
        ImageRecordPtr record = ImageFromScannedPage(page, page.dpi > 0 ? page.dpi : applied.dpi);
        // Group 4 holds only 1-bit pages.
        if (record == nullptr || ImageToBinary(record.get(), threshold) != kImageOk)
            return -1;
        ImgWriteBinaryPalette(record.get(), false);
        pages.push_back(std::move(record));
    }
    session.reset();
    if (pages.empty())
        return -1;
    std::vector<const ImageRecord*> records;
    for (const ImageRecordPtr& page : pages)
        records.push_back(page.get());
    return ImageSaveArray(path, records.data(), static_cast<int>(records.size()),
                          kScanFileFormat) == kImageOk
               ? 0
               : -1;
}
