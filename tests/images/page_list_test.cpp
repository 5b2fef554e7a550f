// The page list of a recognition run and the rows of the Begin Recognition
// dialog: row texts and their order, PDF files converted beside themselves,
// moving rows, the part marker, Save As over an existing file through a
// temporary file (and a failing page that keeps the list and the file),
// walking the list, and the level at which an entry's grey page becomes
// black and white.

#include "image_test_support.h"
#include "images/image_handle.h"
#include "images/page_list_rows.h"
#include "images/pixel_ops.h"
#include "support/scripted_message_box.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace
{

namespace fs = std::filesystem;

std::vector<std::string> Texts(const CPageListRows& rows)
{
    std::vector<std::string> texts;
    for (const PageRow& row : rows.Rows())
        texts.push_back(row.text);
    return texts;
}

class PageListRows : public testing::Test
{
protected:
    // A copy of a test page under another name in the test's folder.
    std::string Copy(const std::string& page, const std::string& name)
    {
        const std::string path = m_Folder.File(name);
        fs::copy_file(PagePath(page), path, fs::copy_options::overwrite_existing);
        return path;
    }

    TempFolder m_Folder;
    ScriptedMessageBox m_Box;
    CPageListRows m_Rows;
};

TEST_F(PageListRows, AFileOfManyPagesGetsNumberedRowsSortedAmongTheOthers)
{
    const struct {
        const char* name;
        const char* page;
        const char* file;
        int added;
    } rows[] = {
        {"one page: the bare name", "melody.tif", "m.tif", 1},
        {"three pages numbered", "three_pages.tif", "b.tif", 3},
        {"sorted ignoring case", "melody.tif", "A.tif", 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(m_Rows.AddFile(Copy(row.page, row.file), {}), row.added) << row.name;
    EXPECT_EQ(Texts(m_Rows), (std::vector<std::string>{"A.tif", "b.tif p  1", "b.tif p  2",
                                                       "b.tif p  3", "m.tif"}));
    EXPECT_EQ(m_Rows.Rows()[2].entry->GetPage(), 2);
    EXPECT_TRUE(m_Box.Calls().empty());
}

TEST_F(PageListRows, APdfFileIsConvertedBesideItAndAFailedConversionAddsNothing)
{
    const std::string pdf = m_Folder.File("score.PDF");
    fs::copy_file(PagePath("two_pages.pdf"), pdf);
    std::vector<std::string> targets;
    const auto failing = [&](const std::string&, const std::string& tiff) {
        targets.push_back(tiff);
        return false;
    };
    EXPECT_EQ(m_Rows.AddFile(pdf, failing), 0);
    EXPECT_TRUE(m_Rows.IsEmpty());

    const auto converting = [&](const std::string&, const std::string& tiff) {
        targets.push_back(tiff);
        fs::copy_file(PagePath("three_pages.tif"), tiff);
        return true;
    };
    EXPECT_EQ(m_Rows.AddFile(pdf, converting), 3);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1], m_Folder.File("score.tif"));
    EXPECT_EQ(m_Rows.Rows()[0].entry->GetPath(), m_Folder.File("score.tif"));
}

TEST_F(PageListRows, AFileThatIsNoImageWarnsAndAddsNothing)
{
    const std::string path = m_Folder.File("notes.tif");
    WriteBytes(path, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    EXPECT_EQ(m_Rows.AddFile(path, {}), 0);
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].textId, IDS_NOT_BLACK_AND_WHITE);
    EXPECT_EQ(m_Box.Calls()[0].icon, platform::MsgIcon::Warning);
}

TEST_F(PageListRows, MoveUpThenBeginGivesTheMarkerAndThePagesInRowOrder)
{
    m_Rows.AddFile(Copy("melody.tif", "A.tif"), {});
    m_Rows.AddFile(Copy("melody.tif", "B.tif"), {});
    EXPECT_EQ(m_Rows.MoveUp({1}), std::vector<int>{0});
    // The first row cannot move further up: nothing moves.
    EXPECT_TRUE(m_Rows.MoveUp({0}).empty());
    EXPECT_EQ(Texts(m_Rows), (std::vector<std::string>{"B.tif", "A.tif"}));

    CPageList list;
    m_Rows.TakeInto(list, m_Rows.PartName());
    ASSERT_EQ(list.GetCount(), 3u);
    CPageEntry* marker = list.GetHead();
    EXPECT_TRUE(marker->IsPartMarker());
    EXPECT_EQ(marker->GetPath(), "B");
    EXPECT_EQ(marker->GetPage(), 0);
    EXPECT_EQ(list.GetNext()->GetPath(), m_Folder.File("B.tif"));
    EXPECT_EQ(list.GetCurrent()->GetPath(), m_Folder.File("B.tif"));
    EXPECT_EQ(list.GetNext()->GetPath(), m_Folder.File("A.tif"));
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_TRUE(m_Rows.IsEmpty());
}

