#pragma once
// What the score view's tools ask of the program: the Tempo dialog of a
// metronome mark and the drum-clef notice. The tempo controller's notice and
// the velocity curves belong to the graphical controllers; until a score
// window shows them behind its staves there is nothing to tell or redraw.

#include "notation_tools/tool_services.h"

class CAppToolServices : public IToolServices
{
public:
    std::unique_ptr<ITempoDialog> CreateTempoDialog() override;
    void ShowTempoControllerNotice() override {}
    void RefreshVelocityCurves() override {}
};

// Message 144 with its "do not show again" box, while the application flag
// asks for it.
void ShowDrumClefNotice();
