#pragma once
// The File menu's Print (57607) and Save as PDF (34106) run on a score view
// window, with the program's dialogs: Print with Shift and Ctrl held (and a
// beep) shows the print preview; Save as PDF suggests the score's file name
// with ".pdf". The print job is named `title`, the document's title.

#include <string>

class CEMFDoc;
class CEMFView;

void RunPrintCommand(int id, CEMFDoc& document, CEMFView& view, const std::string& scorePath,
                     const std::string& title);

// The PDF file suggested for a score saved at `scorePath` (its name with
// ".pdf" in place of its extension; "Untitled.pdf" for a score not saved).
std::string SuggestedPdfName(const std::string& scorePath);
