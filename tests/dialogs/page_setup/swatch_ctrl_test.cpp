// The page preview: where a page of 850 x 1100 units lands in a client of
// 110 x 130 pixels, where its margin lines are drawn in a rendered image,
// a client point taken back to page units, and a margin beyond the page.

#include "dialogs/page_setup/swatch_ctrl.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace
{

constexpr int kClientWidth = 110;
constexpr int kClientHeight = 130;

QImage render(const CSwatchCtrl& swatch)
{
    QImage image(kClientWidth, kClientHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    swatch.DrawPreview(painter, QRect(0, 0, kClientWidth, kClientHeight));
    return image;
}

} // namespace

TEST(SwatchCtrl, PageRectShadowAndMarginLines)
{
    const SwatchPlacement placed = ComputePageRect(850, 1100, kClientWidth, kClientHeight);
    EXPECT_NEAR(placed.scale, 0.95 * 130 / 1100, 1e-12);
    EXPECT_EQ(placed.page.left, 7);
    EXPECT_EQ(placed.page.top, 3);
    EXPECT_EQ(placed.page.right, 102);
    EXPECT_EQ(placed.page.bottom, 126);

    CSwatchCtrl swatch;
    swatch.SetContent(850, 1100, {100, 100, 100, 100}, true);
    const QImage image = render(swatch);
    const QRgb face = swatch.palette().color(QPalette::Button).rgb();
    const QRgb shadow = swatch.palette().color(QPalette::Dark).rgb();
    ASSERT_NE(face, shadow);
    // The shadow (11, 7, 106, 130) shows right of and below the page.
    EXPECT_EQ(image.pixel(104, 60), shadow);
    EXPECT_EQ(image.pixel(60, 128), shadow);
    EXPECT_EQ(image.pixel(9, 128), face);
    EXPECT_EQ(image.pixel(3, 60), face);
    // The page is white inside its outline.
    EXPECT_EQ(image.pixel(30, 30), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(7, 60), qRgb(0, 0, 0));
    // The margin lines at x 18 and 91, y 14 and 115.
    for (const int x : {18, 91})
        EXPECT_EQ(image.pixel(x, 60), shadow) << x;
    for (const int y : {14, 115})
        EXPECT_EQ(image.pixel(50, y), shadow) << y;
    EXPECT_EQ(image.pixel(19, 60), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 15), qRgb(255, 255, 255));
}

TEST(SwatchCtrl, PointToPage)
{
    const SwatchPlacement placed = ComputePageRect(850, 1100, kClientWidth, kClientHeight);
    int x = 0;
    int y = 0;
    PointToPage(placed, 60, 60, x, y);
    EXPECT_EQ(x, 472);
    EXPECT_EQ(y, 507);
    // Left of and above the page: negative, not clamped.
    PointToPage(placed, 0, 0, x, y);
    EXPECT_LT(x, 0);
    EXPECT_LT(y, 0);

    CSwatchCtrl swatch;
    swatch.resize(kClientWidth, kClientHeight);
    swatch.SetContent(850, 1100, {}, true);
    EXPECT_EQ(swatch.PointToPage({60, 60}), QPoint(472, 507));
}

TEST(SwatchCtrl, AMarginBeyondThePageLiesOnItsEdge)
{
    const SwatchPlacement placed = ComputePageRect(850, 1100, kClientWidth, kClientHeight);
    const SwatchLines lines = MarginLines(placed, {5000, 5000, 5000, 5000});
    EXPECT_EQ(lines.left, 102);
    EXPECT_EQ(lines.top, 126);
    EXPECT_EQ(lines.right, 7);
    EXPECT_EQ(lines.bottom, 3);
}

TEST(SwatchCtrl, APageWithoutSizeDrawsNothingOfIt)
{
    const SwatchPlacement placed = ComputePageRect(0, 1100, kClientWidth, kClientHeight);
    EXPECT_EQ(placed.scale, 0);
    int x = 1;
    int y = 1;
    PointToPage(placed, 60, 60, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}
