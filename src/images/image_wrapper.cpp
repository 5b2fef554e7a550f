/*
 * Holds one page, its zoom and its source and display rectangles, and draws it to a window,
 * printer or image. For a 1-bit page below full size it also keeps a reduced copy, which Draw
 * prefers to stretching the page. That copy is derived from the page's pixels and the display
 * rectangle, so whatever changes either has to rebuild it, after the rectangles are up to date.
 * Methods that can fail mostly store their result through setStatus and return it.
 */
#include "images/image_wrapper.h"

#include "images/image_dib_pixels.h"
#include "images/image_files.h"
#include "images/image_list.h"
#include "images/pixel_ops.h"

#include <algorithm>
#include <cmath>

namespace
{

// Percent of the page's size at which it is drawn one to one.
constexpr int kFullSize = 100;
// Width and height of the black bands drawn left of and above a reduced
// page that starts at or beyond the window's top-left corner.
constexpr int kBandReach = 1000;
constexpr COLORREF kBlackColour = 0;

} // namespace

// One frame for the whole program, constructed on the first call.
ScanFrame& TheScanFrame()
{
    static ScanFrame frame;
    return frame;
}

// Resets the shared frame, so values stored there do not outlast the construction of another image
// this way.
CImage::CImage()
{
    TheScanFrame() = ScanFrame{};
}

// Drops the page and its reduced copy but keeps the zoom and both rectangles, so the next page
// taken appears at the same zoom and top-left corner.
void CImage::Free()
{
    m_Page.m_pRecord.reset();
    m_pDisplay.reset();
}

// Takes ownership of the page. The order counts: the rectangles need the new page's size, and the
// reduced copy needs the new display rectangle.
void CImage::takePage(ImageRecordPtr page)
{
    m_pDisplay.reset();
    m_Page.m_pRecord = std::move(page);
    UpdateRects();
    rebuildDisplay();
}

// Starts by dropping the old copy, so each early return leaves none and Draw stretches the page
// instead.
void CImage::rebuildDisplay()
{
    m_pDisplay.reset();
    const ImageRecord* page = GetPage();
    if (page == nullptr || m_nZoom >= kFullSize || ImageGetBitCount(page) != 1 ||
        m_rcDisplay.IsEmpty())
        return;
    m_pDisplay = ImageReduceForDisplay(page, m_rcDisplay.Width(), m_rcDisplay.Height(),
                                       kDisplayThreshold);
}

// Reads into a local record first. With kImgFailure the current page stays; any other status but
// success has already cost it, and the image is left empty.
int CImage::Load(const char* path, int page, const ThresholdPrompt& ask)
{
    ImageRecordPtr loaded;
    const int status = ImgReadPage(path, page, true, ask, &loaded);
    if (status == kImgFailure)
        return setStatus(status);
    Free();
    if (status != kImgOk)
        return setStatus(status);
    takePage(std::move(loaded));
    return setStatus(kImgOk);
}

int CImage::Save(const char* path, int formatCode, int pageIndex)
{
    ImageRecord* page = m_Page.m_pRecord.get();
    if (page == nullptr || path == nullptr)
        return setStatus(kImgFailure);
    // Lives until the method returns, so it covers both ways of writing below.
    const CLibrarySenseScope librarySense(page);
    int status = kImageOk;
    ImageFailure failure;
    ImageListPtr pages = pageIndex > 0 ? ImageReadTiffBinary(path, {}, &failure) : nullptr;
    if (pages != nullptr) {
        // The list is given a copy, so this object's page remains its own whatever becomes of the
        // list. Each later step runs only if the one before succeeded.
        ImageRecord copy;
        status = ImageCopy(&copy, page);
        if (status == kImageOk)
            status = PutInShell(pages.get(), &copy);
        if (status == kImageOk)
            status = ImageSaveList(path, pages.get(), formatCode);
    } else {
        status = ImageSaveTiff(path, page, formatCode);
    }
    return setStatus(status == kImageOk ? kImgOk : kImgFailure);
}

