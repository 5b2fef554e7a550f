/*
 * Keeps a growable array of pointers to records the list owns. PutInShell moves a caller's image
 * into a heap record of its own and appends it, calling AddImage for room when the count has
 * reached the capacity. ImageListGet lends a pointer that stays the list's, and the destructor
 * frees each counted record.
 */
#include "images/image_list.h"

#include "images/image_memory.h"
#include "images/image_message.h"

#include <utility>

ImageList::~ImageList()
{
    // The items block frees just the pointer array, so the records go first.
    for (int i = 0; i < m_nCount; ++i)
        ImageRecordDeleter()(m_ppItems[i]);
}

void ImageListDeleter::operator()(ImageList* list) const noexcept
{
    ImageObjectDeleter<ImageList>()(list);
}

ImageListPtr ImageListNew()
{
    return ImageListPtr(ImageMakeObject<ImageList>().release());
}

void ImageListFree(ImageListPtr list)
{
    list.reset();
}

int ImageListCount(const ImageList* list)
{
    return list != nullptr ? list->m_nCount : 0;
}

ImageRecord* ImageListGet(const ImageList* list, int index)
{
    if (list == nullptr || index < 0 || index >= list->m_nCount)
        return nullptr;
    return list->m_ppItems[index];
}

int AddImage(ImageList* list, int capacity)
{
    if (capacity < list->m_nCount)
        capacity = list->m_nCount;
    void* items = ImageReallocBytes(list->m_ppItems.get(),
                                    sizeof(ImageRecord*) * static_cast<std::size_t>(capacity));
    if (items == nullptr) {
        ImageMessage("AddImage", kImageMessageError, "Out of memory");
        return kImageNoMemory;
    }
    // The old block is gone with the reallocation: hand the owner the new one.
    static_cast<void>(list->m_ppItems.release());
    list->m_ppItems.reset(static_cast<ImageRecord**>(items));
    list->m_nCapacity = capacity;
    return kImageOk;
}

int PutInShell(ImageList* list, ImageRecord* record)
{
    // A new list has count and capacity 0, so its first append grows it to 128 entries.
    if (list->m_nCount == list->m_nCapacity &&
        AddImage(list, list->m_nCapacity + kImageListGrowth) != kImageOk)
        return kImageNoMemory;
    // Made before anything is moved, so a failure here leaves the caller's image where it was.
    ImageRecordPtr shell = ImageNew();
    if (shell == nullptr) {
        ImageMessage("PutInShell", kImageMessageError, "Out of memory");
        return kImageNoMemory;
    }
    *shell = std::move(*record);
    list->m_ppItems[list->m_nCount++] = shell.release();
    return kImageOk;
}
