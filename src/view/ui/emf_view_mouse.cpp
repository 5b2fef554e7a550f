// The score view's mouse: the point conversion, and the press, move and
// release steps, each deciding from the edit mode, the tool, the modifier
// keys and what lies under the pointer which editing routine runs.

#include "view/ui/emf_view.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/tool_table.h"
#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "layout/rect_union.h"
#include "selection/mouse_action_flags.h"
#include "selection/rect_selection.h"
#include "selection/selection_marks_clear.h"
#include "selection/shape_drag.h"
#include "selection/shape_hit_test.h"
#include "selection/shape_kinds.h"
#include "selection/voice_by_click.h"
#include "store/score_access.h"
#include "store/staff_row.h"
#include "notation_tools/tool_dispatch.h"
#include "notation_tools/tool_pickup.h"
#include "view/score_renderer.h"
#include "view/ui/view_edit_seams.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

namespace
{

// Room about a grabbed object's rectangle for the feedback of its drag.
constexpr int kDragAreaMarginX = 10;
constexpr int kDragAreaMarginY = 20;
// Room about each step of a shape drag, for handles and pens.
constexpr int kShapeStepMargin = 20;
// How far below the pointer a dragged title area is repainted.
constexpr int kTitleAreaBelow = 400;
// The controller display states in which the mouse edits the controllers.
constexpr int kControllersFilled = 2;
constexpr int kControllersLine = 3;
// The right-button select bit of the edit-mode word.
constexpr std::uint32_t kModeRightSelect = 0x200;
// The bits of an edit-mode word that say Edit Shape takes the mouse.
constexpr std::uint32_t kShapeMouseBits = kModeEditShape | kModeEditShapeKeys;

int mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if ((buttons & Qt::LeftButton) != 0)
        flags |= MK_LBUTTON;
    if ((buttons & Qt::RightButton) != 0)
        flags |= MK_RBUTTON;
    if ((modifiers & Qt::ShiftModifier) != 0)
        flags |= MK_SHIFT;
    if ((modifiers & Qt::ControlModifier) != 0)
        flags |= MK_CONTROL;
    return flags;
}

bool shapeTakesMouse(std::uint32_t mode)
{
    return (mode & kShapeMouseBits) == kModeEditShape;
}

// A note tool in Insert mode shows the ledger lines a note at the pointer
// would need.
bool noteToolShowsLedgerLines(const CEditorState& editor)
{
    return (editor.ModeWord() & kModeInsert) != 0 &&
           editor.Tools().FindCheckedInRange(tool_id::kNoteDouble, tool_id::kCluster) > 0;
}

LRect boundsOf(const std::vector<LRect>& rects)
{
    LRect bounds{};
    for (const LRect& rect : rects)
        JoinRect(bounds, rect);
    return bounds;
}

bool sameRects(const std::vector<LRect>& a, const std::vector<LRect>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const LRect& x, const LRect& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    });
}

} // namespace

// ---- Qt's events ----------------------------------------------------------------

void CEMFView::mousePressEvent(QMouseEvent* event)
{
    const int flags = mouseFlags(event->buttons(), event->modifiers());
    const QPoint client = event->position().toPoint();
    m_bRightPress = event->button() == Qt::RightButton;
    if (event->button() == Qt::RightButton)
        OnRButtonDown(flags, client);
    else if (event->button() == Qt::LeftButton)
        OnLButtonDown(flags, client);
    event->accept();
}

void CEMFView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(mouseFlags(event->buttons(), event->modifiers()), event->position().toPoint());
    event->accept();
}

void CEMFView::mouseReleaseEvent(QMouseEvent* event)
{
    const int flags = mouseFlags(event->buttons(), event->modifiers());
    const QPoint client = event->position().toPoint();
    if (event->button() == Qt::RightButton)
        OnRButtonUp(flags, client);
    else if (event->button() == Qt::LeftButton)
        OnLButtonUp(flags, client);
    event->accept();
}

void CEMFView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int flags = mouseFlags(event->buttons(), event->modifiers());
    const QPoint client = event->position().toPoint();
    if (event->button() == Qt::RightButton)
        OnRButtonDblClk(flags, client);
    else if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(flags, client);
    event->accept();
}

// ---- Points -----------------------------------------------------------------------

