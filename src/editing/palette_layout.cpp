#include "editing/palette_layout.h"

#include "platform/resource_blob.h"

#include <algorithm>

namespace
{

constexpr std::uint32_t kField12 = 0xfff;
constexpr std::uint32_t kColumnsMask = 0x7f;
// The built-in block of the default layout.
constexpr int kDefaultLayoutBlock = 301;
// How far a palette opened on another's place moves.
constexpr int kCascadeStep = 16;

std::uint32_t field12(int value)
{
    return static_cast<std::uint32_t>(std::max(value, 0)) & kField12;
}

} // namespace

std::uint32_t PackPalettePlace(const PalettePlace& place)
{
    return field12(place.x) | field12(place.y) << 12 |
           (static_cast<std::uint32_t>(place.nColumns) & kColumnsMask) << 24 |
           (place.bVisible ? kPaletteVisibleBit : 0u);
}

PalettePlace UnpackPalettePlace(std::uint32_t word)
{
    return {static_cast<int>(word & kField12), static_cast<int>(word >> 12 & kField12),
            static_cast<int>(word >> 24 & kColumnsMask), (word & kPaletteVisibleBit) != 0};
}

void ReadPaletteLayoutBytes(std::span<const std::uint8_t> bytes, PackedPaletteLayout& layout)
{
    const std::size_t words = std::min<std::size_t>(bytes.size() / 4, layout.size());
    for (std::size_t i = 0; i < words; ++i) {
        const std::uint8_t* p = bytes.data() + 4 * i;
        layout[i] = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                    static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
}

std::array<std::uint8_t, 4 * kPaletteBarCount> PaletteLayoutBytes(const PackedPaletteLayout& layout)
{
    std::array<std::uint8_t, 4 * kPaletteBarCount> bytes{};
    for (std::size_t i = 0; i < layout.size(); ++i) {
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(layout[i] >> (8 * b));
    }
    return bytes;
}

PackedPaletteLayout DefaultPaletteLayout()
{
    PackedPaletteLayout layout{};
    const platform::CResourceBlob block(kDefaultLayoutBlock);
    ReadPaletteLayoutBytes(block.Bytes(), layout);
    return layout;
}

PackedPaletteLayout OffsetLayout(const PackedPaletteLayout& layout, int workLeft, int workTop)
{
    PackedPaletteLayout moved = layout;
    for (std::uint32_t& word : moved) {
        const std::uint32_t x = (word + static_cast<std::uint32_t>(workLeft)) & kField12;
        const std::uint32_t y = ((word >> 12) + static_cast<std::uint32_t>(workTop)) & kField12;
        word = (word & ~(kField12 | kField12 << 12)) | x | y << 12;
    }
    return moved;
}

SPoint CascadePlace(SPoint own, std::span<const SPoint> openFrames)
{
    SPoint place = own;
    for (;;) {
        const bool taken = std::any_of(openFrames.begin(), openFrames.end(), [&](SPoint other) {
            return other.x == place.x && other.y == place.y;
        });
        if (!taken)
            return place;
        place.x += kCascadeStep;
        place.y += kCascadeStep;
    }
}

SPoint ClampIntoWorkArea(const LRect& frame, const LRect& work)
{
    const int x = std::max(work.left, std::min(frame.left, work.right - frame.Width()));
    const int y = std::max(work.top, std::min(frame.top, work.bottom - frame.Height() / 2));
    return {x, y};
}
