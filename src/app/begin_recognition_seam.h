#pragma once
// The page-list step of a recognition: the dialog in which the user picks,
// orders and configures the page files (or, for a pending scan, only sets
// the options), the question at which level a grey page becomes black and
// white, and the run that recognises the picked pages into a score
// document. The program installs Qt's dialogs and the recognition driver;
// tests script them.

#include <functional>

class CEMFDoc;
class CPageList;

class IBeginRecognition
{
public:
    virtual ~IBeginRecognition() = default;
    // Begin Recognition over `list`; true when the user began the
    // recognition, the list then holding the pages to recognise.
    virtual bool Run(CPageList& list) = 0;
    // Recognition Options before a pending scan's pages are recognised;
    // true when the user began the recognition.
    virtual bool RunOptions() = 0;
    // The Thresholding question for a grey page that the recognition is
    // about to read as black and white: the level to use, starting from the
    // level proposed (0 to 255).
    virtual int AskThreshold(int proposedLevel) = 0;
};

// Recognises the document's page list into its score: the number of pages
// recognised, negative on failure or cancel.
using RecognizePages = std::function<int(CEMFDoc& doc)>;
