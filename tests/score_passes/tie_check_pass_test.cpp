// The tie check before a transposition: tie ends without a start met before
// them are removed, at most eight a stave; a start met in an earlier stave
// still matches.

#include "pass_score.h"
#include "score_passes/tie_check_pass.h"

namespace
{

// A note with a tie record of the kind and id after it.
void noteWithTie(StaveWriter& writer, int x, int type, int id)
{
    writer.Chord(x, {StemWithNotes({130})});
    const int tie = writer.Record(type, {static_cast<std::int16_t>(x), 0,
                                         static_cast<std::int16_t>(x + 30), 10});
    CurveView(writer.At(tie)).m_wId = static_cast<std::uint16_t>(id);
}

std::vector<int> tieIds(PassScore& s, const char* tag, int system, int stave)
{
    std::vector<int> ids;
    for (const auto& tie : s.Tagged(tag, 0, system, stave))
        ids.push_back(CurveView(tie.bytes).m_wId);
    return ids;
}

} // namespace

TEST(TieCheckPass, RemovesAtMostEightUnmatchedEndsAStave)
{
    PassScore s(ScoreShape{1, 1, 2, 2});
    StaveWriter first = s.Writer(0, 0, 0);
    // A start whose end follows in the next system, a matched pair, then
    // ten ends that nothing started.
    noteWithTie(first, 100, OT_TIEB, 70);
    noteWithTie(first, 150, OT_TIEB, 50);
    noteWithTie(first, 200, OT_TIE_END, 50);
    for (int n = 0; n < 10; ++n)
        noteWithTie(first, 250 + 40 * n, OT_TIE_END, 1 + n);
    StaveWriter other = s.Writer(0, 0, 1);
    for (int n = 0; n < 3; ++n)
        noteWithTie(other, 250 + 40 * n, OT_TIE_END, 20 + n);
    StaveWriter next = s.Writer(0, 1, 0);
    noteWithTie(next, 100, OT_TIE_END, 70);

    EXPECT_EQ(CTieCheckPass(s.score).Run(), 1);

    EXPECT_EQ(tieIds(s, "tieb", 0, 0), (std::vector<int>{70, 50}));
    // Eight removed, from the first on; the last two stay.
    EXPECT_EQ(tieIds(s, "tie-", 0, 0), (std::vector<int>{50, 9, 10}));
    EXPECT_TRUE(tieIds(s, "tie-", 0, 1).empty()) << "the count starts again in every stave";
    EXPECT_EQ(tieIds(s, "tie-", 1, 0), (std::vector<int>{70})) << "the start in the system before";
}
