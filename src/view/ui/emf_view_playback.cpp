// The score view during playback: each played note's stem (and the syllable
// being sung) is repainted, and the paint shows it magenta while the
// score's played notes hold it; the view follows the music by scrolling and
// turning pages, and acknowledges every message so that the sender can
// throttle itself.

#include "view/ui/emf_view.h"

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "layout/record_locators.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "view/lyric_layout.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

// The packed position's lyric line (line + 1 in the top three bits; none
// means the last line) and its staff.
constexpr int kLineShift = 29;
constexpr std::uint32_t kPositionMask = 0x1FFFFFFF;
constexpr int kLastLyricLine = 7;
// A new score part, page or system: the music moved on.
constexpr int kMovedOn = kPosScorePart | kPosPage | kPosSystem;
// A new system is left out on purpose: it may scroll the view, but it neither turns the page nor
// drops played notes.
constexpr int kPageChanged = kPosScorePart | kPosPage;
// Room about a repainted stem or syllable, pixels.
constexpr int kRepaintRoom = 2;

int pageOf(ScorePos pos)
{
    // Bits 16 to 23 hold the page within its score part: 0x02050000 is page 5 of part 2.
    return static_cast<int>((pos >> 16) & 0xFF);
}

LRect widened(const LRect& rect, int by)
{
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

} // namespace

void CEMFView::OnPlaybackMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    // Unsigned, so that shifting the lyric line down from the top bits brings no sign bits with
    // it.
    const auto packed = static_cast<std::uint32_t>(lParam);
    const int offset = static_cast<int>(wParam & 0xFFFF);
    switch (message) {
    case kMsgPlayNoteStart:
    case kMsgPlayEventStart:
    case kMsgPlayLyric:
        ShowPlayedNote(offset, packed, true);
        break;
    case kMsgPlayNoteEnd:
    case kMsgPlayEventEnd:
        ShowPlayedNote(offset, packed, false);
        break;
    case kMsgPlayFlush:
        OnNoteQueue();
        break;
    default:
        return;
    }
    // The acknowledgement goes out after the work, and also when the note was refused or changed
    // nothing. Only messages not handled here get none.
    if (m_Services.onPlaybackAck)
        m_Services.onPlaybackAck(message);
}

// Gives where pos's page starts in the strip, in scaled pixels, or zero when single pages are
// shown. On a cache miss it walks the bands with the page cursor and then puts that cursor back on
// pos.
SPoint CEMFView::playedPageOrigin(ScorePos pos)
{
    PlayedPage& cached = m_pPage->m_lastPlayedPage;
    if (m_pPage->m_nTrueScroll == kTrueScrollOff)
        return {0, 0};
    // Part and page together make the key, since page numbers start again in each part: part 2,
    // page 5 gives 0x205. An origin of zero counts as not cached and is worked out again.
    const int key = static_cast<int>((pos >> 24) << 8 | static_cast<std::uint32_t>(pageOf(pos)));
    if (key == cached.m_nKey && (cached.m_ptOrigin.x != 0 || cached.m_ptOrigin.y != 0))
        return cached.m_ptOrigin;
    CScore& score = *m_Document.GetScore();
    const int cursor = m_pPage->m_nCursor;
    // The pages before pos's page in the whole strip.
    int count = pageOf(pos);
    // Pages of the earlier parts are added to pos's own page index. With parts of 3 and 4 pages,
    // page 1 of part 2 gives 1 + 3 + 4 = 8, so eight steps from the first band.
    for (int part = 0; part < static_cast<int>(pos >> 24); ++part) {
        const CCursorGuard keep(&score, kWorkCursor, false);
        if (SelectScorePart(score.GetContext(), kWorkCursor, part) != 0)
            count += score.GetPageCount(kWorkCursor);
    }
    PageBand band;
    bool found = m_pPage->FirstPageBand(0, 0, band);
    for (int n = 0; found && n < count; ++n)
        found = m_pPage->NextPageBand(band);
    // Needed before either return: the callers read the played records through this same cursor.
    score.SelectScorePos(cursor, pos);
    if (!found)
        return {0, 0};
    // A band begins with half the gap between pages, so the sheet itself starts that much further
    // along the strip.
    const int half = m_pPage->Ratio().Scale(m_pPage->m_nPageGap / 2);
    cached.m_nKey = key;
    cached.m_ptOrigin = m_pPage->m_nTrueScroll == kTrueScrollHorizontal
                            ? SPoint{band.start + half, band.crossOffset}
                            : SPoint{band.crossOffset, band.start + half};
    return cached.m_ptOrigin;
}

