#pragma once
// The assembly of one scanned page from what a device announces and sends:
// the frame parameters first, then the page's bytes in pieces of any size.
//
// A device's parameters are not trusted. A page may have at most
// kScanMaxSide pixels a side and kScanPageBudget bytes: an announced size
// past either is refused before anything is reserved, and a page of unknown
// length (a hand scanner's) is refused as soon as its bytes pass them. An
// announced page of up to 64 MiB is laid down in one block of its size,
// never copied while it comes (its memory is taken as its bytes fill it);
// a larger one, or one of unknown length, grows in blocks as its bytes
// come, never past the limit, so neither a size announced nor a page that
// never ends takes more than a block beyond what was sent.
//
// Free of the scanner library, so that it is tested and fuzzed without a
// device.

#include "platform/scan_source.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform
{

// The most pixels a scanned page may have on a side: the image library's
// limit, which keeps every page coordinate in 16 bits.
inline constexpr int kScanMaxSide = 32767;
// The most bytes one scanned page may take: the memory budget of a page
// file's pages, 2 GiB (a grey page of 32767 x 32767 pixels takes 1 GiB).
inline constexpr std::uint64_t kScanPageBudget = std::uint64_t{2} << 30;

// The frame parameters a device announces for a page, as SANE gives them.
struct ScanFrameParameters {
    bool bGrey = false; // grey values in one pass (SANE_FRAME_GRAY)
    int depth = 0;      // bits per pixel
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int lines = 0; // -1 while the device does not know
};

class CScanPageAssembler
{
public:
    // Checks `parameters` and starts `page` (not owned; it must outlive the
    // assembly). False, with the
    // reason in Error(), for a page that is neither grey nor black and white
    // or is larger than the limits.
    bool Begin(const ScanFrameParameters& parameters, ScannedPage* page);
    // Adds bytes of the page. False, with the reason in Error(), once the
    // page passes the limits; nothing more is taken then.
    bool Append(std::span<const std::uint8_t> bytes);
    // Ends the page: whole rows only; false for a page without one.
    bool Finish();

    const std::string& Error() const { return m_strError; }

private:
    bool fail(std::string reason);

    ScannedPage* m_pPage = nullptr;
    // The most bytes the page may reach.
    std::size_t m_nLimit = 0;
    // The bytes of the rows announced; 0 when the length is unknown.
    std::size_t m_nAnnounced = 0;
    std::string m_strError;
};

} // namespace platform
