/*
 * Draws the chord symbol stored in a record of the cursor's stream, taking the font, the text
 * colour and the black-only setting from the renderer's view options and the rest from the caller.
 */
#include "dialogs/chord_drawing.h"
#include "store/cursor_stream.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "view/notation_drawing.h"
#include "view/score_renderer.h"
#include "vovdoc/score_object.h"

void CNotationDrawing::DrawChordDiagram(CDC& dc, int cursor, int offset, const LRect& rect,
                                        COLORREF colour, std::uint8_t flags, std::uint8_t value)
{
    const std::uint8_t* record = CursorStreamOf(m_Score.GetContext(), cursor).At(offset);
    if (record == nullptr)
        return;
    // The record must be long enough for the whole structure, or reading m_Chord would run past
    // its end; a shorter one draws nothing.
    if (RecordSizeOf(record) < static_cast<int>(sizeof(ChordDiagramRecord)))
        return;
    const ViewDrawOptions& options = m_Renderer.m_Options;
    ChordTextStyle style;
    style.m_Font = options.m_ChordFont;
    style.m_crColour = options.m_crChordColour;
    style.m_bMonochrome = (options.m_wOptions & kViewPrintInBlack) != 0;
    DrawChordSymbol(dc, RecordView<ChordDiagramRecord>(record).m_Chord, flags, value, rect, colour,
                    style);
}
