#pragma once
// The graphical controllers as one score view paints them: each paint of
// the score pane tells the score's controllers the display and kind of the
// view's options and the view they paint in, every page drawn through a
// memory surface where it lies on the window, and the end of the paint.

#include "view/controller_paint.h"

class CEMFDoc;
class CEMFView;

class CControllerViewPaint : public IControllerPaint
{
public:
    CControllerViewPaint(CEMFView& view, CEMFDoc& document);

    void BeginControllerPaint() override;
    void SetDrawOffset(int x, int y) override;
    void EndControllerPaint(CDC& dc) override;

private:
    CEMFView& m_View;
    CEMFDoc& m_Document;
};
