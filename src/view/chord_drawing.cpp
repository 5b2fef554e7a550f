/*
 * Draws the stems of a chord, or its rest, from a stream of records in which a chord record is
 * followed by its stems and each stem by its heads. DrawChord checks that the chord can be seen
 * and passes its visible stems to drawStemOf, while DrawStem finds the chord of a single stem and
 * goes the same way. There the heads are drawn first, because their united rectangle then places
 * the dots and the stem line. Heads written on a neighbouring stave are drawn with that stave's
 * metrics and converted back to the stem's own stave before they join the union.
 */
#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "geometry/note_glyphs.h"
#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "layout/accidental_columns.h"
#include "platform/text_font_sel.h"
#include "store/cursor_stream.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/stem_cursor.h"
#include "view/notation_drawing.h"
#include "view/record_frame.h"
#include "view/score_renderer.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

constexpr int kDotGlyph = 52;
constexpr int kMeasureRestGlyph = 91;
constexpr int kWholeRestGlyph = 44;
constexpr int kHalfRestGlyph = 45;
// The text category of a multi-measure rest's count.
constexpr int kRestCountFont = 2;
// Ledger lines start one line above the top line and below the bottom line.
constexpr int kFirstLedgerAbove = 138;
constexpr int kFirstLedgerBelow = 126;

// The flag of a grace stem sits left of the stem line by this part of a
// space.
int GraceFlagShift(int glyph, int space)
{
    // With a space of 20 the shifts are 5, 12 and 10. The product is taken before the division
    // because space / 10 * 6 would lose most of a small space: 9 gives 5 this way and 0 the other.
    switch (glyph) {
    case 89:
    case 90:
        return space / 4;
    case 124:
    case 126:
        return space * 6 / 10;
    case 125:
    case 127:
        return space / 2;
    default:
        return 0;
    }
}

const std::uint8_t* RowRecord(ScoreContext* context, int cursor, int offset)
{
    return CursorStreamOf(context, cursor).At(offset);
}

bool EndsChordGroup(const std::uint8_t* record)
{
    // A null or zero-sized record counts as an end too. The walks below step by record size, so a
    // size of zero would keep them on the same record for ever. The null test comes first because
    // the others read the record.
    return record == nullptr || RecordSizeOf(record) == 0 || HasTag(record, "vrte") ||
           HasTag(record, "grcn") || HasTag(record, "barl") || HasTag(record, "send");
}

// The stems of the chord at the offset, in stream order.
std::vector<int> ChordStems(ScoreContext* context, int cursor, int chord)
{
    std::vector<int> stems;
    const std::uint8_t* record = RowRecord(context, cursor, chord);
    // The walk begins after the chord's own record, whose tag would otherwise end the group at
    // once.
    for (int at = chord + RecordSizeOf(record);;) {
        const std::uint8_t* next = RowRecord(context, cursor, at);
        if (EndsChordGroup(next))
            return stems;
        if (HasTag(next, "stem"))
            stems.push_back(at);
        at += RecordSizeOf(next);
    }
}

// Whether a note of the chord at the offset is drawn on a neighbouring
// stave, outside the chord's box.
bool HasCrossStaffNote(ScoreContext* context, int cursor, int chord)
{
    const std::uint8_t* record = RowRecord(context, cursor, chord);
    for (int at = chord + RecordSizeOf(record);;) {
        const std::uint8_t* next = RowRecord(context, cursor, at);
        if (EndsChordGroup(next))
            return false;
        // The tag is tested before the record is viewed as a note. Stem records do not stop this
        // walk, so the heads of all the chord's stems are looked at until one matches.
        if (HasTag(next, "not~") && IsCrossStaffNote(NoteView(next)))
            return true;
        at += RecordSizeOf(next);
    }
}

