// A page row of the score: the header of a score part's first page, its
// systems with their part names, the page number and the margin frame.

#include "page_renderer.h"

#include "platform/string_table.h"
#include "platform/text_font_sel.h"
#include "score_renderer.h"
#include "scaled_font.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tagged_cursors.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vovdoc_strings.h"

#include <cstring>

namespace
{

// Text styles of the header.
constexpr int kTitleStyle = 2;
constexpr int kComposerStyle = 3;
// Header flags.
constexpr int kShowTitle = 1;
constexpr int kShowSubtitle = 2;
constexpr int kOwnName = 4;
constexpr int kSeveralParts = 8;
constexpr int kShowTempo = 16;
// Bit 3 of a score part's first byte hides its whole header.
constexpr std::uint8_t kHeaderHidden = 0x08;
// Below the title, the composer line; the tempo mark only over a staff
// lower than this.
constexpr int kTitleLine = 200;
constexpr int kTempoMinTop = 150;
// The page number: its line above the page's bottom, the room it needs
// below the last system, its size and colour.
constexpr int kPageNumberRise = 160;
constexpr int kPageNumberRoom = 80;
constexpr int kPageNumberSize = 25;
constexpr int kPageNumberCategory = 1;
constexpr COLORREF kPageNumberColour = RGB(0, 0, 0);
// The margin frame and system frames: the grey stock brush.
constexpr COLORREF kFrameColour = RGB(128, 128, 128);
// The unit of the tempo mark's box.
constexpr int kTempoUnit = 25;

// Reads up to the first zero or the capacity, so a name that fills its array without a terminator
// is not read past its end.
std::string boundedText(const char* text, std::size_t capacity)
{
    return std::string(text, strnlen(text, capacity));
}

// Selects a text style's font for the device for the life of the object.
class CStyleFont
{
public:
    // A missing style or a font that cannot be made leaves the device context untouched and
    // m_pPrevious null, which IsSelected and the destructor read as nothing to draw with or put
    // back.
    CStyleFont(CScore& score, int style, int cursor, CDC& dc, const CScaleRatio& ratio)
        : m_dc(dc)
    {
        const TextStyle* entry = score.m_TextStyles.GetAt(style);
        if (entry == nullptr ||
            !m_Font.CreateFontIndirect(
                MakeScaledFont(entry->m_Font, score.GetContext(), cursor, dc, &ratio)))
            return;
        m_pPrevious = dc.SelectObject(&m_Font);
        m_crPrevious = dc.SetTextColor(entry->m_dwColour);
    }
    // Runs before m_Font is destroyed, so the font is out of the device context by the time it
    // goes.
    ~CStyleFont()
    {
        if (m_pPrevious == nullptr)
            return;
        m_dc.SelectObject(m_pPrevious);
        m_dc.SetTextColor(m_crPrevious);
    }
    CStyleFont(const CStyleFont&) = delete;
    CStyleFont& operator=(const CStyleFont&) = delete;
    bool IsSelected() const { return m_pPrevious != nullptr; }

private:
    CDC& m_dc;
    CFont m_Font;
    const CFont* m_pPrevious = nullptr;
    COLORREF m_crPrevious = 0;
};

void drawAligned(CDC& dc, int x, int y, unsigned align, const std::string& text)
{
    const unsigned previous = dc.SetTextAlign(align);
    dc.TextOut(x, y, text);
    dc.SetTextAlign(previous);
}

} // namespace

void FrameRectangle(CDC& dc, const LRect& rect)
{
    // A pen of width 0 draws one device pixel at any scale. The pen and brush are declared before
    // their selectors, so they are deselected before they are destroyed.
    const CPen pen{PS_SOLID, 0, kFrameColour};
    const CBrush hollow{RGB(255, 255, 255), true};
    const CSelectObject<CPen> usePen(dc, &pen);
    const CSelectObject<CBrush> useBrush(dc, &hollow);
    dc.Rectangle(rect);
}

// One pass over the pattern, so a percent sign inside the title is never expanded. "%s - Part %d"
// with "Suite" and 2 gives "Suite - Part 2"; a percent sign before another character is copied as
// it stands.
std::string FormatPartTitle(const std::string& pattern, const std::string& title, int number)
{
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
            text += pattern[i + 1] == 's' ? title : std::to_string(number);
            ++i;
            continue;
        }
        text += pattern[i];
    }
    return text;
}

