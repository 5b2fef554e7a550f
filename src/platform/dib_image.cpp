/*
 * Copies a band of rows from a bitmap stored bottom row first into a new image that runs top down.
 * The bit count picks the Qt format, and indexed formats get a colour table built from the
 * palette. Rows are then copied one by one, 4-bit pixels being widened to a byte each.
 */
#include "platform/dib_image.h"

#include <QList>
#include <algorithm>
#include <cstring>

namespace
{

QImage::Format qtFormatOf(int bitCount)
{
    switch (bitCount) {
    case 1:
        return QImage::Format_Mono;
    case 4:
    case 8:
        return QImage::Format_Indexed8;
    case 24:
        return QImage::Format_BGR888;
    case 32:
        // Blue, green, red and an unused byte: Qt's 0xffRRGGBB words as a
        // little-endian machine stores them.
        return QImage::Format_RGB32;
    default:
        return QImage::Format_Invalid;
    }
}

// The bitmap's palette as a colour table of 2 to the bit count entries;
// entries the bitmap leaves out are black.
QList<QRgb> colourTable(const DibPixels& bitmap)
{
    // Sized by bit depth, not by the palette, so that each index a pixel can hold has an entry: 2,
    // 16 or 256.
    QList<QRgb> table(qsizetype{1} << bitmap.bitCount, qRgb(0, 0, 0));
    const int known = std::min<int>(bitmap.paletteSize, static_cast<int>(table.size()));
    for (int i = 0; i < known; ++i) {
        const std::uint8_t* entry = bitmap.palette + 4 * i;
        table[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    return table;
}

} // namespace

QImage DibToQImage(const DibPixels& bitmap, int firstRow, int rowCount)
{
    const QImage::Format format = qtFormatOf(bitmap.bitCount);
    // Subtracting firstRow from the height avoids the sum firstRow + rowCount, which could
    // overflow. A null palette passes only with paletteSize 0.
    if (format == QImage::Format_Invalid || bitmap.bits == nullptr || bitmap.width <= 0 ||
        firstRow < 0 || rowCount <= 0 || rowCount > bitmap.height - firstRow ||
        (bitmap.bitCount <= 8 && bitmap.palette == nullptr && bitmap.paletteSize > 0))
        return {};
    QImage image(bitmap.width, rowCount, format);
    if (image.isNull())
        return {};
    if (bitmap.bitCount <= 8)
        image.setColorTable(colourTable(bitmap));
    // Rounded up to whole bytes without padding: 10 pixels of 1 bit take (10 + 7) / 8 = 2.
    const std::size_t rowBytes = (static_cast<std::size_t>(bitmap.width) * bitmap.bitCount + 7) / 8;
    for (int r = 0; r < rowCount; ++r) {
        // With a height of 100, top row 0 is read at 99 * stride.
        const std::uint8_t* row =
            bitmap.bits + static_cast<std::int64_t>(bitmap.height - 1 - (firstRow + r)) * bitmap.stride;
        uchar* line = image.scanLine(r);
        if (bitmap.bitCount != 4) {
            std::memcpy(line, row, rowBytes);
            continue;
        }
        // The even pixel is the high half of its byte: 0xA3 gives 10, then 3.
        for (int x = 0; x < bitmap.width; ++x)
            line[x] = static_cast<uchar>((x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2]) & 0x0F);
    }
    return image;
}
