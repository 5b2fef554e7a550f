// Barlines placed again: one row's, or every system's of a score part or of
// the whole score, each set in every stave of its system.

#include "layout/barline_relayout.h"
#include "layout/stave_records.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>

namespace
{

// Two score parts of one page with two systems of one stave; every stave
// holds a barline of bar 1 whose box was left 40 wide.
struct BarlineScore {
    TestScore score{{.scoreParts = 2, .systems = 2}};
    TestScoreHost host{score};
    int barline = 0;

    BarlineScore()
    {
        for (int part = 0; part < 2; ++part)
            for (int system = 0; system < 2; ++system) {
                EXPECT_TRUE(score.SelectStave(0, part, 0, system, 0));
                GetStaveHeader(score.context, 0)->m_rcStaff = {100, 200, 2380, 240};
                StaveWriter writer(score.context, 0);
                barline = writer.Record(OT_BARL, {500, 0, 540, 40});
                WriteInt16(writer.At(barline), 18, 1);
                writer.At(barline)[22] = 129;
            }
    }
    int width(int part, int system)
    {
        EXPECT_TRUE(score.SelectStave(3, part, 0, system, 0));
        const auto* record =
            reinterpret_cast<const VovObject*>(GetObjectStream(score.context, 3) + barline);
        return record->m_rcBox.right - record->m_rcBox.left;
    }
};

TEST(RelayoutBarlines, EachLevelPlacesItsScope)
{
    struct Row {
        const char* name;
        int level;
        int placed;
        bool changed[2][2]; // [part][system]
    };
    const Row rows[] = {
        {"the row of cursor 0", 128, 1, {{false, true}, {false, false}}},
        {"the score part of cursor 0", 32, 2, {{true, true}, {false, false}}},
        {"every score part", 16, 4, {{true, true}, {true, true}}},
    };
    for (const Row& row : rows) {
        BarlineScore s;
        ASSERT_TRUE(s.score.SelectStave(0, 0, 0, 1, 0));
        EXPECT_EQ(RelayoutBarlines(s.host, row.level), row.placed) << row.name;
        EXPECT_EQ(GetSystemIndex(s.score.context, 0), 1) << row.name << ": cursor 0 is put back";
        for (int part = 0; part < 2; ++part)
            for (int system = 0; system < 2; ++system)
                EXPECT_EQ(s.width(part, system) != 40, row.changed[part][system])
                    << row.name << ", part " << part << ", system " << system;
    }
}

} // namespace
