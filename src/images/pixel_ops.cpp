#include "images/pixel_ops.h"

#include "images/image_message.h"
#include "images/row_padding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// Mask of the bits of byte `byteIndex` of a 1-bit row that hold pixels of a
// row `width` pixels wide.
std::uint8_t pixelMask(int byteIndex, int width)
{
    const int remaining = width - 8 * byteIndex;
    if (remaining >= 8)
        return 0xFF;
    if (remaining <= 0)
        return 0x00;
    return static_cast<std::uint8_t>(0xFF << (8 - remaining));
}

bool bitAt(const std::uint8_t* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Four grey bytes for every pair of source bytes (upper row in the high
// byte of the index): one per 2 x 2 block, (clear bits x 255) / 4.
const std::array<std::uint32_t, 65536>& halfSizeTable()
{
    static const auto table = [] {
        std::array<std::uint32_t, 65536> t{};
        for (unsigned index = 0; index < 65536; ++index) {
            const unsigned upper = index >> 8;
            const unsigned lower = index & 0xFF;
            std::uint32_t packed = 0;
            for (int block = 0; block < 4; ++block) {
                const int shift = 6 - 2 * block;
                const int set =
                    std::popcount((upper >> shift) & 3u) + std::popcount((lower >> shift) & 3u);
                const auto value = static_cast<std::uint32_t>((4 - set) * 255 / 4);
                packed |= value << (8 * block); // output byte order: block 0 first
            }
            t[index] = packed;
        }
        return t;
    }();
    return table;
}

void reduceHalf(const ImageRecord* source, ImageRecord* grey, int width, int height)
{
    const auto& table = halfSizeTable();
    const int sourceWidth = ImageGetWidth(source);
    const int fullBytes = sourceWidth / 8;
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* upper = ImageGetRow(source, 2 * i);
        const std::uint8_t* lower = ImageGetRow(source, 2 * i + 1);
        std::uint8_t* out = ImageGetRow(grey, i);
        for (int b = 0; b < fullBytes; ++b) {
            const std::uint32_t packed = table[(upper[b] << 8) | lower[b]];
            for (int k = 0; k < 4; ++k)
                out[4 * b + k] = static_cast<std::uint8_t>(packed >> (8 * k));
        }
        for (int j = 4 * fullBytes; j < width; ++j) {
            const int set = bitAt(upper, 2 * j) + bitAt(upper, 2 * j + 1) + bitAt(lower, 2 * j) +
                            bitAt(lower, 2 * j + 1);
            out[j] = static_cast<std::uint8_t>((4 - set) * 255 / 4);
        }
    }
}

// Each half of a 1-bit row's byte (high half first) as four 16-bit
// counters of its set bits, the leftmost pixel in the first counter, so that
// adding rows counts every column at once. 16 bits hold the count of a page's
// every row.
const std::array<std::uint64_t, 16>& nibbleCounters()
{
    static const auto table = [] {
        std::array<std::uint64_t, 16> t{};
        for (unsigned nibble = 0; nibble < 16; ++nibble) {
            std::array<std::uint16_t, 4> counters{};
            for (int k = 0; k < 4; ++k)
                counters[k] = static_cast<std::uint16_t>((nibble >> (3 - k)) & 1);
            std::memcpy(&t[nibble], counters.data(), sizeof(std::uint64_t));
        }
        return t;
    }();
    return table;
}

// Columns [start, end) of the source that output column j covers: at least
// one, the last ones repeated when enlarging.
std::vector<std::pair<int, int>> blockColumns(int sourceWidth, int width)
{
    std::vector<std::pair<int, int>> columns(static_cast<std::size_t>(width));
    for (int j = 0; j < width; ++j) {
        const int colStart = static_cast<int>(static_cast<std::int64_t>(j) * sourceWidth / width);
        int colEnd = static_cast<int>(static_cast<std::int64_t>(j + 1) * sourceWidth / width);
        if (colEnd <= colStart)
            colEnd = colStart + 1;
        columns[static_cast<std::size_t>(j)] = {colStart, std::min(colEnd, sourceWidth)};
    }
    return columns;
}

void reduceBlocks(const ImageRecord* source, ImageRecord* grey, int width, int height)
{
    const int sourceWidth = ImageGetWidth(source);
    const int sourceHeight = ImageGetHeight(source);
    const int sourceBytes = (sourceWidth + 7) / 8;
    const auto& table = nibbleCounters();
    const std::vector<std::pair<int, int>> columns = blockColumns(sourceWidth, width);
    // The set bits of every source column over the rows of one block, as
    // 16-bit counters packed four to a word.
    std::vector<std::uint64_t> packed(2 * static_cast<std::size_t>(sourceBytes));
    std::vector<std::uint16_t> counts(8 * static_cast<std::size_t>(sourceBytes));
    int rowStart = 0;
    for (int i = 0; i < height; ++i) {
        int rowEnd = static_cast<int>(static_cast<std::int64_t>(i + 1) * sourceHeight / height);
        if (rowEnd <= rowStart)
            rowEnd = rowStart + 1;
        rowEnd = std::min(rowEnd, sourceHeight);
        // Only when enlarging can the rows run out: repeat the last one.
        const int first = std::min(rowStart, rowEnd - 1);
        std::fill(packed.begin(), packed.end(), 0);
        for (int r = first; r < rowEnd; ++r) {
            const std::uint8_t* row = ImageGetRow(source, r);
            for (int b = 0; b < sourceBytes; ++b) {
                packed[2 * static_cast<std::size_t>(b)] += table[row[b] >> 4];
                packed[2 * static_cast<std::size_t>(b) + 1] += table[row[b] & 0x0F];
            }
        }
        std::memcpy(counts.data(), packed.data(), counts.size() * sizeof(std::uint16_t));
        std::uint8_t* out = ImageGetRow(grey, i);
        const int rows = rowEnd - first;
        for (int j = 0; j < width; ++j) {
            const auto [colStart, colEnd] = columns[static_cast<std::size_t>(j)];
            std::int64_t set = 0;
            for (int c = colStart; c < colEnd; ++c)
                set += counts[static_cast<std::size_t>(c)];
            const std::int64_t area = static_cast<std::int64_t>(rows) * (colEnd - colStart);
            out[j] = static_cast<std::uint8_t>(255 - set * 255 / area);
        }
        rowStart = rowEnd;
    }
}

// Eight grey pixels read as one little-endian word (the first pixel in the
// lowest byte), those below the threshold as the bits of a byte, the first
// pixel highest. `add` holds 256 - threshold in every byte (threshold
// 1..255): a pixel is below it exactly when adding that does not carry out
// of its byte. The low seven bits of every byte are added apart, so no carry
// crosses into the next byte.
std::uint8_t packBelow(std::uint64_t pixels, std::uint64_t add)
{
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t low = (pixels & ~kHigh) + (add & ~kHigh);
    const std::uint64_t carry = ((pixels & add) | ((pixels | add) & low)) & kHigh;
    const std::uint64_t below = ~carry & kHigh;
    // Bit 8k + 7 of `below` moves to bit 63 - k once shifted to 8k and
    // multiplied: every product lands on a bit of its own, so none carries.
    return static_cast<std::uint8_t>(((below >> 7) * 0x8040201008040201ULL) >> 56);
}

#if defined(__SSE2__)
// Every byte with its bits in the other order: a compare mask holds the
// first pixel lowest, a 1-bit row highest.
constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
    std::array<std::uint8_t, 256> reversed{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int k = 0; k < 8; ++k)
            r |= ((v >> k) & 1u) << (7 - k);
        reversed[v] = static_cast<std::uint8_t>(r);
    }
    return reversed;
}();

