/*
 * Keeps page images decoded in a few slots and gives up the one unused for longest when a new page
 * needs room. SlotFor looks for the page among the keys, loads it on a miss and then renews the
 * ages, on which the next choice depends.
 */
#include "view/image_slots.h"

#include "view/page_images.h"

#include <cstddef>

int PrepareImage(CImage& image, int percent, COLORREF ink, COLORREF background)
{
    image.SetZoom(percent);
    LRect shown;
    // The rectangle is read back after the zoom is set, and only its origin is changed.
    if (image.GetDisplayRect(&shown) == kImgOk)
        image.SetDisplayRect({0, 0, shown.Width(), shown.Height()}, 0, 0);
    if (image.IsMonochrome()) {
        image.SetPaletteEntry(0, ink);
        image.SetPaletteEntry(1, background);
    }
    return 1;
}

void CImageSlots::Reset()
{
    for (ImageSlotKey& key : m_aKeys)
        key = ImageSlotKey{};
}

void CImageSlots::load(IPageImages& pages, int slot, int cursor, int percent)
{
    CImage& image = Image(slot);
    ++m_nLoads;
    if (pages.GetPageImageBounds(cursor, image))
        PrepareImage(image, percent, m_crInk, m_crBackground);
    else
        image.Free();
}

int CImageSlots::SlotFor(IPageImages& pages, int cursor, int scorePart, int page, int percent,
                         bool load)
{
    int slot = -1;
    for (int n = 0; n < kSlots && slot < 0; ++n) {
        const ImageSlotKey& key = Key(n);
        if (key.m_nAge != -1 && key.m_nScorePart == scorePart && key.m_nPage == page)
            slot = n;
    }
    if (slot < 0) {
        slot = kSlots - 1;
        for (int n = 0; n < kSlots; ++n) {
            if (Key(n).m_nAge == -1 || Key(n).m_nAge == kSlots - 1) {
                slot = n;
                break;
            }
        }
        if (load)
            this->load(pages, slot, cursor, percent);
        else
            Image(slot).Free();
        ImageSlotKey& key = m_aKeys[static_cast<std::size_t>(slot)];
        key.m_nScorePart = scorePart;
        key.m_nPage = page;
    }
    const int age = Key(slot).m_nAge;
    // Only slots newer than the chosen one grow older, which keeps ages within the slot count:
    // using the oldest of 0, 1, 2 gives 1, 2, 0. A slot that was empty ages all the filled ones.
    for (int n = 0; n < kSlots; ++n) {
        ImageSlotKey& other = m_aKeys[static_cast<std::size_t>(n)];
        if (n != slot && other.m_nAge != -1 && (age == -1 || other.m_nAge < age))
            ++other.m_nAge;
    }
    m_aKeys[static_cast<std::size_t>(slot)].m_nAge = 0;
    return slot;
}

void CImageSlots::LoadFirst(IPageImages& pages, int cursor, int scorePart, int page, int percent)
{
    // This loads even if slot 0 already holds the page, and leaves the other keys alone.
    load(pages, 0, cursor, percent);
    m_aKeys[0] = ImageSlotKey{scorePart, page, 0};
}
