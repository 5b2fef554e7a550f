// Page images of a score document: finding a page's scan after the score or
// the scans moved, the paper words of a page size, and each page of a
// recognition prepared from the document's page list, over TIFF pages made
// by ImageMagick.

#include "../vov/vov_test_support.h"

#include "images/image_record.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "images/image_wrapper.h"
#include "images/page_list.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/page_images.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Creates the parent folders as well, so a row can bring a folder into being by naming a file in
// it: "old/other.tif" makes $/old exist without p1.tif.
void touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "page";
}

// ---- Finding a page's image file -------------------------------------------

struct LocateRow {
    const char* name;
    const char* stored;              // "$" stands for the test's folder
    // Paths relative to the test's folder, without the "$" that the other path fields use.
    std::vector<const char*> files;  // files made under the folder
    const char* folder;              // the document's m_strFolder, "" for none
    int found;
    const char* storedAfter;         // the name buffer afterwards
    bool modified;
    // In the rows that start with no folder, a successful search leaves the folder of the found
    // image here, with its trailing slash; a failed search leaves the member as it was.
    const char* folderAfter;         // m_strFolder afterwards
};

// Replaces each "$" with the root. The search resumes behind the inserted text, so a "$" within
// the root itself is not expanded again and the loop ends.
std::string expand(const char* text, const std::string& root)
{
    std::string out(text);
    for (std::size_t at = out.find('$'); at != std::string::npos; at = out.find('$', at + root.size()))
        out.replace(at, 1, root);
    return out;
}

TEST(PageImageLookup, FindsMovedScansAndRewritesOnlyRealChanges)
{
    // The document's file is $/doc/score.vov.
    const LocateRow rows[] = {
        {"the file where it is stored", "$/scans/p1.tif", {"scans/p1.tif"}, "", 1, "$/scans/p1.tif", false,
         "$/scans/"},
        {"a folder that no longer holds it: found beside the document", "$/old/p1.tif", {"old/other.tif", "doc/p1.tif"},
         "", 1, "$/doc/p1.tif", true, "$/doc/"},
        {"a name differing only in case is left alone", "$/doc/P1.TIF", {"doc/p1.tif"}, "", 1, "$/doc/P1.TIF", false,
         "$/doc/"},
        {"a moved name differing in case is rewritten", "$/old/P1.TIF", {"doc/p1.tif"}, "", 1, "$/doc/p1.tif", true,
         "$/doc/"},
        {"backslashes of another system", "C:\\Scans\\Night\\p1.tif", {"doc/p1.tif"}, "", 1, "$/doc/p1.tif", true,
         "$/doc/"},
        {"the folder of the last found image comes first", "C:\\Scans\\p1.tif", {"doc/p1.tif", "last/p1.tif"},
         "$/last/", 1, "$/last/p1.tif", true, "$/last/"},
        {"nowhere to be found", "$/old/p1.tif", {"doc/p2.tif"}, "$/last/", 0, "$/old/p1.tif", false, "$/last/"},
        {"an empty name", "", {"doc/p1.tif"}, "", 0, "", false, ""},
        {"a folder of the name is no file", "$/doc/sub", {"doc/sub/x.tif"}, "", 0, "$/doc/sub", false, ""},
    };
    // Two rows differ only in where the name points. "$/doc/P1.TIF" already leads to doc/p1.tif
    // apart from case, so it stays and the document is unmodified. "$/old/P1.TIF" has to change
    // folder anyway, so it takes the spelling on disk, "$/doc/p1.tif", and the document becomes
    // modified.
    for (const LocateRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh folder and document for each row keep the files, the remembered folder and the
        // modified flag of one row out of the next.
        TempFolder temp;
        ASSERT_FALSE(temp.path.empty());
        for (const char* file : row.files)
            touch(std::filesystem::path(temp.path) / file);
        CEMFDoc doc;
        doc.m_strPathName = temp.path + "/doc/score.vov";
        doc.m_strFolder = expand(row.folder, temp.path);
        // The buffer starts zeroed and at most 255 characters are copied, so the name stays
        // terminated whatever the length of the temporary path.
        char name[256] = {};
        std::strncpy(name, expand(row.stored, temp.path).c_str(), sizeof name - 1);

        // The name is both input and output: LocateImage may rewrite it in place within the size
        // passed, which is why the buffer is compared again below.
        EXPECT_EQ(doc.LocateImage(name, sizeof name), row.found);
        EXPECT_EQ(std::string(name), expand(row.storedAfter, temp.path));
        EXPECT_EQ(doc.IsModified(), row.modified);
        EXPECT_EQ(doc.m_strFolder, expand(row.folderAfter, temp.path));
    }
}

