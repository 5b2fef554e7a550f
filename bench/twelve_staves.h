#pragma once
// The page of the recognition writers' benchmarks: six systems of two
// staves on a 300-dpi A4 page, 20 pixels between lines, and the staff
// records the recognition would have found for them.

#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/staff_table.h"

#include <array>
#include <cstdint>

namespace twelve_staves
{

constexpr int kSystems = 6;
constexpr int kStavesPerSystem = 2;
constexpr int kStaves = kSystems * kStavesPerSystem;
constexpr int kLeft = 100;
constexpr int kRight = 2380;
constexpr int kStaveStep = 280;
constexpr int kSpacing = 20;
constexpr int kStaffHeight = 4 * kSpacing;
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;

inline int StaveTop(int stave)
{
    return 150 + kStaveStep * stave;
}

inline std::int16_t Edge(int v)
{
    return static_cast<std::int16_t>(v);
}

inline PageDescriptor PageSize()
{
    PageDescriptor page{};
    page.m_nWidth = kPageWidth;
    page.m_nHeight = kPageHeight;
    return page;
}

// The page's staff records.
struct StaffRecords {
    std::array<StaffRecord, kStaves> staves{};

    StaffRecords()
    {
        for (int s = 0; s < kStaves; ++s) {
            StaffRecord& staff = staves[static_cast<std::size_t>(s)];
            staff.XStart = kLeft;
            staff.XEnd = kRight;
            staff.LineSpacing = kSpacing;
            staff.BreakCount = 2;
            for (int b = 0; b < 2; ++b) {
                staff.Breaks[b].x = b == 0 ? staff.XStart : staff.XEnd;
                for (int line = 0; line < kStaffLineCount; ++line)
                    staff.Breaks[b].y[line] = StaveTop(s) + kSpacing * line;
            }
        }
    }
    // The localizer's staves set from the records as the driver sets them;
    // the staves keep both addresses.
    void SetStaves(CLocalizer& localizer, const PageDescriptor& page) const
    {
        for (int s = 0; s < kStaves; ++s)
            LocSetStaveParams(localizer, s, &staves[static_cast<std::size_t>(s)], &page, 22, 26);
    }
};

} // namespace twelve_staves