// The heads of the stem at the offset, in stream order.
std::vector<int> StemHeads(ScoreContext* context, int cursor, int stem)
{
    std::vector<int> heads;
    const std::uint8_t* record = RowRecord(context, cursor, stem);
    const std::size_t count = StemNoteCount(StemView(record));
    // The stem's note count is only an upper limit: the next stem or the end of the group stops
    // the walk earlier, so no head of another stem is taken. An empty result makes drawStemOf draw
    // a rest.
    for (int at = stem + RecordSizeOf(record); heads.size() < count;) {
        const std::uint8_t* next = RowRecord(context, cursor, at);
        if (EndsChordGroup(next) || HasTag(next, "stem"))
            break;
        if (HasTag(next, "not~"))
            heads.push_back(at);
        at += RecordSizeOf(next);
    }
    return heads;
}

// The chord a stem belongs to: the last chord record before it.
int ChordOfStem(ScoreContext* context, int cursor, int stem)
{
    int chord = -1;
    // Records are stepped over by their size, so the search runs forward from the start of the row
    // and the last match wins. It gives -1 when no chord record comes before the stem.
    for (int at = 0; at < stem;) {
        const std::uint8_t* record = RowRecord(context, cursor, at);
        if (record == nullptr || RecordSizeOf(record) == 0)
            break;
        if (HasTag(record, "vrte") || HasTag(record, "grcn"))
            chord = at;
        at += RecordSizeOf(record);
    }
    return chord;
}

void Unite(std::optional<LRect>& all, const LRect& rect)
{
    // The first rectangle is taken whole. Uniting it with a zero rectangle instead would stretch
    // the result to the origin.
    if (!all) {
        all = rect;
        return;
    }
    all->left = std::min(all->left, rect.left);
    all->top = std::min(all->top, rect.top);
    all->right = std::max(all->right, rect.right);
    all->bottom = std::max(all->bottom, rect.bottom);
}

void DrawLedgerLines(CDC& dc, const CStaffMetrics& m, const LRect& head, int code,
                     COLORREF colour, int dx, int dy)
{
    // Position codes rise upwards, two to a line, with lines on even codes. A head at 141 gets
    // lines at 138 and 140, one at 122 gets 126, 124 and 122, and codes 127 to 137 get none.
    if (code <= kFirstLedgerBelow)
        for (int line = kFirstLedgerBelow; line >= code; line -= 2)
            DrawLedgerLine(dc, m, head, line, colour, dx, dy);
    if (code >= kFirstLedgerAbove)
        for (int line = kFirstLedgerAbove; line <= code; line += 2)
            DrawLedgerLine(dc, m, head, line, colour, dx, dy);
}

// Puts the DC's text colour back when the drawing of a stem ends.
class CTextColourScope
{
public:
    CTextColourScope(CDC& dc, COLORREF colour) : m_dc(dc), m_crPrevious(dc.SetTextColor(colour)) {}
    ~CTextColourScope() { m_dc.SetTextColor(m_crPrevious); }
    // A copy would put the colour back a second time when it ended, so copying is ruled out.
    CTextColourScope(const CTextColourScope&) = delete;
    CTextColourScope& operator=(const CTextColourScope&) = delete;

private:
    CDC& m_dc;
    COLORREF m_crPrevious;
};

int ScaledX(const CStaffMetrics& m, int x)
{
    return m.ScalePoint(x, 0).x;
}

