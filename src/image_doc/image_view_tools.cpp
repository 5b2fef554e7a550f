// CImageView: the mouse and the keys, by the document's tool.
#include "image_doc/image_view.h"

#include "image_doc/image_document.h"
#include "image_doc/image_wait.h"
#include "image_doc/page_picture.h"
#include "image_doc/pen_colour.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace
{

// The deskew tool's rubber line: red, one pixel.
constexpr std::uint32_t kDeskewLineColour = 0x0000FF;

// Opposite handles share a cursor because they resize along the same line. A hit on nothing falls
// to the default arrow.
Qt::CursorShape cursorOfHit(int hit)
{
    switch (hit) {
    case kTrackMove: return Qt::SizeAllCursor;
    case kTrackLeft:
    case kTrackRight: return Qt::SizeHorCursor;
    case kTrackTop:
    case kTrackBottom: return Qt::SizeVerCursor;
    case kTrackTopLeft:
    case kTrackBottomRight: return Qt::SizeFDiagCursor;
    case kTrackTopRight:
    case kTrackBottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

// Starts the action of the current tool; MouseMove and MouseRelease carry it on for as long as the
// tracker is tracking. The zoom tool acts at once and starts no track. The right button counts
// only for the selection and zoom tools.
void CImageView::MousePress(QMouseEvent* event)
{
    CImageDoc* doc = model();
    if (doc == nullptr || doc->GetCurrentPage() == nullptr)
        return;
    const bool left = event->button() == Qt::LeftButton;
    if (!left && event->button() != Qt::RightButton)
        return;
    const SPoint point = viewPoint(event);
    switch (doc->GetTool()) {
    case kImageToolSelection:
        selectionPress(point, left);
        break;
    case kImageToolLine:
    case kImageToolDeskew: {
        if (!left)
            break;
        m_Tracker.BeginTrack(point, kTrackNone);
        const bool deskew = doc->GetTool() == kImageToolDeskew;
        // The pen width is in page pixels, so the rubber line is scaled to the zoom and rounded
        // up: a pen of 3 at 50 % gives 1.5 and is shown 2 wide, at 25 % it gives 0.75 and is shown
        // 1 wide. The deskew line stays at one pixel at each zoom.
        const int width = deskew ? 1
                                 : std::max(1, static_cast<int>(std::ceil(
                                                   doc->GetPenWidth() * ZoomPercent() / 100.0)));
        m_Tracker.DrawLine(*this, width, deskew ? kDeskewLineColour : 0);
        break;
    }
    case kImageToolBrush:
        if (!left)
            break;
        // The press itself is the first point, so a click without a move still leaves a dot.
        // Points are kept in image pixels, which scrolling doesn't change.
        m_aStroke.assign(1, QPoint(toImage(point.x), toImage(point.y)));
        m_Tracker.BeginTrack(point, kTrackNone);
        // Strokes are drawn on the bitmap as they go: a bitmap QPainter
        // takes.
        m_PageBitmap = m_PageBitmap.convertToFormat(QImage::Format_RGB32);
        break;
    case kImageToolZoom:
        if (left)
            zoomIn();
        else
            zoomOut(1);
        break;
    default:
        break;
    }
}

// Without a running track this only reports the position and sets the cursor. During a track it
// scrolls first and then passes the new point to the tool.
void CImageView::MouseMove(QMouseEvent* event)
{
    CImageDoc* doc = model();
    if (doc == nullptr || doc->GetCurrentPage() == nullptr)
        return;
    const SPoint point = viewPoint(event);
    if (event->buttons() == Qt::NoButton || !m_Tracker.IsTracking()) {
        setPane(1, paneText(IDS_PANE_POSITION, toImage(point.x), toImage(point.y)));
        UpdateCursor(event->position().toPoint());
        return;
    }
    autoScroll(event->position().toPoint());
    // Read again after autoScroll: the page may have moved under the pointer, and the earlier
    // point would then lag behind by the scrolled distance.
    const SPoint at = viewPoint(event);
    // A move event carries no single button, so the held ones are asked. Press and release use
    // button() instead.
    const bool left = (event->buttons() & Qt::LeftButton) != 0;
    switch (doc->GetTool()) {
    case kImageToolSelection:
        selectionMove(at, left);
        break;
    case kImageToolLine:
    case kImageToolDeskew: {
        const bool deskew = doc->GetTool() == kImageToolDeskew;
        const int width = m_nLineWidth;
        // The old line must be erased before Offset changes the tracker's end point, with the
        // width and colour it was drawn in.
        m_Tracker.DrawLine(*this, width, m_dwLineColour); // erase
        m_Tracker.Offset(at);
        m_Tracker.DrawLine(*this, width, deskew ? kDeskewLineColour : 0);
        const LRect& line = m_Tracker.Rect();
        setPane(1, paneText(IDS_PANE_POSITION, toImage(line.left), toImage(line.top)));
        setPane(2, paneText(IDS_PANE_SIZE, toImage(line.right), toImage(line.bottom)));
        break;
    }
    case kImageToolBrush:
        brushMove(at);
        break;
    default:
        break;
    }
}

void CImageView::MouseRelease(QMouseEvent* event)
{
    CImageDoc* doc = model();
    if (doc == nullptr || doc->GetCurrentPage() == nullptr)
        return;
    const bool left = event->button() == Qt::LeftButton;
    switch (doc->GetTool()) {
    // Both buttons are passed on, because a selection can also be dragged as a copy with the right
    // one.
    case kImageToolSelection:
        selectionRelease(left);
        break;
    case kImageToolLine:
    case kImageToolDeskew:
        // A track ended by Escape while the button was down is no longer tracking, so its release
        // changes nothing on the page.
        if (left && m_Tracker.IsTracking())
            lineRelease(doc->GetTool() == kImageToolDeskew);
        break;
    case kImageToolBrush:
        if (left && m_Tracker.IsTracking())
            brushRelease();
        break;
    default:
        break;
    }
}

// Takes a viewport point and scrolls one step per call, each direction on its own. In a viewport
// 800 wide, x = 793 scrolls right by 10 while x = 790 does not; a pointer dragged out past the
// left edge has a negative x and scrolls left. The scroll bars keep the values within their range.
void CImageView::autoScroll(const QPoint& at)
{
    const QSize sight = m_pArea->viewport()->size();
    QScrollBar* across = m_pArea->horizontalScrollBar();
    QScrollBar* down = m_pArea->verticalScrollBar();
    if (at.x() < kAutoScrollMargin)
        across->setValue(across->value() - kAutoScrollMargin);
    else if (at.x() > sight.width() - kAutoScrollMargin)
        across->setValue(across->value() + kAutoScrollMargin);
    if (at.y() < kAutoScrollMargin)
        down->setValue(down->value() - kAutoScrollMargin);
    else if (at.y() > sight.height() - kAutoScrollMargin)
        down->setValue(down->value() + kAutoScrollMargin);
}

void CImageView::UpdateCursor(const QPoint& at)
{
    const CImageDoc* doc = model();
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (doc != nullptr ? doc->GetTool() : kImageToolNone) {
    case kImageToolSelection: {
        // The tracker works in zoomed page coordinates, so the scroll offset is added to the
        // viewport point.
        const int hit = m_Tracker.HitTest({at.x() + m_pArea->horizontalScrollBar()->value(),
                                           at.y() + m_pArea->verticalScrollBar()->value()});
        // Over a floating selection's outside the plain cursor stays.
        if (doc->GetFloatingSelection() == nullptr || hit == kTrackMove)
            shape = cursorOfHit(hit);
        break;
    }
    case kImageToolLine:
    case kImageToolBrush:
    case kImageToolDeskew:
        shape = Qt::CrossCursor;
        break;
    case kImageToolZoom:
        shape = Qt::PointingHandCursor;
        break;
    default:
        break;
    }
    m_pArea->viewport()->setCursor(shape);
}

// Returns true when the key was used. Nothing is handled without a page. Plus and minus count only
// from the keypad, and Shift turns the arrow keys' single steps into page steps.
bool CImageView::KeyPress(QKeyEvent* event)
{
    if (model() == nullptr || model()->GetCurrentPage() == nullptr)
        return false;
    const bool page = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    auto step = [page](QScrollBar* bar, bool forward) {
        bar->triggerAction(page ? (forward ? QAbstractSlider::SliderPageStepAdd
                                           : QAbstractSlider::SliderPageStepSub)
                                : (forward ? QAbstractSlider::SliderSingleStepAdd
                                           : QAbstractSlider::SliderSingleStepSub));
    };
    switch (event->key()) {
    case Qt::Key_Left:
        step(m_pArea->horizontalScrollBar(), false);
        return true;
    case Qt::Key_Right:
        step(m_pArea->horizontalScrollBar(), true);
        return true;
    case Qt::Key_Up:
        step(m_pArea->verticalScrollBar(), false);
        return true;
    case Qt::Key_Down:
        step(m_pArea->verticalScrollBar(), true);
        return true;
    case Qt::Key_Plus:
        if (!keypad)
            return false;
        zoomIn();
        return true;
    case Qt::Key_Minus:
        if (!keypad)
            return false;
        zoomOut(0);
        return true;
    case Qt::Key_Escape:
        onEscape();
        return true;
    default:
        return false;
    }
}

// ---- Selection ------------------------------------------------------------------

void CImageView::selectionPress(const SPoint& point, bool left)
{
    CImageDoc* doc = model();
    const int hit = m_Tracker.HitTest(point);
    if (hit == kTrackNone && doc->GetFloatingSelection() != nullptr) {
        if (!left)
            return;
        // No return here: the same press goes on to BeginDrag below, with the hit still
        // kTrackNone.
        dropSelection();
    }
    if (hit == kTrackMove && doc->GetFloatingSelection() == nullptr) {
        // Lifted: moved with the left button (the source left white),
        // copied with the right.
        const LRect r = NormalizedRect(m_Tracker.Rect());
        m_ptLiftOrigin = {r.left, r.top};
        const LRect inner = innerImageRect();
        const CImageWait wait;
        // The pixels are lifted before the source is whitened, otherwise the piece would come up
        // white. If nothing was lifted, the page stays untouched and no drag starts.
        if (doc->LiftSelection(inner.left, inner.top, inner.right, inner.bottom) == 0)
            return;
        if (left)
            fillWhite(inner);
        m_Tracker.BeginDrag(point, kTrackMove);
        return;
    }
    // A floating piece can be moved but not resized, so its edges and corners don't respond. The
    // test relies on the hit codes from kTrackLeft to kTrackBottomLeft being consecutive.
    if (hit >= kTrackLeft && hit <= kTrackBottomLeft && doc->GetFloatingSelection() != nullptr)
        return;
    m_Tracker.BeginDrag(point, hit);
    m_pArea->viewport()->update();
}

// A floating piece follows either button; a plain rectangle follows only the left.
void CImageView::selectionMove(const SPoint& point, bool left)
{
    if (model()->GetFloatingSelection() != nullptr) {
        m_Tracker.Offset(point);
        const LRect& r = m_Tracker.Rect();
        setPane(1, paneText(IDS_PANE_POSITION, toImage(point.x), toImage(point.y)));
        // While a piece moves, the size pane shows how far it has come from where it was lifted or
        // pasted, not its size. A second drag still counts from that first place.
        setPane(2, paneText(IDS_PANE_SIZE, toImage(r.left - m_ptLiftOrigin.x), toImage(r.top - m_ptLiftOrigin.y)));
        m_pArea->viewport()->update();
        return;
    }
    if (!left)
        return;
    m_Tracker.Offset(point);
    const LRect image = imageRect(m_Tracker.Rect());
    setPane(1, paneText(IDS_PANE_POSITION, image.left, image.top));
    setPane(2, paneText(IDS_PANE_SIZE, image.Width(), image.Height()));
    m_pArea->viewport()->update();
}

void CImageView::selectionRelease(bool left)
{
    if (!m_Tracker.IsTracking())
        return;
    m_Tracker.EndTrack(true);
    // A floating piece is not clipped: it may hang over the page's edge until it is placed.
    if (!left || model()->GetFloatingSelection() != nullptr) {
        m_pArea->viewport()->update();
        return;
    }
    // Kept to the page, and its outline just around it.
    const LRect page{-1, -1, toZoomed(m_PagePicture.width()) + 1,
                     toZoomed(m_PagePicture.height()) + 1};
    const LRect r = m_Tracker.Rect();
    // The outline may lie one pixel outside the page, so that the whole page can be selected. On a
    // page 1000 wide at 100 %, a drag from 900 to 1200 ends at 1001. A rectangle wholly off the
    // page leaves no selection.
    const LRect clipped{std::max(r.left, page.left), std::max(r.top, page.top),
                        std::min(r.right, page.right), std::min(r.bottom, page.bottom)};
    m_Tracker.SetRect(clipped.IsEmpty() ? LRect{} : clipped);
    if (!clipped.IsEmpty())
        setPane(1, paneText(IDS_PANE_POSITION, toImage(clipped.left), toImage(clipped.top)));
    m_pArea->viewport()->update();
}

// Merges the floating piece into the page at the tracker's place, honouring the transparent mode.
// If no merged page comes back, the page stays as it was, but the piece is dropped all the same.
void CImageView::dropSelection()
{
    CImageDoc* doc = model();
    const ImageRecord* floating = doc->GetFloatingSelection();
    if (floating == nullptr)
        return;
    // Must be read before SetRect empties the rectangle, as it tells where the piece goes.
    const LRect inner = innerImageRect();
    const CImageWait wait;
    ImageRecordPtr placed =
        PlaceOnPage(doc->GetCurrentPage(), floating, inner.left, inner.top,
                    doc->GetSelectionMode() == kSelectionTransparent);
    m_Tracker.SetRect({});
    m_SelectionBitmap = QImage();
    m_bSelectionThresholded = false;
    if (placed != nullptr)
        doc->ReplaceCurrentPage(std::move(placed));
    doc->SetModified(true);
    // Comes last: the piece merged above belongs to the document and must live until PlaceOnPage
    // is done.
    doc->DropSelection();
}

// Takes image pixels, not zoomed ones, with right and bottom just outside the filled area.
void CImageView::fillWhite(const LRect& image)
{
    commitPage(PaintOnPage(model()->GetCurrentPage(), [&image](QPainter& painter) {
        painter.fillRect(QRect(image.left, image.top, image.Width(), image.Height()), Qt::white);
    }));
}

// Puts an edited page in place of the current one and tells the listeners. A null page, from an
// edit that failed, changes nothing. It saves no undo step, so onCut, lineRelease and brushRelease
// call SaveUndo beforehand.
void CImageView::commitPage(ImageRecordPtr page)
{
    CImageDoc* doc = model();
    if (page == nullptr || doc == nullptr)
        return;
    doc->ReplaceCurrentPage(std::move(page));
    doc->SetModified(true);
    doc->NotifyChanged();
}

// ---- Line, deskew and brush ------------------------------------------------------

void CImageView::lineRelease(bool deskew)
{
    CImageDoc* doc = model();
    // Needs the tracker's line as last drawn, so it comes before the track ends and the rectangle
    // is emptied.
    m_Tracker.DrawLine(*this, m_nLineWidth, m_dwLineColour); // erase
    m_Tracker.EndTrack(false);
    // A copy, as the tracker's own rectangle is emptied next.
    const LRect line = m_Tracker.Rect();
    m_Tracker.SetRect({});
    const CImageWait wait;
    if (deskew) {
        doc->DeskewByLine(line.left, line.top, line.right, line.bottom);
        return;
    }
    doc->SaveUndo();
    // Here the pen width is not scaled, unlike the rubber line's: the painter works on the page in
    // image pixels.
    const QPen pen(PenColour(doc->GetPenColour()), doc->GetPenWidth(), Qt::SolidLine,
                   Qt::RoundCap);
    commitPage(PaintOnPage(doc->GetCurrentPage(), [&](QPainter& painter) {
        painter.setPen(pen);
        painter.drawLine(QPoint(toImage(line.left), toImage(line.top)),
                         QPoint(toImage(line.right), toImage(line.bottom)));
    }));
}

// Records the point and draws the segment from the last one straight onto the view's bitmap; the
// page itself is changed only in brushRelease. With a bitmap in another format the segment isn't
// shown, but its point is kept and still reaches the page.
void CImageView::brushMove(const SPoint& point)
{
    const CImageDoc* doc = model();
    const QPoint image(toImage(point.x), toImage(point.y));
    const QPoint last = m_aStroke.empty() ? image : m_aStroke.back();
    m_aStroke.push_back(image);
    if (m_PageBitmap.format() == QImage::Format_RGB32) {
        QPainter painter(&m_PageBitmap);
        painter.setPen(QPen(PenColour(doc->GetPenColour()),
                            std::max(1, toZoomed(doc->GetPenWidth())), Qt::SolidLine,
                            Qt::RoundCap));
        // The bitmap may hold only the part in sight, so its origin is taken off: with an origin
        // at 500, a zoomed x of 620 is drawn at 120. Going through image pixels and back puts the
        // preview where the page will have the stroke.
        painter.drawLine(QPoint(toZoomed(last.x()), toZoomed(last.y())) - m_ptBitmapOrigin,
                         QPoint(toZoomed(image.x()), toZoomed(image.y())) - m_ptBitmapOrigin);
    }
    m_Tracker.Offset(point);
    m_pArea->viewport()->update();
}

void CImageView::brushRelease()
{
    CImageDoc* doc = model();
    m_Tracker.EndTrack(false);
    m_Tracker.SetRect({});
    const std::vector<QPoint> stroke = std::move(m_aStroke);
    // A moved-from vector may hold anything, so it is emptied for the next stroke.
    m_aStroke.clear();
    const CImageWait wait;
    doc->SaveUndo();
    const QPen pen(PenColour(doc->GetPenColour()), doc->GetPenWidth(), Qt::SolidLine,
                   Qt::RoundCap, Qt::RoundJoin);
    commitPage(PaintOnPage(doc->GetCurrentPage(), [&](QPainter& painter) {
        painter.setPen(pen);
        // A polyline needs two points to show anything; a click is drawn as a point, which the
        // round cap makes a dot as wide as the pen.
        if (stroke.size() == 1)
            painter.drawPoint(stroke.front());
        else
            painter.drawPolyline(stroke.data(), static_cast<int>(stroke.size()));
    }));
}
