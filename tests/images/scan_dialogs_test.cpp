// The Scan dialog, the post-scan choices and the recognition dialogs on Qt's
// offscreen platform, their questions answered by script and their scans
// taken from a fake device.

#include "fake_scan_source.h"
#include "image_test_support.h"
#include "images/part_name_dlg.h"
#include "images/recognition_dialogs.h"
#include "images/scan_choice_dialogs.h"
#include "images/scan_dialog.h"
#include "support/scripted_message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{

// The dialogs name each control after its id in decimal, so the id is turned into text for the
// search, and a control of another type than T is not found. EXPECT is used because ASSERT needs a
// function returning void; a missing control is reported here and null is returned to the caller.
template <class T> T* Control(QWidget& dialog, int id)
{
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// A 1-bit page of the width (a multiple of 8) and height without ink.
platform::ScannedPage WhitePage(int width = 64, int height = 48)
{
    // The page is in the device's sense, where a 1 bit is ink, so a white page is all zeros. The
    // row length is width / 8 without rounding up, which is why the width has to be a multiple of
    // 8: 64 pixels give 8 bytes, 48 rows give 384.
    platform::ScannedPage page;
    page.width = width;
    page.height = height;
    page.depth = 1;
    page.bytesPerLine = static_cast<std::size_t>(width / 8);
    page.pixels.assign(page.bytesPerLine * static_cast<std::size_t>(height), 0x00);
    return page;
}

// Stands in for the user during a scan run: each question is recorded and answered at once, so no
// window has to be operated. Tests fill nextPageAnswers before scanning and read the recorded
// vectors afterwards.
class ScriptedQuestions : public IScanDialogQuestions
{
public:
    bool AskResetResolution(int proposal) override
    {
        proposals.push_back(proposal);
        // The proposal is recorded and refused, so a scan goes on with the resolution the test has
        // set.
        return false;
    }
    int AskNextPage(int scanned) override
    {
        nextPageCounts.push_back(scanned);
        // Answers are used up from the front. With none left the reply is kFinishPages, so a run
        // that asks more often than the test expected ends instead of going on.
        const int answer = nextPageAnswers.empty() ? kFinishPages : nextPageAnswers.front();
        if (!nextPageAnswers.empty())
            nextPageAnswers.pop_front();
        return answer;
    }
    std::unique_ptr<IScanTransferWait> MakeWait() override
    {
        // The blocking wait lets OnScan return only when the transfer is over, so a test can check
        // the result on the next line.
        return std::make_unique<CBlockingScanWait>();
    }

    std::vector<int> proposals;
    std::vector<int> nextPageCounts;
    std::deque<int> nextPageAnswers;
};

// The device is declared before the source built on it and so outlives it. The destructor
// withdraws the globally registered source before the members are destroyed. m_Box takes the place
// of the message boxes, which would otherwise wait for a click.
class ScanDialog : public testing::Test
{
protected:
    ScanDialog() : m_Source(m_Device)
    {
        SetScanSource(&m_Source);
        ImgClearRequests();
    }
    ~ScanDialog() override
    {
        ImgClearRequests();
        SetScanSource(nullptr);
    }

    // A flatbed run of `pages` white pages, one page a scan (Multiple
    // off), without a preview at the opening.
    ScannerSettings flatbedOf(int pages)
    {
        // The pages are queued in the fake when the settings are made, so calling this twice in a
        // test adds up the pages.
        for (int i = 0; i < pages; ++i)
            m_Device.pages.push_back(WhitePage());
        ScannerSettings settings;
        settings.m_bFlags2 = 0;
        // A preview is itself a scan and would take the first queued page away from the run. The
        // cast is needed because ~ yields an int.
        settings.m_bFlags &= static_cast<std::uint8_t>(~kScanPreviewOnOpen);
        return settings;
    }

    CFakeScanSource::Device m_Device;
    CFakeScanSource m_Source;
    ScriptedQuestions m_Questions;
    ScriptedMessageBox m_Box;
};

// Starts from default-constructed settings and follows the controls that depend on one another:
// the threshold bar is usable only with Override Grey ticked, and OnDefault puts back values that
// differ from the ones at opening, such as page size 0 instead of 2.
TEST_F(ScanDialog, OpensWithTheStoredSettingsAndTheirTexts)
{
    CScanDlg dialog{nullptr, ScannerSettings{}, m_Questions};
    EXPECT_EQ(Control<QComboBox>(dialog, IDC_SCAN_PAGE_SIZE)->currentIndex(), 2);
    EXPECT_EQ(Control<QLabel>(dialog, IDC_SCAN_RESOLUTION_TEXT)->text(), "350 dpi");
    EXPECT_FALSE(Control<QScrollBar>(dialog, IDC_SCAN_THRESHOLD)->isEnabled());
    EXPECT_FALSE(Control<QSpinBox>(dialog, IDC_SCAN_PAGES)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(dialog, IDC_SCAN_USE_RECOMMENDED)->isEnabled());

    Control<QCheckBox>(dialog, IDC_SCAN_OVERRIDE_GREY)->setChecked(true);
    EXPECT_TRUE(Control<QScrollBar>(dialog, IDC_SCAN_THRESHOLD)->isEnabled());
    const struct {
        int threshold;
        const char* text;
    } rows[] = {{176, "+38 %"}, {128, "+1 %"}, {0, "-100 %"}, {127, "0"}};
    // 127 is the neutral position and shows a plain 0 without sign or percent. One step above it
    // already reads +1 %, and the lower end reads -100 %.
    for (const auto& row : rows) {
        Control<QScrollBar>(dialog, IDC_SCAN_THRESHOLD)->setValue(row.threshold);
        const auto labels = dialog.findChildren<QLabel*>();
        // The text is looked for among all labels of the dialog, so the check does not depend on
        // which label shows it.
        const bool shown = std::any_of(labels.begin(), labels.end(),
                                       [&](const QLabel* l) { return l->text() == row.text; });
        EXPECT_TRUE(shown) << row.threshold;
    }
    QScrollBar* resolution = Control<QScrollBar>(dialog, IDC_SCAN_RESOLUTION);
    // A page step lands on a multiple of 25 and does not simply add to the value: from 333 it goes
    // up to 350, not 358, and from there down to 325.
    resolution->setValue(333);
    resolution->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(resolution->value(), 350);
    resolution->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(resolution->value(), 325);

    // The source is moved away from 0 first, so that the check after OnDefault proves a change
    // back.
    Control<QComboBox>(dialog, IDC_SCAN_SOURCE)->setCurrentIndex(1);
    dialog.OnDefault();
    EXPECT_EQ(Control<QComboBox>(dialog, IDC_SCAN_PAGE_SIZE)->currentIndex(), 0);
    EXPECT_EQ(Control<QComboBox>(dialog, IDC_SCAN_SOURCE)->currentIndex(), 0);
    EXPECT_EQ(resolution->value(), 350);
    EXPECT_FALSE(Control<QCheckBox>(dialog, IDC_SCAN_OVERRIDE_GREY)->isChecked());
}

// Each OnScan takes one page. The question about the next page comes after pages 1 and 2 but not
// after page 3, because the count is then reached and the dialog accepts by itself; that is why
// two answers are enough.
TEST_F(ScanDialog, AFlatbedRunScansPageAfterPageAndKeepsTheStoredResolution)
{
    CScanDlg dialog{nullptr, flatbedOf(3), m_Questions};
    Control<QSpinBox>(dialog, IDC_SCAN_PAGES)->setValue(3);
    Control<QScrollBar>(dialog, IDC_SCAN_RESOLUTION)->setValue(400);
    m_Questions.nextPageAnswers = {kNextPage, kNextPage};
    dialog.OnScan();
    dialog.OnScan();
    dialog.OnScan();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_Questions.nextPageCounts, (std::vector<int>{1, 2}));
    std::vector<ImageHandle> pages = dialog.TakePages();
    ASSERT_EQ(pages.size(), 3u);
    // 400 dpi as pixels per metre.
    EXPECT_EQ(ImageGetBitmapInfo(ImgRecord(pages[0].get()))->biXPelsPerMeter, 15748);
    // The bar stood at 400 for this run and the pages carry that value, but the settings handed
    // back still hold the stored 350.
    EXPECT_EQ(dialog.Settings().m_wResolution, 350);
    EXPECT_EQ(dialog.Settings().m_bFlags2, 0);
}

