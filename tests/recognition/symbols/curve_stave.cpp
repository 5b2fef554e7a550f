/*
 * Sets up a score for curve and line tests whose stave copies the geometry of one staff of an
 * engraved page and holds chords made from that page's true note heads. The constructor builds the
 * score tree, lays the stave over the staff, then writes the chords, in that order because stem
 * length comes from the staff height measured in between. The record queries walk the object
 * stream through cursor 0 of the shared context, while the curve queries read the page's truth,
 * filtered by the staff given at construction.
 */
#include "curve_stave.h"

#include "editops/selection_marks.h"
#include "recognition/symbols/tie_slur_attachment.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

CurveStave::CurveStave(const char* name, int s, double lastHeadX) : m_page(name), m_nStaff(s)
{
    EXPECT_TRUE(m_doc.CreateScore());
    m_pContext = m_doc.GetScore()->GetContext();
    m_pContext->m_Format = TestPageFormat();
    ScoreHeader* header = m_doc.GetHeader();
    ResetCursor(m_pContext, 0);
    // Each depth is appended under the one before, so the order runs from the outside in; depth 3
    // is the stave, the same depth AddStave appends later.
    for (int depth = 0; depth < 4; ++depth)
        EXPECT_EQ(AppendNode(header, m_pContext, depth), 1);
    SystemStaffTable& master = m_pContext->m_aCursors[0].m_pScorePart->m_Master;
    // Slots count from 1 while entries count from 0: entry 0 gets slot 1 here, and AddStave gives
    // entry 1 slot 2.
    master.m_nDefined = 1;
    master.m_nCount = 1;
    master.m_aEntries[0].m_bStaveSlot = 1;
    m_nHeight = layOver(s);
    writeChords(lastHeadX);
}

int CurveStave::layOver(int s)
{
    StaffBreakpoint lines{};
    const StaffRecord& staff = m_page.Staff(s);
    // The lines are read at the middle of the staff, so a tilted or bent staff gets one top and
    // one height for its whole width.
    lines.x = (staff.XStart + staff.XEnd) / 2;
    GetStaffLinesAt(lines, staff);
    const int height = lines.y[4] - lines.y[0];
    const auto edge = [](int v) { return static_cast<std::int16_t>(v); };
    GetStaveHeader(m_pContext, 0)->m_rcStaff = {edge(staff.XStart), edge(lines.y[0]), edge(staff.XEnd),
                                               edge(lines.y[4])};
    std::uint8_t* stream = GetObjectStream(m_pContext, 0);
    // Object boxes are relative to the stave's left end and top line, unlike m_rcStaff, which is
    // in page coordinates. The first object lies just left of the staff, and the last one fills
    // its final column: for a staff from 100 to 900 that is 799 to 800.
    reinterpret_cast<VovObject*>(stream)->m_rcBox = {-9, 0, -8, edge(height)};
    const int last = GetStaveHeader(m_pContext, 0)->m_nLastObject;
    reinterpret_cast<VovObject*>(stream + last)->m_rcBox = {edge(staff.XEnd - staff.XStart - 1), 0,
                                                             edge(staff.XEnd - staff.XStart), edge(height)};
    return height;
}

void CurveStave::AddStave(int s)
{
    EXPECT_EQ(AppendNode(m_doc.GetHeader(), m_pContext, 3), 1);
    SystemStaffTable& master = m_pContext->m_aCursors[0].m_pScorePart->m_Master;
    master.m_nCount = 2;
    master.m_aEntries[1].m_bStaveSlot = 2;
    // layOver takes no stave argument and works through cursor 0, so it has to follow the append.
    // Its result is dropped: m_nHeight and m_nStaff go on describing the first stave.
    layOver(s);
}

std::vector<std::uint8_t*> CurveStave::Records(const char* tag)
{
    std::vector<std::uint8_t*> found;
    for (std::uint8_t* record = FirstObject(m_pContext, 0); record != nullptr;
         record = NextObject(m_pContext, 0))
        if (HasTag(record, tag))
            found.push_back(record);
    return found;
}

