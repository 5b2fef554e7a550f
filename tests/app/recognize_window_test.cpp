// File > Recognize chosen from the program's menu with the keyboard, as a
// user does, on an X display of the test's own.

#include "app/settings_blocks.h"
#include "images/recognition_options.h"
#include "platform/settings_store.h"
#include "program_window.h"
#include "store/score_access.h"
#include "store/object_stream.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{

class RecognizeWindow : public ProgramTest
{
protected:
    // Starts the program on the test's display and chooses File > Recognize
    // with the keys: Alt+F opens the File menu and R its Recognize item (the
    // one item whose mnemonic is R). Begin Recognition is then focused.
    void openBeginRecognition()
    {
        ASSERT_FALSE(m_Display.Name().empty()) << "Xvfb did not start";
        UseDisplay(m_Display);
        m_pRunning = Run({});
        ASSERT_TRUE(Focus(WaitForMainWindow()));
        ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
        Shell("xdotool key r");
        m_strDialog = WaitForWindow("^Begin Recognition$");
        ASSERT_FALSE(m_strDialog.empty()) << "File > Recognize did not open Begin Recognition";
        ASSERT_TRUE(Focus(m_strDialog));
    }

    // Recognises `page` through Begin Recognition and saves the score as
    // `saved` from the System Report: Add Files to List takes the page's
    // path; Begin Recognition, the left of the two buttons at the bottom,
    // is offered once the page's row is listed, after the page has been
    // read, and is clicked until the dialog goes (Alt+B would reach "Heavy
    // beams" as well); the System Report's Enter ("Open VOV file") asks
    // where the score goes. The program then shows the score's window.
    void recogniseAndSave(const std::string& page, const std::string& saved, bool answerUnify = true)
    {
        ASSERT_NO_FATAL_FAILURE(beginRecognitionOf(page));
        ASSERT_NO_FATAL_FAILURE(saveFromTheSystemReport(saved, answerUnify));
    }

    // Begin Recognition of `page`, until the dialog is gone and the
    // recognition runs.
    void beginRecognitionOf(const std::string& page)
    {
        ASSERT_NO_FATAL_FAILURE(openBeginRecognition());
        Shell("xdotool key alt+a");
        const std::string chooser = WaitForWindow("^Open$");
        ASSERT_FALSE(chooser.empty()) << "Add Files to List opened no file chooser";
        ASSERT_TRUE(ChooseFile(chooser, page)) << "the file chooser stayed";
        Screenshot("begin_recognition_page.png");
        // Begin Recognition, the left one of the two buttons at the bottom, is
        // offered once the page's row is listed, after the page has been read;
        // while a progress window shows, the program takes no clicks. The
        // button is clicked, and clicked again each time a window goes (the
        // progress window, or the dialog itself), until the dialog is gone.
        // (Alt+B would reach "Heavy beams" as well.)
        const std::string geometry = Shell("xdotool getwindowgeometry --shell " + m_strDialog);
        const std::string begin =
            std::to_string(ShellValue(geometry, "X") + ShellValue(geometry, "WIDTH") / 4) + " " +
            std::to_string(ShellValue(geometry, "Y") + ShellValue(geometry, "HEIGHT") - 22);
        const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
        while (Shown(m_strDialog)) {
            const std::uint64_t gone = m_pDisplay->WindowsGone();
            Shell("xdotool mousemove " + begin + " click 1");
            ASSERT_TRUE(m_pDisplay->WaitForWindowGone(gone, deadline))
                << "Begin Recognition stayed after its button was clicked";
        }
    }

