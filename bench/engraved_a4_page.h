#pragma once
// An A4 page of twelve staves of ordinary music engraved by LilyPond (the
// image tests' skew page), as its PDF and as the 300-dpi Group 4 TIFF page
// Ghostscript renders from it. A test build's pages are used when they are
// there; otherwise the kept PDF is rendered into a private folder on first
// use, which goes when the program ends.

#include <string>

struct EngravedA4Page {
    std::string m_strPdf;
    std::string m_strTiff;
    // Empty when the page could not be made.
    bool Made() const { return !m_strPdf.empty(); }
};

const EngravedA4Page& TheEngravedA4Page();