// Joins the bounds of the chord and stem records into one rectangle in scaled pixels, relative to
// the page; the caller adds the page's origin.
LRect CEMFView::playedStemRect(int cursor, int chord, int stem)
{
    CScore& score = *m_Document.GetScore();
    LRect area{};
    for (const int offset : {chord, stem}) {
        CObjCursor record(&score, cursor, offset);
        LRect box{};
        // An offset of -1 means the part was not located. One missing part still leaves the
        // other's bounds, and with both missing the result is empty.
        if (offset < 0 || record.GetBounds(box) < 0)
            continue;
        record.StaveToPage(box);
        // The first box replaces the empty area instead of joining it, which would stretch the
        // result to the page's corner.
        area = area.IsEmpty() ? box
                              : LRect{std::min(area.left, box.left), std::min(area.top, box.top),
                                      std::max(area.right, box.right),
                                      std::max(area.bottom, box.bottom)};
    }
    if (!area.IsEmpty() && !m_pPage->Ratio().IsIdentity())
        m_pPage->Ratio().ScaleRect(area);
    return area;
}

LRect CEMFView::playedSyllableRect(int cursor, int chord, int line)
{
    CScore& score = *m_Document.GetScore();
    const std::unique_ptr<CDC> dc = GetClientDC();
    const CStaffMetrics m = StaffMetricsOf(score.GetContext(), cursor, &m_pPage->Ratio());
    LRect rect{};
    if (dc == nullptr || !LyricSyllableRect(score, cursor, *dc, chord, line, m, rect))
        return {};
    return rect;
}

void CEMFView::repaintPlayed(LRect rect, SPoint origin)
{
    if (rect.IsEmpty())
        return;
    // A stem at {10, 20, 14, 60} on a page at {100, 0} repaints {108, 18, 116, 62}.
    repaintScaled(widened({rect.left + origin.x, rect.top + origin.y, rect.right + origin.x,
                         rect.bottom + origin.y},
                        kRepaintRoom));
}

void CEMFView::ShowPlayedNote(int recordOffset, std::uint32_t packed, bool started)
{
    CScore* score = m_Document.GetScore();
    if (score == nullptr || IsImagePane())
        return;
    const auto lineBits = static_cast<int>(packed >> kLineShift);
    const int line = lineBits == 0 ? kLastLyricLine : lineBits - 1;
    const ScorePos pos = packed & kPositionMask;
    const int cursor = m_pPage->m_nCursor;
    // Compared before the cursor moves, because the end of a note on another page must not turn
    // the view back to that page; its page's entries are dropped instead.
    const int compared = score->ComparePos(cursor, pos);
    if (compared == kPosRefused)
        return;
    // Kept for the flush, which sends cursor 0 here when the music stops.
    score->m_dwPlayPos = pos;
    CPlayedNoteQueue& played = score->PlayedNotes();
    if (!started && (compared & kPageChanged) != 0) {
        played.DropPage(pageOf(pos));
        return;
    }
    const int selected = score->SelectScorePos(cursor, pos);
    if (selected == kPosRefused)
        return;
    const bool movedOn = (selected & kMovedOn) != 0;
    const bool pageChanged = (selected & kPageChanged) != 0;

    const std::uint8_t* record = GetObjectStream(score->GetContext(), cursor);
    record = record != nullptr ? record + recordOffset : nullptr;
    const auto part = static_cast<std::int16_t>(
        score->GetStaffEntryPart(cursor, score->GetStaveIndex(cursor)));
    PlayedNote note;
    note.pos = pos;
    note.part = part;
    bool changed = false;
    bool isNote = false;
    if (record != nullptr && HasTag(record, "not~")) {
        // These stay -1 for whatever is not found, which playedStemRect skips.
        int chord = -1;
        int stem = -1;
        int head = -1;
        LocateChordParts(*score, cursor, recordOffset, chord, stem, head);
        note.chord = static_cast<std::int16_t>(chord);
        note.stem = static_cast<std::int16_t>(stem);
        changed = played.Update(note, started);
        isNote = true;
    } else if (record != nullptr && HasTag(record, "vrte")) {
        int stem = 0;
        int head = 0;
        FindFirstNoteOfChord(*score, cursor, recordOffset, stem, head);
        note.chord = static_cast<std::int16_t>(recordOffset);
        note.stem = static_cast<std::int16_t>(stem);
        played.SetSyllable(note, line);
        changed = true;
    } else {
        return;
    }
    // An unchanged note still goes on when the music reached a new system, since the view may have
    // to follow.
    if (!changed && !movedOn)
        return;

    const SPoint origin = playedPageOrigin(pos);
    const LRect stem = isNote ? playedStemRect(cursor, note.chord, note.stem) : LRect{};
    // Only a starting note scrolls the view; an ending one is just repainted.
    if (started)
        followPlayed(movedOn, stem, origin);
    if (pageChanged && m_pPage->m_nTrueScroll == kTrueScrollOff) {
        // The page turns: the view shows pos's page, which the repaint draws.
        score->CopyCursorPosition(0, cursor, SL_PAGE);
        m_pPage->Layout(clientSize());
        afterMove();
        return;
    }
    if (isNote) {
        repaintPlayed(stem, origin);
        SyllableCell pending;
        // The syllable is repainted with the note only if it belongs to the same position, as the
        // cursor stands on that staff.
        if (played.TakePending(&pending) && pending.pos == pos)
            repaintPlayed(playedSyllableRect(cursor, pending.chord, pending.line), origin);
    } else {
        repaintPlayed(playedSyllableRect(cursor, note.chord, line), origin);
    }
}

