#include "images/image_list.h"

#include "images/image_memory.h"
#include "images/image_message.h"

#include <new>

ImageList* ImageListNew()
{
    void* block = ImageAllocBytes(sizeof(ImageList));
    if (block == nullptr)
        return nullptr;
    return new (block) ImageList{};
}

void ImageListFree(ImageList* list)
{
    if (list == nullptr)
        return;
    for (int i = 0; i < list->m_nCount; ++i)
        ImageDelete(list->m_ppItems[i]);
    ImageFreeBytes(list->m_ppItems);
    list->~ImageList();
    ImageFreeBytes(list);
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
    void* items = ImageReallocBytes(list->m_ppItems,
                                    sizeof(ImageRecord*) * static_cast<std::size_t>(capacity));
    if (items == nullptr) {
        ImageMessage("AddImage", kImageMessageError, "Out of memory");
        return kImageNoMemory;
    }
    list->m_ppItems = static_cast<ImageRecord**>(items);
    list->m_nCapacity = capacity;
    return kImageOk;
}

int PutInShell(ImageList* list, ImageRecord* record)
{
    if (list->m_nCount == list->m_nCapacity &&
        AddImage(list, list->m_nCapacity + kImageListGrowth) != kImageOk)
        return kImageNoMemory;
    ImageRecord* shell = ImageNew();
    if (shell == nullptr) {
        ImageMessage("PutInShell", kImageMessageError, "Out of memory");
        return kImageNoMemory;
    }
    ImageMoveInto(shell, record);
    list->m_ppItems[list->m_nCount++] = shell;
    return kImageOk;
}
