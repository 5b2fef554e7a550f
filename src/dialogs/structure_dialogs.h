#pragma once
// The dialogs of the document's structural commands as plain records:
// Page Setup and Instrument Templates. The score dialogs answer them; tests
// script them; without them installed the commands are not offered.

#include "store/page_format.h"
#include "store/score_tree.h"

// Page Setup, with what the command hands it and what it returns.
struct PageSetupChoice {
    // The page format: in force at cursor 0, then the one chosen.
    PageFormat m_Format{};
    // The scope, an index into the level codes (score, score part, page,
    // system, stave): the score's at first, then the one chosen.
    int m_nScope = 0;
    // The first system's indent of the first page, inches.
    double m_dFirstSystemIndent = 0;
    // The indent chosen: 0 keeps the indent, n gives (n - 1) half inches.
    int m_nIndentChoice = 0;
    // A check box of the view's options (bit 1 of byte 1 of "VOVView").
    bool m_bViewCheck = false;
    // The paper new documents take: kind, orientation, width and height in
    // 1/300 inch.
    int m_nPaperKind = 0;
    int m_nOrientation = 0;
    int m_nPaperWidth = 2550;
    int m_nPaperHeight = 3300;
};

class IStructureDialogs
{
public:
    virtual ~IStructureDialogs() = default;
    // True for OK.
    virtual bool PageSetup(PageSetupChoice& choice) = 0;
    // The table to edit and the template of cursor 0's staff; true for OK
    // (the table then holds the edits).
    virtual bool InstrumentTemplates(InstrumentTemplateTable& table, int templateIndex) = 0;
};

// Installs the dialogs (not owned; null: none) and returns the previous.
IStructureDialogs* SetStructureDialogs(IStructureDialogs* dialogs);
IStructureDialogs* GetStructureDialogs();