// Sixteen grey pixels from `in` at a step, those below `threshold` (0..255)
// as the bits of two bytes of `out`, for the first `width` / 16 * 16
// pixels; returns how many pixels it did. Bytes compare signed, so pixels
// and threshold are moved down by 128 first (flipping the top bit).
int ThresholdSixteenAtATime(const std::uint8_t* in, std::uint8_t* out, int width, int threshold)
{
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold ^ 0x80));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i pixels = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), flip);
        const unsigned below = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(pixels, limit)));
        out[x >> 3] = kReversedBytes[below & 0xFFu];
        out[(x >> 3) + 1] = kReversedBytes[below >> 8];
    }
    return x;
}
#endif

} // namespace

int ImageThreshold(ImageRecord* destination, const ImageRecord* source, int threshold)
{
    if (ImageGetBitCount(source) != 8)
        return kImageUnsupported;
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);
    ImageRecord binary;
    const int status = ImageCreate(&binary, height, width, kImageBinary);
    if (status != kImageOk)
        return status;
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* in = ImageGetRow(source, i);
        std::uint8_t* out = ImageGetRow(&binary, i);
        int x = 0;
#if defined(__SSE2__)
        if (threshold >= 0 && threshold <= 255)
            x = ThresholdSixteenAtATime(in, out, width, threshold);
