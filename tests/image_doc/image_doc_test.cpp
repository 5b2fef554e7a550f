// The image document's pages without windows: the page walk, one step of
// undo, turning, deskewing, thresholding, the floating selection, opening
// page files made by ImageMagick and the libtiff tools, and the save
// formats checked and written.

#include "image_doc/image_doc.h"
#include "image_doc/image_doc_file.h"
#include "image_doc/page_picture.h"
#include "images/image_files.h"
#include "images/image_rotate.h"
#include "images/pixel_ops.h"
#include "images/image_test_support.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

namespace
{

// A 1-bit page with a black cross through its centre and a black square
// in its top-left quarter.
ImageRecordPtr crossPage(int width = 120, int height = 90)
{
    // Set bits are ink. At 120 x 90 the bars of the cross cover x 58 to 62 and y 43 to 47, and the
    // square covers 11 to 29 both ways. The square breaks the symmetry, so a turn in the wrong
    // direction cannot pass for the right one.
    return MakeImage(width, height, kImageBinary, [=](int x, int y) {
        const bool cross = std::abs(x - width / 2) < 3 || std::abs(y - height / 2) < 3;
        const bool square = x > 10 && x < 30 && y > 10 && y < 30;
        return cross || square ? 1u : 0u;
    });
}

// A grey page of the same drawing, 40 for ink and 230 for paper.
ImageRecordPtr greyCrossPage(int width = 120, int height = 90)
{
    // Grey values run the other way from the 1-bit ones: ink is the low value. The two values lie
    // on either side of 128, so thresholding there gives back the drawing of crossPage.
    return MakeImage(width, height, kImageGrey, [=](int x, int y) {
        const bool cross = std::abs(x - width / 2) < 3 || std::abs(y - height / 2) < 3;
        const bool square = x > 10 && x < 30 && y > 10 && y < 30;
        return cross || square ? 40u : 230u;
    });
}

// The first page of a page file, as read.
ImageRecordPtr firstPage(const std::string& path)
{
    // A file that cannot be read shows as a null list, so the code itself is not looked at. The
    // list goes away at the return, hence the crop, whose oversized bounds are clamped to the
    // whole page.
    int code = 0;
    const ImageListPtr list = ImageLoadFile(path.c_str(), &code);
    return list != nullptr ? ImageCropClamped(ImageListGet(list.get(), 0), 0, 0, kImageMaxSide,
                                              kImageMaxSide)
                           : nullptr;
}

// A document holding copies of the pages.
void fill(CImageDoc& doc, std::initializer_list<const ImageRecord*> pages)
{
    // Setting the page at the index just past the last one appends it. A failed ASSERT leaves only
    // this helper, not the test that called it.
    for (const ImageRecord* page : pages)
        ASSERT_EQ(doc.SetPage(doc.GetPageCount(), page), 1);
}

} // namespace

