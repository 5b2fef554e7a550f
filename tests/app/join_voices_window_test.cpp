// Edit > Join Voices in the running program: a score whose voices the
// recognition left side by side, Ctrl+J, the distance 8 typed into the
// Join Voices dialog, Enter and Ctrl+S; the saved file holds each pair as
// one chord with both stems.

#include "folder_watch.h"
#include "program_window.h"
#include "score_files.h"

#include "dialogs/new_doc_dialog.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

namespace
{

// The pairs' left edges in the first stave; the second chord of a pair
// stands 6 units right of the first's stem, within the distance 8.
constexpr int kPairs[] = {700, 1100, 1500};
constexpr int kGap = 6;
constexpr int kStemWidth = 10;

// Each level is chosen inside the one above it, so the && chain stops at the first level that
// cannot be selected and gives false. Callers must not read objects through the cursor after that.
bool selectFirstStave(ScoreContext* context, int cursor)
{
    ResetCursor(context, cursor);
    return SelectScorePart(context, cursor, 0) != 0 && SelectPage(context, cursor, 0) != 0 &&
           SelectSystem(context, cursor, 0) != 0 && SelectStave(context, cursor, 0) != 0;
}

// The stem counts of the chords of the first stave that stand at the pairs.
std::vector<int> pairChords(const std::string& path)
{
    CEMFDoc doc;
    // A file that cannot be read and a stave that cannot be reached both give an empty list. It
    // equals neither of the lists the test expects, so the failure shows there.
    if (!ReadTestScore(path, doc))
        return {};
    ScoreContext* context = doc.GetScore()->GetContext();
    std::vector<int> stems;
    if (!selectFirstStave(context, 3))
        return stems;
    // Only chords whose box starts at 700 or further right are counted, and the low four bits of
    // m_bStems are taken as the count. A joined pair gives one entry of 2 where two entries of 1
    // stood before.
    for (const std::uint8_t* record = FirstObject(context, 3); record != nullptr;
         record = NextObject(context, 3))
        if (GetObjectType(record) == OT_VRTE &&
            RecordView<VovObject>(record).m_rcBox.left >= kPairs[0])
            stems.push_back(ChordView(record).m_bStems & 0x0F);
    ResetCursor(context, 3);
    return stems;
}

} // namespace

using JoinVoicesWindow = ProgramTest;

TEST_F(JoinVoicesWindow, OffsetVoicesAreJoinedWithTheTypedDistanceAndSaved)
{
    const std::string path = PathOf("Voices.vov");
    {
        // The score is built in a block of its own, so this document is destroyed before the
        // program opens the file.
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ScoreContext* context = doc.GetScore()->GetContext();
        ASSERT_TRUE(selectFirstStave(context, 3));
        StaveWriter writer(context, 3);
        for (const int x : kPairs) {
            StemPlan up = StemWithNotes({126}, 0, kStemUp);
            up.box = {static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + kStemWidth), 60};
            writer.Chord(x, {up});
            // For x = 700 the first box spans 700 to 710 and the second starts at 700 + 10 + 6 =
            // 716. The gap must stay within the 8 typed later, or the pairs are too far apart to
            // join.
            const int second = x + kStemWidth + kGap;
            StemPlan down = StemWithNotes({137}, 1, kStemDown);
            down.box = {static_cast<std::int16_t>(second), -20,
                        static_cast<std::int16_t>(second + kStemWidth), 40};
            writer.Chord(second, {down});
        }
        ResetCursor(context, 3);
        ResetCursor(context, 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    ASSERT_EQ(pairChords(path), (std::vector<int>{1, 1, 1, 1, 1, 1}));

    // Declared before the process object and so destroyed after it, as locals go in reverse order.
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Voices.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    Screenshot("join_voices_before.png");
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("ctrl+j")) << "Ctrl+J opened nothing";
    const std::string dialog = WaitForWindow("^Join Voices$");
    ASSERT_FALSE(dialog.empty()) << "no Join Voices dialog";
    ASSERT_TRUE(Focus(dialog));
    // Selects what the field already holds, so that the 8 replaces it instead of being added to
    // it.
    Shell("xdotool key ctrl+a");
    Shell("xdotool type 8");
    Screenshot("join_voices_dialog.png");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Enter left the dialog open";

    std::error_code error;
    // Read before Ctrl+S is sent; the wait below compares against it to tell the new file from the
    // old one.
    const auto written = std::filesystem::last_write_time(path, error);
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+s");
    ASSERT_TRUE(WaitForFolderChange(std::filesystem::path(path).parent_path().string(), kScreenTimeout,
                                    [&] {
                                        // A failed read also returns a time that differs from the
                                        // old one, so the error is tested too: only a readable
                                        // file with a new time counts as saved.
                                        std::error_code now;
                                        return std::filesystem::last_write_time(path, now) != written &&
                                               !now;
                                    }))
        << "Ctrl+S saved nothing";
    Screenshot("join_voices_after.png");
    Quit(*running);
    EXPECT_EQ(pairChords(path), (std::vector<int>{2, 2, 2})) << "each pair is one chord of two stems";
}
