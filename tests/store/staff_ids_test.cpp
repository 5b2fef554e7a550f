// The staff id by which the MIDI mirror knows a staff: the part its staff
// entry shows, the same in every system whatever place the staff takes there.

#include "store/midi_link.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"

#include <gtest/gtest.h>
#include <vector>

// Rows of one system's staff table: the parts its three staves show, their
// slots, and the ids and stave lookups that follow.
TEST(StaffIds, AStaffIsKnownByThePartItShows)
{
    struct Row {
        const char* name;
        std::vector<int> parts;
        std::vector<int> slots;
        std::vector<int> ids; // GetCurrentStaffId of each stave
    };
    const Row rows[] = {
        {"parts in order", {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
        {"a system that hides part 0: the slots say the place, the parts the staff",
         {1, 2, 4},
         {0, 1, 2},
         {1, 2, 4}},
        {"every slot 0, as converted scores were saved", {0, 1, 2}, {0, 0, 0}, {0, 1, 2}},
        {"a part number past the table's capacity: the stave index", {0, 200, 2}, {0, 1, 2}, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score{{.staves = 3}};
        ASSERT_NE(score.SelectStave(0, 0, 0, 0, 0), 0);
        SystemStaffTable& table = *GetLevelStaffTable(score.context, 0);
        table.m_nDefined = 1;
        table.m_nCount = 3;
        for (int n = 0; n < 3; ++n) {
            table.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(row.parts[static_cast<std::size_t>(n)]);
            table.m_aEntries[n].m_bStaveSlot =
                static_cast<std::uint8_t>(row.slots[static_cast<std::size_t>(n)]);
        }
        for (int n = 0; n < 3; ++n) {
            ASSERT_NE(SelectStave(score.context, 0, n), 0);
            const int id = row.ids[static_cast<std::size_t>(n)];
            EXPECT_EQ(GetCurrentStaffId(score.context, 0), id) << "stave " << n;
            EXPECT_EQ(IMidiLink::FindStaffInTable(score.context, 0, id), n) << "stave " << n;
        }
        EXPECT_EQ(IMidiLink::FindStaffInTable(score.context, 0, 3), -1) << "no stave shows part 3";
    }
}