SPoint CEMFView::GetPageOffsetAt(SPoint* point)
{
    if (m_pPage->m_nTrueScroll == kTrueScrollOff)
        return {0, 0};
    const SPoint at = point != nullptr ? *point : m_ptMouse;
    PageBand band;
    if (!m_pPage->FirstPageBand(at.x, at.y, band))
        return {0, 0};
    const int half = m_pPage->Ratio().Scale(m_pPage->m_nPageGap / 2);
    const SPoint offset = m_pPage->m_nTrueScroll == kTrueScrollVertical
                              ? SPoint{band.crossOffset, band.start + half}
                              : SPoint{band.start + half, band.crossOffset};
    if (point != nullptr)
        *point = {point->x - offset.x, point->y - offset.y};
    return offset;
}

SPoint CEMFView::ClampToPage(SPoint page, int width, int height) const
{
    const CScaleRatio& ratio = m_pPage->Ratio();
    const auto clamp = [](int value, int size) { return std::max(std::min(value, size - 1), 0); };
    return {clamp(ratio.Unscale(page.x), width), clamp(ratio.Unscale(page.y), height)};
}

MousePoints CEMFView::ConvertPoint(QPoint client, bool press)
{
    MousePoints points;
    const SPoint pos = m_pPage->Scroll().PixelPos();
    points.view = {client.x() + pos.x, client.y() + pos.y};
    m_ptMouse = points.view;
    if (press) {
        m_ptDown = points.view;
        m_ptHandRef = {points.view.x - pos.x, points.view.y - pos.y};
    }
    points.page = points.view;
    points.pageOffset = GetPageOffsetAt(&points.page);
    CScore& score = *m_Document.GetScore();
    const PageFormat* format = GetEffectivePageFormat(score.GetContext(), m_pPage->m_nCursor);
    if (format != nullptr)
        points.pageSize = {format->Width(), format->Height()};
    points.score = ClampToPage(points.page, points.pageSize.cx, points.pageSize.cy);
    const CStaffMetrics metrics = StaffMetricsOf(score.GetContext(), 0, &m_pPage->Ratio());
    points.edit = {points.score.x, metrics.UnscaleY(points.page.y)};
    return points;
}

SPoint CEMFView::unscaledOffset(SPoint offset) const
{
    const CScaleRatio& ratio = m_pPage->Ratio();
    return {ratio.Unscale(offset.x), ratio.Unscale(offset.y)};
}

// ---- Helpers ------------------------------------------------------------------------

// A drag is held while Edit Shape holds an object or the marked chords are
// dragged; a text being typed is no drag.
bool CEMFView::dragHeld() const
{
    return Interaction().Shape().m_nHeldObject != -1 || Interaction().DragTracker().HoldsItems();
}

bool CEMFView::recordDragActive() const
{
    for (const ViewDrag kind : kViewDrags)
        if (m_pDrags->IsDragActive(kind))
            return true;
    return false;
}

bool CEMFView::controllersTakeMouse() const
{
    const int state = m_pStaves->m_Options.m_bControllers & 0x0F;
    return state == kControllersFilled || state == kControllersLine;
}

bool CEMFView::textBeingEdited() const
{
    return Interaction().TextEditor().IsEditing();
}

void CEMFView::setModified()
{
    m_Document.SetModifiedFlag(true);
}

void CEMFView::repaintAllViews(LRect rect, bool erase)
{
    ViewHintRecord record;
    if (!rect.IsEmpty())
        record.m_rcArea = {static_cast<std::int16_t>(std::clamp(rect.left, -32768, 32767)),
                           static_cast<std::int16_t>(std::clamp(rect.top, -32768, 32767)),
                           static_cast<std::int16_t>(std::clamp(rect.right, -32768, 32767)),
                           static_cast<std::int16_t>(std::clamp(rect.bottom, -32768, 32767))};
    record.m_nFlag1 = erase ? 1 : 0;
    m_Document.UpdateAllViews(kHintInvalidateArea, record);
}

void CEMFView::repaintView(const LRect& rect)
{
    if (rect.IsEmpty()) {
        viewport()->update();
        return;
    }
    repaintScaled(rect);
}

void CEMFView::ShowLedgerLines(std::vector<LRect> lines)
{
    std::vector<LRect>& shown = m_pPage->m_aLedgerLines;
    if (sameRects(lines, shown))
        return;
    repaintScaled(boundsOf(shown));
    shown = std::move(lines);
    repaintScaled(boundsOf(shown));
}

