// The neighbours of a staff whose notes cross into them are refreshed in
// every system a clef change reaches.

#include "editops/linked_staves.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <vector>

TEST(LinkedStaves, NeighboursWithCrossingNotesAreRefreshedUpToTheLastSystem)
{
    // Two pages of two systems of three staves; the middle staff (id 1, the
    // part it shows) has notes from above in page 0 system 1 and from below in page 1
    // system 0 and in page 1 system 1, which lies beyond the range.
    TestScore score(ScoreShape{1, 2, 2, 3});
    GiveStaffTables(score, 3);
    struct Crossing {
        int page;
        int system;
        bool fromAbove;
    };
    for (const Crossing& c : {Crossing{0, 1, true}, Crossing{1, 0, false}, Crossing{1, 1, false}}) {
        ASSERT_TRUE(score.SelectStave(0, 0, c.page, c.system, 1));
        StaveHeader* header = GetStaveHeader(score.context, 0);
        (c.fromAbove ? header->m_nFromAbove : header->m_nFromBelow) = 2;
    }
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 2));
    RecordingMidiLink link;
    RefreshLinkedStaves(score.context, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(link.m_aRefreshedFrom,
              (std::vector<ScorePos>{MakeScorePos(0, 0, 1, 0), MakeScorePos(0, 1, 0, 2)}));
    EXPECT_EQ(GetPageIndex(score.context, 0), 0);
    EXPECT_EQ(GetSystemIndex(score.context, 0), 0);
    EXPECT_EQ(GetStaveIndex(score.context, 0), 2) << "the cursor ends where it started";
}

TEST(LinkedStaves, NothingWithoutALinkOrAScorePart)
{
    TestScore score(ScoreShape{1, 1, 1, 2});
    RecordingMidiLink link;
    RefreshLinkedStaves(score.context, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(link.m_aRefreshedFrom.empty());
}
