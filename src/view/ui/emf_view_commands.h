#pragma once
// The score view's option commands of the View and Options menus: chord
// symbols, rehearsal marks, measure and page numbers, part names, colour
// modes, the active staff, object rectangles, cross-measure beams and the
// Hint Box. Each sets a field of the view's drawing options ("VOVView"),
// shows its state as a radio or check mark, and redraws the view (or lays
// it out again for the beams). The options of both panes of a window move
// together.

#include <span>

class CEMFView;
class CScore;

// Edit > Select All.
inline constexpr int ID_SELECT_ALL = 57642;

struct ViewCommandState {
    bool m_bEnabled = true;
    int m_nCheck = 0;
    bool m_bRadio = false;
};

// The ids of these commands.
std::span<const int> ViewOptionCommandIds();

// Runs command `id` on the view; false when `id` is not one of them.
bool OnViewOptionCommand(CEMFView& view, int id);
// Its state for menus and toolbars.
ViewCommandState ViewOptionCommandState(CEMFView& view, int id);

// Select All: every page and system of the score part the view shows is
// marked, and the view repainted.
void OnSelectAll(CEMFView& view, CScore& score);
