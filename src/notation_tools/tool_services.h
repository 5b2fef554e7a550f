#pragma once
// What the symbol tools ask of the dialogs and windows above them: the Tempo
// dialog of a metronome mark, the notice that tempo changes also want the
// tempo controller, and the redraw of the velocity controller's curves. The
// score dialogs and the view answer them; tests answer them by script.

#include "dialogs/tempo_dialog.h"

#include <memory>

class IToolServices
{
public:
    virtual ~IToolServices() = default;
    virtual std::unique_ptr<ITempoDialog> CreateTempoDialog() = 0;
    // After a change of tempo marks or tempo lines: the tempo controller
    // follows them only once refreshed, which the user is told.
    virtual void ShowTempoControllerNotice() = 0;
    // After a change of crescendo lines: the velocity controller's curves at
    // cursor 0, when it is shown behind the staves.
    virtual void RefreshVelocityCurves() = 0;
};
