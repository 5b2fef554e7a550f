/*
 * Keeps a work list inside the caller's block, with its end index and batch start stored in the
 * block's own first values. Clear must set these before the first Append, which writes at the end
 * index and then advances it.
 */
#include "recognition/pages/key_signatures/sign_records.h"

#include <algorithm>

void RectList::Clear()
{
    SetEnd(kRectListHeader);
    SetBatchStart(kRectListHeader);
}

bool RectList::HasRoom() const
{
    const int end = End();
    return end >= kRectListHeader && end + kRectListItem <= static_cast<int>(m_Block.size());
}

bool RectList::Append(int a, int b, int c, int d)
{
    if (!HasRoom())
        return false;
    std::int16_t* item = At(End());
    item[0] = static_cast<std::int16_t>(a);
    item[1] = static_cast<std::int16_t>(b);
    item[2] = static_cast<std::int16_t>(c);
    item[3] = static_cast<std::int16_t>(d);
    SetEnd(End() + kRectListItem);
    return true;
}

SRect RectList::RectAt(int index) const
{
    const std::int16_t* item = At(index);
    return SRect{item[0], item[1], item[2], item[3]};
}

SRect RectList::CandidateBoxAt(int index) const
{
    const std::int16_t* item = At(index);
    // Height 7 around middle y 20 gives top 17 and bottom 24; adding the full height to top keeps
    // odd heights exact.
    const int top = item[3] - item[2] / 2;
    SRect box{};
    SetSRect(box, item[0], top, item[0] + item[1], top + item[2]);
    return box;
}

int RectList::SafeEnd() const
{
    const int size = static_cast<int>(m_Block.size());
    // Rounds down to whole items: a block of 1,023 values gives 1,020.
    const int lastWhole =
        kRectListHeader + (size - kRectListHeader) / kRectListItem * kRectListItem;
    return std::clamp(End(), kRectListHeader, std::max(lastWhole, kRectListHeader));
}
