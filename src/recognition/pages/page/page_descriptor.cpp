/*
 * Derives a page's row and byte sizes and checks that its lines fit the run records.
 */
#include "recognition/pages/page/page_descriptor.h"

#include "platform/message_box.h"
#include "recognition/pages/page/recognition_strings.h"

#include <string>

void SetPageDescriptor(PageDescriptor& descriptor, int width, int height, int whiteIsOne)
{
    descriptor.m_nWidth = width;
    descriptor.m_nHeight = height;
    // Rounds up to whole 32-bit words: width 33 gives 64 >> 3 = 8 bytes, width 100 gives 16.
    descriptor.m_nBytesPerRow = ((width + 31) >> 3) & ~3;
    descriptor.m_nByteSize =
        static_cast<std::int64_t>(descriptor.m_nBytesPerRow) * static_cast<std::int64_t>(height);
    descriptor.m_nWhiteIsOne = whiteIsOne;
}

bool CheckRunPageSize(const PageDescriptor& descriptor)
{
    // The padded width is what must fit: width 32740 pads to 32768 and is refused although it is
    // below kMaxRunLine. Hence the message gives the limit rounded down to a multiple of 32,
    // 32736, for the width.
    const std::int64_t paddedWidth = static_cast<std::int64_t>(descriptor.m_nBytesPerRow) * 8;
    if (descriptor.m_nWidth > 0 && descriptor.m_nHeight > 0 && paddedWidth >= descriptor.m_nWidth &&
        paddedWidth <= kMaxRunLine && descriptor.m_nHeight <= kMaxRunLine)
        return true;
    platform::ShowMessage(platform::Message{
        IDS_REC_PAGE_SIZE, IDS_REC_ERROR_CAPTION, platform::MsgButtons::Ok, platform::MsgIcon::Error,
        {std::to_string(descriptor.m_nWidth), std::to_string(descriptor.m_nHeight),
         std::to_string(kMaxRunLine & ~31), std::to_string(kMaxRunLine)},
        "bytes per row " + std::to_string(descriptor.m_nBytesPerRow)});
    return false;
}
