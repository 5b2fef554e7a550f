/*
 * Fits a page picture into the control, draws it centred, and lets the mouse shape a crop frame
 * over it. The ways of showing a page end in build, which replaces both the thumbnail and its
 * reduction; the callers differ in whether a set or a clear bit counts as black and in whether a
 * copy is kept. The frame is held in thumbnail pixels, so painting adds the picture's offset and
 * mouse handling subtracts it. A press picks the edges to drag, moves shift them, and the release
 * puts the corners back in order.
 */
#include "images/thumbnail_ctrl.h"

#include "images/image_qimage.h"
#include "images/image_wrapper.h"

#include <algorithm>
#include <cstdlib>

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace
{

// The crop frame's outline, drawn inverting whatever lies below it.
constexpr int kFramePen = 2;
// How near an edge a press takes it: this many pixels, or a quarter of the
// frame's shorter side for a frame no larger than kSmallFrame.
constexpr int kEdgeTolerance = 8;
constexpr int kSmallFrame = 28;
// Each edge has a bit of its own, so a corner is the two edges joined: 4 | 8 = 12 is the
// right-bottom one.
constexpr int kLeftEdge = 1;
constexpr int kTopEdge = 2;
constexpr int kRightEdge = 4;
constexpr int kBottomEdge = 8;

Qt::CursorShape cursorOf(int edges)
{
    switch (edges) {
    case kLeftEdge:
    case kRightEdge:
        return Qt::SizeHorCursor;
    case kTopEdge:
    case kBottomEdge:
        return Qt::SizeVerCursor;
    case kLeftEdge | kTopEdge:
    case kRightEdge | kBottomEdge:
        return Qt::SizeFDiagCursor;
    case kTopEdge | kRightEdge:
    case kLeftEdge | kBottomEdge:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::CrossCursor;
    }
}

} // namespace

CThumbnailCtrl::CThumbnailCtrl(QWidget* parent) : QWidget(parent) {}

bool CThumbnailCtrl::SetImage(const CImage& image, bool keepCopy)
{
    return showHandleSense(image.GetPage(), keepCopy);
}

bool CThumbnailCtrl::ShowImageHandle(const ImageHandle* holder, bool keepCopy)
{
    return showHandleSense(holder != nullptr ? ImgRecord(holder->get()) : nullptr, keepCopy);
}

bool CThumbnailCtrl::ShowRecord(const ImageRecord* record)
{
    if (record == nullptr) {
        update();
        return false;
    }
    return BuildFromRecord(record);
}

bool CThumbnailCtrl::BuildFromRecord(const ImageRecord* record)
{
    // The record is read in its own sense, never inverted in place.
    return build(record, true);
}

bool CThumbnailCtrl::showHandleSense(const ImageRecord* record, bool keepCopy)
{
    if (keepCopy) {
        m_pCopy.reset();
        // A copy that fails leaves m_pCopy null: ContentRect then gives an empty rectangle, while
        // the thumbnail is still built from the record itself.
        if (record != nullptr && ImageGetBits(record) != nullptr) {
            m_pCopy = ImageNew();
            if (m_pCopy != nullptr && ImageCopy(m_pCopy.get(), record) != 0)
                m_pCopy.reset();
        }
    }
    // Behind a handle a clear bit is black.
    return build(record, false);
}

bool CThumbnailCtrl::LoadPage(const std::string& path, int page)
{
    ImageHandle handle;
    // A page that does not load clears the control just as an empty path does, so the picture of
    // an earlier file never stays.
    if (path.empty() || ImgLoadPage(path.c_str(), page, &handle) != kImgOk)
        return build(nullptr, false);
    return build(ImgRecord(handle.get()), false);
}

bool CThumbnailCtrl::build(const ImageRecord* record, bool setBitsBlack)
{
    // Both are reset before anything can fail, so a failed build leaves no old picture and no old
    // factor behind.
    m_Thumbnail = QImage();
    m_Reduction = {};
    const bool usable = record != nullptr && ImageGetBits(record) != nullptr;
    // The factor is fixed by the control's size at this moment; a later resize only moves the
    // picture. A page of 2480 x 3508 in a client of 200 x 280 starts at factor 12, which gives 292
    // rows, too many, and so ends at 13 with 190 x 269.
    if (usable)
        m_Reduction = ComputeThumbnailReduction(ImageGetWidth(record), ImageGetHeight(record),
                                                width(), height());
    if (usable && m_Reduction.m_nWidth > 0 && m_Reduction.m_nHeight > 0) {
        if (ImageGetBitCount(record) == 1) {
            const std::vector<std::uint8_t> greys = ThumbnailGreys(*record, m_Reduction, setBitsBlack);
            QImage image(m_Reduction.m_nWidth, m_Reduction.m_nHeight, QImage::Format_Grayscale8);
            // Copied row by row because QImage pads its scan lines to four bytes while the greys
            // are packed: a row 190 wide takes 192 bytes in the image.
            for (int y = 0; y < image.height(); ++y)
                std::copy_n(greys.begin() + static_cast<std::ptrdiff_t>(y) * image.width(),
                            image.width(), image.scanLine(y));
            m_Thumbnail = image;
        } else {
            // QImage::scaled ignores the aspect ratio by default, so the result has exactly the
            // reduced size. The polarity plays no part at these depths.
            m_Thumbnail = ImageToDibSection(record).scaled(m_Reduction.m_nWidth, m_Reduction.m_nHeight);
        }
    }
    update();
    return !m_Thumbnail.isNull();
}

LRect CThumbnailCtrl::ContentRect() const
{
    if (m_pCopy == nullptr)
        return {};
    return ThumbnailContentRect(*m_pCopy, m_Reduction.m_nFactor);
}

