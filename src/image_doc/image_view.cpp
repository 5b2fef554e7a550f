/*
 * Shows the current page at the chosen zoom and keeps the picture in step with the model, which
 * calls back through the listener after changes. A change leads to rebuild, which remakes the page
 * and selection bitmaps, the scroll bars and the status panes; painting then only combines what is
 * ready. The tracker's outline is held in zoomed page pixels, so mouse positions gain the scroll
 * offset on the way in and drawing subtracts it again. The model can disappear before the view
 * does, so methods that may run without it ask model() first.
 */
#include "image_doc/image_view.h"
#include "image_doc/image_doc_strings.h"

#include "app/app.h"
#include "app/app_settings.h"
#include "app/empty_score_view.h"
#include "app/main_frame.h"
#include "image_doc/image_commands.h"
#include "image_doc/image_document.h"
#include "image_doc/image_wait.h"
#include "image_doc/page_picture.h"
#include "image_doc/pen_switch.h"
#include "image_doc/width_combo.h"
#include "image_doc/pen_colour.h"
#include "platform/string_table.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace
{

QString format(int id, std::initializer_list<std::string_view> args)
{
    return QString::fromUtf8(platform::FormatString(id, args));
}

} // namespace

// The scroll area: its viewport's events go to the view.
class CImageView::CArea : public QAbstractScrollArea
{
public:
    CArea(CImageView& view, QWidget* parent) : QAbstractScrollArea(parent), m_View(view)
    {
        // With tracking on, mouse moves reach the view even when no button is down.
        viewport()->setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        m_View.PaintArea(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override { m_View.MousePress(event); }
    void mouseMoveEvent(QMouseEvent* event) override { m_View.MouseMove(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_View.MouseRelease(event); }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!m_View.KeyPress(event))
            QAbstractScrollArea::keyPressEvent(event);
    }
    void scrollContentsBy(int /*dx*/, int /*dy*/) override
    {
        // The partial bitmap is renewed before the repaint is asked for. The whole viewport is
        // redrawn because the page is painted at an offset taken from the scroll bars.
        m_View.ensureBitmapInSight();
        viewport()->update();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // The bars come before the bitmap: a new size can change their values, and those values
        // decide which part of the page is in sight.
        m_View.updateScrollBars();
        m_View.ensureBitmapInSight();
    }

private:
    CImageView& m_View;
};

// The stored zoom step is brought into the range of the zoom table before use, so an unexpected
// settings byte cannot index outside it.
CImageView::CImageView(CImageDocument& document)
    : CView(document), m_pArea(new CArea(*this, this)), m_pDocument(&document),
      m_nZoomStep(std::clamp<int>(g_ImageViewBlock.Byte(1), 0, kImageZoomPercents.size() - 1))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pArea);
    setFocusProxy(m_pArea);
    // The listener is set before the first rebuild, which may drop a selection and relies on the
    // model calling back to finish the work.
    document.GetModel().SetListener(this);
    registerCommands();
    rebuild();
}

CImageView::~CImageView()
{
    g_ImageViewBlock.SetByte(1, static_cast<std::uint8_t>(m_nZoomStep));
    // After DetachDocument the pointer is null and the model is left alone, because it may already
    // be gone.
    if (m_pDocument != nullptr)
        m_pDocument->GetModel().SetListener(nullptr);
}

void CImageView::DetachDocument()
{
    if (m_pDocument != nullptr)
        m_pDocument->GetModel().SetListener(nullptr);
    m_pDocument = nullptr;
    CView::DetachDocument();
}

QAbstractScrollArea* CImageView::ScrollArea() const
{
    return m_pArea;
}

CImageDoc* CImageView::model() const
{
    return m_pDocument != nullptr ? &m_pDocument->GetModel() : nullptr;
}