// A found path longer than the page's name buffer is not stored cut short:
// the page keeps its name and is found the same way next time.
TEST(PageImageLookup, APathTooLongForTheNameKeepsTheStoredName)
{
    TempFolder temp;
    touch(std::filesystem::path(temp.path) / "doc/p1.tif");
    CEMFDoc doc;
    doc.m_strPathName = temp.path + "/doc/score.vov";
    // The array is sized by its text: 8 characters and the terminator, 9 bytes. The found path
    // ends in "/doc/p1.tif", 11 characters before the folder is even counted, so it can't fit.
    char name[] = "x\\p1.tif";
    // Success here means that the file was found, not that the name was updated; a caller can't
    // take the buffer for the found path.
    EXPECT_EQ(doc.LocateImage(name, sizeof name), 1);
    EXPECT_STREQ(name, "x\\p1.tif");
    EXPECT_FALSE(doc.IsModified());
    // The full path is still to be had from FindImageFile, which returns a string and so isn't
    // bound by the buffer's size.
    EXPECT_EQ(FindImageFile(name, "", temp.path + "/doc/"), temp.path + "/doc/p1.tif");
}

// Opening checks every page of every score part: the moved scans are found
// beside the score file and their names mended, also after a page whose scan
// is lost, which makes the whole check report a missing image.
TEST(PageImageLookup, TheCheckVisitsEveryPageAndMendsWhatItCan)
{
    TempFolder temp;
    const std::string folder = temp.path + "/doc/";
    // No lost.tif is made, so exactly one of the stored names has no file to be mended to.
    for (const char* file : {"a.tif", "b.tif", "d.tif"})
        touch(folder + file);
    SampleScore sample({.scoreParts = 2, .pages = 2, .systems = 1, .staves = 1});
    // Indexed by part, then page. The lost scan comes before d.tif in the second part, so a check
    // that stopped at the first failure would leave d.tif's name unmended.
    const char* stored[2][2] = {{"C:\\old\\a.tif", ""}, {"C:\\old\\lost.tif", "/gone/d.tif"}};
    for (int part = 0; part < 2; ++part)
        for (int page = 0; page < 2; ++page) {
            // The cursor is taken down one level at a time, score part before page, and reset
            // first so that the previous round's position doesn't matter.
            ResetCursor(sample.context, 0);
            SelectScorePart(sample.context, 0, part);
            SelectPage(sample.context, 0, page);
            std::strcpy(GetPageName(sample.context, 0), stored[part][page]);
        }
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder + "score.vov", WriteToBytes(sample.score));

    CEMFDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(folder + "score.vov"));
    ScoreContext* context = doc.GetScore()->GetContext();
    // Cursor 3 is parked on the second score part before the check. The loop below reads the names
    // through cursor 0, so the position tested at the end can only have been disturbed by the
    // check.
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 1);
    // The result 0 comes from lost.tif alone; the names that could be mended are still expected to
    // be mended.
    EXPECT_EQ(doc.CheckImageAssociations(), 0);
    EXPECT_TRUE(doc.IsModified());
    const std::string expected[2][2] = {{folder + "a.tif", ""}, {"C:\\old\\lost.tif", folder + "d.tif"}};
    for (int part = 0; part < 2; ++part)
        for (int page = 0; page < 2; ++page) {
            ResetCursor(context, 0);
            SelectScorePart(context, 0, part);
            SelectPage(context, 0, page);
            EXPECT_EQ(std::string(GetPageName(context, 0)), expected[part][page]) << part << "/" << page;
        }
    EXPECT_EQ(GetScorePartIndex(context, 3), 1) << "the work cursor is kept";
    EXPECT_EQ(GetCursorLevel(context, 3), SL_SCOREPART);
}

