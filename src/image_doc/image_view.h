#pragma once
// CImageView: the window of an image document. It shows the current page
// at one of twelve zoom steps in a scroll area, keeps the page's bitmap at
// that zoom (only the part in sight for a bitmap above kFullBitmapLimit),
// and turns the document's tool into page edits: selections that move,
// copy, cut, delete, crop and paste; lines and brush strokes in the pen
// colour; the deskew line; zoom clicks. It prints the pages and saves them
// as PDF.
#include "app/view.h"
#include "image_doc/image_doc.h"
#include "view/ui/view_tracker.h"

#include <QImage>
#include <QPoint>
#include <array>
#include <cstdint>
#include <vector>

class CImageDocument;
class QAbstractScrollArea;
class QKeyEvent;
class QMouseEvent;
class QPainter;

// Zoom steps (percent) of View > Zoom 270..281.
inline constexpr std::array<int, 12> kImageZoomPercents = {8, 10, 12, 14, 16, 20,
                                                           25, 33, 50, 100, 200, 400};
// The largest zoom step the Zoom tool and the keypad's plus zoom in from.
inline constexpr int kZoomInLastStep = 10;
// A page bitmap of more bytes is kept only for the part in sight (64 MB).
inline constexpr qsizetype kFullBitmapLimit = qsizetype{64} << 20;
// A drag this near an edge of the window scrolls it (pixels), by as much.
inline constexpr int kAutoScrollMargin = 10;

class CImageView : public CView, public IImageDocListener, public ITrackerCanvas
{
public:
    explicit CImageView(CImageDocument& document);
    ~CImageView() override;

    void DetachDocument() override;
    void OnActivateView() override;

    // IImageDocListener: the document changed or leaves its page.
    void OnImageDocChanged() override;
    void OnLeavingPage() override;
    // ITrackerCanvas: the outline and rubber line are overlays.
    void InvertOutline(const LRect& rect) override;
    void InvertDragFrame(const LRect& rect) override;
    void InvertLine(const LRect& line, int width, std::uint32_t colour) override;

    int GetZoomStep() const { return m_nZoomStep; }
    int ZoomPercent() const { return kImageZoomPercents[static_cast<std::size_t>(m_nZoomStep)]; }
    void SetZoomStep(int step);
    const CTracker& Tracker() const { return m_Tracker; }
    // The scroll area whose viewport takes the mouse (tests press there).
    QAbstractScrollArea* ScrollArea() const;
    // The page bitmap as shown (the part in sight for a large one) and
    // where it starts in zoomed page pixels.
    const QImage& PageBitmap() const { return m_PageBitmap; }
    QPoint PageBitmapOrigin() const { return m_ptBitmapOrigin; }
    // The status texts the view last showed: page, position, size, zoom.
    const std::array<QString, 4>& PaneTexts() const { return m_astrPanes; }

    // Called by the scroll area.
    void PaintArea(QPainter& painter, const QRect& exposed);
    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    bool KeyPress(QKeyEvent* event);
    void UpdateCursor(const QPoint& viewportPoint);

private:
    class CArea;

    CImageDoc* model() const;
    void registerCommands();
    void rebuild();
    bool buildPageBitmap();
    void ensureBitmapInSight();
    void buildSelectionBitmap();
    void updateScrollBars();
    void setPane(int index, const QString& text);
    static QString paneText(int textId, int first, int second);
    void showPagePanes();
    SPoint viewPoint(const QMouseEvent* event) const;
    int toImage(int zoomed) const;
    int toZoomed(int image) const;
    LRect imageRect(const LRect& zoomed) const;
    LRect innerImageRect() const;
    QRect toViewport(const LRect& zoomed) const;
    void autoScroll(const QPoint& viewportPoint);

    void selectionPress(const SPoint& point, bool left);
    void selectionMove(const SPoint& point, bool left);
    void selectionRelease(bool left);
    void lineRelease(bool deskew);
    void brushMove(const SPoint& point);
    void brushRelease();
    void dropSelection();
    void fillWhite(const LRect& image);
    void commitPage(ImageRecordPtr page);
    void zoomIn();
    void zoomOut(int lowestStep);

    void onCopy();
    void onCut(bool toClipboard);
    void onCrop();
    void onPaste();
    void onEscape();
    void onPrint();
    void onSaveAsPdf();
    bool canEditSelection() const;

    CArea* m_pArea;
    CImageDocument* m_pDocument;
    int m_nZoomStep;
    QImage m_PagePicture; // the page at 100 %
    QImage m_PageBitmap;  // at the zoom: all of it, or the part in sight
    QPoint m_ptBitmapOrigin;
    bool m_bPartialBitmap = false;
    QImage m_SelectionBitmap;
    CTracker m_Tracker;
    SPoint m_ptLiftOrigin{0, 0};
    std::vector<QPoint> m_aStroke; // image pixels
    bool m_bSelectionThresholded = false;
    bool m_bLineShown = false;
    LRect m_rcLine;
    int m_nLineWidth = 1;
    std::uint32_t m_dwLineColour = 0;
    std::array<QString, 4> m_astrPanes;
    bool m_bPainted = false;
};
