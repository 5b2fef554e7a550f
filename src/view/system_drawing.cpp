// A system of the score: its staff lines in their colours, the brackets and
// braces that group its staves, the records of each staff and the bands of
// the graphical controllers; and one staff drawn alone as a preview.

#include "page_renderer.h"

#include "geometry/glyph_painter.h"
#include "geometry/staff_metrics.h"
#include "platform/text_font_sel.h"
#include "score_renderer.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"
#include "vovdoc/staff_tables.h"

#include <algorithm>
#include <utility>

namespace
{

// Group bits of a staff entry that the drawing reads.
constexpr std::uint16_t kInBracket = 0x10;
constexpr std::uint16_t kBracketFirst = 0x20;
constexpr std::uint16_t kBracketLast = 0x40;
constexpr std::uint16_t kBraceFirst = 0x200;
constexpr std::uint16_t kBraceLast = 0x400;
// Controller display modes and kinds (byte 104 of the view block).
constexpr int kControllersBackground = 1;
// The low four bits of m_bControllers hold the display mode and the high four the kind, so 0x13 is
// the line view of the velocity kind.
constexpr int kControllersLineView = 3;
constexpr int kVelocityKind = 0x10;
constexpr int kTempoKind = 0x20;
// The brace: black box height in staff spaces (a quarter of the em) at the
// reference size it is measured at.
constexpr int kBraceReferenceSpace = 100;

// Scales a copy in the wider LRect, so the caller's record rectangle stays in document units.
LRect scaledRect(const SRect& rect, const CScaleRatio& ratio)
{
    LRect out{rect.left, rect.top, rect.right, rect.bottom};
    ratio.ScaleRect(out);
    return out;
}

// Both band sizes share one byte: the low four bits serve velocity, the high four tempo. With 0x42
// velocity gets 2 and tempo 4. Other kinds give 0, which makes the band vanish in the two height
// formulas below.
int bandSize(const ViewDrawOptions& options)
{
    const int kind = options.m_bControllers & 0xF0;
    if (kind == kVelocityKind)
        return options.m_bControllerSizes & 0x0F;
    if (kind == kTempoKind)
        return options.m_bControllerSizes >> 4;
    return 0;
}

// Two cursors stand on the same stave when their part, page, system and stave indexes all agree.
bool sameStave(ScoreContext* context, int cursor, int other)
{
    const ScoreCursor& a = context->m_aCursors[cursor];
    const ScoreCursor& b = context->m_aCursors[other];
    return std::equal(a.m_anIndex, a.m_anIndex + 4, b.m_anIndex);
}

// Draws a legacy music-font character with the top-left of its black box
// at the point, the glyph sized by the row.
void drawBracketEnd(CDC& dc, const CStaffMetrics& m, int glyph, int x, int y)
{
    // The page point becomes an offset from the row's origin before it goes to the painter, which
    // was given the same metrics.
    CGlyphPainter painter(&m);
    painter.DrawGlyph(dc, x - m.m_nZoomOrgX, y - m.m_nZoomOrgY, glyph, nullptr);
}

} // namespace

// The slot is a local static, built at the first call, so a source can be installed during another
// file's static initialisation.
platform::CServiceSlot<MeasureDCSource>& MeasureDCSourceSlot()
{
    static platform::CServiceSlot<MeasureDCSource> slot;
    return slot;
}

MeasureDCSource SetMeasureDCSource(MeasureDCSource source)
{
    return MeasureDCSourceSlot().Set(std::move(source));
}

// Gives null when no source is installed, so a caller must test the result before measuring with
// it.
std::unique_ptr<CDC> MakeMeasureDC()
{
    const MeasureDCSource& source = MeasureDCSourceSlot().Installed();
    return source ? source() : nullptr;
}

// The size counts eighths of the staff height, and the 4 rounds to the nearest: size 2 on a height
// of 30 gives (60 + 4) / 8 = 8. A size of 0 gives 0.
int ControllerBandHeight(int height, const ViewDrawOptions& options)
{
    return (bandSize(options) * height + 4) / 8;
}

// The inverse of the widening: a staff with one band above and one below takes height * (size + 4)
// / 4. For a total of 64 and size 4 the staff is 256 / 8 = 32, and its two bands of 16 fill the
// rest. Integer division rounds down.
int ControllerBandUnscale(int height, const ViewDrawOptions& options)
{
    return 4 * height / (bandSize(options) + 4);
}