void CEMFView::pointerLedgerLines(const MousePoints& points)
{
    const CScaleRatio& ratio = m_pPage->Ratio();
    std::vector<LRect> lines;
    const CStaffMetrics metrics = StaffMetricsOf(m_Document.GetScore()->GetContext(), 0, &ratio);
    if (metrics.m_pRatio != nullptr && ratio.m_nDen != 0)
        lines = PointerLedgerLines(metrics, {ratio.Unscale(points.page.x), ratio.Unscale(points.page.y)},
                                   points.pageOffset.x, points.pageOffset.y);
    ShowLedgerLines(std::move(lines));
}

// ---- Press ----------------------------------------------------------------------------

void CEMFView::OnLButtonDown(int flags, QPoint client)
{
    m_nKeyFlags = flags;
    const MousePoints points = ConvertPoint(client, true);
    CEditorState& editor = TheEditorState();
    CScore& score = *m_Document.GetScore();
    if ((editor.ModeWord() & kModeHand) != 0) {
        editor.RefreshToolCursor(1);
        if (IsImagePane())
            viewport()->update();
        if (m_pOtherPane != nullptr && m_pOtherPane->IsImagePane())
            m_pOtherPane->viewport()->update();
    }
    const SPoint offset = unscaledOffset(points.pageOffset);
    if (textBeingEdited()) {
        CTextEditor& text = Interaction().TextEditor();
        text.SetOrigin(offset.x, offset.y);
        const CScaleRatio& ratio = m_pPage->Ratio();
        text.SetClickPoint(ratio.Unscale(points.page.x), ratio.Unscale(points.page.y), true,
                           (flags & MK_SHIFT) != 0 ? kModShift : 0);
    }
    // What this press starts, decided once for the whole gesture. A Ctrl
    // click picks the tool under it, except where the press drags a
    // rectangle without a tool, where Ctrl adds to the selection.
    const int action = GetMouseActionFlags(editor.GetCurrentTool(), editor.ModeWord(),
                                           (flags & MK_RBUTTON) != 0);
    if (Interaction().Shape().m_nState == kShapeOff && (flags & (MK_CONTROL | MK_SHIFT)) == MK_CONTROL &&
        (action & (kMouseTrackRect | kMouseApplyTool)) != kMouseTrackRect) {
        if ((editor.ModeWord() & kModeMask) != kModeChange)
            editor.SetModeBits(kModeMask, kModeInsert);
        PickToolFromObject(score, points.edit);
        return;
    }
    m_nMouseAction = action;
    if ((editor.ModeWord() & kModeZoom) != 0) {
        const QPoint at = client;
        SetZoom(m_pPage->ZoomIndex() + ((flags & MK_RBUTTON) != 0 ? -1 : 1), &at);
        return;
    }
    // The image pane only moves the Zoom Window (viewportEvent).
    if (IsImagePane())
        return;
    if (controllersTakeMouse())
        return;
    pressDispatch(flags, points);
}

bool CEMFView::beginShapeDrag(const MousePoints& points)
{
    CScore& score = *m_Document.GetScore();
    const CScaleRatio& ratio = m_pPage->Ratio();
    const SPoint at{ratio.Unscale(points.page.x), ratio.Unscale(points.page.y)};
    LRect rect{};
    int begun = 0;
    if (systemHoldsMarks())
        begun = Interaction().DragTracker().Begin(score, at.x, at.y, &rect) ? 1 : 0;
    if (begun == 0) {
        const CStaffMetrics metrics = StaffMetricsOf(score.GetContext(), 0, &ratio);
        begun = ShapeHitTest(score, at.x, at.y, rect, metrics);
    }
    if (begun == 0)
        return false;
    m_pPage->m_nViewFlags |= kViewFlagRedrawSurface;
    LRect area = rect;
    ratio.ScaleRect(area);
    area.Offset(points.pageOffset.x, points.pageOffset.y);
    m_rcDragArea = {area.left - kDragAreaMarginX, area.top - kDragAreaMarginY,
                    area.right + kDragAreaMarginX, area.bottom + kDragAreaMarginY};
    // The feedback of the drag starts at once, not at the next paint.
    viewport()->repaint();
    return true;
}

