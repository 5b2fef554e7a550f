#pragma once
// Pages of the image editor as Qt pictures and back: what the view draws
// and what an edit is painted on. A page keeps its kind through an edit: a
// 1-bit page comes back 1-bit (thresholded at mid-grey), any other 8-bit
// grey.
#include "images/image_record.h"

#include <QImage>
#include <functional>

class QPainter;

// A picture is black below this grey level when it becomes a 1-bit page
// (0..255, mid-grey).
inline constexpr int kPictureMidGrey = 128;

// The page at full size: Format_Mono (index 0 white, 1 black) for a 1-bit
// page, Format_Grayscale8 for a grey one; null for any other or no memory.
QImage PagePicture(const ImageRecord* page);
// A page picture at `size` (a zoom): smooth and 8-bit grey below full size,
// so that thin lines of a 1-bit page still show, pixel for pixel above.
QImage ZoomedPicture(const QImage& picture, const QSize& size);
// The page's picture at `size`: a 1-bit page made smaller is reduced by
// the image library (each pixel the share of white in its block), any
// other as ZoomedPicture does. Null on failure.
QImage PageAtSize(const ImageRecord* page, const QSize& size);
// The page as an 8-bit grey picture; null for an empty page or no memory.
QImage PageGreyPicture(const ImageRecord* page);
// A new page of the picture: 1-bit when `binary` (black below mid-grey),
// else 8-bit grey, with the resolution of `resolutionOf` when given. Null
// for an empty picture or no memory.
ImageRecordPtr PageFromPicture(const QImage& picture, bool binary,
                               const ImageRecord* resolutionOf);
// The page with `draw` painted on it in image pixels (no antialiasing), as
// a new page of the same kind; null on failure.
ImageRecordPtr PaintOnPage(const ImageRecord* page, const std::function<void(QPainter&)>& draw);

// The page with `piece` put on it with its top-left at (x, y) (image
// pixels; what falls outside is left out), as a new page of the page's
// kind: copied, or with `transparent` combined by "and" (the piece's black
// shows, its white lets the page through). A grey piece over a 1-bit page
// is thresholded at its automatic level first. Null on failure.
ImageRecordPtr PlaceOnPage(const ImageRecord* page, const ImageRecord* piece, int x, int y,
                           bool transparent);
// A picture as a piece for `page`: 1-bit for a 1-bit page (black below
// mid-grey), 8-bit grey otherwise; a pasted picture takes the page's kind.
ImageRecordPtr PieceForPage(const QImage& picture, const ImageRecord* page);
