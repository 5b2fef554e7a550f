#pragma once
// What the Error Check needs of the program around it: the score documents
// that are open and active, the editor's modes and the score views.

class CEMFDoc;

#include <vector>

class IErrorCheckHost
{
public:
    virtual ~IErrorCheckHost() = default;
    // The active document of the program when it is a score; null else.
    virtual CEMFDoc* ActiveScoreDocument() = 0;
    // Every open score document.
    virtual std::vector<CEMFDoc*> OpenScoreDocuments() = 0;
    // Leaves every edit mode, clears the tools' checks and refreshes the
    // tool cursor, so that the user corrects the score with the arrow.
    virtual void LeaveEditModes() = 0;
    // Redraws every view of the document.
    virtual void RedrawViews(CEMFDoc& doc) = 0;
    // Scrolls every view of the document to the stave of its Error Check
    // position, so that the highlight shows.
    virtual void ShowPosition(CEMFDoc& doc) = 0;
};
