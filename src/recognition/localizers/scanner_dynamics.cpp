// The dynamics recogniser as the scanner sees it. Until the dynamics pass
// keeps its marks in the localizer's lists, no candidate is a mark.

#include "recognition/localizers/scanner_partners.h"

CScannerDynamics::CScannerDynamics(const CRecognitionPage&, const PageStaffTable&, std::span<std::int16_t>,
                                   CLocalizer&)
{
}

CScannerDynamics::~CScannerDynamics() = default;

bool CScannerDynamics::Recognize(LRect&, int)
{
    return false;
}