// Works in two passes: the brace is measured at a large reference size, then a second font is made
// whose brace is as tall as the rectangle. The rectangle's width isn't used; the glyph keeps its
// own proportions. When a font or its metrics can't be had, nothing is drawn.
void DrawBrace(CDC& dc, const LRect& rect, COLORREF colour)
{
    const int height = rect.bottom - rect.top;
    if (height <= 0)
        return;
    LogFont reference;
    // A negative height asks for the em height instead of the cell height, so the sizes below
    // scale in proportion.
    reference.lfHeight = -4 * kBraceReferenceSpace;
    reference.lfFaceName = platform::MusicFontFaceName();
    CFont measureFont;
    if (!measureFont.CreateFontIndirect(reference))
        return;
    platform::GlyphMetrics box;
    {
        // The inner block ends the selection of the measuring font before the final one is
        // selected.
        const CSelectObject<CFont> use(dc, &measureFont);
        if (!dc.GetGlyphMetrics(kBraceCharacter, box) || box.m_nBlackBoxY <= 0)
            return;
    }
    // The em that makes the black box as tall as the rectangle.
    LogFont sized = reference;
    // Em = reference em * height / black box height, rounded to the nearest. For a height of 200
    // and a measured box of 800 that is (80000 + 400) / 800 = 100, stored as -100. The product is
    // taken in long long so that a tall system can't overflow it, and the test above keeps the
    // divisor positive.
    sized.lfHeight = static_cast<int>(
        -(static_cast<long long>(4 * kBraceReferenceSpace) * height + box.m_nBlackBoxY / 2) /
        box.m_nBlackBoxY);
    CFont font;
    if (!font.CreateFontIndirect(sized))
        return;
    const CSelectObject<CFont> use(dc, &font);
    // The glyph is measured again at its final size, because the origin offsets of the reference
    // size don't apply here.
    platform::GlyphMetrics glyph;
    if (!dc.GetGlyphMetrics(kBraceCharacter, glyph))
        return;
    const unsigned previousAlign = dc.SetTextAlign(TA_LEFT | TA_BASELINE);
    const COLORREF previousColour = dc.SetTextColor(colour);
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    const char text[] = {static_cast<char>(kBraceCharacter)};
    // TextOut places the pen on the baseline, so the origin offsets are taken out to bring the
    // black box's top-left to the rectangle's corner. With offsets 3 and 90, a corner at (50, 100)
    // puts the pen at (47, 190).
    dc.TextOut(rect.left - glyph.m_nOriginX, rect.top + glyph.m_nOriginY,
               std::string_view(text, 1));
    dc.SetBkMode(previousMode);
    dc.SetTextColor(previousColour);
    dc.SetTextAlign(previousAlign);
}

// Fills the stored error rectangle when the cursor stands on exactly the stave it was recorded
// for. DrawSystem calls it before the stave's lines, so the lines stay visible on top.
void CPageRenderer::drawErrorHighlight(int cursor, CDC& dc, const CScaleRatio& ratio)
{
    const ErrorCheckPosition& at = m_Score.m_ErrorCheck;
    const std::int16_t* drawn = m_Score.GetContext()->m_aCursors[cursor].m_anIndex;
    if (at.m_bHighlight == 0 || drawn[0] != at.m_nScorePart || drawn[1] != at.m_nPage ||
        drawn[2] != at.m_nSystem || drawn[3] != at.m_nStave)
        return;
    dc.FillSolidRect(scaledRect(at.m_rcHighlight, ratio), options().m_crHighlight);
}

CPageRenderer::CPageRenderer(CScore& score, CScoreRenderer& staves)
    : m_Score(score), m_Staves(staves)
{
}

// The page and the staff renderer share one set of options, so lines, brackets and records follow
// the same settings.
const ViewDrawOptions& CPageRenderer::options() const
{
    return m_Staves.m_Options;
}

