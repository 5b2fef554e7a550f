/*
 * Puts malloc, calloc, realloc and free behind one set of functions, where a predicate held in a
 * shared slot can make a request for memory fail on purpose.
 */
#include "images/image_memory.h"

#include <cstdlib>
#include <utility>

namespace
{

bool shouldFail(std::size_t bytes)
{
    const ImageAllocFailure& predicate = ImageAllocFailureSlot().Installed();
    return predicate && predicate(bytes);
}

} // namespace

void* ImageAllocBytes(std::size_t bytes)
{
    if (shouldFail(bytes))
        return nullptr;
    // malloc(0) may return null, which callers would take for running out of memory, so at least
    // one byte is requested.
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* ImageAllocZeroed(std::size_t bytes)
{
    if (shouldFail(bytes))
        return nullptr;
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void* ImageReallocBytes(void* block, std::size_t bytes)
{
    if (shouldFail(bytes))
        return nullptr;
    return std::realloc(block, bytes == 0 ? 1 : bytes);
}

void ImageFreeBytes(void* block)
{
    std::free(block);
}

platform::CServiceSlot<ImageAllocFailure>& ImageAllocFailureSlot()
{
    static platform::CServiceSlot<ImageAllocFailure> slot;
    return slot;
}

void ImageSetAllocFailure(ImageAllocFailure shouldFail)
{
    ImageAllocFailureSlot().Set(std::move(shouldFail));
}