    // The recognition's System Report, its "Open VOV file" saving the score
    // as `saved`, and the unify question answered No when asked for.
    void saveFromTheSystemReport(const std::string& saved, bool answerUnify)
    {
        const std::string report = WaitForWindow("^System Report");
        Screenshot("system_report.png");
        ASSERT_FALSE(report.empty()) << "no System Report after the recognition";
        ASSERT_TRUE(Focus(report));
        Shell("xdotool key Return");
        const std::string saveAs = WaitForWindow("^Save As$");
        ASSERT_FALSE(saveAs.empty()) << "Open VOV file asked nowhere to save the score";
        Screenshot("system_report_save_as.png");
        ASSERT_TRUE(ChooseFile(saveAs, saved)) << "the Save As dialog stayed";
        const std::string name = std::filesystem::path(saved).filename().string();
        ASSERT_FALSE(WaitForWindow(name).empty()) << "no window shows the saved score";
        // A page whose staves were read with differing signatures brings the
        // question whether to unify them, asked before the System Report and
        // still open under it: No (the radio button below Yes) keeps the
        // score as it was saved.
        std::istringstream shown(Shell("xdotool search --onlyvisible --name '^Unify after recognition$'"));
        std::string unify;
        if (answerUnify && shown >> unify) {
            ASSERT_TRUE(Focus(unify));
            Shell("xdotool key Down");
            ASSERT_TRUE(KeyClosingAWindow("Return")) << "the unify question stayed";
        }
    }

    // Recognises `page` into `saved`, shows the score below its scan (View >
    // Zoom Window's "n"), takes the screenshot `shot` once the scan's paper
    // shows, and quits the program.
    void recogniseAndShowBelowTheScan(const std::string& page, const std::string& saved,
                                      const std::string& shot)
    {
        ASSERT_NO_FATAL_FAILURE(recogniseAndSave(page, saved));
        const std::string main = WaitForMainWindow();
        ASSERT_TRUE(Focus(main));
        ASSERT_TRUE(KeyOpeningAWindow("alt+v")) << "no menu after alt+v";
        ASSERT_TRUE(KeyOpeningAWindow("z")) << "no menu after z";
        Shell("xdotool key n");
        const ShotRect scanPaper{120, 80, 400, 14};
        ScreenshotShowing(shot, [&](const std::string& shown) {
            return PaperOf(shown, scanPaper).blue < kScanPaperBlue;
        });
        Quit(*m_pRunning);
    }

    const VirtualDisplay m_Display;
    std::unique_ptr<CProgramProcess> m_pRunning;
    std::string m_strDialog;
};

// The records of the first page of the saved score `path`, by tag.
std::map<std::string, int> RecognisedRecordCounts(const std::string& path)
{
    std::map<std::string, int> counts{{"vrte", 0}, {"not~", 0}, {"beam", 0}, {"bea~", 0}, {"guch", 0}};
    CEMFDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(path));
    if (doc.GetScore() == nullptr)
        return counts;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (SelectScorePart(context, 3, 0) == 0 || SelectPage(context, 3, 0) == 0)
        return counts;
    for (int y = 0; y < GetSystemCount(context, 3); ++y) {
        SelectSystem(context, 3, y);
        for (int s = 0; s < GetStaveCount(context, 3); ++s) {
            SelectStave(context, 3, s);
            for (std::uint8_t* o = FirstObject(context, 3); o != nullptr; o = NextObject(context, 3))
                for (auto& [tag, count] : counts)
                    count += HasTag(o, tag.c_str()) ? 1 : 0;
            UnselectStave(context, 3);
        }
        UnselectSystem(context, 3);
    }
    ResetCursor(context, 3);
    return counts;
}

} // namespace

