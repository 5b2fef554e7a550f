#include "recognition/localizers/dynamics_recognizer.h"

#include "recognition/localizers/localizer.h"

void BindDynamicsLists(CLocalizer& localizer, const CRecognitionPage* page, std::span<std::int16_t> profile,
                       std::array<CLocRecognizerList*, kDynamicsSlots>& slots)
{
    constexpr std::array<DynamicsClass, kRecognisedDynamics> kOrder = {
        DynamicsClass::Pianissimo, DynamicsClass::Piano,      DynamicsClass::Mezzopiano,
        DynamicsClass::Fortepiano, DynamicsClass::Mezzoforte, DynamicsClass::Forte,
        DynamicsClass::Fortissimo, DynamicsClass::Sforzato,   DynamicsClass::Sforzando};
    for (std::size_t i = 0; i < kOrder.size(); ++i)
        slots[i] = &localizer.m_Dynamics.Of(kOrder[i]);
    slots[kRecognisedDynamics] = &localizer.m_PedalWide;
    slots[kRecognisedDynamics + 1] = &localizer.m_PedalCompact;
    for (CLocRecognizerList* list : slots)
        list->Bind(page, profile);
}

CDynamicsRecognizer::CDynamicsRecognizer(CLocalizer& localizer, const CRecognitionPage& page,
                                         std::span<std::int16_t> profile)
    : m_localizer(localizer), m_page(page), m_Profile(profile)
{
    BindDynamicsLists(localizer, &page, profile, m_Slots);
}

CDynamicsRecognizer::~CDynamicsRecognizer() = default;

bool CDynamicsRecognizer::Recognize(const LRect& rect, int staff)
{
    (void)rect;
    (void)staff;
    return false;
}
