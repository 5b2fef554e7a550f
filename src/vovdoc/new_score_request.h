#pragma once
// The System Manager's request for a new score (Apply to New): which staves
// of the asking document's systems the new score takes, what it takes over
// from the dialog, and copies of the dialog's tables. The asking document
// holds it until the new document built from it consumes it.

#include "store/part_table_block.h"
#include "store/score_tree.h"

#include <array>

struct NewScoreRequest {
    // The staff-table entries chosen, in order; the first
    // `m_nNewScoreStaves` count.
    std::array<int, kMaxStaves> m_anNewScoreStaves{};
    int m_nNewScoreStaves = 0;
    // Per chosen staff, one flag per voice: 1 leaves the voice out of the
    // new score. Set only with Visibility on.
    std::array<std::array<int, kVoicesPerPart>, kMaxStaves> m_abNewScoreVoices{};
    // The dialog's "Apply" options: "Visibility", "Part names", "Voices",
    // "Spacing".
    bool m_bNewScoreVisibility = false;
    bool m_bNewScorePartNames = false;
    bool m_bNewScoreVoices = false;
    bool m_bNewScoreSpacing = false;
    // What is taken over also goes into the new master staff table.
    bool m_bNewScoreMaster = false;
    SystemStaffTable m_NewScoreStaffTable{};
    PartTableBlock m_NewScoreStaffData{};
    StaffTypeTable m_NewScoreStaffTypes{};
    InstrumentTemplateTable m_NewScoreTemplates{};
};
