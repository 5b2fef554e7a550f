/*
 * Turns 1-bit and grey images by building a new record, and shears an image in place within its
 * own size. Rotate brings the angle into one turn, then picks a copy, an exact turn, a forward
 * turn that carries black pixels, or an inverse turn that looks up each new pixel. The turns that
 * build an image fill a local record and move it into the destination as their last step, so a
 * failure before that leaves the destination alone. ImageShearRotate works apart from these, on
 * the rows in memory order, with one scratch row shared by its row passes.
 */
#include "images/image_rotate.h"

#include "images/image_memory.h"
#include "images/image_message.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

// Agrees with the shear constant below to 14 decimals and no further. Merging the two could move a
// pixel whose computed coordinate lies right at a truncation boundary.
constexpr double kRadiansPerDegree = 0.017453292519943278;
constexpr double kShearRadiansPerDegree = 0.017453292519944444;

// Rotate asks this after its zero-angle copy, which is why a copy accepts types that a real turn
// refuses.
bool turnable(const ImageRecord* source)
{
    const int type = ImageGetType(source);
    return type == kImageBinary || type == kImageGrey;
}

// Transposes an 8 x 8 bit block: byte r (most significant first) is row r,
// bit 7 - c of a byte is column c.
std::uint64_t transpose8(std::uint64_t x)
{
    // Three swap stages: single bits across the diagonal of each 2 x 2 group, then 2 x 2 groups
    // within 4 x 4, then the two off-diagonal 4 x 4 quarters. Example: a lone bit at row 0, column
    // 1 is bit 62; the first stage moves it to bit 55, which is row 1, column 0, and the later
    // stages leave it there.
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    return x ^ t ^ (t << 28);
}

// Quarter turn of a 1-bit image in 8 x 8 blocks. Output rows are source
// columns; `clockwise` picks which end of each comes first.
void quarterTurnBits(const ImageRecord* source, ImageRecord* out, bool clockwise)
{
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);
    const int sourceBytes = (width + 7) / 8;
    const int outBytes = (height + 7) / 8;
    const std::uint8_t* rows[8];
    // One pass fills one byte column of the whole output. Turning clockwise with height 10, pass 1
    // takes source rows 1 and 0 for its first two bits and has no rows for the other six.
    for (int ob = 0; ob < outBytes; ++ob) {
        // The eight source rows that make output byte column `ob`, in the
        // order of its bits; rows past the image read as white.
        for (int k = 0; k < 8; ++k) {
            const int j = 8 * ob + k;
            const int r = clockwise ? height - 1 - j : j;
            rows[k] = j < height ? ImageGetRow(source, r) : nullptr;
        }
        for (int cb = 0; cb < sourceBytes; ++cb) {
            std::uint64_t block = 0;
            for (int k = 0; k < 8; ++k)
                block = (block << 8) | (rows[k] != nullptr ? rows[k][cb] : 0u);
            // An all-white block writes nothing, so the output bytes must already be zero when
            // this function is called.
            if (block == 0)
                continue;
            // Before this, each byte of the block is eight columns of one source row; afterwards
            // it is eight rows of one source column, which is exactly one output byte.
            block = transpose8(block);
            for (int m = 0; m < 8; ++m) {
                const int column = 8 * cb + m;
                // The last source byte may hold padding columns. They have no output row, and
                // going on would index past the image.
                if (column >= width)
                    break;
                const int outRow = clockwise ? column : width - 1 - column;
                ImageGetRow(out, outRow)[ob] = static_cast<std::uint8_t>(block >> (56 - 8 * m));
            }
        }
    }
}

// The output has one row per source column, so its rows are `height` pixels long. Clockwise, the
// bottom-left source pixel becomes the top-left one; the other way, the top-right pixel does.
void quarterTurnBytes(const ImageRecord* source, ImageRecord* out, bool clockwise)
{
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);
    for (int i = 0; i < width; ++i) {
        std::uint8_t* row = ImageGetRow(out, i);
        if (clockwise) {
            // output (i, j) = source (height - 1 - j, i)
            for (int j = 0; j < height; ++j)
                row[j] = ImageGetRow(source, height - 1 - j)[i];
        } else {
            // output (i, k) = source (k, width - 1 - i)
            for (int k = 0; k < height; ++k)
                row[k] = ImageGetRow(source, k)[width - 1 - i];
        }
    }
}

