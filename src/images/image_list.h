#pragma once
// Ordered lists of page images, such as the pages of a multi-page file.
//
// A list owns its records and each record owns its dib.

#include "images/image_record.h"

struct ImageList {
    int m_nCount = 0;
    int m_nCapacity = 0;
    ImageRecord** m_ppItems = nullptr;
};

// Capacity grows in steps of this many entries.
inline constexpr int kImageListGrowth = 128;

// A new empty list, or null.
ImageList* ImageListNew();
// Frees every record, the items and the list. Accepts null.
void ImageListFree(ImageList* list);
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