// A page count of 40 scans 32 pages, the most the page array holds: the run
// ends after the 32nd page.
TEST_F(ScanDialog, APageCountOfFortyScansAtMostThirtyTwoPages)
{
    CScanDlg dialog{nullptr, flatbedOf(40), m_Questions};
    Control<QSpinBox>(dialog, IDC_SCAN_PAGES)->setValue(40);
    // With a willing answer for every page, only the limit of the run itself can end it.
    m_Questions.nextPageAnswers.assign(40, kNextPage);
    // The bound of 40 keeps the test from looping for ever if the dialog is never accepted.
    for (int i = 0; i < 40 && dialog.result() != QDialog::Accepted; ++i)
        dialog.OnScan();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.TakePages().size(), 32u);
    // 40 pages queued less 32 scanned leaves 8, so no page was drawn from the device beyond the
    // limit.
    EXPECT_EQ(m_Device.pages.size(), 8u);
}

// The fake has no page, so the flatbed scan fails and the dialog puts up message 24633. The answer
// has to be scripted before OnScan, since the box is answered within that call.
TEST_F(ScanDialog, AFailedFlatbedScanCancelledEndsTheDialogWithoutPages)
{
    CScanDlg dialog{nullptr, ScannerSettings{}, m_Questions};
    m_Box.Script(platform::MsgAnswer::Cancel);
    dialog.OnScan();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.TakePages().empty());
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].textId, 24633);
}

