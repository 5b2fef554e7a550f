// The slurs a chord pass lays out again.

#include "notation_tools/slur_list.h"

#include "layout/slur_layout.h"
#include "layout/stave_records.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"

#include <algorithm>

namespace
{

constexpr int kBelow = 1;
constexpr int kAbove = -1;

} // namespace

int SlurSideOfCurve(const std::uint8_t* slurRecord)
{
    const CurveRecord& curve = CurveView(slurRecord);
    const CurvePoint& p0 = curve.m_aPoints[0];
    const CurvePoint& p1 = curve.m_aPoints[1];
    const CurvePoint& p3 = curve.m_aPoints[3];
    // The sign of the cross product tells the bow: p0 (0,0), p1 (10,10) and p3 (40,0) give -400,
    // so below. A straight curve gives 0 and counts as above.
    const long cross = static_cast<long>(p1.x - p0.x) * (p3.y - p0.y) -
                       static_cast<long>(p1.y - p0.y) * (p3.x - p0.x);
    return cross < 0 ? kBelow : kAbove;
}

void CSlurList::Open(int offset, const std::uint8_t* record)
{
    // Slurs past the limit are dropped here, and their end records then match no entry.
    if (static_cast<int>(m_aEntries.size()) >= kTrackedSlurs)
        return;
    Entry entry{};
    entry.nId = CurveView(record).m_wId;
    entry.nStart = offset;
    entry.nSide = SlurSideOfCurve(record);
    entry.nTop = CurveView(record).m_Header.m_rcBox.top;
    m_aEntries.push_back(entry);
}

void CSlurList::Close(int offset, const std::uint8_t* record)
{
    const int id = CurveView(record).m_wId;
    for (Entry& entry : m_aEntries) {
        // Closed entries are passed over, so an id used again later closes the newer slur.
        if (entry.nEnd < 0 && entry.nId == id) {
            entry.nEnd = offset;
            return;
        }
    }
}

void CSlurList::Chord(const LRect& box, bool relaid)
{
    for (Entry& entry : m_aEntries) {
        if (entry.nEnd >= 0)
            continue;
        if (!entry.bHasBox) {
            entry.box = box;
            entry.bHasBox = true;
            // Decided once, on the first chord; later chords only widen the box.
            if (m_Rule == SlurSideRule::FromFirstChord)
                entry.nSide = entry.nTop < box.top ? kAbove : kBelow;
        } else {
            entry.box = {std::min(entry.box.left, box.left), std::min(entry.box.top, box.top),
                         std::max(entry.box.right, box.right),
                         std::max(entry.box.bottom, box.bottom)};
        }
        // One relaid chord is enough, and later chords can't clear the flag.
        entry.bRelaid = entry.bRelaid || relaid;
    }
}

int CSlurList::RelayoutFlagged(IScoreHost& score) const
{
    const int space = StaveMetrics(score, 0).m_nSpace;
    int laid = 0;
    for (const Entry& entry : m_aEntries) {
        // Flag and box are both set in Chord, so a flagged slur has a box.
        if (!entry.bRelaid || entry.nEnd < 0)
            continue;
        // Above a box whose top is 100, a space of 8 gives y = 92.
        const int y = entry.nSide == kBelow ? entry.box.bottom + space : entry.box.top - space;
        const SRect ends{static_cast<std::int16_t>(entry.box.left), static_cast<std::int16_t>(y),
                         static_cast<std::int16_t>(entry.box.right), static_cast<std::int16_t>(y)};
        // A failure ends the pass; slurs laid out before it stay so.
        if (LayoutSlur(score, entry.nStart, entry.nEnd, entry.nSide, &ends, nullptr) < 0)
            return -1;
        ++laid;
    }
    return laid;
}
