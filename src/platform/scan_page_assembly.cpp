#include "platform/scan_page_assembly.h"

#include <algorithm>
#include <utility>

namespace platform
{
namespace
{

// The first block of a page: 4 MiB, an A4 page in black and white at
// 400 dpi. Each further block doubles what the page holds, up to the size
// announced, or up to the limit while the device sends more.
constexpr std::size_t kFirstBlock = std::size_t{4} << 20;
// An announced size is taken whole up to 64 MiB (a grey A4 page at 600 dpi
// takes 35 MiB): growing in blocks copied each time cost a page as much as
// reading it. A block's pages take memory only as the bytes come.
constexpr std::size_t kAnnouncedBlock = std::size_t{64} << 20;

} // namespace

bool CScanPageAssembler::fail(std::string reason)
{
    m_strError = std::move(reason);
    return false;
}

bool CScanPageAssembler::Begin(const ScanFrameParameters& parameters, ScannedPage* page)
{
    m_pPage = page;
    *page = ScannedPage{};
    m_strError.clear();
    if (!parameters.bGrey || (parameters.depth != 1 && parameters.depth != 8) ||
        parameters.pixelsPerLine < 1 || parameters.bytesPerLine < 1)
        return fail("the device sends neither grey nor black-and-white pages in one pass");
    if (parameters.pixelsPerLine > kScanMaxSide || parameters.lines > kScanMaxSide)
        return fail("the device announces a page of " + std::to_string(parameters.pixelsPerLine) +
                    " x " + std::to_string(parameters.lines) + " pixels, more than " +
                    std::to_string(kScanMaxSide) + " on a side");
    const auto rowBytes = static_cast<std::uint64_t>(parameters.bytesPerLine);
    const std::uint64_t rows = std::min<std::uint64_t>(kScanMaxSide, kScanPageBudget / rowBytes);
    if (rows < 1 || (parameters.lines > 0 && static_cast<std::uint64_t>(parameters.lines) > rows))
        return fail("the device announces a page of " + std::to_string(parameters.lines) +
                    " rows of " + std::to_string(parameters.bytesPerLine) + " bytes, more than " +
                    std::to_string(kScanPageBudget >> 20) + " MiB");
    page->width = parameters.pixelsPerLine;
    page->depth = parameters.depth;
    page->bytesPerLine = static_cast<std::size_t>(rowBytes);
    m_nLimit = static_cast<std::size_t>(rowBytes * rows);
    // A hand scanner does not know its height (-1) until the page ends.
    m_nAnnounced = parameters.lines > 0
                       ? page->bytesPerLine * static_cast<std::size_t>(parameters.lines)
                       : 0;
    return true;
}

bool CScanPageAssembler::Append(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t>& pixels = m_pPage->pixels;
    if (bytes.size() > m_nLimit - pixels.size())
        return fail("the device sends a page of more than " +
                    std::to_string(m_nLimit / m_pPage->bytesPerLine) + " rows of " +
                    std::to_string(m_pPage->bytesPerLine) + " bytes");
    const std::size_t needed = pixels.size() + bytes.size();
    if (needed > pixels.capacity()) {
        std::size_t target = std::max(kFirstBlock, 2 * pixels.capacity());
        if (m_nAnnounced >= needed)
            target = std::min(m_nAnnounced, std::max(target, kAnnouncedBlock));
        pixels.reserve(std::clamp(target, needed, m_nLimit));
    }
    pixels.insert(pixels.end(), bytes.begin(), bytes.end());
    return true;
}

bool CScanPageAssembler::Finish()
{
    ScannedPage& page = *m_pPage;
    page.height = static_cast<int>(page.pixels.size() / page.bytesPerLine);
    page.pixels.resize(page.bytesPerLine * static_cast<std::size_t>(page.height));
    if (page.height < 1)
        return fail("the device sent an empty page");
    return true;
}

} // namespace platform
