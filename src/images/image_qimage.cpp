/*
 * Converts between page records and Qt images. ImageToDibSection hands all rows of a record to the
 * platform's dib conversion. ImageFromBand goes the other way: it brings the band to 32-bit colour
 * and writes it row by row, as colour bytes for 24-bit records or through CNearestEntry and
 * writeIndex for palette records. The palette is read once per call, when the CNearestEntry is
 * built.
 */
#include "images/image_qimage.h"

#include "images/image_dib_pixels.h"
#include "images/row_padding.h"
#include "platform/dib_image.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace
{

// Squared distance between two colours.
int distance(QRgb a, QRgb b)
{
    // The largest result is 3 x 255 x 255 = 195075, well within an int.
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    return red * red + green * green + blue * blue;
}

// The palette entry nearest each colour met, remembered: a page drawn on has
// few colours.
class CNearestEntry
{
public:
    explicit CNearestEntry(const ImageRecord* record)
    {
        const RgbQuad* palette = ImageGetPalette(record);
        for (int i = 0; i < ImageGetPaletteSize(record); ++i)
            m_entries.push_back(qRgb(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue));
    }

    int operator()(QRgb colour)
    {
        // The index test is needed because 0, the initial m_last, is itself a possible colour
        // value.
        if (colour == m_last && m_nLastIndex >= 0)
            return m_nLastIndex;
        m_last = colour;
        m_nLastIndex = find(colour);
        return m_nLastIndex;
    }

private:
    int find(QRgb colour)
    {
        const auto known = m_found.constFind(colour);
        if (known != m_found.constEnd())
            return *known;
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
            const int d = distance(colour, m_entries[i]);
            // Strictly less, so of two equally near entries the lower index wins. An empty palette
            // yields index 0.
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        m_found.insert(colour, best);
        return best;
    }

    QList<QRgb> m_entries;
    QHash<QRgb, int> m_found;
    // Neighbouring pixels mostly share their colour.
    QRgb m_last = 0;
    int m_nLastIndex = -1;
};

void writeIndex(std::uint8_t* row, int x, int bitCount, int index)
{
    switch (bitCount) {
    case 1: {
        // The leftmost pixel is the top bit: x = 10 lands in byte 1 with mask 0x80 >> 2 = 0x20.
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
        row[x / 8] = static_cast<std::uint8_t>(index != 0 ? row[x / 8] | bit : row[x / 8] & ~bit);
        break;
    }
    case 4: {
        // Even pixels take the high half of the byte: x = 5 goes into the low half of byte 2, and
        // the other half is kept.
        const int shift = x % 2 == 0 ? 4 : 0;
        row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0x0F << shift)) | (index << shift));
        break;
    }
    default:
        row[x] = static_cast<std::uint8_t>(index);
        break;
    }
}

} // namespace

QImage ImageToDibSection(const ImageRecord* record)
{
    const DibPixels pixels = ImageDibPixels(record);
    return DibToQImage(pixels, 0, pixels.height);
}

void ImageFromBand(const QImage& band, ImageRecord* record, int firstRow)
{
    const int width = ImageGetWidth(record);
    const int bitCount = ImageGetBitCount(record);
    // A band of 20 rows placed at row 90 of a 100-row record writes 10 rows.
    const int rows = std::min(band.height(), ImageGetHeight(record) - firstRow);
    if (band.width() != width || firstRow < 0 || rows <= 0)
        return;
    // This format has one QRgb per pixel, which is what allows the scan lines to be read as QRgb
    // arrays below.
    const QImage colours = band.convertToFormat(QImage::Format_RGB32);
    CNearestEntry nearest(record);
    for (int r = 0; r < rows; ++r) {
        const auto* line = reinterpret_cast<const QRgb*>(colours.constScanLine(r));
        std::uint8_t* row = ImageGetRow(record, firstRow + r);
        for (int x = 0; x < width; ++x) {
            if (bitCount == 24) {
                // Bytes within a pixel run blue, green, red.
                row[3 * x] = static_cast<std::uint8_t>(qBlue(line[x]));
                row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(line[x]));
                row[3 * x + 2] = static_cast<std::uint8_t>(qRed(line[x]));
            } else {
                writeIndex(row, x, bitCount, nearest(line[x]));
            }
        }
        ClearRowPadding(row, width, bitCount, static_cast<std::size_t>(ImageGetStride(record)));
    }
}
