#pragma once
// Allocation of page images.
//
// Page buffers are large, so running out of memory is an ordinary failure
// here: every allocation of the library goes through these functions, which
// return null instead of throwing or ending the process, and the operation
// that asked reports -1 (or null) to its caller.
//
// Every block has an owner: ImageBlock for byte and value arrays, and
// ImageObjectDeleter behind the owning pointers of records, lists and TIFF
// files, so no path through the library can leak one.

#include "platform/service_slot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

// Uninitialised, zero-filled and resized blocks; null on failure. A resize
// that fails leaves the old block as it was.
void* ImageAllocBytes(std::size_t bytes);
void* ImageAllocZeroed(std::size_t bytes);
void* ImageReallocBytes(void* block, std::size_t bytes);
void ImageFreeBytes(void* block);

// Test seam: while set, every allocation asks the predicate first and fails
// when it answers true. Pass an empty function to clear it.
using ImageAllocFailure = std::function<bool(std::size_t bytes)>;
void ImageSetAllocFailure(ImageAllocFailure shouldFail);
platform::CServiceSlot<ImageAllocFailure>& ImageAllocFailureSlot();

struct ImageBlockDeleter {
    void operator()(void* block) const noexcept { ImageFreeBytes(block); }
};

// An owned array of `T` (plain values only: the block is freed, never
// destroyed element by element).
template <class T> using ImageBlock = std::unique_ptr<T[], ImageBlockDeleter>;

// `count` values of `T`, uninitialised or zero-filled; null on failure or
// when the size would overflow.
template <class T> ImageBlock<T> ImageAllocBlock(std::size_t count, bool zeroed = false)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
        return nullptr;
    void* block = zeroed ? ImageAllocZeroed(count * sizeof(T)) : ImageAllocBytes(count * sizeof(T));
    return ImageBlock<T>(static_cast<T*>(block));
}

// Objects of the library live in blocks of ImageAllocBytes, so that running
// out of memory for one is a null result like any other.
template <class T> struct ImageObjectDeleter {
    void operator()(T* object) const noexcept
    {
        object->~T();
        ImageFreeBytes(object);
    }
};

// A new value-initialised `T` in its own block, or null.
template <class T> std::unique_ptr<T, ImageObjectDeleter<T>> ImageMakeObject()
{
    static_assert(std::is_nothrow_default_constructible_v<T>);
    void* block = ImageAllocBytes(sizeof(T));
    if (block == nullptr)
        return nullptr;
    return std::unique_ptr<T, ImageObjectDeleter<T>>(::new (block) T());
}
