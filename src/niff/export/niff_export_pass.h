#pragma once
// Internals of CNiffExport shared by its walk and its staff writer.

#include "niff/export/niff_export.h"
#include "niff/rational.h"
#include "store/score_tree.h"
#include "store/srect.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The walk's own cursor, the one walks and searches use; put back after.
inline constexpr int kNiffWalkCursor = 3;

// A text the score keeps in a field of `capacity` bytes, ended by its
// first zero byte or the field's end.
inline std::string NiffScoreText(const char* text, std::size_t capacity)
{
    return std::string(text, strnlen(text, capacity));
}

// A stave of the system being written, as the walk found it.
struct CNiffExport::SystemStaff {
    int nIndex = 0;   // within its system
    int nMaster = 0;  // its entry in the master staff table
    SRect rect{};
    StaffEntry entry{};
};

// What the staff writer keeps while it walks one stave's objects.
struct CNiffExport::StaffPass {
    const SystemStaff* pStaff = nullptr;
    int nMeasureX = 0; // x of the last barline
    int nEventX = 0;   // x of the last barline or chord, whichever came later
    int nYReference = 0;
    bool bGracePending = false; // a grace group's slice serves the next chord
    bool bInGraceChord = false; // stems now belong to a grace chord
    int nGraceCount = 0;
    CRational rGraceScale{1, 4};
    bool bFirstOfSystem = false; // endings are drawn over the system's first staff
    const std::vector<const std::uint8_t*>* pRecords = nullptr; // the stave's objects
};