int CImage::Create(int width, int height, int depthCode)
{
    if (depthCode != kImageDepthBinary)
        return setStatus(kImgFailure);
    // Height comes before width here, the reverse of this method's own parameters. The old page is
    // freed only once the new one exists.
    ImageRecordPtr page = ImageNewBinary(height, width);
    if (page == nullptr)
        return setStatus(kImgFailure);
    ImgWriteBinaryPalette(page.get(), true);
    Free();
    // Sets the view itself instead of calling takePage: a new page starts at full size from (0,
    // 0), where no reduced copy is used.
    m_nZoom = kFullSize;
    m_rcSource = {0, 0, width, height};
    m_rcDisplay = m_rcSource;
    m_Page.m_pRecord = std::move(page);
    return setStatus(kImgOk);
}

int CImage::copyPage(const ImageRecord* source)
{
    // The copy is finished before the old page is given up, so a failed copy changes nothing but
    // the status.
    ImageRecordPtr copy = ImageNew();
    if (source == nullptr || copy == nullptr || ImageCopy(copy.get(), source) != kImageOk)
        return setStatus(kImgFailure);
    takePage(std::move(copy));
    return setStatus(kImgOk);
}

int CImage::Attach(HIMAGE handle)
{
    return copyPage(ImgRecord(handle));
}

int CImage::CopyFrom(const CImage& other)
{
    if (&other == this)
        return setStatus(GetPage() != nullptr ? kImgOk : kImgFailure);
    if (copyPage(other.GetPage()) != kImgOk)
        return m_nStatus;
    // copyPage has just sized the rectangles by this object's old zoom; the other image's view
    // replaces them, and the reduced copy is made again to match.
    m_nZoom = other.m_nZoom;
    m_rcDisplay = other.m_rcDisplay;
    m_rcSource = other.m_rcSource;
    rebuildDisplay();
    return setStatus(kImgOk);
}

int CImage::Paste(const CImage& other, int x, int y)
{
    ImageRecord* page = m_Page.m_pRecord.get();
    if (page == nullptr || other.GetPage() == nullptr ||
        ImagePaste(page, other.GetPage(), x, y) != kImageOk)
        return setStatus(kImgFailure);
    // The reduced copy still shows the pixels from before the paste.
    rebuildDisplay();
    return setStatus(kImgOk);
}

int CImage::GetInfo(int* width, int* height, int* bitCount)
{
    *width = ImageGetWidth(GetPage());
    *height = ImageGetHeight(GetPage());
    *bitCount = ImageGetBitCount(GetPage());
    return m_nStatus;
}

// Returns the bit count, not a status, and leaves the stored status alone.
int CImage::GetSize(LSize* size) const
{
    size->cx = ImageGetWidth(GetPage());
    size->cy = ImageGetHeight(GetPage());
    return ImageGetBitCount(GetPage());
}

bool CImage::IsMonochrome() const
{
    const BitmapInfoHeader* header = ImageGetBitmapInfo(GetPage());
    return header != nullptr && header->biBitCount < 2 && header->biCompression == 0;
}

BitmapInfoHeader* CImage::GetBitmapInfo() const
{
    return ImageGetBitmapInfo(m_Page.m_pRecord.get());
}

std::uint8_t* CImage::GetBits() const
{
    return ImageGetBits(GetPage());
}

int CImage::GetDisplayRect(LRect* rect)
{
    if (GetPage() == nullptr)
        return setStatus(kImgFailure);
    *rect = m_rcDisplay;
    return setStatus(kImgOk);
}

int CImage::GetSourceRect(LRect* rect)
{
    if (GetPage() == nullptr)
        return setStatus(kImgFailure);
    *rect = m_rcSource;
    return setStatus(kImgOk);
}

int CImage::SetDisplayRect(const LRect& rect, int xOffset, int yOffset)
{
    if (rect.IsEmpty() || GetPage() == nullptr)
        return setStatus(kImgFailure);
    m_rcDisplay = rect;
    m_rcDisplay.Offset(xOffset, yOffset);
    // Taken from the width alone: a rectangle 425 wide over a page of 1700 gives 25. The product
    // is 64-bit because width times 100 can exceed an int. A different vertical scale survives
    // only in the rectangle, which Draw uses for zoom -1.
    m_nZoom = static_cast<int>(static_cast<std::int64_t>(m_rcDisplay.Width()) * kFullSize /
                               ImageGetWidth(GetPage()));
    rebuildDisplay();
    return setStatus(kImgOk);
}

