#pragma once
// CImage: one page image with its zoom, its reduced copy for display and
// its rectangles, as image documents, page lists, thumbnails, the score
// view's image pane and scanning hold a page.
//
// The page is kept in handle sense (image_handle.h: a set bit of a 1-bit
// page is white) and is reachable as a handle. Every operation stores its
// result, one of the handle status codes, in Status() and returns it;
// failures are reported only so. Below 100 percent a reduced copy of the
// page is drawn instead of the page; it follows every change of page, zoom
// or display rectangle.

#include "images/image_handle.h"
#include "images/tiff_file.h"
#include "platform/device_context.h"
#include "platform/rect.h"

#include <cstdint>

// The area of the page a scanner is asked for, in inches; -1.0 each when
// none is asked. Making any CImage clears it.
struct ScanFrame {
    double m_dLeft = -1.0;
    double m_dTop = -1.0;
    double m_dRight = -1.0;
    double m_dBottom = -1.0;
};
ScanFrame& TheScanFrame();

// The colour SetColors takes as "not given".
inline constexpr COLORREF kNoColour = 0xFFFFFFFF;

// Depth code of CImage::Create: 1 bit per pixel.
inline constexpr int kImageDepthBinary = 1;

// A reduced copy sets a pixel white only where less than this share, in
// 255ths, of its block is black, so that thin lines stay visible.
inline constexpr int kDisplayThreshold = 20;

class CImage final
{
public:
    CImage();
    ~CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Frees the page and its reduced copy.
    void Free();

    // Page `page` (from 1) of a BMP or TIFF file, every page made 1-bit
    // (grey pages at the automatic threshold, or at what `ask` answers when
    // it is set). A file that does not open keeps the current page and gives
    // kImgFailure; otherwise the current page goes, and a file that does not
    // read gives kImgUnknownFormat, a missing page kImgPageOutOfRange.
    int Load(const char* path, int page, const ThresholdPrompt& ask = {});
    // Writes the page: with `pageIndex` above 0 onto the end of the TIFF
    // file at `path` when there is one, all pages written again by the
    // format code (image_files.h); otherwise alone, uncompressed for code 40
    // and Group 4 for any other. The file is replaced only once complete, so
    // a failure leaves the pages it held. kImgOk or kImgFailure.
    int Save(const char* path, int formatCode, int pageIndex);
    // A new 1-bit page of `width` x `height` at 100 percent (depth code 1
    // only, else kImgFailure); its pixels are for the caller to paint.
    int Create(int width, int height, int depthCode);
    // A copy of the handle's image in place of the page.
    int Attach(HIMAGE handle);
    // A copy of the other's page with its zoom and rectangles.
    int CopyFrom(const CImage& other);
    // Pastes the other's 1-bit page with its top-left at (x, y), x rounded
    // down to a multiple of 8.
    int Paste(const CImage& other, int x, int y);

    int GetInfo(int* width, int* height, int* bitCount);
    // Width and height; returns the bit count.
    int GetSize(LSize* size) const;
    bool IsMonochrome() const;
    BitmapInfoHeader* GetBitmapInfo() const;
    std::uint8_t* GetBits() const;
    int GetDisplayRect(LRect* rect);
    int GetSourceRect(LRect* rect);
    // The display rectangle becomes `rect` moved by the offsets, the zoom
    // its width against the page's.
    int SetDisplayRect(const LRect& rect, int xOffset, int yOffset);
    // Source rectangle = its origin and the page's size; display rectangle =
    // its origin and the page's size at the zoom.
    void UpdateRects();
    int SetZoom(int zoom);
    // Fits the page into the client area keeping its proportions, centred
    // across the other way: the display rectangle in `rect`, the zoom in
    // `zoom`.
    int FitToWindow(const LRect& client, LRect* rect, int* zoom);
    // Draws the page into the context's clip box (a printer: the whole page
    // at the scale): at `zoom` percent, or with -1 at the display rectangle's
    // scale. Below 100 percent with SRCCOPY the reduced copy is copied one to
    // one, and with `clamp` the copied block is kept inside it; otherwise the
    // page is stretched with the raster operation.
    int Draw(CDC& dc, int zoom, bool clamp);
    // Fills the client area around the display rectangle with the brush (the
    // context's clip box without a client area). Returns 1.
    int EraseBackground(CDC& dc, const CBrush& brush, const LRect* client);
    // ImgRotate, then the rectangles and the reduced copy follow.
    int Rotate(double degrees, bool library);
    // kNoColour leaves black for the fore colour and white for the back.
    int SetColors(COLORREF fore, COLORREF back, int mode);
    // Palette entry `index` of the page from a colour 0x00BBGGRR.
    int SetPaletteEntry(int index, COLORREF colour);
    void SetTag(int tag) { m_nTag = tag; }
    // Makes the reduced copy again after the page's pixels were changed from
    // outside (drawn on through a CImageDC).
    void RefreshDisplay() { rebuildDisplay(); }
    // SRCCOPY or SRCAND, for drawing from the page.
    void SetRasterOp(std::uint32_t rop) { m_dwRasterOp = rop; }

    HIMAGE Handle() { return &m_Page; }
    const ImageRecord* GetPage() const { return m_Page.m_pRecord.get(); }
    const ImageRecord* GetDisplayImage() const { return m_pDisplay.get(); }
    int Status() const { return m_nStatus; }
    int Zoom() const { return m_nZoom; }
    int Tag() const { return m_nTag; }
    COLORREF ForeColour() const { return m_crFore; }
    COLORREF BackColour() const { return m_crBack; }
    int ColourMode() const { return m_nColourMode; }

private:
    int setStatus(int status) { return m_nStatus = status; }
    // A copy of `source` as the page.
    int copyPage(const ImageRecord* source);
    // Takes `page` as the page, then the rectangles and the reduced copy.
    void takePage(ImageRecordPtr page);
    // The reduced copy for the zoom and the display rectangle.
    void rebuildDisplay();

    int m_nStatus = kImgOk;
    int m_nZoom = 100;
    ImageSlot m_Page;
    ImageRecordPtr m_pDisplay;
    COLORREF m_crFore = 0;
    COLORREF m_crBack = 0xFFFFFF;
    int m_nColourMode = 0;
    LRect m_rcDisplay;
    LRect m_rcSource;
    int m_nTag = 0;
    std::uint32_t m_dwRasterOp = SRCCOPY;
};
