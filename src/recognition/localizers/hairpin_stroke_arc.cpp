// A hairpin's stroke is no slur: the run at the lowest row of a flat
// hairpin's lower stroke, under the hairpin's box, is tried again as a
// curve, and its ends, traced along the stroke, make a flat cup there.

#include "recognition/localizers/line_symbols.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Both ends lie within T of one stroke of a stored hairpin (factor of T).
constexpr int kOnStrokeThicknesses = 1;

} // namespace

bool CLineSymbolSet::LiesAlongHairpin(const CLineSymbol& c) const
{
    const int reach = kOnStrokeThicknesses * Units().T;
    auto onLine = [&](const CLineSymbol& h, const LineSegment& line, bool upper) {
        const int left = std::min(line.a.x, line.b.x);
        const int right = std::max(line.a.x, line.b.x);
        for (const LinePoint& end : {c.m_left, c.m_right}) {
            if (end.x < left || end.x > right)
                return false;
            const int y = upper ? h.UpperLineAt(end.x) : h.LowerLineAt(end.x);
            if (std::abs(end.y - y) > reach)
                return false;
        }
        return true;
    };
    for (const auto& h : m_Curves)
        if (h->IsHairpin() && (onLine(*h, h->m_lineA, true) || onLine(*h, h->m_lineB, false)))
            return true;
    return false;
}
