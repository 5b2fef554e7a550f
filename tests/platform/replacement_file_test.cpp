/*
 * Checks that a file's contents are replaced as a whole: the new bytes go to a temporary file
 * beside the target, which takes the target's place on Commit. CReplacementFile does this as
 * Create, Write and Commit, and ReplaceFileContents does it in one call. The tests look at the
 * real file system afterwards: contents, permission bits, links and the names in the folder. They
 * run in a fresh folder for each test, and several list it to show that no temporary file was
 * left.
 */
#include "platform/replacement_file.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace
{

// Serves as both the user and the group number in the chown call, to make a file belong to someone
// other than root.
constexpr uid_t kNobody = 65534;

// A fresh folder per test; every save in it is checked to leave nothing
// but the files the test made.
class ReplacementFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the six X characters in place, so it needs the
        // string's own writable buffer and the finished name is read back from it.
        std::string pattern = (fs::temp_directory_path() / "orvanta-replace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // Passing an error code keeps remove_all from throwing, so a failed clean-up does not hide
        // the result of the test.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::string Make(const std::string& name, const std::string& bytes, mode_t mode = 0644)
    {
        const fs::path path = m_dir / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary that is closed at the end of this statement. The mode is set
        // afterwards, so a read-only mode does not hinder the writing and the umask has no say in
        // the result.
        std::ofstream(path, std::ios::binary) << bytes;
        ::chmod(path.c_str(), mode);
        return path.string();
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    static mode_t Mode(const fs::path& path)
    {
        struct stat info {
        };
        ::stat(path.c_str(), &info);
        // The mask drops the file type bits and keeps the permissions together with the set-id and
        // sticky bits, so the result compares directly with values such as 0644.
        return info.st_mode & 07777;
    }
    // The names in `folder`, to show that no temporary file was left.
    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so they are sorted to compare
        // with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
};

// Sets the process's file-creation mask for the life of the object.
class UmaskScope
{
public:
    // umask returns the mask it replaces, which the destructor puts back. The mask belongs to the
    // whole process, so an object of this type must not outlive its test.
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_old;
};

} // namespace

TEST_F(ReplacementFileTest, ReplacesOrCreatesAndLeavesNoTemporaryFile)
{
    struct Row {
        const char* name;
        const char* old; // nullptr: no file yet
        // A std::string with an explicit length, because a plain literal would end at its first
        // zero byte and the last row would test an empty text.
        std::string bytes;
    };
    const Row rows[] = {
        {"an existing file", "old contents", "new"},
        {"a new file", nullptr, "new"},
        {"an empty replacement", "old contents", ""},
        {"bytes with zeros", "old", std::string("\0\x01\0", 3)},
    };
    for (const Row& row : rows) {
        const fs::path folder = m_dir / row.name;
        fs::create_directories(folder);
        const fs::path path = folder / "score.vov";
        if (row.old != nullptr)
            std::ofstream(path, std::ios::binary) << row.old;
        std::string error;
        ASSERT_TRUE(ReplaceFileContents(path.string(), row.bytes, &error)) << row.name << error;
        EXPECT_EQ(Read(path), row.bytes) << row.name;
        // Comparing the whole list catches a leftover temporary file as well as a missing target.
        EXPECT_EQ(Names(folder), std::vector<std::string>{"score.vov"}) << row.name;
    }
}

TEST_F(ReplacementFileTest, AReadOnlyFileIsRefusedAndNothingIsWritten)
{
    // Tests may run as root, which the kernel lets write anything: the
    // refusal must come from the mode bits themselves.
    struct Row {
        const char* name;
        mode_t mode;
        bool refused;
    };
    const Row rows[] = {
        {"read-only for all", 0444, true},     {"read-only for the owner", 0400, true},
        {"read-only executable", 0555, true},  {"writable by the owner only", 0644, false},
        {"private to the owner", 0600, false},
    };
    for (const Row& row : rows) {
        const fs::path folder = m_dir / row.name;
        // The row's name serves as a folder, so each row has a folder holding just its own file
        // and the list of names below stays exact.
        const std::string path = Make(fs::path(row.name) / "score.vov", "old", row.mode);
        std::string error;
        EXPECT_EQ(ReplaceFileContents(path, "new", &error), !row.refused) << row.name;
        EXPECT_EQ(Read(path), row.refused ? "old" : "new") << row.name;
        // Holds for both outcomes: a refused file is untouched, and a replaced one gets the old
        // file's bits.
        EXPECT_EQ(Mode(path), row.mode) << row.name;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"score.vov"}) << row.name;
        if (!row.refused)
            continue;
        EXPECT_EQ(error, "the file is read-only") << row.name;
        // The class is tried as well because it gives the kind of error and the temporary path,
        // which the one-call form does not.
        CReplacementFile file(path);
        EXPECT_FALSE(file.Create(&error)) << row.name;
        EXPECT_EQ(file.Error(), ReplaceError::ReadOnly) << row.name;
        EXPECT_TRUE(file.TempPath().empty()) << row.name << ": no temporary file made";
    }
}

