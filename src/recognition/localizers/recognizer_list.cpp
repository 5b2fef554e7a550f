#include "recognition/localizers/recognizer_list.h"

int CLocRecognizerList::Localize(const LRect& /*rect*/, int /*staff*/, const ShapeFeatures& /*features*/) const
{
    return -1;
}

void CLocRecognizerList::Bind(const CRecognitionPage* page, std::span<std::int16_t> profile)
{
    m_pPage = page;
    m_Profile = profile;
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
