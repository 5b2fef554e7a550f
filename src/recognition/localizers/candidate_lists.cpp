/*
 * Stores candidate symbols with a different entry rule for each kind: some lists append whatever
 * they are given, while known regions, time signatures and barlines are first compared with stored
 * items. Each add operation builds an item and hands its ownership to the list. The MarkOnMask
 * methods later replay the stored rectangles onto the page mask, so a rectangle dropped on entry
 * is not marked by them. Time signatures carry state between calls: a call with start set opens or
 * refuses an item, and the calls that follow depend on that outcome.
 */
#include "recognition/localizers/candidate_lists.h"

#include "recognition/symbols/page_mask.h"

#include <algorithm>
#include <cstdlib>

namespace
{

void Unite(LRect& into, const LRect& rect)
{
    into.left = std::min(into.left, rect.left);
    into.top = std::min(into.top, rect.top);
    into.right = std::max(into.right, rect.right);
    into.bottom = std::max(into.bottom, rect.bottom);
}

bool Near(int a, int b)
{
    return std::abs(a - b) < kRegionSameDistance;
}

} // namespace

void CLocRegionList::AddRegion(int stave, const LRect& rect)
{
    auto item = std::make_unique<CLocItem>();
    item->m_nStave = stave;
    item->m_rc = rect;
    Append(std::move(item));
}

void CLocRegionList::AddKnownRegion(int value, const LRect& rect)
{
    for (int i = 0; i < GetCount(); ++i) {
        const LRect& known = GetItem(i).m_rc;
        // Stored edges are already grown, so a region given with right 100 is held as 103 and
        // matches a new right from 99 to 107.
        if (Near(known.left, rect.left) && Near(known.top, rect.top) && Near(known.right, rect.right) &&
            Near(known.bottom, rect.bottom))
            return;
    }
    AddRegion(value, LRect{rect.left, rect.top, rect.right + kRegionGrowth, rect.bottom + kRegionGrowth});
}

void CLocCodeList::AddItem(int stave, const LRect& rect, int code)
{
    auto item = std::make_unique<CLocCodeItem>();
    item->m_nStave = stave;
    item->m_rc = rect;
    item->m_nCode = code;
    Append(std::move(item));
}

void CLocClefList::MarkOnMask(CLocPageMask& mask) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CLocCodeItem& clef = Get(i);
        LRect rect = clef.m_rc;
        // The signed byte makes any code with bit 7 set negative, which keeps clef changes at
        // their own size. For other codes of the grown kind, a height of 60 adds 10 above and
        // below, on a copy only.
        const auto codeByte = static_cast<std::int8_t>(clef.m_nCode & 0xFF);
        if (codeByte >= 0 && (codeByte & 0xF) == kClefGrownKind) {
            const int growth = (rect.bottom - rect.top) / kClefMarkGrowthDivisor;
            rect.top -= growth;
            rect.bottom += growth;
        }
        mask.MarkRect(rect);
    }
}

CLocCodeItem* CLocRestList::FindOfKind5(const LRect& rect) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CLocCodeItem& rest = Get(i);
        const LRect& r = rest.m_rc;
        // Inclusive comparisons let rectangles that merely share an edge match, such as a right of
        // 20 against a left of 20.
        if ((rest.m_nCode & 0xF) == kRestKind5 && r.left <= rect.right && rect.left <= r.right &&
            r.top <= rect.bottom && rect.top <= r.bottom)
            return &rest;
    }
    return nullptr;
}

void CLocKeySignatureList::Add(int stave, int flats, int count, const LRect* rects)
{
    auto item = std::make_unique<CLocKeySignatureItem>();
    item->m_nStave = stave;
    item->m_bFlats = flats;
    // Read whatever the count, so the caller must pass at least one rectangle.
    item->m_rc = rects[0];
    for (int k = 0; k < std::min(count, kKeyAccidentalRects); ++k) {
        item->m_rcAcc[item->m_nCount++] = rects[k];
        if (k == 0)
            item->m_rc = rects[k];
        else
            Unite(item->m_rc, rects[k]);
    }
    Append(std::move(item));
}

void CLocKeySignatureList::MarkOnMask(CLocPageMask& mask) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CLocKeySignatureItem& key = Get(i);
        for (int k = 0; k < key.m_nCount; ++k)
            mask.MarkRect(key.m_rcAcc[k]);
    }
}

void CLocTimeSignatureList::Add(int start, int stave, const LRect& rect, int value1, int value2)
{
    if (start != 0) {
        // Closed before the repeat test, so that when a repeated signature is refused, its
        // continuing rectangles find nothing open and are dropped too.
        m_nOpen = -1;
        if (inForce(stave, value1, value2))
            return;
        auto item = std::make_unique<CLocTimeSignatureItem>();
        item->m_nStave = stave;
        item->m_rc = rect;
        item->m_nValue1 = value1;
        item->m_nValue2 = value2;
        item->m_rcDigits[0] = rect;
        item->m_nRects = 1;
        Append(std::move(item));
        m_nOpen = GetCount() - 1;
        return;
    }
    if (m_nOpen < 0)
        return;
    CLocTimeSignatureItem& open = Get(m_nOpen);
    if (open.m_nValue1 == value1 && open.m_nValue2 == value2 && open.m_nRects < kTimeSignatureRects) {
        open.m_rcDigits[static_cast<std::size_t>(open.m_nRects++)] = rect;
        Unite(open.m_rc, rect);
    }
}

bool CLocTimeSignatureList::inForce(int stave, int value1, int value2) const
{
    // Only the stave's latest item decides, so 4/4, 3/4, 4/4 keeps all three.
    for (int i = GetCount() - 1; i >= 0; --i) {
        const CLocTimeSignatureItem& time = Get(i);
        if (time.m_nStave == stave)
            return time.m_nValue1 == value1 && time.m_nValue2 == value2;
    }
    return false;
}

void CLocTimeSignatureList::RemoveAll()
{
    CLocItemList<CLocTimeSignatureItem>::RemoveAll();
    // A stale index would make the next continuing rectangle read an item that is gone.
    m_nOpen = -1;
}

void CLocTimeSignatureList::MarkOnMask(CLocPageMask& mask) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CLocTimeSignatureItem& time = Get(i);
        for (int k = 0; k < time.m_nRects; ++k)
            mask.MarkRect(time.m_rcDigits[k]);
    }
}

void CLocBarlineList::Add(int stave, const LRect& rect)
{
    int at = GetCount();
    // Walks back from the end, relying on the list being in order already. Equal items are passed
    // as well, which puts the new one before them.
    while (at > 0) {
        const CLocItem& before = GetItem(at - 1);
        if (before.m_nStave < stave || (before.m_nStave == stave && before.m_rc.left < rect.left))
            break;
        --at;
    }
    auto item = std::make_unique<CLocItem>();
    item->m_nStave = stave;
    item->m_rc = rect;
    InsertAt(at, std::move(item));
}