TEST_F(ReplacementFileTest, AsRootAnotherUsersFileIsReadOnlyOnlyWithoutAnyWriteBit)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    struct Row {
        const char* name;
        mode_t mode;
        bool refused;
    };
    // For a file of another user, root is held back only when no write bit is set at all. Mode
    // 0464 lets the group write but not the owner, and the save goes through.
    const Row rows[] = {
        {"no write bit", 0444, true},
        {"the group may write", 0464, false},
        {"the owner may write", 0644, false},
    };
    for (const Row& row : rows) {
        const std::string path = Make(std::string(row.name) + ".vov", "old", row.mode);
        // The owner is changed only after Make has written the file and set its mode.
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        std::string error;
        EXPECT_EQ(ReplaceFileContents(path, "new", &error), !row.refused) << row.name;
        EXPECT_EQ(Read(path), row.refused ? "old" : "new") << row.name;
    }
}

TEST_F(ReplacementFileTest, ALinkIsFollowedAndKept)
{
    struct Row {
        const char* name;
        const char* link;     // made in the test folder
        const char* linkText; // what the link holds
        const char* real;     // the file written, relative to the test folder
        bool realExists;
    };
    // A null link text stands for the absolute path of the real file. In the last row nothing
    // exists at the end of the link, so the save must create real/new.vov and not turn new.vov
    // itself into a file.
    const Row rows[] = {
        {"absolute link", "abs.vov", nullptr, "real/abs.vov", true},
        {"relative link from another folder", "links/rel.vov", "../real/rel.vov", "real/rel.vov",
         true},
        {"dangling link names the file to create", "new.vov", "real/new.vov", "real/new.vov",
         false},
    };
    fs::create_directories(m_dir / "real");
    fs::create_directories(m_dir / "links");
    for (const Row& row : rows) {
        const fs::path real = m_dir / row.real;
        if (row.realExists)
            Make(row.real, "old");
        const fs::path link = m_dir / row.link;
        const fs::path text = row.linkText != nullptr ? fs::path(row.linkText) : real;
        fs::create_symlink(text, link);

        CReplacementFile file(link.string());
        std::string error;
        // The && stops at the first step that fails, so the error text printed belongs to that
        // step.
        ASSERT_TRUE(file.Create(&error) && file.Write("new", &error) && file.Commit(&error))
            << row.name << ": " << error;
        // Both sides are normalised because a target worked out from "links" and "../real/rel.vov"
        // may still contain the ".." step.
        EXPECT_EQ(fs::path(file.ResolvedTarget()).lexically_normal(), real.lexically_normal())
            << row.name;
        EXPECT_EQ(Read(real), "new") << row.name;
        EXPECT_TRUE(fs::is_symlink(link)) << row.name << ": the link stays a link";
        // The text is compared too, since a link made anew with another spelling would still pass
        // the check above.
        EXPECT_EQ(fs::read_symlink(link), text) << row.name;
    }
    EXPECT_EQ(Names(m_dir / "real"), (std::vector<std::string>{"abs.vov", "new.vov", "rel.vov"}));
}