// Begin Recognition comes up on its Options tab. Alt+E ticks "&Endings";
// Cancel stores the options all the same, with the voice mode 0, and the
// settings keep them when the program ends.
TEST_F(RecognizeWindow, FileRecognizeOpensBeginRecognition)
{
    ASSERT_NO_FATAL_FAILURE(openBeginRecognition());
    // A mnemonic's click is animated: Alt+E presses "Endings" and ticks it a
    // moment later, and an Escape while the box is pressed only lets go of
    // it. The tick is waited for on the screen, as a person would: the ink
    // of the dialog grows by it (a pressed box is grey, not ink).
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + m_strDialog);
    const ShotRect dialog{ShellValue(geometry, "X"), ShellValue(geometry, "Y"),
                          ShellValue(geometry, "WIDTH"), ShellValue(geometry, "HEIGHT")};
    const int unticked = InkIn(ScreenshotShowingDialog("begin_recognition_options.png", m_strDialog), dialog);
    Shell("xdotool key alt+e");
    const std::string ticked = ScreenshotShowing(
        "begin_recognition.png", [&](const std::string& shot) { return InkIn(shot, dialog) > unticked; });
    ASSERT_GT(InkIn(ticked, dialog), unticked) << "Alt+E ticked nothing: " << ticked;
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left Begin Recognition open";
    Quit(*m_pRunning);

    platform::SetSettingsFile(SettingsFile());
    std::array<std::uint8_t, kVovDocumentBlockSize> block{};
    const bool stored =
        platform::GetSettingBinary(IDS_SETTING_VOVDOCUMENT, block.data(), block.size());
    platform::SetSettingsFile({});
    ASSERT_TRUE(stored);
    const std::optional<RecognitionOptions> options = DecodeRecognitionOptions(block);
    ASSERT_TRUE(options.has_value());
    EXPECT_NE(options->m_wFlags & kRecEndings, 0) << "the ticked box is kept";
    EXPECT_NE(options->m_wFlags & kRecTriplets, 0) << "the other options as they were";
    EXPECT_EQ(options->m_bVoiceMode, 0);
}

// A page scanned in grey is turned into black and white as the
// recognition first reads it: the Thresholding dialog asks at which level,
// with its note on why; OK takes the level it proposes and the page is
// recognised into a score with notes.
TEST_F(RecognizeWindow, AGreyPageAsksForItsThresholdBeforeItIsRecognised)
{
    const std::string page = PathOf("Grey melody.tif");
    std::filesystem::copy_file(ORVANTA_IMAGE_PAGES "/melody_grey.tif", page);
    const std::string saved = PathOf("grey.vov");
    ASSERT_NO_FATAL_FAILURE(beginRecognitionOf(page));
    const std::string thresholding = WaitForWindow("^Thresholding$");
    ASSERT_FALSE(thresholding.empty()) << "no Thresholding dialog for the grey page";
    // The dialog painted: its note and its labels are ink on the dialog.
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + thresholding);
    const ShotRect dialog{ShellValue(geometry, "X"), ShellValue(geometry, "Y"),
                          ShellValue(geometry, "WIDTH"), ShellValue(geometry, "HEIGHT")};
    const std::string shot =
        ScreenshotShowing("recognise_grey_thresholding.png",
                          [&](const std::string& shown) { return InkIn(shown, dialog) > 300; });
    EXPECT_GT(InkIn(shot, dialog), 300) << "the Thresholding dialog shows no text";
    ASSERT_TRUE(Focus(thresholding));
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "OK left the Thresholding dialog open";
    ASSERT_NO_FATAL_FAILURE(saveFromTheSystemReport(saved, true));
    Quit(*m_pRunning);
    // Asked once: a second question would have held the System Report back.
    EXPECT_GT(RecognisedRecordCounts(saved).at("not~"), 20) << "the melody's 41 heads";
}

// An engraved page recognised through the menus: Begin Recognition's Add
// Files takes the page's path, Begin Recognition recognises it into a new
// score, and the System Report then says what was found; Enter ("Open VOV
// file") asks where the score goes, proposing the page's name, and the
// score is written where the user says, its five systems with it.
TEST_F(RecognizeWindow, ARecognisedPageEndsWithTheSystemReportAndItsFirstSave)
{
    const std::string page = std::string(ORVANTA_RECOGNITION_DATA) + "/groups-1.tif";
    const std::string saved = PathOf("recognised.vov");
    ASSERT_NO_FATAL_FAILURE(recogniseAndSave(page, saved));
    Quit(*m_pRunning);
    ASSERT_TRUE(std::filesystem::exists(saved)) << "the recognised score was not saved";

    CEMFDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(saved));
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    ASSERT_NE(SelectScorePart(context, 3, 0), 0);
    EXPECT_STREQ(GetScorePartName(context, 3), "groups-1");
    ASSERT_NE(SelectPage(context, 3, 0), 0);
    EXPECT_EQ(GetSystemCount(context, 3), 5);
    ResetCursor(context, 3);
}

