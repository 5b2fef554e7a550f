#include "images/image_memory.h"

#include <cstdlib>
#include <utility>

namespace
{

std::function<bool(std::size_t)>& failurePredicate()
{
    static std::function<bool(std::size_t)> predicate;
    return predicate;
}

bool shouldFail(std::size_t bytes)
{
    const auto& predicate = failurePredicate();
    return predicate && predicate(bytes);
}

} // namespace

void* ImageAllocBytes(std::size_t bytes)
{
    if (shouldFail(bytes))
        return nullptr;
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

void ImageSetAllocFailure(std::function<bool(std::size_t bytes)> shouldFail)
{
    failurePredicate() = std::move(shouldFail);
}
