#include "platform/heap_pages.h"
#include "platform/surface_image.h"

#include <QPainter>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace surface_image
{
namespace
{

// Whether an address lies in one of the process's mappings.
bool mapped(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2 && at >= start && at < end)
            return true;
    }
    return false;
}

// The same drawing on an image of Qt's own and on a surface image: a
// pattern that shows a row laid out at the wrong width as a shear.
void drawPattern(QImage& image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(0, 0, image.width() - 1, image.height() - 1);
    painter.fillRect(image.width() / 3, image.height() / 4, 7, image.height() / 2, Qt::blue);
    painter.drawEllipse(QPoint(image.width() / 2, image.height() / 2), image.width() / 5,
                        image.height() / 6);
}

struct SizeCase {
    const char* name;
    int width;
    int height;
    QImage::Format format;
};

// Below, at and above a huge page's bytes; widths whose rows need padding.
const SizeCase kSizes[] = {
    {"small window", 640, 480, QImage::Format_RGB32},
    {"one huge page", 1024, 512, QImage::Format_RGB32},
    {"A4 at 300 dpi, odd width", 2479, 3508, QImage::Format_RGB32},
    {"24-bit rows padded", 1001, 1500, QImage::Format_RGB888},
    {"one bit a pixel", 4099, 4100, QImage::Format_Mono},
    {"premultiplied", 1500, 1500, QImage::Format_ARGB32_Premultiplied},
};

TEST(SurfaceImage, EverySizeDrawsAndReadsAsQtsOwnImage)
{
    for (const SizeCase& size : kSizes) {
        SCOPED_TRACE(size.name);
        QImage own(size.width, size.height, size.format);
        QImage surface = platform::NewSurfaceImage(size.width, size.height, size.format);
        ASSERT_FALSE(surface.isNull());
        EXPECT_EQ(surface.size(), own.size());
        EXPECT_EQ(surface.format(), own.format());
        EXPECT_EQ(surface.bytesPerLine(), own.bytesPerLine());
        if (size.format == QImage::Format_Mono) {
            own.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            surface.setColorTable(own.colorTable());
        }
        drawPattern(own);
        drawPattern(surface);
        EXPECT_TRUE(surface == own) << "the surface's pixels differ from Qt's own image";
    }
}

// Images of half a huge page's bytes and more, a slice of a full-page
// window's memory surface among them, begin a mapping of their own at a
// huge page's boundary.
TEST(SurfaceImage, ImagesFromHalfAHugePageOnHaveAMappingOfTheirOwn)
{
    for (const QSize size : {QSize(1024, 256), QSize(2480, 211), QSize(2480, 3508)}) {
        SCOPED_TRACE(size.width() * size.height() * 4);
        const QImage image =
            platform::NewSurfaceImage(size.width(), size.height(), QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        const auto start = reinterpret_cast<std::uintptr_t>(image.constBits());
        EXPECT_EQ(start % platform::kHugePageBytes, 0u);
    }
}

TEST(SurfaceImage, TheMappingGoesWithTheLastCopy)
{
    const uchar* pixels = nullptr;
    {
        QImage copy;
        {
            QImage surface = platform::NewSurfaceImage(2480, 3508, QImage::Format_RGB32);
            ASSERT_FALSE(surface.isNull());
            surface.fill(Qt::red);
            pixels = std::as_const(surface).bits();
            copy = surface;
        }
        // The copy still reads the surface's pixels.
        ASSERT_TRUE(mapped(pixels));
        EXPECT_EQ(std::as_const(copy).bits(), pixels);
        EXPECT_EQ(copy.pixel(2479, 3507), qRgb(255, 0, 0));
    }
    EXPECT_FALSE(mapped(pixels)) << "the surface's pixels stayed mapped after its last copy";
}

TEST(SurfaceImage, NoSizeGivesANullImage)
{
    for (const QSize size : {QSize(0, 10), QSize(10, 0), QSize(-5, 5)})
        EXPECT_TRUE(platform::NewSurfaceImage(size.width(), size.height(), QImage::Format_RGB32).isNull())
            << size.width() << "x" << size.height();
}

} // namespace
} // namespace surface_image
