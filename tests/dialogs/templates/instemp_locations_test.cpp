/*
 * Checks which instrument template file is used, and what loading and saving do when it is
 * missing, faulty, unreadable or protected. A TemplateFolders object comes first in the tests that
 * need the two paths, because the locations follow the environment. Reading tries the user's copy
 * and turns to the shipped file when there is none; loading puts the built-in templates in place
 * of a failed read. Where messages are checked, a ScriptedMessageBox is set up before the call and
 * records them.
 */
#include "dialogs/instemp_file.h"
#include "dialogs/instrument_table.h"
#include "dialogs/template_file_paths.h"
#include "support/scripted_message_box.h"
#include "built_in_templates.h"
#include "template_folders.h"
#include "vovdoc/default_tables.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace
{

// Makes a table of one template whose name tells which file was read. The name is the abbreviation
// too, of which the text keeps 11 characters.
CInstrumentTable oneTemplate(const char* name, int nameSet)
{
    CInstrumentTable table;
    table.m_awHeader[0] = 1;
    table.SetInstrumentNameSet(nameSet);
    table.SetDrumNameSet(7);
    table.SetName(0, name);
    table.SetAbbreviation(0, name);
    return table;
}

TEST(InstrumentTemplateFile, TheLocationsFollowTheEnvironment)
{
    TemplateFolders folders;
    const TemplateFileLocations locations = InstrumentTemplateFileLocations();
    EXPECT_EQ(locations.m_User, folders.UserFile());
    EXPECT_EQ(locations.m_Shipped, folders.ShippedFile());
}

// With no file, reading returns false and leaves the table alone, while loading returns 1 and
// replaces all of it. The Lute entry with name set 3 makes both visible.
TEST(InstrumentTemplateFile, AMissingFileGivesTheBuiltInTemplates)
{
    TemplateFolders folders;
    CInstrumentTable table = oneTemplate("Lute", 3);
    const CInstrumentTable before = table;
    EXPECT_FALSE(ReadInstrumentTemplateFile(table));
    EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0) << "untouched";

    EXPECT_EQ(LoadInstrumentTemplates(&table), 1);
    const CInstrumentTable builtIn = BuiltInTemplates();
    EXPECT_EQ(std::memcmp(&table, &builtIn, sizeof table), 0);
    // The built-in table has the set numbers 0 and 7 here, two numbers with the same label.
    EXPECT_EQ(InstrumentNameSetLabel(table.GetInstrumentNameSet()), "GM");
    EXPECT_EQ(DrumNameSetLabel(table.GetDrumNameSet()), "GM");
    EXPECT_EQ(LoadInstrumentTemplates(nullptr), 0);
}

TEST(InstrumentTemplateFile, TheUsersCopyIsReadBeforeTheShippedOne)
{
    TemplateFolders folders;
    TemplateFolders::Write(folders.ShippedFile(),
                           FormatInstrumentTemplateText(oneTemplate("Shipped", 1)));
    CInstrumentTable table;
    ASSERT_TRUE(ReadInstrumentTemplateFile(table));
    EXPECT_EQ(table.GetName(0), "Shipped");

    TemplateFolders::Write(folders.UserFile(),
                           FormatInstrumentTemplateText(oneTemplate("Mine", 2)));
    ASSERT_TRUE(ReadInstrumentTemplateFile(table));
    EXPECT_EQ(table.GetName(0), "Mine");
    EXPECT_EQ(table.GetInstrumentNameSet(), 2);
}

// A user's copy that exists but fails does not lead on to the shipped file, though a good one is
// there. Two templates are read before the wrong index stops the reading, so loading has to
// replace the whole table to match the built-in one.
TEST(InstrumentTemplateFile, AFaultyUsersCopyFallsBackToTheBuiltInTemplates)
{
    // The third template line begins with 3 instead of 2.
    TemplateFolders folders;
    std::string text = FormatInstrumentTemplateText(BuiltInTemplates());
    const std::size_t third = text.find("          2, \"Electric");
    text.replace(third, 13, "          3,");
    TemplateFolders::Write(folders.UserFile(), text);
    TemplateFolders::Write(folders.ShippedFile(),
                           FormatInstrumentTemplateText(oneTemplate("Shipped", 1)));
    CInstrumentTable table;
    EXPECT_EQ(LoadInstrumentTemplates(&table), 1);
    const CInstrumentTable builtIn = BuiltInTemplates();
    EXPECT_EQ(std::memcmp(&table, &builtIn, sizeof table), 0);
}

