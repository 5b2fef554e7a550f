/*
 * Converts page records to Qt images and back, so that edits are made on an 8-bit grey copy while
 * the page passed in stays as it is. PaintOnPage and PlaceOnPage get that copy from
 * PageGreyPicture, change its pixels and hand it to PageFromPicture, which builds a new record and
 * thresholds it when the page was 1-bit. Failure travels from step to step as a null image or null
 * record pointer.
 */
#include "image_doc/page_picture.h"

#include "images/pixel_ops.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

QImage PagePicture(const ImageRecord* page)
{
    const int type = ImageGetType(page);
    if (type != kImageBinary && type != kImageGrey)
        return {};
    const int width = ImageGetWidth(page);
    const int height = ImageGetHeight(page);
    QImage picture(width, height, type == kImageBinary ? QImage::Format_Mono
                                                       : QImage::Format_Grayscale8);
    if (picture.isNull())
        return {};
    if (type == kImageBinary)
        picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Qt pads rows to 4 bytes and the record has its own stride, so the shorter of the two bounds
    // the copy.
    const auto bytes = static_cast<std::size_t>(
        std::min<qsizetype>(picture.bytesPerLine(), ImageGetStride(page)));
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), ImageGetRow(page, y), bytes);
    return picture;
}

QImage ZoomedPicture(const QImage& picture, const QSize& size)
{
    // The width alone decides: an equal or larger one repeats pixels without blending.
    if (size.width() >= picture.width())
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage grey = picture.format() == QImage::Format_Grayscale8
                            ? picture
                            : picture.convertToFormat(QImage::Format_Grayscale8);
    // Smooth scaling may return another format, so the result is made 8-bit grey again.
    return grey.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

QImage PageAtSize(const ImageRecord* page, const QSize& size)
{
    // Both sides must shrink for the library's reduction: a 1000 x 1000 page asked for at 500 x
    // 1000 goes through ZoomedPicture.
    if (ImageGetType(page) == kImageBinary && size.width() < ImageGetWidth(page) &&
        size.height() < ImageGetHeight(page)) {
        ImageRecord grey;
        if (ImageReduceToGrey(&grey, page, size.width(), size.height()) != kImageOk)
            return {};
        // PagePicture copies the rows, so the picture outlives the local record.
        return PagePicture(&grey);
    }
    return ZoomedPicture(PagePicture(page), size);
}

QImage PageGreyPicture(const ImageRecord* page)
{
    const QImage picture = PagePicture(page);
    if (picture.isNull())
        return {};
    return picture.format() == QImage::Format_Grayscale8
               ? picture
               : picture.convertToFormat(QImage::Format_Grayscale8);
}

namespace
{

// The picture in 8-bit grey: a colour pixel becomes the mean of its red,
// green and blue, as the image library makes colour pages grey.
QImage greyOf(const QImage& picture)
{
    if (picture.format() == QImage::Format_Grayscale8)
        return picture;
    if (picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB)
        return picture.convertToFormat(QImage::Format_Grayscale8);
    const QImage colour = picture.convertToFormat(QImage::Format_RGB32);
    QImage grey(colour.size(), QImage::Format_Grayscale8);
    if (colour.isNull() || grey.isNull())
        return {};
    for (int y = 0; y < colour.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        uchar* out = grey.scanLine(y);
        // The plain mean, not a weighted one: pure red (255, 0, 0) gives 255 / 3 = 85.
        for (int x = 0; x < colour.width(); ++x)
            out[x] = static_cast<uchar>((qRed(in[x]) + qGreen(in[x]) + qBlue(in[x])) / 3);
    }
    return grey;
}

} // namespace

ImageRecordPtr PageFromPicture(const QImage& picture, bool binary,
                               const ImageRecord* resolutionOf)
{
    if (picture.isNull())
        return nullptr;
    const QImage grey = greyOf(picture);
    const int width = grey.width();
    const int height = grey.height();
    ImageRecordPtr page = ImageNew();
    // ImageCreate takes the height before the width.
    if (page == nullptr ||
        ImageCreate(page.get(), height, width, binary ? kImageBinary : kImageGrey) != kImageOk)
        return nullptr;
    if (resolutionOf != nullptr)
        ImageTakeResolution(page.get(), resolutionOf);
    for (int y = 0; y < height; ++y) {
        const uchar* in = grey.constScanLine(y);
        std::uint8_t* out = ImageGetRow(page.get(), y);
        if (!binary) {
            std::memcpy(out, in, static_cast<std::size_t>(width));
            continue;
        }
        // The bits below are only ever set, so the whole row, padding included, must start at zero
        // (white).
        std::memset(out, 0, static_cast<std::size_t>(ImageGetStride(page.get())));
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the top bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1. Grey 127
            // turns black, 128 stays white.
            if (in[x] < kPictureMidGrey)
                out[x / 8] = static_cast<std::uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return page;
}

ImageRecordPtr PaintOnPage(const ImageRecord* page, const std::function<void(QPainter&)>& draw)
{
    QImage picture = PageGreyPicture(page);
    if (picture.isNull())
        return nullptr;
    {
        // The inner scope ends the painter before the picture is read back.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        draw(painter);
    }
    return PageFromPicture(picture, ImageGetType(page) == kImageBinary, page);
}

ImageRecordPtr PlaceOnPage(const ImageRecord* page, const ImageRecord* piece, int x, int y,
                           bool transparent)
{
    QImage target = PageGreyPicture(page);
    if (target.isNull())
        return nullptr;
    ImageRecordPtr thresholded;
    // A grey piece gets its own threshold here, before the fixed mid-grey one in PageFromPicture.
    // The new record is held by `thresholded`, which must live as long as `piece` points to it.
    if (ImageGetType(page) == kImageBinary && ImageGetType(piece) == kImageGrey) {
        thresholded = ImageNew();
        if (thresholded == nullptr ||
            ImageThreshold(thresholded.get(), piece, ImageAutoThreshold(piece)) != kImageOk)
            return nullptr;
        piece = thresholded.get();
    }
    const QImage source = PageGreyPicture(piece);
    if (source.isNull())
        return nullptr;
    // Clipping keeps both row pointers in range: at x = -5 a piece 20 wide fills columns 0 to 14
    // from its own columns 5 to 19. Without overlap the loops do not run and the page comes back
    // as a plain copy.
    const QRect area = QRect(x, y, source.width(), source.height()).intersected(target.rect());
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const uchar* in = source.constScanLine(row - y);
        uchar* out = target.scanLine(row);
        for (int column = area.left(); column <= area.right(); ++column) {
            const uchar value = in[column - x];
            // The darker value wins, which for pure black and white equals "and".
            out[column] = transparent ? std::min(out[column], value) : value;
        }
    }
    return PageFromPicture(target, ImageGetType(page) == kImageBinary, page);
}

ImageRecordPtr PieceForPage(const QImage& picture, const ImageRecord* page)
{
    // No resolution is taken from the page; the picture's own is set below when both directions
    // are positive.
    ImageRecordPtr piece = PageFromPicture(picture, ImageGetType(page) == kImageBinary, nullptr);
    if (piece != nullptr && picture.dotsPerMeterX() > 0 && picture.dotsPerMeterY() > 0) {
        ImageSetXPelsPerMeter(piece.get(), picture.dotsPerMeterX());
        ImageSetYPelsPerMeter(piece.get(), picture.dotsPerMeterY());
    }
    return piece;
}