TEST(ImageDoc, PagesWalkDeleteAndUndo)
{
    // Each act starts from a new document of three pages with page 0 current; the other fields are
    // the state expected after it.
    struct Row {
        const char* name;
        std::function<void(CImageDoc&)> act;
        int current;
        int count;
        bool undo;
        bool redo;
        bool modified;
    };
    const Row rows[] = {
        {"deleting the last of three makes page 0 current",
         [](CImageDoc& doc) {
             // The index 2 no longer exists after the deletion, and the walk goes to page 0 rather
             // than to the new last page.
             doc.SetCurrentPage(2);
             doc.DeletePage();
         },
         0, 2, false, false, true},
        {"deleting the middle one shows the next",
         [](CImageDoc& doc) {
             // The index stays 1 and now names what was the third page.
             doc.SetCurrentPage(1);
             doc.DeletePage();
         },
         1, 2, false, false, true},
        {"undo, then the next page: no redo",
         [](CImageDoc& doc) {
             // The assertion in the middle shows that a redo was there, so its absence at the end
             // comes from leaving the page. The document stays modified although the inversion was
             // undone.
             doc.InvertPage();
             doc.Undo();
             ASSERT_TRUE(doc.CanRedo());
             doc.NextPage();
         },
         1, 3, false, false, true},
        // Undo changes what a save would write: a close must ask.
        {"undo marks the document modified",
         [](CImageDoc& doc) {
             doc.InvertPage();
             // Clearing the flag puts the document in the state it has after a save, so only the
             // undo that follows can set it again.
             doc.SetModified(false);
             doc.Undo();
         },
         0, 3, false, true, true},
        {"redo marks the document modified",
         [](CImageDoc& doc) {
             doc.InvertPage();
             doc.Undo();
             // The flag is cleared after the undo, which sets it too; otherwise the row would pass
             // without the redo doing anything.
             doc.SetModified(false);
             doc.Redo();
         },
         0, 3, true, false, true},
        {"turning by 0 degrees stores no undo", [](CImageDoc& doc) { doc.RotatePage(0, true, true); },
         0, 3, false, false, false},
        {"the previous page of the first: none", [](CImageDoc& doc) { doc.PreviousPage(); }, 0,
         3, false, false, false},
    };
    const ImageRecordPtr page = crossPage();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CImageDoc doc;
        // The last two rows expect an unmodified document, so filling it through SetPage must not
        // count as a change.
        fill(doc, {page.get(), page.get(), page.get()});
        row.act(doc);
        EXPECT_EQ(doc.GetCurrentIndex(), row.current);
        EXPECT_EQ(doc.GetPageCount(), row.count);
        EXPECT_EQ(doc.CanUndo(), row.undo);
        EXPECT_EQ(doc.CanRedo(), row.redo);
        EXPECT_EQ(doc.IsModified(), row.modified);
    }
}

TEST(ImageDoc, AddPageRefusesThe33rd)
{
    CImageDoc doc;
    // AddPage takes the caller's pointer by reference and empties it on success, unlike SetPage,
    // which is given a plain pointer and leaves the caller's record in place.
    for (int i = 0; i < kImageDocMaxPages; ++i) {
        ImageRecordPtr page = crossPage(16, 16);
        ASSERT_EQ(doc.AddPage(page), 1);
        EXPECT_EQ(page, nullptr) << "taken without a copy";
    }
    // A full document refuses a page by either route. The pointer must survive the refused
    // AddPage, since the SetPage call below still uses it.
    ImageRecordPtr extra = crossPage(16, 16);
    EXPECT_EQ(doc.AddPage(extra), 0);
    EXPECT_NE(extra, nullptr) << "a refused page stays the caller's";
    EXPECT_EQ(doc.SetPage(kImageDocMaxPages, extra.get()), 0);
}

TEST(ImageDoc, AnglesComeIntoTheHalfOpenTurn)
{
    // The result lies above -180 and up to 180 inclusive, so -180 becomes 180. Whole turns are
    // added or taken away: 270 - 360 = -90, -357 + 360 = 3, 540 - 360 = 180.
    const struct {
        int in;
        int out;
    } rows[] = {{0, 0}, {90, 90}, {180, 180}, {-180, 180}, {270, -90}, {-357, 3},
                {357, -3}, {720, 0}, {-90, -90}, {540, 180}};
    for (const auto& row : rows)
        EXPECT_EQ(NormalizeDegrees(row.in), row.out) << row.in;
}

