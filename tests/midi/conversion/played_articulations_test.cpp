// Which scores hold marks that a MIDI file made without articulations does
// not play: the question before a MIDI save is asked only for them.

#include "midi/conversion/played_articulations.h"
#include "store/records/record_view.h"
#include "support/stave_stream_fixture.h"

#include <functional>
#include <gtest/gtest.h>

// Every row gets a fresh score of two staves with one chord on the first, changes that chord's
// stem or adds a trill line on the second, and then asks about the whole score.
TEST(PlayedArticulations, OnlyWhatThePlainMidiLeavesOutCounts)
{
    // Performance amounts: 0x80 marks an amount not in use.
    constexpr std::uint8_t kUnused = 0x80;
    struct Row {
        const char* name;
        std::function<void(StemRecord&)> mark;
        bool trillLine;
        bool expected;
    };
    const Row rows[] = {
        {"plain notes", [](StemRecord&) {}, false, false},
        {"staccato of 72 %", [](StemRecord& s) { s.m_bArticulations = 0x40; }, false, true},
        {"staccato without an amount plays alike",
         [&](StemRecord& s) {
             // The mark bit is the same as in the row above; only the first playback amount
             // differs, 0x80 in place of 72, and that alone turns the answer to false.
             s.m_bArticulations = 0x40;
             s.m_abPlayback[0] = kUnused;
         },
         false, false},
        {"tenuto", [](StemRecord& s) { s.m_bArticulations = 0x20; }, false, true},
        {"an accent is played either way", [](StemRecord& s) { s.m_bArticulations = 0x08; }, false,
         false},
        {"a fermata is played either way", [](StemRecord& s) { s.m_bFermataBowing = 0x02; }, false,
         false},
        {"mordent", [](StemRecord& s) { s.m_bMordent = 0x80; }, false, true},
        {"inverted mordent", [](StemRecord& s) { s.m_bInvertedMordent = 0x80; }, false, true},
        {"turn", [](StemRecord& s) { s.m_bTurn = 0x80; }, false, true},
        {"tremolo", [](StemRecord& s) { s.m_bTremolo = 2; }, false, true},
        {"a trill line on another stave", [](StemRecord&) {}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({.staves = 2});
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        StaveWriter first(score.context, 0);
        const int chord = first.Chord(100, {StemPlan{}});
        // The stem record follows its chord record directly, so its offset is the chord's plus the
        // size of one ChordRecord.
        StemRecord& stem = StemView(first.At(chord + static_cast<int>(sizeof(ChordRecord))));
        // Every amount is put in use before the row's change runs; filled afterwards, the 72 would
        // overwrite the unused amount of the third row.
        for (std::uint8_t& amount : stem.m_abPlayback)
            amount = 72;
        row.mark(stem);
        // The first stave's stem stays unmarked in this row, so a true answer can come only from
        // the second stave.
        if (row.trillLine) {
            ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
            StaveWriter second(score.context, 0);
            second.Record(OT_TRIL);
        }
        EXPECT_EQ(ScoreHasPlayedArticulations(*score.context), row.expected);
    }
}
