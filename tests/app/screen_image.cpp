/*
 * Measures the pixels of a screenshot: greys, ink, mean colour, colour matches, positions and
 * differences. KeepScreenshot holds the latest picture in memory under its file name, and a
 * CScreenImage made with that name takes it from there instead of reading the file. Both ways end
 * in 32-bit RGB, which lets the methods read a scan line as an array of QRgb. Methods given a
 * rectangle clip it to the picture first, so an area wholly outside yields zero or an empty
 * result.
 */
#include "screen_image.h"

#include <algorithm>
#include <set>

namespace
{

// Rec. 709 luma of gamma-encoded sRGB, as ImageMagick's "-colorspace gray",
// in ten-thousandths of a grey level: whole numbers keep a neutral grey
// exactly its own level.
constexpr int kLumaScale = 10000;
// The weights add up to 10000, so grey 160 gives 1600000 and divides back to 160. White gives
// 2550000, well within an int.
int lumaOf(QRgb pixel)
{
    return 2126 * qRed(pixel) + 7152 * qGreen(pixel) + 722 * qBlue(pixel);
}

// The grey at which a pixel stops counting as ink: half of full scale.
constexpr int kHalfGreyLuma = 1275000;
constexpr double kFullScale = 255.0;

// The latest screenshot of this process and its file.
struct KeptShot {
    std::string file;
    QImage image;
};

// One slot for the whole process, made on first use. It is returned by reference so that
// KeepScreenshot can replace what it holds.
KeptShot& keptShot()
{
    static KeptShot kept;
    return kept;
}

} // namespace

void KeepScreenshot(const std::string& file, const QImage& image)
{
    // A copy of its own: the picture may be a view of pixels that go.
    keptShot() = {file, image.convertToFormat(QImage::Format_RGB32).copy()};
}

CScreenImage::CScreenImage(const std::string& file)
{
    // Only the name is compared: a kept picture wins even if the file on disk has changed since. A
    // null one falls through to the file.
    if (keptShot().file == file && !keptShot().image.isNull()) {
        // QImage shares its pixels until one side writes, so this is cheap, and a later
        // KeepScreenshot does not alter this object's picture.
        m_Image = keptShot().image;
        return;
    }
    QImage image(QString::fromStdString(file));
    if (!image.isNull())
        m_Image = image.convertToFormat(QImage::Format_RGB32);
}

// Cuts a rectangle down to the part inside the picture. On one 100 pixels wide and high, {-5, 10,
// 20, 10} becomes {0, 10, 15, 10}. No overlap gives all zeros, on which the callers' loops do not
// run.
ShotRect CScreenImage::clip(const ShotRect& rect) const
{
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.width, m_Image.width());
    const int bottom = std::min(rect.y + rect.height, m_Image.height());
    if (right <= left || bottom <= top)
        return {0, 0, 0, 0};
    return {left, top, right - left, bottom - top};
}

// Greys run row by row, left to right, over the clipped area. A rectangle that sticks out gives
// fewer values than asked for, so check the size before indexing by position.
std::vector<int> CScreenImage::Greys(const ShotRect& rect) const
{
    const ShotRect area = clip(rect);
    std::vector<int> greys;
    greys.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_Image.constScanLine(y));
        for (int x = area.x; x < area.x + area.width; ++x)
            greys.push_back(lumaOf(row[x]) / kLumaScale);
    }
    return greys;
}

int CScreenImage::Ink(const ShotRect& rect) const
{
    const ShotRect area = clip(rect);
    int ink = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_Image.constScanLine(y));
        // Compared before any division, so the limit falls between two levels: grey 127 gives
        // 1270000 and is ink, grey 128 gives 1280000 and is not.
        for (int x = area.x; x < area.x + area.width; ++x)
            ink += lumaOf(row[x]) <= kHalfGreyLuma ? 1 : 0;
    }
    return ink;
}

std::pair<double, double> CScreenImage::MeanRedBlue(const ShotRect& rect) const
{
    const ShotRect area = clip(rect);
    double red = 0;
    double blue = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_Image.constScanLine(y));
        for (int x = area.x; x < area.x + area.width; ++x) {
            red += qRed(row[x]);
            blue += qBlue(row[x]);
        }
    }
    const double pixels = static_cast<double>(area.width) * area.height;
    // The means are taken over the clipped area, which may be empty; this keeps 0 / 0 from
    // returning NaN.
    if (pixels == 0)
        return {0, 0};
    return {red / pixels, blue / pixels};
}

int CScreenImage::Matching(const ShotRect& rect, unsigned colour, double fuzz) const
{
    const ShotRect area = clip(rect);
    // The three channels' squared distance against three times the
    // squared fuzz of one.
    const double most = 3.0 * (fuzz * kFullScale) * (fuzz * kFullScale);
    const int red = static_cast<int>((colour >> 16) & 0xFF);
    const int green = static_cast<int>((colour >> 8) & 0xFF);
    const int blue = static_cast<int>(colour & 0xFF);
    int matching = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_Image.constScanLine(y));
        for (int x = area.x; x < area.x + area.width; ++x) {
            const int dr = qRed(row[x]) - red;
            const int dg = qGreen(row[x]) - green;
            const int db = qBlue(row[x]) - blue;
            matching += dr * dr + dg * dg + db * db <= most ? 1 : 0;
        }
    }
    return matching;
}

// The mean position of the pixels of exactly this colour, rounded down. Two separate patches give
// a point between them, which need not have the colour itself.
std::optional<std::pair<int, int>> CScreenImage::CentreOf(const ShotRect& rect,
                                                          unsigned colour) const
{
    const ShotRect area = clip(rect);
    long sumX = 0;
    long sumY = 0;
    long count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_Image.constScanLine(y));
        for (int x = area.x; x < area.x + area.width; ++x) {
            if ((row[x] & 0xFFFFFFU) == colour) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count == 0)
        return std::nullopt;
    return std::make_pair(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

std::optional<ShotRect> CScreenImage::BoundsOf(unsigned colour) const
{
    // The bounds start inside out, so the first match sets all four; right still at -1 afterwards
    // means there was none.
    int left = m_Image.width();
    int top = m_Image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < m_Image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_Image.constScanLine(y));
        for (int x = 0; x < m_Image.width(); ++x) {
            if ((row[x] & 0xFFFFFFU) == colour) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return std::nullopt;
    // Both edges are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
    return ShotRect{left, top, right - left + 1, bottom - top + 1};
}

int CScreenImage::Colours(const ShotRect& rect) const
{
    const ShotRect area = clip(rect);
    std::set<QRgb> colours;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_Image.constScanLine(y));
        // The top byte is masked off so that only red, green and blue tell colours apart.
        for (int x = area.x; x < area.x + area.width; ++x)
            colours.insert(row[x] & 0xFFFFFFU);
    }
    return static_cast<int>(colours.size());
}

long CScreenImage::Differing(const CScreenImage& other) const
{
    // Pictures of different sizes cannot be compared pixel by pixel, so all of this one's pixels
    // count as differing. The minimum of 1 keeps an empty picture from seeming equal to a real
    // one.
    if (m_Image.size() != other.m_Image.size())
        return std::max<long>(1, static_cast<long>(m_Image.width()) * m_Image.height());
    long differing = 0;
    for (int y = 0; y < m_Image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_Image.constScanLine(y));
        const auto* otherRow = reinterpret_cast<const QRgb*>(other.m_Image.constScanLine(y));
        for (int x = 0; x < m_Image.width(); ++x)
            differing += (row[x] & 0xFFFFFFU) != (otherRow[x] & 0xFFFFFFU) ? 1 : 0;
    }
    return differing;
}
