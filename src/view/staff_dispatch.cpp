// The staff dispatcher: two passes over the row's records, each record
// handed to the drawing routine of its kind, then the lyrics.

#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "platform/text_font_sel.h"
#include "renderer_seams.h"
#include "score_renderer.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "view/record_frame.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <cstring>

namespace
{

// The window-text colour of the system.
constexpr COLORREF kWindowText = RGB(0, 0, 0);
constexpr std::uint8_t kTieDrawn = 0x01;

bool inTable(const KindTable& table, const std::uint8_t* record)
{
    char tag[5] = {};
    std::memcpy(tag, record, 4);
    return table.FindByTag(tag, -1) >= 0;
}

// The "Draw rectangles" line of a slur's end: dotted red down its anchor.
void drawSlurEndFrame(CDC& dc, const VovObject& object, const CStaffMetrics& m)
{
    if (!ObjectFramesShown())
        return;
    LRect rect;
    const int anchor = object.GetDrawRect(rect, &m);
    const CPen pen{PS_DOT, 0, RGB(255, 0, 0)};
    const CSelectObject<CPen> selected(dc, &pen);
    dc.MoveTo(rect.left + anchor, rect.top);
    dc.LineTo(rect.left + anchor, rect.bottom);
}

} // namespace

CScoreRenderer::CScoreRenderer(CScore& score) : m_Score(score) {}

IRendererSeams& CScoreRenderer::installedSeams()
{
    // The routines not yet installed: each draws nothing.
    static IRendererSeams none;
    return m_pSeams != nullptr ? *m_pSeams : none;
}

const std::uint8_t* CScoreRenderer::recordAt(int cursor, int offset) const
{
    ScoreContext* context = m_Score.HeldContext();
    if (context == nullptr || offset < 0)
        return nullptr;
    const StaveHeader* stave = ::GetStaveHeader(context, cursor);
    std::uint8_t* stream = GetObjectStream(context, cursor);
    if (stave == nullptr || stream == nullptr || offset > stave->m_nLastObject)
        return nullptr;
    return stream + offset;
}

const std::uint8_t* CScoreRenderer::openRecord(int cursor, CDC& dc, int offset,
                                               const CStaffMetrics& m, LRect& rect,
                                               COLORREF& colour)
{
    const std::uint8_t* record = recordAt(cursor, offset);
    if (record == nullptr)
        return nullptr;
    if (!OpenRecordFrame(dc, *reinterpret_cast<const VovObject*>(record), m, rect))
        return nullptr;
    colour = GetObjectColor(cursor, offset, &m);
    return record;
}

void CScoreRenderer::dispatch(int cursor, CDC& dc, int offset, CStaffMetrics& m,
                              int& deferredText)
{
    const std::uint8_t* record = recordAt(cursor, offset);
    if (record == nullptr)
        return;
    IRendererSeams& seams = installedSeams();
    if (inTable(LineSymbolTable, record)) {
        DrawLineSymbol(TagOfRecord(record), cursor, &dc, offset, &m);
        return;
    }
    if (inTable(MarkTable, record)) {
        DrawMark(TagOfRecord(record), cursor, &dc, offset, &m);
        return;
    }
    switch (TagOfRecord(record)) {
    case ObjTag("tie-"):
        if (RecordSizeOf(record) > 18 && (CurveView(record).m_bValue & kTieDrawn) != 0)
            seams.DrawSlurOrTie(cursor, dc, offset, m);
        break;
    case ObjTag("slu-"):
        drawSlurEndFrame(dc, *reinterpret_cast<const VovObject*>(record), m);
        break;
    case ObjTag("tieb"):
    case ObjTag("slur"):
        seams.DrawSlurOrTie(cursor, dc, offset, m);
        break;
    case ObjTag("dyna"):
        DrawHairpin(cursor, &dc, offset, &m);
        break;
    case ObjTag("pedd"):
        DrawPedalLine(cursor, &dc, offset, &m);
        break;
    case ObjTag("repe"):
        DrawRepeatSign(cursor, &dc, offset, &m);
        break;
    case ObjTag("vrte"):
    case ObjTag("grcn"):
        seams.DrawChord(cursor, dc, offset, m);
        break;
    case ObjTag("clef"):
        DrawClef(cursor, &dc, offset, &m);
        break;
    case ObjTag("arpg"):
        DrawArpeggio(cursor, &dc, offset, &m);
        break;
    case ObjTag("tmsg"):
        DrawTimeSignature(cursor, &dc, offset, &m);
        break;
    case ObjTag("kysg"):
        DrawKeySignature(cursor, &dc, offset, &m);
        break;
    case ObjTag("guch"):
        DrawChordDiagram(cursor, &dc, offset, &m);
        break;
    case ObjTag("temk"):
        DrawMetronomeMark(cursor, &dc, offset, &m);
        break;
    case ObjTag("tril"):
        DrawTrill(cursor, &dc, offset, &m);
        break;
    case ObjTag("tupl"):
        DrawTuplet(cursor, &dc, offset, &m);
        break;
    case ObjTag("barl"):
        DrawBarline(cursor, &dc, offset, &m);
        break;
    case ObjTag("temp"):
        DrawTempoWord(cursor, &dc, offset, &m);
        break;
    case ObjTag("dyns"):
        DrawDynamics(cursor, &dc, offset, &m);
        break;
    case ObjTag("text"):
        DrawText(cursor, &dc, offset, &m, &deferredText);
        break;
    default:
        break;
    }
}

int CScoreRenderer::DrawStaffObjects(int cursor, CDC* dc, CStaffMetrics* m)
{
    if (dc == nullptr || m == nullptr)
        return 1;
    const CTextFontSel music(*dc, 0, m->m_bEntryFlag ? m->m_nZoomTypeSpace : m->m_nZoomSpace,
                             kWindowText, TRANSPARENT);
    IRendererSeams& seams = installedSeams();
    // Beams first, so that everything else lies over them.
    for (int offset = 0; offset >= 0;) {
        m_Score.GoToObject(cursor, offset);
        const int next = m_Score.NextObjectOffset(cursor);
        const std::uint8_t* record = recordAt(cursor, offset);
        if (record != nullptr && ShouldDrawObject(*dc, RecordHeaderOf(record).m_bFlags)) {
            const std::uint32_t tag = TagOfRecord(record);
            if (tag == ObjTag("beam"))
                seams.DrawBeam(cursor, *dc, offset, *m);
            else if (tag == ObjTag("not~") && RecordSizeOf(record) > 10 &&
                     IsCrossStaffNote(NoteView(record)))
                DrawCrossStaffVoicing(cursor, dc, offset, m);
        }
        offset = next;
    }
    int deferredText = -1;
    for (int offset = 0; offset >= 0;) {
        m_Score.GoToObject(cursor, offset);
        const int next = m_Score.NextObjectOffset(cursor);
        const std::uint8_t* record = recordAt(cursor, offset);
        if (record != nullptr && ShouldDrawObject(*dc, RecordHeaderOf(record).m_bFlags))
            dispatch(cursor, *dc, offset, *m, deferredText);
        offset = next;
    }
    if (drawLyrics(cursor, *dc, *m) == 0)
        return 0;
    if (deferredText >= 0)
        DrawText(cursor, dc, deferredText, m, nullptr);
    return 1;
}
