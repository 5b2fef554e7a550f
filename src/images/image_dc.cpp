/*
 * Lets callers paint on a page through Qt: Attach copies the wanted rows into an RGB32 band, the
 * context paints on that band, and Release writes the rows back into the page's record.
 */
#include "images/image_dc.h"

#include "images/image_dib_pixels.h"
#include "images/image_qimage.h"
#include "images/image_wrapper.h"
#include "platform/dib_image.h"

#include <algorithm>

std::unique_ptr<CImageDC> CImageDC::Attach(CImage& image, const LRect* rect)
{
    const BitmapInfoHeader* header = image.GetBitmapInfo();
    if (header == nullptr || header->biCompression != 0)
        return nullptr;
    const int width = ImageGetWidth(image.GetPage());
    const int height = ImageGetHeight(image.GetPage());
    int top = 0;
    int bottom = height;
    if (rect != nullptr) {
        const int left = std::max(std::min(rect->left, rect->right), 0);
        const int right = std::min(std::max(rect->left, rect->right), width);
        top = std::max(std::min(rect->top, rect->bottom), 0);
        bottom = std::min(std::max(rect->top, rect->bottom), height);
        // Left and right only tell whether the rectangle is empty; the band spans the full width.
        // On a page 100 wide, 120 to 150 is cut to 120 to 100 and refused.
        if (left >= right)
            return nullptr;
    }
    if (top >= bottom)
        return nullptr;
    QImage band = DibToQImage(ImageDibPixels(image.GetPage()), top, bottom - top)
                      .convertToFormat(QImage::Format_RGB32);
    if (band.isNull())
        return nullptr;
    return std::make_unique<CImageDC>(Key{}, image, std::move(band), top);
}

CImageDC::CImageDC(Key, CImage& image, QImage band, int top)
    : CImageBand(std::move(band), top), CPainterDC(m_Band), m_pImage(&image)
{
    SetViewportOrg(0, -m_nTop);
}

CImageDC::~CImageDC()
{
    Release();
}

void CImageDC::Release()
{
    if (m_pImage == nullptr)
        return;
    // Painting ends first, so that the band is complete when its pixels are copied back.
    EndPainting();
    ImageFromBand(m_Band, ImgRecord(m_pImage->Handle()), m_nTop);
    m_pImage->RefreshDisplay();
    m_pImage = nullptr;
}
