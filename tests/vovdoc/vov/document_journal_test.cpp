// An opened document's undo journal: the score as it was opened comes back
// by undo, edits of one stave leave the others' blocks alone, and the
// snapshots of the opening share their bytes.

#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stave_files.h"
#include "store/undo_journal.h"
#include "store/vov_object.h"
#include "support/stave_images.h"
#include "vov_test_support.h"
#include "vovdoc/stave_temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace
{

// A document opened from a file of two pages of two systems of two staves.
struct OpenedDocument {
    OpenedDocument()
    {
        SampleScore sample({.pages = 2, .systems = 2, .staves = 2}, 3);
        path = folder.path + "/score.vov";
        EXPECT_EQ(sample.score.WriteVov(path), 1);
        EXPECT_TRUE(doc.OnOpenDocument(path));
    }
    ScoreContext& context() { return *doc.GetScore()->GetContext(); }
    bool selectStave(int page, int system, int stave)
    {
        ScoreContext* c = &context();
        ResetCursor(c, 0);
        return SelectScorePart(c, 0, 0) && SelectPage(c, 0, page) && SelectSystem(c, 0, system) &&
               SelectStave(c, 0, stave);
    }
    void addClef()
    {
        ScoreContext* c = &context();
        GoToObject(c, 0, 18);
        NewObject(c, 0, 18, OT_CLEF);
    }

    TempFolder folder;
    std::string path;
    CEMFDoc doc;
};

} // namespace

TEST(DocumentJournal, UndoAfterOpeningGivesBackTheScoreAsOpened)
{
    OpenedDocument opened;
    const std::vector<StaveImage> before = StaveImagesOf(opened.context());
    EXPECT_EQ(CanUndo(opened.doc.GetHeader()), 0);
    {
        const CUndoableEdit edit(*opened.doc.GetScore(), UA_SCORE);
        for (int page = 0; page < 2; ++page) {
            ASSERT_TRUE(opened.selectStave(page, 1, 1));
            opened.addClef();
        }
    }
    ASSERT_NE(StaveImagesOf(opened.context()), before);
    ASSERT_EQ(Undo(opened.doc.GetHeader(), nullptr), UA_SCORE);
    const std::vector<StaveImage> after = StaveImagesOf(opened.context());
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].bytes, before[i].bytes) << "stave " << i;
}

TEST(DocumentJournal, AnEditOfOneStaveLeavesTheOtherBlocksAlone)
{
    OpenedDocument opened;
    const std::vector<StaveImage> before = StaveImagesOf(opened.context());
    ASSERT_TRUE(opened.selectStave(1, 0, 1));
    const HBLOCK edited = opened.context().m_aCursors[0].m_ahBlock[CD_STAVE];
    {
        const CUndoableEdit edit(*opened.doc.GetScore(), UA_STAVE);
        opened.addClef();
    }
    ASSERT_EQ(Undo(opened.doc.GetHeader(), nullptr), UA_STAVE);
    const std::vector<StaveImage> after = StaveImagesOf(opened.context());
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].bytes, before[i].bytes) << "stave " << i;
        if (before[i].handle != edited) {
            EXPECT_EQ(after[i].handle, before[i].handle) << "stave " << i << " kept its block";
        }
    }
}

// The two snapshots taken when a score opens are one copy of its staves
// under two names; either can go without the other.
TEST(DocumentJournal, TheOpeningSnapshotsShareTheirBytes)
{
    for (const bool inFiles : {false, true}) {
        SCOPED_TRACE(inFiles ? "temporary files" : "memory");
        TempFolder files;
        ASSERT_EQ(::chmod(files.path.c_str(), 0700), 0);
        CStaveTempFiles store(files.path);
        if (inFiles)
            SetStaveFileStore(&store);
        {
            OpenedDocument opened;
            ScoreHeader* header = opened.doc.GetHeader();
            const RingIndices& temp = header->m_TempFiles;
            char* second = header->m_aszTempFiles[temp.m_nCurrent];
            char* first = header->m_aszTempFiles[(temp.m_nCurrent + kTempFileRing - 1) % kTempFileRing];
            ASSERT_STRNE(first, "");
            ASSERT_STRNE(second, "");
            ASSERT_STRNE(first, second);
            if (inFiles) {
                struct stat a {
                }, b{};
                ASSERT_EQ(::stat(first, &a), 0);
                ASSERT_EQ(::stat(second, &b), 0);
                EXPECT_EQ(a.st_ino, b.st_ino) << "a link, not a copy";
            }
            std::vector<StaveImage> staves = StaveImagesOf(opened.context());
            DeleteStaveFile(first);
            EXPECT_EQ(LoadStavesOfContext(&opened.context(), second), 1);
            EXPECT_EQ(StaveImagesOf(opened.context()), staves);
        }
        SetStaveFileStore(nullptr);
    }
}
