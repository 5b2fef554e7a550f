// A scanned page put together from what a device announces and sends.

#include "platform/scan_page_assembly.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <vector>

using namespace platform;

namespace
{

// Bytes that differ from their neighbours, so that a piece put in the wrong
// place shows.
std::vector<std::uint8_t> pageBytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

} // namespace

// Whatever the pieces and whether the length is announced, the page holds
// the bytes sent, in whole rows; an announced page of a usual size is laid
// down in one block, never copied while it grows.
TEST(ScanPageAssembly, PiecesOfAnySizeMakeThePageSent)
{
    struct Row {
        const char* name;
        int bytesPerLine;
        int announced; // lines; -1 unknown
        int sent;      // lines
        std::size_t piece;
        std::size_t shortBy; // bytes the last row lacks
        bool oneBlock;
    };
    const Row rows[] = {
        {"grey A4 at 300 dpi", 2480, 3508, 3508, 64 * 1024, 0, true},
        {"black and white A4", 310, 3508, 3508, 1000, 0, true},
        {"more sent than announced", 100, 10, 30, 7, 0, false},
        {"length unknown", 2480, -1, 2000, 32 * 1024, 0, false},
        {"the last row cut short", 50, 4, 4, 33, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScanFrameParameters parameters{true, 8, row.bytesPerLine, row.bytesPerLine,
                                             row.announced};
        ScannedPage page;
        CScanPageAssembler assembler;
        ASSERT_TRUE(assembler.Begin(parameters, &page));
        std::vector<std::uint8_t> sent =
            pageBytes(static_cast<std::size_t>(row.bytesPerLine) * static_cast<std::size_t>(row.sent));
        sent.resize(sent.size() - row.shortBy);
        const std::uint8_t* first = nullptr;
        bool moved = false;
        for (std::size_t at = 0; at < sent.size(); at += row.piece) {
            const std::size_t length = std::min(row.piece, sent.size() - at);
            ASSERT_TRUE(assembler.Append(std::span(sent).subspan(at, length)));
            if (first == nullptr)
                first = page.pixels.data();
            moved |= page.pixels.data() != first;
        }
        ASSERT_TRUE(assembler.Finish());
        const int rowsKept = row.shortBy > 0 ? row.sent - 1 : row.sent;
        EXPECT_EQ(page.height, rowsKept);
        ASSERT_EQ(page.pixels.size(), static_cast<std::size_t>(row.bytesPerLine) * rowsKept);
        EXPECT_TRUE(std::equal(page.pixels.begin(), page.pixels.end(), sent.begin()));
        if (row.oneBlock) {
            EXPECT_FALSE(moved) << "the page was copied while it grew";
        }
    }
}

// A device that announces a huge page and sends a row holds no more than a
// block, whatever it announced.
TEST(ScanPageAssembly, AHugeAnnouncementTakesABlockAtMost)
{
    const ScanFrameParameters parameters{true, 8, 32000, 32000, 32000};
    ScannedPage page;
    CScanPageAssembler assembler;
    ASSERT_TRUE(assembler.Begin(parameters, &page));
    const std::vector<std::uint8_t> row = pageBytes(32000);
    ASSERT_TRUE(assembler.Append(row));
    EXPECT_LE(page.pixels.capacity(), std::size_t{64} << 20);
    ASSERT_TRUE(assembler.Finish());
    EXPECT_EQ(page.height, 1);
}
