/*
 * Settles what a candidate rectangle holds by comparing the distances that the class lists report
 * for it. Recognize turns away rectangles already covered, trims the rest to their ink, notes them
 * as examined, measures them once and hands the same features to slot after slot; the nearest list
 * stores the result. The lists are shared through the localizer, so the constructor rebinds them
 * and the destructor puts the old bindings back, which lets RetryWider run a second recogniser
 * inside the first.
 */
#include "recognition/localizers/dynamics_recognizer.h"

#include "images/recognition_options.h"
#include "recognition/localizers/localizer.h"

#include <algorithm>

namespace
{

// The slot of the Piano class, after which a lone p is retried wider.
constexpr int kPianoSlot = 1;
// The classes a p that ends a wider mark is retried on.
constexpr std::array<DynamicsClass, 3> kWiderClasses = {DynamicsClass::Pianissimo, DynamicsClass::Mezzopiano,
                                                        DynamicsClass::Fortepiano};

} // namespace

int NearestSlot(std::span<const int> distances, int limit)
{
    int best = -1;
    for (std::size_t slot = 0; slot < distances.size(); ++slot) {
        // Strictly nearer: of equal distances the earlier slot stays.
        if (distances[slot] >= 0 && distances[slot] < limit) {
            best = static_cast<int>(slot);
            // The limit shrinks to the best distance so far: with 90, 50, 50, 30 and limit 80,
            // slot 0 is passed over, 1 is taken and kept against 2, and 3 wins.
            limit = distances[slot];
        }
    }
    return best;
}

std::array<CLocRecognizerList*, kDynamicsSlots> DynamicsSlots(CLocalizer& localizer)
{
    std::array<CLocRecognizerList*, kDynamicsSlots> slots{};
    // The order fixes the slot numbers: Piano must stay at index 1 to match kPianoSlot, and the
    // earlier class wins a tie.
    constexpr std::array<DynamicsClass, kRecognisedDynamics> kOrder = {
        DynamicsClass::Pianissimo, DynamicsClass::Piano,      DynamicsClass::Mezzopiano,
        DynamicsClass::Fortepiano, DynamicsClass::Mezzoforte, DynamicsClass::Forte,
        DynamicsClass::Fortissimo, DynamicsClass::Sforzato,   DynamicsClass::Sforzando};
    for (std::size_t i = 0; i < kOrder.size(); ++i)
        slots[i] = &localizer.Dynamics().Of(kOrder[i]);
    slots[kRecognisedDynamics] = &localizer.PedalWide();
    slots[kRecognisedDynamics + 1] = &localizer.PedalCompact();
    return slots;
}

CDynamicsRecognizer::CDynamicsRecognizer(CLocalizer& localizer, const CRecognitionPage& page,
                                         std::span<std::int16_t> profile)
    : m_localizer(localizer), m_page(page), m_Profile(profile), m_Slots(DynamicsSlots(localizer)),
      m_Examined(page.Width(), page.Height())
{
    for (std::size_t slot = 0; slot < m_Slots.size(); ++slot) {
        m_aPreviousBindings[slot] = m_Slots[slot]->Bound();
        m_Slots[slot]->Bind({&page, profile});
    }
}

CDynamicsRecognizer::~CDynamicsRecognizer()
{
    RemoveAll();
    for (std::size_t slot = 0; slot < m_Slots.size(); ++slot)
        m_Slots[slot]->Bind(m_aPreviousBindings[slot]);
}

bool CDynamicsRecognizer::InsideExamined(const LRect& rect, int staff) const
{
    return m_Examined.HoldsInside(rect, staff);
}

bool CDynamicsRecognizer::OverlapsAccepted(const LRect& rect) const
{
    for (const CLocRecognizerList* list : m_Slots)
        if (list->FindOverlapping(rect))
            return true;
    return false;
}

bool CDynamicsRecognizer::SlotTried(int slot) const
{
    return slot < kRecognisedDynamics || (m_localizer.Settings().m_wFlags & kRecPedals) != 0;
}

bool CDynamicsRecognizer::Recognize(const LRect& rect, int staff)
{
    if (InsideExamined(rect, staff) || OverlapsAccepted(rect))
        return false;
    LRect t = rect;
    const bool trimmed = Trim(t, staff);
    auto examined = std::make_unique<CLocItem>();
    examined->m_nStave = staff;
    examined->m_rc = t;
    if (!trimmed) {
        // A failed trim is recorded too, so later candidates of this stave inside it are refused
        // without another trim.
        m_Examined.Add(t, staff);
        Append(std::move(examined));
        return false;
    }
    // Trimming can grow the rectangle into an accepted mark, so the overlap is tested again.
    if (OverlapsAccepted(t))
        return false;
    m_Examined.Add(t, staff);
    Append(std::move(examined));
    ComputeFeatures(t);

    std::array<int, kDynamicsSlots> distances;
    // Pedal slots that SlotTried skips keep -1 and so cannot win.
    distances.fill(-1);
    for (int slot = 0; slot < kDynamicsSlots; ++slot) {
        if (!SlotTried(slot))
            continue;
        distances[static_cast<std::size_t>(slot)] = m_Slots[static_cast<std::size_t>(slot)]->Localize(t, staff, m_Features);
        // With distances 90 and 40 and limit 80, Piano leads and the wider try runs; if that finds
        // nothing, the loop goes on and Piano still competes with the later slots.
        if (slot == kPianoSlot &&
            NearestSlot(std::span<const int>(distances).first(kPianoSlot + 1), m_nLimit) == kPianoSlot &&
            RetryWider(t, staff))
            return true;
    }
    const int best = NearestSlot(distances, m_nLimit);
    if (best < 0)
        return false;
    m_Slots[static_cast<std::size_t>(best)]->AddResult(staff, t);
    return true;
}

bool CDynamicsRecognizer::RetryWider(const LRect& t, int staff)
{
    LRect q{t.left - (t.right - t.left), t.top, t.right, t.bottom};
    if (q.left < 0)
        q.left = 0;
    // A recogniser of its own leaves the outer m_Features intact for the slots still to be tried.
    CDynamicsRecognizer wider(m_localizer, m_page, m_Profile);
    wider.Trim(q, staff);
    wider.ComputeFeatures(q);
    CLocDynamicsList* best = nullptr;
    int limit = kDynamicsAcceptLimit;
    for (DynamicsClass cls : kWiderClasses) {
        CLocDynamicsList& list = m_localizer.Dynamics().Of(cls);
        const int d = list.Localize(q, staff, wider.Features());
        if (d >= 0 && d < limit) {
            best = &list;
            limit = d;
        }
    }
    if (best == nullptr)
        return false;
    best->AddResult(staff, q);
    return true;
}