// A score just recognised is in no file: closing its System Report with
// Cancel leaves it so. File > Recognize again closes nothing for the next
// score (no MIDI document is open), and asks nothing: Begin Recognition comes
// at once, the recognised score open behind it. File > Close then asks
// whether to save that score.
TEST_F(RecognizeWindow, ARecognisedScoreInNoFileIsNeverClosedUnasked)
{
    const std::string page = PathOf("melody.tif");
    std::filesystem::copy_file(ORVANTA_IMAGE_PAGES "/melody.tif", page);
    ASSERT_NO_FATAL_FAILURE(beginRecognitionOf(page));
    const std::string report = WaitForWindow("^System Report");
    ASSERT_FALSE(report.empty()) << "no System Report after the recognition";
    ASSERT_TRUE(Focus(report));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "the System Report stayed";
    const std::string main = WaitForMainWindow();
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
    ASSERT_TRUE(KeyOpeningAWindow("r")) << "File > Recognize opened no window";
    // A question before it (closing windows, saving the score) would hold
    // it back.
    const std::string again = WaitForWindow("^Begin Recognition$");
    ASSERT_FALSE(again.empty()) << "File > Recognize did not open Begin Recognition";
    ScreenshotShowingDialog("recognise_again_keeps_the_score.png", again);
    ASSERT_TRUE(Focus(again));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Begin Recognition stayed";

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
    // The menu gone first: while it closes it could pass for the question.
    ASSERT_TRUE(KeyClosingAWindow("c")) << "the File menu stayed";
    const std::string question = WaitForQuestion();
    ASSERT_FALSE(question.empty()) << "the recognised score closed without a question";
    ScreenshotShowingDialog("recognised_score_close_asks.png", question);
    m_pRunning->Signal(SIGKILL);
    m_pRunning->WaitForExit(kProgramExitTimeout);
}

// The page of a one-page TIFF is its page 1: the score recognised from it
// opens with that page's scan in the upper row of its window (it showed a
// blank pane, looking for page 2); Window > Zoom Window takes the scan out
// of the window and View > Zoom Window > None brings it back.
// The session ends (SIGTERM) while the unify question of a recognition is
// still open: the question is closed as cancelled and the command that
// asked it ends before the window closes its documents (they were freed
// under it before, and the program ended in a sanitizer's report); the
// program, alive, then asks about the changed score (left unanswered: the
// test ends the program); the saved file stays as it was saved.
TEST_F(RecognizeWindow, AnEndUnderTheUnifyQuestionWaitsForTheCommand)
{
    const std::string page = std::string(ORVANTA_RECOGNITION_DATA) + "/groups-1.tif";
    const std::string saved = PathOf("ended.vov");
    ASSERT_NO_FATAL_FAILURE(recogniseAndSave(page, saved, false));
    const std::string unify = WaitForWindow("^Unify after recognition$");
    ASSERT_FALSE(unify.empty()) << "no unify question after recognising groups-1";
    const auto written = std::filesystem::last_write_time(saved);
    m_pRunning->Signal(SIGTERM);
    ASSERT_TRUE(WaitForWindowGone(unify)) << "the unify question stayed after the end was asked";
    // Cancelled, the question keeps the stored choice, which unifies: the
    // score changed, and the end asks about saving it.
    EXPECT_FALSE(WaitForQuestion().empty()) << "no question about the changed score";
    m_pRunning->Signal(SIGKILL);
    m_pRunning->WaitForExit(kProgramExitTimeout);
    EXPECT_EQ(std::filesystem::last_write_time(saved), written);
}

