// Edit > Paste from the desktop's clipboard on a real X display: a damaged
// score block that another program (xclip) offers under the private MIME
// type reaches the paste, which refuses it whole and leaves the score as it
// was, unmodified and with nothing to undo.

#include "editops/score_clipboard_format.h"
#include "program_window.h"

#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// A staff-content block whose one record has a size byte of 0.
std::vector<char> recordOfSizeZero()
{
    std::vector<char> block(2 + 1 + kStaffContentHead + 24 + 1 + kStaffContentTail + 1, 0);
    block[2] = SCK_STAFF_CONTENT;
    std::memcpy(block.data() + 3 + kStaffContentHead, "vrte", 4);
    return block;
}

} // namespace

TEST(PasteX11, ADamagedBlockOnTheDesktopClipboardPastesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::vector<std::string> environment = {
        "DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
        "XDG_CONFIG_HOME=" + folder.filePath("config").toStdString(),
        "LSAN_OPTIONS=suppressions=" ORVANTA_LSAN_X11_SUPPRESSIONS};

    struct Row {
        const char* name;
        std::vector<char> block;
    };
    const Row rows[] = {
        {"a record of size 0", recordOfSizeZero()},
        {"more text styles than the block holds", {'\xff', '\xff', SCK_STAFF_CONTENT, 0, 0, 0}},
        {"a kind no block has", {0, 0, 9, 0}},
    };
    for (const Row& row : rows) {
        const std::string path = folder.filePath("block.bin").toStdString();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(row.block.data(), static_cast<long>(row.block.size()));
        // xclip serves the block until the next row's takes the clipboard
        // over (or the display ends).
        RunCommand(std::string("xclip -selection clipboard -t ") + kScoreClipboardMimeType +
                       " -i " + path + " > /dev/null 2>&1",
                   environment);
        CProgramProcess probe(ORVANTA_PASTE_PROBE, {}, environment);
        const std::optional<std::string> answer = probe.NextLine(kProgramStartTimeout);
        ASSERT_TRUE(answer.has_value()) << row.name;
        EXPECT_EQ(*answer, "offered " + std::to_string(row.block.size()) +
                               " pasted 0 staves unchanged modified 0 undo 0")
            << row.name;
        EXPECT_EQ(probe.WaitForExit(kProgramExitTimeout), std::optional<int>(0)) << row.name;
    }
}
