/*
 * Works out the font, the height and the box of a row's lyric syllables from the stored score,
 * without drawing anything. LyricSyllableRect ties the steps together: it makes the chord's font,
 * takes the first line's y from FirstLyricLineY and steps down by whole line heights.
 * FirstLyricLineY picks one of three sources for that y, the last being LastStaveLyricOffset.
 * Stored positions are in page units and are scaled only when the metrics have a zoom, whereas
 * text sizes come from the DC and are used as measured.
 */
#include "view/lyric_layout.h"

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "layout/record_locators.h"
#include "store/chord_cursor.h"
#include "store/chord_lyrics.h"
#include "store/formatted_text.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/stave_block.h"
#include "store/text_styles.h"
#include "view/scaled_font.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The room between the last stave of a system, or what its row draws under
// it, and its first verse line, page units.
constexpr int kBelowLastStaff = 20;

int scaled(const CStaffMetrics& m, int v)
{
    return m.HasZoom() ? m.m_pRatio->Scale(v) : v;
}

} // namespace

const TextStyle* LyricStyleOf(CScore& score, int cursor, int chord)
{
    const CChordCursor cursorOn(&score, cursor, chord);
    if (const TextStyle* style = cursorOn.GetLyricFont())
        return style;
    return score.m_TextStyles.GetAt(0);
}

bool CreateLyricFont(CScore& score, int cursor, int chord, const CDC& dc,
                     const CScaleRatio* ratio, CFont& font)
{
    const TextStyle* style = LyricStyleOf(score, cursor, chord);
    return style != nullptr &&
           font.CreateFontIndirect(MakeScaledFont(style->m_Font, score.GetContext(), cursor, dc, ratio));
}

// Starts from the staff's height and lowers it to the deepest record box that still lies within
// reach. With a height of 80, a reach of 150 and boxes ending at 95 and 400, the second is ignored
// and the result is 95 + 20 = 115.
int LastStaveLyricOffset(CScore& score, int cursor)
{
    auto* block = reinterpret_cast<std::uint8_t*>(score.GetStaveHeader(cursor));
    if (block == nullptr)
        return 0;
    const StaveHeader* header = StaveHeaderOf(block);
    const SRect& staff = header->m_rcStaff;
    int lowest = staff.bottom - staff.top;
    // Only what lies within the staff's band counts: a box beyond it (a
    // damaged or stray record) would push the words off the page.
    SRect own{};
    SRect band{};
    // Both values count from the staff's top, as the record boxes do. Without a band the reach is
    // the staff's own height, so no record can push the words lower.
    const int reach = score.GetStaffBand(cursor, own, band) != 0 ? band.bottom - staff.top : lowest;
    for (int at = 0; at < header->m_nUsed;) {
        const auto* record = reinterpret_cast<const VovObject*>(StaveStreamOf(block) + at);
        // A record of size zero would never advance the offset, so the walk stops there.
        if (RecordSizeOf(StaveStreamOf(block) + at) == 0)
            break;
        if (!IsPartTag(record->m_szTag) && record->m_rcBox.bottom <= reach)
            lowest = std::max<int>(lowest, record->m_rcBox.bottom);
        at += RecordSizeOf(StaveStreamOf(block) + at);
    }
    return lowest + kBelowLastStaff;
}

int FirstLyricLineY(CScore& score, int cursor, const CStaffMetrics& m, int lineHeight, int lines)
{
    const StaveHeader* stave = score.GetStaveHeader(cursor);
    if (stave == nullptr)
        return 0;
    // Read as signed: zero and negative values both mean that the stave has no offset of its own.
    const auto offsetWord = static_cast<std::int16_t>(stave->m_wKept16);
    if (offsetWord > 0)
        return scaled(m, offsetWord) + m.m_nZoomOrgY;
    SRect own{};
    SRect band{};
    if (score.GetStaveIndex(cursor) + 1 < score.GetStaveCount(cursor) &&
        score.GetStaffBand(cursor, own, band) != 0)
        // The band of a staff reaches down to the next staff's top.
        return (scaled(m, band.bottom - own.bottom) - lines * lineHeight) / 2 + scaled(m, own.bottom);
    return scaled(m, stave->m_rcStaff.top + LastStaveLyricOffset(score, cursor));
}

bool LyricSyllableRect(CScore& score, int cursor, CDC& dc, int chord, int line,
                       const CStaffMetrics& m, LRect& out)
{
    const CChordCursor on(&score, cursor, chord);
    const std::uint8_t* record = on.GetObject();
    if (record == nullptr || !HasTag(record, "vrte") || line < 0)
        return false;
    const char* lyric = on.GetLyric();
    if (lyric == nullptr)
        return false;
    const CFormattedText text(lyric);
    // The row's drawing wraps a played line by the row's line count.
    const int rowLines = GetMaxLyricLines(score, cursor);
    line %= rowLines;
    if (line >= text.CountLines())
        return false;
    CFont font;
    if (!CreateLyricFont(score, cursor, chord, dc, m.m_pRatio, font))
        return false;
    // Declared after the font, so the selection ends before the font is destroyed.
    const CSelectObject<CFont> selected(dc, &font);
    std::string syllable = text.GetLine(line) + ' ';
    const std::uint8_t style = text.GetLineStyle(line);
    if ((style & 0x0F) == kKindExtender)
        syllable += '_';
    const LSize size = dc.GetTextExtent(syllable);
    const int lineHeight = dc.GetTextExtent(" ").cy;
    LRect box{};
    on.GetLyricRect(box);
    const int left = scaled(m, box.left) + m.m_nZoomOrgX;
    const int right = scaled(m, box.right) + m.m_nZoomOrgX;
    const std::vector<int> chords = RowChordOffsets(score.GetContext(), cursor);
    // Being first means being the row's first chord, with or without a lyric before it to compare
    // against; that syllable is left-aligned whatever its style byte says.
    const bool first = !chords.empty() && chords.front() == chord;
    const int x = first || (style & kStyleAlignLeft) != 0 ? left - kLyricLeftAlignShift
                                                          : (left + right - size.cx) / 2;
    const int y = FirstLyricLineY(score, cursor, m, lineHeight, rowLines) + line * lineHeight;
    out = {x, y, x + size.cx, y + size.cy};
    return true;
}
