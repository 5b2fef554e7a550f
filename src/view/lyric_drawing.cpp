// The lyrics of a staff row: verse lines under the row, each syllable
// centred on its chord or left-aligned, joined by hyphens, extenders and
// melisma dashes, the syllable being typed on grey and the one being played
// picked out.

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "layout/record_locators.h"
#include "lyric_layout.h"
#include "lyric_lines.h"
#include "lyric_runs.h"
#include "platform/vov_document_block.h"
#include "renderer_seams.h"
#include "scaled_font.h"
#include "score_renderer.h"
#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/text_styles.h"
#include "view/record_frame.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace
{

constexpr int kVerseLines = kMaxTextLines;
constexpr int kEndMarginUnits = 5;
// A line left pending with this kind is drawn only after the walk, out to the row's right margin;
// closeConnector draws nothing for it.
constexpr std::uint8_t kKindEndOfRow = 11;
constexpr std::size_t kMaxSyllable = 256;

// What each verse line of the row carries from chord to chord.
struct VerseLine {
    // Right end of the last non-empty syllable, its trailing blank included, or the row's left
    // origin until there is one. It moves on even when the clip leaves that syllable undrawn,
    // because connectors start from it.
    int m_nLastEnd = 0;
    // Right end of the latest extender or inside-word syllable, so a run of them is joined by one
    // long line.
    int m_nConnectorEnd = 0;
    int m_nY = 0;
    // Kind code of the connector still to be drawn, 0 for none. It waits until a later syllable or
    // the row's end fixes where it stops.
    int m_nPending = 0;
    // Set when a chord has no run for this line and cleared by the next non-empty syllable. While
    // it is set, the dashes inside a word stop at the connector's end instead of reaching on to
    // the new syllable.
    bool m_bEmptyMark = false;
    bool m_bDrawn = false;
    // Whether the clip touches the line's band, asked once it is placed.
    bool m_bVisible = false;
};

// Puts the DC's font, colour, alignment and background back as they were.
class CLyricDcScope
{
public:
    explicit CLyricDcScope(CDC& dc)
        : m_dc(dc), m_pFont(dc.GetCurrentFont()), m_crText(dc.GetTextColor()),
          m_nAlign(dc.GetTextAlign()), m_nBkMode(dc.GetBkMode())
    {
    }
    ~CLyricDcScope()
    {
        m_dc.SelectObject(m_pFont);
        m_dc.SetTextColor(m_crText);
        m_dc.SetTextAlign(m_nAlign);
        m_dc.SetBkMode(m_nBkMode);
    }
    CLyricDcScope(const CLyricDcScope&) = delete;
    CLyricDcScope& operator=(const CLyricDcScope&) = delete;

private:
    CDC& m_dc;
    const CFont* m_pFont;
    COLORREF m_crText;
    unsigned m_nAlign;
    int m_nBkMode;
};

int scaleBy(const CStaffMetrics& m, int v)
{
    return m.HasZoom() ? m.m_pRatio->Scale(v) : v;
}

} // namespace

