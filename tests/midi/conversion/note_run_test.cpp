// The notes a note head becomes: trills by length, mordents, turns,
// tremolos (and strokes a file may hold beyond four), arpeggio delays,
// staccato, and a glissando's run.

#include "midi/conversion/note_run.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Tests the planning of note runs without a score or mirror: PlanNoteRun and PlanGlissando hand
// each note to a callback, and the tests collect what arrives. Input durations and starts are in
// units of 1/210 tick, while the notes come back in whole ticks, so the expected values show the
// rounding. head() builds the input, run() collects tick, length and key, and alternating() writes
// out the expected trills.
constexpr std::int32_t kRunTick = 210;

struct Played {
    std::int32_t tick;
    std::int32_t ticks;
    int key;
    bool operator==(const Played&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Played& note)
{
    return out << "{" << note.tick << ", " << note.ticks << ", " << note.key << "}";
}

// Keeps the notes in the order the planner reports them and drops the tie flags, which is why the
// tie test calls PlanNoteRun itself.
std::vector<Played> run(const NoteRunInput& input)
{
    std::vector<Played> notes;
    PlanNoteRun(input, [&](const RunNote& note) {
        notes.push_back({note.tick, note.ticks, note.key});
    });
    return notes;
}

// Leaves the keys at the defaults of NoteRunInput; the expected rows rely on those being 60 for
// the note, 62 above and 59 below.
NoteRunInput head(std::int32_t ticks, std::uint8_t ornament = 0)
{
    NoteRunInput input;
    input.duration = input.writtenDuration = ticks * kRunTick;
    input.ornament = ornament;
    return input;
}

// Starts on the main key 60: alternating(4, 24, 62) gives 60, 62, 60, 62 at 0, 24, 48 and 72.
std::vector<Played> alternating(int count, std::int32_t ticks, int other)
{
    std::vector<Played> notes;
    for (int j = 0; j < count; ++j)
        notes.push_back({j * ticks, ticks, j % 2 == 0 ? 60 : other});
    return notes;
}

} // namespace

TEST(NoteRun, OrnamentsAndTremolos)
{
    struct Row {
        const char* name;
        NoteRunInput input;
        std::vector<Played> notes;
    };
    NoteRunInput down = head(96, kOrnamentTrill | 0x10);
    down.trillsUp = false;
    NoteRunInput twoStrokes = head(96, kOrnamentTremolo + 2);
    twoStrokes.tremoloStrokes = 2;
    NoteRunInput sevenStrokes = head(96, kOrnamentTremolo + 6);
    sevenStrokes.tremoloStrokes = 7;
    NoteRunInput late = head(96);
    late.start = 48 * kRunTick;
    // A turn divides the quarter's 20160 units by five, 4032 each, and rounds every start by
    // itself: the fourth is at 12096 units, or 57.6 ticks, and so at 58, while each length of 19.2
    // becomes 19.
    const Row rows[] = {
        {"a plain quarter", head(96), {{0, 96, 60}}},
        {"a plain quarter from tick 48", late, {{48, 96, 60}}},
        {"a trill line over a quarter, trills up", head(96, 24), alternating(4, 24, 62)},
        {"the same, trills down", down, alternating(4, 24, 59)},
        {"a trill line over a half", head(192, 24), alternating(8, 24, 62)},
        {"a trill line over a whole note", head(384, 24), alternating(12, 32, 62)},
        {"an upper mordent",
         head(96, kOrnamentUpperMordent),
         {{0, 12, 60}, {12, 12, 62}, {24, 72, 60}}},
        {"a lower mordent",
         head(96, kOrnamentLowerMordent),
         {{0, 12, 60}, {12, 12, 59}, {24, 72, 60}}},
        {"a turn",
         head(96, kOrnamentTurn),
         {{0, 19, 60}, {19, 19, 59}, {38, 19, 60}, {58, 19, 62}, {77, 19, 60}}},
        {"two tremolo strokes", twoStrokes, std::vector<Played>(8, {0, 9, 60})},
        {"seven strokes play as four", sevenStrokes, std::vector<Played>(32, {0, 2, 60})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Played> expected = row.notes;
        // Tremolo rows are written with every tick at 0, so a second note at 0 identifies them;
        // the size check keeps single-note rows from being read past their end. Starts are filled
        // in 12 ticks apart for 8 notes and 3 apart for 32.
        if (expected.size() > 1 && expected[1].tick == 0) // a tremolo: every 96 / count ticks
            for (std::size_t j = 0; j < expected.size(); ++j)
                expected[j].tick = static_cast<std::int32_t>(j * 96 / expected.size());
        EXPECT_EQ(run(row.input), expected);
    }
}

TEST(NoteRun, TiesGoToTheFirstAndLastNotesOfARun)
{
    NoteRunInput input = head(96, 24);
    input.tiedToNext = true;
    input.tiedFromPrevious = true;
    std::vector<RunNote> notes;
    PlanNoteRun(input, [&](const RunNote& note) { notes.push_back(note); });
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_TRUE(notes[0].tiedToNext);
    EXPECT_FALSE(notes[0].tiedFromPrevious);
    EXPECT_FALSE(notes[3].tiedToNext);
    EXPECT_TRUE(notes[3].tiedFromPrevious);
}

TEST(NoteRun, ArpeggioStaccatoAndGlissando)
{
    EXPECT_EQ(ArpeggioDelay(0, 3, 64, 96), 0);
    // Each place in the chord adds 12 ticks, so the last of three notes enters at 24, a quarter of
    // the 96.
    EXPECT_EQ(ArpeggioDelay(1, 3, 64, 96), 12);
    EXPECT_EQ(ArpeggioDelay(2, 3, 64, 96), 24);
    EXPECT_EQ(ArpeggioDelay(-1, 3, 64, 96), 0) << "a note not in the list";
    // Adding 105, half of 210, rounds to the nearest tick: 72 percent of 20160 is about 14515
    // units, or 69.1 ticks.
    EXPECT_EQ((StaccatoDuration(96 * kRunTick, 72) + 105) / kRunTick, 69);

    std::vector<Played> notes;
    std::vector<int> velocities;
    int firstHalf = 0;
    // The velocity moves by a fifth of the difference per note, (50 - 100) / 5 = -10, so the run
    // stops at 60 and does not reach the end stem's 50. Of five notes the first two report the
    // start stem.
    PlanGlissando(60, 64, 0, 192, 100, 50, [&](const RunNote& note, int velocity, bool atStart) {
        notes.push_back({note.tick, note.ticks, note.key});
        velocities.push_back(velocity);
        firstHalf += atStart ? 1 : 0;
    });
    EXPECT_EQ(notes, (std::vector<Played>{
                         {0, 38, 60}, {38, 38, 61}, {76, 38, 62}, {114, 38, 63}, {152, 40, 64}}));
    EXPECT_EQ(velocities, (std::vector<int>{100, 90, 80, 70, 60}));
    EXPECT_EQ(firstHalf, 2) << "the first half links to the start stem";
    // The callback below appends to the same list, so the upward run has to go first.
    notes.clear();
    PlanGlissando(64, 60, 0, 96, 80, 80, [&](const RunNote& note, int, bool) {
        notes.push_back({note.tick, note.ticks, note.key});
    });
    EXPECT_EQ(notes.back().key, 60) << "downward";
}
