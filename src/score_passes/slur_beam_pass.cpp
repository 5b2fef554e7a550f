/*
 * Keeps the last two slurs and the last two beams of a stave and, whenever one of either kind is
 * met, tests the kept slurs against the kept beams, so it does not matter which record comes
 * first. A lift changes coordinates only, so the kept offsets stay good.
 */
#include "score_passes/slur_beam_pass.h"

#include "layout/record_locators.h"
#include "store/records/record_view.h"
#include "vovdoc/score_object.h"

#include <algorithm>

void CSlurBeamPass::keep(std::array<Kept, 2>& kept, int offset, const SRect& box)
{
    kept[0] = kept[1];
    kept[1] = {offset, box};
}

void CSlurBeamPass::clear(int slur, const SRect& beam)
{
    if (SlurSide(m_Score, m_nCursor, slur) != kCurveAbove)
        return;
    CurveRecord& curve = CurveView(At(slur));
    int v = 0;
    // Only points above or below the beam's width count, and the deepest decides. With the beam's
    // top at 10 and points at 14 and 8, v is -4 and the whole curve rises by 4; points already
    // above the top leave v at 0.
    for (const CurvePoint& point : curve.m_aPoints)
        if (point.x >= beam.left && point.x <= beam.right)
            v = std::min(v, beam.top - point.y);
    if (v == 0)
        return;
    OffsetSRect(curve.m_Header.m_rcBox, 0, v);
    for (CurvePoint& point : curve.m_aPoints)
        point.y = static_cast<std::int16_t>(point.y + v);
    // The slur's end record has its own copy of the points and box, found by the shared id, and
    // must follow.
    for (int at = m_Scan.FindNext(slur, "slu-"); at >= 0; at = m_Scan.FindNext(at, "slu-")) {
        CurveRecord& end = CurveView(At(at));
        if (end.m_wId != curve.m_wId)
            continue;
        for (CurvePoint& point : end.m_aPoints)
            point.y = static_cast<std::int16_t>(point.y + v);
        end.m_Header.m_rcBox = curve.m_Header.m_rcBox;
        break;
    }
}

int CSlurBeamPass::Process()
{
    m_aSlurs = {};
    m_aBeams = {};
    for (int at = m_Scan.FindNext(0, nullptr); at >= 0; at = m_Scan.FindNext(at, nullptr)) {
        const std::uint8_t* record = At(at);
        if (HasTag(record, "slur"))
            keep(m_aSlurs, at, RecordView<VovObject>(record).m_rcBox);
        else if (HasTag(record, "beam"))
            keep(m_aBeams, at, RecordView<VovObject>(record).m_rcBox);
        else
            continue;
        for (Kept& slur : m_aSlurs)
            for (const Kept& beam : m_aBeams)
                if (slur.nOffset >= 0 && beam.nOffset >= 0 && BoxesMeet(slur.box, beam.box)) {
                    clear(slur.nOffset, beam.box);
                    // The next beam has to be tested against the lifted box.
                    slur.box = CurveView(At(slur.nOffset)).m_Header.m_rcBox;
                }
    }
    return 1;
}
