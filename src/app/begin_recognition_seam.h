#pragma once
// The page-list step of a recognition: the dialog in which the user picks,
// orders and configures the page files (or, for a pending scan, only sets
// the options), and the run that recognises the picked pages into a score
// document. The program installs Qt's dialog and
// the recognition driver; tests script both.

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
};

// Recognises the document's page list into its score: the number of pages
// recognised, negative on failure or cancel.
using RecognizePages = std::function<int(CEMFDoc& doc)>;