// Keeps both top-left corners and moves the far edges. A page of 1700 x 2200 at zoom 33 is shown
// as 561 x 726; fractions are cut off.
void CImage::UpdateRects()
{
    const std::int64_t width = ImageGetWidth(GetPage());
    const std::int64_t height = ImageGetHeight(GetPage());
    m_rcSource.right = m_rcSource.left + static_cast<int>(width);
    m_rcSource.bottom = m_rcSource.top + static_cast<int>(height);
    m_rcDisplay.right = m_rcDisplay.left + static_cast<int>(width * m_nZoom / kFullSize);
    m_rcDisplay.bottom = m_rcDisplay.top + static_cast<int>(height * m_nZoom / kFullSize);
}

int CImage::SetZoom(int zoom)
{
    if (GetPage() == nullptr || zoom <= 0)
        return setStatus(kImgFailure);
    // The shortcut needs a reduced copy to exist, so at full size and above the same zoom is
    // worked out again.
    if (zoom == m_nZoom && m_pDisplay != nullptr)
        return setStatus(kImgOk);
    m_nZoom = zoom;
    UpdateRects();
    rebuildDisplay();
    return setStatus(kImgOk);
}

int CImage::FitToWindow(const LRect& client, LRect* rect, int* zoom)
{
    const int clientWidth = client.Width();
    const int clientHeight = client.Height();
    const int width = ImageGetWidth(GetPage());
    const int height = ImageGetHeight(GetPage());
    if (clientWidth <= 0 || clientHeight <= 0 || width <= 0 || height <= 0)
        return setStatus(kImgFailure);
    // Whichever side fills the window first sets the scale; the page is
    // centred across the other.
    const bool heightLimits = static_cast<double>(width) / height <
                              static_cast<double>(clientWidth) / clientHeight;
    // A page of 1700 x 2200 in a window of 800 x 600 is limited by height: the scale is about
    // 0.2727, the shown width 463 and the left offset 168, with a zoom of 27. With a window height
    // of 610 the scale is 0.277, so its third decimal, 7, lifts the zoom from 27 to 28.
    const double scale = heightLimits ? static_cast<double>(clientHeight) / height
                                      : static_cast<double>(clientWidth) / width;
    const int xOffset = heightLimits ? static_cast<int>((clientWidth - width * scale) / 2) : 0;
    const int yOffset = heightLimits ? 0 : static_cast<int>((clientHeight - height * scale) / 2);
    m_rcDisplay = {0, 0, static_cast<int>(width * scale), static_cast<int>(height * scale)};
    m_rcDisplay.Offset(xOffset, yOffset);
    *rect = m_rcDisplay;
    m_nZoom = heightLimits ? m_rcDisplay.Height() * kFullSize / height
                           : m_rcDisplay.Width() * kFullSize / width;
    // The zoom is rounded up when the scale's third decimal is above 5.
    if (static_cast<int>(scale * 1000) % 10 > 5)
        ++m_nZoom;
    *zoom = m_nZoom;
    rebuildDisplay();
    return setStatus(kImgOk);
}