void CThumbnailCtrl::SetInverted(bool inverted)
{
    m_bInverted = inverted;
    update();
}

void CThumbnailCtrl::SetFrame(const LRect& frame)
{
    m_rcFrame = frame;
    update();
}

QRect CThumbnailCtrl::ThumbnailRect() const
{
    return {(width() - m_Thumbnail.width()) / 2, (height() - m_Thumbnail.height()) / 2,
            m_Thumbnail.width(), m_Thumbnail.height()};
}

int CThumbnailCtrl::HitFrame(SPoint point) const
{
    const LRect& f = m_rcFrame;
    if (f.IsEmpty())
        return 0;
    const int shorter = std::min(f.Width(), f.Height());
    // Clearing the low two bits makes the two rules meet without a jump: a shorter side of 31
    // counts as 28 and gives 31 / 4 = 7, while 32 gives 8. As the reach is at most a quarter of
    // either side, opposite edges are never hit together.
    const int reach = (shorter & ~3) > kSmallFrame ? kEdgeTolerance : shorter / 4;
    const auto near = [reach](int value, int edge) { return std::abs(value - edge) <= reach; };
    const auto within = [reach](int value, int from, int to) {
        return value >= from - reach && value <= to + reach;
    };
    int edges = 0;
    // An edge counts only alongside its own length, stretched by the reach so that corners can be
    // taken from just outside. With a frame from (10, 10) to (110, 60) the reach is 8, and the
    // point (105, 64) hits right and bottom, 12.
    if (within(point.y, f.top, f.bottom)) {
        edges |= near(point.x, f.left) ? kLeftEdge : 0;
        edges |= near(point.x, f.right) ? kRightEdge : 0;
    }
    if (within(point.x, f.left, f.right)) {
        edges |= near(point.y, f.top) ? kTopEdge : 0;
        edges |= near(point.y, f.bottom) ? kBottomEdge : 0;
    }
    return edges;
}

SPoint CThumbnailCtrl::picturePoint(const QMouseEvent& event) const
{
    const QRect place = ThumbnailRect();
    const QPoint at = event.position().toPoint() - place.topLeft();
    // The upper bound is the full width and height, not one less, so an edge can be dragged to the
    // very end of the picture. Clamping matters because Qt keeps sending moves from outside the
    // control while a button is held.
    return {std::clamp(at.x(), 0, place.width()), std::clamp(at.y(), 0, place.height())};
}

void CThumbnailCtrl::dragTo(SPoint point)
{
    if ((m_nDragEdges & kLeftEdge) != 0)
        m_rcFrame.left = point.x;
    if ((m_nDragEdges & kRightEdge) != 0)
        m_rcFrame.right = point.x;
    if ((m_nDragEdges & kTopEdge) != 0)
        m_rcFrame.top = point.y;
    if ((m_nDragEdges & kBottomEdge) != 0)
        m_rcFrame.bottom = point.y;
    update();
}

void CThumbnailCtrl::mousePressEvent(QMouseEvent* event)
{
    if (!m_bFrameEditing || m_Thumbnail.isNull() || event->button() != Qt::LeftButton)
        return;
    const SPoint point = picturePoint(*event);
    m_nDragEdges = HitFrame(point);
    // A click without movement leaves this frame without extent, which paintEvent does not draw,
    // so clicking away from the edges removes the frame.
    if (m_nDragEdges == 0) {
        // A new frame, whose right-bottom corner follows the mouse.
        m_rcFrame = {point.x, point.y, point.x, point.y};
        m_nDragEdges = kRightEdge | kBottomEdge;
    }
    update();
}

void CThumbnailCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bFrameEditing || m_Thumbnail.isNull())
        return;
    const SPoint point = picturePoint(*event);
    // The edges stay those chosen at the press; asking HitFrame again during the drag could switch
    // edges as they cross.
    if (m_nDragEdges != 0)
        dragTo(point);
    else
        setCursor(cursorOf(HitFrame(point)));
}

void CThumbnailCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // Editing is not asked for here, so a drag still ends properly if it was switched off
    // meanwhile.
    if (m_nDragEdges == 0)
        return;
    dragTo(picturePoint(*event));
    m_nDragEdges = 0;
    // Dragging from x = 50 back to x = 20 leaves left 50 and right 20; HitFrame's range tests need
    // them in ascending order.
    if (m_rcFrame.left > m_rcFrame.right)
        std::swap(m_rcFrame.left, m_rcFrame.right);
    if (m_rcFrame.top > m_rcFrame.bottom)
        std::swap(m_rcFrame.top, m_rcFrame.bottom);
    update();
}

void CThumbnailCtrl::SetText(std::string_view text)
{
    m_strText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    update();
}

void CThumbnailCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    if (m_Thumbnail.isNull()) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_strText);
        return;
    }
    const QRect place = ThumbnailRect();
    painter.drawImage(place.topLeft(), m_Thumbnail);
    // Inverting the freshly drawn picture each time, never what an earlier
    // paint left.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // This raster operation flips what is there and ignores the source colour, so white is only a
    // placeholder. The frame below is drawn the same way and turns dark on light paper and light
    // on dark.
    if (m_bInverted)
        painter.fillRect(place, Qt::white);
    // A frame being dragged may stand inside out until the button is let go.
    const QRect frame = QRect(QPoint(m_rcFrame.left, m_rcFrame.top),
                              QPoint(m_rcFrame.right, m_rcFrame.bottom))
                            .normalized()
                            .translated(place.topLeft());
    // A QRect made from two corners includes both, so a frame without extent measures 1 by 1 and
    // is skipped here.
    if (frame.width() > 1 && frame.height() > 1) {
        painter.setPen(QPen(Qt::white, kFramePen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
    }
}
