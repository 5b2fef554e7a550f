#pragma once
// A screenshot read into memory for the measures window tests take of it:
// greys, ink, colours. The measures are those of the image tools a person
// would use on the file (the greys are Rec. 709 luma of the sRGB values,
// as ImageMagick's "-colorspace gray" gives them), taken without starting
// a process for each.

#include <QImage>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A rectangle of a screenshot.
struct ShotRect {
    int x;
    int y;
    int width;
    int height;
};

// Keeps `image` as the picture of `file`, which the test has just written:
// the measures of the test's latest screenshot read it from memory, so that
// they read what this test took even when another test program writes a
// file of the same name meanwhile.
void KeepScreenshot(const std::string& file, const QImage& image);

class CScreenImage
{
public:
    // The image of `file` (the kept one, when `file` is the latest
    // screenshot); IsNull() when it cannot be read.
    explicit CScreenImage(const std::string& file);
    bool IsNull() const { return m_Image.isNull(); }

    // The grey (0..255, truncated) of each pixel of `rect`, row by row;
    // the part of `rect` outside the image is left out.
    std::vector<int> Greys(const ShotRect& rect) const;
    // The pixels of `rect` whose grey is at most half-way to white.
    int Ink(const ShotRect& rect) const;
    // The mean red and the mean blue (0..255) of `rect`.
    std::pair<double, double> MeanRedBlue(const ShotRect& rect) const;
    // The pixels of `rect` within `fuzz` of `colour` (0xRRGGBB): `fuzz` is a
    // share of the full scale of a channel, the distance that of the three
    // channels together, as ImageMagick's "-fuzz" counts it (0: the colour
    // itself).
    int Matching(const ShotRect& rect, unsigned colour, double fuzz = 0.0) const;
    // The mean position of the pixels of exactly `colour` in `rect`.
    std::optional<std::pair<int, int>> CentreOf(const ShotRect& rect, unsigned colour) const;
    // The smallest rectangle of the whole image holding every pixel of
    // exactly `colour`.
    std::optional<ShotRect> BoundsOf(unsigned colour) const;
    // How many different colours `rect` shows.
    int Colours(const ShotRect& rect) const;
    // The pixels that differ from `other`'s; every pixel when the sizes
    // differ.
    long Differing(const CScreenImage& other) const;

private:
    // `rect` clipped to the image; empty when it lies outside.
    ShotRect clip(const ShotRect& rect) const;

    QImage m_Image;
};