// Walks the row's records once and carries one VerseLine per verse line from chord to chord: a
// syllable is measured, the connector before it is closed, then its text is drawn. Connectors
// still pending after the walk are drawn last. Returns 0 only when a lyric font cannot be made or
// selected, and 1 otherwise, also when there was nothing to draw.
int CScoreRenderer::drawLyrics(int cursor, CDC& dc, CStaffMetrics& m)
{
    ScoreContext* context = m_Score.GetContext();
    const StaveHeader* stave = m_Score.GetStaveHeader(cursor);
    if (context == nullptr || stave == nullptr)
        return 1;
    const bool underline = (g_VovDocBlock.OptionWord2() & kDocOpt2MelismaUnderline) != 0;
    const ScorePos rowPosition = m_Score.GetScorePos(cursor);
    IRendererSeams& seams = notationSeams();

    std::array<VerseLine, kVerseLines> lines;
    for (VerseLine& line : lines)
        line.m_nLastEnd = line.m_nConnectorEnd = m.m_nZoomOrgX;
    // Two slots that alternate at each change of style, so the next font is built in the one that
    // is not selected in the DC.
    std::array<CFont, 2> fonts;
    int currentFont = -1;
    const TextStyle* currentStyle = nullptr;
    bool placed = false;
    int lineHeight = 0;
    // What the joining lines take from the lyric font, measured when a line
    // is first drawn in it.
    std::optional<LyricLineMetrics> joinMetrics;
    // Measures the font selected at the time of the call, so a connector is drawn with the font of
    // the chord that closes it, not of the one that opened it.
    const auto joins = [&]() -> const LyricLineMetrics& {
        if (!joinMetrics)
            joinMetrics = MeasureLyricLines(dc);
        return *joinMetrics;
    };
    bool first = true;
    // 0 means not counted yet; a row without lyrics never needs the count.
    int rowLines = 0;
    // Declared after the fonts so that it is destroyed before them: the DC gets its earlier font
    // back while the lyric fonts still exist. It stays empty until a chord gets as far as drawing,
    // which the end of the method tests.
    std::optional<CLyricDcScope> restore;

    // The largest number of verse lines of the row's chords, at least 1.
    const auto maxLyricLines = [&] {
        if (rowLines == 0)
            rowLines = GetMaxLyricLines(m_Score, cursor);
        return rowLines;
    };
    // The first verse line's y, once the first lyric font is selected.
    const auto placeLines = [&] {
        // The height comes from the first lyric font and serves the whole row; a later chord in
        // another style does not move the lines. With a first y of 300 and a height of 20, the
        // third line lies at 340.
        lineHeight = dc.GetTextExtent(" ").cy;
        const int y = FirstLyricLineY(m_Score, cursor, m, lineHeight, maxLyricLines());
        for (int i = 0; i < kVerseLines; ++i) {
            VerseLine& line = lines[i];
            line.m_nY = y + i * lineHeight;
            // The huge horizontal extent makes this a test of the vertical band alone. A line is
            // therefore followed through the whole row or skipped throughout, and its connector is
            // never built from only some of the chords.
            line.m_bVisible = dc.RectVisible(
                {-kBeyondAnyDevice, line.m_nY, kBeyondAnyDevice, line.m_nY + lineHeight});
        }
        placed = true;
    };
    // Draws and closes the pending connector of a line before a syllable
    // whose box starts at `left`.
    const auto closeConnector = [&](VerseLine& line, int left, bool empty, bool editing) {
        // With no syllable before it in the row, the line starts halfway between the row's origin
        // and the connector's end: origin 100 and end 180 give 140.
        const int start =
            line.m_bDrawn ? line.m_nLastEnd : (m.m_nZoomOrgX + line.m_nConnectorEnd) / 2;
        switch (line.m_nPending) {
        case kKindHyphen:
            DrawCentredHyphen(dc, joins(), line.m_nLastEnd, left, line.m_nY);
            break;
        case kKindExtender:
            DrawLyricExtender(dc, joins(), start, line.m_nConnectorEnd, line.m_nY);
            break;
        case kKindInsideWord:
            // An underline ends at the connector's end. Dashes do so too after a chord without
            // text for this line; otherwise they run up to the new syllable, centred unless that
            // syllable is empty and not being typed.
            if (underline)
                DrawLyricExtender(dc, joins(), line.m_nLastEnd, line.m_nConnectorEnd, line.m_nY);
            else if (line.m_bEmptyMark)
                DrawLyricHyphen(dc, joins(), start, line.m_nConnectorEnd, line.m_nY, false);
            else
                DrawLyricHyphen(dc, joins(), start, left, line.m_nY, !empty || editing);
            break;
        default:
            break;
        }
    };

    int at = 0;
    for (int offset = 0; offset >= 0;) {
        // Starting at -1 ends the loop when the walk supplies no further offset, while `at` keeps
        // the last offset visited for settleIteration.
        int next = -1;
        const std::uint8_t* record = walkRecord(cursor, offset, next);
        at = offset;
        offset = next;
        if (record == nullptr || TagOfRecord(record) != ObjTag("vrte"))
            continue;
        const CChordCursor chord(&m_Score, cursor, at);
        const char* lyric = chord.GetLyric();
        if (lyric == nullptr) {
            // A chord without a lyric interrupts all the lines. It also uses up the row's first
            // position, so a syllable on a later chord is not left-aligned merely for being the
            // first one with text.
            for (VerseLine& line : lines)
                line.m_bEmptyMark = true;
            first = false;
            continue;
        }
        // A chord that is not to be drawn leaves pending connectors and empty marks untouched, so
        // a connector passes over it.
        if (!ShouldDrawObject(dc, RecordHeaderOf(record).m_bFlags)) {
            first = false;
            continue;
        }
        const TextStyle* style = chord.GetLyricFont();
        if (style == nullptr)
            style = m_Score.m_TextStyles.GetAt(0);
        if (style == nullptr) {
            first = false;
            continue;
        }
        if (!restore) {
            // The DC's state is saved before the first change to it. TA_LEFT also implies top
            // alignment, so the y of each line is the top of its text cell.
            restore.emplace(dc);
            dc.SetTextAlign(TA_LEFT);
            dc.SetBkMode(TRANSPARENT);
        }
        // Styles are compared by address, so consecutive chords that share one keep the selected
        // font.
        if (style != currentStyle) {
            const int slot = currentFont == 0 ? 1 : 0;
            const LogFont description =
                MakeScaledFont(style->m_Font, context, cursor, dc, m.m_pRatio);
            if (!fonts[slot].CreateFontIndirect(description) ||
                dc.SelectObject(&fonts[slot]) == nullptr) {
                settleIteration(cursor, at);
                return 0;
            }
            currentFont = slot;
            currentStyle = style;
            // The cached widths and ascent belong to the previous font and would misplace dashes
            // and underlines in the new one.
            joinMetrics.reset();
        }
        if (!placed)
            placeLines();

        // The order matters: dimming replaces whatever colour the object has, the edit or style
        // colour replaces only the default one, so a chord's own colour survives, and black
        // printing comes last and overrides them.
        COLORREF colour = GetObjectColor(cursor, at, &m);
        if (m_Options.ControllerOverlay() || m_bDim)
            colour = m_Options.m_crDimmed;
        else if (colour == m_Options.m_crDefault)
            colour = (m_dwEditMode & kEditShapeMode) != 0 ? kEditShapeColour : style->m_dwColour;
        if ((m_Options.m_wOptions & kViewPrintInBlack) != 0)
            colour = RGB(0, 0, 0);

        LRect box{};
        chord.GetLyricRect(box);
        const int boxLeft = scaleBy(m, box.left) + m.m_nZoomOrgX;
        const int boxRight = scaleBy(m, box.right) + m.m_nZoomOrgX;
        const int played = seams.FindPlayedChord(cursor, at);
        const int playedLine = played >= 0 ? played % maxLyricLines() : -1;

        const CLyricRuns text(lyric);
        const int runs = std::min(text.Count(), kVerseLines);
        for (int i = 0; i < runs; ++i) {
            VerseLine& line = lines[i];
            // A verse line whose band the clip does not touch shows nothing
            // of its syllables or connectors: it is neither measured nor
            // drawn.
            if (!line.m_bVisible)
                continue;
            const std::uint8_t styleByte = text.Style(i);
            const int code = styleByte & 0x0F;
            // The syllable and one blank, in place; a syllable longer than
            // the buffer is cut.
            char buffer[kMaxSyllable + 1];
            // One byte is kept for the blank, so at most 255 bytes of text are taken. The blank
            // counts in the measured width and so keeps a following connector off the letters.
            const std::size_t length = std::min(text.Text(i).size(), kMaxSyllable - 1);
            std::memcpy(buffer, text.Text(i).data(), length);
            buffer[length] = ' ';
            const std::string_view syllable(buffer, length + 1);
            const bool empty = length == 0;
            const bool editing = m_LyricEdit.IsActive() && m_LyricEdit.m_nChord == at &&
                                 m_LyricEdit.m_Position == rowPosition && m_LyricEdit.m_nLine == i;
            const LSize size = dc.GetTextExtent(syllable);
            // With a box from 200 to 224 and a syllable 30 wide, centring gives (424 - 30) / 2 =
            // 197 and left alignment gives 195.
            const int left = first || (styleByte & kStyleAlignLeft) != 0
                                 ? boxLeft - kLyricLeftAlignShift
                                 : (boxLeft + boxRight - size.cx) / 2;
            const COLORREF ink = i == playedLine ? kPlayedSyllableColour : colour;
            dc.SetTextColor(ink);
            if (code == kKindExtender || code == kKindInsideWord) {
                // These kinds only push the connector's end along; nothing is joined until a
                // syllable of another kind follows or the row ends.
                line.m_nConnectorEnd = left + size.cx;
                line.m_nPending = code;
            } else if (!(code == kKindWordEnd && empty && !editing &&
                         line.m_nPending == kKindHyphen)) {
                // An empty word end that is not being typed does not get here while a hyphen is
                // pending, so the hyphen waits for a later syllable and is centred in the whole
                // gap.
                closeConnector(line, left, empty, editing);
                // An empty syllable with nothing pending opens no connector of its own.
                if (!(line.m_nPending == 0 && empty && !editing))
                    line.m_nPending = code;
            }
            if (editing) {
                const LRect cell{left, line.m_nY, left + size.cx, line.m_nY + size.cy};
                // The background has to go down before the text, which it would otherwise cover.
                dc.FillSolidRect(cell, kEditedSyllableBack);
                // The stored box is relative to the row's origin and free of zoom, so the origin
                // is subtracted before unscaling.
                LRect stored{cell.left - m.m_nZoomOrgX, cell.top - m.m_nZoomOrgY,
                             cell.right - m.m_nZoomOrgX, cell.bottom - m.m_nZoomOrgY};
                if (m.HasZoom())
                    m.m_pRatio->UnscaleRect(stored);
                m_LyricEdit.m_rcSyllable = stored;
            }
            // Only the syllables the clip reaches are drawn (a played stem's
            // repaint would otherwise lay out the whole line's text); every
            // one is measured, for the connectors that join them.
            if (!empty && dc.RectVisible({left, line.m_nY, left + size.cx, line.m_nY + size.cy})) {
                dc.TextOut(left, line.m_nY, syllable);
                if (editing && m_LyricEdit.m_nSelEnd > m_LyricEdit.m_nSelStart) {
                    // The clamps keep both ends inside the syllable and its blank, and the end not
                    // before the start: for "la " a selection of 1 to 9 becomes 1 to 3 and covers
                    // "a ".
                    const int from = std::clamp(m_LyricEdit.m_nSelStart, 0,
                                                static_cast<int>(syllable.size()));
                    const int to = std::clamp(m_LyricEdit.m_nSelEnd, from,
                                              static_cast<int>(syllable.size()));
                    const int x = left + dc.GetTextExtent(syllable.substr(0, from)).cx;
                    const std::string_view part = syllable.substr(from, to - from);
                    dc.FillSolidRect({x, line.m_nY, x + dc.GetTextExtent(part).cx,
                                      line.m_nY + size.cy},
                                     kEditedSelectionBack);
                    // Flipping the 24 colour bits sets the selected part off from the rest: black
                    // ink turns white.
                    dc.SetTextColor(ink ^ 0xFFFFFF);
                    dc.TextOut(x, line.m_nY, part);
                }
            }
            if (!empty) {
                line.m_nLastEnd = left + size.cx;
                line.m_bDrawn = true;
                line.m_bEmptyMark = false;
            }
        }
        // Verses this chord has no run for count as interrupted, just as for a chord without a
        // lyric.
        for (int i = runs; i < kVerseLines; ++i)
            lines[i].m_bEmptyMark = true;
        first = false;
    }
    settleIteration(cursor, at);
    // No chord got as far as drawing, so no font was selected and no line was placed.
    if (!restore)
        return 1;
    for (VerseLine& line : lines) {
        if (line.m_nPending == 0 || !line.m_bVisible)
            continue;
        switch (line.m_nPending) {
        case kKindHyphen:
            // With no syllable to the right, the hyphen is centred in a gap of three blanks: after
            // an end at 200, with blanks 4 wide, its centre is at 206.
            DrawCentredHyphen(dc, joins(), line.m_nLastEnd, line.m_nLastEnd + dc.GetTextExtent("   ").cx,
                              line.m_nY);
            break;
        case kKindExtender:
            DrawLyricExtender(dc, joins(), line.m_nLastEnd, line.m_nConnectorEnd, line.m_nY);
            break;
        case kKindEndOfRow:
            // With origin 100, width 1000 and a unit of 2, the line runs to 1090.
            DrawLyricExtender(dc, joins(), line.m_nLastEnd,
                              m.m_nZoomOrgX + m.m_nZoomWidth - kEndMarginUnits * m.m_nZoomUnit,
                              line.m_nY);
            break;
        case kKindInsideWord:
            if (underline)
                DrawLyricExtender(dc, joins(), line.m_nLastEnd, line.m_nConnectorEnd, line.m_nY);
            else
                DrawLyricHyphen(dc, joins(), line.m_nLastEnd, line.m_nConnectorEnd, line.m_nY, false);
            break;
        default:
            break;
        }
    }
    return 1;
}
