/*
 * Pairs tie starts with their ends by group id during a stave walk: Start stores offset and
 * anchor, and a later End looks them up and has the host lay the tie out.
 */
#include "editops/tie_relayout.h"

#include "editops/stave_remap.h"
#include "store/records/record_view.h"
#include "store/score_host.h"
#include "store/vov_object.h"

void CTieRelayout::Start(int offset, const std::uint8_t* record, int stem, int note)
{
    m_Starts.Add({GetObjectGroupId(record), offset, GetTieAnchor(m_pContext, 0, stem, note)});
}

bool CTieRelayout::End(int offset, const std::uint8_t* record, int stem, int note)
{
    const TieStart* start = m_Starts.Find(GetObjectGroupId(record));
    if (start == nullptr)
        return false;
    if (IScoreHost* host = FindScoreHostOfContext(m_pContext))
        host->LayoutTie(start->offset, offset, start->point,
                        GetTieAnchor(m_pContext, 0, stem, note),
                        CurveView(record).m_aPoints[3].y == CurveView(record).m_Header.m_rcBox.top);
    // Reached without a host too, so true then means only that the start was remembered.
    return true;
}
