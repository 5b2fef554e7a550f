#pragma once
// CEMFFrame: the window of a score inside the main frame's document area.
// Its client is the score view, whose splitter (CEMFSplitter) holds the
// notation view and, on request, the image view above it.

#include "app/child_frame.h"

class CScoreView;

class CEMFFrame : public CChildFrame
{
public:
    explicit CEMFFrame(CScoreView* view);
};