int CImage::Draw(CDC& dc, int zoom, bool clamp)
{
    const ImageRecord* page = GetPage();
    if (page == nullptr)
        return setStatus(kImgFailure);
    const int width = ImageGetWidth(page);
    const int height = ImageGetHeight(page);
    double sx = zoom * 0.01;
    double sy = sx;
    // Zoom -1 means fill the display rectangle, with separate scales across and down. The stored
    // zoom then decides whether the reduced copy fits.
    if (zoom == -1) {
        sx = static_cast<double>(m_rcDisplay.Width()) / width;
        sy = static_cast<double>(m_rcDisplay.Height()) / height;
        zoom = m_nZoom;
    }
    if (sx <= 0.0 || sy <= 0.0)
        return setStatus(kImgFailure);
    // A printer gets the whole page at the scale; a window or an image what
    // its clip box shows of it, the page's top-left at the display
    // rectangle's.
    const bool printing = dc.IsPrinting();
    const LRect area =
        printing ? LRect{static_cast<int>(m_rcSource.left * sx), static_cast<int>(m_rcSource.top * sy),
                         static_cast<int>(m_rcSource.right * sx),
                         static_cast<int>(m_rcSource.bottom * sy)}
                 : dc.GetClipBox();
    const SPoint origin = printing ? SPoint{0, 0} : SPoint{m_rcDisplay.left, m_rcDisplay.top};
    // The reduced copy is made for the stored zoom; drawn at another it would
    // land at the wrong scale, so the page is stretched instead.
    const bool reduced = zoom < kFullSize && zoom == m_nZoom;
    if (reduced && m_pDisplay == nullptr)
        rebuildDisplay();

    // The direct transfer below passes no raster operation, so anything but SRCCOPY has to go
    // through the stretching path.
    if (reduced && m_pDisplay != nullptr && m_dwRasterOp == SRCCOPY) {
        // Copied at each draw, so a palette entry changed since the reduction shows without a
        // rebuild.
        ImgCopyBinaryPalette(m_pDisplay.get(), page);
        const DibPixels display = ImageDibPixels(m_pDisplay.get());
        int sourceX = area.left - origin.x;
        int sourceY = area.top - origin.y;
        if (clamp) {
            // Keeps the visible part within the copy: with a copy 500 wide and an area 400 wide,
            // an offset of 200 becomes 100. If the copy is narrower than the area the inner result
            // is negative, and the outer limit makes it 0.
            sourceX = std::max(std::min(sourceX, display.width - area.Width()), 0);
            sourceY = std::max(std::min(sourceY, display.height - area.Height()), 0);
        }
        dc.SetDIBitsToDevice(area.left, area.top, area.Width(), area.Height(), sourceX, sourceY,
                             display);
        if (m_rcDisplay.left <= 0 && m_rcDisplay.top <= 0) {
            dc.FillSolidRect({area.left - kBandReach, area.top, area.left, area.bottom},
                             kBlackColour);
            dc.FillSolidRect({area.left, area.top - kBandReach, area.right, area.top},
                             kBlackColour);
        }
        return setStatus(kImgOk);
    }

    // Maps the area back to page pixels: with the origin at 100 and a scale of 0.5, window column
    // 300 is page column 400.
    const LRect source{static_cast<int>((area.left - origin.x) / sx),
                       static_cast<int>((area.top - origin.y) / sy),
                       static_cast<int>((area.right - origin.x) / sx),
                       static_cast<int>((area.bottom - origin.y) / sy)};
    dc.StretchDIBits(area, source, ImageDibPixels(page), m_dwRasterOp);
    return setStatus(kImgOk);
}

// Paints around the page and never over it. The strips above and below span the window's width and
// the side strips only the page's height, so none overlap. With a null brush nothing is painted,
// yet the result is still 1.
int CImage::EraseBackground(CDC& dc, const CBrush& brush, const LRect* client)
{
    if (brush.m_bNull)
        return 1;
    const LRect window = client != nullptr ? *client : dc.GetClipBox();
    const LRect& shown = m_rcDisplay;
    const LRect around[] = {
        {window.left, window.top, window.right, shown.top},
        {window.left, shown.bottom, window.right, window.bottom},
        {window.left, shown.top, shown.left, shown.bottom},
        {shown.right, shown.top, window.right, shown.bottom},
    };
    for (const LRect& part : around)
        if (!part.IsEmpty())
            dc.FillSolidRect(part, brush.m_crColour);
    return 1;
}

// A turn can change the page's size, so the rectangles follow before the reduced copy is rebuilt
// from them.
int CImage::Rotate(double degrees, bool library)
{
    if (ImgRotate(Handle(), degrees, library) != kImgOk)
        return setStatus(kImgFailure);
    UpdateRects();
    rebuildDisplay();
    return setStatus(kImgOk);
}

// kNoColour selects the defaults, black on white. The values are only stored; nothing is redrawn
// here.
int CImage::SetColors(COLORREF fore, COLORREF back, int mode)
{
    if (GetPage() == nullptr)
        return setStatus(kImgFailure);
    m_crFore = fore != kNoColour ? fore : kBlackColour;
    m_crBack = back != kNoColour ? back : 0xFFFFFF;
    m_nColourMode = mode;
    return setStatus(kImgOk);
}

int CImage::SetPaletteEntry(int index, COLORREF colour)
{
    ImageRecord* page = m_Page.m_pRecord.get();
    if (page == nullptr || index < 0 || index >= ImageGetPaletteSize(page))
        return setStatus(kImgFailure);
    // A COLORREF keeps red in its lowest byte while the palette entry lists blue first, so
    // 0x0000FF (red) becomes {0, 0, 255, 0}.
    ImageGetPalette(page)[index] =
        RgbQuad{static_cast<std::uint8_t>(GetBValue(colour)), static_cast<std::uint8_t>(GetGValue(colour)),
                static_cast<std::uint8_t>(GetRValue(colour)), 0};
    return setStatus(kImgOk);
}
