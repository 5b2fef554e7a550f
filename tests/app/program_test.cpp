// The real program, started as a user starts it: one running copy per user,
// a second start handing its files over, a killed copy's socket taken over,
// and the score file type registered with the desktop. It runs on Qt's
// offscreen platform, with every folder it finds through the environment in
// the test's own temporary folder.

#include "platform/settings_store.h"
#include "program_process.h"
#include "score_files.h"

#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace
{

using namespace std::chrono_literals;

// Generous: the program is built with the sanitizers, and CI machines are
// slow; a wait ends as soon as what it waits for happens.
constexpr auto kStartTimeout = 120s;
constexpr auto kExitTimeout = 60s;

class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const std::string folder = PathOf(name);
            ::mkdir(folder.c_str(), 0700);
            m_aEnvironment.push_back(std::string{name} + "=" + folder);
        }
        m_aEnvironment.push_back("QT_QPA_PLATFORM=offscreen");
        m_aEnvironment.push_back("ORVANTA_REPORT_FIRST_PAINT=1");
    }

    std::string PathOf(const std::string& name) const
    {
        return m_Folder.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string Score(const std::string& name)
    {
        const std::string path = PathOf(name);
        EXPECT_TRUE(WriteTestScore(path, 1));
        return path;
    }
    std::unique_ptr<CProgramProcess> Run(const std::vector<std::string>& arguments)
    {
        auto program = std::make_unique<CProgramProcess>(ORVANTA_PROGRAM, arguments, m_aEnvironment);
        EXPECT_TRUE(program->Started());
        return program;
    }
    // Ends the program as a session does, and expects a clean exit.
    static void Quit(CProgramProcess& program)
    {
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(kExitTimeout), std::optional<int>(0));
    }
    // The recent files the program wrote at its exit.
    std::vector<std::string> RecentFiles() const
    {
        platform::SetSettingsFile(PathOf("XDG_CONFIG_HOME") + "/Tervala/Orvanta 3.4 Vireo.ini");
        std::vector<std::string> files;
        for (int i = 1; i <= 4; ++i) {
            std::string file =
                platform::GetProfileString("Recent File List", "File" + std::to_string(i), "");
            if (!file.empty())
                files.push_back(std::move(file));
        }
        platform::SetSettingsFile({});
        return files;
    }

    QTemporaryDir m_Folder;
    std::vector<std::string> m_aEnvironment;
};

} // namespace

TEST_F(Program, ASecondStartHandsItsFilesToTheFirstAndEnds)
{
    const std::string first = Score("first.vov");
    const std::string spaced = Score("with space.vov");
    const std::string quoted = Score("quoted.vov");

    const auto running = Run({first});
    ASSERT_TRUE(running->WaitForLine("first-paint first.vov", kStartTimeout));

    // One name with a space, one in double quotes, as a shell or a file
    // manager may pass them.
    const auto second = Run({spaced, "\"" + quoted + "\""});
    EXPECT_EQ(second->WaitForExit(kStartTimeout), std::optional<int>(0));
    EXPECT_TRUE(second->Lines().empty());
    EXPECT_TRUE(running->WaitForLine("first-paint with space.vov", kStartTimeout));
    EXPECT_TRUE(running->WaitForLine("first-paint quoted.vov", kStartTimeout));

    // A start without files only brings the first to the front.
    const auto third = Run({});
    EXPECT_EQ(third->WaitForExit(kStartTimeout), std::optional<int>(0));

    Quit(*running);
    EXPECT_EQ(RecentFiles(), (std::vector<std::string>{quoted, spaced, first}));
}

TEST_F(Program, AfterTheFirstIsKilledTheNextStartIsFirst)
{
    const std::string score = Score("score.vov");
    {
        const auto killed = Run({score});
        ASSERT_TRUE(killed->WaitForLine("first-paint score.vov", kStartTimeout));
        killed->Signal(SIGKILL);
        EXPECT_EQ(killed->WaitForExit(kExitTimeout), std::optional<int>(-SIGKILL));
    }
    const auto next = Run({score});
    EXPECT_TRUE(next->WaitForLine("first-paint score.vov", kStartTimeout));
    Quit(*next);
}

TEST_F(Program, RegistersTheScoreFileTypeWithItsIcon)
{
    const std::string score = Score("typed.vov");
    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint typed.vov", kStartTimeout));
    Quit(*running);

    EXPECT_EQ(RunCommand("xdg-mime query filetype '" + score + "'", m_aEnvironment),
              "application/x-vovfile\n");
    EXPECT_EQ(RunCommand("xdg-mime query default application/x-vovfile", m_aEnvironment),
              "orvanta-vovfile.desktop\n");
    // The icon: named by the type, found in the user's hicolor theme.
    const std::string data = PathOf("XDG_DATA_HOME");
    EXPECT_TRUE(std::filesystem::is_regular_file(
        data + "/icons/hicolor/scalable/mimetypes/application-x-vovfile.svg"));
    std::ifstream icons(data + "/mime/generic-icons");
    std::ifstream named(data + "/mime/icons");
    std::string line;
    bool found = false;
    while (std::getline(named, line))
        found = found || line == "application/x-vovfile:application-x-vovfile";
    EXPECT_TRUE(found);
}
