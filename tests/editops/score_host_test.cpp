#include "support/stave_stream_fixture.h"
#include "store/stem_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

namespace
{

std::uint8_t linkAt(TestScore& score, int system, int stem)
{
    EXPECT_TRUE(score.SelectStave(1, 0, 0, system, 0));
    return GetObjectStream(score.context, 1)[stem + 28];
}

} // namespace

// The object cursors work on a document's score object as their host: a
// glissando across two systems is one undoable edit of the stave and the
// next system.
TEST(ScoreObjectAsHost, AGlissandoIsAnUndoableEditOfTheScoreObject)
{
    TestScore score({.systems = 2});
    GiveStaffTables(score, 1);
    CScore object(score.header, score.context);
    IScoreHost& host = object;
    EXPECT_EQ(host.GetTextStyles(), &object.m_TextStyles);
    EXPECT_EQ(host.GetHeader(), score.header);
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
    const int b = StaveWriter(score.context, 0).Chord(200, {StemPlan{}}) + 24;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const int a = StaveWriter(score.context, 0).Chord(200, {StemPlan{}}) + 24;
    ASSERT_EQ(InitUndoBaseline(score.header), 1);
    SetUndoGate(score.header, 0);

    CStemCursor cursor(&host, 0, a);
    EXPECT_EQ(cursor.AddGlissando(), 128);
    EXPECT_EQ(linkAt(score, 0, a), kGlissandoStart);
    EXPECT_EQ(linkAt(score, 1, b), kGlissandoEnd);

    ASSERT_EQ(Undo(score.header, nullptr), UA_STAVE_GROUP);
    EXPECT_EQ(linkAt(score, 0, a), 0);
    EXPECT_EQ(linkAt(score, 1, b), 0);
}
