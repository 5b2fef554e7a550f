#pragma once
// CPageView: the score view's state and painting without a window: the page
// or pages it shows, its zoom and scroll position, the re-layout that the
// document's update hints ask for, page navigation, and the painting of the
// score pane through the device context — one page at a time, straight to
// the window or through a cached memory surface, or all pages of the score
// one after another in vertical or horizontal true scrolling, each page on
// its band with a frame and a shadow.
//
// Coordinates: client pixels of the window; scaled document pixels are
// client pixels plus the scroll model's pixel position (which already holds
// what the scroll units hide); page units are the score's, turned into
// scaled pixels by the zoom ratio.
//
// The window (CEMFView) owns one, forwards its events, and moves its scroll
// bars to the model's positions.

#include "geometry/scale_ratio.h"
#include "platform/device_context.h"
#include "view/image_slots.h"
#include "view/scroll_model.h"
#include "view/view_options.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CScore;
class CPageRenderer;
class IControllerPaint;
class IPageImages;
class CScoreRenderer;

// The colour around the pages and of a document being built.
inline constexpr COLORREF kWorkspaceColour = RGB(160, 160, 160);
// The run-time mode bits of a document that is being built (recognised,
// converted, laid out, refused or imported): the view shows the workspace.
inline constexpr std::uint32_t kModeBuildingDocument = 0xA033;
// Run-time bit: the next paint draws the initial tempo mark only.
inline constexpr std::uint32_t kModeTempoOnly = 0x40;

// m_nViewFlags bits.
inline constexpr int kViewFlagRedrawSurface = 0x1; // next paint through the memory surface
inline constexpr int kViewFlagSkipUpdate = 0x2;    // the next update hint is ignored
inline constexpr int kViewFlagHasImages = 0x4;     // the page's image file was found

// True scrolling modes.
inline constexpr int kTrueScrollOff = 0;
inline constexpr int kTrueScrollVertical = 1;
inline constexpr int kTrueScrollHorizontal = 2;

// One page's band in true scrolling, scaled pixels: the band starts at
// `start` along the scroll axis and is `length` long (page and gap); the
// page begins half a gap into it, `crossOffset` across the axis, and is
// `crossSize` wide across.
struct PageBand {
    int start = 0;
    int length = 0;
    int crossOffset = 0;
    int crossSize = 0;
};

// The page of the last note playback showed: its key (score part << 8 |
// page; -1 none) and its origin in the strip of true scrolling (scaled
// pixels). Every layout forgets it.
struct PlayedPage {
    SPoint m_ptOrigin{0, 0};
    int m_nKey = -1;
};

class CPageView
{
public:
    CPageView(CScore& score, CPageRenderer& pages, CScoreRenderer& staves);
    ~CPageView();
    CPageView(const CPageView&) = delete;
    CPageView& operator=(const CPageView&) = delete;

    // ---- State --------------------------------------------------------------------
    int m_nCursor = 1;     // the score-context cursor of the page shown
    int m_nPageGap = 200;  // page units between the pages of true scrolling
    int m_nTrueScroll = kTrueScrollOff;
    int m_nStripMargin = 3; // pixels added across the strip
    int m_nFrameWidth = 3;  // frame and shadow of a page in true scrolling
    int m_nViewFlags = 0;
    int m_nOptionWord = 0;  // the page drawing's last argument
    LSize m_sizeDoc;        // page units: the page, or the whole strip
    // The run-time mode word of the application; null reads as 0.
    std::uint32_t* m_pModeFlags = nullptr;
    // The upper pane of two: it shows the scanned page images of the pages
    // (from m_pPageImages, kept in m_Images) instead of the score.
    bool m_bImagePane = false;
    IPageImages* m_pPageImages = nullptr;
    CImageSlots m_Images;

    PlayedPage m_lastPlayedPage;

    // The graphical controllers drawn over the score; null for none.
    IControllerPaint* m_pControllers = nullptr;

    // ---- What is drawn over the page (scaled pixels) ------------------------
    // The selection tracker, shown while m_bShowTracker is set (the editor
    // state's bit 0x200).
    LRect m_rcTracker;
    bool m_bShowTracker = false;
    // The mouse's rubber band, an inverted outline, and the dotted frame of
    // a live selection: drawn by every paint while they are not empty.
    LRect m_rcRubberBand;
    LRect m_rcDragFrame;
    // The image pane's hint box.
    LRect m_rcHintBox;
    // The ledger lines a note tool shows under the pointer, drawn inverted
    // by every paint; a re-layout forgets them.
    std::vector<LRect> m_aLedgerLines;

    int ZoomIndex() const { return m_nZoomIndex; }
    const CScaleRatio& Ratio() const { return m_ratio; }
    CScrollModel& Scroll() { return m_Scroll; }
    const CScrollModel& Scroll() const { return m_Scroll; }
    LSize Client() const { return m_Client; }

