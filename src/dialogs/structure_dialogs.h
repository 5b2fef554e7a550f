#pragma once
// The dialogs of the document's structural commands as plain records:
// Page Setup, Instrument Templates, the System Manager, Stave Templates
// and the bracketing dialog. The score dialogs answer them; tests
// script them; without them installed the commands are not offered.

#include "platform/service_slot.h"
#include "store/page_format.h"
#include "store/part_table_block.h"
#include "store/score_tree.h"

#include <array>
#include <string>
#include <vector>

class CEMFDoc;

// Page Setup, with what the command hands it and what it returns.
struct PageSetupChoice {
    // The document whose pages Page Back and Page Forward walk (none from
    // the New Document dialog).
    CEMFDoc* m_pDoc = nullptr;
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

// The System Manager's result that asks for a new score from the chosen
// staves.
inline constexpr int kSystemManagerApplyToNew = 6;

// What the System Manager returns with Apply to New.
struct SystemManagerChoice {
    // The staff-table entries chosen for the new score, in order.
    std::vector<int> m_anStaves;
    // Per chosen staff, the voices 1..4 the dialog shows checked.
    std::vector<std::array<bool, kVoicesPerPart>> m_abVoicesShown;
    // The "Apply" options, and whether what they take over also goes into
    // the new master staff table.
    bool m_bVisibility = false;
    bool m_bPartNames = false;
    bool m_bVoices = false;
    bool m_bSpacing = false;
    bool m_bMaster = false;
    // The dialog's tables as it leaves them.
    SystemStaffTable m_StaffTable{};
    PartTableBlock m_StaffData{};
    StaffTypeTable m_StaffTypes{};
    InstrumentTemplateTable m_Templates{};
};

class IStructureDialogs
{
public:
    virtual ~IStructureDialogs() = default;
    // True for OK.
    virtual bool PageSetup(PageSetupChoice& choice) = 0;
    // The document whose score the dialog may walk through, the table to
    // edit and the template of cursor 0's staff; true for OK (the table
    // then holds the edits).
    virtual bool InstrumentTemplates(CEMFDoc& doc, InstrumentTemplateTable& table,
                                     int templateIndex) = 0;
    // The System Manager on the document's score, opened in `mode`; its
    // result (kSystemManagerApplyToNew fills `choice`).
    virtual int SystemManager(CEMFDoc& doc, int mode, SystemManagerChoice& choice) = 0;
    // Stave Templates on a copy of the score's staff types; true for OK
    // (the table then holds the edits).
    virtual bool StaveTemplates(StaffTypeTable& types) = 0;
    // The bracketing dialog on a copy of a master staff table, with each
    // entry's instrument name by part; true for OK (the table then holds
    // the groups). Dialogs that have none answer Cancel.
    virtual bool StaffGroups(SystemStaffTable& /*table*/, const std::vector<std::string>& /*partNames*/)
    {
        return false;
    }
};

// Installs the dialogs (not owned; null: none) and returns the previous.
IStructureDialogs* SetStructureDialogs(IStructureDialogs* dialogs);
IStructureDialogs* GetStructureDialogs();
platform::CServiceSlot<IStructureDialogs*>& StructureDialogsSlot();
