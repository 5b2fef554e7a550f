#pragma once
// A glyph's coverage as one byte a pixel, blended in a colour straight into
// an image: the raster device context draws its music characters so, far
// faster than Qt draws large glyphs. Each row keeps the span of its covered
// pixels, and inside it four pixels fully covered are stored at once and
// four uncovered ones skipped; only the edges are blended.

#include <cstdint>
#include <vector>

class QImage;
class QPoint;
class QRect;

class CoverageMask
{
public:
    // The coverage of a drawing: the alpha of an image in premultiplied ARGB.
    explicit CoverageMask(const QImage& drawing);

    // Whether BlendInto knows the image's pixel format (32 bits a pixel, RGB
    // or premultiplied ARGB).
    static bool CanBlendInto(const QImage& image);
    // Blends the colour (0xAARRGGBB, opaque) into the image through the
    // coverage, the mask's top-left at `at`, nothing outside `clip`.
    void BlendInto(QImage& image, const QPoint& at, std::uint32_t colour, const QRect& clip) const;
    // The coverage in the colour, as an image in premultiplied ARGB.
    QImage Coloured(std::uint32_t colour) const;

private:
    // The covered pixels of a row lie in [first, end).
    struct Span {
        int m_nFirst;
        int m_nEnd;
    };

    int m_nWidth;
    int m_nHeight;
    std::vector<std::uint8_t> m_aCoverage;
    std::vector<Span> m_aSpans;
};
