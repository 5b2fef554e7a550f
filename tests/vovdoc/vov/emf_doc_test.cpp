#include "store/score_access.h"
#include "store/score_host.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

TEST(EmfDoc, AVersionOfAnOpenDocumentHasItsScoreObjectAsHost)
{
    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    EXPECT_EQ(FindScoreHostOfContext(GetActiveScoreContext(doc.GetHeader())),
              static_cast<IScoreHost*>(doc.GetScore()));
    EXPECT_EQ(FindScoreHostOfContext(nullptr), nullptr);
}