void DrawRest(CDC& dc, const CStaffMetrics& m, const StemRecord& stem, COLORREF colour, int dx,
              int dy)
{
    CGlyphPainter painter(&m);
    const SRect& box = stem.m_Header.m_rcBox;
    const int left = ScaledX(m, box.left);
    // The top bit of the value marks a multi-measure rest and the low seven bits hold its count,
    // so 0x84 is a rest of 4 measures. The glyph is centred on the staff's four spaces plus one
    // line's thickness: with a space of 10, a unit of 1 and a glyph 21 high its top is at 10.
    if ((stem.m_bValue & 0x80) != 0) {
        const int height = painter.GetGlyphExtentY(dc, kMeasureRestGlyph);
        painter.DrawGlyph(dc, left + dx,
                          (4 * m.m_nZoomSpace + m.m_nZoomUnit - height) / 2 + dy,
                          kMeasureRestGlyph, nullptr);
        const CTextFontSel font(dc, kRestCountFont, m.m_nZoomSpace, colour, TRANSPARENT);
        const unsigned align = dc.SetTextAlign(TA_CENTER | TA_BASELINE);
        // The count is at most 127, so its three digits and the terminator fit.
        char count[8];
        std::snprintf(count, sizeof count, "%d", stem.m_bValue & 0x7F);
        // Text is placed in device coordinates, so the zoom origin is added here, which the glyph
        // calls do not need.
        dc.TextOut(ScaledX(m, (box.left + box.right) / 2) + m.m_nZoomOrgX + dx,
                   m.ScaleY(box.top) + m.m_nZoomOrgY + dy, count);
        dc.SetTextAlign(align);
        return;
    }
    const int glyph = RestGlyphOf(stem.m_bValue);
    const int height = painter.GetGlyphExtentY(dc, glyph);
    int y = m.ScaleY(box.top);
    // A rest whose top lies near its usual place is snapped to a staff line; one moved further
    // away keeps its box's top. With a space of 10 and a height of 40, a whole rest with its top
    // at 6 to 14 goes to 10, to hang from the second line. A half rest at 11 to 19 is set with its
    // bottom on the lower edge of the middle line.
    if (glyph == kWholeRestGlyph && m.m_nZoomSpace / 2 < y &&
        y < (m.m_nZoomHeight - m.m_nZoomSpace) / 2)
        y = m.m_nZoomSpace;
    else if (glyph == kHalfRestGlyph && m.m_nZoomSpace < y && y < m.m_nZoomHeight / 2)
        y = m.m_nZoomUnit + 2 * m.m_nZoomSpace - height;
    painter.DrawGlyph(dc, left + dx, y + dy, glyph, nullptr);
    // The low four bits count the dots. With a staff height of 100 they start 10, 26 and 42 pixels
    // right of the box. They use the box's own top, not the snapped one.
    const int dots = stem.m_bDots & 0x0F;
    for (int i = 0; i < dots; ++i)
        painter.DrawGlyph(dc,
                          ScaledX(m, box.right) + PercentOfHeight(10, m.m_nZoomHeight) +
                              i * PercentOfHeight(16, m.m_nZoomHeight) + dx,
                          m.ScaleY(box.top) + dy, kDotGlyph, nullptr);
}

// The top of a dot of the head: at its explicit place, else two thirds of
// a space above its line (half a space lower for a head in a space).
int DotY(const CStaffMetrics& m, const NoteRecord& note, int dotHeight)
{
    const int code = note.m_bPosition;
    const int place = note.m_bPlacement & 0x0F;
    // Place 4 centres the dot on the head's line, or on the line below a head in a space, and each
    // step above 4 lifts it a quarter of a space. Code 133 with place 6, a space of 12, a dot 5
    // high and a unit of 1 gives 24 - 2 - 6 = 16.
    if (place != 0)
        return (136 - (code & ~1)) / 2 * m.m_nZoomSpace - (dotHeight - m.m_nZoomUnit) / 2 -
               (place - 4) * (m.m_nZoomSpace / 4);
    int y = m.PositionY(code, true) - (2 * m.m_nZoomSpace + 1) / 3;
    if ((code & 1) != 0)
        y += m.m_nZoomSpace / 2;
    return y;
}

// Bytes 16-17 of a head: its accidental's left edge left of the stem x.
int AccidentalOffsetOf(const NoteRecord& note)
{
    std::int16_t offset;
    // The bytes are copied so that they are read as a signed number: 0xFFFE is -2, which puts the
    // accidental right of the stem x instead of left.
    std::memcpy(&offset, &note.m_wKept, 2);
    return offset;
}

} // namespace

CNotationDrawing::CNotationDrawing(CScore& score, CScoreRenderer& renderer)
    : m_Score(score), m_Renderer(renderer)
{
}

