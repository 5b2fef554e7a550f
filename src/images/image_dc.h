#pragma once
// CImageDC: a device context that draws on a band of rows of a CImage's page
// in page coordinates. The band is copied out of the page when the context
// is made and copied back at Release (or when the context goes); the page
// must stay in place meanwhile.

#include "platform/painter_dc.h"
#include "platform/rect.h"

#include <QImage>
#include <memory>

class CImage;

// The band drawn on, made before the context that draws on it.
class CImageBand
{
protected:
    CImageBand(QImage band, int top) : m_Band(std::move(band)), m_nTop(top) {}
    ~CImageBand() = default;
    CImageBand(const CImageBand&) = delete;
    CImageBand& operator=(const CImageBand&) = delete;

    QImage m_Band;
    int m_nTop;
};

class CImageDC : private CImageBand, public CPainterDC
{
    // Only Attach makes a context.
    struct Key {
    };

public:
    // A context over the rows of `rect` (left and right, top and bottom
    // swapped where given the other way round, cut to the page), the whole
    // page without one. Null without a page, for a compressed page, for a
    // band that holds no pixel, or when memory runs out.
    static std::unique_ptr<CImageDC> Attach(CImage& image, const LRect* rect);
    CImageDC(Key, CImage& image, QImage band, int top);
    ~CImageDC() override;
    CImageDC(const CImageDC&) = delete;
    CImageDC& operator=(const CImageDC&) = delete;

    // Ends drawing and copies the band back into the page, whose reduced
    // copy follows; later calls do nothing.
    void Release();

    // The page rows drawn on: top and bottom, the page's width.
    LRect Band() const { return {0, m_nTop, m_Band.width(), m_nTop + m_Band.height()}; }

private:
    CImage* m_pImage;
};