// The table is built on the first call and shared afterwards; a function-local static is
// initialised once even if several threads arrive together. Example: 0xB0 (10110000) maps to 0x0D
// (00001101).
const std::array<std::uint8_t, 256>& reversedBytes()
{
    static const auto table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                r |= ((v >> b) & 1) << (7 - b);
            t[v] = static_cast<std::uint8_t>(r);
        }
        return t;
    }();
    return table;
}

// Takes the rows from the bottom up and reverses each one. For 1-bit rows that means reversing the
// byte order and the bits within each byte, then closing the gap left by the padding.
void halfTurn(const ImageRecord* source, ImageRecord* out)
{
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);
    const bool bits = ImageGetBitCount(source) == 1;
    const auto& reverse = reversedBytes();
    const int bytes = bits ? (width + 7) / 8 : width;
    // Unused bits at the end of a 1-bit row: width 10 takes 2 bytes and leaves 6.
    const int pad = bits ? 8 * bytes - width : 0;
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* in = ImageGetRow(source, height - 1 - i);
        std::uint8_t* row = ImageGetRow(out, i);
        if (!bits) {
            for (int x = 0; x < width; ++x)
                row[x] = in[width - 1 - x];
            continue;
        }
        for (int b = 0; b < bytes; ++b)
            row[b] = reverse[in[bytes - 1 - b]];
        if (pad == 0)
            continue;
        // The padding bits came first after reversing: move the pixels left
        // over them.
        for (int b = 0; b < bytes; ++b) {
            // Runs left to right in place, so row[b + 1] still holds its unshifted value when it
            // is read. With width 10, source pixel 7 is 0x80 in byte 1 after reversing; shifted
            // right by 8 - 6 = 2 it becomes 0x20 in byte 0, which is pixel 2 = 10 - 1 - 7.
            // Whatever the source padding held is pushed out on the left, and zeros enter on the
            // right.
            const unsigned next = b + 1 < bytes ? row[b + 1] : 0u;
            row[b] = static_cast<std::uint8_t>((row[b] << pad) | (next >> (8 - pad)));
        }
    }
}

// `quarterTurns` is 1 for counter-clockwise and -1 for clockwise; the other value Rotate passes,
// 2, is the half turn. ImageCreate takes the height before the width, so a quarter turn hands it
// the source's width first.
int exactTurn(ImageRecord* destination, const ImageRecord* source, int quarterTurns)
{
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);
    const bool bits = ImageGetBitCount(source) == 1;
    ImageRecord out;
    const bool half = quarterTurns == 2;
    const int status =
        ImageCreate(&out, half ? height : width, half ? width : height, ImageGetType(source));
    if (status != kImageOk)
        return status;
    // Grey pixels are palette indexes, so the 256 four-byte entries have to travel with them.
    if (!bits)
        std::memcpy(ImageGetPalette(&out), ImageGetPalette(source), 4u * 256);
    constexpr double kPi = std::numbers::pi;
    // The two numbers given to ImageUpdatePlacement are the column and row where the source's
    // corner (0, 0) lands, followed by the angle in radians. Counter-clockwise that corner goes to
    // the bottom left, (0, width); clockwise to the top right, (height, 0); after a half turn to
    // (width, height).
    if (quarterTurns == 1) {
        bits ? quarterTurnBits(source, &out, false) : quarterTurnBytes(source, &out, false);
        ImageUpdatePlacement(source, &out, 0.0, width, kPi / 2);
    } else if (quarterTurns == -1) {
        bits ? quarterTurnBits(source, &out, true) : quarterTurnBytes(source, &out, true);
        ImageUpdatePlacement(source, &out, height, 0.0, -kPi / 2);
    } else {
        halfTurn(source, &out);
        ImageUpdatePlacement(source, &out, width, height, kPi);
    }
    // The source is last read here. The move into the destination has to stay behind it.
    ImageTakeResolution(&out, source);
    ImageMoveInto(destination, &out);
    return kImageOk;
}