#endif
        if constexpr (std::endian::native == std::endian::little) {
            // Eight pixels a step, in one word (what sixteen at a time
            // left), for thresholds that leave some pixels on either side.
            if (threshold >= 1 && threshold <= 255) {
                const std::uint64_t add = 0x0101010101010101ULL * static_cast<std::uint64_t>(256 - threshold);
                for (; x + 8 <= width; x += 8) {
                    std::uint64_t pixels = 0;
                    std::memcpy(&pixels, in + x, sizeof pixels);
                    out[x >> 3] = packBelow(pixels, add);
                }
            }
        }
        for (; x + 8 <= width; x += 8) {
            unsigned byte = 0;
            for (int k = 0; k < 8; ++k)
                byte = (byte << 1) | (in[x + k] < threshold ? 1u : 0u);
            out[x >> 3] = static_cast<std::uint8_t>(byte);
        }
        if (x < width) {
            unsigned byte = 0;
            for (int k = 0; k < 8; ++k)
                byte = (byte << 1) | (x + k < width && in[x + k] < threshold ? 1u : 0u);
            out[x >> 3] = static_cast<std::uint8_t>(byte);
        }
    }
    ImageTakeResolution(&binary, source);
    ImageMoveInto(destination, &binary);
    return kImageOk;
}

int ImageAutoThreshold(const ImageRecord* source)
{
    constexpr int kOffset = 20;
    if (ImageGetBitCount(source) != 8)
        return kOffset;
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);

    // Four interleaved histograms keep runs of equal pixels from stalling on
    // one counter.
    std::array<std::array<std::uint64_t, 256>, 4> partial{};
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* row = ImageGetRow(source, i);
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            ++partial[0][row[x]];
            ++partial[1][row[x + 1]];
            ++partial[2][row[x + 2]];
            ++partial[3][row[x + 3]];
        }
        for (; x < width; ++x)
            ++partial[0][row[x]];
    }
    const double total = static_cast<double>(width) * height;
    std::array<double, 256> h{};
    for (int v = 0; v < 256; ++v)
        h[v] = static_cast<double>(partial[0][v] + partial[1][v] + partial[2][v] + partial[3][v]) /
               total;

    double mu = 0.0;
    double second = 0.0;
    for (int v = 0; v < 256; ++v) {
        mu += v * h[v];
        second += static_cast<double>(v) * v * h[v];
    }
    const double sigma2 = second - mu * mu;

    int best = 0;
    double bestCriterion = 0.0;
    double p1 = 0.0;   // sum of h(i), i <= t
    double sum1 = 0.0; // sum of i h(i), i <= t
    for (int t = 0; t < 256; ++t) {
        p1 += h[t];
        sum1 += t * h[t];
        double p2 = 0.0;
        double sum2 = 0.0;
        for (int v = t + 1; v < 256; ++v) {
            p2 += h[v];
            sum2 += v * h[v];
        }
        const double m1 = p1 > 0.0 ? sum1 / p1 : 0.0;
        const double m2 = p2 > 0.0 ? sum2 / p2 : 255.0;
        const double ey = m1 * p1 + m2 * p2;
        const double ey2 = m1 * m1 * p1 + m2 * m2 * p2;
        const double exy = m1 * sum1 + m2 * sum2;
        const double v = (ey2 - ey * ey) * sigma2;
        const double criterion = v <= 0.0 ? 0.0 : (exy - ey * mu) / std::sqrt(v);
        if (t == 0) {
            bestCriterion = criterion;
        } else if (criterion > bestCriterion) {
            best = t;
            bestCriterion = criterion;
        }
    }
    return std::min(best + kOffset, 254);
}

