// Edit > Error Check in the running program. A score whose second measure
// holds four quarters in 3/4: the Edit menu's Error Check shows the window
// at that measure (screenshot error_check_window.png), and Ignore goes past
// it to the end, which the program says with "Error check has been
// finished.". A score without faults shows only that message (Ctrl+E).

#include "program_window.h"
#include "score_files.h"

#include "dialogs/new_doc_dialog.h"
#include "store/records/record_view.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// A new score whose first stave holds 3/4, three quarters, barline 2, then
// `second` quarters and barline 3.
bool writeScore(const std::string& path, int second)
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    if (CreateFromNewDocDialog(doc, record) != 1)
        return false;
    ScoreContext* context = doc.GetScore()->GetContext();
    // Everything below works through cursor 3. The selections go from the outside in, part, page,
    // system, then stave, and a 0 from one of them ends the function with false, so the test stops
    // before it starts the program.
    ResetCursor(context, 3);
    if (SelectScorePart(context, 3, 0) == 0 || SelectPage(context, 3, 0) == 0 ||
        SelectSystem(context, 3, 0) == 0 || SelectStave(context, 3, 0) == 0)
        return false;
    StaveWriter writer(context, 3);
    // The stave's barlines go first, so that the measures are bounded by the two barlines written
    // below.
    writer.RemoveBarlines();
    TimeSignatureRecord& sign = TimeSignatureView(writer.At(writer.Record(OT_TMSG)));
    sign.m_bNumerator = 3;
    sign.m_bDenominator = 4;
    // The running position shared by both lambdas, which capture it by reference: a quarter moves
    // it on by 120, a barline by 60. The first three quarters stand at 300, 420 and 540, barline 2
    // at 660, and the second measure starts at 720.
    int x = 300;
    const auto quarters = [&](int count) {
        for (int n = 0; n < count; ++n, x += 120)
            writer.Chord(x, {StemWithNotes({132})});
    };
    // The number is that of the measure the barline opens: barline 2 closes the first measure.
    const auto barline = [&](int measure) {
        BarlineView(writer.At(writer.Barline(x))).m_nMeasure = static_cast<std::int16_t>(measure);
        x += 60;
    };
    quarters(3);
    barline(2);
    // With `second` 4 this measure holds four beats against the 3/4 signature; with 3 it is
    // exactly full.
    quarters(second);
    barline(3);
    ResetCursor(context, 3);
    ResetCursor(context, 0);
    return doc.DoSave(path, true);
}

} // namespace

using ErrorCheckWindow = ProgramTest;

TEST_F(ErrorCheckWindow, CtrlEShowsTheFaultyMeasureAndIgnoreEndsTheCheck)
{
    const std::string path = PathOf("Beats.vov");
    ASSERT_TRUE(writeScore(path, 4));
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Beats.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    Screenshot("error_check_menu.png");
    // The letter only works while the Edit menu is open, hence the wait for the menu above.
    Shell("xdotool key k"); // Error Chec&k
    const std::string window = WaitForWindow("^Error Check$");
    ASSERT_FALSE(window.empty()) << "Edit > Error Check showed no window at the faulty measure";
    Screenshot("error_check_window.png");
    ASSERT_TRUE(Focus(window));
    Shell("xdotool key Return"); // Ignore, the default button
    // An empty result is only an EXPECT failure, so the screenshot and the check that the window
    // closed still run; the answer to the message is then skipped.
    const std::string finished = WaitForQuestion();
    EXPECT_FALSE(finished.empty()) << "no message at the end of the check";
    Screenshot("error_check_finished.png");
    // Checked before the message is answered: the window has to go without waiting for that
    // Return.
    EXPECT_TRUE(WaitForWindowGone(window)) << "the window outlived the check";
    if (!finished.empty()) {
        ASSERT_TRUE(Focus(finished));
        Shell("xdotool key Return");
        EXPECT_TRUE(WaitForWindowGone(finished));
    }
    Quit(*running);
}

TEST_F(ErrorCheckWindow, ACleanScoreOnlyHearsTheCheckIsFinished)
{
    const std::string path = PathOf("Clean.vov");
    ASSERT_TRUE(writeScore(path, 3));
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Clean.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("ctrl+e")) << "Ctrl+E opened nothing";
    const std::string finished = WaitForQuestion();
    ASSERT_FALSE(finished.empty()) << "no message for a clean score";
    // The search prints the ids of matching windows, so empty output means none. It runs while the
    // finishing message is still up, when the check has already come to its end.
    EXPECT_TRUE(Shell("xdotool search --name '^Error Check$' 2>/dev/null").empty())
        << "a window for a clean score";
    Screenshot("error_check_clean.png");
    ASSERT_TRUE(Focus(finished));
    Shell("xdotool key Return");
    EXPECT_TRUE(WaitForWindowGone(finished));
    Quit(*running);
}
