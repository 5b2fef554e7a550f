#pragma once
// NewScoreSettings: what a new score is built from, the record the New
// Document dialog fills (the dialog itself comes with the score dialogs).
// Texts are Windows-1252, as the score keeps them.

#include "store/score_tree.h"

#include <string>

struct NewScoreSettings {
    int m_nStavesPerSystem = 1;
    int m_nSystems = 1;
    std::string m_strTitle;
    // The composer line.
    std::string m_strSubtitle;
    std::string m_strPartName;
    bool m_bShowTitle = true;
    bool m_bShowSubtitle = true;
    bool m_bShowPartName = false;
    // 0 "Solo / Part" (one staff per part), 1 "Piano" (two staves per part).
    int m_nSystemType = 0;
    bool m_bInsertClefs = true;
    // The line spacing, used as the staff size.
    int m_nLineSpacing = 100;
    // Word 1 is the paper type: 1 Letter, 2 A4, 3 Legal, 4 custom.
    PageFormat m_Format{};
    // One entry per part.
    SystemStaffTable m_StaffTable{};
    int m_nTempo = 120;
    // The first system's indent: 0 none, else the indent in inches + 1.
    double m_dFirstSystemIndent = 0;
};
