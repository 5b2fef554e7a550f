#pragma once
// What the score view's tools ask of the program: the Tempo dialog of a
// metronome mark, the drum-clef notice, the tempo controller's notice and
// the velocity curves of the score the tools edit.

#include "notation_tools/tool_services.h"

class CEMFDoc;

class CAppToolServices : public IToolServices
{
public:
    // The tools of one score view, editing `document`'s score.
    explicit CAppToolServices(CEMFDoc& document) : m_Document(document) {}

    std::unique_ptr<ITempoDialog> CreateTempoDialog() override;
    void ShowTempoControllerNotice() override;
    // While velocity is shown, the controller of cursor 0's stave reads its
    // notes again and its image is painted again.
    void RefreshVelocityCurves() override;

private:
    CEMFDoc& m_Document;
};

// Message 144 with its "do not show again" box, while the application flag
// asks for it.
void ShowDrumClefNotice();

// A tempo curve drawn behind the staves does not follow a changed score by
// itself: while the controllers are shown so with the tempo kind and
// application flag 0x4000 asks for it, message 122 tells the user to update
// it, with box 124; a ticked box clears the flag.
void WarnTempoControllerUpdate();
