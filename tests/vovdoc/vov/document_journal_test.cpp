// An opened document's undo journal: the score as it was opened comes back
// by undo, edits of one stave leave the others' blocks alone, and opening
// writes no snapshot of the whole score.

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

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace
{

// A document opened from a file of two pages of two systems of two staves.
struct OpenedDocument {
    // Goes through a real file so that the tests start from the state OnOpenDocument leaves, not
    // from a score built in memory. GoogleTest's ASSERT macros cannot be used in a constructor, so
    // a failed write or opening is reported but does not stop the test here.
    OpenedDocument()
    {
        SampleScore sample({.pages = 2, .systems = 2, .staves = 2}, 3);
        path = folder.path + "/score.vov";
        EXPECT_EQ(sample.score.WriteVov(path), 1);
        EXPECT_TRUE(doc.OnOpenDocument(path));
    }
    ScoreContext& context() { return *doc.GetScore()->GetContext(); }
    // Points cursor 0 at a stave of part 0, outermost level first. Indices count from 0, so (1, 1,
    // 1) is the last of the eight staves. The chain stops at the first level that cannot be
    // selected and returns false.
    bool selectStave(int page, int system, int stave)
    {
        ScoreContext* c = &context();
        ResetCursor(c, 0);
        return SelectScorePart(c, 0, 0) && SelectPage(c, 0, page) && SelectSystem(c, 0, system) &&
               SelectStave(c, 0, stave);
    }
    // Inserts a clef record at offset 18 of the stave cursor 0 is on, so selectStave must have
    // succeeded first.
    void addClef()
    {
        ScoreContext* c = &context();
        GoToObject(c, 0, 18);
        NewObject(c, 0, 18, OT_CLEF);
    }

    // Declared before the document so that it is destroyed after it: the folder outlives the
    // document opened from it.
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
        // The inner block ends the edit before the undo. Both clefs, on stave (0, 1, 1) and stave
        // (1, 1, 1), belong to this one edit, so a single Undo has to take back both pages.
        const CUndoableEdit edit(*opened.doc.GetScore(), UA_SCORE);
        for (int page = 0; page < 2; ++page) {
            ASSERT_TRUE(opened.selectStave(page, 1, 1));
            opened.addClef();
        }
    }
    // Without a visible change, the comparison after the undo would pass even if Undo did nothing.
    ASSERT_NE(StaveImagesOf(opened.context()), before);
    ASSERT_EQ(Undo(opened.doc.GetHeader(), nullptr), UA_SCORE);
    const std::vector<StaveImage> after = StaveImagesOf(opened.context());
    ASSERT_EQ(after.size(), before.size());
    // Only the bytes are compared; which block holds a stave after a whole-score undo is left open
    // here.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].bytes, before[i].bytes) << "stave " << i;
}

TEST(DocumentJournal, AnEditOfOneStaveLeavesTheOtherBlocksAlone)
{
    OpenedDocument opened;
    const std::vector<StaveImage> before = StaveImagesOf(opened.context());
    ASSERT_TRUE(opened.selectStave(1, 0, 1));
    // Taken while cursor 0 is on the stave and before the edit, so it matches the handle recorded
    // in the images above.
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
        // The edited stave may come back in another block, so only its bytes are checked; the
        // other seven must keep their handles too.
        if (before[i].handle != edited) {
            EXPECT_EQ(after[i].handle, before[i].handle) << "stave " << i << " kept its block";
        }
    }
}

// Opening a score writes no snapshot of it (that copied every stave of the
// score at each open); a whole-score edit then writes its own before and
// after, and goes back to the score as opened and forth again.
TEST(DocumentJournal, OpeningWritesNoSnapshotAndTheFirstWholeScoreEditStillGoesBackAndForth)
{
    for (const bool inFiles : {false, true}) {
        SCOPED_TRACE(inFiles ? "temporary files" : "memory");
        TempFolder files;
        ASSERT_EQ(::chmod(files.path.c_str(), 0700), 0);
        CStaveTempFiles store(files.path);
        // Installed before the document is opened, so that a file written by the opening itself
        // would show up in the folder.
        if (inFiles)
            SetStaveFileStore(&store);
        {
            // This block destroys the document while the store is still installed and alive.
            OpenedDocument opened;
            ScoreHeader* header = opened.doc.GetHeader();
            for (const char* name : header->m_aszTempFiles)
                EXPECT_STREQ(name, "");
            if (inFiles) {
                EXPECT_TRUE(std::filesystem::is_empty(files.path)) << "no undo file at opening";
            }
            const std::vector<StaveImage> asOpened = StaveImagesOf(opened.context());
            {
                const CUndoableEdit edit(*opened.doc.GetScore(), UA_SCORE);
                ASSERT_TRUE(opened.selectStave(1, 1, 0));
                opened.addClef();
            }
            // The folder was empty after opening, so both files counted here come from this one
            // edit, whose block has already closed.
            if (inFiles) {
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path),
                                        std::filesystem::directory_iterator()),
                          2)
                    << "the edit's before and after";
            }
            const std::vector<StaveImage> edited = StaveImagesOf(opened.context());
            ASSERT_NE(edited, asOpened);
            ASSERT_EQ(Undo(header, nullptr), UA_SCORE);
            EXPECT_EQ(StaveImagesOf(opened.context()), asOpened);
            EXPECT_EQ(CanUndo(header), 0);
            ASSERT_NE(Redo(header, nullptr), 0);
            EXPECT_EQ(StaveImagesOf(opened.context()), edited);
            EXPECT_EQ(CanRedo(header), 0) << "the whole edit was redone";
        }
        // The store is a local of this pass, so the global pointer to it is cleared before it goes
        // out of scope.
        SetStaveFileStore(nullptr);
    }
}
