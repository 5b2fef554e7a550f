/*
 * Two mouse drags that change one vertical distance in the score: the lyric word of a stave header
 * and the header top of a score part. Both run as Begin, any number of Move calls, then End. Begin
 * tests the mode, the button and the press point, and opens an edit only when the press hits. Move
 * recomputes the value from the value at the press plus the whole distance pulled, so limits
 * applied on the way do not add up. End closes the edit after a real change and reverts it
 * otherwise.
 */
#include "editing/header_drags.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "layout/stave_records.h"
#include "store/chord_cursor.h"
#include "store/obj_cursor.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/stave_block.h"
#include "view/lyric_layout.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr int kLyricStaffEdit = 512;
constexpr int kTitleScoreEdit = 32;
// The header's visibility bits: title, subtitle.
constexpr std::uint8_t kShowTitle = 0x01;
constexpr std::uint8_t kShowSubtitle = 0x02;

bool DragModeHeld(bool leftButton)
{
    // Either of the two mode bits is enough, but the left button is needed in both cases.
    const std::uint32_t mode = TheEditorState().ModeWord();
    return leftButton && (mode & (kModeEditShape | kModeEditShapeKeys)) != 0;
}

std::int16_t& LyricWord(StaveHeader& header)
{
    // The word is viewed as signed in place. The result is a reference into the stave header, so
    // assigning to it changes the score.
    return reinterpret_cast<std::int16_t&>(header.m_wKept16);
}

// Edges left and top inside, right and bottom outside.
bool Contains(const LRect& rect, SPoint point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

bool HasText(const char* text, std::size_t capacity)
{
    return capacity > 0 && text[0] != '\0';
}

} // namespace

// ---- Lyric line -----------------------------------------------------------------------

void CLyricLineDrag::Reset()
{
    m_pScore = nullptr;
    m_Metrics.Clear();
    m_nOffset = 0;
    m_ptPress = {0, 0};
    m_bActive = m_bMoved = false;
}

int CLyricLineDrag::GetLyricOffset(CScore* score, const CStaffMetrics& metrics)
{
    if (score == nullptr)
        return 0;
    StaveHeader* header = score->GetStaveHeader(0);
    if (header == nullptr)
        return 0;
    if (LyricWord(*header) != 0)
        return LyricWord(*header);
    // Cursor 0 is moved to the next staff only to read its top and is stepped back at once, so
    // callers find it where it was. The metrics passed in must be those of the staff cursor 0
    // stood on before.
    if (score->SelectStave(0, kSelectNext) != 0) {
        SRect next{};
        score->GetStaveRect(0, next);
        score->SelectStave(0, -1);
        const int a = metrics.m_nHeight;
        const int d = next.top - metrics.m_nOrgY;
        // The sum comes to half of d, rounded down: a staff height of 40 and a next top 120 below
        // give 40 + (40 >> 1) = 60. With d at 60 the shifted term is negative and the result is
        // 30. When d equals the height, the last-staff rule below is used instead.
        if (d != a)
            return a + ((d - 2 * a) >> 1);
    }
    return LastStaveLyricOffset(*score, 0);
}

int CLyricLineDrag::Begin(CScore& score, SPoint point, bool leftButton)
{
    if (!DragModeHeld(leftButton))
        return 0;
    Reset();
    m_pScore = &score;
    m_Metrics = StaffMetricsOf(score.GetContext(), 0, nullptr);
    CChordCursor chords(&score, 0, 0);
    // The chords serve only to show that the staff has a lyric at all; the band tested below is
    // the same for each of them.
    for (int at = chords.FindNext(ObjTag("vrte")); at >= 0; at = chords.FindNext(ObjTag("vrte"))) {
        const std::uint8_t* record = chords.GetObject();
        if (record == nullptr || ChordView(record).m_nLyric <= 0)
            continue;
        const int offset = GetLyricOffset(&score, m_Metrics);
        // The band is the staff's own rectangle moved down by the lyric offset. A staff at y 100
        // that is 40 high, with an offset of 60, is grabbed from y 160 to 199.
        LRect band{m_Metrics.m_nOrgX, m_Metrics.m_nOrgY, m_Metrics.m_nOrgX + m_Metrics.m_nWidth,
                   m_Metrics.m_nOrgY + m_Metrics.m_nHeight};
        band.Offset(0, offset);
        if (!Contains(band, point))
            continue;
        // The edit is opened before the default is written into the header, so that a press
        // without a move can take that write back through Revert in End.
        m_Edit.Open(score, kLyricStaffEdit);
        // A default offset becomes the staff's own, so the drag starts from it.
        LyricWord(*score.GetStaveHeader(0)) = static_cast<std::int16_t>(offset);
        m_nOffset = offset;
        m_ptPress = point;
        m_bActive = true;
        return 1;
    }
    return 0;
}