TEST_F(ReplacementFileTest, AChainOfLinksLeadsToTheFileAndALoopIsRefused)
{
    const std::string real = Make("real.vov", "old");
    // Link texts are relative to the folder of the link, so two.vov leads to one.vov and that to
    // real.vov. The save must go through both.
    fs::create_symlink("real.vov", m_dir / "one.vov");
    fs::create_symlink("one.vov", m_dir / "two.vov");
    std::string error;
    ASSERT_TRUE(ReplaceFileContents((m_dir / "two.vov").string(), "new", &error)) << error;
    EXPECT_EQ(Read(real), "new");
    EXPECT_TRUE(fs::is_symlink(m_dir / "one.vov"));

    // A link may name something that does not exist yet, which lets the two point at each other.
    // Following them never ends, and Create must report ELOOP.
    fs::create_symlink("loop-b.vov", m_dir / "loop-a.vov");
    fs::create_symlink("loop-a.vov", m_dir / "loop-b.vov");
    CReplacementFile loop((m_dir / "loop-a.vov").string());
    EXPECT_FALSE(loop.Create(&error));
    EXPECT_EQ(loop.Error(), ReplaceError::CannotCreate);
    EXPECT_EQ(error, std::strerror(ELOOP));
}

TEST_F(ReplacementFileTest, TheReplacementKeepsThePermissionBits)
{
    // The mask is fixed so that the expected modes do not depend on the shell that starts the
    // tests.
    const UmaskScope mask(022);
    // Mode 0666 is the telling one: a file created under mask 022 gets at most 0644, so the bits
    // have to be set explicitly after creation.
    const mode_t modes[] = {0640, 0600, 0755, 0604, 0666};
    for (const mode_t mode : modes) {
        const std::string path = Make("score-" + std::to_string(mode) + ".vov", "old", mode);
        CReplacementFile file(path);
        std::string error;
        ASSERT_TRUE(file.Create(&error)) << error;
        // Checked before Write, because a wider mode during the save would let others read the new
        // contents until Commit.
        EXPECT_EQ(Mode(file.TempPath()), mode)
            << std::oct << mode << ": the file being written allows no more than the old one";
        ASSERT_TRUE(file.Write("new", &error) && file.Commit(&error)) << error;
        EXPECT_EQ(Mode(path), mode) << std::oct << mode;
    }
    const std::string fresh = (m_dir / "fresh.vov").string();
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(fresh, "new", &error)) << error;
    // With no old file to copy from, the mask decides: 0666 without the bits of 022 is 0644.
    EXPECT_EQ(Mode(fresh), 0644) << "a new file takes the usual mode";
}

TEST_F(ReplacementFileTest, AWriterThatMakesTheTemporaryFileAnewStillKeepsTheMode)
{
    // Some libraries open their output by name and may create it afresh.
    const UmaskScope mask(022);
    const std::string path = Make("page.tif", "old", 0640);
    CReplacementFile file(path);
    std::string error;
    ASSERT_TRUE(file.Create(&error)) << error;
    // Removing the temporary file and creating it by name loses the mode that Create gave it. The
    // new one has 0644, so the 0640 at the end can only come from Commit.
    ASSERT_EQ(::unlink(file.TempPath().c_str()), 0);
    std::ofstream(file.TempPath(), std::ios::binary) << "new";
    ASSERT_EQ(Mode(file.TempPath()), 0644);
    ASSERT_TRUE(file.Commit(&error)) << error;
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Mode(path), 0640);
}

