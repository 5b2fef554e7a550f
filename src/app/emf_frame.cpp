#include "app/emf_frame.h"

#include "app/score_view.h"

CEMFFrame::CEMFFrame(CScoreView* view) : CChildFrame(view) {}