int CPageRenderer::DrawPage(int cursor, CDC* dc, const CScaleRatio& ratio, int highlight)
{
    if (dc == nullptr)
        return 1;
    const CCursorGuard guard(&m_Score, cursor, false);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    ScoreContext* context = m_Score.GetContext();
    if (GetCursorLevel(context, cursor) < SL_PAGE) {
        const ScoreCursor& working = context->m_aCursors[0];
        ResetCursor(context, cursor);
        ::SelectScorePart(context, cursor, working.m_anIndex[0]);
        ::SelectPage(context, cursor, working.m_anIndex[1]);
    }
    const PageFormat* format = GetEffectivePageFormat(context, cursor);
    if (format == nullptr) {
        // The guard puts back only the cursor, so each way out from here must restore the
        // background mode itself.
        dc->SetBkMode(previousMode);
        return 1;
    }
    const int left = ratio.Scale(format->LeftMargin());
    const int right = ratio.Scale(format->Width() - format->RightMargin());
    const int page = ::GetPageIndex(context, cursor);
    if (page == 0)
        drawHeader(cursor, *dc, ratio, left, right);
    // drawHeader can return with the first system still selected.
    UnselectSystem(context, cursor);
    if (m_bHeaderOnlyOnce) {
        // Cleared only now because drawHeader has to read it first.
        m_bHeaderOnlyOnce = false;
    } else {
        const int mode = options().PartNameMode();
        for (int system = 0; ::SelectSystem(context, cursor, system); ++system) {
            DrawSystem(cursor, dc, ratio, highlight);
            // The first system of page 0 is left out because drawHeader has already drawn its part
            // names.
            if (mode != kPartNamesNone && (page != 0 || system != 0))
                DrawPartNames(cursor, dc, ratio);
            UnselectStave(context, cursor);
        }
        UnselectSystem(context, cursor);
        drawPageNumber(cursor, *dc, ratio, left, right);
    }
    if ((options().m_wOptions & kViewDrawRectangles) != 0) {
        // Words 8 and 9 serve as the top and bottom margins and are read as signed, so 0xFFF6
        // means -10 and not 65526. The frame is built in page units and scaled as a whole.
        LRect margins{format->LeftMargin(), static_cast<std::int16_t>(format->m_awWords[8]),
                      format->Width() - format->RightMargin(),
                      format->Height() - static_cast<std::int16_t>(format->m_awWords[9])};
        ratio.ScaleRect(margins);
        FrameRectangle(*dc, margins);
    }
    dc->SetBkMode(previousMode);
    return 1;
}

// Reduces the header to a set of flags, draws the title and composer lines from them, then selects
// the first system for the tempo mark and part names. It leaves that system selected for the
// caller to release.
void CPageRenderer::drawHeader(int cursor, CDC& dc, const CScaleRatio& ratio, int left, int right)
{
    ScoreContext* context = m_Score.GetContext();
    const ScorePart* part = context->m_aCursors[cursor].m_pScorePart;
    const std::string title = boundedText(context->m_szTitle, sizeof context->m_szTitle);
    const std::string subtitle = boundedText(context->m_szSubtitle, sizeof context->m_szSubtitle);
    const std::string name = boundedText(part->m_szName, sizeof part->m_szName);
    int flags = 0;
    if (!title.empty() && (part->m_bHeaderVisibility & 1) != 0)
        flags |= kShowTitle;
    if (!subtitle.empty() && (part->m_bHeaderVisibility & 2) != 0)
        flags |= kShowSubtitle;
    if (!name.empty())
        flags |= kOwnName;
    if (::GetScorePartCount(context) > 1)
        flags |= kSeveralParts;
    if (context->m_nTempo > 0)
        flags |= kShowTempo;
    // Drops the title, composer line and tempo mark together; the part names at the end do not
    // depend on the flags.
    if ((part->m_bFlags & kHeaderHidden) != 0)
        flags = 0;

    int y = ratio.Scale(static_cast<std::int16_t>(part->m_wWord));
    // Governs only the two text lines; the tempo mark and part names below do not consult it.
    const bool draw = !m_bHeaderOnlyOnce;
    // A score of several parts enters here even when no title is shown: the text stays empty, but
    // the line is still used up, so the composer line keeps its height.
    if ((flags & (kShowTitle | kSeveralParts)) != 0) {
        const CStyleFont font(m_Score, kTitleStyle, cursor, dc, ratio);
        std::string text;
        // The subtitle and tempo bits are masked off so that the comparisons can be exact. With
        // title "Suite" and several parts, a part named "Viola" gives 1 + 4 + 8 = 13 and "Suite -
        // Viola"; an unnamed second part gives 9 and the numbered pattern. In a score of one part
        // its own name is ignored.
        const int shown = flags & (kShowTitle | kOwnName | kSeveralParts);
        if (shown == kShowTitle || shown == (kShowTitle | kOwnName))
            text = title;
        else if (shown == (kShowTitle | kSeveralParts))
            text = FormatPartTitle(std::string(platform::LoadString(IDS_TITLE_OF_PART)), title,
                                   ::GetScorePartIndex(context, cursor) + 1);
        else if (shown == (kShowTitle | kOwnName | kSeveralParts))
            text = title + " - " + name;
        if (draw && font.IsSelected())
            drawAligned(dc, (left + right) / 2, y, TA_CENTER | TA_TOP, text);
        y += ratio.Scale(kTitleLine);
    }
    if ((flags & kShowSubtitle) != 0) {
        const CStyleFont font(m_Score, kComposerStyle, cursor, dc, ratio);
        if (draw && font.IsSelected())
            drawAligned(dc, right, y, TA_RIGHT | TA_TOP, subtitle);
    }
    UnselectSystem(context, cursor);
    // Without a first stave there is nothing to place the tempo mark or the names against.
    if (!::SelectSystem(context, cursor, 0) || !::SelectStave(context, cursor, 0))
        return;
    if ((flags & kShowTempo) != 0 && ::GetStaveRect(context, cursor)->top > kTempoMinTop)
        DrawTempoMark(cursor, &dc, ratio, 0, 0);
    UnselectStave(context, cursor);
    if (options().PartNameMode() != kPartNamesNone)
        DrawPartNames(cursor, &dc, ratio);
}