// Steps 9 to 22 of a press in the score pane; true when one took it.
bool CEMFView::pressDispatch(int flags, const MousePoints& points)
{
    CEditorState& editor = TheEditorState();
    CScore& score = *m_Document.GetScore();
    IViewEditSeams& seams = ViewEditSeams();
    const SPoint offset = unscaledOffset(points.pageOffset);
    if (shapeTakesMouse(editor.ModeWord()) && beginShapeDrag(points))
        return true;
    if (m_pDrags->BeginDrag(ViewDrag::LyricLine, score, points.score, points.edit, flags) != 0)
        return true;
    if (m_pDrags->BeginDrag(ViewDrag::TitleArea, score, points.score, points.score, flags) != 0)
        return true;
    if ((editor.ModeWord() & (kModePaste | kModePasteReplace)) != 0) {
        const SelectionChange pasted =
            seams.PasteAtClick(m_Document, points.score, (editor.ModeWord() & kModePasteReplace) != 0);
        if (pasted == kDeletedStaffContent) {
            setModified();
            repaintAllViews({}, false);
        } else if (ChangesWholeSystems(pasted)) {
            setModified();
            m_Document.UpdateAllViews(kHintRedrawAll, ViewHintRecord{});
        }
        editor.SetModeBits(kModeMask, editor.SavedMode());
        editor.RefreshToolCursor(0);
        return true;
    }
    if (m_bMarkKey) {
        if ((editor.ModeWord() & kModeInsert) != 0 && IsSpanTool(editor.GetCurrentTool())) {
            LRect rect{};
            const int marked = seams.MarkSpanNote(score, points.edit, rect);
            if (marked == 2) {
                ApplyToolInRect(flags, rect, points.pageOffset);
                CollectDirtyRect(score, 0, nullptr);
            } else if (marked != -1) {
                rect.Offset(offset.x, offset.y);
                repaintAllViews(rect, false);
            }
            return true;
        }
        m_bMarkKey = false;
    }
    if ((editor.ModeWord() & kModeSelect) != 0)
        editor.SetModeBits(kModeMask, (flags & MK_RBUTTON) != 0 ? kModeSelect | kModeRightSelect
                                                                : kModeSelect);
    for (const ViewDrag drag : {ViewDrag::Change, ViewDrag::ChordDiagram, ViewDrag::Text}) {
        if (m_pDrags->BeginDrag(drag, score, points.score, points.edit, flags) == 0)
            continue;
        pausePlaybackForEdit();
        return true;
    }
    if (seams.ApplyArticulation(score, points.edit) != 0) {
        pausePlaybackForEdit();
        viewport()->update();
        setModified();
        return true;
    }
    LRect rect{};
    if ((m_nMouseAction & (kMouseTrackRect | kMouseApplyTool)) == kMouseTrackRect) {
        const CScaleRatio& ratio = m_pPage->Ratio();
        rect = {ratio.Unscale(points.view.x), ratio.Unscale(points.view.y),
                ratio.Unscale(points.view.x), ratio.Unscale(points.view.y)};
        if (!m_tracker.Rect().IsEmpty()) {
            m_tracker.SetRect({});
            m_pPage->m_rcTracker = {};
            viewport()->repaint();
        }
    }
    if (score.IsScorePartSelected(m_pPage->m_nCursor) != 0)
        viewport()->update();
    // Marks a click only cleared are repainted too, or they would stay drawn.
    SelectInRect(m_pPage->m_nCursor, rect, kAllVoices);
    if (!rect.IsEmpty())
        repaintView(scaledPageRect(rect));
    if ((m_nMouseAction & kMouseTrackRect) != 0) {
        m_tracker.BeginTrack(points.view, kTrackNone);
        return true;
    }
    if ((m_nMouseAction & kMouseSetVoice) != 0) {
        if (SetVoiceAtPoint(score, points.edit, score.ChosenVoice() - 1) != 0) {
            SRect stave{};
            score.GetStaveRect(0, stave);
            const int height = stave.bottom - stave.top;
            LRect area{stave.left, stave.top - 2 * height, stave.right, stave.bottom + 2 * height};
            area.Offset(offset.x, offset.y);
            setModified();
            repaintAllViews(area, false);
        }
        return true;
    }
    const LRect at{points.edit.x, points.edit.y, points.edit.x, points.edit.y};
    ApplyToolInRect(flags, at, points.pageOffset);
    return true;
}

void CEMFView::OnLButtonDblClk(int flags, QPoint client)
{
    if ((TheEditorState().ModeWord() & kModeEditShape) != 0) {
        if (m_Services.onCommand)
            m_Services.onCommand(ID_EDIT_SHAPE);
        return;
    }
    OnLButtonDown(flags, client);
}

