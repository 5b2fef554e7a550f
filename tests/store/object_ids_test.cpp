/*
 * Checks how object ids are handed out. g_nNextObjId holds the last id given, so a test sets it
 * before it reads what NewObjectId returns. Once the counter has passed 65535, ids carried by ties
 * in the score are stepped over.
 */
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/records/span_records.h"
#include "support/score_fixture.h"

#include <gtest/gtest.h>

namespace
{

// Puts a tie start carrying `id` into the stave selected in cursor 0.
void addTie(ScoreContext* context, int id)
{
    // NewObject opens its space in front of the current record and refuses to do so before the
    // stave begin, hence the step past it.
    FirstObject(context, 0);
    NextObject(context, 0);
    auto* tie = reinterpret_cast<CurveRecord*>(NewObject(context, 0, 42, OT_TIEB));
    ASSERT_NE(tie, nullptr);
    tie->m_wId = static_cast<std::uint16_t>(id);
}

} // namespace

TEST(ObjectIds, CountUpAndWrapToOne)
{
    g_nNextObjId = 65533;
    EXPECT_EQ(NewObjectId(), 65534);
    EXPECT_EQ(NewObjectId(), 65535);
    EXPECT_EQ(NewObjectId(), 1) << "0 is never an id";
    EXPECT_EQ(NewObjectId(), 2);
}

TEST(ObjectIds, AfterTheWrapIdsInUseAreSkipped)
{
    TestScore score({.staves = 2});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
    addTie(score.context, 1);
    addTie(score.context, 2);
    addTie(score.context, 4);

    // The next call wraps to 1. Ids 1, 2 and 4 are taken, so 3, 5 and 6 come out.
    g_nNextObjId = 65535;
    EXPECT_EQ(NewObjectId(), 3);
    EXPECT_EQ(NewObjectId(), 5);
    EXPECT_EQ(NewObjectId(), 6);
}

TEST(ObjectIds, NeverAnIdThatIsInUseOrHandedOutSinceTheWrap)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    for (int id = 1; id < 400; id += 2)
        addTie(score.context, id);
    // Counting up from here gives the 199 even ids from 2 to 398, then 400 to 500.
    g_nNextObjId = 65535;
    std::vector<bool> seen(65536);
    for (int i = 0; i < 300; ++i) {
        const int id = NewObjectId();
        ASSERT_GT(id, 0);
        ASSERT_FALSE(id < 400 && id % 2 == 1) << "id " << id << " is carried by a tie";
        ASSERT_FALSE(seen[id]) << "id " << id << " handed out twice";
        seen[id] = true;
    }
}

TEST(ObjectIds, RaiseOnlyRaises)
{
    g_nNextObjId = 100;
    RaiseObjectId(50);
    EXPECT_EQ(g_nNextObjId, 100);
    RaiseObjectId(500);
    EXPECT_EQ(NewObjectId(), 501);
}