void CPageRenderer::drawPageNumber(int cursor, CDC& dc, const CScaleRatio& ratio, int left,
                                   int right)
{
    ScoreContext* context = m_Score.GetContext();
    const int systems = ::GetSystemCount(context, cursor);
    if (systems <= 0 || !::SelectSystem(context, cursor, systems - 1))
        return;
    // Read while the last system is still selected; the rest of the method needs only the page.
    const int bottom = ::GetSystemRect(context, cursor)->bottom;
    UnselectSystem(context, cursor);
    const PageFormat* format = GetEffectivePageFormat(context, cursor);
    const int line = format->Height() - kPageNumberRise;
    const int page = ::GetPageIndex(context, cursor);
    const int which = options().m_wPageNumbers & 3;
    // On a page 3000 high the line is at 2840, so the last system must end above 2760 or the
    // number is dropped. The low two bits choose the pages: 2 shows no number, 1 skips the first
    // page.
    if (bottom + kPageNumberRoom >= line || which == 2 || (which == 1 && page == 0))
        return;
    const CTextFontSel font(dc, kPageNumberCategory, ratio.Scale(kPageNumberSize),
                            kPageNumberColour, TRANSPARENT);
    if (!font.IsSelected())
        return;
    const std::string text = "- " + std::to_string(page + 1) + " -";
    const int y = ratio.Scale(line);
    // The next two bits choose the place: a setting of 5 (binary 0101) puts the number at the left
    // margin and omits it on the first page.
    switch ((options().m_wPageNumbers >> 2) & 3) {
    case 1:
        drawAligned(dc, left, y, TA_LEFT | TA_TOP, text);
        break;
    case 2: {
        TextMetrics metrics;
        dc.GetTextMetrics(metrics);
        // The width is estimated from the average character width: "- 12 -" has six characters, so
        // at an average of 10 it starts 60 left of the margin, and its right edge only roughly
        // meets it.
        drawAligned(dc, right - static_cast<int>(text.size()) * metrics.tmAveCharWidth, y,
                    TA_LEFT | TA_TOP, text);
        break;
    }
    default:
        drawAligned(dc, (left + right) / 2, y, TA_CENTER | TA_TOP, text);
    }
}

// Needs a stave selected in the cursor. It repeats the caller's test of the staff's top, so a
// direct call is held to the same limit; x and y shift the mark in device units.
void CPageRenderer::DrawTempoMark(int cursor, CDC* dc, const CScaleRatio& ratio, int x, int y)
{
    ScoreContext* context = m_Score.GetContext();
    const SRect* staff = ::GetStaveRect(context, cursor);
    if (dc == nullptr || context->m_nTempo == 0 || staff == nullptr || staff->top <= kTempoMinTop)
        return;
    CTempoMarkCursor mark(&m_Score, cursor, -1);
    if (!mark.CreateDetached())
        return;
    mark.SetQuarterTempo(context->m_nTempo, context->m_nBeatUnit);
    // The box is measured in this scaled unit. At a ratio of 1, c is 25, and a staff at left 100,
    // top 400 gives left 112, right 262, top 225 and bottom 306, which keeps the mark clear above
    // the staff.
    const int c = ratio.Scale(kTempoUnit);
    LRect rect;
    rect.left = x + ratio.Scale(staff->left) + c / 2;
    rect.right = rect.left + 6 * c;
    rect.top = ratio.Scale(staff->top) + y - 7 * c;
    rect.bottom = rect.top + 13 * c / 4;
    const COLORREF previous = dc->SetBkColor(options().m_crPageBackground);
    mark.Draw(*dc, rect, options().m_crDefault, TRANSPARENT);
    dc->SetBkColor(previous);
}
