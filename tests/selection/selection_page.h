/*
 * Builds a small score, gives its systems and staves their page rectangles and leaves cursor 0 on
 * the first stave, ready for writing. Tests write records through the writer that Select returns,
 * which works on cursor 0, while Stave, SystemMark and PageMark look through cursor 3, so a check
 * does not move the stave under test. Bands and pointer positions are in page coordinates but
 * record boxes are stave-relative; kPageLeft and StaveTop give the difference.
 */
#pragma once
// A score object over one page of two systems, each of two staves placed on
// the page, for the selection and shape tests.
//
//   system 0: page rectangle (100, 100)..(2300, 700), staves at y 200, 400
//   system 1: page rectangle (100, 900)..(2300, 1500), staves at y 1000, 1200
//   every stave: x 100..2300, 80 high (a space of 20)

#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <vector>

inline constexpr int kPageLeft = 100;
inline constexpr int kStaveHeight = 80;

inline int SystemTop(int system)
{
    return 100 + 800 * system;
}
inline int StaveTop(int system, int stave)
{
    return SystemTop(system) + 100 + 200 * stave;
}

struct SelectionPage {
    // Must stay declared ahead of score, which is built from this store's header and context:
    // members are constructed in order of declaration.
    TestScore store{{.systems = 2, .staves = 2}};
    CScore score{store.header, store.context};

    SelectionPage()
    {
        GiveStaffTables(store, 2);
        for (int system = 0; system < 2; ++system) {
            EXPECT_TRUE(store.SelectStave(0, 0, 0, system, 0));
            const auto top = static_cast<std::int16_t>(SystemTop(system));
            GetScoreCursor(store.context, 0)->m_pSystem->m_rcSystem = {
                kPageLeft, top, 2300, static_cast<std::int16_t>(top + 600)};
            for (int stave = 0; stave < 2; ++stave) {
                EXPECT_TRUE(store.SelectStave(0, 0, 0, system, stave));
                const auto y = static_cast<std::int16_t>(StaveTop(system, stave));
                GetStaveHeader(store.context, 0)->m_rcStaff = {
                    kPageLeft, y, 2300, static_cast<std::int16_t>(y + kStaveHeight)};
            }
        }
        Select(0, 0);
    }
    // Selects the stave in cursor 0; its writer.
    StaveWriter Select(int system, int stave)
    {
        EXPECT_TRUE(store.SelectStave(0, 0, 0, system, stave));
        return StaveWriter(store.context, 0);
    }
    // Gives the start of the stave's block, not its first record. Callers add 44 before a record
    // offset, so Stave(0, 0) + 44 + offset is what writer.At(offset) gives while cursor 0 is on
    // that stave.
    std::uint8_t* Stave(int system, int stave)
    {
        EXPECT_TRUE(store.SelectStave(3, 0, 0, system, stave));
        return GetScoreCursor(store.context, 3)->m_pStave;
    }
    std::uint8_t SystemMark(int system)
    {
        EXPECT_TRUE(store.SelectStave(3, 0, 0, system, 0));
        return GetScoreCursor(store.context, 3)->m_pSystem->m_abKept[0];
    }
    std::uint8_t PageMark()
    {
        EXPECT_TRUE(store.SelectStave(3, 0, 0, 0, 0));
        return GetScoreCursor(store.context, 3)->m_pPage->m_abKept[0];
    }
};

inline SRect Box(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

inline std::vector<int> Edges(const LRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

inline bool Marked(const std::uint8_t* record)
{
    return (record[5] & kObjSelected) != 0;
}