// Unlike the flatbed, the feeder needs a single OnScan for all four pages. They pass through a
// file on disk, which must be gone once the pages are loaded.
TEST_F(ScanDialog, TheFeederFillsThePagesThroughAPrivateTemporaryFile)
{
    for (int i = 0; i < 4; ++i)
        m_Device.pages.push_back(WhitePage());
    ScannerSettings settings;
    settings.m_bSource = 1;
    CScanDlg dialog{nullptr, settings, m_Questions};
    dialog.OnScan();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.TakePages().size(), 4u);
    const std::string file = CScanDlg::FeederFile();
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    const auto folder = std::filesystem::status(std::filesystem::path{file}.parent_path());
    // Masking with perms::all leaves the nine access bits. They must equal owner_all, so neither
    // the group nor others can enter the folder that holds the scanned pages.
    EXPECT_EQ(folder.permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// "&Cropping" over a preview proposes the frame around the page's content
// (a block of 160 x 200 pixels at (80, 100) of a 400 x 500 preview at
// 100 dpi, widened by 12 pixels), which the mouse reshapes or draws anew;
// the flatbed scan asks the device for the frame in inches; unticking the
// box clears the frame and the whole page is scanned.
TEST_F(ScanDialog, CroppingProposesTheContentFrameThatTheFlatbedScanTakes)
{
    platform::ScannedPage preview = WhitePage(400, 500);
    // Draws the ink bit by bit: a row of 400 pixels is 50 bytes, and the leftmost pixel of a byte
    // is its highest bit. Pixel x = 83, for example, is bit 0x10 of byte 10 in its row.
    for (int y = 100; y < 300; ++y)
        for (int x = 80; x < 240; ++x)
            preview.pixels[static_cast<std::size_t>(y) * 50 + static_cast<std::size_t>(x / 8)] |=
                static_cast<std::uint8_t>(0x80 >> (x % 8));
    // The order is the order of use: the preview takes the first page, and the two OnScan calls
    // further down take the white ones.
    m_Device.pages = {preview, WhitePage(), WhitePage()};
    ScannerSettings settings;
    settings.m_bFlags2 = 0;
    // Cropping is switched on. The preview at opening is switched off because the test calls
    // OnPreview itself, and deskewing is off as well.
    settings.m_bFlags = static_cast<std::uint8_t>((settings.m_bFlags | kScanCropping) &
                                                  ~(kScanPreviewOnOpen | kScanDeskew));
    CScanDlg dialog{nullptr, settings, m_Questions};
    dialog.show();
    dialog.OnPreview();
    CThumbnailCtrl& shown = *dialog.Preview();
    ASSERT_TRUE(shown.HasThumbnail());
    const int factor = shown.Factor();
    ASSERT_GE(factor, 1);
    const LRect frame = shown.Frame();
    // The frame is kept in thumbnail pixels, so the preview's coordinates are divided by the
    // reduction factor, dropping the remainder. With a factor of 2, 68 becomes 34 and 94 becomes
    // 47.
    EXPECT_EQ(frame.left, 68 / factor);
    EXPECT_EQ(frame.top, 94 / factor);

    // The frame drawn with the mouse: a press on its right edge drags that
    // edge; a press away from it starts a new frame; letting go of the
    // button puts an inside-out frame right.
    const QPoint origin = shown.ThumbnailRect().topLeft();
    // HitFrame and Frame count from the thumbnail's corner while mouse events count from the
    // control's, so the mouse positions are shifted by the origin.
    const auto at = [&origin](int x, int y) { return origin + QPoint(x, y); };
    // The result is a sum of edge bits: the right edge gives 4 and the lower right corner 12, so
    // the bottom edge is 8; left and top together give 3. Inside the frame, away from its edges,
    // it is 0. A point 2 pixels outside the right edge still counts as a hit.
    EXPECT_EQ(shown.HitFrame({frame.right, (frame.top + frame.bottom) / 2}), 4);
    EXPECT_EQ(shown.HitFrame({frame.left, frame.top}), 3);
    EXPECT_EQ(shown.HitFrame({frame.right + 2, frame.bottom - 1}), 12);
    EXPECT_EQ(shown.HitFrame({(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2}), 0);
    // The pointer also moves vertically, to near the top, but a press on the right edge drags only
    // that edge, so left and bottom must stay as they were.
    QTest::mousePress(&shown, Qt::LeftButton, {}, at(frame.right, (frame.top + frame.bottom) / 2));
    QTest::mouseMove(&shown, at(frame.right + 10, frame.top + 5));
    QTest::mouseRelease(&shown, Qt::LeftButton, {}, at(frame.right + 10, frame.top + 5));
    EXPECT_EQ(shown.Frame().right, frame.right + 10);
    EXPECT_EQ(shown.Frame().left, frame.left);
    EXPECT_EQ(shown.Frame().bottom, frame.bottom);
    // This drag runs up and to the left, from (120, 150) to (100, 120). The release has to swap
    // the sides so that left is less than right and top less than bottom.
    QTest::mousePress(&shown, Qt::LeftButton, {}, at(120, 150));
    QTest::mouseMove(&shown, at(100, 120));
    QTest::mouseRelease(&shown, Qt::LeftButton, {}, at(100, 120));
    EXPECT_EQ(shown.Frame().left, 100);
    EXPECT_EQ(shown.Frame().top, 120);
    EXPECT_EQ(shown.Frame().right, 120);
    EXPECT_EQ(shown.Frame().bottom, 150);

    // "&Cropping" proposes the content's frame again; the flatbed scan
    // asks the device for it in inches.
    dialog.OnCropping();
    // Forgets the frames of the preview scan, so that the ones checked below come from OnScan.
    m_Device.frames.clear();
    dialog.OnScan();
    ASSERT_FALSE(m_Device.frames.empty());
    const platform::ScanFrame asked = m_Device.frames.back();
    // One thumbnail pixel in inches: the preview has 100 dpi and each thumbnail pixel covers
    // `factor` of its pixels. The tolerance of two such pixels allows for remainders lost in the
    // reduction; with a factor of 2 it is 0.04 inch.
    const double pixel = factor / 100.0;
    EXPECT_NEAR(asked.left, 0.68, 2 * pixel);
    EXPECT_NEAR(asked.top, 0.94, 2 * pixel);
    EXPECT_NEAR(asked.right, 2.44, 2 * pixel);
    EXPECT_NEAR(asked.bottom, 3.05, 2 * pixel);

    // Without a preview the whole page is scanned.
    Control<QCheckBox>(dialog, IDC_SCAN_CROPPING)->setChecked(false);
    // Unticking the box must drop the frame itself and not merely hide it, because the next scan
    // would otherwise still be cropped.
    EXPECT_TRUE(shown.Frame().IsEmpty());
    m_Device.frames.clear();
    dialog.OnScan();
    ASSERT_FALSE(m_Device.frames.empty());
    EXPECT_NEAR(m_Device.frames.back().right, 8.5, 0.01) << "the whole Legal page";
}

// Source 1 is the feeder and nothing is queued. The dialog reports this with message 24626, a
// different one from the failed flatbed scan's 24633, and is not accepted.
TEST_F(ScanDialog, AnEmptyFeederSaysSoAndKeepsTheDialog)
{
    ScannerSettings settings;
    settings.m_bSource = 1;
    CScanDlg dialog{nullptr, settings, m_Questions};
    dialog.OnScan();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].textId, 24626);
}