int CLyricLineDrag::Move(SPoint point)
{
    if (!m_bActive || point.y == m_ptPress.y || m_pScore == nullptr)
        return 0;
    StaveHeader* header = m_pScore->GetStaveHeader(0);
    if (header == nullptr)
        return 0;
    // The distance is measured from the press, not from the last move; m_nOffset stays as Begin
    // set it.
    const int value = static_cast<std::int16_t>(m_nOffset + (point.y - m_ptPress.y));
    SRect staff{};
    SRect band{};
    m_pScore->GetStaffBand(0, staff, band);
    // The lowest offset allowed is the distance from the staff's top to the bottom of its band.
    const int limit = band.bottom - staff.top;
    // The floor is 1 because GetLyricOffset reads a word of 0 as no offset of its own. An offset
    // of 60 pulled up by 80 gives -20 and is kept as 1. The limit is applied after the floor and
    // wins over it.
    const int kept = std::max(value, 1);
    LyricWord(*header) = static_cast<std::int16_t>(kept >= limit ? limit : kept);
    m_bMoved = true;
    return 1;
}

int CLyricLineDrag::End()
{
    if (!m_bActive)
        return 0;
    // The flag is read before Reset clears it, as it decides both the fate of the edit and the
    // result.
    const bool moved = m_bMoved;
    if (moved)
        m_Edit.Close(true);
    else
        m_Edit.Revert();
    // Reset zeroes the press point, but it is kept past the end of the drag.
    const SPoint press = m_ptPress;
    Reset();
    m_ptPress = press;
    return moved ? 1 : 0;
}

// ---- Title block ----------------------------------------------------------------------

void CTitleDrag::Reset()
{
    m_pScore = nullptr;
    // This value is what marks the drag as inactive; IsActive looks at nothing else.
    m_nStartTop = kNoTitleDrag;
    m_nPageHeight = 0;
    m_bMoved = false;
}

int CTitleDrag::Begin(CScore& score, SPoint point, bool leftButton)
{
    if (!DragModeHeld(leftButton))
        return 0;
    Reset();
    ScoreContext* context = score.GetContext();
    // The title block belongs to the first page of a part, so a press on a later page is refused.
    if (score.GetPageIndex(0) != 0)
        return 0;
    const ScorePart* part = GetScoreCursor(context, 0)->m_pScorePart;
    if (part == nullptr)
        return 0;
    // A line counts only when it has text and its visibility bit is set. One such line is enough
    // to make the whole block draggable.
    const bool title = HasText(context->m_szTitle, sizeof context->m_szTitle) &&
                       (part->m_bHeaderVisibility & kShowTitle) != 0;
    const bool subtitle = HasText(context->m_szSubtitle, sizeof context->m_szSubtitle) &&
                          (part->m_bHeaderVisibility & kShowSubtitle) != 0;
    if (!title && !subtitle)
        return 0;
    const PageFormat* format = GetEffectivePageFormat(context, 0);
    if (format == nullptr)
        return 0;
    // The word is stored unsigned but holds a signed top: 0xFFF6 is read as -10.
    const int top = static_cast<std::int16_t>(part->m_wWord);
    // The block spans the page between its margins, whatever the width of the text, so a press
    // beside a short title also takes hold.
    const LRect box{format->LeftMargin(), top, format->Width() - format->RightMargin(),
                    top + kTitleBlockHeight};
    if (!Contains(box, point))
        return 0;
    m_pScore = &score;
    m_nStartTop = top;
    m_nPageHeight = format->Height();
    m_ptPress = point;
    // All refusals lie above this point, so a press that misses leaves neither an open edit nor an
    // active drag.
    m_Edit.Open(score, kTitleScoreEdit);
    return 1;
}

int CTitleDrag::Move(SPoint point)
{
    if (!IsActive() || point.y == m_ptPress.y)
        return 0;
    ScorePart* part = GetScoreCursor(m_pScore->GetContext(), 0)->m_pScorePart;
    if (part == nullptr)
        return 0;
    // A block dragged off the page could never be grabbed again.
    const int highest = std::max(m_nPageHeight - kTitleBlockHeight, 0);
    const int top = std::clamp(m_nStartTop + (point.y - m_ptPress.y), 0, highest);
    part->m_wWord = static_cast<std::uint16_t>(top);
    m_bMoved = true;
    return 1;
}

int CTitleDrag::End()
{
    if (!IsActive())
        return 0;
    const bool moved = m_bMoved;
    // Reset does not touch m_Edit, so the edit has to be settled here, before the drag is
    // forgotten.
    if (moved)
        m_Edit.Close(true);
    else
        m_Edit.Revert();
    const SPoint press = m_ptPress;
    Reset();
    m_ptPress = press;
    return moved ? 1 : 0;
}