// Paints from back to front: the highlight, the staff lines, the brackets, the records, then the
// controller curves and the optional frame. The stave walks move the given cursor and leave it
// with no stave selected. Returns 0 when there is no device context, system or staff table.
int CPageRenderer::DrawSystem(int cursor, CDC* dc, const CScaleRatio& ratio, int highlight)
{
    ScoreContext* context = m_Score.GetContext();
    const SRect* system = ::GetSystemRect(context, cursor);
    const SystemStaffTable* table = ::GetStaffTable(context, cursor);
    if (dc == nullptr || system == nullptr || table == nullptr)
        return 0;
    const LRect area = scaledRect(*system, ratio);
    const ScoreCursor& working = context->m_aCursors[0];
    const ScoreCursor& drawn = context->m_aCursors[cursor];
    // Comparing three indexes, without the stave, highlights the whole system in which cursor 0
    // stands.
    if (highlight != 0 && std::equal(drawn.m_anIndex, drawn.m_anIndex + 3, working.m_anIndex))
        dc->FillSolidRect(area, options().m_crHighlight);
    // The bands serve both the lines' and the records' clip tests.
    UnselectStave(context, cursor);
    const StaveBands bands = staveBands(cursor);
    // All lines are drawn before any records, since a cross-staff note or beam may lie over a
    // neighbour's lines and would be painted over in a single pass.
    for (int stave = 0; ::SelectStave(context, cursor, stave); ++stave) {
        drawErrorHighlight(cursor, *dc, ratio);
        const int type = table->m_aEntries[stave].m_bStaffType;
        // A stave without a precomputed band looks up its own through DrawStaffFrame; the others
        // save that lookup.
        if (stave >= bands.m_nCount)
            DrawStaffFrame(cursor, dc, ratio, type, 1, 0, 0, 0);
        else
            drawStaffLines(cursor, *dc, ratio, type, 1, 0, 0, 0, bands.m_aBands[stave]);
    }
    // DrawBrackets walks the staves with this same cursor, so the walk above is closed first.
    UnselectStave(context, cursor);
    DrawBrackets(cursor, dc, ratio);
    for (int stave = 0; ::SelectStave(context, cursor, stave); ++stave) {
        // A part of the window repainted (a played stem) walks only the
        // staves whose records can reach into it.
        if (!staveReachesClip(bands, stave, *dc, ratio))
            continue;
        CStaffMetrics m = StaffMetricsOf(context, cursor, &ratio);
        m_Staves.DrawStaffObjects(cursor, dc, &m);
    }
    UnselectStave(context, cursor);
    drawControllerBands(cursor, *dc, ratio);
    if ((options().m_wOptions & kViewDrawRectangles) != 0)
        FrameRectangle(*dc, area);
    return 1;
}

// Fetched once per system, so the clip tests needn't ask the score again for each stave and its
// neighbours.
CPageRenderer::StaveBands CPageRenderer::staveBands(int cursor)
{
    StaveBands bands;
    bands.m_nCount = m_Score.GetSystemStaffBands(cursor, bands.m_aBands);
    return bands;
}

bool CPageRenderer::staveReachesClip(const StaveBands& bands, int stave, const CDC& dc,
                                     const CScaleRatio& ratio)
{
    // A stave's records lie in its band, between its neighbours' lines,
    // except cross-staff notes with their stems and the beams that join
    // them, which are drawn on a neighbouring stave, anywhere in that
    // stave's band (a note on ledger lines under the stave below, a stem
    // reaching past it) and never further: the reach is the three bands.
    const int above = std::max(stave - 1, 0);
    // The neighbours are clamped to the ends: with three bands, stave 0 reaches over bands 0 and
    // 1, stave 1 over all three and stave 2 over 1 and 2.
    const int below = std::min(stave + 1, bands.m_nCount - 1);
    // Without a band there is nothing to test, so the stave counts as reaching and its records are
    // drawn.
    if (stave >= bands.m_nCount)
        return true;
    SRect reach = bands.m_aBands[stave];
    reach.top = bands.m_aBands[above].top;
    reach.bottom = bands.m_aBands[below].bottom;
    return dc.RectVisible(scaledRect(reach, ratio));
}

// Lays the controller curves over the finished staves. It runs after the records, so the curves
// aren't hidden by them; the work cursor gets none.
void CPageRenderer::drawControllerBands(int cursor, CDC& dc, const CScaleRatio& ratio)
{
    IScoreControllers* controllers = m_Score.GetControllers();
    if (cursor == kWorkCursor || !options().ControllerOverlay() || controllers == nullptr)
        return;
    ScoreContext* context = m_Score.GetContext();
    const bool tempo = (options().m_bControllers & 0xF0) == kTempoKind;
    const bool lines = (options().m_bControllers & 0x0F) == kControllersLineView;
    for (int stave = 0; ::SelectStave(context, cursor, stave); ++stave) {
        SRect staff{};
        SRect band{};
        // A stave without a band is passed over, but the walk goes on to the next one.
        if (m_Score.GetStaffBand(cursor, staff, band) == 0)
            continue;
        // The controller lies over the stave's lines, grown above and below
        // as DrawStaffFrame grows the background of mode 1.
        LRect area = scaledRect(staff, ratio);
        // The widening is taken from the scaled height: a staff 32 high with size 4 grows by 16
        // each way, to 64 in all.
        const int widen = ControllerBandHeight(area.bottom - area.top, options());
        area.top -= widen;
        area.bottom += widen;
        controllers->DrawStaffCurves(dc, area, m_Score.GetTaggedScorePos(cursor), lines);
        // The tempo curve is drawn once per system, over the first stave that has a band.
        if (tempo)
            break;
    }
    UnselectStave(context, cursor);
}