// ---- Paper words of a page size --------------------------------------------

TEST(PagePaperWords, TheLongerSideDecidesTheTypeAndTheWiderSideTheOrientation)
{
    struct Row {
        const char* name;
        double width;
        double height;
        PaperWords words;
    };
    // The rows sit close to the limits: a longer side of 11.693 is still A4 while 11.71 is already
    // legal, and 14.0 is legal while 14.01 is custom. Landscape needs a width greater than the
    // height, so the 10 x 10 page counts as portrait. A size of 0 x 0 falls to letter, portrait.
    const Row rows[] = {
        {"legal", 8.5, 14.0, {kPaperLegal, kPortrait}},
        {"legal turned", 14.0, 8.5, {kPaperLegal, kLandscape}},
        {"letter", 8.5, 11.0, {kPaperLetter, kPortrait}},
        {"letter turned", 11.0, 8.5, {kPaperLetter, kLandscape}},
        {"A4 scanned at 300 dpi", 8.27, 11.693, {kPaperA4, kPortrait}},
        {"just above A4", 8.27, 11.71, {kPaperLegal, kPortrait}},
        {"just above legal", 8.5, 14.01, {kPaperCustom, kPortrait}},
        {"a square page", 10.0, 10.0, {kPaperLetter, kPortrait}},
        {"no size known", 0.0, 0.0, {kPaperLetter, kPortrait}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PaperWordsForSize(row.width, row.height), row.words) << row.name;
}

// ---- Preparing the pages of a recognition ----------------------------------

class ScriptedPageDialogs : public IPageImageDialogs
{
public:
    // One record serves both lists; entries in m_infos carry 0 for the two resolutions because
    // ShowImageInfo isn't given any.
    struct Ask {
        std::string path;
        int page;
        int xDpi;
        int yDpi;
    };
    bool CorrectResolution(const std::string& path, int page, int& xDpi, int& yDpi) override
    {
        // Recorded before the references are overwritten, so an Ask holds the resolution the
        // document proposed, not the answer.
        m_asks.push_back({path, page, xDpi, yDpi});
        // On Cancel the references are left untouched, and the caller keeps the values it passed
        // in.
        if (!m_bAnswerOk)
            return false;
        xDpi = m_nAnswerX;
        yDpi = m_nAnswerY;
        return true;
    }
    bool WantsImageInfo() const override { return m_bWantsInfo; }
    void ShowImageInfo(const std::string& path, int page, CImage& image) override
    {
        m_infos.push_back({path, page, 0, 0});
        // The information may be shown only once the page is loaded, so the image must already
        // have its bits.
        EXPECT_NE(image.GetBits(), nullptr);
    }

    bool m_bAnswerOk = true;
    int m_nAnswerX = 300;
    int m_nAnswerY = 300;
    bool m_bWantsInfo = false;
    std::vector<Ask> m_asks;
    std::vector<Ask> m_infos;
};

// Copies stride times height bytes, row padding included. The copy is needed because later calls
// replace the record's image, and a kept pointer would then refer to the old one.
std::vector<std::uint8_t> pixels(const ImageRecord* image)
{
    const std::uint8_t* bits = ImageGetBits(image);
    return {bits, bits + static_cast<std::size_t>(ImageGetStride(image)) * ImageGetHeight(image)};
}

// Whether pixel (x, row from the top) of a 1-bit record is a set bit.
bool setBit(const ImageRecord* image, int row, int x)
{
    // The leftmost pixel of a byte is its highest bit. For x = 400 the byte is 400 / 8 = 50 and
    // the shift is 7 - 0 = 7; for x = 401 the shift is 6.
    return ((ImageGetRow(image, row)[x / 8] >> (7 - x % 8)) & 1) != 0;
}

// Keeps the page indexes in call order, so a test can tell both how often and for which page a
// refresh came.
class RecordingPreview : public IPagePreview
{
public:
    void RefreshPage(int pageIndex) override { m_refreshed.push_back(pageIndex); }
    std::vector<int> m_refreshed;
};

// Pages at 72 and 300 dpi, made by ImageMagick once for the suite.
class PageLayoutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<TempFolder>();
        // Both pages are made at once; each is a blank page with a bar.
        std::string command;
        // Each convert command ends in "&" and runs in the background; the "wait" appended below
        // holds the shell until both are done. The folder is in single quotes to keep the shell
        // from splitting it.
        for (const auto& [name, dpi] : {std::pair{"p72.tif", 72}, std::pair{"p300.tif", 300}})
            command += "convert -size 850x1100 xc:white -fill black -draw 'rectangle 100,400 750,420' -threshold 50% "
                       "-units PixelsPerInch -density " + std::to_string(dpi) + " -compress Group4 '" +
                       s_folder->path + "/" + name + "' & ";
        // A plain "wait" reports success even if one of the background commands failed, so the
        // exit status isn't enough and both files are looked for as well.
        s_made = std::system((command + "wait").c_str()) == 0 && std::filesystem::exists(s_folder->path + "/p72.tif") &&
                 std::filesystem::exists(s_folder->path + "/p300.tif");
    }
    // Static storage would otherwise keep the folder until the program ends; the reset lets go of
    // it after the suite's last test.
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so missing pages are reported
        // here and not as puzzling layout results.
        ASSERT_TRUE(s_made) << "ImageMagick did not make the pages";
        m_Doc.m_pPageImageDialogs = &m_Dialogs;
        m_Doc.m_pPageList = std::make_unique<CPageList>();
    }

    std::string page(const char* name) const { return s_folder->path + "/" + name; }
    // The number is the page within the file, counted from 1; entries are walked in the order in
    // which they are added.
    void add(const std::string& path, int number) { m_Doc.m_pPageList->AddTail(std::make_unique<CPageEntry>(path, number)); }

    static inline std::unique_ptr<TempFolder> s_folder;
    static inline bool s_made = false;
    CEMFDoc m_Doc;
    ScriptedPageDialogs m_Dialogs;
};

