// The notes playback shows as sounding: the ring of 64 with its duplicate
// starts, ends out of order and oldest entries dropped, the pages taken out,
// the syllable of each staff and its release, and the lookups that ignore
// what the drawing does not know.

#include "vovdoc/played_note_queue.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// A note of score part 0, page `page`, system 0, staff 0, part 0.
PlayedNote note(int stem, int chord = 10, int page = 0)
{
    // The page lands in bits 16 to 23 of the position, so page 2 gives 0x00020000 while score
    // part, system and staff stay zero. The casts are needed because brace initialisation refuses
    // to narrow an int.
    return {static_cast<std::int16_t>(chord), static_cast<std::int16_t>(stem),
            static_cast<ScorePos>(page) << 16, 0};
}

// The stems PopNext yields, in order.
std::vector<int> drain(CPlayedNoteQueue& queue)
{
    // Reading goes on until PopNext returns false, so a list expected from here also proves that
    // nothing further comes out.
    std::vector<int> stems;
    PlayedNote out;
    while (queue.PopNext(out))
        stems.push_back(out.stem);
    return stems;
}

} // namespace

TEST(PlayedNoteQueue, Cases)
{
    struct Row {
        const char* name;
        std::function<void(CPlayedNoteQueue&)> check;
    };
    const Row rows[] = {
        {"a start twice in a row is entered once",
         [](CPlayedNoteQueue& q) {
             EXPECT_TRUE(q.Update(note(40), true));
             // The result tells whether the ring took the change; a start equal to the newest
             // entry is refused.
             EXPECT_FALSE(q.Update(note(40), true));
             EXPECT_TRUE(q.Update(note(60), true));
             // Only the newest entry is checked for a repeat. With 60 entered in between, 40 goes
             // in again, and the ring holds 40, 60, 40.
             EXPECT_TRUE(q.Update(note(40), true)) << "not the newest any more";
             EXPECT_EQ(q.LiveCount(), 3);
         }},
        {"an end out of order is skipped when read and dropped at either end",
         [](CPlayedNoteQueue& q) {
             for (int stem : {40, 60, 80})
                 q.Update(note(stem), true);
             // 60 lies between two sounding notes, so ending it cannot shorten the ring. It stops
             // being found, but its place still counts.
             EXPECT_TRUE(q.Update(note(60), false));
             EXPECT_FALSE(q.Contains(note(60)));
             EXPECT_EQ(q.LiveCount(), 3) << "still inside the ring";
             // Ending 40 frees the read end, which then also steps over the already ended 60: 3
             // entries become 1.
             EXPECT_TRUE(q.Update(note(40), false));
             EXPECT_EQ(q.LiveCount(), 1) << "the read end passes both ended entries";
             EXPECT_FALSE(q.Update(note(99), false)) << "no such note";
             // 100 is the newest entry when it ends, so it is dropped at the write end and 80
             // alone is left to read.
             q.Update(note(100), true);
             q.Update(note(100), false);
             EXPECT_EQ(drain(q), std::vector<int>{80});
         }},
        {"an ended entry at the write end goes",
         [](CPlayedNoteQueue& q) {
             for (int stem : {40, 60, 80})
                 q.Update(note(stem), true);
             // 60 ends first, while 80 is still newer. Ending 80 then lets the write end step back
             // over both, from 3 entries to 1.
             q.Update(note(60), false);
             q.Update(note(80), false);
             EXPECT_EQ(q.LiveCount(), 1);
             EXPECT_EQ(drain(q), std::vector<int>{40});
         }},
        {"the 65th sounding note drops the oldest",
         [](CPlayedNoteQueue& q) {
             // 65 starts go into 64 places, so stem 1 gives way and stems 2 to 65 remain.
             for (int stem = 1; stem <= 65; ++stem)
                 q.Update(note(stem), true);
             EXPECT_EQ(q.LiveCount(), 64);
             EXPECT_FALSE(q.Contains(note(1)));
             EXPECT_TRUE(q.Contains(note(2)));
             EXPECT_TRUE(q.Contains(note(65)));
         }},
        {"a page's notes are taken out, the others keep their order",
         [](CPlayedNoteQueue& q) {
             // The pages alternate, so taking out page 1 leaves gaps at the front and in the
             // middle, which must close with 50 still before 70.
             q.Update(note(40, 10, 1), true);
             q.Update(note(50, 10, 2), true);
             q.Update(note(60, 10, 1), true);
             q.Update(note(70, 10, 2), true);
             q.DropPage(1);
             EXPECT_EQ(drain(q), (std::vector<int>{50, 70}));
         }},
        {"Contains compares stem and staff only",
         [](CPlayedNoteQueue& q) {
             q.Update(note(40, 10), true);
             // Chord -1 and part -1 differ from the stored 10 and 0, and the note is still found.
             EXPECT_TRUE(q.Contains({-1, 40, 0, -1}));
             EXPECT_FALSE(q.Contains(note(40, 10, 1))) << "another staff";
         }},
        {"Contains sees the live entries on both sides of the ring's end, and no others",
         [](CPlayedNoteQueue& q) {
             for (int stem = 1; stem <= 64; ++stem)
                 q.Update(note(stem), true);
             // The first 64 starts fill the ring. Ending 1 to 60 in order moves the read end to
             // 61, and 65 to 70 then go into the places of 1 to 6, leaving 61 to 70 live: 10
             // entries.
             for (int stem = 1; stem <= 60; ++stem)
                 q.Update(note(stem), false);
             for (int stem = 65; stem <= 70; ++stem)
                 q.Update(note(stem), true);
             ASSERT_EQ(q.LiveCount(), 10);
             for (int stem : {61, 64, 65, 70})
                 EXPECT_TRUE(q.Contains(note(stem))) << stem;
             // 1 and 6 were written over, 7 and 60 ended without their places being used again,
             // and 71 was never started.
             for (int stem : {1, 6, 7, 60, 71})
                 EXPECT_FALSE(q.Contains(note(stem))) << stem;
             EXPECT_FALSE(q.Contains({10, 61, 1u << 24, 0})) << "another score part";
         }},
        {"Contains passes over what DropPage left behind the write end",
         [](CPlayedNoteQueue& q) {
             q.Update(note(40, 10, 2), true);
             q.Update(note(50, 10, 1), true);
             // 50 is the newest entry, so dropping its page leaves its place just beyond the write
             // end, where a search not bounded by the live range would still meet it.
             q.DropPage(1);
             EXPECT_TRUE(q.Contains(note(40, 10, 2)));
             EXPECT_FALSE(q.Contains(note(50, 10, 1)));
         }},
        {"a later note of the staff releases its syllable to the pending cell",
         [](CPlayedNoteQueue& q) {
             EXPECT_EQ(q.SetSyllable(note(40, 100), 1), 1);
             // The lookup passes stem 0 although the syllable was set with stem 40, so the chord
             // decides and not the stem.
             EXPECT_EQ(q.GetSyllableLine(note(0, 100)), 1);
             EXPECT_EQ(q.GetSyllableLine(note(0, 100, 3)), 1) << "pos is not compared";
             // Chord 50 comes before the syllable's chord 100, so nothing is released. Chord 200
             // further down comes after it and moves the syllable to the pending cell.
             q.Update(note(30, 50), true);
             EXPECT_EQ(q.GetSyllableLine(note(0, 100)), 1) << "an earlier note keeps it";
             EXPECT_FALSE(q.TakePending(nullptr));
             q.Update(note(60, 200), true);
             EXPECT_EQ(q.GetSyllableLine(note(0, 100)), -1);
             // A null argument only asks whether a cell is pending; passing a cell takes it, so
             // the next question gets false.
             ASSERT_TRUE(q.TakePending(nullptr)) << "asking leaves it there";
             SyllableCell cell;
             ASSERT_TRUE(q.TakePending(&cell));
             EXPECT_EQ(cell.chord, 100);
             EXPECT_EQ(cell.line, 1);
             EXPECT_FALSE(q.TakePending(nullptr)) << "taken";
         }},
        {"the syllable's own note ending releases it; another chord's replaces it",
         [](CPlayedNoteQueue& q) {
             q.SetSyllable(note(40, 100), 0);
             q.Update(note(40, 100), true);
             // Here no later chord is needed: the end of a note on the syllable's own chord 100 is
             // enough.
             q.Update(note(40, 100), false);
             EXPECT_EQ(q.GetSyllableLine(note(0, 100)), -1);
             q.SetSyllable(note(40, 100), 2);
             // A staff holds one syllable at a time, so chord 300 takes the place of chord 100,
             // whose cell becomes pending.
             q.SetSyllable(note(40, 300), 5);
             EXPECT_EQ(q.GetSyllableLine(note(0, 300)), 5);
             SyllableCell cell;
             ASSERT_TRUE(q.TakePending(&cell));
             EXPECT_EQ(cell.chord, 100);
         }},
        {"a staff outside the grid has no syllable",
         [](CPlayedNoteQueue& q) {
             // The top byte of the position is 32 here, and the part is 36 in the second case.
             // Each is outside the grid by itself, so the setting is ignored and the lookup gives
             // -1.
             const PlayedNote far{100, 40, 32u << 24, 0};
             q.SetSyllable(far, 1);
             EXPECT_EQ(q.GetSyllableLine(far), -1);
             const PlayedNote wide{100, 40, 0, 36};
             q.SetSyllable(wide, 1);
             EXPECT_EQ(q.GetSyllableLine(wide), -1);
         }},
        {"Reset empties the ring and the grid",
         [](CPlayedNoteQueue& q) {
             q.Update(note(40), true);
             q.SetSyllable(note(40, 100), 1);
             // Releasing first puts the syllable in the pending cell, so the check after Reset has
             // something that must have been cleared.
             q.ReleaseSyllable(0, 0);
             q.Reset();
             EXPECT_EQ(q.LiveCount(), 0);
             EXPECT_FALSE(q.TakePending(nullptr));
             EXPECT_EQ(drain(q), std::vector<int>{});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets a queue of its own, so no notes or syllables carry over between cases.
        CPlayedNoteQueue queue;
        row.check(queue);
    }
}
