// The image editor's document and view on Qt's offscreen platform: zoom by
// keypad and tool, selections dragged with either button, a line drawn, a
// picture pasted, the status texts, the document's commands through its
// scripted dialogs, and the dialogs' values.

#include "app/app_settings.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "image_doc/image_commands.h"
#include "image_doc/image_document.h"
#include "image_doc/image_print.h"
#include "image_doc/image_view.h"
#include "image_doc/qt_image_dialogs.h"
#include "images/image_test_support.h"
#include "images/image_wrapper.h"
#include "images/thumbnail_ctrl.h"
#include "images/pixel_ops.h"
#include "support/scripted_message_box.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Answers the editor's dialogs from a script.
class ScriptedImageDialogs : public IImageDialogs
{
public:
    bool ShowImageInfo(ImageInfoRequest& request) override
    {
        m_LastInfo = request;
        // The type is read while the page still exists. m_LastInfo keeps the pointer after the
        // call, so tests should read only its other values.
        m_nInfoPageType = ImageGetType(request.pPage); // the page goes with the call
        return true;
    }
    bool AskRotate(RotateChoice& choice) override
    {
        // Returning true is the same as OK, with whatever choice the test has put in m_Rotate.
        choice = m_Rotate;
        return true;
    }
    int RunThreshold(ThresholdState& state) override
    {
        ++m_nThresholdRuns;
        // When the script runs out the answer is Cancel, so a caller that reopens the dialog after
        // each preview cannot loop for ever.
        const int answer = m_Thresholds.empty() ? kDialogCancel : m_Thresholds.front();
        if (!m_Thresholds.empty())
            m_Thresholds.pop_front();
        // The level is set for every answer, Cancel included, so the caller has to go by the
        // answer and not by the level.
        state.nLevel = 128;
        return answer;
    }
    bool CorrectResolution(ResolutionRequest&) override { return false; }

    RotateChoice m_Rotate;
    std::deque<int> m_Thresholds;
    int m_nThresholdRuns = 0;
    ImageInfoRequest m_LastInfo;
    // -1 until the information dialog is asked for, so a command that never reaches it cannot look
    // like one that passed a page.
    int m_nInfoPageType = -1;
};

// A document of the pages with its view, at a zoom step.
struct Editor {
    // The default step 9 is 100 %, where viewport points and image pixels are the same while the
    // view is not scrolled. The drag tests rely on this.
    explicit Editor(std::initializer_list<const ImageRecord*> pages, int zoomStep = 9)
        : docTemplate(kDocKindImage, 0, nullptr, nullptr, 0), document(docTemplate, dialogs)
    {
        for (const ImageRecord* page : pages)
            document.GetModel().SetPage(document.GetModel().GetPageCount(), page);
        view = std::make_unique<CImageView>(document);
        // The size is fixed because tests send events at plain viewport coordinates, and the
        // points they use must lie inside it.
        view->resize(400, 300);
        view->show();
        view->SetZoomStep(zoomStep);
    }
    CImageDoc& doc() { return document.GetModel(); }
    // Mouse and key events go to the scroll area's viewport, not to the view around it.
    QWidget* viewport() { return view->ScrollArea()->viewport(); }

    // The order of these members matters. The document is built from the dialogs and the template,
    // and the view from the document; they are destroyed in reverse, so the view goes first.
    ScriptedImageDialogs dialogs;
    CDocTemplate docTemplate;
    CImageDocument document;
    std::unique_ptr<CImageView> view;
};

void mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
           QPoint at)
{
    // `button` is the one that changed and `held` the ones down after the event: a press names its
    // button in both, a move only in `held`, a release only in `button`. sendEvent returns after
    // the event is handled, so a test can check the result at once.
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A drag with one button from `from` to `to` through the middle.
void drag(QWidget* target, Qt::MouseButton button, QPoint from, QPoint to)
{
    mouse(target, QEvent::MouseButtonPress, button, button, from);
    // Two moves are sent, so the tracking is seen to follow a drag and not only its end point.
    // From (0, 0) to (60, 60) the first goes to (30, 30).
    mouse(target, QEvent::MouseMove, Qt::NoButton, button, (from + to) / 2);
    mouse(target, QEvent::MouseMove, Qt::NoButton, button, to);
    mouse(target, QEvent::MouseButtonRelease, button, Qt::NoButton, to);
}

void key(QWidget* target, int code, Qt::KeyboardModifiers modifiers)
{
    // The event carries no text, only the code and modifiers. Qt marks keypad keys by
    // KeypadModifier, which tells them from the same signs on the main keys.
    QKeyEvent event(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(target, &event);
}

ImageRecordPtr blackBlockPage()
{
    // A black block at 20..39 x 20..39 on a white 200 x 150 page.
    return MakeImage(200, 150, kImageBinary, [](int x, int y) {
        // 20 x 20 pixels, so a complete block counts 400 in blackIn.
        return x >= 20 && x < 40 && y >= 20 && y < 40 ? 1u : 0u;
    });
}

// right and bottom are exclusive, so 20, 20, 40, 40 covers exactly the block of blackBlockPage.
long long blackIn(const ImageRecord* page, int left, int top, int right, int bottom)
{
    long long count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += Pixel(page, x, y) != 0 ? 1 : 0;
    return count;
}

} // namespace

TEST(ImageView, ZoomByKeypadAndByTool)
{
    const ImageRecordPtr page = blackBlockPage();
    // Step 1 is the tool's lowest zoom. The keypad goes one further down, and the step is then set
    // back to try the same limit with the tool.
    Editor editor({page.get()}, 1); // 10 %
    key(editor.viewport(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(editor.view->ZoomPercent(), 8) << "the keypad reaches 8 %";

    editor.view->SetZoomStep(1);
    editor.doc().SetTool(kImageToolZoom);
    // With the Zoom tool the right button zooms out and the left one zooms in.
    mouse(editor.viewport(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
    EXPECT_EQ(editor.view->ZoomPercent(), 10) << "the Zoom tool stops at 10 %";
    // Step 10 is 200 %: the first click reaches 400 % and the second has nowhere to go.
    editor.view->SetZoomStep(10);
    mouse(editor.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
    EXPECT_EQ(editor.view->ZoomPercent(), 400);
    mouse(editor.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
    EXPECT_EQ(editor.view->ZoomPercent(), 400) << "no step past 400 %";
    // At the top the keypad and the tool share the limit; only at the bottom do they differ.
    key(editor.viewport(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(editor.view->ZoomPercent(), 400);
}

TEST(ImageView, PaneTextsShowPageSizeAndZoom)
{
    const ImageRecordPtr page = blackBlockPage();
    // Step 6 is 25 %. The panes are, in order, the page, the pointer's position, the page size and
    // the zoom.
    Editor editor({page.get(), page.get()}, 6);
    EXPECT_EQ(editor.view->PaneTexts()[0], QStringLiteral("Page 1 / 2"));
    EXPECT_EQ(editor.view->PaneTexts()[2], QString::fromUtf8("200\u00D7150"));
    EXPECT_EQ(editor.view->PaneTexts()[3], QStringLiteral("25%"));
    editor.doc().NextPage();
    EXPECT_EQ(editor.view->PaneTexts()[0], QStringLiteral("Page 2 / 2"));
    // A move with no button held is enough to update the position. At 25 % each viewport point
    // spans four image pixels, so (10, 20) reads as 40,80.
    mouse(editor.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {10, 20});
    EXPECT_EQ(editor.view->PaneTexts()[1], QStringLiteral("40,80")) << "image pixels at 25 %";
}

// A selection dragged with the left button moves (its source turns white);
// with the right button it is copied (the source stays).
TEST(ImageView, ALeftDragMovesARightDragCopies)
{
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        // Each round needs its own page and editor, since the left drag alters the page.
        const ImageRecordPtr page = blackBlockPage();
        Editor editor({page.get()});
        editor.doc().SetTool(kImageToolSelection);
        // Select around the block (the outline one pixel outside it).
        drag(editor.viewport(), Qt::LeftButton, {0, 0}, {60, 60});
        ASSERT_FALSE(editor.view->Tracker().Rect().IsEmpty());
        // Only the second drag changes its button; the selection itself is drawn with the left one
        // in both rounds.
        const Qt::MouseButton button = left ? Qt::LeftButton : Qt::RightButton;
        // The drag starts inside the selection, so it takes hold of it instead of drawing a new
        // one. It shifts by (100, 50): the block at 20, 20 lands at 120, 70.
        drag(editor.viewport(), button, {30, 30}, {130, 80});
        ASSERT_NE(editor.doc().GetFloatingSelection(), nullptr);
        // A left click outside drops it.
        mouse(editor.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
              {190, 140});
        // The selection now covers about 100 to 160 by 50 to 110, so (190, 140) is outside it and
        // still on the 200 x 150 page.
        mouse(editor.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
              {190, 140});
        EXPECT_EQ(editor.doc().GetFloatingSelection(), nullptr);
        // The page is read only after the drop, because until then the block is held in the
        // floating selection.
        const ImageRecord* result = editor.doc().GetCurrentPage();
        // The source area tells a move from a copy: nothing is left of the 400 pixels after a
        // move, all of them after a copy.
        EXPECT_EQ(blackIn(result, 20, 20, 40, 40), left ? 0 : 400);
        EXPECT_EQ(blackIn(result, 120, 70, 140, 90), 400) << "the block at its new place";
        EXPECT_TRUE(editor.doc().IsModified());
    }
}

TEST(ImageView, ALineDragLandsAtImagePixels)
{
    const ImageRecordPtr page = MakeImage(400, 300, kImageBinary, [](int, int) { return 0u; });
    Editor editor({page.get()}, 10); // 200 %
    editor.doc().SetTool(kImageToolLine);
    editor.doc().SetPenWidth(1);
    // Halved at 200 %, the drag runs from (10, 20) to (110, 20). Both ends are drawn, which makes
    // 110 - 10 + 1 = 101 pixels.
    drag(editor.viewport(), Qt::LeftButton, {20, 40}, {220, 40});
    const ImageRecord* drawn = editor.doc().GetCurrentPage();
    EXPECT_EQ(blackIn(drawn, 10, 20, 111, 21), 101) << "from (10, 20) to (110, 20)";
    // The same count over the whole page shows that no pixel was drawn off the line, including by
    // the moves on the way.
    EXPECT_EQ(blackIn(drawn, 0, 0, 400, 300), 101);
    EXPECT_TRUE(editor.doc().CanUndo());
}

TEST(ImageView, AColourPicturePastedOnAGreyPageIsGrey)
{
    const ImageRecordPtr page = MakeImage(100, 80, kImageGrey, [](int, int) { return 255u; });
    Editor editor({page.get()});
    QImage picture(10, 6, QImage::Format_RGB888);
    picture.fill(QColor(255, 0, 0));
    QApplication::clipboard()->setImage(picture);
    // Commands are offered to the view and then to the document, as the list gives them.
    ASSERT_TRUE(RouteCommand(kCmdEditPaste, {editor.view.get(), &editor.document}));
    const ImageRecord* floating = editor.doc().GetFloatingSelection();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(ImageGetType(floating), kImageGrey);
    EXPECT_EQ(Pixel(floating, 2, 2), 85u) << "(255 + 0 + 0) / 3";
    // Pasting makes the Selection tool current, so that the floating piece can be dragged at once.
    EXPECT_EQ(editor.doc().GetTool(), kImageToolSelection);
}

TEST(ImageDocument, RotateAnyAndConvertToBlackAndWhite)
{
    const ImageRecordPtr binary = blackBlockPage();
    Editor editor({binary.get()});
    // The choice is the angle and whether the page expands. OK with 0 degrees must leave the undo
    // empty, as a cancelled dialog would.
    editor.dialogs.m_Rotate = {0.0, 1};
    ASSERT_TRUE(RouteCommand(kCmdRotateAny, {&editor.document}));
    EXPECT_FALSE(editor.doc().CanUndo()) << "0 degrees turns nothing";
    // The fraction is cut off, not rounded. At 90 the 200 x 150 page becomes exactly 150 wide; at
    // 91 the expanded page would be wider.
    editor.dialogs.m_Rotate = {90.7, 1};
    ASSERT_TRUE(RouteCommand(kCmdRotateAny, {&editor.document}));
    EXPECT_EQ(ImageGetWidth(editor.doc().GetCurrentPage()), 150) << "90 degrees, expanded";
    // The page is already 1-bit, so the command is greyed out.
    EXPECT_FALSE(UpdateCommand(kCmdConvertToBinary, {&editor.document}).IsEnabled());

    const ImageRecordPtr grey = MakeImage(50, 40, kImageGrey, [](int x, int) { return x < 25 ? 30u : 240u; });
    Editor greyEditor({grey.get()});
    EXPECT_TRUE(UpdateCommand(kCmdConvertToBinary, {&greyEditor.document}).IsEnabled());
    // Preview twice, then Cancel: the page is as it was.
    greyEditor.dialogs.m_Thresholds = {kThresholdPreview, kThresholdPreview, kDialogCancel};
    RouteCommand(kCmdConvertToBinary, {&greyEditor.document});
    // Each preview brings the dialog up again, so two previews and the Cancel make three runs. The
    // previews must leave no trace: every pixel is compared with the original page.
    EXPECT_EQ(greyEditor.dialogs.m_nThresholdRuns, 3);
    EXPECT_EQ(DifferingPixels(greyEditor.doc().GetCurrentPage(), grey.get()), 0);
    // The same document goes on after the Cancel. The scripted level is 128, so the 30 at x = 2
    // becomes ink.
    greyEditor.dialogs.m_Thresholds = {kThresholdPreview, kDialogOk};
    RouteCommand(kCmdConvertToBinary, {&greyEditor.document});
    EXPECT_EQ(ImageGetType(greyEditor.doc().GetCurrentPage()), kImageBinary);
    EXPECT_EQ(Pixel(greyEditor.doc().GetCurrentPage(), 2, 2), 1u);
}

// A file of 40 pages opens with its first 32, says so, and is never saved
// over: Save goes to Save As (no file chosen here), the file unchanged.
TEST(ImageDocument, AFileCutAt32PagesIsNotSavedOver)
{
    TempFolder folder;
    const std::string small = folder.File("small.tif");
    ASSERT_EQ(RunTool("convert " + Quoted(PagePath("melody.tif")) +
                      " -crop 200x100+0+0 +repage -compress Group4 " + Quoted(small))
                  .status,
              0);
    std::string command = "tiffcp";
    for (int i = 0; i < 40; ++i)
        command += " " + Quoted(small);
    const std::string forty = folder.File("forty.tif");
    ASSERT_EQ(RunTool(command + " " + Quoted(forty)).status, 0);
    // Taken before the file is opened, so any later write that alters its length shows.
    const auto size = std::filesystem::file_size(forty);

    // Created before the file is opened, since opening is what raises the message that it records.
    ScriptedMessageBox box;
    Editor editor({}, 9);
    ASSERT_TRUE(editor.document.OnOpenDocument(forty));
    // The document is given its path here, so Save does have a file it could write to and has to
    // hold back for the page limit.
    editor.document.SetPathName(forty);
    EXPECT_EQ(editor.doc().GetPageCount(), kImageDocMaxPages);
    ASSERT_EQ(box.Calls().size(), 1u);
    // The message gets the file name without its folder, the pages in the file and the pages kept.
    EXPECT_EQ(box.Calls()[0].args, (std::vector<std::string>{"forty.tif", "40", "32"}));
    // An edit gives Save something to write. The flag must still be set at the end, because
    // nothing was saved.
    editor.doc().InvertPage();
    EXPECT_TRUE(RouteCommand(kCmdFileSave, {&editor.document}));
    EXPECT_EQ(std::filesystem::file_size(forty), size) << "the 40-page file was written over";
    EXPECT_TRUE(editor.document.IsModified());
}

TEST(ImageDocument, ImageInformationDescribesTheCurrentPage)
{
    const ImageRecordPtr grey = MakeImage(50, 40, kImageGrey, [](int, int) { return 100u; });
    Editor editor({grey.get(), grey.get(), grey.get()});
    editor.document.SetPathName("/scans/sonata.page1.tif");
    // Two steps reach index 2, which the dialog is given as page 3: the request counts from 1.
    editor.doc().NextPage();
    editor.doc().NextPage();
    ASSERT_TRUE(RouteCommand(kCmdImageInfo, {&editor.document}));
    const ImageInfoRequest& info = editor.dialogs.m_LastInfo;
    EXPECT_EQ(info.parts.strTitle, "sonata.page1");
    EXPECT_EQ(info.parts.strType, "TIF");
    EXPECT_EQ(info.parts.strFolder, "/scans");
    EXPECT_EQ(info.nPage, 3);
    // The dialog gets a 1-bit page for its thumbnail, so the real depth of 8 has to travel
    // separately.
    EXPECT_EQ(info.nBitsOverride, 8);
    EXPECT_EQ(editor.dialogs.m_nInfoPageType, kImageBinary) << "the thumbnail's page is thresholded";
}

TEST(ImageDialogs, FileNamesSplitAtEitherSeparator)
{
    // The last separator ends the folder and the last dot after it starts the type, which is put
    // in capitals. A backslash at the very start does not split, so it stays in the title, and a
    // leading dot belongs to the title too.
    const struct {
        const char* path;
        const char* folder;
        const char* title;
        const char* type;
    } rows[] = {
        {"C:\\scans\\sonata.page1.tif", "C:\\scans", "sonata.page1", "TIF"},
        {"/home/me/scans/sonata.page1.tif", "/home/me/scans", "sonata.page1", "TIF"},
        {"sonata.tif", "", "sonata", "TIF"},
        {"\\sonata.bmp", "", "\\sonata", "BMP"},
        {"/scans/.hidden", "/scans", ".hidden", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const ImageFileParts parts = SplitImageFileName(row.path);
        EXPECT_EQ(parts.strFolder, row.folder);
        EXPECT_EQ(parts.strTitle, row.title);
        EXPECT_EQ(parts.strType, row.type);
    }
}

// An A4 page at 300 dpi (300 / 0.0254 pixels per metre, truncated).
TEST(ImageDialogs, AnA4PageInEachUnit)
{
    BitmapInfoHeader header{};
    header.biWidth = 2480;
    header.biHeight = 3508;
    header.biBitCount = 1;
    // 300 / 0.0254 = 11811.02, stored as 11811. Turned back it is 299.9994 dpi, so the dialog has
    // to round to show 300; cutting off the fraction would show 299.
    header.biXPelsPerMeter = header.biYPelsPerMeter = static_cast<int>(300 / 0.0254);
    const struct {
        int unit;
        const char* width;
        const char* height;
        const char* resolution;
        const char* sizeUnit;
        const char* resUnit;
    } rows[] = {
        {kUnitPixel, "2480", "3508", "300", "pixels", "dpi"},
        {kUnitInch, "8.3", "11.7", "300", "inches", "dpi"},
        {kUnitMetric, "210", "297", "12", "mm", "dpmm"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unit);
        // Worked for each unit: 2480 / 300 = 8.27 gives 8.3 inches, and 2480 / 11811 of a metre is
        // 209.97 mm, shown as 210. The metric resolution of 11.8 dots per millimetre is shown as
        // 12.
        const ImageInfoValues values = ComputeImageInfo(header, 0, row.unit);
        EXPECT_EQ(values.strWidth, row.width);
        EXPECT_EQ(values.strHeight, row.height);
        EXPECT_EQ(values.strXRes, row.resolution);
        EXPECT_EQ(values.strYRes, row.resolution);
        EXPECT_EQ(values.strSizeUnit, row.sizeUnit);
        EXPECT_EQ(values.strResUnit, row.resUnit);
        EXPECT_EQ(values.strBits, "1");
    }
    ImageInfoRequest request;
    request.header = header;
    request.nUnit = kUnitInch;
    // The dialog has its texts as soon as it is built, without being shown, and they must agree
    // with the computed values.
    CImageInfoDlg dialog(request, nullptr);
    EXPECT_EQ(dialog.ValueText(kInfoWidth), QStringLiteral("8.3"));
}

TEST(ImageDialogs, RotateOpensAtFortyFiveExpanded)
{
    // A choice left at its defaults is what the dialog opens with, so this covers the defaults as
    // well as their display.
    RotateChoice choice;
    CRotateDlg dialog(choice, nullptr);
    EXPECT_DOUBLE_EQ(dialog.Angle()->value(), 45.0);
    EXPECT_TRUE(dialog.Expand()->isChecked());
}

// After Preview the dialog comes back where it was moved, at the level
// chosen.
TEST(ImageDialogs, ThresholdingReopensWhereItWasMoved)
{
    ThresholdState state;
    state.nLevel = 100;
    {
        // The first dialog is destroyed at the end of this block, so the level and the place can
        // reach the second one only through state.
        CThresholdDlg first(state, nullptr);
        first.show();
        first.move(123, 87);
        first.Slider()->setValue(77);
        first.Preview();
        EXPECT_EQ(first.result(), kThresholdPreview);
    }
    EXPECT_EQ(state.nLevel, 77);
    CThresholdDlg again(state, nullptr);
    again.show();
    // The first two values of anRect are the left and top that the first dialog recorded.
    EXPECT_EQ(again.geometry().topLeft(), QPoint(state.anRect[0], state.anRect[1]));
    EXPECT_EQ(again.Slider()->value(), 77);
}

// The grey-page question: the level chosen with OK, the level asked with
// anything else.
TEST(ImageDialogs, AskThresholdLevelAnswersTheLevelChosenWithOk)
{
    struct Row {
        const char* name;
        // Each answer acts on the open dialog. Moving the slider counts only when OK follows:
        // Preview at 90 still gives back the 128 asked with.
        std::function<void(CThresholdDlg&)> answer;
        int level;
    };
    const Row rows[] = {
        {"Cancel", [](CThresholdDlg& dialog) { dialog.reject(); }, 128},
        {"Preview", [](CThresholdDlg& dialog) { dialog.Preview(); }, 128},
        {"OK untouched", [](CThresholdDlg& dialog) { dialog.accept(); }, 128},
        {"OK at 90",
         [](CThresholdDlg& dialog) {
             dialog.Slider()->setValue(90);
             dialog.accept();
         },
         90},
        {"Preview at 90",
         [](CThresholdDlg& dialog) {
             dialog.Slider()->setValue(90);
             dialog.Preview();
         },
         128},
    };
    for (const Row& row : rows) {
        bool asked = false;
        // AskThresholdLevel does not return until its dialog is closed, so the answer is queued
        // first and runs inside the dialog's own event loop. The locals taken by reference are
        // still alive then.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CThresholdDlg*>(QApplication::activeModalWidget());
            // On failure this leaves only the lambda, not the test, and asked stays false.
            ASSERT_NE(dialog, nullptr) << row.name;
            asked = true;
            EXPECT_EQ(dialog->Slider()->value(), 128) << row.name;
            // The question can be asked without a window of the editor behind it.
            EXPECT_EQ(dialog->parentWidget(), nullptr) << row.name;
            row.answer(*dialog);
        });
        EXPECT_EQ(AskThresholdLevel(128), row.level) << row.name;
        EXPECT_TRUE(asked) << row.name;
    }
}

// Image Info shows the page in its thumbnail: a page object's (white set
// bits) and a bare record (black set bits) alike.
TEST(ImageDialogs, ImageInfoShowsThePageInItsThumbnail)
{
    const ImageRecordPtr bare = MakeImage(320, 320, kImageBinary, [](int x, int) { return x < 160 ? 1u : 0u; });
    ImageInfoRequest fromRecord;
    fromRecord.pPage = bare.get();
    fromRecord.header = *ImageGetBitmapInfo(bare.get());
    const CImageInfoDlg recordInfo(fromRecord, nullptr);

    CImage image;
    ImageSlot slot;
    // A record of its own is cropped for the page object, because it is inverted next and bare
    // must keep its black set bits. After the inversion both dialogs should show the same picture,
    // black on the left.
    slot.m_pRecord = ImageCropClamped(bare.get(), 0, 0, 320, 320);
    ImageInvert(slot.m_pRecord.get());
    ASSERT_EQ(image.Attach(&slot), kImgOk);
    ImageInfoRequest fromImage;
    fromImage.pImage = &image;
    fromImage.header = fromRecord.header;
    const CImageInfoDlg imageInfo(fromImage, nullptr);

    for (const CImageInfoDlg* dialog : {&recordInfo, &imageInfo}) {
        CThumbnailCtrl* thumbnail = dialog->Thumbnail();
        ASSERT_TRUE(thumbnail->HasThumbnail());
        const QRect place = thumbnail->ThumbnailRect();
        // grab draws the widget into a picture without the dialog being shown.
        const QImage shot = thumbnail->grab().toImage();
        // Both samples lie 10 pixels in from the sides at mid-height, well clear of the frame and
        // of the change from black to white in the middle.
        EXPECT_EQ(qGray(shot.pixel(place.left() + 10, place.center().y())), 0);
        EXPECT_EQ(qGray(shot.pixel(place.right() - 10, place.center().y())), 255);
    }
    // With neither a page nor an image given, the dialog still has to open, with an empty
    // thumbnail.
    ImageInfoRequest none;
    const CImageInfoDlg empty(none, nullptr);
    EXPECT_FALSE(empty.Thumbnail()->HasThumbnail());
}

TEST(ImageDialogs, TheResolutionFollowsTheHorizontalValue)
{
    ResolutionRequest request{"page.tif", 2, 72, 72};
    CResolutionDlg dialog(request, nullptr);
    dialog.Horizontal()->clear();
    // Real key presses are sent, as a user would type them, and the vertical field has to follow
    // them.
    QTest::keyClicks(dialog.Horizontal(), QStringLiteral("300"));
    EXPECT_EQ(dialog.Vertical()->text(), QStringLiteral("300"));
    // The vertical value can still be changed by itself afterwards: 600 stays beside the
    // horizontal 300.
    dialog.Vertical()->setText(QStringLiteral("600"));
    dialog.accept();
    // The dialog writes into the request it was given when it is accepted.
    EXPECT_EQ(request.nXDpi, 300);
    EXPECT_EQ(request.nYDpi, 600);
}

TEST(ImagePdf, ThreePagesInPdfInfo)
{
    TempFolder folder;
    const ImageRecordPtr page = MakeImage(2480, 3508, kImageBinary, [](int x, int) { return x < 10 ? 1u : 0u; });
    // The resolution is set before the page goes into the document, since the size on paper
    // depends on it: 2480 / 300 * 72 = 595.2 and 3508 / 300 * 72 = 841.9 points, the 595 x 842
    // looked for below.
    ImageSetXDpi(page.get(), 300);
    ImageSetYDpi(page.get(), 300);
    CImageDoc doc;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(doc.SetPage(i, page.get()), 1);
    const std::string path = folder.File("pages.pdf");
    std::string error;
    ASSERT_TRUE(WriteImagePdf(doc, path, &error)) << error;
    const ToolResult info = RunTool("pdfinfo " + Quoted(path));
    // The spaces are part of the search: pdfinfo lines its values up in a column.
    EXPECT_NE(info.output.find("Pages:           3"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info.output;
    // The folder is new for this test, so the PDF must be the only name in it.
    EXPECT_EQ(folder.Names().size(), 1u) << "no temporary file left beside it";
}
