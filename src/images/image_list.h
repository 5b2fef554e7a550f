#pragma once
// Ordered lists of page images, such as the pages of a multi-page file.
//
// A list owns its records and each record owns its dib: destroying the list
// (letting go of its ImageListPtr) frees them all.

#include "images/image_record.h"

#include <memory>

struct ImageList {
    ImageList() = default;
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    int m_nCount = 0;
    int m_nCapacity = 0;
    // Entries 0 .. m_nCount - 1 are records of the list's own.
    ImageBlock<ImageRecord*> m_ppItems;
};

// Frees a list made by ImageListNew with all its records.
struct ImageListDeleter {
    void operator()(ImageList* list) const noexcept;
};
using ImageListPtr = std::unique_ptr<ImageList, ImageListDeleter>;

// Capacity grows in steps of this many entries.
inline constexpr int kImageListGrowth = 128;

// A new empty list, or null.
ImageListPtr ImageListNew();
// Frees every record, the items and the list now, as letting go of the
// pointer would.
void ImageListFree(ImageListPtr list);
int ImageListCount(const ImageList* list);
// The record at `index`, or null when the index is outside the list.
ImageRecord* ImageListGet(const ImageList* list, int index);
// Reallocates the items to hold `capacity` entries (never fewer than the
// count). 0, or -1 when memory runs out (the list is unchanged).
int AddImage(ImageList* list, int capacity);
// Appends a new record that takes over `record`'s image and fields, leaving
// `record` empty. 0, or -1 when memory runs out; `record` is then unchanged
// and still the caller's.
int PutInShell(ImageList* list, ImageRecord* record);
