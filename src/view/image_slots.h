#pragma once
// CImageSlots: the page images the score view's image pane keeps decoded,
// three of them, so that scrolling back and forth between neighbouring
// pages does not read their files again. Each slot remembers whose page it
// holds (score part and page indexes) and its age: -1 empty, 0 the newest,
// 2 the oldest; a page not held takes an empty slot or the oldest one.
//
// A page whose file does not load keeps its slot recorded but without
// pixels, so the painting shows the workspace there and does not try the
// file again until the slots are reset (zoom, true scrolling, a new page).

#include "images/image_wrapper.h"
#include "platform/device_context.h"

#include <array>

class IPageImages;

struct ImageSlotKey {
    int m_nScorePart = -1;
    int m_nPage = -1;
    int m_nAge = -1;
};

class CImageSlots
{
public:
    static constexpr int kSlots = 3;

    // The ink of one-bit pages and the pane's background colour (the
    // "VOVView" colours).
    COLORREF m_crInk = RGB(0, 0, 0);
    COLORREF m_crBackground = RGB(255, 255, 192);

    // Empties every key; the images are loaded again when next asked for.
    void Reset();
    // The slot that holds page (`scorePart`, `page`), which `cursor`
    // selects; on a miss the page is loaded (when `load` is set: the
    // document has page images) into an empty or the oldest slot and
    // prepared at `percent`. The slot becomes the newest. Returns its index.
    int SlotFor(IPageImages& pages, int cursor, int scorePart, int page, int percent, bool load);
    // Slot 0 loaded with the cursor's page, as the one-page layout shows it.
    void LoadFirst(IPageImages& pages, int cursor, int scorePart, int page, int percent);

    CImage& Image(int slot) { return m_aImages[static_cast<std::size_t>(slot)]; }
    const ImageSlotKey& Key(int slot) const { return m_aKeys[static_cast<std::size_t>(slot)]; }
    // How many times a page image was read from its file.
    int Loads() const { return m_nLoads; }

private:
    void load(IPageImages& pages, int slot, int cursor, int percent);

    std::array<CImage, kSlots> m_aImages;
    std::array<ImageSlotKey, kSlots> m_aKeys;
    int m_nLoads = 0;
};

// Readies a loaded page for the pane: the zoom in percent, the displayed
// rectangle at the origin and, for a one-bit page, palette entry 0 in the
// ink colour and entry 1 in the background colour. Returns 1.
int PrepareImage(CImage& image, int percent, COLORREF ink, COLORREF background);
