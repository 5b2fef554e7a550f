// The score clipboard on a real X display: one program copies a selection
// to the desktop's clipboard and another tool (xclip) takes it out under
// the private MIME type, where the independent parser reads it; a damaged
// block that xclip puts there is refused by the program's reader.

#include "app/program_process.h"
#include "app/virtual_display.h"

#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

// Generous: the programs are built with the sanitizers; every wait ends as
// soon as what it waits for happens.
constexpr auto kTimeout = 120s;

const std::string kXclip =
    "xclip -selection clipboard -t application/x-orvanta-emfd";

TEST(ScoreClipboardX11, ABlockCopiedByTheProgramIsReadByOthersAndADamagedOneRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const VirtualDisplay display(640, 480);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::vector<std::string> environment = {
        "DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
        "LSAN_OPTIONS=suppressions=" ORVANTA_LSAN_X11_SUPPRESSIONS};
    const std::string dumped = folder.filePath("dumped.bin").toStdString();
    {
        CProgramProcess owner(ORVANTA_CLIPBOARD_OWNER, {"copy"}, environment);
        const std::optional<std::string> copied = owner.NextLine(kTimeout);
        ASSERT_TRUE(copied.has_value());
        ASSERT_EQ(copied->rfind("copied ", 0), 0u) << *copied;
        RunCommand(kXclip + " -o > " + dumped, environment);
        const std::string parsed =
            RunCommand(std::string("python3 ") + ORVANTA_CLIPBOARD_PARSER + " " + dumped, {});
        EXPECT_EQ(parsed.rfind("accepted styles=", 0), 0u) << parsed;
        EXPECT_NE(parsed.find("kind=1"), std::string::npos) << parsed;
        std::ifstream in(dumped, std::ios::binary | std::ios::ate);
        EXPECT_EQ(std::to_string(static_cast<long long>(in.tellg())), copied->substr(7));
        owner.Signal(SIGTERM);
        owner.WaitForExit(kTimeout);
    }

    // A block whose stave-content record has a size byte of 0.
    std::vector<char> damaged(2 + 1 + 10 + 24 + 1 + 16 + 1, 0);
    damaged[2] = 1;
    std::memcpy(damaged.data() + 13, "vrte", 4);
    const std::string path = folder.filePath("damaged.bin").toStdString();
    std::ofstream(path, std::ios::binary).write(damaged.data(), static_cast<long>(damaged.size()));
    RunCommand(kXclip + " -loops 1 -i " + path + " > /dev/null 2>&1", environment);
    CProgramProcess reader(ORVANTA_CLIPBOARD_OWNER, {"read"}, environment);
    const std::optional<std::string> answer = reader.NextLine(kTimeout);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->rfind("refused: record of size 0", 0), 0u) << *answer;
    EXPECT_EQ(reader.WaitForExit(kTimeout), 0);
}

} // namespace