PlayedNote CNotationDrawing::playedKey(int cursor, int chord, int stem) const
{
    // The position and the part come from the cursor, so it must stand on the stave in question.
    // Offsets are narrowed to 16 bits. A lookup by stem passes -1 as the chord, and a lookup by
    // chord passes 0 as the stem.
    const int part = m_Score.GetStaffEntryPart(cursor, m_Score.GetStaveIndex(cursor));
    return {static_cast<std::int16_t>(chord), static_cast<std::int16_t>(stem),
            m_Score.GetScorePos(cursor), static_cast<std::int16_t>(part)};
}

bool CNotationDrawing::isPlayed(int cursor, int stem) const
{
    return m_Score.PlayedNotes().Contains(playedKey(cursor, -1, stem));
}

int CNotationDrawing::FindPlayedChord(int cursor, int offset)
{
    return m_Score.PlayedNotes().GetSyllableLine(playedKey(cursor, offset, 0));
}

std::optional<CStaffMetrics> CNotationDrawing::neighbourMetrics(int cursor, int step,
                                                                const CStaffMetrics& m)
{
    ScoreContext* context = m_Score.GetContext();
    // The neighbour is selected with another cursor, so that the one being drawn from stays on its
    // stave. The work cursor serves unless it is itself the drawing one.
    const int spare = cursor == kWorkCursor ? 2 : kWorkCursor;
    const CCursorGuard guard(&m_Score, spare, false);
    // The spare cursor follows the drawing cursor level by level down to just above the stave,
    // since each level is selected within the one before.
    for (int depth = CD_SCOREPART; depth < CD_STAVE; ++depth)
        if (SelectAtDepth(context, spare, depth, GetIndexAtDepth(context, cursor, depth)) == 0)
            return std::nullopt;
    // A step of -1 from the first stave gives -1, and a step of 1 from the last gives the stave
    // count; both return nothing, and the caller then draws the head on its own stave.
    const int index = GetIndexAtDepth(context, cursor, CD_STAVE) + step;
    if (index < 0 || index >= GetStaveCount(context, spare) ||
        SelectStave(context, spare, index) == 0)
        return std::nullopt;
    return StaffMetricsOf(context, spare, m.m_pRatio);
}

void CNotationDrawing::DrawChord(int cursor, CDC& dc, int offset, const CStaffMetrics& m)
{
    ScoreContext* context = m_Score.GetContext();
    const std::uint8_t* record = RowRecord(context, cursor, offset);
    if (record == nullptr)
        return;
    // A chord is drawn in its box's column; only its cross-staff notes, with
    // their stems, leave the box's height, for a neighbouring stave.
    if (LRect rect{};
        !OpenRecordFrame(dc, *reinterpret_cast<const VovObject*>(record), m, rect) &&
        !(dc.RectVisible({rect.left, -kBeyondAnyDevice, rect.right, kBeyondAnyDevice}) &&
          HasCrossStaffNote(context, cursor, offset)))
        return;
    // Each stem is tested by its own flags, so one stem of a chord can be hidden while the others
    // are drawn.
    for (int stem : ChordStems(context, cursor, offset))
        if (m_Renderer.ShouldDrawObject(dc,
                                        RecordHeaderOf(RowRecord(context, cursor, stem)).m_bFlags))
            drawStemOf(cursor, dc, offset, stem, m, 0, 0);
}

int CNotationDrawing::DrawStem(int cursor, CDC& dc, int stemOffset, const CStaffMetrics& metrics,
                               int dx, int dy)
{
    // Returns 0 only when the offset holds no stem. Unlike DrawChord it tests neither the clip
    // region nor the stem's flags, so the caller decides whether the stem should appear. The shift
    // dx, dy moves the drawing and leaves the record alone.
    ScoreContext* context = m_Score.GetContext();
    const std::uint8_t* record = RowRecord(context, cursor, stemOffset);
    if (record == nullptr || !HasTag(record, "stem"))
        return 0;
    return drawStemOf(cursor, dc, ChordOfStem(context, cursor, stemOffset), stemOffset, metrics,
                      dx, dy);
}

