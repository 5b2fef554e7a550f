// The thumbnail control on the screen: where the picture stands, what a
// page of each kind shows, inversion at every repaint, and what shows for
// no page at all.

#include "handle_test_support.h"
#include "image_test_support.h"
#include "images/image_wrapper.h"
#include "images/thumbnail_ctrl.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace thumbnail_ctrl
{

// The grey of a pixel of what the control shows.
int greyAt(const QImage& shot, int x, int y)
{
    // qGray weighs red, green and blue into one value from 0 to 255, so 0 is black and 255 white
    // whatever pixel format the grab has.
    return qGray(shot.pixel(x, y));
}

QImage shotOf(CThumbnailCtrl& control)
{
    // grab() makes the widget paint itself into a pixmap, so no window need be on the screen, and
    // two calls are two separate repaints, which InvertedOncePerRepaint relies on.
    return control.grab().toImage();
}

// A page object holding `record`.
void hold(CImage& image, ImageRecordPtr record)
{
    ImageSlot slot;
    // The slot dies when hold returns, but the caller goes on using the image, so the tests rely
    // on Attach giving the image its own hold on the record.
    slot.m_pRecord = std::move(record);
    // ASSERT_EQ returns from the function it stands in, so hold must return void; a failure here
    // ends hold but not the lambda that called it.
    ASSERT_EQ(image.Attach(&slot), kImgOk);
}

TEST(ThumbnailCtrl, PagesOfEachKind)
{
    struct Row {
        const char* name;
        int controlWidth, controlHeight;
        // Fills the control; what it returned.
        std::function<bool(CThumbnailCtrl&)> show;
        // Expected twice: as the result of show, and from HasThumbnail() afterwards.
        bool built;
        int factor;
        // In the control's pixels. The picture is centred: 170 wide in 180 starts at x (180 - 170)
        // / 2 = 5. With no picture the empty rectangle stands at the centre, (10, 10) in a 20 x 20
        // control.
        QRect place;
        // Checks what the control shows.
        std::function<void(const QImage&, const char*)> check;
    };
    const auto handlePage = [](int width, int height, std::function<bool(int, int)> black) {
        // Captured by value, since show runs from the loop below, when handlePage has returned and
        // its parameters are gone.
        return [=](CThumbnailCtrl& control) {
            CImage image;
            // Image and handle both end with this lambda, before the control is grabbed, so what
            // it paints later must not depend on them.
            ImageHandle handle = MakeHandleImage(width, height, black);
            EXPECT_EQ(image.Attach(handle.get()), kImgOk);
            return control.SetImage(image, false);
        };
    };
    const Row rows[] = {
        {"a letter page at 300 dpi", 180, 220, handlePage(2550, 3300, [](int, int) { return false; }), true,
         15, QRect(5, 0, 170, 220),
         [](const QImage& shot, const char* name) {
             EXPECT_NE(shot.pixel(4, 100), shot.pixel(5, 100)) << name << ": the picture starts at x 5";
             EXPECT_EQ(greyAt(shot, 5, 0), 255) << name;
             EXPECT_EQ(greyAt(shot, 174, 219), 255) << name;
         }},
        {"one black pixel", 20, 20, handlePage(60, 60, [](int x, int y) { return x == 31 && y == 7; }), true,
         3, QRect(0, 0, 20, 20),
         [](const QImage& shot, const char* name) {
             // At factor 3 the pixel (31, 7) falls in block 31 / 3 = 10, 7 / 3 = 2; the blocks
             // beside, above and below it must stay white.
             EXPECT_EQ(greyAt(shot, 10, 2), 0) << name << ": its block is black";
             for (const QPoint at : {QPoint(9, 2), QPoint(11, 2), QPoint(10, 1), QPoint(10, 3), QPoint(0, 19)})
                 EXPECT_EQ(greyAt(shot, at.x(), at.y()), 255) << name;
         }},
        {"a blank page", 20, 20, handlePage(40, 40, [](int, int) { return false; }), true, 2,
         QRect(0, 0, 20, 20),
         [](const QImage& shot, const char* name) {
             for (int y = 0; y < 20; ++y)
                 for (int x = 0; x < 20; ++x)
                     ASSERT_EQ(greyAt(shot, x, y), 255) << name << " at " << x << "," << y;
         }},
        {"a grey page is stretched, not counted as black bits", 20, 20,
         [](CThumbnailCtrl& control) {
             CImage image;
             hold(image, MakeImage(40, 40, kImageGrey, [](int, int) { return 100u; }));
             return control.SetImage(image, false);
         },
         true, 2, QRect(0, 0, 20, 20),
         [](const QImage& shot, const char* name) {
             EXPECT_NEAR(greyAt(shot, 10, 10), 100, 2) << name;
         }},
        {"a bare record counts its set bits as black", 10, 10,
         [](CThumbnailCtrl& control) {
             const ImageRecordPtr page = MakeImage(10, 10, kImageBinary, [](int x, int) { return x < 5 ? 1u : 0u; });
             return control.ShowRecord(page.get());
         },
         true, 1, QRect(0, 0, 10, 10),
         [](const QImage& shot, const char* name) {
             EXPECT_EQ(greyAt(shot, 2, 5), 0) << name;
             EXPECT_EQ(greyAt(shot, 7, 5), 255) << name;
         }},
        {"a missing page", 20, 20,
         [](CThumbnailCtrl& control) { return control.LoadPage("/nonexistent/page.tif", 1); }, false, 1,
         QRect(10, 10, 0, 0), {}},
        {"a page past the file's last", 20, 20,
         [](CThumbnailCtrl& control) { return control.LoadPage(PagePath("melody.tif"), 2); }, false, 1,
         QRect(10, 10, 0, 0), {}},
        {"an empty client", 0, 0, handlePage(40, 40, [](int, int) { return true; }), false, 1, QRect(0, 0, 0, 0),
         {}},
        {"an image without a page", 20, 20,
         [](CThumbnailCtrl& control) { return control.SetImage(CImage(), true); }, false, 1,
         QRect(10, 10, 0, 0), {}},
    };
    for (const Row& row : rows) {
        CThumbnailCtrl control;
        // The size comes before show, because the reduction factor is chosen to fit the client: 40
        // pixels into 20 gives factor 2.
        control.resize(row.controlWidth, row.controlHeight);
        EXPECT_EQ(row.show(control), row.built) << row.name;
        EXPECT_EQ(control.HasThumbnail(), row.built) << row.name;
        EXPECT_EQ(control.Factor(), row.factor) << row.name;
        EXPECT_EQ(control.ThumbnailRect(), row.place) << row.name;
        // Rows without a picture leave check empty, and calling an empty std::function would
        // throw.
        if (row.check)
            row.check(shotOf(control), row.name);
        if (!row.built) {
            EXPECT_TRUE(control.ContentRect().IsEmpty()) << row.name << ": nothing to crop";
        }
    }
}

// The inversion is drawn over the fresh picture at every repaint, never
// over what the last one left.
TEST(ThumbnailCtrl, InvertedOncePerRepaint)
{
    CThumbnailCtrl control;
    control.resize(20, 20);
    // Black on the left half and white on the right, at factor 1, so that inversion swaps the two
    // sampled pixels.
    ImageHandle page = MakeHandleImage(20, 20, [](int x, int) { return x < 10; });
    ASSERT_TRUE(control.ShowImageHandle(&page, false));
    control.SetInverted(true);
    // Were the inversion applied to what the last repaint left, the second grab would turn (5, 5)
    // back to 0.
    for (int repaint = 0; repaint < 3; ++repaint) {
        const QImage shot = shotOf(control);
        EXPECT_EQ(greyAt(shot, 5, 5), 255) << repaint;
        EXPECT_EQ(greyAt(shot, 15, 5), 0) << repaint;
    }
    control.SetInverted(false);
    const QImage shot = shotOf(control);
    EXPECT_EQ(greyAt(shot, 5, 5), 0);
    EXPECT_EQ(greyAt(shot, 15, 5), 255);
}

// A null record leaves the thumbnail there is; a new page replaces it.
TEST(ThumbnailCtrl, ANullRecordKeepsTheThumbnail)
{
    CThumbnailCtrl control;
    control.resize(20, 20);
    const ImageRecordPtr page = MakeImage(20, 20, kImageBinary, [](int, int) { return 1u; });
    ASSERT_TRUE(control.ShowRecord(page.get()));
    // A false result does not mean an empty control: here the old thumbnail stays, while the
    // failed LoadPage below also returns false but clears it.
    EXPECT_FALSE(control.ShowRecord(nullptr));
    EXPECT_TRUE(control.HasThumbnail());
    EXPECT_EQ(greyAt(shotOf(control), 10, 10), 0);
    EXPECT_FALSE(control.LoadPage("", 1)) << "no path clears it";
    EXPECT_FALSE(control.HasThumbnail());
}

} // namespace thumbnail_ctrl