// The buttons are found by their answer's number as object name. The two choice dialogs differ in
// the button for scanning the next page, which only CScanUiChoiceDlg has, and the count passed to
// CNextPageDlg appears in its text.
TEST(ScanChoices, EachButtonGivesItsAnswer)
{
    CScanChoiceDlg choice{nullptr};
    choice.Press(kChoiceOpenInEditor);
    EXPECT_EQ(choice.result(), QDialog::Accepted);
    CScanUiChoiceDlg uiChoice{nullptr};
    EXPECT_NE(uiChoice.findChild<QWidget*>(QString::number(kChoiceScanNextPage)), nullptr);
    EXPECT_EQ(choice.findChild<QWidget*>(QString::number(kChoiceScanNextPage)), nullptr);
    CNextPageDlg next{3, nullptr};
    const QLabel* count = next.findChild<QLabel*>("1088");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->text().contains("Number of pages scanned: 3"));
}

// The dialog works on the caller's options by reference and writes to them even when it is
// rejected. Heavy beams, text and hymnal are set beforehand to show that they do not survive: the
// box comes up unticked and all three are stored as off.
TEST(RecognitionOptionsDialog, CancelStoresTheOptionsWithVoiceModeZero)
{
    const struct {
        const char* name;
        std::uint8_t fretboard;
        bool shown;
    } rows[] = {{"six strings", 6, true}, {"no fretboard", 0, false}};
    for (const auto& row : rows) {
        RecognitionOptions options;
        options.m_bFretboardStrings = row.fretboard;
        options.m_bHeavyBeams = 1;
        options.m_wFlags |= kRecText | kRecHymnal;
        CRecognitionOptionsDlg dialog{nullptr, options};
        // The fretboard control is visible only when the options hold a number of strings; the
        // number itself is kept in both cases.
        EXPECT_EQ(!dialog.Controls().m_pFretboard->isHidden(), row.shown) << row.name;
        EXPECT_FALSE(dialog.Controls().m_pHeavyBeams->isChecked()) << row.name;
        dialog.reject();
        EXPECT_EQ(options.m_bVoiceMode, 0) << row.name;
        EXPECT_EQ(options.m_bFretboardStrings, row.fretboard) << row.name;
        EXPECT_EQ(options.m_bHeavyBeams, 0) << row.name;
        EXPECT_EQ(options.m_wFlags & (kRecText | kRecHymnal), 0) << row.name;
        // Triplets and unify stay as they were.
        EXPECT_EQ(options.m_wFlags & (kRecTriplets | kRecUnify), kRecTriplets | kRecUnify)
            << row.name;
    }
}

