// Associate Image Files: the labels of score pages and image pages, the
// pages of loaded files (a PDF converted first, or nothing when that
// fails), and image pages put onto score pages one by one.

#include "app/associate_images_dlg.h"

#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

const std::string kThreePages = ORVANTA_IMAGE_PAGES "/three_pages.tif";
const std::string kOnePage = ORVANTA_IMAGE_PAGES "/melody.tif";

// Both indices count from 0 while the labels count from 1: part 1, page 0 reads "part 2, page 1"
// when the score has two parts. With a single part the label leaves the part out.
PageImageItem scorePage(int part, int page)
{
    PageImageItem item;
    item.m_nScorePart = part;
    item.m_nPage = page;
    return item;
}

// The tag is the page's number within its file, counted from 1. The count decides the label's
// form: 0 gives an empty label, 1 gives the bare file name, and 3 with tag 2 gives "b.tif, p. 2".
PageImageItem imagePage(const std::string& name, int tag, int count)
{
    PageImageItem item;
    item.m_strName = name;
    item.m_nTag = tag;
    item.m_nFilePages = count;
    return item;
}

} // namespace

TEST(AssociateImages, Labels)
{
    EXPECT_EQ(ScorePageLabel(scorePage(0, 1), 1), "page 2");
    EXPECT_EQ(ScorePageLabel(scorePage(1, 0), 2), "part 2, page 1");
    EXPECT_EQ(ImagePageLabel(imagePage("/scans/a.tif", 1, 0)), "") << "no readable file";
    EXPECT_EQ(ImagePageLabel(imagePage("/scans/a.tif", 1, 1)), "a.tif");
    EXPECT_EQ(ImagePageLabel(imagePage("C:\\scans\\b.tif", 2, 3)), "b.tif, p. 2")
        << "the tag counts the file's pages from 1";
}

TEST(AssociateImages, ALoadedFileGivesOneRowAPage)
{
    CAssociateImagesDlg dialog({scorePage(0, 0), scorePage(0, 1)}, 1, false);
    std::vector<std::string> converted;
    // Stands in for the PDF converter: it records the path it was asked for and reports failure,
    // so the PDF adds no rows but the files after it still load.
    dialog.m_convertPdf = [&converted](const std::string& pdf, const std::string&) {
        converted.push_back(pdf);
        return false;
    };
    dialog.AddImageFiles({kThreePages, ORVANTA_IMAGE_PAGES "/two_pages.pdf", kOnePage});
    EXPECT_EQ(converted.size(), 1u) << "the PDF is converted first";
    QListWidget& images = dialog.ImageList();
    ASSERT_EQ(images.count(), 4) << "three pages, nothing of the PDF, one page";
    EXPECT_EQ(images.item(0)->text(), QStringLiteral("three_pages.tif, p. 1"));
    EXPECT_EQ(images.item(2)->text(), QStringLiteral("three_pages.tif, p. 3"));
    EXPECT_EQ(images.item(3)->text(), QStringLiteral("melody.tif"));
    EXPECT_EQ(images.currentRow(), 0) << "the first new row";
    EXPECT_EQ(dialog.PageList().topLevelItem(1)->text(0), QStringLiteral("page 2"));
}

TEST(AssociateImages, ImagePagesGoOntoScorePagesOneByOne)
{
    CAssociateImagesDlg dialog({scorePage(0, 0), scorePage(0, 1)}, 1, true);
    dialog.AddImageFiles({kOnePage, kThreePages});
    // The rows are melody.tif at 0 and pages 1 to 3 of three_pages.tif at 1 to 3, so row 2 is the
    // file's page 2.
    dialog.ImageList().setCurrentRow(2);
    ASSERT_TRUE(dialog.Associate());
    EXPECT_EQ(dialog.PageList().topLevelItem(0)->text(1), QStringLiteral("three_pages.tif, p. 2"));
    EXPECT_EQ(dialog.ImageList().count(), 3);
    EXPECT_EQ(dialog.ImageList().currentRow(), 2) << "the row now at the removed one's place";
    EXPECT_EQ(dialog.PageList().indexOfTopLevelItem(dialog.PageList().currentItem()), 1)
        << "on to the next score page";
    // Row 2 is now page 3 of the file, which goes onto the second and last score page. The
    // selection has nowhere further to go, so the two calls after this one replace the image on
    // that same page. A replaced image does not return to the list, which is why four calls empty
    // it.
    dialog.ImageList().setCurrentRow(2);
    ASSERT_TRUE(dialog.Associate());
    dialog.ImageList().setCurrentRow(1);
    ASSERT_TRUE(dialog.Associate()) << "a page takes another image";
    dialog.ImageList().setCurrentRow(0);
    ASSERT_TRUE(dialog.Associate());
    EXPECT_EQ(dialog.ImageList().count(), 0);
    EXPECT_EQ(dialog.ImageList().currentRow(), -1) << "the last row gone: nothing selected";
    // With no image row selected there is nothing to give, and the call reports that by returning
    // false.
    EXPECT_FALSE(dialog.Associate());

    const AssociateImagesChoice choice = dialog.GetChoice();
    EXPECT_EQ(choice.m_abChanged, (std::vector<bool>{true, true}));
    EXPECT_EQ(choice.m_aPages[0].m_strName, kThreePages);
    EXPECT_EQ(choice.m_aPages[0].m_nTag, 2) << "page 2 of the file";
    EXPECT_EQ(choice.m_aPages[1].m_strName, kOnePage) << "the last image given";
    EXPECT_EQ(choice.m_aPages[1].m_nFilePages, 1);
    // The preview flag comes back as the constructor's last argument set it.
    EXPECT_TRUE(choice.m_bPreview);
}
