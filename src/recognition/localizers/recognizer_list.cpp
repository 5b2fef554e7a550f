#include "recognition/localizers/recognizer_list.h"

int CLocRecognizerList::Localize(const LRect& /*rect*/, int /*staff*/, const ShapeFeatures& /*features*/) const
{
    return -1;
}

void CLocRecognizerList::Bind(const Binding& binding)
{
    m_pPage = binding.pPage;
    m_Profile = binding.profile;
}

void CLocRecognizerList::AddResult(int staff, const LRect& rect)
{
    auto item = std::make_unique<CLocItem>();
    item->m_nStave = staff;
    item->m_rc = rect;
    Append(std::move(item));
}

bool CLocRecognizerList::FindOverlapping(const LRect& rect) const
{
    // A mark's box ends one past its last column and row (as trimming
    // leaves it), so two boxes that only share a border hold no pixel in
    // common: a mark whose ink begins in the row under an accepted one's
    // (an mf's tail over a Ped.) is its neighbour, not a piece of it.
    for (int i = 0; i < GetCount(); ++i) {
        const LRect& r = GetItem(i).m_rc;
        if (r.left < rect.right && rect.left < r.right && r.top < rect.bottom && rect.top < r.bottom)
            return true;
    }
    return false;
}
