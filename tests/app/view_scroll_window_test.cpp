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

// ImageMagick's signature of a screenshot: equal for equal pixels.
std::string signature(const std::string& shot)
{
    return RunCommand("identify -format '%#' '" + shot + "'", {});
}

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
    // program drew nothing.
    const auto settled = [&](const std::string& file) {
        for (;;) {
            const std::uint64_t seen = m_pDisplay->Drawings();
            std::string shot = Screenshot(file);
            if (m_pDisplay->Drawings() == seen)
                return shot;
        }
    };
    settled("wheel_before.png");

    // The wheel over the middle of the view, a notch at a time.
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + main);
    const int width = ShellValue(geometry, "WIDTH");
    const int height = ShellValue(geometry, "HEIGHT");
    Shell("xdotool mousemove --sync " +
          std::to_string(ShellValue(geometry, "X") + width / 2) + " " +
          std::to_string(ShellValue(geometry, "Y") + height / 2));
    // What the screen shows with the mouse in place (the status bar may
    // follow it): each notch must change it.
    std::string last = signature(settled("wheel_scrolled.png"));
    for (int notch = 0; notch < kNotches; ++notch) {
        SCOPED_TRACE("notch " + std::to_string(notch + 1));
        Shell("xdotool click 5");
        // The wheel's strip painted: the screen changed, then stays.
        ScreenshotShowing("wheel_scrolled.png",
                          [&](const std::string& shot) { return signature(shot) != last; });
        const std::string scrolled = settled("wheel_scrolled.png");
        const std::string seen = signature(scrolled);
        ASSERT_NE(seen, last) << "the wheel did not scroll the view";

        // A resize repaints the whole view; back at its size, the view
        // stands where the wheel left it.
        Shell("xdotool windowsize --sync " + main + " " + std::to_string(width) + " " +
              std::to_string(height - 1));
        settled("wheel_resized.png");
        Shell("xdotool windowsize --sync " + main + " " + std::to_string(width) + " " +
              std::to_string(height));
        const std::string repainted = settled("wheel_repainted.png");
        const std::string differing =
            Shell("compare -metric AE '" + scrolled + "' '" + repainted + "' null: 2>&1");
        ASSERT_EQ(std::atoi(differing.c_str()), 0)
            << differing << " pixels differ between the scrolled view and its whole repaint";
        // The repainted screen is the scrolled one, so the next notch starts
        // from what was seen.
        last = seen;
    }
    Quit(*running);
}
