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
    return FindTouching(rect) != nullptr;
}