void CImageView::registerCommands()
{
    OnCommandRange(
        kCmdZoomFirst, kCmdZoomLast, [this](int id) { SetZoomStep(id - kCmdZoomFirst); },
        [this](CCmdUI& ui) { ui.SetRadio(ui.GetID() - kCmdZoomFirst == m_nZoomStep); });
    auto selection = [this](CCmdUI& ui) { ui.Enable(canEditSelection()); };
    OnCommand(kCmdCrop, [this] { onCrop(); }, selection);
    OnCommand(kCmdEditCopy, [this] { onCopy(); }, selection);
    OnCommand(kCmdEditCut, [this] { onCut(true); }, selection);
    OnCommand(kCmdEditDelete, [this] { onCut(false); }, selection);
    OnCommand(
        kCmdEditPaste, [this] { onPaste(); },
        [this](CCmdUI& ui) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            ui.Enable(model() != nullptr && model()->GetCurrentPage() != nullptr &&
                      data != nullptr && data->hasImage());
        });
    OnCommand(kCmdEscape, [this] { onEscape(); });
    OnCommand(kCmdPrint, [this] { onPrint(); });
    OnCommand(kCmdSaveAsPdf, [this] { onSaveAsPdf(); });
}

// The outline is normalised first because a drag up or to the left gives a rectangle with its
// sides swapped, which could look empty.
bool CImageView::canEditSelection() const
{
    const CImageDoc* doc = model();
    return doc != nullptr && doc->GetTool() == kImageToolSelection &&
           !NormalizedRect(m_Tracker.Rect()).IsEmpty();
}

// ---- Coordinates ----------------------------------------------------------------

int CImageView::toImage(int zoomed) const
{
    // Division cuts towards zero, so going there and back can lose a pixel: at 33 percent, image
    // pixel 10 is zoomed pixel 3, and 3 comes back as 9.
    return zoomed * 100 / ZoomPercent();
}

int CImageView::toZoomed(int image) const
{
    // The product is formed in 64 bits, since a large coordinate times the percentage could
    // overflow an int before the division.
    return static_cast<int>(static_cast<long long>(image) * ZoomPercent() / 100);
}

LRect CImageView::imageRect(const LRect& zoomed) const
{
    const LRect r = NormalizedRect(zoomed);
    return {toImage(r.left), toImage(r.top), toImage(r.right), toImage(r.bottom)};
}

// Leaves out the one-pixel outline: at 200 percent, an outline from 11 to 51 gives 12 to 50, which
// is image pixels 6 to 25.
LRect CImageView::innerImageRect() const
{
    const LRect r = NormalizedRect(m_Tracker.Rect());
    return imageRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
}

SPoint CImageView::viewPoint(const QMouseEvent* event) const
{
    const QPoint at = event->position().toPoint();
    return {at.x() + m_pArea->horizontalScrollBar()->value(),
            at.y() + m_pArea->verticalScrollBar()->value()};
}

QRect CImageView::toViewport(const LRect& zoomed) const
{
    const LRect r = NormalizedRect(zoomed);
    return QRect(r.left - m_pArea->horizontalScrollBar()->value(),
                 r.top - m_pArea->verticalScrollBar()->value(), r.Width(), r.Height());
}

// ---- Redraw after a change ------------------------------------------------------

void CImageView::OnImageDocChanged()
{
    rebuild();
}

void CImageView::OnLeavingPage()
{
    // Outline and selection picture belong to the page being left and would otherwise be drawn
    // over the next one.
    m_SelectionBitmap = QImage();
    m_Tracker.SetRect({});
    m_pArea->viewport()->update();
}

