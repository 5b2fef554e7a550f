/*
 * Finds the score page on the screen by its grey levels and saves through the keyboard, judging
 * both from outside the program. FindPage waits for a screenshot in which one probe pixel is
 * white, then walks right to the desk and up the margin to reach the page's corner. SaveWithKeys
 * compares the file's write time before and after the keys are sent.
 */
#include "score_window.h"

#include "dialogs/new_doc_dialog.h"
#include "folder_watch.h"
#include "vovdoc/commands/new_document.h"

#include <filesystem>
#include <system_error>
#include <vector>

ShownPage ScoreWindowTest::FindPage(const std::string& file) const
{
    constexpr int kRowY = 500, kRowX = 300;
    std::vector<int> row;
    ShownPage page;
    page.shot = ScreenshotShowing(file, [&](const std::string& taken) {
        row = ImageGreys(taken, 0, kRowY, VirtualDisplay::kWidth, 1);
        return row.size() == static_cast<std::size_t>(VirtualDisplay::kWidth) && row[kRowX] == 255;
    });
    if (row.size() != static_cast<std::size_t>(VirtualDisplay::kWidth) || row[kRowX] != 255)
        return page;
    int desk = kRowX;
    while (desk < VirtualDisplay::kWidth && row[static_cast<std::size_t>(desk)] != kDeskColour)
        ++desk;
    if (desk == VirtualDisplay::kWidth)
        return page;
    const int pageWidth = StoredNewDocumentRecord().m_Format.Width();
    // The desk column is one past the page's right edge: met at 1000 with a page 3200 units wide,
    // it gives left = 1000 - 3200 / 4 = 200.
    page.left = desk - pageWidth / kPageUnitsPerPixel;
    const std::vector<int> margin = ImageGreys(page.shot, page.left + 5, 0, 1, VirtualDisplay::kHeight);
    page.top = kRowY;
    while (page.top > 0 && margin[static_cast<std::size_t>(page.top - 1)] == 255)
        --page.top;
    return page;
}

bool ScoreWindowTest::SaveWithKeys(const std::string& main, const std::string& path) const
{
    std::error_code error;
    // Read before the keys go out. For a file that does not exist yet this is the minimum time, so
    // its first appearance counts as the change.
    const auto written = std::filesystem::last_write_time(path, error);
    if (!Focus(main))
        return false;
    Shell("xdotool key ctrl+s");
    return WaitForFolderChange(std::filesystem::path(path).parent_path().string(), kScreenTimeout, [&] {
        std::error_code now;
        const auto time = std::filesystem::last_write_time(path, now);
        return !now && time != written;
    });
}
