#include "store/score_access.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <functional>
#include <gtest/gtest.h>

TEST(EmfDoc, AVersionOfAnOpenDocumentHasItsScoreObjectAsHost)
{
    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    EXPECT_EQ(FindScoreHostOfContext(GetActiveScoreContext(doc.GetHeader())),
              static_cast<IScoreHost*>(doc.GetScore()));
    EXPECT_EQ(FindScoreHostOfContext(nullptr), nullptr);
}

// Looking a score up never changes which score the store works on, whether
// the lookup finds one or not.
TEST(EmfDoc, LookupsLeaveTheCurrentScoreAsTheyFoundIt)
{
    CEMFDoc first;
    CEMFDoc second;
    ASSERT_TRUE(first.CreateScore());
    ASSERT_TRUE(second.CreateScore());
    ScoreContext* a = GetActiveScoreContext(first.GetHeader());
    ScoreContext* b = GetActiveScoreContext(second.GetHeader());
    ScoreContext unknown{};

    struct Row {
        const char* name;
        std::function<void()> lookup;
    };
    const Row rows[] = {
        {"the first document", [&] { EXPECT_EQ(FindDocOfScoreContext(a), &first); }},
        {"the second document", [&] { EXPECT_EQ(GetScoreOfContext(b), second.GetScore()); }},
        {"no document", [&] { EXPECT_EQ(FindDocOfScoreContext(&unknown), nullptr); }},
        {"a drum track", [&] { EXPECT_EQ(GetDrumTrackOfContext(b), &second.m_DrumTrack); }},
        {"a host", [&] { EXPECT_NE(FindScoreHostOfContext(a), nullptr); }},
    };
    for (ScoreHeader* current : {first.GetHeader(), second.GetHeader(), (ScoreHeader*)nullptr}) {
        for (const Row& row : rows) {
            SetCurrentScoreHeader(current);
            row.lookup();
            EXPECT_EQ(GetCurrentScoreHeader(), current) << row.name;
        }
    }
}

// Closing a document keeps the score the user works on current; closing the
// current one leaves none current, never a freed one.
TEST(EmfDoc, ClosingADocumentKeepsAnotherCurrentScore)
{
    CEMFDoc first;
    CEMFDoc second;
    ASSERT_TRUE(first.CreateScore());
    ASSERT_TRUE(second.CreateScore());
    SetCurrentScoreHeader(first.GetHeader());
    second.DeleteContents();
    EXPECT_EQ(GetCurrentScoreHeader(), first.GetHeader());
    first.DeleteContents();
    EXPECT_EQ(GetCurrentScoreHeader(), nullptr);
}

TEST(EmfDoc, AScopedScoreIsCurrentOnlyWithinTheScope)
{
    CEMFDoc first;
    CEMFDoc second;
    ASSERT_TRUE(first.CreateScore());
    ASSERT_TRUE(second.CreateScore());
    SetCurrentScoreHeader(first.GetHeader());
    {
        const CCurrentScoreScope scope(second.GetHeader());
        EXPECT_EQ(GetCurrentScoreHeader(), second.GetHeader());
    }
    EXPECT_EQ(GetCurrentScoreHeader(), first.GetHeader());
    {
        // The score that was current is closed inside the scope.
        const CCurrentScoreScope scope(second.GetHeader());
        first.DeleteContents();
    }
    EXPECT_EQ(GetCurrentScoreHeader(), nullptr);
}