TEST_F(ReplacementFileTest, LongNamesAreSavedWithATemporaryNameThatFits)
{
    // The limit is asked of the file system that holds the test folder, since it can differ
    // between them.
    const std::size_t limit = static_cast<std::size_t>(::pathconf(m_dir.c_str(), _PC_NAME_MAX));
    std::string accented;
    // 127 letters of two bytes make 254 bytes, so a temporary name that adds anything more than a
    // byte must shorten this one.
    for (int i = 0; i < 127; ++i)
        accented += "\xc3\xa9"; // é: two bytes
    struct Row {
        const char* name;
        std::string file;
    };
    const Row rows[] = {
        {"250 characters", std::string(246, 'n') + ".vov"},
        {"the longest name the folder takes", std::string(limit - 4, 'n') + ".vov"},
        {"254 bytes of two-byte letters", accented},
    };
    for (const Row& row : rows) {
        const std::string path = Make(row.file, "old");
        CReplacementFile file(path);
        std::string error;
        ASSERT_TRUE(file.Create(&error)) << row.name << ": " << error;
        const std::string temp = fs::path(file.TempPath()).filename().string();
        // The temporary name adds a leading dot and a suffix to the target's name, so for these
        // lengths it fits only if part of the name is cut.
        EXPECT_LE(temp.size(), limit) << row.name;
        // The kept part of the name ends on a whole character.
        const std::size_t kept = temp.find('.', 1) - 1;
        // The search for the dot starts at 1 to pass the leading one, and the kept part lies
        // between the two. A dot found at position 201 would mean 200 bytes kept, which must equal
        // the first 200 of the file's name.
        EXPECT_EQ(temp.substr(1, kept), row.file.substr(0, kept)) << row.name;
        if (row.file == accented) {
            // Each letter takes two bytes from the start of the name, so an odd count would mean
            // that the last one was cut in half.
            EXPECT_EQ(kept % 2, 0u) << row.name << ": no letter is split";
        }
        ASSERT_TRUE(file.Write("new", &error) && file.Commit(&error)) << row.name << ": " << error;
        EXPECT_EQ(Read(path), "new") << row.name;
        // Removed by hand so that the folder is empty at the end unless a save left something
        // behind.
        fs::remove(path);
    }
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(ReplacementFileTest, WhatIsNotARegularFileIsNeverReplaced)
{
    const fs::path folder = m_dir / "folder.vov";
    fs::create_directory(folder);
    const fs::path fifo = m_dir / "pipe.mid";
    // Opening a FIFO for writing waits until a reader appears. If Create opened the target before
    // looking at its type, this row would hang rather than fail.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = m_dir / "link.vov";
    fs::create_symlink(folder, link);
    struct Row {
        const char* name;
        fs::path path;
        fs::file_type type;
    };
    const Row rows[] = {
        {"a folder", folder, fs::file_type::directory},
        {"a FIFO (must not block)", fifo, fs::file_type::fifo},
        {"a link to a folder", link, fs::file_type::directory},
    };
    for (const Row& row : rows) {
        CReplacementFile file(row.path.string());
        std::string error;
        EXPECT_FALSE(file.Create(&error)) << row.name;
        EXPECT_EQ(file.Error(), ReplaceError::NotRegular) << row.name;
        EXPECT_EQ(error, "it is not a regular file") << row.name;
        // fs::status follows links, which is why the row for the link expects a directory. That
        // the link itself is still there is shown by the list of names below.
        EXPECT_EQ(fs::status(row.path).type(), row.type) << row.name;
    }
    EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"folder.vov", "link.vov", "pipe.mid"}));
}

TEST_F(ReplacementFileTest, AMissingFolderIsReportedAndAnUncommittedFileIsRemoved)
{
    std::string error;
    // The folder "none" does not exist, and the save reports ENOENT instead of creating it.
    CReplacementFile missing((m_dir / "none" / "score.vov").string());
    EXPECT_FALSE(missing.Create(&error));
    EXPECT_EQ(missing.Error(), ReplaceError::CannotCreate);
    EXPECT_EQ(error, std::strerror(ENOENT));

    const std::string path = Make("score.vov", "old");
    {
        CReplacementFile abandoned(path);
        ASSERT_TRUE(abandoned.Create(&error) && abandoned.Write("half", &error)) << error;
        // Leaving a file uncommitted is no error. The object is destroyed at the end of the block,
        // which removes the temporary file and leaves the old contents.
        EXPECT_EQ(abandoned.Error(), ReplaceError::None);
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"score.vov"});
}

