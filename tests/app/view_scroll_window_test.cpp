// Scrolling the score view with the mouse wheel in the real program on a
// display of the test's own, at 200 %: each notch moves the window's pixels
// and paints only the strip that comes into view, which must show what a
// repaint of the whole view shows there; the treble clefs' tails reach into
// such strips from records whose boxes lie outside them (screenshots
// wheel_scrolled.png and wheel_repainted.png).

#include "dialogs/new_doc_dialog.h"
#include "platform/settings_store.h"
#include "program_window.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{

using ViewScrollWindow = ProgramTest;

// The settings the test starts the program with: no palettes over the
// view, and new views at 200 % (the zoom table's eleventh step), the second
// byte of the image view's block.
constexpr int kOpenPalettesAtStartupSetting = 269;
constexpr int kImageViewSetting = 15;
constexpr std::uint8_t kZoom200 = 10;
// Notches of the wheel, one at a time: each is a scroll of its own, its
// strip ending at another height of the staves.
constexpr int kNotches = 8;

} // namespace

TEST_F(ViewScrollWindow, AWheelScrollShowsWhatAWholeRepaintShows)
{
    // A new score with its opening clefs, as File > New makes it.
    const std::string path = PathOf("Scroll.vov");
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        record.m_bInsertClefs = true;
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    platform::SetSettingsFile(SettingsFile());
    platform::WriteSettingInt(kOpenPalettesAtStartupSetting, 0);
    const std::uint8_t imageView[] = {1, kZoom200};
    platform::WriteSettingBinary(kImageViewSetting, imageView, sizeof imageView);
    platform::FlushSettings();
    platform::SetSettingsFile({});

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Scroll.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));

    // The screen once it stays as it is: a screenshot during which the
    // program drew nothing. Each screenshot is kept apart from the file,
    // which the next one of the same name replaces.
    const auto settled = [&](const std::string& file) {
        for (;;) {
            const std::uint64_t seen = m_pDisplay->Drawings();
            std::string shot = Screenshot(file);
            if (m_pDisplay->Drawings() == seen)
                return CScreenImage(shot);
        }
    };
    settled("wheel_before.png");

    // The wheel over the middle of the view, a notch at a time.
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + main);
    const int width = ShellValue(geometry, "WIDTH");
    const int height = ShellValue(geometry, "HEIGHT");
    // A resize of the window to `rows`, and the screen once the program has
    // repainted the view it resized and drawn nothing more: a screenshot
    // taken before the repaint begins would show the view unpainted.
    const auto resized = [&](int rows, const std::string& file) {
        const std::uint64_t before = m_pDisplay->Drawings();
        Shell("xdotool windowsize --sync " + main + " " + std::to_string(width) + " " +
              std::to_string(rows));
        m_pDisplay->WaitForDrawing(before, std::chrono::steady_clock::now() + kScreenTimeout);
        return settled(file);
    };
    Shell("xdotool mousemove --sync " +
          std::to_string(ShellValue(geometry, "X") + width / 2) + " " +
          std::to_string(ShellValue(geometry, "Y") + height / 2));
    // What the screen shows with the mouse in place (the status bar may
    // follow it): each notch must change it.
    CScreenImage last = settled("wheel_scrolled.png");
    for (int notch = 0; notch < kNotches; ++notch) {
        SCOPED_TRACE("notch " + std::to_string(notch + 1));
        Shell("xdotool click 5");
        // The wheel's strip painted: the screen changed, then stays.
        ScreenshotShowing("wheel_scrolled.png", [&](const std::string& shot) {
            return CScreenImage(shot).Differing(last) > 0;
        });
        const CScreenImage scrolled = settled("wheel_scrolled.png");
        ASSERT_GT(scrolled.Differing(last), 0) << "the wheel did not scroll the view";

        // A resize repaints the whole view; back at its size, the view
        // stands where the wheel left it.
        resized(height - 1, "wheel_resized.png");
        const CScreenImage repainted = resized(height, "wheel_repainted.png");
        ASSERT_EQ(scrolled.Differing(repainted), 0)
            << "pixels differ between the scrolled view and its whole repaint "
               "(wheel_scrolled.png, wheel_repainted.png)";
        // The repainted screen is the scrolled one, so the next notch starts
        // from what was seen.
        last = scrolled;
    }
    Quit(*running);
}