// Each black source pixel goes to its turned place; zero bytes are skipped.
int forwardTurn(ImageRecord* destination, const ImageRecord* source, double radians)
{
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    // The box around the turned page, rounded to whole pixels. A page 100 wide and 200 high at 30
    // degrees gives 200 * 0.5 + 100 * 0.866 + 0.5, cut to 187, for the width and 223 for the
    // height.
    const int newWidth = static_cast<int>(height * std::fabs(s) + width * std::fabs(c) + 0.5);
    const int newHeight = static_cast<int>(width * std::fabs(s) + height * std::fabs(c) + 0.5);
    if (newWidth == width && newHeight == height)
        return ImageCopy(destination, source);

    ImageRecord out;
    int status = ImageCreate(&out, newHeight, newWidth, kImageBinary);
    if (status != kImageOk)
        return status;
    // Holds a sine and a cosine product per source column, so that the pixel loop is left with
    // additions alone.
    const ImageBlock<double> columnTerms =
        ImageAllocBlock<double>(2 * static_cast<std::size_t>(width));
    if (columnTerms == nullptr)
        return kImageNoMemory;
    // The halves are real numbers here, so an odd size turns about the middle of its centre
    // pixel's span. inverseTurn uses whole-number halves instead, and each function passes its own
    // halves on to ImageUpdatePlacement.
    const double halfWidth = width / 2.0;
    const double halfHeight = height / 2.0;
    const double newHalfWidth = newWidth / 2.0;
    const double newHalfHeight = newHeight / 2.0;
    for (int x = 0; x < width; ++x) {
        const double dc = x - halfWidth;
        columnTerms[2 * x] = dc * s;
        columnTerms[2 * x + 1] = dc * c;
    }
    const int bytes = (width + 7) / 8;
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* row = ImageGetRow(source, r);
        const double dr = r - halfHeight;
        const double rowBase = dr * c + newHalfHeight;
        const double columnBase = dr * s + newHalfWidth;
        for (int b = 0; b < bytes; ++b) {
            unsigned byte = row[b];
            while (byte != 0) {
                const int bit = std::countl_zero(static_cast<std::uint8_t>(byte));
                // Cleared before the range test below, because the `continue` there goes back to
                // the loop condition; a bit still set would be found again without end.
                byte &= ~(0x80u >> bit);
                const int x = 8 * b + bit;
                // Bits are visited from left to right, so once one lies in the padding the rest of
                // the byte does too.
                if (x >= width)
                    break;
                // Rows count downwards while positive angles turn counter-clockwise, hence the
                // minus: a pixel right of the centre moves to a smaller row. The cast cuts towards
                // zero, so a value between -1 and 0 counts as row 0.
                const int newRow = static_cast<int>(rowBase - columnTerms[2 * x]);
                const int newColumn = static_cast<int>(columnTerms[2 * x + 1] + columnBase);
                if (newRow < 0 || newRow >= newHeight || newColumn < 0 || newColumn >= newWidth)
                    continue;
                // Setting the bit with OR keeps neighbours already placed in the same byte and
                // lets two source pixels share one target. Places that no black pixel reaches keep
                // the new image's initial value.
                ImageGetRow(&out, newRow)[newColumn >> 3] |=
                    static_cast<std::uint8_t>(0x80u >> (newColumn & 7));
            }
        }
    }
    ImageTakeResolution(&out, source);
    // The same formula as for a pixel, applied to source corner (0, 0), where dc is -halfWidth and
    // dr is -halfHeight.
    ImageUpdatePlacement(source, &out, newHalfWidth - c * halfWidth - s * halfHeight,
                         newHalfHeight - c * halfHeight + s * halfWidth, radians);
    ImageMoveInto(destination, &out);
    return status;
}