// Copies of one page under two names give two files that differ only in name, so the order can be
// followed from the rows into the page list.
TEST(BeginRecognitionDialog, MoveUpThenBeginFillsTheListAndSetsPreview)
{
    TempFolder folder;
    for (const char* name : {"A.tif", "B.tif"})
        std::filesystem::copy_file(PagePath("melody.tif"), folder.File(name));
    CPageList list;
    RecognitionOptions options;
    std::string askedName;
    CBeginRecognitionDlg::Services services;
    // Returning true without touching `name` accepts the proposal, which the test keeps for
    // comparison.
    services.askPartName = [&](std::string& name) {
        askedName = name;
        return true;
    };
    CBeginRecognitionDlg dialog{nullptr, list, options, services};
    // Button 1 stays disabled as long as no file has been added.
    EXPECT_FALSE(dialog.findChild<QWidget*>("1")->isEnabled());
    dialog.AddFiles({folder.File("A.tif"), folder.File("B.tif")});
    dialog.Select({1});
    // The second of two rows is selected, the last one, so it can go up but not down.
    EXPECT_TRUE(dialog.findChild<QWidget*>("1026")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QWidget*>("1027")->isEnabled());
    dialog.OnMoveUp();
    const QListWidget* rows = dialog.findChild<QListWidget*>("1120");
    EXPECT_EQ(rows->item(0)->text(), "B.tif");
    // The selection moves along with the row, so a second move up would act on the same file.
    EXPECT_TRUE(rows->item(0)->isSelected());
    dialog.accept();
    // The proposed part name is the file name of the first row without its extension. After the
    // move that is B, not A.
    EXPECT_EQ(askedName, "B");
    // The list holds one entry more than there are files: the part name comes first as its
    // heading, then B.tif and A.tif in row order.
    ASSERT_EQ(list.GetCount(), 3u);
    // GetHead also sets the position from which GetNext goes on, so the order of these two calls
    // matters.
    EXPECT_EQ(list.GetHead()->GetPath(), "B");
    EXPECT_EQ(list.GetNext()->GetPath(), folder.File("B.tif"));
    EXPECT_EQ(options.m_wFlags & kRecPreview, kRecPreview);
    EXPECT_EQ(options.m_bVoiceMode, 0);
}