void CImageView::rebuild()
{
    CImageDoc* doc = model();
    const ImageRecord* page = doc != nullptr ? doc->GetCurrentPage() : nullptr;
    if (page == nullptr) {
        m_PagePicture = m_PageBitmap = m_SelectionBitmap = QImage();
        m_pArea->viewport()->update();
        return;
    }
    if (doc->GetTool() != kImageToolSelection) {
        m_Tracker.SetRect({});
    }
    // A floating piece needs an outline to say where it lies. Without one it is dropped, and this
    // pass ends because the model's callback runs a full rebuild.
    if (doc->GetFloatingSelection() != nullptr && NormalizedRect(m_Tracker.Rect()).IsEmpty()) {
        doc->DropSelection(); // comes back here without it
        return;
    }
    m_PagePicture = PagePicture(page);
    // The scroll ranges must fit the new page first, because a partial bitmap is cut out according
    // to the scroll positions.
    updateScrollBars();
    // If the bitmap cannot be made at this zoom, smaller steps are tried down to the lowest; the
    // bars are then set again for the step that was reached.
    while (!buildPageBitmap() && m_nZoomStep > 0)
        --m_nZoomStep;
    updateScrollBars();
    if (doc->GetFloatingSelection() == nullptr)
        m_SelectionBitmap = QImage();
    else
        buildSelectionBitmap();
    showPagePanes();
    SetPenSwitchColor(doc->GetPenColour());
    ShowPenWidthInList(doc->GetPenWidth());
    m_pArea->viewport()->update();
}

bool CImageView::buildPageBitmap()
{
    m_PageBitmap = QImage();
    if (m_PagePicture.isNull())
        return false;
    // Very small pages keep at least one pixel each way: 3 pixels at 25 percent would otherwise
    // round to 0.
    const QSize zoomed(std::max(1, toZoomed(m_PagePicture.width())),
                       std::max(1, toZoomed(m_PagePicture.height())));
    // The width is widened before multiplying: 60000 by 40000 is 2.4 billion, more than a 32-bit
    // int holds.
    const qsizetype bytes = qsizetype{zoomed.width()} * zoomed.height();
    m_bPartialBitmap = bytes > kFullBitmapLimit;
    if (m_bPartialBitmap) {
        ensureBitmapInSight();
        return !m_PageBitmap.isNull();
    }
    m_ptBitmapOrigin = {0, 0};
    m_PageBitmap = PageAtSize(model()->GetCurrentPage(), zoomed);
    return !m_PageBitmap.isNull();
}

// A large page keeps only the part in sight: rebuilt when the window shows
// what the bitmap does not hold.
void CImageView::ensureBitmapInSight()
{
    if (!m_bPartialBitmap || m_PagePicture.isNull())
        return;
    const QRect sight(m_pArea->horizontalScrollBar()->value(),
                      m_pArea->verticalScrollBar()->value(), m_pArea->viewport()->width(),
                      m_pArea->viewport()->height());
    // Nothing is done while the bitmap still covers the window, so short scrolls inside it cost no
    // new scaling.
    const QRect held(m_ptBitmapOrigin, m_PageBitmap.size());
    if (!m_PageBitmap.isNull() && held.contains(sight))
        return;
    // Whole image pixels around what is in sight.
    const int left = toImage(sight.left());
    const int top = toImage(sight.top());
    // The right edge of a QRect is its last pixel and toImage rounds down, so the end is moved on
    // by two. At 300 percent, a sight of 100 to 199 takes image pixels 33 up to 68, which cover
    // zoomed 99 up to 204.
    const int right = std::min(m_PagePicture.width(), toImage(sight.right()) + 2);
    const int bottom = std::min(m_PagePicture.height(), toImage(sight.bottom()) + 2);
    if (right <= left || bottom <= top)
        return;
    const QImage part = m_PagePicture.copy(left, top, right - left, bottom - top);
    // The origin is worked out from the whole image pixel, not from the scroll position, so the
    // part lies where it would in a bitmap of the full page.
    m_ptBitmapOrigin = {toZoomed(left), toZoomed(top)};
    // The size is the difference of the two converted ends, which keeps the far edge on the same
    // rounding as the origin: 204 - 99 = 105.
    m_PageBitmap = ZoomedPicture(part, QSize(toZoomed(right) - toZoomed(left),
                                             toZoomed(bottom) - toZoomed(top)));
}