// Each new pixel takes the source pixel nearest to where it came from.
int inverseTurn(ImageRecord* destination, const ImageRecord* source, double radians, bool fill)
{
    const int width = ImageGetWidth(source);
    const int height = ImageGetHeight(source);
    const bool bits = ImageGetBitCount(source) == 1;
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    const int newHeight = static_cast<int>(width * std::fabs(s) + height * std::fabs(c) + 0.5);
    const int newWidth = static_cast<int>(height * std::fabs(s) + width * std::fabs(c) + 0.5);

    ImageRecord out;
    int status = ImageCreate(&out, newHeight, newWidth, ImageGetType(source));
    if (status != kImageOk)
        return status;
    if (!bits)
        std::memcpy(ImageGetPalette(&out), ImageGetPalette(source), 4u * 256);
    // Sized by the new width, since this loop runs over output columns and looks back into the
    // source.
    const ImageBlock<double> columnTerms =
        ImageAllocBlock<double>(2 * static_cast<std::size_t>(newWidth));
    if (columnTerms == nullptr)
        return kImageNoMemory;
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    const int newHalfWidth = newWidth / 2;
    const int newHalfHeight = newHeight / 2;
    for (int k = 0; k < newWidth; ++k) {
        const int dc = k - newHalfWidth;
        // The added 0.5 makes the later cast round to the nearest pixel. At the new image's centre
        // both offsets are 0, so x is halfWidth + 0.5, cut to halfWidth: centre maps to centre.
        columnTerms[2 * k] = dc * c + halfWidth + 0.5;
        columnTerms[2 * k + 1] = dc * s + halfHeight + 0.5;
    }
    // Outside the source: white with the fill flag, black without.
    const std::uint8_t outsideGrey = fill ? 255 : 0;
    // Rotate sends a 1-bit source here only when `fill` is off, so for its calls this is true and
    // the corners come out black.
    const bool outsideBit = !fill;
    for (int i = 0; i < newHeight; ++i) {
        const int a = i - newHalfHeight;
        const double rowSin = a * s;
        const double rowCos = a * c;
        std::uint8_t* row = ImageGetRow(&out, i);
        unsigned byte = 0;
        for (int k = 0; k < newWidth; ++k) {
            // The turn run backwards: the signs of the sine terms are opposite to those in
            // forwardTurn.
            const int x = static_cast<int>(columnTerms[2 * k] - rowSin);
            const int y = static_cast<int>(rowCos + columnTerms[2 * k + 1]);
            const bool inside = x >= 0 && x < width && y >= 0 && y < height;
            if (bits) {
                const bool black =
                    inside ? ((ImageGetRow(source, y)[x >> 3] >> (7 - (x & 7))) & 1) : outsideBit;
                // Bits collect from the left and are stored after every eighth pixel, so a 1-bit
                // row needs no earlier contents in the output.
                byte = (byte << 1) | (black ? 1u : 0u);
                if ((k & 7) == 7) {
                    row[k >> 3] = static_cast<std::uint8_t>(byte);
                    byte = 0;
                }
            } else {
                row[k] = inside ? ImageGetRow(source, y)[x] : outsideGrey;
            }
        }
        // Stores the unfinished last byte with its pixels moved to the high end. With a new width
        // of 13, five bits remain and are shifted left by 3, leaving zero padding.
        if (bits && (newWidth & 7) != 0)
            row[newWidth >> 3] = static_cast<std::uint8_t>(byte << (8 - (newWidth & 7)));
    }
    ImageTakeResolution(&out, source);
    ImageUpdatePlacement(source, &out, newHalfWidth - c * halfWidth - s * halfHeight,
                         newHalfHeight - c * halfHeight + s * halfWidth, radians);
    ImageMoveInto(destination, &out);
    return status;
}

// --- three-shear rotation -------------------------------------------------

// A shift of int(v + 0.5) pixels, held within `limit` either way: near a half
// turn the tangent grows without bound, and nothing moves further than the
// image is long anyway.
int shearShift(double v, int limit)
{
    // Clamped before the cast because converting a double beyond int's range is undefined. The
    // cast cuts towards zero: 2.6 gives 3, while -1.6 gives -1 and -1.4 gives 0.
    const double shifted =
        std::clamp(v + 0.5, -static_cast<double>(limit), static_cast<double>(limit));
    return static_cast<int>(shifted);
}

// Shifts the pixels of one row by `shift` pixels towards larger x (negative:
// towards smaller x); below 8 bits per pixel the vacated pixels and the
// padding bits become set bits, above they become zero bytes.
void shiftRow(std::uint8_t* row, std::uint8_t* scratch, int width, int bitCount, int stride,
              int shift)
{
    // Whole-byte pixels are gathered in a zeroed scratch row, so vacated pixels and the bytes
    // after the last pixel end up zero without further work. The offset is 64-bit to keep shift
    // times pixel size from overflowing.
    if (bitCount >= 8) {
        const int pixelBytes = bitCount / 8;
        const int used = width * pixelBytes;
        const long long offset = static_cast<long long>(shift) * pixelBytes;
        std::memset(scratch, 0, static_cast<std::size_t>(stride));
        for (int b = 0; b < used; ++b) {
            const long long from = b - offset;
            if (from >= 0 && from < used)
                scratch[b] = row[from];
        }
        std::memcpy(row, scratch, static_cast<std::size_t>(stride));
        return;
    }
    const long long usedBits = static_cast<long long>(width) * bitCount;
    const long long bitShift = static_cast<long long>(shift) * bitCount;
    // Padding set first, so that what moves in from the right is the fill.
    auto fillPadding = [&](std::uint8_t* bytes) {
        for (long long p = usedBits; p < 8LL * stride; ++p)
            bytes[p >> 3] |= static_cast<std::uint8_t>(0x80u >> (p & 7));
    };
    fillPadding(row);
    // Rounded down for negative shifts too, so that `part` is never negative. A shift of -3 at 1
    // bit per pixel gives whole = -1 and part = 5: each new byte joins the low three bits of its
    // own old byte with the high bits of the next, to the right.
    const long long whole = bitShift >= 0 ? bitShift / 8 : -((-bitShift + 7) / 8);
    const int part = static_cast<int>(bitShift - whole * 8); // 0..7, towards larger x
    auto byteAt = [&](long long index) -> unsigned {
        return index >= 0 && index < stride ? row[index] : 0xFFu;
    };
    for (int b = 0; b < stride; ++b) {
        const long long from = b - whole;
        const unsigned value =
            part == 0 ? byteAt(from) : ((byteAt(from) >> part) | (byteAt(from - 1) << (8 - part)));
        scratch[b] = static_cast<std::uint8_t>(value);
    }
    // The result is built in scratch because each byte needs two old neighbours. Copied back, a
    // shift to the right may have left pixels in the padding, so the padding is set again.
    std::memcpy(row, scratch, static_cast<std::size_t>(stride));
    fillPadding(row);
}