int CNotationDrawing::drawStemOf(int cursor, CDC& dc, int chord, int stemOffset,
                                 const CStaffMetrics& metrics, int dx, int dy)
{
    ScoreContext* context = m_Score.GetContext();
    const std::uint8_t* record = RowRecord(context, cursor, stemOffset);
    // GetChordColor and the other calls get a pointer to this copy, so the caller's metrics stay
    // as they were.
    CStaffMetrics m = metrics;
    const auto& stem = *reinterpret_cast<const StemRecord*>(record);
    const bool grace = HasTag(RowRecord(context, cursor, chord), "grcn");
    COLORREF colour = m_Renderer.GetChordColor(cursor, stemOffset, &m);
    if (isPlayed(cursor, stemOffset))
        colour = kMarkedColour;
    // The glyph calls take no colour and draw in the DC's text colour, so this scope has to last
    // until the function returns.
    const CTextColourScope textColour(dc, colour);
    {
        LRect frame{};
        const int anchor = stem.m_Header.GetDrawRect(frame, &m);
        DrawObjectFrame(dc, frame, anchor);
    }

    const std::vector<int> heads = StemHeads(context, cursor, stemOffset);
    if (heads.empty()) {
        DrawRest(dc, m, stem, colour, dx, dy);
        if ((stem.m_bFermataBowing & 0x03) != 0)
            m_Renderer.DrawArticulations(&dc, &stem.m_Header, 0, &m, dx, dy);
        return 1;
    }

    CGlyphPainter painter(&m);
    const NoteGlyphs glyphs = NoteGlyphsOf(stem.m_bValue, grace);
    const LSize head = painter.GetGlyphExtent(dc, glyphs.m_nHead);
    const int x = stem.m_Header.GetX(0, &m);
    // The line and the heads use the adjusted x, but accidentals are placed from x itself, because
    // their stored offsets are measured from it.
    const int lineX = stem.m_Header.AdjustX(x, head.cx);
    const bool shapeDrag = m_Score.Interaction().Shape().m_nState > 1;
    std::optional<LRect> drawn;
    struct DrawnHead {
        const NoteRecord* note;
        const CStaffMetrics* metrics;
        int shift;
    };
    std::vector<DrawnHead> placed;
    // One slot for the next stave and one for the previous. The placed heads keep pointers into
    // these slots, so they must outlive the loop and last until the dots are drawn.
    std::optional<CStaffMetrics> neighbours[2];
    for (int offset : heads) {
        const auto& note = *reinterpret_cast<const NoteRecord*>(RowRecord(context, cursor, offset));
        const auto& object = *reinterpret_cast<const VovObject*>(&note);
        const int step = (note.m_bPlacement & 0x10) != 0   ? 1
                         : (note.m_bPlacement & 0x20) != 0 ? -1
                                                           : 0;
        const CStaffMetrics* against = &m;
        int shift = 0;
        if (step != 0) {
            std::optional<CStaffMetrics>& other = neighbours[step > 0 ? 0 : 1];
            other = neighbourMetrics(cursor, step, m);
            if (other) {
                against = &*other;
                // This turns a y on the neighbour into a y on the stem's stave. With origins at
                // 100 and 180 the shift is 80, so a head at 10 to 20 there counts as 90 to 100
                // here.
                shift = other->m_nZoomOrgY - m.m_nZoomOrgY;
            }
        }
        LRect rect{};
        // During a shape drag only the selected heads take the marked colour; their ledger lines
        // and the stem keep the stem's colour.
        const bool marked = shapeDrag && (note.m_bFlags & kObjSelected) != 0;
        {
            const CTextColourScope headColour(dc, marked ? kMarkedColour : colour);
            object.DrawNoteGlyph(dc, *against, glyphs.m_nHead, lineX, rect, dx, dy);
        }
        // Ledger lines are drawn with the neighbour's metrics, so they need the rectangle before
        // it is shifted.
        DrawLedgerLines(dc, *against, rect, note.m_bPosition, colour, dx, dy);
        rect.Offset(0, shift);
        Unite(drawn, rect);
        placed.push_back({&note, against, shift});
        if (note.m_bAccidental == 0)
            continue;
        const int glyph = AccidentalGlyphOf(note.m_bAccidental, grace);
        const int height = painter.GetGlyphExtentY(dc, glyph);
        // The accidental is centred on its head, and a flat-like one is raised by a quarter of its
        // height because its round part sits low. For a head at 40 to 50 and a glyph 30 high, y is
        // 30, or 23 for a flat.
        int y = (rect.top + rect.bottom - height) / 2;
        if (IsFlatLikeAccidental(glyph))
            y -= height / 4;
        painter.DrawGlyph(dc, x - m.ScaleY(AccidentalOffsetOf(note)) + dx, y + dy,
                          glyph, nullptr);
    }

    const int dots = stem.m_bDots & 0x0F;
    if (dots > 0) {
        const int dotHeight = painter.GetGlyphExtentY(dc, kDotGlyph);
        // Dots wait until all heads are drawn, since they start from the right edge of the union
        // and so line up in columns even where heads are offset sideways. The height still comes
        // from each head's own stave.
        for (const DrawnHead& drawnHead : placed) {
            const int y = DotY(*drawnHead.metrics, *drawnHead.note, dotHeight) + drawnHead.shift;
            for (int i = 0; i < dots; ++i)
                painter.DrawGlyph(dc,
                                  drawn->right + PercentOfHeight(10, m.m_nZoomHeight) +
                                      i * PercentOfHeight(16, m.m_nZoomHeight) + dx,
                                  y + dy, kDotGlyph, nullptr);
        }
    }

    LRect line{lineX, 0, lineX + m.m_nZoomUnit, 0};
    const bool beamed = (stem.m_bShape & kStemBeamed) != 0;
    // Five eighths of a head's height, rounded: 6 for a head 10 high. The line starts that far
    // inside the outermost head, so it passes along the other heads and joins the last one without
    // a gap.
    const int reach = (5 * head.cy + 4) / 8;
    const bool down = (stem.m_bShape & kStemDown) != 0;
    const bool up = (stem.m_bShape & kStemUp) != 0;
    // Whole and longer values, and stems with neither direction bit, get no line and no flag. If
    // both bits are set, down wins.
    if (stem.m_bValue > kValueWhole && (down || up)) {
        if (down) {
            line.top = drawn->top + reach;
            line.bottom = m.ScaleY(stem.m_Header.m_rcBox.bottom) - (beamed ? m.m_nZoomSpace / 4 : 0);
        } else {
            line.top = m.ScaleY(stem.m_Header.m_rcBox.top) + (beamed ? m.m_nZoomSpace / 4 : 0);
            line.bottom = drawn->bottom - reach;
        }
        // Only this copy is shifted, because the flag below is placed from the unshifted line and
        // adds dx and dy itself.
        LRect moved = line;
        moved.Offset(dx, dy);
        m.FillRect(dc, moved, colour);

        if ((stem.m_bShape & kStemFlagged) != 0 && glyphs.m_nFlag != kNoGlyph) {
            // The down form of a flag lies 1 glyph further on for grace notes and 5 for others.
            // The grace shift is looked up after that choice, so a grace flag of 124 on a down
            // stem becomes 125 and moves by half a space instead of six tenths.
            const int flag = down ? glyphs.m_nFlag + (grace ? 1 : 5) : glyphs.m_nFlag;
            const int flagX = line.left - (grace ? GraceFlagShift(flag, m.m_nZoomSpace) : 0);
            const int flagY =
                down ? line.bottom - painter.GetGlyphExtentY(dc, flag) : line.top;
            painter.DrawGlyph(dc, flagX + dx, flagY + dy, flag, nullptr);
        }
    }

    m_Renderer.DrawArticulations(&dc, &stem.m_Header, lineX, &m, dx, dy);
    if (!grace && (stem.m_bGlissando == kGlissandoStart || stem.m_bGlissando == kGlissandoEnd))
        CStemCursor(&m_Score, cursor, stemOffset).DrawGlissando(dc, m, dx, dy);
    return 1;
}