// The Preview tab shows the one selected row's page as a thumbnail; a
// selection of two rows clears it.
TEST(BeginRecognitionDialog, ThePreviewTabShowsTheSelectedPage)
{
    TempFolder folder;
    for (const char* name : {"A.tif", "B.tif"})
        std::filesystem::copy_file(PagePath("melody.tif"), folder.File(name));
    CPageList list;
    RecognitionOptions options;
    CBeginRecognitionDlg dialog{nullptr, list, options, {}};
    dialog.show();
    dialog.AddFiles({folder.File("A.tif"), folder.File("B.tif")});
    // Tab 0 is the preview. It has to be chosen first, because the dialog opens on the Options
    // tab, where the preview area is hidden.
    dialog.findChild<QTabBar*>("1167")->setCurrentIndex(0);
    const CThumbnailCtrl* preview = dialog.findChild<CThumbnailCtrl*>("1088");
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    dialog.Select({1});
    EXPECT_TRUE(preview->HasThumbnail());
    EXPECT_GT(preview->Factor(), 1) << "a 300-dpi page reduced to the preview";
    // With two rows selected there is no single page to show, so the earlier thumbnail has to
    // disappear and not linger.
    dialog.Select({0, 1});
    EXPECT_FALSE(preview->HasThumbnail());
}

// With Shift and Ctrl held as a button is pressed, Add Files asks for its
// folder first, and Remove removes nothing but shows one instrument name
// after another in the preview area. The files chosen join the recent files.
TEST(BeginRecognitionDialog, ShiftAndCtrlAskForAFolderAndNameInstruments)
{
    TempFolder folder;
    std::filesystem::copy_file(PagePath("melody.tif"), folder.File("A.tif"));
    CPageList list;
    RecognitionOptions options;
    std::vector<bool> folderAsked;
    std::vector<std::string> recent;
    CBeginRecognitionDlg::Services services;
    // Stands in for the file dialog: it notes whether a folder was asked for first and returns the
    // same file each time.
    services.chooseFiles = [&](bool chooseFolder) {
        folderAsked.push_back(chooseFolder);
        return std::vector<std::string>{folder.File("A.tif")};
    };
    services.addRecentFile = [&](const std::string& path) { recent.push_back(path); };
    CBeginRecognitionDlg dialog{nullptr, list, options, services};
    dialog.show();
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    QTest::mouseClick(dialog.findChild<QPushButton*>("1024"), Qt::LeftButton, both);
    // Shift alone must not count as the combination, so this click asks with false.
    QTest::mouseClick(dialog.findChild<QPushButton*>("1024"), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(folderAsked, (std::vector<bool>{true, false}));
    EXPECT_EQ(recent, (std::vector<std::string>{folder.File("A.tif"), folder.File("A.tif")}));
    // The same file was chosen twice and gives two rows; duplicates are not merged.
    ASSERT_EQ(dialog.Rows().Rows().size(), 2u);

    const CThumbnailCtrl* preview = dialog.findChild<CThumbnailCtrl*>("1088");
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isVisible()) << "the Options tab is shown";
    dialog.Select({0});
    QPushButton* remove = dialog.findChild<QPushButton*>("1025");
    // Each click moves on to the next name, brings the preview area into view although the Options
    // tab was open, and leaves both rows alone.
    for (const char* name : {"Grand Piano", "Bright Piano", "El. Grand Piano"}) {
        QTest::mouseClick(remove, Qt::LeftButton, both);
        EXPECT_EQ(preview->Text(), name);
        EXPECT_TRUE(preview->isVisible()) << name;
        EXPECT_EQ(dialog.Rows().Rows().size(), 2u) << name;
    }
    // The same button without the keys does its ordinary work and removes the selected row,
    // leaving one of two.
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(dialog.Rows().Rows().size(), 1u);
}

