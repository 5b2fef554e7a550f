/*
 * Switches a view into the preview strip and back. OnPrintPreview stores the view's settings in
 * m_State before changing them, and OnMainView takes them out again to restore them. m_State also
 * tells whether the preview is shown, so entering twice does nothing and leaving without having
 * entered only sets the bars. Hooks left empty are skipped.
 */
#include "print/preview_layout.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "view/zoom_table.h"

namespace
{

// The main frame's bar layouts.
constexpr int kScoreBars = 1;
constexpr int kPreviewBars = 4;

} // namespace

CPreviewLayout::CPreviewLayout(CEMFView& view, PreviewHooks hooks)
    : m_View(view), m_Hooks(std::move(hooks))
{
}

void CPreviewLayout::setActiveStaff(bool shown)
{
    std::uint16_t& options = m_View.Staves().m_Options.m_wOptions;
    // The operators promote to int, hence the cast back; the other option bits stay as they were.
    options = static_cast<std::uint16_t>(shown ? options | kViewShowActiveStaff
                                               : options & ~kViewShowActiveStaff);
    m_View.OnUpdate(kHintInvalidateArea);
}

void CPreviewLayout::OnPrintPreview()
{
    // A second entry would record the preview's own zoom and scrolling over the user's.
    if (m_State)
        return;
    State state;
    if (m_Hooks.m_RemoveImageRow)
        state.m_nImageRowHeight = m_Hooks.m_RemoveImageRow();
    state.m_nZoomIndex = m_View.PageView().ZoomIndex();
    state.m_nTrueScroll = m_View.PageView().m_nTrueScroll;
    state.m_bActiveStaff = (m_View.Staves().m_Options.m_wOptions & kViewShowActiveStaff) != 0;
    m_State = state;
    if (m_Hooks.m_SetBarLayout)
        m_Hooks.m_SetBarLayout(kPreviewBars, false);
    m_View.OnTrueScrollHorizontal();
    if (m_Hooks.m_MaximiseFrame)
        m_Hooks.m_MaximiseFrame();
    m_View.OnZoomCommand(ID_ZOOM_16);
    if (state.m_bActiveStaff)
        setActiveStaff(false);
    TheEditorState().SetModeBits(kModeMask, kModeHand);
}

void CPreviewLayout::OnMainView()
{
    if (m_Hooks.m_SetBarLayout)
        m_Hooks.m_SetBarLayout(kScoreBars, true);
    if (!m_State)
        return;
    // Copied out because the reset, which already makes IsShown() false, destroys the stored
    // values.
    const State state = *m_State;
    m_State.reset();
    // A view that was not split stays one row: it had no row to give back.
    if (state.m_nImageRowHeight > 0 && m_Hooks.m_ShowImageRow)
        m_Hooks.m_ShowImageRow(state.m_nImageRowHeight);
    m_View.SetZoom(state.m_nZoomIndex);
    // Only the off and vertical modes need a call; with any other saved mode the scrolling stays
    // as the preview left it.
    if (state.m_nTrueScroll == kTrueScrollOff)
        m_View.OnTrueScrollToggle();
    else if (state.m_nTrueScroll == kTrueScrollVertical)
        m_View.OnTrueScrollVertical();
    if (state.m_bActiveStaff)
        setActiveStaff(true);
}
