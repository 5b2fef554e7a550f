#pragma once
// A glyph's coverage as one byte a pixel, blended in a colour straight into
// an image: the raster device context draws its music characters so, far
// faster than Qt draws large glyphs. Each row is cut once into runs: fully
// covered runs are filled with the colour, the rest of what is covered is
// blended, and what is not covered is never visited. A blended run is cut
// in whole groups of eight pixels, reaching over pixels of no or full
// coverage (which blend exactly) past the glyph's own, so that the blending
// never steps pixel by pixel unless a clip cuts the run.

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

    // How many pixels the blending takes at a time: four (SSE2, which every
    // x86-64 has; one at a time on other processors) or eight (AVX2). Both
    // give the same pixels.
    enum class Lanes { Four, Eight };
    // The most the processor can take.
    static Lanes WidestLanes();

    // Whether BlendInto knows the image's pixel format (32 bits a pixel, RGB
    // or premultiplied ARGB).
    static bool CanBlendInto(const QImage& image);
    // Blends the colour (0xAARRGGBB, opaque) into the image through the
    // coverage, the mask's top-left at `at`, nothing outside `clip`. Pixels
    // of no coverage, within the clip, may be written as they were.
    void BlendInto(QImage& image, const QPoint& at, std::uint32_t colour, const QRect& clip,
                   Lanes lanes = WidestLanes()) const;
    // The coverage in the colour, as an image in premultiplied ARGB.
    QImage Coloured(std::uint32_t colour) const;

private:
    // Pixels [first, end) of a row: all fully covered, or to be blended.
    struct Run {
        int m_nRow;
        int m_nFirst;
        int m_nEnd;
        bool m_bFull;
    };

    // The pixels of the image to blend into, and the mask's part within the
    // clip.
    struct Target;

    // Appends the runs of row y of the coverage.
    void cutRow(int y);
    std::span<const Run> rowRuns(int y) const;
    const std::uint8_t* coverageAt(int y, int x) const;
    // Blends the runs within the target's part of the mask, a run at a time
    // through Blend::Run; in one sweep when the clip cuts none.
    template <class Blend> void blend(const Target& target, std::uint32_t colour) const;
    template <class Blend> void blendRows(const Target& target, std::uint32_t colour) const;
    template <class Blend> void blendWhole(const Target& target, std::uint32_t colour) const;
    void blendFour(const Target& target, std::uint32_t colour) const;
    void blendEight(const Target& target, std::uint32_t colour) const;

    int m_nWidth;
    int m_nHeight;
    // Row y's coverage starts at m_aCoverage[y * m_nStride]; the columns
    // past m_nWidth are none.
    int m_nStride;
    std::vector<std::uint8_t> m_aCoverage;
    std::vector<Run> m_aRuns;
    // Row y's runs are m_aRuns[m_aRowRuns[y] .. m_aRowRuns[y + 1]).
    std::vector<int> m_aRowRuns;
};