// The Part Name question: the name proposed, edited, at most 64 characters.
TEST(PartNameDialog, ProposesTheNameAndTakesTheEditedOne)
{
    CPartNameDlg dialog{nullptr};
    EXPECT_EQ(dialog.windowTitle(), "Part Name");
    dialog.SetName("Sonata");
    auto* field = dialog.findChild<QLineEdit*>("1152");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Sonata");
    QTest::keyClicks(field, "Violin");
    EXPECT_EQ(dialog.Name(), "Violin") << "the proposal is selected, so typing replaces it";
    // 80 characters are set directly, without typing, and 64 remain, so the limit holds for text
    // set by the program too.
    field->setText(QString(80, 'x'));
    EXPECT_EQ(dialog.Name().size(), 64u);
}

// Files dropped on the dialog are added in the order of the drop; a path
// longer than 260 characters is left out.
TEST(BeginRecognitionDialog, DroppedFilesAreAdded)
{
    TempFolder folder;
    for (const char* name : {"A.tif", "B.tif"})
        std::filesystem::copy_file(PagePath("melody.tif"), folder.File(name));
    CPageList list;
    RecognitionOptions options;
    CBeginRecognitionDlg dialog{nullptr, list, options, {}};
    QMimeData files;
    // The long path stands between the two good ones, so skipping it must not stop the files after
    // it from being added.
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.File("B.tif"))),
                   QUrl::fromLocalFile(QString::fromStdString(folder.File(std::string(270, 'x')))),
                   QUrl::fromLocalFile(QString::fromStdString(folder.File("A.tif")))});
    dialog.show();
    // A drop is delivered only to a widget that has accepted the drag, so the test sends the enter
    // event first and stops if it is refused.
    QDragEnterEvent enter{QPoint{10, 10}, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier};
    QApplication::sendEvent(&dialog, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop{QPointF{10, 10}, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier};
    QApplication::sendEvent(&dialog, &drop);
    ASSERT_EQ(dialog.Rows().Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows().Rows()[0].text, "A.tif");
    EXPECT_EQ(dialog.Rows().Rows()[1].text, "B.tif");
    EXPECT_TRUE(dialog.findChild<QWidget*>("1")->isEnabled());
}

// One file of three pages gives three rows, one for each page. Refusing the part name stops
// accept() before anything is put into the page list and leaves the rows for another try; closing
// with reject() leaves the list empty as well.
TEST(BeginRecognitionDialog, ARefusedPartNameKeepsTheDialogOpen)
{
    CPageList list;
    RecognitionOptions options;
    CBeginRecognitionDlg::Services services;
    services.askPartName = [](std::string&) { return false; };
    CBeginRecognitionDlg dialog{nullptr, list, options, services};
    dialog.AddFiles({PagePath("three_pages.tif")});
    dialog.accept();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(dialog.Rows().Rows().size(), 3u);
    dialog.reject();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
