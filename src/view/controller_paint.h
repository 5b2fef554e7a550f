#pragma once
// What the score view asks of the graphical controllers (velocity and
// tempo) that the overlay display modes draw over the score: a paint is
// bracketed by Begin and End, and every page drawn through a memory
// surface tells them where that page lies on the window. The playback side
// implements it; a view without one draws no controllers.

class CDC;

class IControllerPaint
{
public:
    virtual ~IControllerPaint() = default;
    // A paint of the score pane begins.
    virtual void BeginControllerPaint() = 0;
    // The page now drawn lies at (x, y) window pixels from its own origin.
    virtual void SetDrawOffset(int x, int y) = 0;
    // The paint ends: the overlay modes draw over `dc` (window pixels).
    virtual void EndControllerPaint(CDC& dc) = 0;
};