TEST_F(RecognizeWindow, TheRecognisedPagesScanShowsAboveTheNotation)
{
    // The upper row of the maximised score window, the scan at 25 % from
    // its top-left corner: a strip of the page's paper below its top
    // margin, and its first staves.
    const ShotRect scanPaper{120, 80, 400, 14};
    const ShotRect scanStaves{120, 95, 560, 300};
    const std::string page = std::string(ORVANTA_RECOGNITION_DATA) + "/groups-1.tif";
    ASSERT_NO_FATAL_FAILURE(recogniseAndSave(page, PathOf("scanned.vov")));
    const std::string main = WaitForMainWindow();
    const auto scanAbove = [&](const std::string& shot, int notationInk) {
        const Paper drawn = PaperOf(shot, scanPaper);
        return drawn.blue < kScanPaperBlue && drawn.red > kScanPaperBlue &&
               InkIn(shot, scanStaves) > notationInk;
    };
    const std::string opened = ScreenshotShowing(
        "recognised_opened.png", [&](const std::string& shot) { return scanAbove(shot, 0); });
    EXPECT_TRUE(scanAbove(opened, 0)) << "the window did not open with the scan above";

    // Window > Zoom Window: the notation alone, no scan paper where the
    // row was.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+w")) << "no menu after alt+w";
    Shell("xdotool key z");
    const std::string notation = ScreenshotShowing("recognised_notation.png", [&](const std::string& shot) {
        return PaperOf(shot, scanPaper).blue >= kScanPaperBlue;
    });
    ASSERT_GE(PaperOf(notation, scanPaper).blue, kScanPaperBlue) << "the scan stayed in the window";
    const int notationInk = InkIn(notation, scanStaves);

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+v")) << "no menu after alt+v";
    ASSERT_TRUE(KeyOpeningAWindow("z")) << "no menu after z";
    Shell("xdotool key n");
    const std::string rows = ScreenshotShowing("recognised_scan_row.png", [&](const std::string& shot) {
        return scanAbove(shot, notationInk);
    });
    const Paper paper = PaperOf(rows, scanPaper);
    EXPECT_LT(paper.blue, kScanPaperBlue) << "the upper row shows no scan";
    EXPECT_GT(paper.red, kScanPaperBlue) << "the upper row shows no scan";
    EXPECT_GT(InkIn(rows, scanStaves), notationInk) << "no scan ink in the upper row";
    Quit(*m_pRunning);
}

// An engraved piano page recognised through the menus becomes a score with
// notes: the saved score's staves hold chords with note heads and beams,
// and its window shows them below the page's scan.
TEST_F(RecognizeWindow, ARecognisedPageHasNotes)
{
    const std::string page = std::string(ORVANTA_RECOGNITION_DATA) + "/piano-1.tif";
    const std::string saved = PathOf("notes.vov");
    ASSERT_NO_FATAL_FAILURE(recogniseAndShowBelowTheScan(page, saved, "recognised_notes.png"));

    const std::map<std::string, int> counts = RecognisedRecordCounts(saved);
    // The page holds 415 heads, most of them beamed: a beam group keeps a
    // "beam" on its first stem and a "bea~" on each further one.
    EXPECT_GT(counts.at("vrte"), 100) << "the page's chords";
    EXPECT_GT(counts.at("not~"), 300) << "their heads";
    EXPECT_GT(counts.at("beam"), 50) << "their beam groups";
    EXPECT_GT(counts.at("beam") + counts.at("bea~"), 200) << "their beamed stems";
}

