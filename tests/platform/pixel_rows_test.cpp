#include "platform/pixel_rows.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace pixel_rows
{
namespace
{

struct RowsCase {
    const char* name;
    std::size_t rowBytes;
    int rows;
    // Where the block starts in its row of the target, in bytes: each
    // misalignment of the target's 16-byte words.
    std::size_t targetColumn;
    std::size_t sourceColumn;
};

// Blocks below and above the size that goes past the cache, narrower than
// one 16-byte word and not a whole number of them, at every misalignment.
const RowsCase kCases[] = {
    {"OneByte", 1, 3, 5, 0},
    {"LessThanAWord", 13, 4, 7, 3},
    {"WholeWordsAligned", 64, 5, 0, 0},
    {"WordsMisaligned", 100, 6, 9, 4},
    {"LargeAligned", 4096, 300, 0, 0},
    {"LargeMisalignedTarget", 4093, 300, 1, 0},
    {"LargeMisalignedBoth", 4000, 290, 15, 11},
    {"LargeOfFewWideRows", 600000, 2, 4, 8},
};

class PixelRows : public testing::TestWithParam<RowsCase>
{
};

// The block lands where it was sent, row for row, and the bytes around it
// in the target are as they were.
TEST_P(PixelRows, CopiesTheBlockAndNothingAroundIt)
{
    const RowsCase& c = GetParam();
    constexpr std::size_t kMargin = 32;
    const std::size_t sourceStride = c.sourceColumn + c.rowBytes + kMargin;
    const std::size_t targetStride = c.targetColumn + c.rowBytes + 2 * kMargin + 3;
    std::vector<std::uint8_t> source(sourceStride * static_cast<std::size_t>(c.rows));
    std::iota(source.begin(), source.end(), std::uint8_t{7});
    constexpr std::uint8_t kUntouched = 0xA5;
    std::vector<std::uint8_t> target(targetStride * static_cast<std::size_t>(c.rows + 2),
                                     kUntouched);
    // A row of the target's own before the block and after it.
    std::uint8_t* first = target.data() + targetStride + c.targetColumn;
    platform::CopyPixelRows(first, static_cast<std::ptrdiff_t>(targetStride),
                            source.data() + c.sourceColumn,
                            static_cast<std::ptrdiff_t>(sourceStride), c.rowBytes, c.rows);
    for (std::size_t row = 0; row < static_cast<std::size_t>(c.rows) + 2; ++row) {
        for (std::size_t column = 0; column < targetStride; ++column) {
            const bool inside = row >= 1 && row <= static_cast<std::size_t>(c.rows) &&
                                column >= c.targetColumn && column < c.targetColumn + c.rowBytes;
            const std::uint8_t expected =
                inside ? source[(row - 1) * sourceStride + c.sourceColumn + column - c.targetColumn]
                       : kUntouched;
            ASSERT_EQ(target[row * targetStride + column], expected)
                << "row " << row << ", byte " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, PixelRows, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RowsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PixelRowsNothing, NoRowsOrEmptyRowsLeaveTheTarget)
{
    std::uint8_t target[4] = {1, 2, 3, 4};
    const std::uint8_t source[4] = {9, 9, 9, 9};
    platform::CopyPixelRows(target, 4, source, 4, 4, 0);
    platform::CopyPixelRows(target, 4, source, 4, 0, 1);
    EXPECT_EQ(target[0], 1);
    EXPECT_EQ(target[3], 4);
}

} // namespace
} // namespace pixel_rows