// Scrolls only as far as needed: vertically when a new system is not wholly visible, horizontally
// when the stem is outside the view.
void CEMFView::followPlayed(bool movedOn, const LRect& stem, SPoint origin)
{
    CScore& score = *m_Document.GetScore();
    const SPoint at = m_pPage->Scroll().PixelPos();
    const LSize client = clientSize();
    const LRect visible{at.x, at.y, at.x + client.cx, at.y + client.cy};
    SPoint target = at;
    const CStaffMetrics m = StaffMetricsOf(score.GetContext(), m_pPage->m_nCursor, &m_pPage->Ratio());
    if (movedOn) {
        SRect system{};
        if (score.GetSystemRect(m_pPage->m_nCursor, system) != 0) {
            LRect area{system.left, system.top, system.right, system.bottom};
            if (!m_pPage->Ratio().IsIdentity())
                m_pPage->Ratio().ScaleRect(area);
            const int top = area.top + origin.y;
            const int bottom = area.bottom + origin.y;
            // Leaves m_nZoomHeight of room above the system: a top at 500 with a height of 40
            // scrolls to 460, and never above 0.
            if (top < visible.top || bottom > visible.bottom)
                target.y = std::max(top - m.m_nZoomHeight, 0);
        }
    }
    if (!stem.IsEmpty()) {
        const int left = stem.left + origin.x;
        const int right = stem.right + origin.x;
        // Within a system the stem goes to the view's left edge, leaving the music ahead in sight;
        // on a new system the view returns to the page's left edge.
        if (left < visible.left || right > visible.right)
            target.x = movedOn ? origin.x : left;
    }
    if (target.x == at.x && target.y == at.y)
        return;
    if (m_pPage->Scroll().ScrollToPixel(target.x, target.y)) {
        syncScrollBars();
        viewport()->update();
    }
}

// Empties the queue of played notes, repainting each stem on its own staff, then resets it and
// moves cursor 0 to the last played position.
void CEMFView::OnNoteQueue()
{
    CScore* score = m_Document.GetScore();
    if (score == nullptr)
        return;
    CPlayedNoteQueue& played = score->PlayedNotes();
    const int cursor = m_pPage->m_nCursor;
    {
        const CCursorGuard keep(score, cursor, false);
        PlayedNote entry;
        while (played.PopNext(entry)) {
            // An entry whose staff is gone is passed over: the flush still
            // ends, so no stem is left magenta after the music stops.
            if (score->SelectScorePos(cursor, entry.pos) == kPosRefused)
                continue;
            // The two arguments may be evaluated in either order, because playedPageOrigin leaves
            // the cursor on entry.pos.
            repaintPlayed(playedStemRect(cursor, entry.chord, entry.stem),
                          playedPageOrigin(entry.pos));
        }
    }
    played.Reset();
    // Cursor 0 goes to where the music stopped, each level that selects
    // nothing taking its first element.
    ScoreContext* context = score->GetContext();
    score->CheckScorePos(score->m_dwPlayPos, 0);
    // Runs from the outer level to the inner, as each element is chosen within the one selected
    // above it.
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        if (GetIndexAtDepth(context, 0, depth) < 0)
            SelectAtDepth(context, 0, depth, 0);
    viewport()->update();
}