int ImageToBinary(ImageRecord* record, int threshold)
{
    switch (ImageGetType(record)) {
    case kImageBinary:
        return kImageOk;
    case kImageGrey: {
        // The page stays the same page: it keeps its tag and placement.
        const std::int32_t tag = record->m_nTag;
        const double originX = record->m_dOriginX;
        const double originY = record->m_dOriginY;
        const double angle = record->m_dAngle;
        if (ImageThreshold(record, record, threshold) != kImageOk)
            return kImageNoMemory;
        record->m_nTag = tag;
        record->m_dOriginX = originX;
        record->m_dOriginY = originY;
        record->m_dAngle = angle;
        return kImageOk;
    }
    default:
        return kImageNoMemory;
    }
}

int ImageRgbToGrey(ImageRecord* destination, const ImageRecord* source)
{
    if (ImageGetBitCount(source) != 24)
        return kImageUnsupported;
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);
    ImageRecord grey;
    const int status = ImageCreate(&grey, height, width, kImageGrey);
    if (status != kImageOk)
        return status;
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* in = ImageGetRow(source, i);
        std::uint8_t* out = ImageGetRow(&grey, i);
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = static_cast<std::uint8_t>((in[0] + in[1] + in[2]) / 3);
    }
    ImageTakeResolution(&grey, source);
    ImageMoveInto(destination, &grey);
    return kImageOk;
}

ImageRecordPtr ImageRgbToGreyFree(ImageRecordPtr source)
{
    ImageRecordPtr grey = ImageNew();
    if (grey == nullptr || ImageRgbToGrey(grey.get(), source.get()) != kImageOk)
        return nullptr;
    return grey;
}

int Invert(ImageRecord* record)
{
    const int type = ImageGetType(record);
    if (type != kImageBinary && type != kImageGrey) {
        ImageMessage("Invert", kImageMessageError, "Image type not handled");
        return kImageUnsupported;
    }
    const int height = ImageGetHeight(record);
    const int width = ImageGetWidth(record);
    const int bytes = type == kImageBinary ? (width + 7) / 8 : width;
    for (int i = 0; i < height; ++i) {
        std::uint8_t* row = ImageGetRow(record, i);
        for (int b = 0; b < bytes; ++b)
            row[b] = static_cast<std::uint8_t>(~row[b]);
        // The bits after the last pixel were clear and stay so.
        if (type == kImageBinary)
            ClearRowPadding(row, width, 1, static_cast<std::size_t>(bytes));
    }
    return kImageOk;
}

int ImageInvert(ImageRecord* record)
{
    Invert(record);
    return kImageOk;
}

