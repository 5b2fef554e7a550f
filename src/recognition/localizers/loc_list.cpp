/*
 * Orders candidates and passes them one by one to the virtual ProcessItem, which a derived list
 * overrides to write its own kind. Sort works only through GetCount, Compare and Swap, so
 * overriding Compare is enough to change the order.
 */
#include "recognition/localizers/loc_list.h"

#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/page_mask.h"
#include "recognition/symbols/stave_selection.h"

#include <utility>

int CLocList::Compare(int i, int j) const
{
    const CLocItem& a = GetItem(i);
    const CLocItem& b = GetItem(j);
    if (a.m_nStave < b.m_nStave)
        return -1;
    if (a.m_nStave == b.m_nStave)
        return a.m_rc.left > b.m_rc.left ? -1 : 0;
    return 1;
}

void CLocList::Swap(int i, int j)
{
    // Only the owning pointers change places, so references to the items stay valid.
    std::swap(m_Items.at(static_cast<std::size_t>(i)), m_Items.at(static_cast<std::size_t>(j)));
}

int CLocList::ProcessItem(int /*i*/, ScoreContext* /*context*/, int /*cursor*/, IScoreHost* /*score*/)
{
    return 0;
}

void CLocList::Sort()
{
    const int count = GetCount();
    for (int p = 0; p + 1 < count; ++p) {
        // Left edges 10, 40, 25 in one stave become 40, 10, 25 and then 40, 25, 10.
        int m = p;
        for (int q = p + 1; q < count; ++q)
            if (Compare(q, m) < 0)
                m = q;
        if (m != p)
            Swap(m, p);
    }
}

void CLocList::WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score)
{
    // Sorting first brings a stave's items together, so the selection below changes only when the
    // stave does.
    Sort();
    for (int i = 0; i < GetCount(); ++i) {
        if (i == 0 || GetItem(i).m_nStave != GetItem(i - 1).m_nStave)
            SelectStaveByPageIndex(context, cursor, GetItem(i).m_nStave);
        ProcessItem(i, context, cursor, score);
    }
}

void CLocList::MarkOnMask(CLocPageMask& mask) const
{
    for (const auto& item : m_Items)
        mask.MarkRect(item->m_rc);
}

CLocItem& CLocList::GetItem(int i) const
{
    if (i < 0 || i >= GetCount())
        throw CLocExc_BadNum(i);
    return *m_Items[static_cast<std::size_t>(i)];
}

CLocItem* CLocList::FindTouching(const LRect& rect, int raiseDivisor) const
{
    for (const auto& item : m_Items) {
        LRect r = item->m_rc;
        // Works on the copy: with divisor 4, a box from row 100 to 140 is tested from row 90.
        if (raiseDivisor > 0)
            r.top -= (r.bottom - r.top) / raiseDivisor;
        if (r.left <= rect.right && rect.left <= r.right && r.top <= rect.bottom && rect.top <= r.bottom)
            return item.get();
    }
    return nullptr;
}