// Quarter turns and expanded turns turn 1-bit and grey pages the same way.
TEST(ImageDoc, TurnsMatchImageMagickAndBothKinds)
{
    TempFolder folder;
    const std::string source = folder.File("page.tif");
    const ImageRecordPtr binary = crossPage();
    // The image functions answer 0 for success, while the document's methods answer 1.
    ASSERT_EQ(ImageSaveTiff(source.c_str(), binary.get(), kFormatTiffNoneAlt), 0);
    // RotatePage turns counter-clockwise for positive degrees, so the sign is swapped for the
    // tool: 90 here is "-90" there. A half turn is the same both ways.
    const struct {
        int degrees;
        const char* magick; // ImageMagick turns clockwise for positive angles
    } rows[] = {{90, "-90"}, {-90, "90"}, {180, "180"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.degrees);
        const std::string expected = folder.File("turned.tif");
        ASSERT_EQ(RunTool("convert " + Quoted(source) + " -rotate " + row.magick +
                          " -compress none " + Quoted(expected))
                      .status,
                  0);
        CImageDoc doc;
        fill(doc, {binary.get()});
        // The second argument asks for an expanded page: a quarter turn of 120 x 90 gives 90 x
        // 120. Quarter and half turns need no interpolation, so every pixel has to agree with the
        // tool's file.
        ASSERT_EQ(doc.RotatePage(row.degrees, true, true), 1);
        const ImageRecordPtr magick = firstPage(expected);
        ASSERT_NE(magick, nullptr);
        EXPECT_EQ(DifferingPixels(doc.GetCurrentPage(), magick.get()), 0);
    }
    // A grey page turns as the 1-bit one does.
    for (int degrees : {90, 89, 91, -30}) {
        // 89 and 91 lie just beside the quarter turn, where a turn may be put together differently
        // from an exact 90.
        SCOPED_TRACE(degrees);
        CImageDoc one;
        CImageDoc grey;
        const ImageRecordPtr greyPage = greyCrossPage();
        fill(one, {binary.get()});
        fill(grey, {greyPage.get()});
        ASSERT_EQ(one.RotatePage(degrees, true, true), 1);
        ASSERT_EQ(grey.RotatePage(degrees, true, true), 1);
        // The grey result is brought to 1-bit at 128 so the two can be compared. Edge pixels may
        // fall differently at slanting angles, so a share above 0.97 is asked for instead of
        // equality.
        ImageRecordPtr thresholded = ImageNew();
        ASSERT_EQ(ImageThreshold(thresholded.get(), grey.GetCurrentPage(), 128), 0);
        EXPECT_GT(CoveredShare(one.GetCurrentPage(), thresholded.get(), 1), 0.97);
    }
}

// A clipped turn of a 1-bit page keeps its ink (no shear pushes it out)
// and its size; the corners it uncovers are white.
TEST(ImageDoc, AClippedTurnKeepsInkSizeAndWhiteCorners)
{
    for (int type : {kImageBinary, kImageGrey}) {
        for (int degrees : {3, 10, 25, -40}) {
            SCOPED_TRACE(std::to_string(type) + " by " + std::to_string(degrees));
            // The ink covers x 61 to 139 and y 51 to 109. Its corners lie about 49 pixels from the
            // centre, less than the 80 to the nearest edge, so a clipped turn by any angle has
            // room for all of it.
            const ImageRecordPtr page = MakeImage(200, 160, type, [type](int x, int y) {
                const bool ink = std::abs(x - 100) < 40 && std::abs(y - 80) < 30;
                return type == kImageBinary ? (ink ? 1u : 0u) : (ink ? 0u : 255u);
            });
            CImageDoc doc;
            fill(doc, {page.get()});
            // With false as the second argument the page keeps its 200 x 160 size and whatever
            // turns past the edges is cut off.
            ASSERT_EQ(doc.RotatePage(degrees, false, true), 1);
            const ImageRecord* turned = doc.GetCurrentPage();
            EXPECT_EQ(ImageGetWidth(turned), 200);
            EXPECT_EQ(ImageGetHeight(turned), 160);
            EXPECT_EQ(ImageGetType(turned), type);
            // The same turn expanded holds every pixel of the turned page:
            // the clipped one lost none of it.
            CImageDoc expanded;
            fill(expanded, {page.get()});
            ASSERT_EQ(expanded.RotatePage(degrees, true, true), 1);
            // Both results are brought to 1-bit records, so the counts and corner checks below
            // read 1 as ink for either kind of page.
            ImageRecordPtr binary = ImageNew();
            ImageRecordPtr whole = ImageNew();
            if (type == kImageGrey) {
                ASSERT_EQ(ImageThreshold(binary.get(), turned, 128), 0);
                ASSERT_EQ(ImageThreshold(whole.get(), expanded.GetCurrentPage(), 128), 0);
            } else {
                ASSERT_EQ(ImageCopy(binary.get(), turned), 0);
                ASSERT_EQ(ImageCopy(whole.get(), expanded.GetCurrentPage()), 0);
            }
            // Equal counts alone would also hold for two blank pages, hence the second check.
            EXPECT_EQ(BlackPixels(binary.get()), BlackPixels(whole.get()));
            EXPECT_GT(BlackPixels(binary.get()), 0);
            // The corners of a 200 x 160 page end at 199 and 159. A turn brings in area from
            // outside the page there, and 0 in the 1-bit copy means white.
            for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 159}, {199, 159}})
                EXPECT_EQ(Pixel(binary.get(), x, y), 0u) << x << "," << y;
        }
    }
}

