/*
 * Drives the file-type registration against real desktop tools and checks what those tools then
 * report. The fixture points the XDG folders at a temporary folder, so the registration and the
 * shell commands started from here share one private data tree. A test registers, either directly
 * or through the background object, and then reads the result back with xdg-mime,
 * desktop-file-validate or the written files. Order matters: the cache refresh has to be waited
 * for before a query, because xdg-mime answers from what is on disk. The last test needs no folder
 * and checks only how command lines and names are built.
 */
#include "platform/shell_registration.h"
#include "settings_test_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform;

namespace
{

constexpr int kVovTemplate = 129;
constexpr int kAppName = 12; // "Orvanta 3.4 Vireo": no file-type part

// Runs a shell command and returns its standard output without the last
// line feed; the exit status goes to `status`.
std::string run(const std::string& command, int* status = nullptr)
{
    // An empty result stands both for a command that printed nothing and for one that could not be
    // started; in the second case status keeps the caller's value.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[256];
    // fgets hands over at most 255 characters at a time, so a longer line arrives in pieces that
    // are joined here.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    // pclose waits for the command to end and gives the raw wait status, not the bare exit code; 0
    // still means a normal exit with code 0.
    const int result = pclose(pipe);
    if (status != nullptr)
        *status = result;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Wraps a path in single quotes so that the shell passes blanks and dollar signs on unchanged. It
// holds for paths without a single quote, which would end the quoting early.
std::string quoted(const std::filesystem::path& path)
{
    std::string text(1, '\'');
    text.append(path.string());
    text.push_back('\'');
    return text;
}

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// search in the caller.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A temporary data and config folder that the registration and the desktop
// tools see instead of the user's.
class ShellRegistration : public ::testing::Test
{
protected:
    // The environment is inherited by the commands that run() starts. It outlives the test, but
    // each test of this fixture sets it again for its own folder.
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", (m_folder.Folder() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder.Folder() / "config").c_str(), 1);
        // The generic desktop: xdg-mime asks the shared MIME database.
        setenv("XDG_CURRENT_DESKTOP", "X-Generic", 1);
    }

    std::filesystem::path Data() const { return m_folder.Folder() / "data"; }

    // Built before SetUp, which already needs the folder, and destroyed after the test body, which
    // removes the folder.
    TempSettingsFile m_folder;
};

} // namespace

