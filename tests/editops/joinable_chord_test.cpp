// Whether a note inserted at a point joins an existing chord: the chord right
// of the point or the one before it, its stem count and the score part's
// voice limit, the system and the measure under the point.

#include "store/obj_cursor.h"
#include "support/stave_stream_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

// A stave of height 40 at page (100, 200), in a system from x 100 to 2380.
// A chord's head column at stave x 300 spans 300..310 (its first stem's box,
// 10 wide); a point is grown by 4 units either side.
constexpr int kLeft = 100;
constexpr int kTop = 200;

struct JoinStave : OneStave {
    JoinStave() { stave()->m_rcStaff = {kLeft, kTop, 2380, kTop + 40}; }
    ScorePart& part() { return *score.context->m_aCursors[0].m_pScorePart; }
};

StemPlan stemWith(std::uint8_t value = 4)
{
    StemPlan plan;
    plan.box = {0, 0, 0, 0};
    plan.value = value;
    return plan;
}

std::vector<StemPlan> stems(int count)
{
    return std::vector<StemPlan>(static_cast<std::size_t>(count), stemWith());
}

} // namespace

TEST(JoinableChord, StemCountsAndTheVoiceLimit)
{
    struct Row {
        const char* name;
        int stems;
        std::uint8_t partFlags;
        std::uint8_t voiceLimit; // the score part's fourth leading byte
        bool joins;
    };
    const Row rows[] = {
        {"one stem", 1, 0, 0, true},
        {"three stems", 3, 0, 0, true},
        {"four stems", 4, 0, 0, false},
        {"flags byte 8, voice limit 2: two stems", 2, 8, 2, false},
        {"flags byte 8, voice limit 2: one stem", 1, 8, 2, true},
        {"flags byte 8, voice limit 2 with the dropped-voices bit: one stem", 1, 8, 0x82, true},
        {"another flags byte leaves the limit alone", 2, 9, 2, true},
    };
    for (const Row& row : rows) {
        JoinStave s;
        s.part().m_bFlags = row.partFlags;
        s.part().m_bFlags2 = row.voiceLimit;
        const int chord = s.writer.Chord(300, stems(row.stems));
        CObjCursor cursor(&s.host, 0, -1);
        EXPECT_EQ(cursor.FindJoinableChordAt(kLeft + 298, kTop + 20), row.joins) << row.name;
        EXPECT_EQ(cursor.GetPos(), row.joins ? chord : -1) << row.name;
    }
}

TEST(JoinableChord, TheChordRightOfThePointOrTheOneBeforeIt)
{
    struct Row {
        const char* name;
        int x; // stave-relative
        int y;
        int joined; // 0 the chord at 300, 1 the chord at 400, -1 none
    };
    // Chord boxes: 300..312 and 400..412.
    const Row rows[] = {
        {"just left of the first chord", 298, 20, 0},
        {"its head column's last unit", 309, 20, 0},
        {"past the column, within the box of the chord before", 312, 20, 0},
        {"past the box of the chord before", 313, 20, -1},
        {"between the chords", 350, 20, -1},
        {"just left of the second chord", 396, 20, 1},
        {"above the staff, where ledger lines go", 396, -20, 1},
        {"far above it: only the x counts", 396, -150, 1},
    };
    for (const Row& row : rows) {
        JoinStave s;
        const int chords[] = {s.writer.Chord(300, stems(1)), s.writer.Chord(400, stems(2))};
        CObjCursor cursor(&s.host, 0, -1);
        EXPECT_EQ(cursor.FindJoinableChordAt(kLeft + row.x, kTop + row.y), row.joined >= 0) << row.name;
        EXPECT_EQ(cursor.GetPos(), row.joined >= 0 ? chords[row.joined] : -1) << row.name;
    }
}

TEST(JoinableChord, NotWhereNoNoteCanGo)
{
    struct Row {
        const char* name;
        std::function<void(JoinStave&)> build;
        int pageX;
    };
    const Row rows[] = {
        {"left of the system", [](JoinStave& s) { s.writer.Chord(300, stems(1)); }, 99},
        {"a measure rest", [](JoinStave& s) { s.writer.Chord(300, {stemWith(0x83)}); }, kLeft + 298},
        {"a grace chord", [](JoinStave& s) { s.writer.Chord(300, stems(1), true); }, kLeft + 298},
        {"a measure with the repeat sign",
         [](JoinStave& s) {
             s.writer.Barline(200);
             s.writer.At(s.writer.Record(OT_REPE, {250, 0, 260, 40}))[16] = 10;
             s.writer.Chord(300, stems(1));
         },
         kLeft + 298},
        {"nothing at or right of the point", [](JoinStave& s) { s.writer.Chord(300, stems(1)); },
         kLeft + 1000},
    };
    for (const Row& row : rows) {
        JoinStave s;
        row.build(s);
        CObjCursor cursor(&s.host, 0, -1);
        EXPECT_FALSE(cursor.FindJoinableChordAt(row.pageX, kTop + 20)) << row.name;
    }
    JoinStave s;
    s.writer.Chord(300, stems(1));
    UnselectStave(s.score.context, 0);
    CObjCursor cursor(&s.host, 0, -1);
    EXPECT_FALSE(cursor.FindJoinableChordAt(kLeft + 298, kTop + 20)) << "no stave selected";
}
