// The staff dispatcher: two passes over the row's records, each record
// handed to the drawing routine of its kind, then the lyrics.

#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "platform/text_font_sel.h"
#include "renderer_seams.h"
#include "score_renderer.h"
#include "store/cursor_stream.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "view/notation_drawing.h"
#include "view/record_frame.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <vector>

namespace
{

// The window-text colour of the system.
constexpr COLORREF kWindowText = RGB(0, 0, 0);
constexpr std::uint8_t kTieDrawn = 0x01;

// The distinct tags of a kind table, read once: every record of every
// stave drawn asks whether its tag is one of them, and a table repeats its
// few tags over many rows.
class CKindTags
{
public:
    // The table's tag text is packed by the same function that reads a record's tag, so the two
    // compare as integers.
    explicit CKindTags(const KindTable& table)
    {
        for (int i = 0; i < table.GetCount(); ++i) {
            const std::uint32_t tag = TagOfRecord(table.GetRow(i).m_szTag);
            if (!Holds(tag))
                m_aTags.push_back(tag);
        }
    }
    bool Holds(std::uint32_t tag) const
    {
        return std::find(m_aTags.begin(), m_aTags.end(), tag) != m_aTags.end();
    }

private:
    std::vector<std::uint32_t> m_aTags;
};

bool isLineSymbol(std::uint32_t tag)
{
    // Built on the first call and kept for the life of the program; later changes to the table
    // would not be seen.
    static const CKindTags lineSymbols(LineSymbolTable);
    return lineSymbols.Holds(tag);
}

bool isMark(std::uint32_t tag)
{
    static const CKindTags marks(MarkTable);
    return marks.Holds(tag);
}

// The "Draw rectangles" line of a slur's end: dotted red down its anchor.
void drawSlurEndFrame(CDC& dc, const VovObject& object, const CStaffMetrics& m)
{
    if (!ObjectFramesShown())
        return;
    LRect rect;
    // GetDrawRect returns the anchor as a distance from the rectangle's left edge.
    const int anchor = object.GetDrawRect(rect, &m);
    const CPen pen{PS_DOT, 0, RGB(255, 0, 0)};
    const CSelectObject<CPen> selected(dc, &pen);
    dc.MoveTo(rect.left + anchor, rect.top);
    dc.LineTo(rect.left + anchor, rect.bottom);
}

} // namespace

// The notation drawer receives *this before this constructor has finished, so its own constructor
// must not rely on members initialised after it.
CScoreRenderer::CScoreRenderer(CScore& score)
    : m_Score(score), m_pNotation(std::make_unique<CNotationDrawing>(score, *this))
{
}

// Defined here, where CNotationDrawing is a complete type, as the unique_ptr member needs that to
// delete it.
CScoreRenderer::~CScoreRenderer() = default;

IRendererSeams& CScoreRenderer::notationSeams()
{
    // A seam object, when set, replaces the renderer's own notation drawing for every call made
    // through here.
    return m_pSeams != nullptr ? *m_pSeams : *m_pNotation;
}

const std::uint8_t* CScoreRenderer::recordAt(int cursor, int offset) const
{
    return CursorStreamOf(m_Score.GetContext(), cursor).At(offset);
}

// Reads the record and finds the next one from the stream, without moving the cursor. An offset
// with no record sets `next` to -1, which ends the caller's loop.
const std::uint8_t* CScoreRenderer::walkRecord(int cursor, int offset, int& next) const
{
    const CursorStream row = CursorStreamOf(m_Score.GetContext(), cursor);
    const std::uint8_t* record = row.At(offset);
    next = record != nullptr ? NextRecordOffset(row.m_pStream, row.m_pStave->m_nUsed,
                                                row.m_pStave->m_nLastObject, offset)
                             : -1;
    return record;
}

void CScoreRenderer::settleIteration(int cursor, int offset)
{
    // A routine that left the cursor on no record makes the first step fail
    // and put it on the row's first record; from there the step is taken.
    if (m_Score.GoToObject(cursor, offset) < 0)
        m_Score.GoToObject(cursor, offset);
    m_Score.NextObjectOffset(cursor);
}

// The common start of the drawing routines: finds the record, opens its frame, then asks for its
// colour. On a null result the colour has not been set, so callers must leave before using it.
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

// Hands one record to its routine. The two tables are asked before the switch, so a tag they hold
// never reaches a case there. Beams and cross-staff voicings have no case, as the first pass of
// DrawStaffObjects draws them.
void CScoreRenderer::dispatch(int cursor, CDC& dc, int offset, CStaffMetrics& m,
                              int& deferredText)
{
    const std::uint8_t* record = recordAt(cursor, offset);
    if (record == nullptr)
        return;
    IRendererSeams& seams = notationSeams();
    const std::uint32_t tag = TagOfRecord(record);
    if (isLineSymbol(tag)) {
        DrawLineSymbol(tag, cursor, &dc, offset, &m);
        return;
    }
    if (isMark(tag)) {
        DrawMark(tag, cursor, &dc, offset, &m);
        return;
    }
    switch (tag) {
    case ObjTag("tie-"):
        // The size is tested first, so that the flag byte is not read from a shorter record. Only
        // bit 0 counts: a value of 3 draws the tie, 2 does not.
        if (RecordSizeOf(record) > 18 && (CurveView(record).m_bValue & kTieDrawn) != 0)
            seams.DrawSlurOrTie(cursor, dc, offset, m);
        break;
    case ObjTag("slu-"):
        // Only the anchor line is drawn for this tag, and no curve.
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

// Draws one row: beams and cross-staff voicings, then the other records, then the lyrics and last
// a text held back until after them. Returns 0 only when the lyrics' pass does, and then the
// held-back text is not drawn either. A missing DC or metrics counts as done.
int CScoreRenderer::DrawStaffObjects(int cursor, CDC* dc, CStaffMetrics* m)
{
    if (dc == nullptr || m == nullptr)
        return 1;
    // Stays selected until the function returns; routines such as DrawClef and DrawKeySignature
    // draw their glyphs without selecting a font of their own.
    const CTextFontSel music(*dc, 0, m->m_bEntryFlag ? m->m_nZoomTypeSpace : m->m_nZoomSpace,
                             kWindowText, TRANSPARENT);
    IRendererSeams& seams = notationSeams();
    // Beams first, so that everything else lies over them. The passes read
    // the row's stream directly; the cursor's iteration is settled once the
    // lyrics' pass is done.
    for (int offset = 0; offset >= 0;) {
        int next = -1;
        const std::uint8_t* record = walkRecord(cursor, offset, next);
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
    // Holds at most one offset, which DrawText can set during the second pass; -1 means none.
    int deferredText = -1;
    for (int offset = 0; offset >= 0;) {
        int next = -1;
        const std::uint8_t* record = walkRecord(cursor, offset, next);
        if (record != nullptr && ShouldDrawObject(*dc, RecordHeaderOf(record).m_bFlags))
            dispatch(cursor, *dc, offset, *m, deferredText);
        offset = next;
    }
    if (drawLyrics(cursor, *dc, *m) == 0)
        return 0;
    // The null pointer in place of deferredText leaves no way to put the text off again.
    if (deferredText >= 0)
        DrawText(cursor, dc, deferredText, m, nullptr);
    return 1;
}