TEST_F(ReplacementFileTest, TheTemporaryFileOfAKilledSaveIsRemovedByTheNextSave)
{
    const std::string path = Make("score.vov", "old");
    // A save killed half-way: its temporary file stays, full size, with the
    // dead process's number in its name.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner. SIGKILL runs no destructors, so the
    // temporary file stays; if Create or Write fails, _exit ends the child normally and the check
    // for the signal below fails in the parent.
    if (child == 0) {
        CReplacementFile killed(path);
        std::string error;
        if (killed.Create(&error) && killed.Write(std::string(1 << 20, 'x'), &error))
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // A killed child keeps its process number until it is waited for, so only after this call does
    // the number in the file name belong to no process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was killed";
    const std::string dead = std::to_string(child);
    const std::vector<std::string> left = Names(m_dir);
    ASSERT_EQ(left.size(), 2u);
    // The names are sorted and a dot comes before letters, so the temporary file is the first of
    // the two and score.vov the second.
    const std::string killedTemp = left[0];
    ASSERT_TRUE(killedTemp.starts_with(".score.vov." + dead + "-")) << killedTemp;
    EXPECT_EQ(fs::file_size(m_dir / killedTemp), 1u << 20);

    struct Row {
        std::string name;
        bool removed;
    };
    const std::string self = std::to_string(::getpid());
    // Removal needs the full pattern: a leading dot, a name, a process number, a dash, a counter
    // and ".tmp" at the very end. The row with process 1 shows that a running process alone does
    // not keep a file, while the row with this process's own number must stay.
    const Row rows[] = {
        {killedTemp, true},
        {".other.mid." + dead + "-7.tmp", true},            // another file of the folder
        {".score.vov.1-3.tmp", true},                       // a process of another program
        {".score.vov." + self + "-999.tmp", false},         // a running instance's
        {"score.vov." + dead + "-1.tmp", false},            // no leading dot
        {".score.vov." + dead + "-1.tmp.bak", false},       // more after ".tmp"
        {".score.vov." + dead + ".tmp", false},             // no counter
        {".score.vov.x" + dead + "-1.tmp", false},          // not a number
        {"." + dead + "-1.tmp", false},                     // no name
        {".notes.txt", false},
    };
    // The killed save's file is already there and keeps its real contents; only the missing names
    // are made.
    for (const Row& row : rows)
        if (!fs::exists(m_dir / row.name))
            Make(row.name, "kept?");
    // This folder and the link below have names that fit the pattern with a dead process's number,
    // so only their type can keep them.
    fs::create_directory(m_dir / (".folder." + dead + "-2.tmp"));
    fs::create_symlink(path, m_dir / (".link." + dead + "-3.tmp"));

    std::string error;
    // The save goes to other.vov, not score.vov, to show that the clean-up covers the whole folder
    // and not just leftovers of the file being saved.
    ASSERT_TRUE(ReplaceFileContents((m_dir / "other.vov").string(), "new", &error)) << error;
    for (const Row& row : rows)
        EXPECT_EQ(fs::exists(m_dir / row.name), !row.removed) << row.name;
    EXPECT_TRUE(fs::is_directory(m_dir / (".folder." + dead + "-2.tmp"))) << "a folder stays";
    EXPECT_TRUE(fs::is_symlink(m_dir / (".link." + dead + "-3.tmp"))) << "a link stays";
    // The link pointed at this file, so its old contents also show that nothing was done through
    // the link.
    EXPECT_EQ(Read(path), "old");
}
