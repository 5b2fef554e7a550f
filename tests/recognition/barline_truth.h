#pragma once
// The staff table of an engraved page filled from its truth, as staff and
// system detection would leave it, for the barline stages; and the truth's
// barlines of each staff.

#include "recognition/pages/page/staff_table.h"

#include <nlohmann/json.hpp>
#include <vector>

class CRecognitionPage;

// Fills `table` with the truth's staves: the five lines' rows, XStart and
// XEnd where the lines begin and end, three level breakpoints, LineSpacing;
// Flags from the truth's systems (kStaffJoinBelow and kStaffJoinAbove, and
// kStaffLeftStroke in systems of two or more staves); Links from the span
// bars at the staves' right ends (kLinkConnector with the join bits), then
// the group rule of system detection (kLinkCheckDue where a group's staves
// are not all connected, or where more than two are); strokeBase measured
// on `page` as barline detection measures it.
void FillStaffTableFromTruth(const CRecognitionPage& page, PageStaffTable& table,
                             const nlohmann::json& truth);

// A barline of the truth at a staff.
struct TruthBarline {
    double x = 0;
    double width = 0;
};
// The truth's barlines that cross staff `staff` (repeat dots left out),
// system start bar included, from left to right.
std::vector<TruthBarline> TruthBarlinesOf(const nlohmann::json& truth, int staff);

// The truth's repeat dots at staff `staff`: the columns of every pair.
struct TruthDots {
    double left;
    double right;
};
std::vector<TruthDots> TruthDotsOf(const nlohmann::json& truth, int staff);
// Whether repeat dots of `dots` stand beside the barline [left, right]:
// beginning within 3 RecUnit `u` right of it, or ending within 3u left of it.
bool HasTruthDotsBeside(const std::vector<TruthDots>& dots, int left, int right, int u);

// The BraceWord (or BracketWord) each staff should have: the staves a
// truth box of `key` ("braces" or "brackets") reaches from their top line
// to their bottom line, every two neighbours joined.
std::vector<int> ExpectedGroupWords(const nlohmann::json& truth, const char* key);