TEST_F(PageLayoutTest, OnlyAResolutionOutsideTheUsualRangeIsAskedToBeCorrected)
{
    struct Row {
        const char* file;
        bool answerOk;
        bool asked;
        int dpiAfter;
    };
    const Row rows[] = {
        {"p72.tif", true, true, 300},
        {"p72.tif", false, true, 72},
        {"p300.tif", true, false, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + (row.answerOk ? " OK" : " Cancel"));
        m_Doc.m_pPageList = std::make_unique<CPageList>();
        // Drops the asks and answers of the row before, so that m_asks.size() counts this row
        // alone.
        m_Dialogs = {};
        m_Doc.m_pPageImageDialogs = &m_Dialogs;
        m_Dialogs.m_bAnswerOk = row.answerOk;
        add(page(row.file), 1);
        PageLayoutRecord record;
        // Cancelling the resolution question doesn't reject the page: the call still reports it as
        // filled, with an image.
        ASSERT_EQ(m_Doc.ApplyPageLayout(record, 0, 0), kPageLayoutFilled);
        ASSERT_NE(record.m_pImage, nullptr);
        ASSERT_EQ(m_Dialogs.m_asks.size(), row.asked ? 1u : 0u);
        if (row.asked) {
            EXPECT_EQ(m_Dialogs.m_asks[0].path, page(row.file));
            EXPECT_EQ(m_Dialogs.m_asks[0].page, 1);
            EXPECT_EQ(m_Dialogs.m_asks[0].xDpi, 72);
            EXPECT_EQ(m_Dialogs.m_asks[0].yDpi, 72);
        }
        // With OK the answered 300 replaces the file's 72 in the record's image; after Cancel the
        // image keeps 72. The 300 dpi page gets there without a question.
        EXPECT_EQ(ImageGetXDpi(record.m_pImage.get()), row.dpiAfter);
        EXPECT_EQ(ImageGetYDpi(record.m_pImage.get()), row.dpiAfter);
    }
}