// Needs a bit count below 8 that divides 8, so that a pixel never crosses a byte. At 4 bits, x = 3
// starts at bit 12: byte 1, shift 0, the low half.
unsigned pixelAt(const std::uint8_t* row, int x, int bitCount)
{
    const long long bit = static_cast<long long>(x) * bitCount;
    const unsigned mask = (1u << bitCount) - 1;
    return (row[bit >> 3] >> (8 - bitCount - (bit & 7))) & mask;
}

// The counterpart of pixelAt, with the same limits on the bit count. The value is masked so that
// excess bits cannot spill into neighbouring pixels.
void setPixel(std::uint8_t* row, int x, int bitCount, unsigned value)
{
    const long long bit = static_cast<long long>(x) * bitCount;
    const unsigned mask = (1u << bitCount) - 1;
    const int shift = static_cast<int>(8 - bitCount - (bit & 7));
    row[bit >> 3] =
        static_cast<std::uint8_t>((row[bit >> 3] & ~(mask << shift)) | ((value & mask) << shift));
}

// Shifts every column by `shift(j)` rows towards larger row numbers in
// memory order (upwards on screen).
template <typename ShiftOf>
void shearColumns(ImageRecord* record, int width, int height, int bitCount, ShiftOf shiftOf)
{
    // Addresses rows straight from m_pBits, as the row pass in ImageShearRotate does. Both passes
    // must count rows in the same order, or the shears would no longer add up to a rotation.
    std::uint8_t* bits = record->m_pBits;
    const int stride = record->m_nStride;
    auto rowAt = [&](int i) { return bits + static_cast<std::ptrdiff_t>(i) * stride; };
    for (int j = 0; j < width; ++j) {
        const int shift = shiftOf(j);
        if (shift == 0)
            continue;
        // Walk against the shift so that no pixel is overwritten before it moves.
        const int first = shift > 0 ? height - 1 : 0;
        const int step = shift > 0 ? -1 : 1;
        // With height 5 and shift 2, row 4 takes row 2, row 3 takes row 1, row 2 takes row 0, and
        // rows 1 and 0 get the fill. No scratch column is needed.
        for (int i = first; i >= 0 && i < height; i += step) {
            const int from = i - shift;
            const bool inside = from >= 0 && from < height;
            if (bitCount >= 8) {
                const int pixelBytes = bitCount / 8;
                std::uint8_t* target = rowAt(i) + static_cast<std::ptrdiff_t>(j) * pixelBytes;
                if (inside)
                    std::memcpy(target, rowAt(from) + static_cast<std::ptrdiff_t>(j) * pixelBytes,
                                static_cast<std::size_t>(pixelBytes));
                else
                    std::memset(target, 0, static_cast<std::size_t>(pixelBytes));
            } else {
                setPixel(rowAt(i), j, bitCount,
                         inside ? pixelAt(rowAt(from), j, bitCount) : (1u << bitCount) - 1);
            }
        }
    }
}

} // namespace

