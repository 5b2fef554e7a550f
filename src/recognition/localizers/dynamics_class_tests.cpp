// The size limits and letter checks of each dynamics class, applied to the
// trimmed candidate before and after the distance to its prototype.
#include "recognition/localizers/dynamics_checks.h"
#include "recognition/localizers/dynamics_ink.h"
#include "recognition/localizers/dynamics_lists.h"

namespace
{

// Size limits in line spacings (w width, h height of the trimmed mark).
constexpr double kPpMinWidth = 2.4;
constexpr double kPpMinHeight = 1.4;
constexpr double kPMinWidth = 1.0;
constexpr double kPMaxWidth = 2.8; // exclusive
constexpr double kPMinHeight = 1.4;
constexpr double kMpMinWidth = 2.6;
constexpr double kMpMaxWidth = 3.8;
constexpr double kMpMinHeight = 1.5;
constexpr double kTwoLetterMinSize = 2.0; // fp, mf, sf: width and height
constexpr double kFMinWidth = 1.0;
constexpr double kFMinHeight = 2.0;
constexpr double kFMaxHeight = 4.0;
constexpr double kFWidthPerHeight = 1.5; // f: w below 1.5 h
constexpr double kFfMinWidth = 2.0;
constexpr double kFfMinHeight = 2.1;
constexpr double kFfWidthPerHeight = 1.5; // ff: w at most 1.5 h
// sfz: 2.8 wide and high in the original marks; LilyPond's is 2.7 to 3.2
// wide and 2.5 to 2.6 high, so the limits take 2.5 and 2.3. A pedal mark
// "Ped." of 2.25 is lower, and at 4 wider than any sfz (at most 3.6).
constexpr double kSfzMinWidth = 2.5;
constexpr double kSfzMaxWidth = 3.6;
constexpr double kSfzMinHeight = 2.3;

} // namespace

bool CLocDynamicsList::FitsSize(const LRect& t, int staff, const ShapeFeatures& features) const
{
    const StaffRecord* record = dynamics_ink::StaffOf(*m_pPage, staff);
    if (record == nullptr)
        return false;
    const double s = record->LineSpacing;
    const double w = t.Width();
    const double h = t.Height();
    switch (m_Class) {
    case DynamicsClass::Pianissimo:
        return w >= kPpMinWidth * s && h >= kPpMinHeight * s;
    case DynamicsClass::Piano:
        return w >= kPMinWidth * s && w < kPMaxWidth * s && h >= kPMinHeight * s && features.f[5] != 0;
    case DynamicsClass::Mezzopiano:
        return w >= kMpMinWidth * s && w <= kMpMaxWidth * s && h >= kMpMinHeight * s;
    case DynamicsClass::Fortepiano:
    case DynamicsClass::Mezzoforte:
    case DynamicsClass::Sforzato:
        return w >= kTwoLetterMinSize * s && h >= kTwoLetterMinSize * s;
    case DynamicsClass::Forte:
        return w >= kFMinWidth * s && h >= kFMinHeight * s && h <= kFMaxHeight * s && kFWidthPerHeight * h > w;
    case DynamicsClass::Fortissimo:
        return w >= kFfMinWidth * s && h >= kFfMinHeight * s && kFfWidthPerHeight * h >= w &&
               DynamicsFortissimoInk(*m_pPage, t, features.area);
    case DynamicsClass::Sforzando:
        return w >= kSfzMinWidth * s && w <= kSfzMaxWidth * s && h >= kSfzMinHeight * s;
    case DynamicsClass::None:
        return false;
    }
    return false;
}

bool CLocDynamicsList::PassesChecks(const LRect& t, int staff) const
{
    const StaffRecord* record = dynamics_ink::StaffOf(*m_pPage, staff);
    if (record == nullptr)
        return false;
    const double s = record->LineSpacing;
    switch (m_Class) {
    case DynamicsClass::Pianissimo:
        return DynamicsRightHalfPCheck(*m_pPage, t, s) && DynamicsFirstPCheck(*m_pPage, t, s);
    case DynamicsClass::Piano:
        return DynamicsPCheck(*m_pPage, t, s);
    case DynamicsClass::Mezzopiano:
        return DynamicsMCheck(*m_pPage, t, s) && DynamicsRightHalfPCheck(*m_pPage, t, s);
    case DynamicsClass::Fortepiano:
        return DynamicsFortepianoSplit(*m_pPage, t, s);
    case DynamicsClass::Mezzoforte:
        return DynamicsMCheck(*m_pPage, t, s) && DynamicsFCheck(*m_pPage, t, s);
    case DynamicsClass::Forte:
        return DynamicsForteInk(*m_pPage, t, s);
    case DynamicsClass::Fortissimo:
    case DynamicsClass::Sforzando:
        return true;
    case DynamicsClass::Sforzato:
        return DynamicsSforzatoShape(*m_pPage, t, s);
    case DynamicsClass::None:
        return false;
    }
    return false;
}