// A drawn line that falls to the right by 3 degrees is made level: the page
// turns 3 degrees counter-clockwise, 1-bit and grey alike.
TEST(ImageDoc, ADeskewLineFallingThreeDegreesTurnsBothKindsBack)
{
    // The long run keeps the rounding of the fall small: 1000 * tan(3 degrees) = 52.4, stored as
    // 52, which is a slope of about 2.98 degrees. The document has to bring that to a whole 3 to
    // match RotatePage below.
    const int run = 1000;
    const int fall = static_cast<int>(std::lround(run * std::tan(3.0 * 3.14159265358979 / 180)));
    for (const ImageRecordPtr& page : {crossPage(), greyCrossPage()}) {
        CImageDoc deskewed;
        CImageDoc turned;
        fill(deskewed, {page.get()});
        fill(turned, {page.get()});
        // y grows downwards, so 20 + fall is a line falling to the right. Its end at x = 1010 lies
        // far outside the 120-pixel page, and the line is accepted all the same.
        EXPECT_EQ(deskewed.DeskewByLine(10, 20, 10 + run, 20 + fall), 1);
        EXPECT_TRUE(deskewed.CanUndo());
        // The deskewed page must equal a clipped turn, so deskewing keeps the page's size.
        ASSERT_EQ(turned.RotatePage(3, false, true), 1);
        EXPECT_EQ(DifferingPixels(deskewed.GetCurrentPage(), turned.GetCurrentPage()), 0);
    }
    CImageDoc level;
    const ImageRecordPtr page = crossPage();
    fill(level, {page.get()});
    // A level line and an upright one both ask for no turn: the answer is 0 and the document stays
    // unmodified.
    EXPECT_EQ(level.DeskewByLine(10, 20, 300, 20), 0);
    EXPECT_EQ(level.DeskewByLine(10, 20, 10, 300), 0);
    EXPECT_FALSE(level.IsModified());
}

TEST(ImageDoc, ThresholdingAGreyPageMakesItOneBit)
{
    CImageDoc doc;
    const ImageRecordPtr grey = greyCrossPage();
    const ImageRecordPtr binary = crossPage();
    fill(doc, {grey.get(), binary.get()});
    EXPECT_TRUE(doc.CanThreshold());
    // 40 falls below the level and becomes ink, 230 becomes paper, which gives crossPage pixel for
    // pixel.
    ASSERT_EQ(doc.ThresholdPage(128), 1);
    EXPECT_EQ(ImageGetType(doc.GetCurrentPage()), kImageBinary);
    EXPECT_EQ(DifferingPixels(doc.GetCurrentPage(), binary.get()), 0);
    EXPECT_TRUE(doc.CanUndo());
    doc.NextPage();
    EXPECT_FALSE(doc.CanThreshold()) << "a 1-bit page";
}

