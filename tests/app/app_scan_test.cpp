// Scanning through the scanner's own interface, saving a scan and the
// CD-writer add-on, with the scanner and the score-to-MIDI link recorded.

#include "app/app_mode_flags.h"
#include "app/app_settings.h"
#include "app/doc_kinds.h"
#include "app_fixture.h"
#include "images/image_record.h"

#include <filesystem>
#include <fstream>

namespace
{

// kReset makes the application acquire once more, so a test that answers with it must queue a
// second staff space.
constexpr int kReset = 6;
constexpr int kIgnore = 7;

class Scanning : public AppFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }

    static ScanPages pages(int count)
    {
        ScanPages scan;
        for (int i = 0; i < count; ++i) {
            scan.push_back(ImageNewBinary(32, 32));
            ImageSetYDpi(scan.back().get(), 300);
        }
        return scan;
    }
    // Binary mode and the stream buffer iterator keep every byte, white space included; a file
    // that cannot be opened reads as an empty string.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

} // namespace

TEST_F(Scanning, TheScannersOwnInterfaceAsksAboutTheResolutionOnlyWhenFarOff)
{
    struct Row {
        const char* name;
        int staffSpace;
        const char* advice; // the dpi in the question, or none
    };
    // The rows sit on both sides of the limits: 19 and 27 pass in silence, 18 and 28 bring the
    // question. The expected figures fit 300 * 23 / staffSpace without its fraction: 6900 / 28
    // gives 246, 6900 / 18 gives 383 and 6900 / 46 gives 150. For 10 that would be 690, yet the
    // row expects 600.
    const Row rows[] = {{"27", 27, nullptr},
                        {"19", 19, nullptr},
                        {"28", 28, "246"},
                        {"18", 18, "383"},
                        {"46", 46, "150"},
                        {"10", 10, "600"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Dialogs.m_aQuestions.clear();
        m_Seams.m_aStaffSpaces = {row.staffSpace};
        m_Dialogs.AnswerNext(kIgnore);
        App().AcquireWithScannerUI();
        if (row.advice == nullptr) {
            EXPECT_TRUE(m_Dialogs.m_aQuestions.empty());
            continue;
        }
        ASSERT_EQ(m_Dialogs.m_aQuestions.size(), 1u);
        EXPECT_EQ(m_Dialogs.m_aQuestions[0].captionId, IDS_IMPROPER_RESOLUTION);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the rest of the text free.
        EXPECT_EQ(m_Dialogs.m_aQuestions[0].text.rfind(
                      "This music should be scanned at " + std::string{row.advice} + " dpi.", 0),
                  0u)
            << m_Dialogs.m_aQuestions[0].text;
    }
}

TEST_F(Scanning, ResetDropsThePageAndScansAgain)
{
    // 46 brings the question and 23 does not, so one answer is enough. No post-scan choice is
    // queued, so the recorder returns 2 and the run ends there.
    m_Seams.m_aStaffSpaces = {46, 23};
    m_Dialogs.AnswerNext(kReset);
    App().AcquireWithScannerUI();
    // The second pass's page is the only one the choice sees.
    EXPECT_EQ(std::count(m_aLog.begin(), m_aLog.end(), "acquire"), 2);
    EXPECT_EQ(m_aLog.back(), "choice 20780 of 1");
}

// File > Scan Music > Acquire: bit 3 of the "Scanner" block chooses the
// scanner's own interface over the Scan dialog; after the dialog the
// post-scan choice leads to saving for recognition, the image editor, or
// nothing.
TEST_F(Scanning, AcquireTakesTheBlocksRoadAndActsOnThePostScanChoice)
{
    // The first row sets two dialog pages but expects one, which shows that the page came from the
    // scanner and not from the dialog. The choice's dialog id also tells the roads apart: 20780
    // after the scanner's interface, 182 after the Scan dialog.
    const struct {
        const char* name;
        bool ownInterface;
        int dialogPages; // 0: the Scan dialog is cancelled
        int choice;
        std::vector<std::string> log; // from the acquisition on
        bool savingAsked;
    } rows[] = {
        {"own interface", true, 2, kScanOpenInImageEditor,
         {"choice 20780 of 1", "image document of 1"}, false},
        {"dialog cancelled", false, 0, kScanOpenInImageEditor, {"scan dialog"}, false},
        {"image editor", false, 2, kScanOpenInImageEditor,
         {"scan dialog", "choice 182 of 2", "image document of 2"}, false},
        {"save and recognise", false, 2, kScanSaveAndRecognize,
         {"scan dialog", "choice 182 of 2"}, true},
        {"cancelled choice", false, 1, 2, {"scan dialog", "choice 182 of 1"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // 0x97 has bit 3 clear, so the plain value selects the Scan dialog.
        g_ScannerBlock.Data()[0] = row.ownInterface ? 0x97 | kScannerOwnInterface : 0x97;
        m_Seams.m_nScanDialogPages = row.dialogPages;
        m_Seams.m_aStaffSpaces = {23};
        m_Seams.m_aPostScanChoices = {row.choice};
        m_Dialogs.m_aRequests.clear();
        // The save dialog is cancelled, so the saving row stops after its request and writes no
        // file.
        m_Dialogs.CancelNext();
        m_aLog.clear();
        App().OnAcquire();
        std::vector<std::string> log;
        // Only the first row acquires through the scanner; dropping that entry lets each expected
        // log begin with the step that tells the rows apart.
        std::copy_if(m_aLog.begin(), m_aLog.end(), std::back_inserter(log),
                     [](const std::string& entry) { return entry != "acquire"; });
        EXPECT_EQ(log, row.log);
        // Saving for recognition asks for the file to write, Group 4 first.
        ASSERT_EQ(m_Dialogs.m_aRequests.size(), row.savingAsked ? 1u : 0u);
        if (row.savingAsked) {
            EXPECT_TRUE(m_Dialogs.m_aRequests[0].bSave);
            EXPECT_EQ(m_Dialogs.m_aRequests[0].nFilterIndex, 2);
        }
    }
    // The block is a global that outlives the application, so the value is put back for later
    // tests in the process.
    g_ScannerBlock.Data()[0] = 0x97;
}

TEST_F(Scanning, APageSavedAsPageTiffIsWrittenAsPageTif)
{
    const std::string chosen = PathOf("page.tiff");
    m_Dialogs.ChooseNext({chosen}, 2);
    ScanPages scan = pages(2);
    EXPECT_EQ(App().SaveScanAndRecognize(scan, false), 1);
    EXPECT_TRUE(scan.empty());
    EXPECT_TRUE(std::filesystem::exists(PathOf("page.TIF")));
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_EQ(App().GetRecentFiles().Files().front(), PathOf("page.TIF"));
    // The dialog was asked for Group 4 in the image folder.
    EXPECT_EQ(m_Dialogs.m_aRequests.back().nFilterIndex, 2);
    EXPECT_TRUE(m_Dialogs.m_aRequests.back().bSave);
    EXPECT_EQ(g_strDirSaveImage, std::filesystem::path(chosen).parent_path().string());
}

TEST_F(Scanning, AFailingWriteSaysSoAndKeepsThePages)
{
    // PathOf only joins names and makes no folder, so the write has nowhere to go.
    m_Dialogs.ChooseNext({PathOf("no such folder/page.tif")}, 2);
    ScanPages scan = pages(2);
    EXPECT_EQ(App().SaveScanAndRecognize(scan, true), 0);
    EXPECT_EQ(scan.size(), 2u);
    EXPECT_EQ(ShownIds(), std::vector<int>{IDS_SCAN_NOT_SAVED});
    EXPECT_FALSE(m_Box.m_aShown[0].detail.empty());
    EXPECT_TRUE(App().GetRecentFiles().Files().empty());
    EXPECT_EQ(App().CountDocuments(kDocKindScore), 0);
}

TEST_F(Scanning, AFileTheUserDidNotConfirmIsReplacedOnlyWhenAsked)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // save looks for the file.
    std::ofstream(PathOf("page.TIF")) << "the user's own file";
    // The dialog's choice covers page.tiff only, while the file that would be overwritten is
    // page.TIF, so a separate question has to protect it.
    m_Dialogs.ChooseNext({PathOf("page.tiff")}, 2);
    m_Box.m_aAnswers = {platform::MsgAnswer::No};
    ScanPages scan = pages(1);
    EXPECT_EQ(App().SaveScanAndRecognize(scan, false), 0);
    EXPECT_EQ(ShownIds(), std::vector<int>{IDS_ASK_REPLACE});
    EXPECT_EQ(read(PathOf("page.TIF")), "the user's own file");
    EXPECT_EQ(scan.size(), 1u);

    m_Dialogs.ChooseNext({PathOf("page.tiff")}, 2);
    m_Box.m_aAnswers = {platform::MsgAnswer::Yes};
    EXPECT_EQ(App().SaveScanAndRecognize(scan, false), 1);
    EXPECT_NE(read(PathOf("page.TIF")).substr(0, 2), "th");
}

TEST_F(Scanning, CancellingTheSaveKeepsThePages)
{
    m_Dialogs.CancelNext();
    ScanPages scan = pages(3);
    EXPECT_EQ(App().SaveScanAndRecognize(scan, false), 0);
    EXPECT_EQ(scan.size(), 3u);
    App().DiscardScan(scan);
    EXPECT_TRUE(scan.empty());
}

using CdWriter = Scanning;

TEST_F(CdWriter, TheAddOnConvertsAScoreThroughTheCallback)
{
    const std::string score = ScoreFile("cd score.vov");
    const std::string midi = PathOf("cd score.mid");
    // The paths reach the add-on through the environment. The fixture restores only its own
    // variables, so these two are unset by hand after the call.
    setenv("VIVU_TEST_INPUT", score.c_str(), 1);
    setenv("VIVU_TEST_OUTPUT", midi.c_str(), 1);
    App().SetCdWriterLibrary(VIVU_TEST_ADDON);
    App().OnCdWriter();
    unsetenv("VIVU_TEST_INPUT");
    unsetenv("VIVU_TEST_OUTPUT");

    EXPECT_EQ(ShownIds(), std::vector<int>{});
    // The recorder's SaveMidiFile writes no MIDI file but returns 1, the figure expected in the
    // result file below.
    EXPECT_EQ(std::count(m_aLog.begin(), m_aLog.end(), "save midi 2 " + midi), 1);
    // The add-on's result is the callback's: the test add-on writes it.
    EXPECT_EQ(read(midi + ".result"), "1");
    // The converted score was closed, and the mode bit is cleared.
    EXPECT_EQ(App().CountDocuments(kDocKindAll), 0);
    EXPECT_EQ(App().m_dwModeFlags & kModeCdWriter, 0u);
}

TEST_F(CdWriter, AMissingOrBrokenAddOnIsReported)
{
    // Nothing puts this library into the fresh temporary folder, so the first path leads nowhere.
    App().SetCdWriterLibrary(PathOf("libVIVU.so"));
    App().OnCdWriter();
    App().SetCdWriterLibrary(VIVU_BROKEN_ADDON);
    App().OnCdWriter();
    EXPECT_EQ(ShownIds(), (std::vector<int>{IDS_CD_WRITER_MISSING, IDS_CD_WRITER_CORRUPTED}));
}