TEST_F(PageListRows, ButtonsFollowTheSelection)
{
    m_Rows.AddFile(Copy("three_pages.tif", "t.tif"), {});
    const struct {
        const char* name;
        std::vector<int> selected;
        bool remove, up, down;
    } rows[] = {
        {"nothing selected", {}, false, false, false},
        {"the first row", {0}, true, false, true},
        {"the last row", {2}, true, true, false},
        {"the middle row", {1}, true, true, true},
    };
    for (const auto& row : rows) {
        const PageRowButtons buttons = m_Rows.Buttons(row.selected);
        EXPECT_EQ(buttons.bRemove, row.remove) << row.name;
        EXPECT_EQ(buttons.bMoveUp, row.up) << row.name;
        EXPECT_EQ(buttons.bMoveDown, row.down) << row.name;
        EXPECT_TRUE(buttons.bSaveAs && buttons.bBegin) << row.name;
    }
    EXPECT_EQ(m_Rows.Remove({2, 1}), 0);
    EXPECT_EQ(m_Rows.Remove({0}), -1);
    EXPECT_FALSE(m_Rows.Buttons({}).bBegin);
}

TEST_F(PageListRows, SaveAsOverAnExistingFileGoesThroughAFreeTemporaryName)
{
    const std::string existing = Copy("melody.tif", "out.TIF");
    Copy("melody.tif", "OVT00001.TIF");
    EXPECT_EQ(FreeTemporaryPageFile(m_Folder.File("")), m_Folder.File("OVT00002.TIF"));

    m_Rows.AddFile(Copy("three_pages.tif", "t.tif"), {});
    m_Rows.AddFile(Copy("melody.tif", "m.tif"), {});
    EXPECT_EQ(m_Rows.SaveAs(m_Folder.File("out.tif"), kSaveGroup4), existing);
    int pages = 0;
    ASSERT_EQ(ImgGetPageCount(existing.c_str(), &pages), kImgOk);
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(Texts(m_Rows), (std::vector<std::string>{"out.TIF p  1", "out.TIF p  2",
                                                       "out.TIF p  3", "out.TIF p  4"}));
    EXPECT_FALSE(fs::exists(m_Folder.File("OVT00002.TIF")));
    EXPECT_TRUE(fs::exists(m_Folder.File("OVT00001.TIF")));
}

TEST_F(PageListRows, APageThatFailsKeepsTheListAndTheOldFile)
{
    const std::string existing = Copy("melody.tif", "out.TIF");
    const std::vector<std::uint8_t> before = ReadBytes(existing);
    m_Rows.AddFile(Copy("melody.tif", "a.tif"), {});
    const std::string vanishing = Copy("melody.tif", "b.tif");
    m_Rows.AddFile(vanishing, {});
    fs::remove(vanishing);

    EXPECT_EQ(m_Rows.SaveAs(m_Folder.File("out.tif"), kSaveUncompressed), "");
    EXPECT_EQ(ReadBytes(existing), before);
    EXPECT_EQ(Texts(m_Rows), (std::vector<std::string>{"a.tif", "b.tif"}));
    EXPECT_FALSE(fs::exists(m_Folder.File("OVT00001.TIF")));
    ASSERT_FALSE(m_Box.Calls().empty());
    EXPECT_EQ(m_Box.Calls().back().textId, IDS_PAGES_NOT_SAVED);
}

TEST(PageList, AnEmptyListWalksToNothing)
{
    CPageList list;
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.m_dMaxPageWidth, 0.0);
}

TEST(PageList, AnEntryLoadsItsPageOnDemand)
{
    CPageEntry entry{PagePath("three_pages.tif"), 2};
    EXPECT_FALSE(entry.IsPartMarker());
    EXPECT_NE(entry.GetImage().GetBits(), nullptr);
    entry.FreeImage();
    EXPECT_NE(entry.GetImage().GetBits(), nullptr);
}