TEST_F(PageLayoutTest, WalksMarkersAndPagesAndEndsWithTheList)
{
    auto group = std::make_unique<CPageList>();
    // The entry with a list of its own is a marker: it has a name in place of a path and page
    // number 0. The list takes ownership of it together with the moved group.
    m_Doc.m_pPageList->AddTail(std::make_unique<CPageEntry>("Violin", 0, std::move(group)));
    add(page("p300.tif"), 1);
    add(page("p72.tif"), 1);
    m_Dialogs.m_bWantsInfo = true;
    // The largest page size belongs to the list, not to a page. 14.0 x 8.5 differs from the letter
    // defaults, which shows that pages take the list's size and the marker doesn't.
    m_Doc.m_pPageList->m_dMaxPageWidth = 14.0;
    m_Doc.m_pPageList->m_dMaxPageHeight = 8.5;

    PageLayoutRecord record;
    // A value no entry has, so the 0 found afterwards must have been written by the call.
    record.m_nPageNumber = 9;
    ASSERT_EQ(m_Doc.ApplyPageLayout(record, 0, 0), kPageLayoutFileGroup);
    // A marker carries its name and the options' defaults, no page.
    EXPECT_STREQ(record.m_szPath, "Violin");
    EXPECT_EQ(record.m_pImage, nullptr);
    EXPECT_EQ(record.m_nPageNumber, 0);
    EXPECT_EQ(record.m_nVoices, 3);
    EXPECT_EQ(record.m_nSecondValue, 1);
    EXPECT_EQ(record.m_nTextFlag, 0);
    EXPECT_EQ(record.m_nTripletFlag, 1);
    EXPECT_EQ(record.m_nEndingFlag, 0);
    EXPECT_EQ(record.m_nPaperType, kPaperLetter);
    EXPECT_EQ(record.m_nOrientation, kPortrait);
    EXPECT_DOUBLE_EQ(record.m_dPaperWidth, 8.5);
    EXPECT_DOUBLE_EQ(record.m_dPaperHeight, 11.0);
    EXPECT_EQ(record.m_nOne, 1);
    EXPECT_EQ(record.m_nZero, 0);

    for (const char* file : {"p300.tif", "p72.tif"}) {
        SCOPED_TRACE(file);
        // Where index 0 starts the walk, 0x7fff goes on from the entry handled last, so the calls
        // must come in list order. The same record is reused and refilled each time.
        ASSERT_EQ(m_Doc.ApplyPageLayout(record, 0x7fff, 0), kPageLayoutFilled);
        EXPECT_EQ(record.m_szPath, page(file));
        EXPECT_EQ(record.m_nPageNumber, 1);
        ASSERT_NE(record.m_pImage, nullptr);
        // The recogniser's sense: the bar (rows 400..420) black, set bits.
        EXPECT_TRUE(setBit(record.m_pImage.get(), 410, 400));
        EXPECT_FALSE(setBit(record.m_pImage.get(), 100, 400));
        // Both pages get the paper words of the list's 14.0 x 8.5, legal and landscape, although
        // their resolutions differ and their pixels are in portrait format.
        EXPECT_EQ(record.m_nPaperType, kPaperLegal);
        EXPECT_EQ(record.m_nOrientation, kLandscape);
        EXPECT_DOUBLE_EQ(record.m_dPaperWidth, 14.0);
        EXPECT_DOUBLE_EQ(record.m_dPaperHeight, 8.5);
        ASSERT_FALSE(m_Dialogs.m_infos.empty());
        EXPECT_EQ(m_Dialogs.m_infos.back().path, page(file));
    }
    // Three entries were walked but only two shown, since the marker has no image to give
    // information about.
    EXPECT_EQ(m_Dialogs.m_infos.size(), 2u);
    // Asked twice because the end has to hold: a further call must neither wrap round to the first
    // entry nor fail.
    EXPECT_EQ(m_Doc.ApplyPageLayout(record, 0x7fff, 0), kPageLayoutNone);
    EXPECT_EQ(m_Doc.ApplyPageLayout(record, 0x7fff, 0), kPageLayoutNone);
    // Index 0 starts the walk again.
    EXPECT_EQ(m_Doc.ApplyPageLayout(record, 0, 0), kPageLayoutFileGroup);
}