void CEMFView::OnRButtonDown(int flags, QPoint client)
{
    CEditorState& editor = TheEditorState();
    if ((editor.ModeWord() & kModeProperties) != 0) {
        runSystemPopup(client);
        return;
    }
    const int tool = editor.GetCurrentTool();
    if ((tool == kTextToolId || tool == tool_id::kLyric) &&
        (editor.ModeWord() & (kModeInsert | kModeChange)) != 0 && textBeingEdited())
        viewport()->repaint();
    OnLButtonDown(flags | MK_RBUTTON, client);
}

void CEMFView::OnRButtonUp(int flags, QPoint client)
{
    OnLButtonUp(flags, client);
}

void CEMFView::OnRButtonDblClk(int flags, QPoint client)
{
    OnRButtonDown(flags, client);
}

// ---- Move -----------------------------------------------------------------------------

void CEMFView::OnMouseMove(int flags, QPoint client)
{
    m_nKeyFlags = flags;
    // A release lost to another window is made up for here.
    if ((dragHeld() || recordDragActive()) && (flags & MK_LBUTTON) == 0) {
        OnLButtonUp(flags, client);
        return;
    }
    CEditorState& editor = TheEditorState();
    if (m_bMarkKey && (editor.ModeWord() & kModeInsert) != 0 && IsSpanTool(editor.GetCurrentTool()))
        return;
    MousePoints points = ConvertPoint(client, false);
    m_pAutoScrollTimer->stop();
    if ((editor.ModeWord() & kModeHand) != 0 && (flags & MK_LBUTTON) != 0) {
        const SPoint pos = m_pPage->Scroll().PixelPos();
        const SPoint now{points.view.x - pos.x, points.view.y - pos.y};
        const SPoint delta{now.x - m_ptHandRef.x, now.y - m_ptHandRef.y};
        m_ptHandRef = now;
        scrollByPixels(-delta.x, -delta.y);
        editor.RefreshToolCursor(1);
        return;
    }
    CScore& score = *m_Document.GetScore();
    const CScaleRatio& ratio = m_pPage->Ratio();
    if ((flags & MK_LBUTTON) != 0 && textBeingEdited()) {
        CTextEditor& text = Interaction().TextEditor();
        text.SetClickPoint(ratio.Unscale(points.page.x), ratio.Unscale(points.page.y), false, 0);
        if (extendTextSelection())
            repaintTextEditor();
    }
    if (controllersTakeMouse() || IsImagePane())
        return;
    if (!noteToolShowsLedgerLines(editor))
        ShowLedgerLines({});
    const SPoint offset = unscaledOffset(points.pageOffset);
    LRect rect{};
    if (m_pDrags->IsDragActive(ViewDrag::TitleArea)) {
        if (m_pDrags->MoveDrag(ViewDrag::TitleArea, score, points.score, rect) != 0) {
            const int press = ratio.Unscale(m_ptDown.y);
            repaintAllViews({0, 0, points.pageSize.cx,
                             std::min(std::max(points.score.y, press) + kTitleAreaBelow,
                                      points.pageSize.cy)},
                            true);
        }
        return;
    }
    if (m_pDrags->IsDragActive(ViewDrag::LyricLine)) {
        if (m_pDrags->MoveDrag(ViewDrag::LyricLine, score, points.edit, rect) != 0)
            viewport()->update();
        return;
    }
    const int tool = editor.GetCurrentTool();
    if ((tool == kTextToolId || tool == tool_id::kLyric) &&
        (editor.ModeWord() & (kModeInsert | kModeChange)) != 0 && textBeingEdited())
        return;
    if (shapeTakesMouse(editor.ModeWord())) {
        if (Interaction().Shape().m_nState == kShapeArmed &&
            TrackActiveStaff(points.score, rect) == 1) {
            rect.Offset(offset.x, offset.y);
            repaintAllViews(rect, false);
        }
        const SPoint at{ratio.Unscale(points.page.x), ratio.Unscale(points.page.y)};
        LRect step{};
        int moved = 0;
        if (Interaction().DragTracker().HoldsItems()) {
            moved = Interaction().DragTracker().Move(score, at.x, at.y, &step, &ratio) ? 1 : 0;
        } else if (Interaction().Shape().m_nHeldObject != -1) {
            const CStaffMetrics metrics = StaffMetricsOf(score.GetContext(), 0, &ratio);
            bool clamped = false;
            moved = ShapeDrag(score, at.x, at.y, step, metrics, clamped);
        }
        if (moved != 0) {
            step.Offset(offset.x, offset.y);
            repaintAllViews({step.left - kShapeStepMargin, step.top - kShapeStepMargin,
                             step.right + kShapeStepMargin, step.bottom + kShapeStepMargin},
                            false);
        }
        return;
    }
    if (noteToolShowsLedgerLines(editor))
        pointerLedgerLines(points);
    if (m_pDrags->IsDragActive(ViewDrag::Change)) {
        if (m_pDrags->MoveDrag(ViewDrag::Change, score, points.edit, rect) != 0) {
            rect.Offset(offset.x, offset.y);
            repaintAllViews(rect, false);
        }
        return;
    }
    if (m_pDrags->IsDragActive(ViewDrag::ChordDiagram)) {
        if (m_pDrags->MoveDrag(ViewDrag::ChordDiagram, score, points.edit, rect) != 0) {
            rect.Offset(offset.x, offset.y);
            rect.left -= rect.Width() / 2;
            rect.top -= rect.Height() / 2;
            rect.right += rect.Width() / 2;
            repaintAllViews(rect, false);
        }
        return;
    }
    if (m_pDrags->IsDragActive(ViewDrag::Text)) {
        if (m_pDrags->MoveDrag(ViewDrag::Text, score, points.edit, rect) != 0) {
            rect.Offset(offset.x, offset.y);
            repaintAllViews(rect, false);
        }
        return;
    }
    if ((flags & (MK_LBUTTON | MK_RBUTTON)) != 0) {
        if (m_tracker.IsTracking())
            rubberBandMove(points, client);
        return;
    }
    hover(points);
    SetPositionPane(points.score.x, points.score.y);
}