// Finds the stave's band and passes it on to drawStaffLines. DrawSystem skips this step for the
// staves whose bands it already holds.
int CPageRenderer::DrawStaffFrame(int cursor, CDC* dc, const CScaleRatio& ratio, int type,
                                  int override, int preview, int x, int y)
{
    SRect staff{};
    SRect band{};
    if (dc == nullptr || m_Score.GetStaffBand(cursor, staff, band) == 0)
        return 0;
    return drawStaffLines(cursor, *dc, ratio, type, override, preview, x, y, band);
}

// Draws one stave's lines, with the controller background beneath them when override is set. A
// preview is placed at x, y and skips the clip test, because the band describes the stave's place
// on the page and not the preview's. Returns 0 when the band lies outside the clip.
int CPageRenderer::drawStaffLines(int cursor, CDC& dc, const CScaleRatio& ratio, int type,
                                  int override, int preview, int x, int y, const SRect& band)
{
    ScoreContext* context = m_Score.GetContext();
    if (preview == 0 && !dc.RectVisible(scaledRect(band, ratio)))
        return 0;
    const ViewDrawOptions& view = options();
    // The tests run from weakest to strongest and a later one replaces the colour: a selected
    // stave is marked even when inactive, the controller overlay dims both, the work cursor draws
    // black, and a preview is dimmed whatever came before.
    COLORREF colour = view.m_crDefault;
    if ((view.m_wOptions & kViewShowActiveStaff) != 0 && !sameStave(context, cursor, 0))
        colour = kInactiveStaffColour;
    if ((::GetStaveHeader(context, cursor)->m_abKept[0] & kNodeSelected) != 0)
        colour = kMarkedColour;
    if (view.ControllerOverlay())
        colour = view.m_crDimmed;
    if (cursor == kWorkCursor)
        colour = RGB(0, 0, 0);
    if (m_Score.m_bPreviewDraw != 0)
        colour = view.m_crDimmed;

    CStaffMetrics m = StaffMetricsOf(context, cursor, &ratio);
    const StaffTypeTable& types = context->m_StaffTypes;
    // A type outside the table, or one with no line count, falls back to five lines.
    const int lines = type >= 0 && type < types.m_nCount && types.m_aTypes[type].m_nLineCount > 0
                          ? types.m_aTypes[type].m_nLineCount
                          : 5;
    // In background mode the velocity kind is drawn behind every stave, and the other kinds behind
    // the system's first stave alone. It must come before the lines, which would otherwise be
    // covered.
    IScoreControllers* controllers = m_Score.GetControllers();
    if (override != 0 && cursor != kWorkCursor && controllers != nullptr &&
        (view.m_bControllers & 0x0F) == kControllersBackground &&
        ((view.m_bControllers & 0xF0) == kVelocityKind || ::GetStaveIndex(context, cursor) == 0)) {
        LRect area{m.m_nZoomOrgX, m.m_nZoomOrgY, m.m_nZoomOrgX + m.m_nZoomWidth,
                   m.m_nZoomOrgY + m.m_nZoomHeight};
        const int widen = ControllerBandHeight(area.bottom - area.top, view);
        area.top -= widen;
        area.bottom += widen;
        controllers->DrawStaffBackground(dc, area, m_Score.GetTaggedScorePos(cursor));
    }
    // Moves the origin alone; spacing, width and thickness still come from the stave's own
    // metrics.
    if (preview != 0) {
        m.m_nZoomOrgX = x;
        m.m_nZoomOrgY = y;
    }
    // At small zooms the unit can round to 0, so a line is kept at least one pixel thick.
    const int thickness = std::max(m.m_nZoomUnit, 1);
    for (int line = 0; line < lines; ++line) {
        const int top = m.m_nZoomOrgY + line * m.m_nZoomSpace;
        dc.FillSolidRect({m.m_nZoomOrgX, top, m.m_nZoomOrgX + m.m_nZoomWidth, top + thickness},
                          colour);
    }
    return 1;
}