void CImageView::buildSelectionBitmap()
{
    CImageDoc* doc = model();
    const ImageRecord* floating = doc->GetFloatingSelection();
    const ImageRecord* page = doc->GetCurrentPage();
    QImage picture;
    m_bSelectionThresholded = false;
    if (ImageGetType(page) == kImageBinary && ImageGetType(floating) == kImageGrey) {
        // Shown as it will land on the page.
        ImageRecordPtr binary = PlaceOnPage(page, floating, 0, 0, false);
        // The placed result is cut back to the floating piece's own size, so only the piece is
        // scaled and drawn.
        ImageRecordPtr piece = binary != nullptr ? ImageCropClamped(binary.get(), 0, 0,
                                                                    ImageGetWidth(floating),
                                                                    ImageGetHeight(floating))
                                                 : nullptr;
        picture = PagePicture(piece.get());
        m_bSelectionThresholded = true;
    } else {
        picture = PagePicture(floating);
    }
    if (picture.isNull()) {
        m_SelectionBitmap = QImage();
        return;
    }
    m_SelectionBitmap = ZoomedPicture(
        picture, QSize(std::max(1, toZoomed(picture.width())), std::max(1, toZoomed(picture.height()))));
}

void CImageView::updateScrollBars()
{
    const QSize zoomed = m_PagePicture.isNull()
                             ? QSize()
                             : QSize(toZoomed(m_PagePicture.width()), toZoomed(m_PagePicture.height()));
    const QSize sight = m_pArea->viewport()->size();
    // The range is what does not fit: 1000 zoomed pixels in a window of 400 scroll from 0 to 600,
    // and a page that fits gets 0 to 0.
    m_pArea->horizontalScrollBar()->setRange(0, std::max(0, zoomed.width() - sight.width()));
    m_pArea->verticalScrollBar()->setRange(0, std::max(0, zoomed.height() - sight.height()));
    m_pArea->horizontalScrollBar()->setPageStep(sight.width());
    m_pArea->verticalScrollBar()->setPageStep(sight.height());
    m_pArea->horizontalScrollBar()->setSingleStep(std::max(1, sight.width() / 20));
    m_pArea->verticalScrollBar()->setSingleStep(std::max(1, sight.height() / 20));
}

void CImageView::SetZoomStep(int step)
{
    m_nZoomStep = std::clamp<int>(step, 0, kImageZoomPercents.size() - 1);
    if (CImageDoc* doc = model()) {
        // The outline is in zoomed pixels and would mark a different part of the page at the new
        // step, so it goes together with the floating piece.
        m_Tracker.SetRect({});
        doc->DropSelection();
    }
    rebuild();
}

void CImageView::zoomIn()
{
    if (m_nZoomStep <= kZoomInLastStep)
        SetZoomStep(m_nZoomStep + 1);
}

void CImageView::zoomOut(int lowestStep)
{
    if (m_nZoomStep - 1 >= lowestStep)
        SetZoomStep(m_nZoomStep - 1);
}

// ---- Status panes ---------------------------------------------------------------

void CImageView::setPane(int index, const QString& text)
{
    // The text is kept even when this view is not active; OnActivateView shows it later, and until
    // then the active view's panes are not overwritten.
    m_astrPanes[static_cast<std::size_t>(index)] = text;
    CApp* app = GetApp();
    if (app == nullptr || app->GetMainFrame() == nullptr)
        return;
    if (app->GetMainFrame()->GetActiveView() != this)
        return;
    if (QLabel* pane = app->GetMainFrame()->GetStatusPane(index))
        pane->setText(text);
}

QString CImageView::paneText(int textId, int first, int second)
{
    return format(textId, {std::to_string(first), std::to_string(second)});
}

void CImageView::showPagePanes()
{
    const CImageDoc* doc = model();
    if (doc == nullptr || doc->GetCurrentPage() == nullptr)
        return;
    const ImageRecord* page = doc->GetCurrentPage();
    setPane(0, format(IDS_PANE_PAGE, {std::to_string(doc->GetCurrentIndex() + 1),
                                      std::to_string(doc->GetPageCount())}));
    setPane(2, format(IDS_PANE_SIZE, {std::to_string(ImageGetWidth(page)),
                                      std::to_string(ImageGetHeight(page))}));
    setPane(3, format(IDS_PANE_ZOOM, {std::to_string(ZoomPercent())}));
}

