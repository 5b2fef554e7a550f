#pragma once
// Page Back and Page Forward of the Page Setup dialog: cursor 0 of the
// score moves a page, across score parts, and the dialog takes that page's
// format.

class CEMFDoc;
struct PageFormat;

struct PageStepsEnabled {
    bool back = false;
    bool forward = false;
};

// Back is offered unless cursor 0 is on the first page of the first score
// part; forward unless it is on the last page of the last one.
PageStepsEnabled PageStepsOf(CEMFDoc& doc);

// Clears the marks of the last edit and moves cursor 0 a page back (to the
// last system and staff of that page, the previous score part's last page
// from a first page) or forward (the first system and staff of the next
// page or score part). True when it moved; `format` then holds the page
// format in force there.
bool StepPage(CEMFDoc& doc, bool forward, PageFormat& format);