TEST(ImageDoc, ASelectionLiftedCroppedAndCopied)
{
    CImageDoc doc;
    const ImageRecordPtr page = crossPage();
    fill(doc, {page.get()});
    // The right and bottom edges are exclusive: 31 - 10 = 21 pixels each way, enough to hold the
    // whole square at 11 to 29.
    ASSERT_EQ(doc.LiftSelection(10, 10, 31, 31), 1);
    ASSERT_NE(doc.GetFloatingSelection(), nullptr);
    EXPECT_EQ(ImageGetWidth(doc.GetFloatingSelection()), 21);
    // Lifting already changes the page, so it stores an undo before the selection is placed
    // anywhere.
    EXPECT_TRUE(doc.CanUndo());
    // The rectangle given here is 5 wide, yet the copy is 21 wide: a floating selection goes
    // before the rectangle.
    const ImageRecordPtr copy = doc.CopySelection(0, 0, 5, 5);
    EXPECT_EQ(ImageGetWidth(copy.get()), 21) << "the floating selection is what is copied";
    // The rectangle is empty, so the crop can only take its size from the floating selection. That
    // selection is used up and becomes the page.
    ASSERT_EQ(doc.CropPage(0, 0, 0, 0, true), 1);
    EXPECT_EQ(ImageGetWidth(doc.GetCurrentPage()), 21);
    EXPECT_EQ(doc.GetFloatingSelection(), nullptr);
    // Without a floating selection: the rectangle, cut at the page's edges.
    const ImageRecordPtr edge = doc.CopySelection(15, 15, 60, 60);
    // The page is now 21 wide, so 15 to 60 is cut at 21 and leaves 6 columns.
    EXPECT_EQ(ImageGetWidth(edge.get()), 6);
    EXPECT_EQ(doc.CopySelection(5, 5, 5, 9), nullptr) << "an empty rectangle";
}

// A floating selection lands copied, or combined by "and" in transparent
// mode: its white lets the page through.
TEST(ImageDoc, PlacingASelectionOpaqueOrTransparent)
{
    // The left 20 columns are black. The white piece covers 5 to 14 both ways, so (7, 7) lies
    // under it and (2, 2) beside it.
    const ImageRecordPtr page = MakeImage(40, 20, kImageBinary, [](int x, int) { return x < 20 ? 1u : 0u; });
    const ImageRecordPtr white = MakeImage(10, 10, kImageBinary, [](int, int) { return 0u; });
    const ImageRecordPtr opaque = PlaceOnPage(page.get(), white.get(), 5, 5, false);
    const ImageRecordPtr transparent = PlaceOnPage(page.get(), white.get(), 5, 5, true);
    EXPECT_EQ(Pixel(opaque.get(), 7, 7), 0u) << "white copied over black";
    EXPECT_EQ(Pixel(transparent.get(), 7, 7), 1u) << "the page shows through white";
    EXPECT_EQ(Pixel(opaque.get(), 2, 2), 1u);
    EXPECT_EQ(ImageGetType(opaque.get()), kImageBinary);
    // Past the page's edge nothing is written.
    const ImageRecordPtr edge = PlaceOnPage(page.get(), white.get(), 35, 15, false);
    // Placed at (35, 15), the 10 x 10 piece would reach (45, 25) on a 40 x 20 page; the page does
    // not grow to hold it.
    EXPECT_EQ(ImageGetWidth(edge.get()), 40);
}

// A colour picture pasted on a grey page is grey; on a 1-bit page it is
// thresholded at mid-grey.
TEST(ImageDoc, APastedPictureTakesThePagesKind)
{
    QImage picture(8, 4, QImage::Format_RGB888);
    picture.fill(QColor(200, 40, 40)); // mean 93: below mid-grey
    // One light pixel gives the thresholded piece both outcomes: 250 becomes paper, while the rest
    // at 93 becomes ink.
    picture.setPixelColor(0, 0, QColor(250, 250, 250));
    const ImageRecordPtr grey = greyCrossPage();
    const ImageRecordPtr binary = crossPage();
    // The page decides only the kind of the piece: the same picture comes out grey for one page
    // and 1-bit for the other.
    const ImageRecordPtr onGrey = PieceForPage(picture, grey.get());
    const ImageRecordPtr onBinary = PieceForPage(picture, binary.get());
    EXPECT_EQ(ImageGetType(onGrey.get()), kImageGrey);
    EXPECT_EQ(ImageGetType(onBinary.get()), kImageBinary);
    EXPECT_EQ(Pixel(onBinary.get(), 3, 3), 1u);
    EXPECT_EQ(Pixel(onBinary.get(), 0, 0), 0u);
}