bool CurveStave::AnySelected()
{
    for (std::uint8_t* record = FirstObject(m_pContext, 0); record != nullptr;
         record = NextObject(m_pContext, 0))
        if ((RecordHeaderOf(record).m_bFlags & kObjSelected) != 0)
            return true;
    return false;
}

std::vector<TruthSymbol> CurveStave::Curves(const char* name)
{
    std::vector<TruthSymbol> curves;
    for (const TruthSymbol& curve : TruthSymbols(Truth(), name))
        if (curve.staff == m_nStaff)
            curves.push_back(curve);
    return curves;
}

SRect CurveStave::Ends(const SRect& box, int& bend)
{
    const int middle = (box.top + box.bottom) / 2;
    double nearest = 1e9;
    // With no head on the staff the middle is compared with itself, which counts as not below:
    // kBendOne, with the ends at the box's bottom.
    int headY = middle;
    for (const TruthSymbol& head : TruthSymbols(Truth(), "NoteHead")) {
        const double dx = std::abs((head.left + head.right) / 2 - box.left);
        if (head.staff == m_nStaff && dx < nearest) {
            nearest = dx;
            headY = static_cast<int>((head.top + head.bottom) / 2);
        }
    }
    // Rows grow downwards. A box from 100 to 120 has its middle at 110: with the nearest head at
    // 90 the curve is below and ends at row 100, with the head at 130 it ends at row 120.
    const bool below = middle > headY;
    bend = below ? kBendTwo : kBendOne;
    const std::int16_t y = below ? box.top : box.bottom;
    return {box.left, y, box.right, y};
}

void CurveStave::writeChords(double lastHeadX)
{
    std::vector<TruthSymbol> heads;
    for (const TruthSymbol& head : TruthSymbols(Truth(), "NoteHead"))
        if (head.staff == m_nStaff && head.left <= lastHeadX)
            heads.push_back(head);
    // The grouping below only looks at consecutive heads, so those of one chord must be neighbours
    // in the list.
    std::sort(heads.begin(), heads.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
    std::unique_ptr<CLocStave> stave = m_page.MakeStave(m_nStaff);
    for (std::size_t k = 0; k < heads.size();) {
        CLocStem stem;
        stem.Reset();
        stem.m_bFilled = 1;
        int top = 1 << 20;
        int bottom = 0;
        const SRect first = heads[k].Rounded();
        // A head joins while its left edge is less than half the first head's width away: after a
        // first head from 100 to 120, one at 109 joins and one at 110 starts the next chord.
        for (; k < heads.size() && heads[k].Rounded().left - first.left < (first.right - first.left) / 2; ++k) {
            const SRect box = heads[k].Rounded();
            int h = 0;
            const int code = GetStaffPositionCode((box.left + box.right) / 2, (box.top + box.bottom) / 2, h,
                                                  m_page.Page(), m_nStaff);
            CLocNote& note = stem.m_Note[stem.m_nNotes++];
            note.InitFromRect(code, LRect{box.left, box.top, box.right, box.bottom});
            note.m_bLeft = 1;
            note.m_bFilled = 1;
            top = std::min<int>(top, box.top);
            bottom = std::max<int>(bottom, box.bottom);
        }
        // The stem straddles the first head's right edge and rises three quarters of the staff
        // height above the highest head: with height 48 and top 200 it starts at 164.
        stem.m_rcStem = LRect{first.right - 1, top - m_nHeight * 3 / 4, first.right + 1, bottom};
        // Heads were added by left edge, which says nothing of their order in height.
        stem.OrderNoteHeads();
        stem.RecalcHeadRects();
        EXPECT_GE(stem.StoreChordToVov(m_pContext, 0, stave->m_Params, 0, 0, 0, 1, nullptr), 0);
    }
}
