// The room of a chord joined to the next staff's chord by a two-stave
// arpeggio: it fits between both staves' neighbours, or the correction takes
// it one unit clear of the neighbour it runs into.

#include "layout/chord_move_room.h"
#include "layout/stave_records.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{

// Two staves of one system. Stave 0: a chord at 300 with half an arpeggio
// (id 7), a chord at 500. Stave 1: a chord at 300, 30 wide, with the other
// half, a chord at 450; optionally a barline at 250 before it.
struct ArpeggioSystem {
    TestScore score{{.staves = 2}};
    TestScoreHost host{score};
    int held = 0;
    int partner = 0;

    explicit ArpeggioSystem(bool barlineBelow)
    {
        GiveStaffTables(score, 2);
        for (int stave : {1, 0}) {
            EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, stave));
            GetStaveHeader(score.context, 0)->m_rcStaff = {
                100, static_cast<std::int16_t>(200 + 200 * stave), 2380,
                static_cast<std::int16_t>(240 + 200 * stave)};
            StaveWriter writer(score.context, 0);
            if (stave == 1 && barlineBelow)
                writer.Barline(250);
            const int chord = writer.Record(OT_VRTE, {300, 0, static_cast<std::int16_t>(stave == 1 ? 330 : 312), 40});
            writer.At(chord)[16] = 1;
            const int arpeggio = writer.Record(OT_ARPG, {290, 0, 298, 40});
            WriteInt16(writer.At(arpeggio), 16, 7);
            writer.Record(OT_STEM, {300, 0, 310, 30});
            writer.At(writer.Record(OT_NOTE))[9] = 132;
            writer.Chord(stave == 1 ? 450 : 500, {StemPlan{}});
            (stave == 0 ? held : partner) = chord;
        }
    }
    // Both chords moved by the same distance, as a drag moves them.
    void moveBy(int dx)
    {
        for (const auto& [stave, chord] : {std::pair{0, held}, {1, partner}}) {
            EXPECT_TRUE(score.SelectStave(3, 0, 0, 0, stave));
            auto* record = reinterpret_cast<VovObject*>(GetObjectStream(score.context, 3) + chord);
            record->m_rcBox.left = static_cast<std::int16_t>(record->m_rcBox.left + dx);
            record->m_rcBox.right = static_cast<std::int16_t>(record->m_rcBox.right + dx);
        }
    }
};

TEST(CheckChordMoveRoom, BothStavesNeighboursBoundTheChord)
{
    struct Row {
        const char* name;
        bool barlineBelow;
        int left;
        int expected;
        int correction;
    };
    const Row rows[] = {
        {"in place", false, 300, 1, 0},
        {"the partner's right edge runs into the lower staff's next chord", false, 430, 0,
         450 - 18 - 442 - 1},
        {"the lower staff's barline stops it on the left", true, 240, 0, 252 - 240 + 1},
    };
    for (const Row& row : rows) {
        ArpeggioSystem s(row.barlineBelow);
        ASSERT_TRUE(s.score.SelectStave(0, 0, 0, 0, 0));
        s.moveBy(row.left - 300);
        int correction = 0;
        EXPECT_EQ(CheckChordMoveRoom(s.host, 0, s.held, {300, 0, 312, 40}, &correction),
                  row.expected)
            << row.name;
        EXPECT_EQ(correction, row.correction) << row.name;
        EXPECT_EQ(GetStaveIndex(s.score.context, 0), 0) << row.name;
    }
}

} // namespace