// A page of beamed sixteenths recognised through the menus: each beam
// group of the page comes back as one group of the score, a "beam" on its
// first stem and a "bea~" on each further one as Beam Notes makes them,
// and the window, without the scan and at 100 % (the status bar's zoom
// pane, its tenth choice), draws its beams across the group's stems.
TEST_F(RecognizeWindow, ARecognisedPageDrawsItsBeamsAcrossTheGroups)
{
    // Pixels darker than the page's white that the notes, stems, beams and
    // staff lines of the first systems cover at 100 % (some 30,000).
    constexpr int kDrawnGrey = 224;
    constexpr long kNotationAt100 = 20000;
    // The page's white, far from the workspace's grey (160).
    constexpr double kPageWhite = 240;
    const std::string page = std::string(ORVANTA_RECOGNITION_DATA) + "/beams_16-1.tif";
    const std::string saved = PathOf("beams.vov");
    ASSERT_NO_FATAL_FAILURE(recogniseAndSave(page, saved));
    const std::string main = WaitForMainWindow();
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+w")) << "no menu after alt+w";
    // The menu gone first: a click while it is open only closes it.
    ASSERT_TRUE(KeyClosingAWindow("z")) << "the Window menu stayed";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + main);
    const int paneX = ShellValue(geometry, "X") + ShellValue(geometry, "WIDTH") - 35;
    const int paneY = ShellValue(geometry, "Y") + ShellValue(geometry, "HEIGHT") - 10;
    const std::uint64_t windows = m_pDisplay->WindowChanges();
    Shell("xdotool mousemove " + std::to_string(paneX) + " " + std::to_string(paneY) + " click 1");
    ASSERT_TRUE(m_pDisplay->WaitForWindowChange(windows, std::chrono::steady_clock::now() + kScreenTimeout))
        << "no menu from the zoom pane";
    for (int step = 0; step < 10; ++step)
        Shell("xdotool key Down");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "the zoom menu stayed";
    // The first systems fill the notation's top at 100 %, drawn in the
    // recognised score's grey.
    const auto drawn = [](const std::string& shown) {
        const std::vector<int> greys = ImageGreys(shown, 120, 120, 900, 300);
        return std::count_if(greys.begin(), greys.end(), [](int grey) { return grey < kDrawnGrey; });
    };
    // At 100 % the page reaches past the window's right edge: its white
    // stands where the workspace's grey showed at 25 %.
    const ShotRect pastTheQuarterPage{1100, 300, 100, 20};
    const auto zoomed = [&](const std::string& shown) {
        return PaperOf(shown, pastTheQuarterPage).blue > kPageWhite && drawn(shown) > kNotationAt100;
    };
    const std::string shot = ScreenshotShowing("recognised_beams_100.png", zoomed);
    EXPECT_TRUE(zoomed(shot)) << "no notation at 100 %: " << shot;
    Quit(*m_pRunning);

    const std::map<std::string, int> counts = RecognisedRecordCounts(saved);
    EXPECT_GT(counts.at("beam"), 20) << "the page's beam groups";
    EXPECT_GT(counts.at("bea~"), 2 * counts.at("beam")) << "three or more stems a group";
}

// The guitar chord diagrams engraved over a page's staves come back as the
// score's chord diagrams, drawn above the staves they were read over: the
// eight six-string ones (the recognition options ask for six strings).
TEST_F(RecognizeWindow, ARecognisedPageHasItsChordDiagrams)
{
    const std::string page = std::string(ORVANTA_RECOGNITION_DATA) + "/chord_diagrams-1.tif";
    const std::string saved = PathOf("diagrams.vov");
    ASSERT_NO_FATAL_FAILURE(recogniseAndShowBelowTheScan(page, saved, "recognised_chord_diagrams.png"));
    EXPECT_EQ(RecognisedRecordCounts(saved).at("guch"), 8);
}

// A PDF file chosen in Begin Recognition is converted beside itself, in the
// worker the dialog warmed as it opened, and its page is recognised: the
// System Report comes, and the saved score has the pages' notes.
TEST_F(RecognizeWindow, APdfChosenInBeginRecognitionIsConvertedAndRecognised)
{
    const std::string pdf = PathOf("two_pages.pdf");
    std::filesystem::copy_file(std::string(ORVANTA_IMAGE_PAGES) + "/two_pages.pdf", pdf);
    const std::string saved = PathOf("two_pages.vov");
    ASSERT_NO_FATAL_FAILURE(recogniseAndSave(pdf, saved));
    Quit(*m_pRunning);
    EXPECT_TRUE(std::filesystem::exists(PathOf("two_pages.tif"))) << "the PDF's pages as TIFF";
    ASSERT_TRUE(std::filesystem::exists(saved)) << "the recognised score was not saved";
    const std::map<std::string, int> counts = RecognisedRecordCounts(saved);
    EXPECT_EQ(counts.at("not~"), 5) << "the first page's notes: c d e f g";
}
