#pragma once
// The index of a loaded NIFF file: one entry per page, system and staff,
// in file order, with the rectangles the loader computes (absolute units,
// right and bottom inclusive).

#include "niff/import/niff_image.h"

#include <cstdint>

struct NiffRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const NiffRect&) const = default;
};

struct NiffPageEntry {
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    int nFirstSystem = 0;
    int nSystemCount = 0;
    NiffChunk chunk; // the LIST "page"
};

struct NiffSystemEntry {
    NiffRect rect;
    int nPage = 0;
    int nFirstStaff = 0;
    int nStaffCount = 0;
    NiffChunk chunk; // the LIST "syst"
};

struct NiffStaffEntry {
    NiffRect rect;
    int nSystem = 0;
    int nLineCount = 5;    // tag 29 of "sthd"
    int nPartId = -1;      // tag 32 of "sthd"
    int nStaffNumber = -1; // tag 18 of "sthd"
    NiffChunk chunk;       // the LIST "staf"
};

// A reading cursor: the page, system (within the page) and staff (within
// the system) it stands on, -1 for none, and its chunk inside the staff.
struct NiffCursor {
    bool bOpen = false;
    int nPage = -1;
    int nSystem = -1;
    int nStaff = -1;
    NiffChunk chunk;
};
