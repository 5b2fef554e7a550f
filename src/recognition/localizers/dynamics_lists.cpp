#include "recognition/localizers/dynamics_lists.h"

#include "recognition/localizers/dynamics_checks.h"
#include "recognition/pages/page/recognition_page.h"

#include <cmath>

namespace {

using Prototype = std::array<std::int32_t, 6>;

struct DynamicsClassRow {
    DynamicsClass cls;
    int radius; // feature units
    // The prototypes, the first the class's own; all 0: none.
    std::array<Prototype, 3> prototypes;
};

// The prototypes of the recognised classes (features times 1000) and the
// radius each accepts around them.
constexpr std::array<DynamicsClassRow, kRecognisedDynamics> kClassRows = {{
    {DynamicsClass::Pianissimo, 60, {{{290, 163, 21, 8, 0, 1}}}},
    {DynamicsClass::Piano, 60, {{{265, 136, 66, 21, 0, 7}}}},
    {DynamicsClass::Mezzopiano, 50, {{{287, 178, 59, 12, 0, 1}}}},
    {DynamicsClass::Fortepiano, 55, {{{257, 85, 64, 27, 1, 7}}}},
    {DynamicsClass::Mezzoforte, 62, {{{253, 137, 88, 28, 1, 6}}}},
    {DynamicsClass::Forte, 50, {{{297, 259, 23, 24, 0, 12}}}},
    {DynamicsClass::Fortissimo, 25, {{{265, 156, 11, 12, 0, 4}, {250, 164, 11, 10, 0, 0}}}},
    {DynamicsClass::Sforzato, 60, {{{262, 170, 59, 17, 0, 6}}}},
    // sfz also as LilyPond prints it, measured at 16, 20 and 25 points and
    // on a 300 dpi scan: the whole mark, and the mark as the page's
    // candidates offer it, without the bowl of its s; the first prototype
    // lies 68 to 73 from them, beyond the radius.
    {DynamicsClass::Sforzando, 20, {{{285, 158, 34, 11, 0, 2}, {250, 97, 38, 12, 0, 3}, {270, 95, 59, 18, 0, 5}}}},
}};

// The thirteen lists: the palette tool id of each mark and its class, in
// the dynamics kind table's order without the hairpin words.
struct DynamicsListRow {
    int symbolId;
    DynamicsClass cls;
    int kind; // the "dyns" mark kind
};
constexpr std::array<DynamicsListRow, kDynamicsLists> kListRows = {{
    {16554, DynamicsClass::None, 13},       {16508, DynamicsClass::None, 3},
    {16509, DynamicsClass::Pianissimo, 4},  {16510, DynamicsClass::Piano, 5},
    {16511, DynamicsClass::Mezzopiano, 6},  {16558, DynamicsClass::Fortepiano, 15},
    {16512, DynamicsClass::Mezzoforte, 7},  {16513, DynamicsClass::Forte, 8},
    {16514, DynamicsClass::Fortissimo, 9},  {16515, DynamicsClass::None, 10},
    {16555, DynamicsClass::None, 14},       {16516, DynamicsClass::Sforzato, 11},
    {16517, DynamicsClass::Sforzando, 12},
}};

} // namespace

CLocDynamicsList::CLocDynamicsList(int symbolId, DynamicsClass cls)
    : m_nSymbolId(static_cast<std::int16_t>(symbolId)), m_Class(cls)
{
    for (const DynamicsClassRow& row : kClassRows) {
        if (row.cls != cls)
            continue;
        m_nRadius = row.radius;
        for (const Prototype& p : row.prototypes)
            if (p != Prototype{})
                m_Prototypes.push_back(p);
    }
}

int CLocDynamicsList::Kind() const
{
    for (const DynamicsListRow& row : kListRows)
        if (row.symbolId == m_nSymbolId)
            return row.kind;
    return 0;
}

int CLocDynamicsList::Distance(const ShapeFeatures& features) const
{
    int best = -1;
    for (const auto& p : m_Prototypes) {
        std::int32_t sum = 0;
        for (std::size_t k = 0; k < p.size(); ++k) {
            const std::int32_t d = features.f[k] - p[k];
            sum += d * d;
        }
        const int distance = static_cast<int>(std::sqrt(static_cast<double>(sum)));
        if (best < 0 || distance < best)
            best = distance;
    }
    return best;
}

int CLocDynamicsList::Localize(const LRect& rect, int staff, const ShapeFeatures& features) const
{
    if (m_Prototypes.empty() || m_pPage == nullptr)
        return -1;
    if (!FitsSize(rect, staff, features))
        return -1;
    const int distance = Distance(features);
    if (distance > m_nRadius)
        return -1;
    if (!PassesChecks(rect, staff))
        return -1;
    return distance;
}

CLocDynamicsLists::CLocDynamicsLists()
{
    for (std::size_t i = 0; i < kListRows.size(); ++i)
        m_Lists[i] = std::make_unique<CLocDynamicsList>(kListRows[i].symbolId, kListRows[i].cls);
}

CLocDynamicsList& CLocDynamicsLists::Of(DynamicsClass cls)
{
    for (auto& list : m_Lists)
        if (list->Class() == cls)
            return *list;
    return *m_Lists[0];
}

void CLocDynamicsLists::RemoveAll()
{
    for (auto& list : m_Lists)
        list->RemoveAll();
}
