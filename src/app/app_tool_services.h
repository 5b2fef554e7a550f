#pragma once
// What the score view's tools ask of the program: the Tempo dialog of a
// metronome mark, the drum-clef notice and the tempo controller's notice.
// The velocity curves belong to the graphical controllers' windows; until a
// score window shows them there is nothing to redraw.

#include "notation_tools/tool_services.h"

class CAppToolServices : public IToolServices
{
public:
    std::unique_ptr<ITempoDialog> CreateTempoDialog() override;
    void ShowTempoControllerNotice() override;
    void RefreshVelocityCurves() override {}
};

// Message 144 with its "do not show again" box, while the application flag
// asks for it.
void ShowDrumClefNotice();

// A tempo curve drawn behind the staves does not follow a changed score by
// itself: while the controllers are shown so with the tempo kind and
// application flag 0x4000 asks for it, message 122 tells the user to update
// it, with box 124; a ticked box clears the flag.
void WarnTempoControllerUpdate();