// ---- Release ----------------------------------------------------------------------------

void CEMFView::OnLButtonUp(int flags, QPoint client)
{
    m_nKeyFlags = flags;
    CEditorState& editor = TheEditorState();
    if ((editor.ModeWord() & kModeHand) != 0)
        editor.RefreshToolCursor(0);
    if (IsImagePane())
        return;
    const MousePoints points = ConvertPoint(client, false);
    CScore& score = *m_Document.GetScore();
    const SPoint offset = unscaledOffset(points.pageOffset);
    for (const ViewDrag drag : {ViewDrag::TitleArea, ViewDrag::LyricLine})
        if (m_pDrags->IsDragActive(drag) && m_pDrags->EndDrag(drag, score) != 0)
            setModified();
    // Only a held drag is dropped here; a text being typed stays open, and
    // a release in Edit Shape that holds nothing changes nothing.
    if (shapeTakesMouse(editor.ModeWord()) || dragHeld()) {
        if (!dragHeld())
            return;
        LRect rect{};
        int dropped = 0;
        if (Interaction().DragTracker().HoldsItems()) {
            Interaction().DragTracker().Drop(score, points.edit.x, &rect, &m_pPage->Ratio());
            dropped = 1;
        } else {
            const ToolViewExtras extras = toolExtras();
            dropped = FinishShapeDrag(score, 0, rect, extras);
        }
        if (dropped == 0)
            return;
        rect.Offset(offset.x, offset.y);
        setModified();
        repaintAllViews(rect, false);
        return;
    }
    if (m_bMarkKey && (editor.ModeWord() & kModeInsert) != 0 && IsSpanTool(editor.GetCurrentTool()))
        return;
    if (m_tracker.IsTracking()) {
        releaseRectangle(flags, points);
        m_nMouseAction = 0;
        return;
    }
    const int changed = m_pDrags->EndDrag(ViewDrag::Change, score);
    if (changed == 0) {
        setModified();
        repaintAllViews({}, false);
    } else if (changed == 1) {
        const CScaleRatio& ratio = m_pPage->Ratio();
        const LRect rect{ratio.Unscale(m_ptDown.x), ratio.Unscale(m_ptDown.y), points.edit.x,
                         points.edit.y};
        ApplyToolInRect(flags, rect, points.pageOffset);
        repaintAllViews({}, false);
    }
    for (const ViewDrag drag : {ViewDrag::ChordDiagram, ViewDrag::Text})
        if (m_pDrags->IsDragActive(drag) && m_pDrags->EndDrag(drag, score) != 0)
            setModified();
    m_nMouseAction = 0;
}