TEST_F(PageLayoutTest, ATurnRotatesTheCurrentPageAndRefreshesThePreview)
{
    add(page("p300.tif"), 1);
    RecordingPreview preview;
    PageLayoutRecord record;
    record.m_pPreview = &preview;
    ASSERT_EQ(m_Doc.ApplyPageLayout(record, 0, 0), kPageLayoutFilled);
    ASSERT_NE(record.m_pImage, nullptr);
    const std::vector<std::uint8_t> straight = pixels(record.m_pImage.get());
    EXPECT_TRUE(preview.m_refreshed.empty());

    // Skew ratio 0 reloads the page as it is.
    ASSERT_EQ(m_Doc.ApplyPageLayout(record, 0, 1), kPageLayoutFilled);
    // With 1 as the last argument the second one is a skew ratio instead of an index. A ratio of 0
    // changes no pixel, so the preview has nothing to redraw.
    EXPECT_TRUE(preview.m_refreshed.empty());
    EXPECT_EQ(pixels(record.m_pImage.get()), straight);

    ASSERT_EQ(m_Doc.ApplyPageLayout(record, 20, 1), kPageLayoutFilled);
    // Exactly one refresh, for index 0, the place of the only page in the list.
    EXPECT_EQ(preview.m_refreshed, std::vector<int>{0});
    // A turn stays on the current page instead of walking on. The pixel check below proves only
    // that the image changed, not by which angle.
    EXPECT_EQ(record.m_szPath, page("p300.tif"));
    EXPECT_NE(pixels(record.m_pImage.get()), straight);
}

TEST_F(PageLayoutTest, NothingToPrepareWithoutAListOrAPage)
{
    PageLayoutRecord record;
    m_Doc.m_pPageList.reset();
    // A document without a list and one with an empty list give the same answer, so callers
    // needn't tell them apart.
    EXPECT_EQ(m_Doc.ApplyPageLayout(record, 0, 0), kPageLayoutNone);

    m_Doc.m_pPageList = std::make_unique<CPageList>();
    EXPECT_EQ(m_Doc.ApplyPageLayout(record, 0, 0), kPageLayoutNone);

    // A page that does not load: its file is gone, or it is no image.
    std::ofstream(page("text.tif")) << "not an image";
    // Three entries that fail in different ways: no file, a file that isn't an image, and page 2
    // of a file that holds a single page.
    add(page("gone.tif"), 1);
    add(page("text.tif"), 1);
    add(page("p300.tif"), 2);
    EXPECT_EQ(m_Doc.ApplyPageLayout(record, 0, 0), kPageLayoutNone);
    // After a failed load the record has no image, so the result must be checked before m_pImage
    // is used.
    EXPECT_EQ(record.m_pImage, nullptr);
    EXPECT_EQ(m_Doc.ApplyPageLayout(record, 0x7fff, 0), kPageLayoutNone);
    // A page beyond the file's last.
    EXPECT_EQ(m_Doc.ApplyPageLayout(record, 0x7fff, 0), kPageLayoutNone);
    // The resolution question needs a loaded page, so none of the failures may bring up the
    // dialog.
    EXPECT_TRUE(m_Dialogs.m_asks.empty());
}

} // namespace