// fmod is exact and keeps the sign, so the comparisons with 90, -90 and 180 below can be exact:
// 450 becomes 90, 270 becomes -90 and -180 becomes 180. Angles just beside these go through the
// general turns.
int Rotate(ImageRecord* destination, const ImageRecord* source, double degrees, bool fill)
{
    ImageMessage("Rotate", kImageMessageInfo, "Rotation d'image d'un angle = %f", degrees);
    if (!std::isfinite(degrees))
        return kImageUnsupported;
    // Into (-180, 180]; any number of whole turns.
    double angle = std::fmod(degrees, 360.0);
    if (angle > 180.0)
        angle -= 360.0;
    else if (angle <= -180.0)
        angle += 360.0;

    if (angle == 0.0)
        return ImageCopy(destination, source);
    if (!turnable(source)) {
        ImageMessage("Rotate", kImageMessageError, "Image type not supported");
        return kImageUnsupported;
    }
    if (angle == 90.0)
        return exactTurn(destination, source, 1);
    if (angle == -90.0)
        return exactTurn(destination, source, -1);
    if (angle == 180.0)
        return exactTurn(destination, source, 2);
    const double radians = angle * kRadiansPerDegree;
    if (fill && ImageGetBitCount(source) == 1)
        return forwardTurn(destination, source, radians);
    return inverseTurn(destination, source, radians, fill);
}

// Turns into a local record first, so `record` keeps its image on failure. Any failure of Rotate,
// an unsupported type included, is reported as kImageNoMemory.
int ImageRotate(ImageRecord* record, int degrees)
{
    ImageRecord turned;
    if (Rotate(&turned, record, degrees, true) != kImageOk)
        return kImageNoMemory;
    // Brings negative angles into 0..359, so -90 is seen as 270. The horizontal value is saved
    // before the swap because the first setter overwrites it.
    const int quarter = ((degrees % 360) + 360) % 360;
    if (quarter == 90 || quarter == 270) {
        const int xPels = ImageGetBitmapInfo(&turned)->biXPelsPerMeter;
        ImageSetXPelsPerMeter(&turned, ImageGetBitmapInfo(&turned)->biYPelsPerMeter);
        ImageSetYPelsPerMeter(&turned, xPels);
    }
    ImageMoveInto(record, &turned);
    return kImageOk;
}

// Uses the identity that a rotation equals a shear by -tan(a/2) along the rows, one by sin(a)
// along the columns, and the first one again. The order matters, and each pass works on the
// previous one's result.
int ImageShearRotate(ImageRecord* record, double degrees, int flag)
{
    if (flag == 0 || record == nullptr || record->m_pDib == nullptr || record->m_pBits == nullptr)
        return kImageOk;
    const int width = ImageGetWidth(record);
    const int height = ImageGetHeight(record);
    const int bitCount = ImageGetBitCount(record);
    const int stride = record->m_nStride;
    // Accepts depths whose pixels fill whole bytes or divide a byte evenly, such as 1, 4, 8 and
    // 24. Another depth leaves the image as it is and still counts as success.
    if (bitCount < 1 || (bitCount < 8 && 8 % bitCount != 0) || (bitCount >= 8 && bitCount % 8 != 0))
        return kImageOk;
    if (!std::isfinite(degrees))
        return kImageUnsupported;
    const double radians = degrees * kShearRadiansPerDegree;
    const double s1 = -std::tan(radians / 2);
    const double s2 = std::sin(radians);

    // One row of scratch, obtained before the first pixel moves, so running out of memory leaves
    // the image unchanged.
    const ImageBlock<std::uint8_t> buffer =
        ImageAllocBlock<std::uint8_t>(static_cast<std::size_t>(stride));
    std::uint8_t* const scratch = buffer.get();
    if (scratch == nullptr)
        return kImageNoMemory;
    auto shearRows = [&] {
        for (int i = 0; i < height; ++i) {
            // Row height / 2 stays put and rows on either side move opposite ways. At 10 degrees
            // and height 200, row 0 shifts by -8 and row 199 by 9. A limit of width + 1 is already
            // enough to empty a row.
            const int shift = shearShift(s1 * (height / 2 - i), width + 1);
            std::uint8_t* row = record->m_pBits + static_cast<std::ptrdiff_t>(i) * stride;
            // Below 8 bits a row with no shift is still passed on, since shiftRow also sets its
            // padding bits.
            if (shift != 0 || bitCount < 8)
                shiftRow(row, scratch, width, bitCount, stride, shift);
        }
    };
    shearRows();
    shearColumns(record, width, height, bitCount,
                 [&](int j) { return shearShift(s2 * (width / 2 - j), height + 1); });
    shearRows();
    return kImageOk;
}