    // ---- Layout -------------------------------------------------------------------
    // The re-layout of update hint 0: the view's cursor takes cursor 0's
    // score part and page, the document size is that page's format (or the
    // strip of all pages in true scrolling), and the scroll extent is set
    // for the client; the point shown in the middle stays there, or
    // `centre` (scaled pixels of the old layout) comes there when given.
    void Layout(LSize client, const SPoint* centre = nullptr);
    // A new client size: the extent again, positions kept within it.
    void Resize(LSize client);
    // Sets the zoom index (clamped to 0..11); nothing when unchanged. The
    // layout is redone about `point` (old scaled pixels), or the view goes
    // to its top-left corner without one. Returns whether it changed.
    bool SetZoom(int index, const SPoint* point = nullptr);
    // Sets the true-scrolling mode and shows the top of the cursor's page.
    void SetTrueScroll(int mode);

    // ---- Page navigation ------------------------------------------------------------
    // Cursor 0 to the next page (or the next score part's first page), the
    // view laid out and its top shown; false on the last page of the score.
    bool NextPage();
    // Cursor 0 to the previous page (or the previous score part's last);
    // the bottom of the page is shown, or its top with `showTop`; in true
    // scrolling the page's top. False on the first page of the score.
    bool PreviousPage(bool showTop);
    bool IsFirstPage() const;
    bool IsLastPage() const;
    // Cursor 0 to score part `number` (its first page) or page `number` of
    // its score part (numbers from 1), the view laid out and the top of the
    // page shown; or to the measure displayed as `number`, its system and
    // first staff, scrolled to its barline less the room above the staff.
    // False, and nothing moved, for a number the score does not hold or
    // another kind.
    bool GoTo(int kind, int number);
    // Scrolls so that (x, y), scaled pixels of the cursor's page, is the
    // top-left of the client: in true scrolling on the page's band.
    bool ScrollToPage(int cursor, int x, int y);

    // ---- Bands of true scrolling --------------------------------------------------
    // Selects the first page of the score in the view's cursor and walks to
    // the band holding the coordinate along the scroll axis (y vertically,
    // x horizontally); false when the score has no page or the end was
    // passed.
    bool FirstPageBand(int x, int y, PageBand& band);
    // The band of the next page (the next score part's first after the
    // last); false when there is none.
    bool NextPageBand(PageBand& band);

    // ---- Painting -----------------------------------------------------------------
    // Paints `update` (client pixels) of the score pane on `dc`, whose
    // origin is the client's top-left.
    void Paint(CDC& dc, const LRect& update);
    // The cached memory surface, at least `width` x `height`: made again
    // only when a slice of a paint grows past it.
    CDC* GetMemoryDC(const CDC& reference, int width, int height);
    // Paints the Zoom Window's `client` area: the region of the page at the
    // view's zoom times `magnification` whose middle is `pagePoint` (page
    // units). Only the score pane in the one-page layout with no controller
    // overlay paints; false otherwise.
    bool ZoomPaint(CDC& dc, LSize client, SPoint pagePoint, int magnification);
    // Whether the cursor's page has an image file (kViewFlagHasImages).
    bool PageHasImage();

private:
    std::uint32_t modes() const { return m_pModeFlags != nullptr ? *m_pModeFlags : 0; }
    LSize pageSize(int cursor) const;
    LSize stripSize() const;
    bool vertical() const { return m_nTrueScroll != kTrueScrollHorizontal; }
    void computeBand(PageBand& band) const;
    // Go To a measure by its displayed number: its system and first staff
    // selected, the view scrolled to its barline less the room above.
    bool goToMeasure(int number);
    void drawPage(CDC& dc) { drawPage(dc, m_ratio, m_nOptionWord); }
    void drawPage(CDC& dc, const CScaleRatio& ratio, int option);
    void drawTempoMark(CDC& dc, int x = 0, int y = 0);
    void paintOnePage(CDC& dc, const LRect& update);
    // Paints `area` (client pixels) through the memory surface a slice of
    // rows at a time: `drawSlice` draws the slice it is given in client
    // pixels on the surface, whose origin and clip are the slice's, and the
    // part of the slice in `shown` is copied to `dc`. False, and `shown`
    // filled with the workspace, when there is no surface.
    bool paintThroughSurface(CDC& dc, const LRect& area, const LRect& shown,
                             const std::function<void(CDC&, const LRect&)>& drawSlice);
    void paintStrip(CDC& dc, const LRect& update);
    void paintImagePane(CDC& dc, const LRect& update);
    void paintImageStrip(CDC& dc, const LRect& update);
    void drawOverlays(CDC& dc);
    void controllerOffset(int x, int y);
    void loadImages();
    bool selectNeighbourPage(int step);

    CScore& m_Score;
    CPageRenderer& m_Pages;
    CScoreRenderer& m_Staves;
    int m_nZoomIndex;
    CScaleRatio m_ratio;
    CScrollModel m_Scroll;
    LSize m_Client;
    std::unique_ptr<CDC> m_pMemoryDC;
    LSize m_sizeMemory;
};

// The zoom index new views start with (byte 1 of the "ImageView" block);
// every zoom change writes it.
int& LastZoomIndex();
