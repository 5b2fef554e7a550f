#include "platform/surface_image.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <sys/mman.h>

namespace platform
{

namespace
{

// The size of a huge page on x86-64 and arm64 with 4 KB pages; smaller
// images take ordinary heap memory.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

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

// `length` bytes starting at a huge-page boundary, so that the whole of it
// can be backed by huge pages; null when the system gives no memory.
void* mapAligned(std::size_t length)
{
    const std::size_t slack = kHugePageBytes;
    void* raw = ::mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::size_t head = aligned - start;
    if (head != 0)
        ::munmap(raw, head);
    if (slack - head != 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), slack - head);
    return reinterpret_cast<void*>(aligned);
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
    if (bytes < kHugePageBytes || bytesPerLine > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return QImage(width, height, format);
    const std::size_t length = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    void* pixels = mapAligned(length);
    if (pixels == nullptr)
        return {};
    // Advice only: refused (no huge pages configured), the mapping serves
    // with small pages.
    ::madvise(pixels, length, MADV_HUGEPAGE);
    auto* mapping = new Mapping{pixels, length};
    QImage image(static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(bytesPerLine),
                 format, unmap, mapping);
    // A null image never calls its clean-up.
    if (image.isNull())
        unmap(mapping);
    return image;
}

} // namespace platform