// Rows of a page that the page image shows black: each row of the grey
// gradient page is one level, from 255 at the top down to 0.
double BlackRows(const CImage& image)
{
    const ImageRecord* page = image.GetPage();
    // The entry's image holds its page with 0 bits black.
    const long long pixels = static_cast<long long>(ImageGetWidth(page)) * ImageGetHeight(page);
    return static_cast<double>(pixels - BlackPixels(page)) / ImageGetWidth(page);
}

int AutomaticLevelOf(const char* page)
{
    const ImageRecordPtr grey = FirstTiffPage(page);
    return ImageAutoThreshold(grey.get());
}

// An entry asks about its own grey page once, whatever reads it again
// (the recognition reads each page twice, a Save As once more), and reads it
// at the level answered; cancelling keeps the level proposed. The file's
// other grey page, read with it, asks nothing.
TEST(PageList, AnEntrysGreyPageIsAskedAboutOnceAndReadAtTheLevelAnswered)
{
    const int automatic = AutomaticLevelOf("grey_gradient.tif");
    ASSERT_GT(automatic, 70);
    ASSERT_LT(automatic, 190);
    ASSERT_NE(AutomaticLevelOf("grey_halves.tif"), automatic) << "page 1 would pass for page 2";
    const struct {
        const char* name;
        std::optional<int> answer; // none: the dialog cancelled
        int level;
    } rows[] = {
        {"a dark level", 60, 60},
        {"a light level", 200, 200},
        {"cancelled", std::nullopt, automatic},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> asked;
        CPageEntry entry{PagePath("grey_gradient_pages.tif"), 2};
        entry.SetThresholdQuestion([&](int proposed) {
            asked.push_back(proposed);
            return row.answer.value_or(proposed);
        });
        ASSERT_NE(entry.GetImage().GetBits(), nullptr);
        const double firstRead = BlackRows(entry.GetImage());
        EXPECT_NEAR(firstRead, row.level, 2.0);
        entry.FreeImage();
        ASSERT_NE(entry.GetImage().GetBits(), nullptr);
        EXPECT_EQ(BlackRows(entry.GetImage()), firstRead) << "read again at the same level";
        EXPECT_EQ(asked, std::vector<int>{automatic});
        EXPECT_EQ(entry.GetThreshold(), row.level);
    }

    CPageEntry unasked{PagePath("grey_gradient_pages.tif"), 2};
    ASSERT_NE(unasked.GetImage().GetBits(), nullptr);
    EXPECT_NEAR(BlackRows(unasked.GetImage()), automatic, 2.0) << "no question: the loader's level";

    int binaryAsked = 0;
    CPageEntry binary{PagePath("three_pages.tif"), 2};
    binary.SetThresholdQuestion([&](int proposed) { return ++binaryAsked, proposed; });
    ASSERT_NE(binary.GetImage().GetBits(), nullptr);
    EXPECT_EQ(binaryAsked, 0) << "a black-and-white page asks nothing";
    EXPECT_EQ(binary.GetThreshold(), std::nullopt);
}

// The rows give each page entry the dialog's question: Save As writes each
// grey page at the level answered for it, asking once per page with that
// page's proposal.
TEST_F(PageListRows, SaveAsWritesEachGreyPageAtTheLevelAnsweredForIt)
{
    const std::vector<int> answers{200, 60};
    std::vector<int> proposals;
    m_Rows.SetThresholdQuestion([&](int proposed) {
        proposals.push_back(proposed);
        return answers.at(proposals.size() - 1);
    });
    ASSERT_EQ(m_Rows.AddFile(Copy("grey_gradient_pages.tif", "g.tif"), {}), 2);
    const std::string saved = m_Rows.SaveAs(m_Folder.File("bw.tif"), kSaveGroup4);
    ASSERT_EQ(saved, m_Folder.File("bw.TIF"));
    EXPECT_EQ(proposals, (std::vector<int>{AutomaticLevelOf("grey_halves.tif"),
                                           AutomaticLevelOf("grey_gradient.tif")}));
    // Page 1 turns its lower half (level 100) black at 200; page 2 its
    // rows below 60.
    const double blackRows[] = {128, 60};
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        CPageEntry written{saved, page};
        ASSERT_NE(written.GetImage().GetBits(), nullptr);
        EXPECT_NEAR(BlackRows(written.GetImage()), blackRows[page - 1], 2.0);
    }
    EXPECT_EQ(proposals.size(), 2u) << "the black-and-white pages written ask nothing";
}

} // namespace
