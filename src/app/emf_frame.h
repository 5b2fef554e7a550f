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

    // Bit 0x20 of the first byte of the "VOVView" block: a score window
    // opened while no document window is active fills the document area.
    bool OpensMaximised() const override;
};
