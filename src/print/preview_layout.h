#pragma once
// CPreviewLayout: the menu's Print Preview (57609) shows the score as a
// horizontal strip of all its pages at 16 % in the print-preview bars, and
// Main View (33199) puts the view back as it was. Entering records what it
// changes (the image row's height of a split view, the zoom, the
// true-scrolling mode, whether the active staff was shown); leaving gives it
// back. The preview leaves the editor in Hand mode, so that a drag moves
// the strip. What lies outside the view (the window's rows, the main
// frame's bars and the frame) is reached through the hooks.

#include <functional>
#include <optional>

class CEMFView;

// Print Preview and Main View.
inline constexpr int ID_PRINT_PREVIEW = 57609;
inline constexpr int ID_MAIN_VIEW = 33199;
// The strip's zoom command: 16 %.
inline constexpr int ID_ZOOM_16 = 274;

struct PreviewHooks {
    // Removes the image row of a split window; its height, 0 when there
    // was none.
    std::function<int()> m_RemoveImageRow;
    // Adds the image row back at `height` pixels.
    std::function<void(int height)> m_ShowImageRow;
    // The main frame's bars: layout 4 for the preview, layout 1 (forced)
    // back.
    std::function<void(int layout, bool force)> m_SetBarLayout;
    // The window fills the main window's document area.
    std::function<void()> m_MaximiseFrame;
};

class CPreviewLayout
{
public:
    CPreviewLayout(CEMFView& view, PreviewHooks hooks);

    // Print Preview is offered while the preview is not shown.
    bool IsShown() const { return m_State.has_value(); }
    void OnPrintPreview();
    void OnMainView();

private:
    struct State {
        int m_nImageRowHeight = 0;
        int m_nZoomIndex = 0;
        int m_nTrueScroll = 0;
        bool m_bActiveStaff = false;
    };

    void setActiveStaff(bool shown);

    CEMFView& m_View;
    PreviewHooks m_Hooks;
    std::optional<State> m_State;
};