TEST(InstrumentTemplateFile, WritingGoesToTheUsersCopyOnly)
{
    TemplateFolders folders;
    const std::string shipped = FormatInstrumentTemplateText(oneTemplate("Shipped", 1));
    TemplateFolders::Write(folders.ShippedFile(), shipped);

    ASSERT_TRUE(WriteInstrumentTemplateFile(oneTemplate("Mine", 4)));
    EXPECT_EQ(TemplateFolders::Read(folders.ShippedFile()), shipped);
    EXPECT_EQ(TemplateFolders::Read(folders.UserFile()),
              FormatInstrumentTemplateText(oneTemplate("Mine", 4)));
    ASSERT_TRUE(WriteInstrumentTemplateFile(BuiltInTemplates()));
    CInstrumentTable table;
    ASSERT_TRUE(ReadInstrumentTemplateFile(table));
    EXPECT_EQ(table.GetCount(), 69);
    // Counts the entries of the user's folder, where the template file should be the only one.
    const auto leftovers =
        std::distance(std::filesystem::directory_iterator(folders.UserFile().parent_path()), {});
    EXPECT_EQ(leftovers, 1) << "no temporary file is left beside it";
}

// Lets the process write no file beyond `bytes` while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error that the code can report.
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_Old);
        rlimit limit = m_Old;
        // Only the soft limit is lowered, so the destructor can raise it again without special
        // rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Lifts the limit before the old handler returns, so no write can meet the limit with the
    // default action in force.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_pOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Old{};
    void (*m_pOldHandler)(int);
};

// The 69 templates need far more than 512 bytes, so the write cannot finish. The old text survives
// because the new text goes to a temporary file first.
TEST(InstrumentTemplateFile, AFailedWriteLeavesTheOldFileIntact)
{
    TemplateFolders folders;
    ScriptedMessageBox box;
    const std::string old = FormatInstrumentTemplateText(oneTemplate("Mine", 4));
    TemplateFolders::Write(folders.UserFile(), old);
    {
        // The limit holds for the whole process, so its block ends before the checks below.
        const FileSizeLimit limit(512);
        EXPECT_FALSE(WriteInstrumentTemplateFile(BuiltInTemplates()));
    }
    EXPECT_EQ(TemplateFolders::Read(folders.UserFile()), old);
    const auto leftovers =
        std::distance(std::filesystem::directory_iterator(folders.UserFile().parent_path()), {});
    EXPECT_EQ(leftovers, 1) << "the temporary file is removed";
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].Caption(), "ERROR");
    EXPECT_NE(box.Calls()[0].Text().find(folders.UserFile().string()), std::string::npos);
}

// Makes something other than a small regular file at a path.
struct UnreadableRow {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
};

std::vector<UnreadableRow> unreadableRows()
{
    return {
        {"a folder",
         [](const std::filesystem::path& path) { std::filesystem::create_directories(path); },
         "it is not a regular file"},
        {"a FIFO (must not block)",
         [](const std::filesystem::path& path) {
             // A plain open of a FIFO for reading waits for a writer, and none comes here, so a
             // reader that does not look at the kind of file would hang.
             std::filesystem::create_directories(path.parent_path());
             // ASSERT_EQ leaves only this lambda when it fails; the calling test runs on.
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         "it is not a regular file"},
        {"a link to a device",
         [](const std::filesystem::path& path) {
             std::filesystem::create_directories(path.parent_path());
             // The link is judged by its target. /dev/zero has no end, so reading it whole would
             // never finish.
             std::filesystem::create_symlink("/dev/zero", path);
         },
         "it is not a regular file"},
        {"a file past the size limit",
         [](const std::filesystem::path& path) {
             TemplateFolders::Write(path, FormatInstrumentTemplateText(oneTemplate("Huge", 1)));
             // The text at the front is valid and the file is filled up with zero bytes, so its
             // size alone is the reason for the refusal.
             std::filesystem::resize_file(path, kInstrumentTemplateFileLimit + 1);
         },
         "the file is too large"},
    };
}

// The good shipped file must stay unused. Loading still returns 1, and one message gives the path
// and the reason.
TEST(InstrumentTemplateFile, AUsersCopyThatCannotBeReadIsNamedAndTheBuiltInTemplatesServe)
{
    for (const UnreadableRow& row : unreadableRows()) {
        TemplateFolders folders;
        row.make(folders.UserFile());
        TemplateFolders::Write(folders.ShippedFile(),
                               FormatInstrumentTemplateText(oneTemplate("Shipped", 1)));
        ScriptedMessageBox box;
        CInstrumentTable table;
        EXPECT_EQ(LoadInstrumentTemplates(&table), 1) << row.name;
        const CInstrumentTable builtIn = BuiltInTemplates();
        EXPECT_EQ(std::memcmp(&table, &builtIn, sizeof table), 0) << row.name;
        ASSERT_EQ(box.Calls().size(), 1u) << row.name;
        EXPECT_EQ(box.Calls()[0].Caption(), "ERROR") << row.name;
        EXPECT_EQ(box.Calls()[0].Text(), "The instrument templates could not be read from " +
                                             folders.UserFile().string() + ": " + row.reason)
            << row.name;
    }
}

// With no user's copy the shipped path is tried. The read is called directly, which shows that the
// message does not depend on loading.
TEST(InstrumentTemplateFile, AShippedFileThatCannotBeReadIsNamedToo)
{
    for (const UnreadableRow& row : unreadableRows()) {
        TemplateFolders folders;
        // Clears the place first, as mkfifo and create_symlink fail on a path that exists.
        std::filesystem::remove_all(folders.ShippedFile().parent_path());
        row.make(folders.ShippedFile());
        ScriptedMessageBox box;
        CInstrumentTable table = oneTemplate("Lute", 3);
        const CInstrumentTable before = table;
        EXPECT_FALSE(ReadInstrumentTemplateFile(table)) << row.name;
        EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0) << row.name << ": untouched";
        ASSERT_EQ(box.Calls().size(), 1u) << row.name;
        EXPECT_NE(box.Calls()[0].Text().find(folders.ShippedFile().string() + ": " + row.reason),
                  std::string::npos)
            << row.name;
    }
}

