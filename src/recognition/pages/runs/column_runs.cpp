// Encoding the columns of the page into ColumnRuns.
//
// The page is read 64 columns (four strips) at a time, row by row from the
// top, 8 bytes a row: a column gets a boundary wherever its pixel differs
// from the one above, found by comparing the row with the row before. Each
// column collects its boundaries in a work record of Height + 2 words; the
// strips are then appended to the set in order, each behind its index entry.

#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/runs/run_encoding.h"

#include "platform/message_box.h"
#include "recognition/pages/page/recognition_strings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace
{

constexpr int kGroupColumns = 64;
constexpr int kStripColumns = 16;

} // namespace

std::int64_t BuildColumnRuns(const PageDescriptor& descriptor, const std::uint8_t* bits,
                             CRunSet& runs)
{
    runs.IndexRecords(0);
    if (!CheckRunPageSize(descriptor))
        return 0;
    const int height = descriptor.m_nHeight;
    const int rowBytes = descriptor.m_nBytesPerRow;
    const int strips = rowBytes * 8 / kStripColumns;
    const std::uint64_t flip = descriptor.m_nWhiteIsOne != 0 ? ~std::uint64_t{0} : 0;
    const std::uint8_t whiteByte = descriptor.m_nWhiteIsOne != 0 ? 0xFF : 0x00;
    const std::int64_t workWords = static_cast<std::int64_t>(height) + 2;
    ImageBlock<std::int16_t> work = ImageAllocBlock<std::int16_t>(kGroupColumns * workWords);
    if (work == nullptr) {
        platform::ShowMessage(platform::Message{
            IDS_REC_NOT_ENOUGH_MEMORY, IDS_REC_ERROR_CAPTION, platform::MsgButtons::Ok,
            platform::MsgIcon::Error, {},
            "the column work records of " + std::to_string(kGroupColumns * workWords * 2) +
                " bytes could not be had"});
        return 0;
    }
    int counts[kGroupColumns];
    std::int64_t used = 2 * ((descriptor.m_nWidth >> 4) + 4);
    int previousLength = 0;
    for (int firstStrip = 0; firstStrip < strips; firstStrip += kGroupColumns / kStripColumns) {
        const int groupStrips = std::min(kGroupColumns / kStripColumns, strips - firstStrip);
        const int firstByte = firstStrip * kStripColumns / 8;
        const int groupBytes = groupStrips * kStripColumns / 8;
        std::fill(counts, counts + kGroupColumns, 0);
        std::uint64_t previous = 0; // every column starts white
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row =
                bits + static_cast<std::int64_t>(height - 1 - y) * rowBytes + firstByte;
            std::uint8_t bytes[8];
            std::memset(bytes, whiteByte, sizeof bytes);
            std::memcpy(bytes, row, static_cast<std::size_t>(groupBytes));
            const std::uint64_t black = LoadPixels64(bytes) ^ flip;
            std::uint64_t changes = black ^ previous;
            previous = black;
            while (changes != 0) {
                const int i = std::countl_zero(changes);
                work[i * workWords + counts[i]++] = static_cast<std::int16_t>(y);
                changes ^= std::uint64_t{1} << (63 - i);
            }
        }
        for (int i = 0; i < groupStrips * kStripColumns; ++i) {
            std::int16_t* boundaries = &work[i * workWords];
            boundaries[counts[i]++] = static_cast<std::int16_t>(height);
            if (((previous >> (63 - i)) & 1) == 0)
                boundaries[counts[i]++] = static_cast<std::int16_t>(height);
        }
        for (int s = 0; s < groupStrips; ++s) {
            std::int64_t need = 0;
            for (int c = 0; c < kStripColumns; ++c)
                need += 8 + counts[s * kStripColumns + c];
            if (!EnsureRunSpace(runs, used, kColumnRunsFreeWords, need, kColumnRunsGrowBytes))
                return 0;
            std::int16_t* base = runs.Base();
            reinterpret_cast<std::int32_t*>(base)[firstStrip + s] = static_cast<std::int32_t>(used);
            for (int c = 0; c < kStripColumns; ++c) {
                const int i = s * kStripColumns + c;
                std::int16_t* record = base + used;
                std::memcpy(record + 8, &work[i * workWords],
                            static_cast<std::size_t>(counts[i]) * sizeof(std::int16_t));
                previousLength = CloseRunRecord(record, counts[i], previousLength);
                used += previousLength;
            }
        }
    }
    runs.SetUsed(used);
    runs.IndexRecords(strips * kStripColumns);
    return used;
}