// The document's page-image services on a score of two pages, the first
// naming a scan moved beside the score (stored with another system's
// separators), the second naming a file that is no image.
TEST_F(PageLayoutTest, TheDocumentFindsCollectsAndComposesItsPages)
{
    SampleScore sample({.pages = 2, .systems = 1, .staves = 1});
    const char* stored[] = {"C:\\Scans\\p300.tif", "notes.txt"};
    // Inside this loop page is the index and hides the fixture's page() function, which is used
    // again after it.
    for (int page = 0; page < 2; ++page) {
        ResetCursor(sample.context, 0);
        SelectScorePart(sample.context, 0, 0);
        SelectPage(sample.context, 0, page);
        std::strcpy(GetPageName(sample.context, 0), stored[page]);
    }
    WriteFileBytes(page("notes.txt"), {'n', 'o'});
    WriteFileBytes(page("score.vov"), WriteToBytes(sample.score));
    m_Doc.m_pFileHost = nullptr;
    ASSERT_TRUE(m_Doc.OnOpenDocument(page("score.vov")));
    ScoreContext* context = m_Doc.GetScore()->GetContext();
    // Puts cursor 1 on a page of the only score part. The document calls below that take 1 mean
    // this cursor, not a page number.
    const auto select = [&](int index) {
        ResetCursor(context, 1);
        SelectScorePart(context, 1, 0);
        SelectPage(context, 1, index);
    };
    // Put the stored name back, as a score opened elsewhere would hold it.
    select(0);
    std::strcpy(GetPageName(context, 1), stored[0]);
    // Clearing the flag after the name is put back makes any later modification the work of the
    // calls under test.
    m_Doc.SetModifiedFlag(false);
    // This folder doesn't hold the scan, so the search has to go on to the score's own folder.
    m_Doc.m_strFolder = "/elsewhere/";

    // FindPageImageFile only reports whether a scan can be found; LocatePageImage below also
    // writes the found path into the page and marks the document modified.
    EXPECT_EQ(m_Doc.FindPageImageFile(1), 1);
    EXPECT_STREQ(GetPageName(context, 1), stored[0]) << "only a test";
    EXPECT_FALSE(m_Doc.IsModified());
    EXPECT_EQ(m_Doc.LocatePageImage(1), 1);
    EXPECT_EQ(std::string(GetPageName(context, 1)), page("p300.tif"));
    EXPECT_TRUE(m_Doc.IsModified());
    EXPECT_EQ(m_Doc.m_strFolder, "/elsewhere/") << "a folder already known is kept";

    std::vector<PageImageItem> items;
    // The result is 1 as both files exist, even though the second can't be read as an image.
    // Whether a page can be used shows in m_nFilePages, 1 for the scan and 0 for the text file.
    EXPECT_EQ(m_Doc.CollectPageImages(items), 1);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].m_bFound);
    EXPECT_EQ(items[0].m_strName, page("p300.tif"));
    EXPECT_EQ(items[0].m_nFilePages, 1);
    // Counted from 0 as the place in the score, unlike the page numbers from 1 in the page list.
    EXPECT_EQ(items[0].m_nPage, 0);
    EXPECT_TRUE(items[1].m_bFound) << "the file exists";
    EXPECT_EQ(items[1].m_nFilePages, 0) << "but holds no page";
    EXPECT_EQ(items[1].m_nPage, 1);

    CImage image;
    // Collecting may have used the cursor, so it is set again before the page is composed.
    select(0);
    ASSERT_EQ(m_Doc.GetPageImageBounds(1, image), 1);
    int width = 0;
    int height = 0;
    int bits = 0;
    image.GetInfo(&width, &height, &bits);
    // The page format (2480 x 3508) holds the 850 x 1100 scan.
    EXPECT_EQ(width, 2480);
    EXPECT_EQ(height, 3508);
    EXPECT_EQ(bits, 1);
    // The image still holds the first page's composition here, so only the result tells that the
    // second page gave nothing.
    select(1);
    EXPECT_EQ(m_Doc.GetPageImageBounds(1, image), 0) << "a scan that does not load";
}
