#pragma once
// The Error Check window's view of the program: the open score documents,
// the active one, the editor's modes and the score windows.

#include "dialogs/error_check/error_check_host.h"

class CAppErrorCheckHost : public IErrorCheckHost
{
public:
    CEMFDoc* ActiveScoreDocument() override;
    std::vector<CEMFDoc*> OpenScoreDocuments() override;
    void LeaveEditModes() override;
    void RedrawViews(CEMFDoc& doc) override;
    // Cursor 0 takes the position's score part and page, the views redraw,
    // and the first view scrolls to one staff height above the stave.
    void ShowPosition(CEMFDoc& doc) override;
};