// Walks the staves once: a first bit records where a bracket or brace starts, and the matching
// last bit draws it from there. One start of each sort is remembered, so groups of the same sort
// must follow one another and can't nest.
void CPageRenderer::DrawBrackets(int cursor, CDC* dc, const CScaleRatio& ratio)
{
    ScoreContext* context = m_Score.GetContext();
    const SystemStaffTable* table = ::GetStaffTable(context, cursor);
    if (dc == nullptr || table == nullptr)
        return;
    const COLORREF colour = options().m_crDefault;
    int bracketTop = 0;
    int bracketX = 0;
    int braceTop = 0;
    int braceX = 0;
    int braceFirst = 0;
    UnselectStave(context, cursor);
    for (int stave = 0; stave < table->m_nCount && ::SelectStave(context, cursor, stave);
         ++stave) {
        const CStaffMetrics m = StaffMetricsOf(context, cursor, &ratio);
        const std::uint16_t bits = table->m_aEntries[stave].m_wGroupBits;
        const int unit = std::max(m.m_nZoomUnit, 1);
        // Tested before the last bit, so a stave carrying both gets a bracket of its own.
        if ((bits & kBracketFirst) != 0) {
            bracketTop = m.m_nZoomOrgY;
            bracketX = m.m_nZoomOrgX - m.m_nZoomSpace;
        }
        if ((bits & kBracketLast) != 0) {
            // The bar overshoots the staves by one unit at each end: from an origin of 100 to a
            // last stave ending at 132, with unit 1, it runs from 99 to 133.
            const int top = bracketTop - unit;
            const int bottom = m.m_nZoomOrgY + m.m_nZoomHeight + unit;
            dc->FillSolidRect({bracketX, top, bracketX + 2 * unit, bottom}, colour);
            const CTextFontSel music(*dc, 0, m.m_nZoomSpace, colour, TRANSPARENT);
            CGlyphPainter painter(&m);
            // The upper end is raised by its own height so that it sits on the bar; the lower end
            // starts where the bar stops.
            drawBracketEnd(*dc, m, kBracketTopGlyph, bracketX,
                           top - painter.GlyphHeight(kBracketTopGlyph, true));
            drawBracketEnd(*dc, m, kBracketBottomGlyph, bracketX, bottom);
        }
        if ((bits & kBraceFirst) != 0) {
            braceTop = m.m_nZoomOrgY;
            // Inside a bracket the brace moves one space further left to clear it. With the staff
            // at 200 and a space of 8 the bracket stands at 192 and the brace starts at 176
            // instead of 184.
            braceX = m.m_nZoomOrgX - ((bits & kInBracket) != 0 ? 3 : 2) * m.m_nZoomSpace;
            braceFirst = stave;
        }
        // A brace joins staves: a group of one staff (a new score of one
        // part, a system showing one staff of a piano) has none.
        if ((bits & kBraceLast) != 0 && stave > braceFirst)
            DrawBrace(*dc, {braceX, braceTop, braceX + m.m_nZoomSpace, m.m_nZoomOrgY + 4 * m.m_nZoomSpace},
                      colour);
    }
    UnselectStave(context, cursor);
}

// Draws the stave at the position into the rectangle, using cursor 0 for the lookup; the guard
// puts the cursor back on return.
void CPageRenderer::DrawStavePreview(CDC* dc, const LRect& rect, ScorePos position,
                                     const CScaleRatio& ratio)
{
    if (dc == nullptr)
        return;
    // The background is filled before the position is selected, so a refused position leaves a
    // blank preview and not old pixels.
    dc->FillSolidRect(rect, options().m_crPageBackground);
    const CCursorGuard guard(&m_Score, 0, false);
    // 0 says the cursor stood there already: only a refusal stops.
    if (m_Score.SelectScorePos(0, position) == kPosRefused)
        return;
    // While this is set drawStaffLines dims the lines. It is set after the last early return, so
    // the reset at the end is always reached.
    m_Score.m_bPreviewDraw = 1;
    const int height = rect.bottom - rect.top;
    // Centres the staff and leaves room for its controller bands. For a height of 64 and size 4
    // the staff takes 32, so it starts (32 + 1) / 2 = 16 below the top.
    const int y = rect.top + (height - ControllerBandUnscale(height, options()) + 1) / 2;
    ScoreContext* context = m_Score.GetContext();
    const SystemStaffTable* table = ::GetStaffTable(context, 0);
    const int stave = ::GetStaveIndex(context, 0);
    const int type = table != nullptr && stave >= 0 && stave < table->m_nCount
                         ? table->m_aEntries[stave].m_bStaffType
                         : 0;
    DrawStaffFrame(0, dc, ratio, type, 0, 1, rect.left, y);
    // The records need the same shifted origin as the lines, or they would land at the stave's
    // place on the page.
    CStaffMetrics m = StaffMetricsOf(context, 0, &ratio);
    m.m_nZoomOrgX = rect.left;
    m.m_nZoomOrgY = y;
    m_Staves.DrawStaffObjects(0, dc, &m);
    m_Score.m_bPreviewDraw = 0;
}