TEST(ImageDocFiles, ExtensionsAreTheFileNames)
{
    // Only a dot after the last separator counts, with either slash as a separator, so "scans.v2"
    // gives nothing. A name that starts with its only dot has no extension. The case of the
    // letters is kept in the extension but ignored when asking for a PDF.
    const struct {
        const char* path;
        const char* extension;
        bool pdf;
    } rows[] = {
        {"/scores/sonata.PDF", "PDF", true},
        {"C:\\scans.v2\\page", "", false},
        {"/scans.v2/page", "", false},
        {"scans\\page.one.pdf", "pdf", true},
        {"/home/me/.pdf", "", false},
        {"page.tif", "tif", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ImageFileExtension(row.path), row.extension) << row.path;
        EXPECT_EQ(IsPdfPath(row.path), row.pdf) << row.path;
    }
}

// Pages made by ImageMagick and the libtiff tools open as the editor holds
// them: 1-bit or 8-bit grey, at most 32 of a longer file.
TEST(ImageDocFiles, OpeningPageFiles)
{
    TempFolder folder;
    const std::string melody = PagePath("melody.tif");
    const std::string small = folder.File("small.tif");
    // +repage drops the offset and canvas size that -crop would otherwise leave in the file.
    ASSERT_EQ(RunTool("convert " + Quoted(melody) + " -crop 200x100+0+0 +repage -compress Group4 " +
                      Quoted(small))
                  .status,
              0);
    // tiffcp joins the pages of all its inputs into the file named last, so 40 mentions of one
    // small page make a file of 40 pages.
    std::string forty = "tiffcp";
    for (int i = 0; i < 40; ++i)
        forty += " " + Quoted(small);
    ASSERT_EQ(RunTool(forty + " " + Quoted(folder.File("forty.tif"))).status, 0);
    ASSERT_EQ(RunTool("convert " + Quoted(PagePath("melody_rgb.tif")) + " -type TrueColor BMP3:" +
                      Quoted(folder.File("rgb24.bmp")))
                  .status,
              0);
    // %z prints the depth. Checking it first makes sure that the row with this file does exercise
    // a 4-bit picture, which has to open as 8-bit grey.
    ASSERT_EQ(RunTool("identify -format %z " + Quoted(PagePath("melody_grey16.bmp"))).output, "4");
    // pages is what the document keeps and filePages what the file holds; they differ only for the
    // file over the limit, 32 against 40.
    const struct {
        std::string path;
        int pages;
        int filePages;
        int type;
    } rows[] = {
        {folder.File("forty.tif"), 32, 40, kImageBinary},
        {folder.File("rgb24.bmp"), 1, 1, kImageGrey},
        {PagePath("melody_grey16.bmp"), 1, 1, kImageGrey},
        {PagePath("melody_grey.tif"), 1, 1, kImageGrey},
        {melody, 1, 1, kImageBinary},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        CImageDoc doc;
        ImageOpenReport report;
        ASSERT_TRUE(OpenImagePages(doc, row.path, &report));
        EXPECT_EQ(doc.GetPageCount(), row.pages);
        EXPECT_EQ(report.nFilePages, row.filePages);
        for (int i = 0; i < doc.GetPageCount(); ++i)
            EXPECT_EQ(ImageGetType(doc.GetPage(i)), row.type) << "page " << i;
    }
}

