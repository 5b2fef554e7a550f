#pragma once
// A glyph's coverage as one byte a pixel, blended in a colour straight into
// an image: the raster device context draws its music characters so, far
// faster than Qt draws large glyphs. Each row is cut once into runs: fully
// covered runs are filled with the colour, the rest of what is covered is
// blended, and what is not covered is never visited.

#include <cstdint>
#include <span>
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
    // Pixels [first, end) of a row: all fully covered, or to be blended.
    struct Run {
        int m_nFirst;
        int m_nEnd;
        bool m_bFull;
    };

    // Appends the runs of a row of coverage.
    void cutRow(const std::uint8_t* coverage);
    std::span<const Run> rowRuns(int y) const;

    int m_nWidth;
    int m_nHeight;
    std::vector<std::uint8_t> m_aCoverage;
    std::vector<Run> m_aRuns;
    // Row y's runs are m_aRuns[m_aRowRuns[y] .. m_aRowRuns[y + 1]).
    std::vector<int> m_aRowRuns;
};
