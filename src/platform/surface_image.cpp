#include "platform/surface_image.h"

#include "platform/heap_pages.h"

#include <cstddef>
#include <limits>
#include <sys/mman.h>

namespace platform
{

namespace
{

// A mapping of the pixels, unmapped when the image lets it go.
struct Mapping {
    void* address;
    std::size_t length;
};

void unmap(void* info)
{
    const auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->address, mapping->length);
    delete mapping;
}

} // namespace

QImage NewSurfaceImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows of whole 32-bit words, as QImage lays out its own.
    const std::size_t bytesPerLine = ((static_cast<std::size_t>(width) * depth + 31) / 32) * 4;
    const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(height);
    if (bytes < kHugePageBytes / 2 ||
        bytesPerLine > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return QImage(width, height, format);
    const std::size_t length = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    void* pixels = MapHugePageAligned(length);
    if (pixels == nullptr)
        return {};
    auto* mapping = new Mapping{pixels, length};
    QImage image(static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(bytesPerLine),
                 format, unmap, mapping);
    // A null image never calls its clean-up.
    if (image.isNull())
        unmap(mapping);
    return image;
}

} // namespace platform