int ImageCrop(ImageRecord* destination, const ImageRecord* source, int x, int y, int width,
              int height)
{
    const int type = ImageGetType(source);
    if (type != kImageBinary && type != kImageGrey)
        return kImageUnsupported;
    const int sourceWidth = ImageGetWidth(source);
    const int sourceHeight = ImageGetHeight(source);
    if (x < 0 || y < 0 || width < 1 || height < 1 || width > sourceWidth - x ||
        height > sourceHeight - y)
        return kImageUnsupported;

    ImageRecord crop;
    const int status = ImageCreate(&crop, height, width, type);
    if (status != kImageOk)
        return status;
    const int sourceBytes = source->m_nStride;
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* in = ImageGetRow(source, y + i);
        std::uint8_t* out = ImageGetRow(&crop, i);
        if (type == kImageGrey) {
            std::memcpy(out, in + x, static_cast<std::size_t>(width));
            continue;
        }
        const int first = x >> 3;
        const int shift = x & 7;
        const int outBytes = (width + 7) / 8;
        for (int b = 0; b < outBytes; ++b) {
            unsigned value = static_cast<unsigned>(in[first + b]) << shift;
            if (shift != 0 && first + b + 1 < sourceBytes)
                value |= in[first + b + 1] >> (8 - shift);
            out[b] = static_cast<std::uint8_t>(value & pixelMask(b, width));
        }
    }
    ImageTakeResolution(&crop, source);
    ImageUpdatePlacement(source, &crop, -x, -y, 0.0);
    ImageMoveInto(destination, &crop);
    return kImageOk;
}

ImageRecordPtr ImageCropClamped(const ImageRecord* source, int x, int y, int width, int height)
{
    const int sourceWidth = ImageGetWidth(source);
    const int sourceHeight = ImageGetHeight(source);
    if (x < 0 || y < 0 || x >= sourceWidth || y >= sourceHeight)
        return nullptr;
    width = std::min(width, sourceWidth - x);
    height = std::min(height, sourceHeight - y);
    ImageRecordPtr crop = ImageNew();
    if (crop == nullptr || ImageCrop(crop.get(), source, x, y, width, height) != kImageOk)
        return nullptr;
    return crop;
}

int ImagePaste(ImageRecord* destination, const ImageRecord* source, int x, int y)
{
    if (ImageGetBitCount(destination) != 1 || ImageGetBitCount(source) != 1)
        return kImageNoMemory;
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);
    const int destinationWidth = ImageGetWidth(destination);
    const int destinationHeight = ImageGetHeight(destination);
    // Arithmetic shift: rounds down, also for columns left of the image.
    const int firstByte = x >> 3;
    const int sourceBytes = (width + 7) / 8;
    for (int i = 0; i < height; ++i) {
        const int row = y + i;
        if (row < 0 || row >= destinationHeight)
            continue;
        const std::uint8_t* in = ImageGetRow(source, i);
        std::uint8_t* out = ImageGetRow(destination, row);
        for (int b = 0; b < sourceBytes; ++b) {
            const int target = firstByte + b;
            if (target < 0)
                continue;
            const std::uint8_t mask = pixelMask(b, width) & pixelMask(target, destinationWidth);
            if (mask == 0)
                break;
            out[target] = static_cast<std::uint8_t>((out[target] & ~mask) | (in[b] & mask));
        }
    }
    return kImageOk;
}

int ImageReduceToGrey(ImageRecord* destination, const ImageRecord* source, int width, int height)
{
    if (ImageGetBitCount(source) != 1)
        return kImageUnsupported;
    ImageRecord grey;
    const int status = ImageCreate(&grey, height, width, kImageGrey);
    if (status != kImageOk)
        return status;
    if (width == ImageGetWidth(source) / 2 && height == ImageGetHeight(source) / 2)
        reduceHalf(source, &grey, width, height);
    else
        reduceBlocks(source, &grey, width, height);
    ImageTakeResolution(&grey, source);
    ImageMoveInto(destination, &grey);
    return kImageOk;
}

ImageRecordPtr ImageReduceForDisplay(const ImageRecord* source, int width, int height,
                                     int threshold)
{
    ImageRecordPtr reduced = ImageNew();
    if (reduced == nullptr || ImageReduceToGrey(reduced.get(), source, width, height) != kImageOk ||
        ImageThreshold(reduced.get(), reduced.get(), threshold) != kImageOk)
        return nullptr;
    return reduced;
}
