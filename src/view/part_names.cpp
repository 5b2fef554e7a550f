// The part names or numbers at the left of a system, and the room they
// take: the width of the name column and how far it reaches past the left
// margin.

#include "page_renderer.h"

#include "geometry/staff_metrics.h"
#include "score_renderer.h"
#include "scaled_font.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

constexpr int kNameStyle = 4;
// Full names and abbreviations are cut to these lengths where they are
// drawn; the overhang tries shorter abbreviations first.
constexpr std::size_t kNameLength = 16;
constexpr std::size_t kAbbreviationLength = 6;
// The column's largest left edge, and the room beside it.
constexpr int kNameColumnLeft = 12;
constexpr std::uint8_t kPartHeaderHidden = 0x08;

// Both indices count from 0, so this holds for the first system of page 0 alone. The answer
// selects full names or abbreviations, the font height and the margin rule of the overhang.
bool onFirstSystem(ScoreContext* context, int cursor)
{
    return ::GetPageIndex(context, cursor) == 0 && ::GetSystemIndex(context, cursor) == 0;
}

// The instrument-name style's font for the device, at 3/4 of its height on
// systems after the first.
bool makeNameFont(CScore& score, int cursor, const CDC& dc, const CScaleRatio* ratio, bool first,
                  CFont& font)
{
    // The same style gives DrawPartNames its text colour. With no style in the slot no font is
    // made, and the callers then report no overhang or draw nothing.
    const TextStyle* style = score.m_TextStyles.GetAt(kNameStyle);
    if (style == nullptr)
        return false;
    LogFont description = MakeScaledFont(style->m_Font, score.GetContext(), cursor, dc, ratio);
    // The product is taken before the division, so a height of 20 becomes 15; 3 / 4 on its own
    // would be 0 in integers.
    if (!first)
        description.lfHeight = description.lfHeight * 3 / 4;
    return font.CreateFontIndirect(description);
}

// Text no longer than the limit comes back whole; longer text loses its end, with no ellipsis
// added.
std::string cut(const std::string& text, std::size_t length)
{
    return text.substr(0, std::min(text.size(), length));
}

} // namespace

// The width of the widest label, in the units of `dc` with `font` selected, so a zoomed font gives
// a zoomed width. It answers 0 when the cursor has no score part.
int CPageRenderer::widestLabel(int cursor, const CFont& font, CDC& dc, bool fullNames,
                               std::size_t length)
{
    ScoreContext* context = m_Score.GetContext();
    const ScorePart* part = context->m_aCursors[cursor].m_pScorePart;
    if (part == nullptr)
        return 0;
    const CSelectObject<CFont> use(dc, &font);
    int widest = 0;
    // This runs over the instruments of the whole score part, not the staves of the current
    // system, so systems that show different staves still get the same column width from the same
    // font and label kind.
    for (int n = 0; n < part->m_Master.m_nCount && n < kMaxStaves; ++n) {
        const std::string label = fullNames ? GetInstrumentName(part->m_aParts, n, &context->m_Templates)
                                            : GetInstrumentShortName(part->m_aParts, n,
                                                                     &context->m_Templates);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(cut(label, length)).cx));
    }
    return widest;
}

// The caller supplies the font already scaled: DrawPartNames passes a zoomed one, GetNameOverhang
// one without zoom. A null `dc` is replaced by a measuring context that lives until the return; if
// none can be made the width is 0.
int CPageRenderer::GetNameColumnWidth(int cursor, const CFont& font, CDC* dc)
{
    std::unique_ptr<CDC> own;
    if (dc == nullptr) {
        own = MakeMeasureDC();
        dc = own.get();
    }
    if (dc == nullptr)
        return 0;
    const bool first = onFirstSystem(m_Score.GetContext(), cursor);
    return widestLabel(cursor, font, *dc, first, first ? kNameLength : kAbbreviationLength);
}

// Measured without the zoom, since the font is made with no ratio. The first system answers the
// whole reach of its full names, with no margin taken off; later systems answer the excess over
// the left margin, at least 0.
int CPageRenderer::GetNameOverhang(int cursor, CDC* dc)
{
    ScoreContext* context = m_Score.GetContext();
    const ScoreCursor& selection = context->m_aCursors[cursor];
    if (selection.m_pScorePart == nullptr ||
        (selection.m_pScorePart->m_bFlags & kPartHeaderHidden) != 0)
        return 0;
    std::unique_ptr<CDC> own;
    if (dc == nullptr) {
        own = MakeMeasureDC();
        dc = own.get();
    }
    const SystemStaffTable* table = ::GetStaffTable(context, cursor);
    const PageFormat* format = GetEffectivePageFormat(context, cursor);
    // The count test also protects the index of the last entry below.
    if (dc == nullptr || table == nullptr || format == nullptr || table->m_nCount <= 0)
        return 0;
    const bool first = onFirstSystem(context, cursor);
    CFont font;
    if (!makeNameFont(m_Score, cursor, *dc, nullptr, first, font))
        return 0;
    // The last staff of the system decides the size; a type past the end of the type table counts
    // as size 0.
    const int type = table->m_aEntries[table->m_nCount - 1].m_bStaffType;
    const StaffTypeTable& types = context->m_StaffTypes;
    const int size = type < types.m_nCount ? types.m_aTypes[type].m_nSize : 0;
    // A staff size of 24 gives 24 / 4 + 12 = 18.
    const int base = size / 4 + kNameColumnLeft;
    if (first)
        return base + GetNameColumnWidth(cursor, font, dc);
    const int margin = format->LeftMargin();
    // Three characters are tried first and two when they don't fit. With base 18, margin 30 and a
    // three-character width of 15, 18 + 15 + 12 = 45 exceeds 30; a two-character width of 10 then
    // gives 18 + 10 + 12 - 30 = 10.
    int width = widestLabel(cursor, font, *dc, false, 3);
    if (base + width + kNameColumnLeft > margin)
        width = widestLabel(cursor, font, *dc, false, 2);
    // A margin of 1 to 11 stands in for the usual 12, in line with DrawPartNames, which starts the
    // column at the margin when that is smaller.
    width += margin >= 1 && margin <= 11 ? margin : kNameColumnLeft;
    return std::max(base + width - margin, 0);
}