TEST(ImageDocFiles, SaveFormatsAgainstThePages)
{
    const ImageRecordPtr grey = greyCrossPage();
    const ImageRecordPtr binary = crossPage();
    const struct {
        const char* name;
        std::vector<const ImageRecord*> pages;
        int format;
        // The check also settles the document's format. An unknown one, 7 here, is replaced by
        // Group 4 when the pages are all 1-bit and by PackBits when a grey one is among them. A
        // known format that fails the check is left as it was.
        SaveFormatCheck check;
        int formatAfter;
    } rows[] = {
        {"two grey pages as G4", {grey.get(), grey.get()}, kFormatTiffGroup4,
         SaveFormatCheck::GreyAsGroup4, kFormatTiffGroup4},
        {"1-bit pages as G4", {binary.get(), binary.get()}, kFormatTiffGroup4,
         SaveFormatCheck::Passes, kFormatTiffGroup4},
        {"two pages as BMP", {binary.get(), binary.get()}, kFormatBmp,
         SaveFormatCheck::MultiPageBmp, kFormatBmp},
        {"one grey page as BMP", {grey.get()}, kFormatBmp, SaveFormatCheck::Passes, kFormatBmp},
        {"unknown, 1-bit pages", {binary.get(), binary.get()}, 7,
         SaveFormatCheck::UnknownFormat, kFormatTiffGroup4},
        {"unknown, a grey page among them", {binary.get(), grey.get()}, 7,
         SaveFormatCheck::UnknownFormat, kFormatTiffPackBits},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CImageDoc doc;
        for (const ImageRecord* page : row.pages)
            ASSERT_EQ(doc.SetPage(doc.GetPageCount(), page), 1);
        doc.SetFileFormat(row.format);
        // The check has to run before the format is read, as it may replace it.
        EXPECT_EQ(CheckSaveFormat(doc), row.check);
        EXPECT_EQ(doc.GetFileFormat(), row.formatAfter);
    }
    CImageDoc one;
    ASSERT_EQ(one.SetPage(0, grey.get()), 1);
    EXPECT_EQ(ProposedSaveFormat(one), kFormatTiffPackBits) << "an untitled page";
    // A second grey page changes the proposal from PackBits to Group 4, the same pair of pages and
    // format that the first row above reports as GreyAsGroup4.
    ASSERT_EQ(one.SetPage(1, grey.get()), 1);
    EXPECT_EQ(ProposedSaveFormat(one), kFormatTiffGroup4);
}

// Each filter's file as tiffinfo and ImageMagick read it.
TEST(ImageDocFiles, EachFormatWrittenReadsInOtherTools)
{
    TempFolder folder;
    const ImageRecordPtr binary = crossPage();
    const struct {
        int format;
        const char* name;
        const char* tiffinfo; // in tiffinfo's output; null for a BMP
        const char* identify;
    } rows[] = {
        {kFormatTiffNone, "none.tif", "Compression Scheme: None", "TIFF 120x90"},
        {kFormatTiffPackBits, "packbits.tif", "Compression Scheme: PackBits", "TIFF 120x90"},
        {kFormatTiffGroup4, "g4.tif", "Compression Scheme: CCITT Group 4", "TIFF 120x90"},
        {kFormatBmp, "page.bmp", nullptr, "BMP3 120x90"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CImageDoc doc;
        ASSERT_EQ(doc.SetPage(0, binary.get()), 1);
        doc.SetFileFormat(row.format);
        const std::string path = folder.File(row.name);
        // Success is 0 here, as with the image functions, not 1 as with SetPage.
        ASSERT_EQ(SaveImagePages(doc, path), 0);
        if (row.tiffinfo != nullptr) {
            EXPECT_NE(RunTool("tiffinfo " + Quoted(path)).output.find(row.tiffinfo),
                      std::string::npos);
        }
        // identify prints the format and the size side by side, so one search covers both; "BMP3"
        // also pins the kind of bitmap header.
        const ToolResult identify = RunTool("identify " + Quoted(path));
        EXPECT_EQ(identify.status, 0);
        EXPECT_NE(identify.output.find(row.identify), std::string::npos) << identify.output;
    }
}
