#pragma once
// Allocation of page images.
//
// Page buffers are large, so running out of memory is an ordinary failure
// here: every allocation of the library goes through these functions, which
// return null instead of throwing or ending the process, and the operation
// that asked reports -1 (or null) to its caller.

#include <cstddef>
#include <functional>

// Uninitialised, zero-filled and resized blocks; null on failure. A resize
// that fails leaves the old block as it was.
void* ImageAllocBytes(std::size_t bytes);
void* ImageAllocZeroed(std::size_t bytes);
void* ImageReallocBytes(void* block, std::size_t bytes);
void ImageFreeBytes(void* block);

// Test seam: while set, every allocation asks the predicate first and fails
// when it answers true. Pass an empty function to clear it.
void ImageSetAllocFailure(std::function<bool(std::size_t bytes)> shouldFail);