void CPageRenderer::DrawPartNames(int cursor, CDC* dc, const CScaleRatio& ratio)
{
    int mode = options().PartNameMode();
    ScoreContext* context = m_Score.GetContext();
    const ScorePart* part = context->m_aCursors[cursor].m_pScorePart;
    const SystemStaffTable* table = ::GetStaffTable(context, cursor);
    const PageFormat* format = GetEffectivePageFormat(context, cursor);
    if (dc == nullptr || mode == kPartNamesNone || part == nullptr || table == nullptr ||
        format == nullptr)
        return;
    const bool first = onFirstSystem(context, cursor);
    // Unless names are switched off, the first system shows full names, even when the option asks
    // for numbers. Later systems follow the option, and names-only leaves them blank.
    if (first)
        mode = kPartNamesOnly;
    else if (mode == kPartNamesOnly)
        return;
    CFont font;
    const TextStyle* style = m_Score.m_TextStyles.GetAt(kNameStyle);
    if (style == nullptr || !makeNameFont(m_Score, cursor, *dc, &ratio, first, font))
        return;
    const int margin = ratio.Scale(format->LeftMargin());
    // The column starts at the margin or at 12 scaled, whichever is smaller, and a negative margin
    // counts as 12. Without zoom a margin of 8 gives 8 and one of 30 gives 12.
    const int x = margin >= 0 && margin <= ratio.Scale(kNameColumnLeft) ? margin
                                                                          : ratio.Scale(kNameColumnLeft);
    const int width = GetNameColumnWidth(cursor, font, dc);
    // Only the sign is used: the overhang is measured without zoom and can't be compared with the
    // zoomed `width`.
    const bool overhangs = GetNameOverhang(cursor, dc) > 0;

    const CSelectObject<CFont> use(*dc, &font);
    const unsigned previousAlign = dc->SetTextAlign(TA_LEFT | TA_BASELINE);
    const COLORREF previousColour = dc->SetTextColor(style->m_dwColour);
    UnselectStave(context, cursor);
    // The walk ends early at the first stave that can't be selected. Each stave is selected before
    // its metrics are read, because StaffMetricsOf works from the cursor.
    for (int stave = 0; stave < table->m_nCount && ::SelectStave(context, cursor, stave);
         ++stave) {
        const CStaffMetrics m = StaffMetricsOf(context, cursor, &ratio);
        // Decided once, at the top stave, so that one system doesn't mix full names and
        // abbreviations. `width` keeps the measure of the full names after the switch.
        if (stave == 0 && mode == kPartNamesOnly && x + width >= m.m_nZoomOrgX)
            mode = kPartNamesAndAbbreviations;
        const int entryPart = table->m_aEntries[stave].m_bPart;
        std::string text;
        // The part index counts from 0, so entry 0 is labelled "1.".
        if (mode == kPartNumbers)
            text = std::to_string(entryPart + 1) + ".";
        else if (mode == kPartNamesOnly)
            text = cut(GetInstrumentName(part->m_aParts, entryPart, &context->m_Templates),
                       kNameLength);
        else
            text = cut(GetInstrumentShortName(part->m_aParts, entryPart, &context->m_Templates),
                       kAbbreviationLength);
        // The baseline lies a quarter of the stave's height above its bottom: origin 100 and
        // height 40 give 130. This relies on the TA_BASELINE alignment set above.
        const int baseline = m.m_nZoomOrgY + m.m_nZoomHeight - m.m_nZoomHeight / 4;
        const int textWidth = static_cast<int>(dc->GetTextExtent(text).cx);
        // Overhanging labels start at the column's left edge; otherwise each is centred. With x
        // 12, width 60 and a text of 20 the label starts at 12 + 20 = 32.
        dc->TextOut(overhangs ? x : x + (width - textWidth) / 2, baseline, text);
    }
    UnselectStave(context, cursor);
    // The context belongs to the caller, so its colour and alignment are put back.
    dc->SetTextColor(previousColour);
    dc->SetTextAlign(previousAlign);
}