void CImageView::OnActivateView()
{
    if (model() == nullptr || model()->GetCurrentPage() == nullptr)
        return;
    // The four remembered texts come back first, then the page, size and zoom panes are worked out
    // afresh; pane 1 keeps its remembered text.
    for (int i = 0; i < 4; ++i)
        setPane(i, m_astrPanes[static_cast<std::size_t>(i)]);
    showPagePanes();
    if (CApp* app = GetApp(); app != nullptr && app->GetMainFrame() != nullptr)
        app->GetMainFrame()->ActivateDocType(4);
}

// ---- Drawing --------------------------------------------------------------------

// The outline is drawn from the tracker's rectangle at every paint, so
// showing or erasing it is a repaint.
void CImageView::InvertOutline(const LRect& /*rect*/)
{
    m_pArea->viewport()->update();
}

void CImageView::InvertDragFrame(const LRect& /*rect*/)
{
    m_pArea->viewport()->update();
}

void CImageView::InvertLine(const LRect& line, int width, std::uint32_t colour)
{
    // Each call flips the line between shown and hidden, so calls have to come in pairs: one to
    // draw a line and one to remove it before the next.
    m_bLineShown = !m_bLineShown;
    m_rcLine = line;
    m_nLineWidth = width;
    m_dwLineColour = colour;
    m_pArea->viewport()->update();
}

void CImageView::PaintArea(QPainter& painter, const QRect& exposed)
{
    const QColor workspace = palette().color(QPalette::Dark);
    if (m_PageBitmap.isNull()) {
        painter.fillRect(exposed, workspace);
        return;
    }
    const QPoint scroll(m_pArea->horizontalScrollBar()->value(),
                        m_pArea->verticalScrollBar()->value());
    painter.fillRect(exposed, workspace);
    // The origin is in zoomed page pixels; taking off the scroll gives the place in the viewport,
    // also for a partial bitmap.
    painter.drawImage(m_ptBitmapOrigin - scroll, m_PageBitmap);
    if (!m_bPainted) {
        m_bPainted = true;
        ReportFirstPaint(GetDocument());
    }
    if (!m_SelectionBitmap.isNull()) {
        const LRect r = NormalizedRect(m_Tracker.Rect());
        const QRect outline = toViewport(r);
        // The selection picture starts one pixel inside the outline, the same pixel innerImageRect
        // leaves out.
        const QPoint at = outline.topLeft() + QPoint(1, 1);
        if (model()->GetSelectionMode() == kSelectionTransparent) {
            // The page under the selection, its white letting the page show.
            QImage composed(m_SelectionBitmap.size(), QImage::Format_RGB32);
            {
                // This painter has its own block so that it is finished with `composed` before the
                // image is drawn.
                QPainter under(&composed);
                // The source place is turned from viewport to bitmap coordinates: at 20 with
                // scroll 100 and origin 90 it is 30.
                under.drawImage(QPoint(0, 0), m_PageBitmap,
                                QRect(at + scroll - m_ptBitmapOrigin, m_SelectionBitmap.size()));
                // A bitwise AND of the colours: white has every bit set and leaves the page as it
                // is, while black clears it to black.
                under.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                under.drawImage(QPoint(0, 0),
                                m_SelectionBitmap.convertToFormat(QImage::Format_RGB32));
            }
            painter.drawImage(at, composed);
        } else {
            painter.drawImage(at, m_SelectionBitmap);
        }
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1
        // on the right and bottom.
        painter.drawRect(outline.adjusted(0, 0, -1, -1));
    }
    const LRect outline = NormalizedRect(m_Tracker.Rect());
    // The dashed outline marks a selection with no floating picture; a floating one has had its
    // solid frame above.
    if (m_SelectionBitmap.isNull() && model()->GetTool() == kImageToolSelection &&
        !outline.IsEmpty()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toViewport(outline).adjusted(0, 0, -1, -1));
    }
    if (m_bLineShown) {
        painter.setPen(QPen(PenColour(m_dwLineColour), m_nLineWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPoint(m_rcLine.left, m_rcLine.top) - scroll,
                         QPoint(m_rcLine.right, m_rcLine.bottom) - scroll);
    }
}