TEST_F(ShellRegistration, ScoreFilesGetTheirTypeAndOpenWithTheProgram)
{
    ASSERT_TRUE(RegisterVovFileType(kVovTemplate, 1));

    // The blanks in the name make the query depend on quoted().
    const std::filesystem::path score = m_folder.Folder() / "Sonata in C.vov";
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before
    // xdg-mime looks.
    std::ofstream(score) << "VOV ";
    EXPECT_EQ(run("xdg-mime query filetype " + quoted(score)), "application/x-vovfile");
    EXPECT_EQ(run("xdg-mime query default application/x-vovfile"), "orvanta-vovfile.desktop");

    const std::filesystem::path entry = Data() / "applications" / "orvanta-vovfile.desktop";
    // Starts as a failure, so a validator that could not be started does not pass as 0.
    int status = -1;
    const std::string problems = run("desktop-file-validate " + quoted(entry) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << problems;
    const std::string text = fileText(entry);
    // The line feed in the searched text pins the end of the line: anything after the expected
    // command would fail the check.
    EXPECT_NE(text.find("Exec=" + ShellExecLine(ProgramFilePath()) + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("MimeType=application/x-vovfile;\n"), std::string::npos) << text;
    EXPECT_NE(fileText(Data() / "mime" / "packages" / "orvanta-vovfile.xml")
                  .find("<comment>VOV Notation Score</comment>"),
              std::string::npos);
}

TEST_F(ShellRegistration, EveryStartWritesTheRegistrationAgain)
{
    ASSERT_TRUE(RegisterVovFileType(kVovTemplate, 1));
    const std::filesystem::path entry = Data() / "applications" / "orvanta-vovfile.desktop";
    const std::string first = fileText(entry);
    // Replaces the entry with another well-formed one, so the next registration has to notice the
    // changed content, not just that a file exists.
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n";
    ASSERT_TRUE(RegisterVovFileType(kVovTemplate, 1));
    EXPECT_EQ(fileText(entry), first);
}

// Start-up hands the caches' refresh to an object that waits for it when it
// goes; a later start whose files are as they were writes nothing and runs
// no tool.
TEST_F(ShellRegistration, TheCachesRefreshMeanwhileAndOnlyAfterAChange)
{
    {
        // Its destructor at the closing brace waits for the refresh, so the query below sees
        // finished caches.
        CDesktopCacheRefresh refresh;
        ASSERT_TRUE(RegisterVovFileType(kVovTemplate, 1, {}, &refresh));
    }
    const std::filesystem::path score = m_folder.Folder() / "Etude.vov";
    std::ofstream(score) << "VOV ";
    EXPECT_EQ(run("xdg-mime query filetype " + quoted(score)), "application/x-vovfile");
    const std::filesystem::path entry = Data() / "applications" / "orvanta-vovfile.desktop";
    const std::filesystem::path cache = Data() / "mime" / "mime.cache";
    ASSERT_TRUE(std::filesystem::exists(cache));
    // Taken only after the refresh has ended; a tool still running could move the cache's time by
    // itself.
    const auto entryTime = std::filesystem::last_write_time(entry);
    const auto cacheTime = std::filesystem::last_write_time(cache);
    ASSERT_TRUE(RegisterVovFileType(kVovTemplate, 1));
    EXPECT_EQ(std::filesystem::last_write_time(entry), entryTime);
    EXPECT_EQ(std::filesystem::last_write_time(cache), cacheTime);
}

// Start-up registers on a thread of its own; what it wrote and the caches
// its tools refreshed are there once the registration has been waited for,
// whether by asking or by letting it go.
TEST_F(ShellRegistration, ARegistrationBesideTheStartUpIsCompleteOnceWaitedFor)
{
    const std::filesystem::path score = m_folder.Folder() / "Nocturne.vov";
    std::ofstream(score) << "VOV ";
    const std::filesystem::path cache = Data() / "mime" / "mime.cache";
    {
        CBackgroundRegistration registration(kVovTemplate, 1, "<svg/>");
        EXPECT_TRUE(registration.Wait());
        EXPECT_TRUE(std::filesystem::exists(cache));
        EXPECT_EQ(run("xdg-mime query filetype " + quoted(score)), "application/x-vovfile");
    }
    // Clears what the first registration left, which would otherwise satisfy the checks below. The
    // score lies beside this folder and stays.
    std::filesystem::remove_all(Data());
    {
        // Nobody calls Wait here, so the destructor alone has to finish the work before the checks
        // after the brace.
        const CBackgroundRegistration registration(kVovTemplate, 1, "<svg/>");
    }
    EXPECT_TRUE(std::filesystem::exists(cache));
    EXPECT_TRUE(std::filesystem::exists(Data() / "applications" / "orvanta-vovfile.desktop"));
    // The icon is named after the MIME type with its slash turned into a hyphen.
    EXPECT_TRUE(std::filesystem::exists(Data() / "icons" / "hicolor" / "scalable" / "mimetypes" /
                                        "application-x-vovfile.svg"));
    EXPECT_FALSE(CBackgroundRegistration(kAppName, 1, {}).Wait());
}

TEST_F(ShellRegistration, ATemplateWithoutFileTypeRegistersNothing)
{
    EXPECT_FALSE(RegisterVovFileType(kAppName, 1));
    // Not even the folder may appear, so the refusal has to come before anything is created there.
    EXPECT_FALSE(std::filesystem::exists(Data() / "applications"));
}

TEST(ShellExecLine, QuotesWhatTheDesktopWouldSplitOrExpand)
{
    struct Row {
        const char* name;
        const char* path;
        const char* exec;
    };
    // Quotes appear only where a character needs them: a percent sign is doubled but left
    // unquoted, while a blank, an apostrophe or a semicolon brings quotes without a backslash.
    // Inside the quotes the dollar sign, backtick, double quote and backslash each get a
    // backslash, so a$b becomes a\$b. The %f stays outside the quotes.
    const Row rows[] = {
        {"plain", "/usr/bin/orvanta", "/usr/bin/orvanta %f"},
        {"blank", "/opt/my apps/orvanta", "\"/opt/my apps/orvanta\" %f"},
        {"percent is no field code", "/opt/100%/orvanta", "/opt/100%%/orvanta %f"},
        {"shell characters escaped inside quotes", "/opt/a$b`c\"d\\e/orvanta",
         "\"/opt/a\\$b\\`c\\\"d\\\\e/orvanta\" %f"},
        {"quote and semicolon", "/opt/it's;x/orvanta", "\"/opt/it's;x/orvanta\" %f"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ShellExecLine(row.path), row.exec) << row.name;
    // Capitals become small letters and the dot stays.
    EXPECT_EQ(ShellMimeType("Mid.Document"), "application/x-mid.document");
    EXPECT_EQ(ShellDesktopFileName("vovfile"), "orvanta-vovfile.desktop");
}
