// The score view's rectangles and staves under the mouse: the rubber band
// and the live selection with its auto-scroll, the marking over one page or
// a strip of pages, the active staff following the pointer, the current
// tool over a rectangle, and the hover.

#include "view/ui/emf_view.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/tool_table.h"
#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "layout/record_locators.h"
#include "layout/rect_union.h"
#include "layout/span_marks.h"
#include "platform/painter_dc.h"
#include "selection/hit_test.h"
#include "selection/mouse_action_flags.h"
#include "selection/rect_selection.h"
#include "selection/selection_marks_clear.h"
#include "store/part_midi_reads.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "notation_tools/tool_dispatch.h"
#include "view/ui/view_text_services.h"
#include "view/view_options.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QTimer>
#include <algorithm>
#include <array>

namespace
{

// A Ctrl rectangle narrower or lower than this (page units) keeps the marks.
constexpr int kCtrlKeepSize = 8;
// Room about the marks a click cleared.
constexpr int kClearedMargin = 100;
// Room about what a selection changed in a strip of pages (page units).
constexpr int kStripMarginX = 10;
constexpr int kStripMarginY = 100;
// Room above and below cursor 0's system while a trill's stems are marked.
constexpr int kTrillMarkMargin = 50;
// The tools a note entered with a beam alternates between.
constexpr int kRightBeam = tool_id::kRightBeam;
constexpr int kLeftBeam = tool_id::kLeftBeam;
// A voice's port or channel that says "the score's default".
constexpr int kDefaultMidi = 255;

// The span tools, zero-terminated as they are kept.
constexpr std::array<int, 9> kSpanTools = {16504, 16505, 16436, 16440, 16506,
                                           16507, 16546, 16547, 0};
constexpr int kTrillTool = 16440;
// The edit-mode bit that says a note entered at the pointer gets its stem down.
constexpr std::uint32_t kModeStemDownBit = 0x2;

LRect grown(const LRect& rect, int dx, int dy)
{
    return {rect.left - dx, rect.top - dy, rect.right + dx, rect.bottom + dy};
}

LRect unite(LRect a, const LRect& b)
{
    JoinRect(a, b);
    return a;
}

bool sameRect(const LRect& a, const LRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether `outer` holds all of `inner`; an empty one is held by any.
bool covers(const LRect& outer, const LRect& inner)
{
    if (inner.IsEmpty())
        return true;
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// What of `a` lies outside `b`, when that is one rectangle: `b` spans the
// whole width (or height) of `a` and covers one end of it. Otherwise `a`.
LRect uncoveredPart(LRect a, const LRect& b)
{
    if (b.IsEmpty())
        return a;
    if (covers(b, a))
        return {};
    if (b.left <= a.left && b.right >= a.right) {
        if (b.top <= a.top && b.bottom > a.top)
            a.top = b.bottom;
        else if (b.bottom >= a.bottom && b.top < a.bottom)
            a.bottom = b.top;
    } else if (b.top <= a.top && b.bottom >= a.bottom) {
        if (b.left <= a.left && b.right > a.left)
            a.left = b.right;
        else if (b.right >= a.right && b.left < a.right)
            a.right = b.left;
    }
    return a;
}

// What a live selection in a strip of pages repaints: nothing when the same
// marks cover the same area, else what changed between the area cleared and
// the area marked — the part of the larger the smaller leaves, or both.
LRect changedMarks(const LRect& before, const LRect& after, bool sameCount)
{
    if (sameRect(before, after) && sameCount)
        return {};
    if (covers(before, after))
        return uncoveredPart(before, after);
    if (covers(after, before))
        return uncoveredPart(after, before);
    return unite(before, after);
}

LRect toLRect(const SRect& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

bool holds(const SRect& rect, SPoint point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

} // namespace

bool CEMFView::IsSpanTool(int tool)
{
    for (const int span : kSpanTools) {
        if (span == 0)
            return false;
        if (span == tool)
            return true;
    }
    return false;
}

bool CEMFView::systemHoldsMarks() const
{
    const ScoreCursor* cursor = GetScoreCursor(m_Document.GetScore()->GetContext(), 0);
    return cursor != nullptr && cursor->m_pSystem != nullptr &&
           (cursor->m_pSystem->m_abKept[0] & kHoldsSelection) != 0;
}

LRect CEMFView::scaledPageRect(const LRect& rect) const
{
    LRect scaled = rect;
    m_pPage->Ratio().ScaleRect(scaled);
    return scaled;
}

ToolViewExtras CEMFView::toolExtras()
{
    ToolViewExtras extras;
    extras.pTextTool = m_pTextTool.get();
    extras.pRatio = &m_pPage->Ratio();
    // The release has already taken the right button out of the buttons
    // held; the press says which button made the gesture.
    extras.bRightButton = m_bRightPress;
    extras.pRunModes = m_pPage->m_pModeFlags;
    extras.bMarkKey = m_bMarkKey;
    extras.pServices = m_Services.pToolServices;
    extras.pRepeats = m_Services.pRepeatsQuestion;
    extras.pChordDialogs = m_Services.pChordDialogs;
    extras.pfnDrumClefNotice = m_Services.pfnDrumClefNotice;
    extras.pfnTempoNotice = m_Services.pfnTempoNotice;
    extras.bBeamsCrossBarlines = (Staves().m_Options.m_wOptions & kViewBeamsCrossBarlines) != 0;
    return extras;
}

void CEMFView::pausePlaybackForEdit()
{
    if (m_Services.onEditPausesPlayback)
        m_Services.onEditPausesPlayback();
}

// ---- The tracker's overlays ----------------------------------------------------------

void CEMFView::InvertOutline(const LRect& rect)
{
    LRect& band = m_pPage->m_rcRubberBand;
    repaintScaled(band);
    const bool erase = band.left == rect.left && band.top == rect.top && band.right == rect.right &&
                       band.bottom == rect.bottom;
    band = erase ? LRect{} : rect;
    repaintScaled(band);
}

void CEMFView::InvertDragFrame(const LRect& rect)
{
    LRect& frame = m_pPage->m_rcDragFrame;
    repaintScaled(frame);
    const bool erase = frame.left == rect.left && frame.top == rect.top &&
                       frame.right == rect.right && frame.bottom == rect.bottom;
    frame = erase ? LRect{} : rect;
    repaintScaled(frame);
}

// ---- Selection --------------------------------------------------------------------------

int CEMFView::SelectInRect(int cursor, LRect& rect, int mode)
{
    CScore& score = *m_Document.GetScore();
    const bool keep = (m_nKeyFlags & MK_CONTROL) != 0 &&
                      (std::abs(rect.Width()) < kCtrlKeepSize || std::abs(rect.Height()) < kCtrlKeepSize);
    const bool select = (m_nMouseAction & kMouseTrackRect) != 0;
    if (m_pPage->m_nTrueScroll == kTrueScrollOff) {
        if (!select) {
            // A click that drags no rectangle only clears the marks.
            if (keep) {
                rect = {};
                return 0;
            }
            LRect area{};
            const int before = score.MarkedCount();
            CollectDirtyRect(score, cursor, &area);
            rect = before != 0 ? grown(area, kClearedMargin, kClearedMargin) : LRect{};
            return 0;
        }
        return ::SelectInRect(score, cursor, rect, !keep, mode) ? 1 : 0;
    }
    return selectInStrip(cursor, rect, keep, select, mode);
}

// A strip of pages: the marks of every page go first, then each page the
// rectangle covers from its first is marked in its own units. The areas are
// strip units: page units with each page moved to its place in the strip.
int CEMFView::selectInStrip(int cursor, LRect& rect, bool keep, bool select, int mode)
{
    CScore& score = *m_Document.GetScore();
    CPageView& page = *m_pPage;
    const CScaleRatio& ratio = page.Ratio();
    const bool vertical = page.m_nTrueScroll == kTrueScrollVertical;
    const int half = ratio.Scale(page.m_nPageGap / 2);
    const auto originOf = [&](const PageBand& band) {
        return SPoint{ratio.Unscale(vertical ? band.crossOffset : band.start + half),
                      ratio.Unscale(vertical ? band.start + half : band.crossOffset)};
    };
    const ScorePos position = score.GetScorePos(cursor);
    LRect before{};
    int cleared = 0;
    PageBand band;
    if (!keep) {
        for (bool found = page.FirstPageBand(0, 0, band); found; found = page.NextPageBand(band)) {
            // A score part marked as a whole shows on all of its pages.
            if (score.IsScorePartSelected(page.m_nCursor) != 0) {
                score.SelectWholeScorePart(page.m_nCursor, false);
                viewport()->update();
            }
            LRect area{};
            cleared += ClearPageMarks(score, page.m_nCursor, &area);
            const SPoint origin = originOf(band);
            area.Offset(origin.x, origin.y);
            JoinRect(before, area);
        }
        score.SetMarkedCount(0);
    }
    LRect after{};
    int selected = 0;
    int answer = 0;
    const LRect wanted = NormalizedRect(rect);
    bool found = select && page.FirstPageBand(ratio.Scale(wanted.left), ratio.Scale(wanted.top), band);
    const int firstPart = found ? score.GetScorePartIndex(page.m_nCursor) : -1;
    while (found && score.GetScorePartIndex(page.m_nCursor) == firstPart) {
        const SPoint origin = originOf(band);
        const PageFormat* format = GetEffectivePageFormat(score.GetContext(), page.m_nCursor);
        if (format == nullptr)
            break;
        const LRect sheet{origin.x, origin.y, origin.x + format->Width(), origin.y + format->Height()};
        if (wanted.right < sheet.left || wanted.bottom < sheet.top || wanted.left > sheet.right ||
            wanted.top > sheet.bottom)
            break;
        LRect part{std::max(wanted.left, sheet.left) - origin.x, std::max(wanted.top, sheet.top) - origin.y,
                   std::min(wanted.right, sheet.right) - origin.x,
                   std::min(wanted.bottom, sheet.bottom) - origin.y};
        const bool goesOn = vertical ? wanted.bottom > sheet.bottom : wanted.right > sheet.right;
        if (goesOn || RectTouchesSystems(score, page.m_nCursor, part))
            SelectSystemsInRect(score, page.m_nCursor, part);
        else
            SelectObjectsInRect(score, page.m_nCursor, part, false, mode);
        answer = score.MarkedCount() != 0 ? 1 : 0;
        if (answer == 0)
            break;
        selected += score.MarkedCount();
        part.Offset(origin.x, origin.y);
        JoinRect(after, part);
        found = page.NextPageBand(band);
    }
    score.SetMarkedCount(selected);
    rect = changedMarks(before, after, cleared == selected);
    if (!rect.IsEmpty() && !vertical) {
        // Side by side, pages of different heights: the area takes the
        // height of every page it spans.
        for (found = page.FirstPageBand(ratio.Scale(rect.left), 0, band);
             found && band.start < ratio.Scale(rect.right); found = page.NextPageBand(band)) {
            const PageFormat* format = GetEffectivePageFormat(score.GetContext(), page.m_nCursor);
            const SPoint origin = originOf(band);
            if (format != nullptr)
                JoinRect(rect, {rect.left, origin.y, rect.right, origin.y + format->Height()});
        }
    }
    score.SelectScorePos(cursor, position);
    if (!rect.IsEmpty())
        rect = grown(rect, kStripMarginX, kStripMarginY);
    return answer;
}

int CEMFView::TrackActiveStaff(SPoint point, LRect& rect)
{
    CScore& score = *m_Document.GetScore();
    const int view = m_pPage->m_nCursor;
    rect = {};
    if (score.CompareCursorPositions(0, view, SL_PAGE) != 0) {
        score.CopyCursorPosition(0, view, SL_PAGE);
        score.SelectSystem(0, 0);
        score.SelectStave(0, 0);
        return 1;
    }
    const int oldSystem = score.GetSystemIndex(0);
    const int oldStave = score.GetStaveIndex(0);
    SRect oldRect{};
    score.GetStaveRect(0, oldRect);
    CCursorGuard guard(&score, view, false);
    const int systems = score.GetSystemCount(view);
    for (int system = 0; system < systems; ++system) {
        SRect systemRect{};
        if (score.SelectSystem(view, system) == 0 || score.GetSystemRect(view, systemRect) == 0 ||
            !holds(systemRect, point))
            continue;
        const int staves = score.GetStaveCount(view);
        for (int stave = 0; stave < staves; ++stave) {
            SRect staveRect{};
            if (score.SelectStave(view, stave) == 0 || score.GetStaveRect(view, staveRect) == 0 ||
                !holds(staveRect, point))
                continue;
            if (system == oldSystem && stave == oldStave)
                return 0;
            const int height = oldRect.bottom - oldRect.top;
            LRect area = unite(toLRect(oldRect), toLRect(staveRect));
            score.CopyCursorPosition(0, view, SL_STAVE);
            // The staff below the lower of the two loses or gains the
            // active staff's drawing too.
            const bool newIsLower = system > oldSystem || (system == oldSystem && stave > oldStave);
            const int lowerSystem = newIsLower ? system : oldSystem;
            const int lowerStave = newIsLower ? stave : oldStave;
            SRect below{};
            if (score.SelectSystem(view, lowerSystem) != 0 && score.SelectStave(view, lowerStave + 1) != 0 &&
                score.GetStaveRect(view, below) != 0)
                area = unite(area, toLRect(below));
            else if (score.SelectSystem(view, lowerSystem + 1) != 0 && score.SelectStave(view, 0) != 0 &&
                     score.GetStaveRect(view, below) != 0)
                area = unite(area, toLRect(below));
            else
                area.bottom += 2 * height;
            if ((oldSystem == 0 && oldStave == 0) || (system == 0 && stave == 0))
                area.top = 0;
            rect = grown(area, 2 * height, 2 * height);
            return 1;
        }
    }
    return 0;
}

int CEMFView::ApplyToolInRect(int /*flags*/, LRect rect, SPoint pageOffset)
{
    CScore& score = *m_Document.GetScore();
    CEditorState& editor = TheEditorState();
    const int tool = editor.GetCurrentTool();
    const CTextEditor& text = Interaction().TextEditor();
    const LRect before = text.IsEditing() ? grown(text.m_rcBox, kTextRepaintMargin, kTextRepaintMargin)
                                          : LRect{};
    const ToolViewExtras extras = toolExtras();
    if (::ApplyToolAt(score, tool, rect, extras) == 0)
        return 0;
    const SPoint offset = unscaledOffset(pageOffset);
    if (!rect.IsEmpty())
        rect.Offset(offset.x, offset.y);
    if (!rect.IsEmpty() && (text.IsEditing() || !before.IsEmpty()))
        rect = unite(unite(rect, before), grown(text.m_rcBox, kTextRepaintMargin, kTextRepaintMargin));
    setModified();
    repaintAllViews(rect, false);
    // Notes entered with a right or a left beam alternate the two.
    const CToolTable& tools = editor.Tools();
    if (tools.FindCheckedInRange(tool_id::kNoteEighth, tool_id::kNote128th) > 0) {
        if (tools.IsChecked(kRightBeam) && tools.IsEnabled(kRightBeam))
            editor.SelectTool(kLeftBeam);
        else if (tools.IsChecked(kLeftBeam) && tools.IsEnabled(kLeftBeam))
            editor.SelectTool(kRightBeam);
    }
    return 1;
}

// ---- The rubber band --------------------------------------------------------------------

void CEMFView::rubberBandMove(const MousePoints& points, QPoint client)
{
    CScore& score = *m_Document.GetScore();
    const CScaleRatio& ratio = m_pPage->Ratio();
    LRect kept = m_tracker.Rect();
    m_tracker.Offset(points.view);
    const LRect shown = NormalizedRect(m_tracker.Rect());
    LRect unscaled{ratio.Unscale(shown.left), ratio.Unscale(shown.top), ratio.Unscale(shown.right),
                   ratio.Unscale(shown.bottom)};
    if (!unscaled.IsEmpty()) {
        SetPositionPane(unscaled.left, unscaled.top);
        SetSizePane(unscaled.Width(), unscaled.Height());
    }
    if ((m_nMouseAction & kMouseLiveSelect) == 0) {
        if (kept.left != kept.right && kept.top != kept.bottom)
            InvertOutline(NormalizedRect(kept));
        const CToolTable& tools = TheEditorState().Tools();
        if ((TheEditorState().ModeWord() & kModeChange) != 0 && tools.IsChecked(kTrillTool) &&
            tools.IsEnabled(kTrillTool)) {
            MarkStemsUnderTrill(score, 0, unscaled);
            SRect system{};
            score.GetSystemRect(0, system);
            repaintView(scaledPageRect({system.left, system.top - kTrillMarkMargin, system.right,
                                        system.bottom + kTrillMarkMargin}));
        }
        m_tracker.Draw(*this);
        return;
    }
    LRect area = unscaled;
    const int marked = SelectInRect(m_pPage->m_nCursor, area, kAllVoices);
    if (!area.IsEmpty()) {
        const CStaffMetrics metrics = StaffMetricsOf(score.GetContext(), 0, nullptr);
        repaintView(scaledPageRect(grown(area, metrics.m_nSpace, metrics.m_nSpace)));
        if (marked == 1 && m_bAutoScrollDone) {
            m_tracker.DrawFrame(*this, nullptr);
            InvertDragFrame(NormalizedRect(m_tracker.Rect()));
            if (kept.left != kept.right && kept.top != kept.bottom)
                InvertDragFrame(NormalizedRect(kept));
            kept = {};
        }
    }
    if (m_bAutoScrollDone)
        m_tracker.DrawFrame(*this, &kept);
    const bool before = m_bAutoScrollDone;
    autoScrollStep(client);
    if (before != m_bAutoScrollDone)
        m_tracker.DrawFrame(*this, nullptr);
}

// One move's auto-scroll: a pointer outside the client scrolls the view by
// its distance from the edge and starts timer 2, which goes on scrolling
// while the pointer stays there.
bool CEMFView::autoScrollStep(QPoint client)
{
    m_ptAutoScroll = QPoint();
    m_bAutoScrollDone = true;
    const QSize size = viewport()->size();
    const bool outside = client.x() < 0 || client.y() < 0 || client.x() > size.width() ||
                         client.y() > size.height();
    if (!outside)
        return false;
    m_ptAutoScroll = client;
    int dx = 0;
    int dy = 0;
    const CScrollModel& model = m_pPage->Scroll();
    scrollTowards(client.x(), model.X(), dx);
    scrollTowards(client.y(), model.Y(), dy);
    if (dx == 0 && dy == 0)
        return false;
    m_bAutoScrollDone = false;
    scrollByPixels(dx, dy);
    m_pAutoScrollTimer->start();
    return true;
}

void CEMFView::StartAutoScroll(QPoint client)
{
    if (IsImagePane())
        return;
    m_ptAutoScroll = client;
    m_bAutoScrollDone = false;
    m_pAutoScrollTimer->start();
}

bool CEMFView::AutoScrolling() const
{
    return m_pAutoScrollTimer->isActive();
}

void CEMFView::OnAutoScrollTimer()
{
    if (IsImagePane() || m_ptAutoScroll.isNull())
        return;
    const CScrollModel& model = m_pPage->Scroll();
    int dx = 0;
    int dy = 0;
    const bool endX = scrollTowards(m_ptAutoScroll.x(), model.X(), dx);
    const bool endY = scrollTowards(m_ptAutoScroll.y(), model.Y(), dy);
    scrollByPixels(dx, dy);
    // The tracker's moving corner follows the point, in document pixels.
    const SPoint pos = model.PixelPos();
    const LRect kept = m_tracker.Rect();
    m_tracker.Offset({m_ptAutoScroll.x() + pos.x, m_ptAutoScroll.y() + pos.y});
    const CScaleRatio& ratio = m_pPage->Ratio();
    const LRect shown = NormalizedRect(m_tracker.Rect());
    const LRect unscaled{ratio.Unscale(shown.left), ratio.Unscale(shown.top),
                         ratio.Unscale(shown.right), ratio.Unscale(shown.bottom)};
    if (!unscaled.IsEmpty()) {
        SetPositionPane(unscaled.left, unscaled.top);
        SetSizePane(unscaled.Width(), unscaled.Height());
    }
    if ((m_nMouseAction & kMouseLiveSelect) != 0) {
        LRect area = unscaled;
        SelectInRect(m_pPage->m_nCursor, area, kAllVoices);
        if (!area.IsEmpty())
            repaintView(scaledPageRect(area));
    } else {
        if (kept.left != kept.right && kept.top != kept.bottom)
            InvertOutline(NormalizedRect(kept));
        m_tracker.Draw(*this);
    }
    if ((endX || endY) && dy == 0) {
        m_pAutoScrollTimer->stop();
        m_ptAutoScroll = QPoint();
        m_bAutoScrollDone = true;
        m_tracker.DrawFrame(*this, nullptr);
    }
}

// The release of a rectangle: the tool over it, the marks, the overlays.
void CEMFView::releaseRectangle(int flags, const MousePoints& points)
{
    CScore& score = *m_Document.GetScore();
    const CScaleRatio& ratio = m_pPage->Ratio();
    const SPoint offset = points.pageOffset;
    // The tool gets the rectangle as it was dragged, from the press to the
    // release: which way the drag went says which way an arpeggio's arrow
    // points and on which side a tuplet, slur, hairpin or line stands.
    const LRect dragged = m_tracker.Rect();
    const LRect shown = NormalizedRect(dragged);
    const LRect rect{ratio.Unscale(dragged.left - offset.x), ratio.Unscale(dragged.top - offset.y),
                     ratio.Unscale(dragged.right - offset.x), ratio.Unscale(dragged.bottom - offset.y)};
    const CToolTable& tools = TheEditorState().Tools();
    if ((TheEditorState().ModeWord() & kModeChange) != 0 && tools.IsChecked(kTrillTool) &&
        tools.IsEnabled(kTrillTool)) {
        LRect cleared{};
        CollectSpanMarks(score, 0, cleared);
    }
    if ((m_nMouseAction & kMouseApplyTool) != 0)
        ApplyToolInRect(flags, rect, offset);
    if ((m_nMouseAction & kMouseClearAtEnd) != 0) {
        LRect none{};
        const int saved = m_nMouseAction;
        m_nMouseAction &= ~kMouseTrackRect;
        SelectInRect(m_pPage->m_nCursor, none, kAllVoices);
        if (!none.IsEmpty())
            repaintView(scaledPageRect(none));
        m_nMouseAction = saved;
    }
    if ((m_nMouseAction & kMouseKeepRect) == 0) {
        if ((m_nMouseAction & kMouseLiveSelect) != 0) {
            FixTupletSelection(score, m_pPage->m_nCursor);
            if (m_bAutoScrollDone && !m_pPage->m_rcDragFrame.IsEmpty())
                InvertDragFrame(m_pPage->m_rcDragFrame);
            viewport()->update();
        } else if (!m_pPage->m_rcRubberBand.IsEmpty()) {
            InvertOutline(m_pPage->m_rcRubberBand);
        }
        m_tracker.SetRect({});
    } else {
        // The rectangle stays on the page until the next rectangle's press.
        m_pPage->m_rcTracker = shown;
    }
    m_tracker.EndTrack(true);
    m_pAutoScrollTimer->stop();
    SetPositionPane(points.score.x, points.score.y);
    SetSizePane(points.pageSize.cx, points.pageSize.cy);
}

// ---- Hover ------------------------------------------------------------------------------

void CEMFView::hover(const MousePoints& points)
{
    CScore& score = *m_Document.GetScore();
    CEditorState& editor = TheEditorState();
    LRect rect{};
    if (TrackActiveStaff(points.score, rect) == 1) {
        const SPoint offset = unscaledOffset(points.pageOffset);
        if (!rect.IsEmpty())
            rect.Offset(offset.x, offset.y);
        repaintAllViews(rect, false);
        pointMidiThruAtActiveStaff();
    }
    const CStaffMetrics metrics = StaffMetricsOf(score.GetContext(), m_pPage->m_nCursor, &m_pPage->Ratio());
    if (metrics.m_bActive == 0)
        return;
    const CStaffMetrics active = StaffMetricsOf(score.GetContext(), 0, nullptr);
    const bool down = IsStemDownAt(active, points.score.y, false, editor.ModeWord()) != 0;
    editor.SetModeWord(down ? editor.ModeWord() | kModeStemDownBit : editor.ModeWord() & ~kModeStemDownBit);
    const std::uint32_t bits = editor.ModeWord() & kModeStemBits;
    if (bits != m_nLastCursorBits) {
        editor.LoadToolCursor(editor.GetCurrentTool(), 0);
        m_nLastCursorBits = bits;
    }
}

void CEMFView::pointMidiThruAtActiveStaff()
{
    if (!m_Services.onMidiThruTarget)
        return;
    CScore& score = *m_Document.GetScore();
    ScoreContext* context = score.GetContext();
    const int part = score.GetStaffEntryPart(0, score.GetStaveIndex(0));
    int port = kDefaultMidi;
    int channel = kDefaultMidi;
    GetVoiceMidiChannel(context, 0, part, 0, &port, &channel);
    // A voice without its own pair plays on the score's first output and
    // channel.
    if (port == kDefaultMidi || channel == kDefaultMidi) {
        port = 0;
        channel = 0;
    }
    m_Services.onMidiThruTarget(port, channel);
}