// The limit is inclusive: this size is read without a message, while one byte more is refused in
// the rows above.
TEST(InstrumentTemplateFile, AFileOfTheSizeLimitIsRead)
{
    TemplateFolders folders;
    std::string text = FormatInstrumentTemplateText(oneTemplate("Mine", 2));
    // Lines after the last template are not read.
    text.resize(kInstrumentTemplateFileLimit, ' ');
    TemplateFolders::Write(folders.UserFile(), text);
    ScriptedMessageBox box;
    CInstrumentTable table;
    ASSERT_TRUE(ReadInstrumentTemplateFile(table));
    EXPECT_EQ(table.GetName(0), "Mine");
    EXPECT_TRUE(box.Calls().empty());
}

// Renaming a new file over an old one needs rights on the folder, not on the old file, so a
// read-only mode has to be checked for on its own.
TEST(InstrumentTemplateFile, AReadOnlyUsersCopyIsNotWrittenAndTheMessageSaysWhy)
{
    TemplateFolders folders;
    const std::string old = FormatInstrumentTemplateText(oneTemplate("Mine", 4));
    TemplateFolders::Write(folders.UserFile(), old);
    ::chmod(folders.UserFile().c_str(), 0444);
    ScriptedMessageBox box;
    EXPECT_FALSE(WriteInstrumentTemplateFile(BuiltInTemplates()));
    EXPECT_EQ(TemplateFolders::Read(folders.UserFile()), old);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].Text(), "The instrument templates could not be saved in " +
                                         folders.UserFile().string() + ": the file is read-only");
}

// The new text has to reach the target of the link. Renaming a file onto the link's own path would
// replace the link and leave the target with the old text.
TEST(InstrumentTemplateFile, AUsersCopyThatIsALinkStaysALink)
{
    TemplateFolders folders;
    const std::filesystem::path real = folders.UserFile().parent_path() / "kept" / "mine.def";
    TemplateFolders::Write(real, FormatInstrumentTemplateText(oneTemplate("Mine", 4)));
    // A relative target is resolved from the folder of the link, where "kept" lies.
    std::filesystem::create_symlink("kept/mine.def", folders.UserFile());
    ASSERT_TRUE(WriteInstrumentTemplateFile(oneTemplate("Changed", 5)));
    EXPECT_TRUE(std::filesystem::is_symlink(folders.UserFile()));
    EXPECT_EQ(TemplateFolders::Read(real), FormatInstrumentTemplateText(oneTemplate("Changed", 5)));
}

// Ties the shipped file to the code byte for byte, line ends included. After a change to the
// default templates or the writer's format, instemp.def must be written anew or this test fails.
TEST(InstrumentTemplateFile, TheShippedFileIsTheWritersTextOfTheBuiltInTemplates)
{
    const std::string shipped =
        TemplateFolders::Read(std::filesystem::path{ORVANTA_RESOURCES_DIR} / "instemp.def");
    EXPECT_EQ(shipped, FormatInstrumentTemplateText(BuiltInTemplates()));
}

} // namespace
