/*
 * Checks that settings survive the trip into an INI file and back, and that built-in data blocks
 * load into a caller's buffer. An id leads to a text that is split into section, key and default;
 * the typed getters and setters work on that entry, and the integer and string getters answer with
 * the default while nothing is stored. The store is reached through free functions and so is
 * shared by the tests, which point it at a temporary file before using it. Calling SetSettingsFile
 * again with the same path starts a fresh store, which proves that a value reached the disk.
 * Further tests cover batches that gather changes into one write, and files the store refuses to
 * read or replace.
 */
#include "file_replacement_counter.h"
#include "platform/resource_blob.h"
#include "platform/settings_store.h"
#include "settings_test_file.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace platform;

namespace
{

// The tests rest on the defaults in these texts, 65796 above all, so a change to the built-in
// texts has to be followed here.
constexpr int kZoomWndFlags = 296; // "Settings\nZoomWndFlags\n65796"
constexpr int kAutoSaveFile = 23;  // "Settings\nAutoSaveFile\n%sAutoSave.VOV"
constexpr int kDirSaveEMF = 93;    // "Settings\nDirSaveEMF\n"
constexpr int kApplication = 10;   // a byte block, default from data block 10
constexpr int kKeyPath = 11;       // "Software\\Tervala": no line feeds
constexpr int kSettingsApp = 12;   // "Orvanta 3.4 Vireo"
constexpr int kNoSuchId = 9999;

// Reads the file itself, past the store, so it shows what is on disk at that moment. A file that
// cannot be opened gives an empty text.
std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(SettingsStore, SplitsSettingTexts)
{
    struct Row {
        const char* name;
        int id;
        bool found;
        const char* section;
        const char* key;
        const char* defaultText;
    };
    const Row rows[] = {
        {"three parts", kAutoSaveFile, true, "Settings", "AutoSaveFile", "%sAutoSave.VOV"},
        {"empty default", kDirSaveEMF, true, "Settings", "DirSaveEMF", ""},
        {"no line feed gives the text thrice", kKeyPath, true, "Software\\Tervala",
         "Software\\Tervala", "Software\\Tervala"},
        {"missing id", kNoSuchId, false, "", "", ""},
    };
    for (const Row& row : rows) {
        // Filled beforehand so that the missing id shows the parts being emptied, not merely left
        // alone.
        SplitSetting parts{"x", "y", "z"};
        EXPECT_EQ(SplitSettingId(row.id, parts), row.found) << row.name;
        EXPECT_EQ(parts.section, row.section) << row.name;
        EXPECT_EQ(parts.key, row.key) << row.name;
        EXPECT_EQ(parts.defaultText, row.defaultText) << row.name;
    }
}

TEST(SettingsStore, ReadsIntegerDefaultsFromTheirText)
{
    struct Row {
        const char* text;
        int value;
    };
    // An empty text counts as 0. The lowest int is spelled as a subtraction because 2147483648
    // does not fit an int before the minus is applied.
    const Row rows[] = {
        {"65796", 65796},
        {"-12", -12},
        {"", 0},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SettingDefaultToInt(row.text), row.value) << '"' << row.text << '"';

    TempSettingsFile file;
    EXPECT_EQ(GetSettingInt(kZoomWndFlags), 65796) << "nothing stored: the text's default";
    // An unknown id has no text and so no default; it reads as 0.
    EXPECT_EQ(GetSettingInt(kNoSuchId), 0);
    ASSERT_TRUE(WriteSettingInt(kZoomWndFlags, -12));
    EXPECT_EQ(GetSettingInt(kZoomWndFlags), -12);
}

TEST(SettingsStore, KeepsStringsAsTheyAre)
{
    TempSettingsFile file;
    EXPECT_EQ(GetSettingString(kAutoSaveFile), "%sAutoSave.VOV");
    EXPECT_EQ(GetSettingString(kDirSaveEMF), "");
    // Characters that an INI file or a format string could take for its own: percent signs, an
    // equals sign, a semicolon, spaces at the ends. Some literals are split because a hex escape
    // swallows all the hex digits after it: "\xb6de" would be a single escape.
    const char* values[] = {
        "C:\\Music\\a, b.vov",
        "%s%n%d",
        "\xc3\xbcnic\xc3\xb6"
        "de",
        "@at",
        "key=value;x",
        " spaced ",
        "",
        // Not UTF-8: a folder named in Latin-1, a cut letter, an overlong
        // slash, a byte no UTF-8 text holds.
        "/partitions/\xe9t\xe9",
        "/scores/\xc3",
        "/a\xc0\xaf"
        "b",
        "\xff",
    };
    // The values go under one key in turn, so each must replace the one before; the empty text,
    // for instance, has to displace " spaced ". Each is read twice, from the store that wrote it
    // and from a fresh one.
    for (const char* value : values) {
        ASSERT_TRUE(WriteSettingString(kDirSaveEMF, value)) << value;
        EXPECT_EQ(GetSettingString(kDirSaveEMF), value);
        // A fresh store reads the file the first one wrote.
        SetSettingsFile(file.Path());
        EXPECT_EQ(GetSettingString(kDirSaveEMF), value) << "read back from the file";
    }
    EXPECT_FALSE(WriteSettingString(kNoSuchId, "x")) << "no section or key to store it under";
}

TEST(SettingsStore, ABatchOfChangesMakesOneWrite)
{
    TempSettingsFile file;
    // Written before the counter starts, so that the file already exists and this write is not
    // counted.
    ASSERT_TRUE(WriteSettingInt(kZoomWndFlags, 1));
    FileReplacementCounter writes(file.Path());
    ASSERT_TRUE(writes.IsWatching());
    ASSERT_TRUE(WriteSettingInt(kZoomWndFlags, 2));
    EXPECT_EQ(writes.Count(), 1) << "outside a batch each change is written at once";
    {
        CSettingsBatch outer;
        {
            CSettingsBatch inner;
            ASSERT_TRUE(WriteSettingInt(kZoomWndFlags, 3));
            ASSERT_TRUE(WriteSettingString(kDirSaveEMF, "/scores"));
            // Ending the inner batch succeeds but writes nothing, since the outer one is still
            // open.
            EXPECT_TRUE(inner.Commit());
        }
        ASSERT_TRUE(WriteProfileString("Recent File List", "File1", "/a/b.vov"));
        EXPECT_EQ(writes.Count(), 1) << "nothing written while the outer batch lives";
        // The file still holds 2 although 3 has been set: the changes wait in memory until the
        // outer batch ends. The three of them then make one write, taking the count from 1 to 2.
        EXPECT_NE(fileText(file.Path()).find("ZoomWndFlags=2"), std::string::npos);
        EXPECT_TRUE(outer.Commit());
        EXPECT_EQ(writes.Count(), 2);
        EXPECT_TRUE(outer.Commit()) << "a second end does nothing";
    }
    EXPECT_EQ(writes.Count(), 2) << "the destructor of an ended batch writes nothing";
    {
        CSettingsBatch unended;
        ASSERT_TRUE(WriteSettingInt(kZoomWndFlags, 4));
    }
    EXPECT_EQ(writes.Count(), 3) << "a batch left without Commit still writes";
    // Read from disk, the 4 comes from the destructor's write and the other two values from the
    // outer batch.
    SetSettingsFile(file.Path());
    EXPECT_EQ(GetSettingInt(kZoomWndFlags), 4);
    EXPECT_EQ(GetSettingString(kDirSaveEMF), "/scores");
    EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), "/a/b.vov");
}

TEST(SettingsStore, AFileThatIsNoSmallRegularFileIsNeitherReadNorWritten)
{
    // An INI file of exactly the limit, its value behind a comment line.
    const auto limitFile = [](const std::string& path, std::uint64_t size) {
        // The leading semicolon makes the filling a comment, so it adds size but no entry. The 1
        // taken off the filling is the closing line feed, which brings the file to exactly the
        // size asked for.
        const std::string head = "[Settings]\nZoomWndFlags=93\n;";
        std::ofstream(path) << head << std::string(size - head.size() - 1, 'x') << '\n';
    };
    struct Row {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* refusal; // nullptr: read
    };
    const Row rows[] = {
        {"a file of the size limit",
         [&](const std::string& path) { limitFile(path, kSettingsFileLimit); }, nullptr},
        {"one byte more", [&](const std::string& path) { limitFile(path, kSettingsFileLimit + 1); },
         "the file is too large"},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "it is not a regular file"},
        {"a FIFO (must not block)",
         [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "it is not a regular file"},
        {"a link to a device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "it is not a regular file"},
    };
    for (const Row& row : rows) {
        TempSettingsFile file;
        // The file is made only after the store was pointed at its path, so the row that is read
        // passes only if the store does not read the path before it is first asked.
        row.make(file.Path());
        // symlink_status does not follow links, so for the link row this is the type of the link
        // itself. A store that replaced the link with a new file would change it.
        const auto before = std::filesystem::symlink_status(file.Path()).type();
        if (row.refusal == nullptr) {
            EXPECT_EQ(SettingsFileRefusal(), "") << row.name;
            EXPECT_EQ(GetSettingInt(kZoomWndFlags), 93) << row.name;
            continue;
        }
        EXPECT_EQ(SettingsFileRefusal(), row.refusal) << row.name;
        EXPECT_EQ(SettingsFilePath(), file.Path()) << row.name;
        // The file that is one byte too long does hold 93, so getting 65796 shows that nothing was
        // taken from it.
        EXPECT_EQ(GetSettingInt(kZoomWndFlags), 65796) << row.name << ": the default";
        EXPECT_FALSE(WriteSettingInt(kZoomWndFlags, 1)) << row.name;
        EXPECT_FALSE(WriteSettingString(kDirSaveEMF, "/x")) << row.name;
        EXPECT_FALSE(DeleteProfileKey(kKeyPath, kSettingsApp)) << row.name;
        // Setting, deleting, flushing and ending a batch all report failure, so a caller can tell
        // that nothing was kept.
        EXPECT_FALSE(FlushSettings()) << row.name;
        {
            CSettingsBatch batch;
            EXPECT_FALSE(batch.Commit()) << row.name;
        }
        EXPECT_EQ(std::filesystem::symlink_status(file.Path()).type(), before)
            << row.name << ": left as it is";
    }
}

TEST(SettingsStore, AFileReadNearTheLimitIsWrittenBackReadable)
{
    // Hand-written keys with spaces: the store writes each space back as
    // "%20", so the file grows by a third when written back.
    TempSettingsFile file;
    {
        // The inner block closes the stream, so the text is complete on disk before the store
        // reads it.
        std::ofstream out(file.Path());
        out << "[Settings]\nZoomWndFlags=93\nDirSaveEMF=/scores\n[Hand Edited]\n";
        std::uint64_t size = static_cast<std::uint64_t>(out.tellp());
        for (int n = 0;; ++n) {
            const std::string line = "a key with spaces " + std::to_string(n) + "=1\n";
            // Stops within the limit, so that the file can be read at first. A line such as "a key
            // with spaces 0=1" takes 22 bytes with its line feed and 30 once its four spaces are
            // written as "%20", which carries the rewritten file over the limit unless entries are
            // dropped.
            if (size + line.size() > kSettingsFileLimit - 100)
                break;
            out << line;
            size += line.size();
        }
    }
    SetSettingsFile(file.Path());
    ASSERT_EQ(SettingsFileRefusal(), "");
    EXPECT_EQ(GetSettingString(kDirSaveEMF), "/scores");
    // Only the write is captured, as that is when entries are left out and noted.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(WriteSettingInt(kZoomWndFlags, 7));
    const std::string log = testing::internal::GetCapturedStderr();
    // A file over the limit would be refused at the next start, and the program's own settings
    // would be lost with it.
    EXPECT_LE(std::filesystem::file_size(file.Path()), kSettingsFileLimit);
    EXPECT_NE(log.find("\"Hand Edited/a key with spaces"), std::string::npos)
        << "each entry left out is noted: " << log.substr(0, 200);
    EXPECT_EQ(log.find("ZoomWndFlags"), std::string::npos) << "the program's own entries stay";

    SetSettingsFile(file.Path());
    EXPECT_EQ(SettingsFileRefusal(), "") << "the second start reads the file";
    EXPECT_EQ(GetSettingInt(kZoomWndFlags), 7);
    EXPECT_EQ(GetSettingString(kDirSaveEMF), "/scores");
    EXPECT_EQ(GetProfileString("Hand Edited", "a key with spaces 0", ""), "1")
        << "only what did not fit was left out";
}

TEST(SettingsStore, BinaryReadsCopyOnlyWhatIsStored)
{
    TempSettingsFile file;
    // The nines mark the bytes a read leaves alone.
    std::array<std::uint8_t, 6> buffer{9, 9, 9, 9, 9, 9};
    // There is a built-in block with this number, but a read with nothing stored does not fall
    // back to it; it fails and leaves the buffer untouched.
    EXPECT_FALSE(GetSettingBinary(kApplication, buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 6>{9, 9, 9, 9, 9, 9}));

    const std::uint8_t stored[] = {1, 2, 3};
    ASSERT_TRUE(WriteSettingBinary(kApplication, stored, sizeof stored));
    EXPECT_TRUE(GetSettingBinary(kApplication, buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 6>{1, 2, 3, 9, 9, 9})) << "the tail stays";

    std::array<std::uint8_t, 2> small{};
    // Success does not mean that the whole block was copied: two of the three stored bytes arrive
    // and the result is still true.
    EXPECT_TRUE(GetSettingBinary(kApplication, small.data(), small.size()));
    EXPECT_EQ(small, (std::array<std::uint8_t, 2>{1, 2})) << "cut to the buffer";

    ASSERT_TRUE(WriteSettingString(kApplication, "text"));
    EXPECT_FALSE(GetSettingBinary(kApplication, buffer.data(), buffer.size()))
        << "a text is not a byte block";
}

TEST(SettingsStore, RectanglesAreSixteenBitsAWay)
{
    struct Row {
        const char* name;
        SettingRect written;
        SettingRect read;
    };
    // Only the low 16 bits are kept and read back as signed: 70000 - 65536 is 4464, 40000 - 65536
    // is -25536, and 65535 becomes -1.
    const Row rows[] = {
        {"plain", {10, 20, 610, 420}, {10, 20, 610, 420}},
        {"negative", {-5, -40, 300, 200}, {-5, -40, 300, 200}},
        {"beyond 16 bits is cut and sign-extended",
         {70000, -70000, 40000, 65535},
         {4464, -4464, -25536, -1}},
    };
    TempSettingsFile file;
    SettingRect out;
    EXPECT_FALSE(GetSettingRect(kApplication, out)) << "nothing stored";
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteSettingRect(kApplication, row.written)) << row.name;
        ASSERT_TRUE(GetSettingRect(kApplication, out)) << row.name;
        EXPECT_EQ(out.left, row.read.left) << row.name;
        EXPECT_EQ(out.top, row.read.top) << row.name;
        EXPECT_EQ(out.right, row.read.right) << row.name;
        EXPECT_EQ(out.bottom, row.read.bottom) << row.name;
    }
    // Four sides of two bytes need 8 bytes; this block has 4.
    const std::uint8_t shortBlock[] = {1, 0, 2, 0};
    ASSERT_TRUE(WriteSettingBinary(kApplication, shortBlock, sizeof shortBlock));
    EXPECT_FALSE(GetSettingRect(kApplication, out)) << "fewer than 8 bytes is no rectangle";
}

TEST(SettingsStore, WritesAnIniFileBySectionAndKey)
{
    TempSettingsFile file;
    ASSERT_TRUE(WriteSettingInt(kZoomWndFlags, 93));
    ASSERT_TRUE(WriteProfileString("ControlBars\\ToolBar", "Visible", "1"));
    ASSERT_TRUE(FlushSettings());
    EXPECT_EQ(SettingsFilePath(), file.Path());
    const std::string text = fileText(file.Path());
    // The key must follow its section heading directly, with no space around the equals sign.
    EXPECT_NE(text.find("[Settings]\nZoomWndFlags=93\n"), std::string::npos) << text;
    EXPECT_EQ(GetProfileString("ControlBars\\ToolBar", "Visible", ""), "1");
    // Written as the text "1" and read as a number; the 5 is returned only when the entry cannot
    // be found.
    EXPECT_EQ(GetProfileInt("ControlBars\\ToolBar", "Visible", 5), 1);
    EXPECT_EQ(GetProfileInt("ControlBars\\ToolBar", "Missing", 5), 5);
    EXPECT_EQ(GetProfileInt("", "Visible", 5), 5) << "an empty section is never looked up";
    EXPECT_FALSE(WriteProfileInt("Settings", "", 1));

    // A fresh store on the same file reads what the first wrote.
    SetSettingsFile(file.Path());
    EXPECT_EQ(GetSettingInt(kZoomWndFlags), 93);
}

TEST(SettingsStore, DeletingTheApplicationKeyWipesEverything)
{
    TempSettingsFile file;
    ASSERT_TRUE(WriteSettingInt(kZoomWndFlags, 1));
    ASSERT_TRUE(WriteProfileString("Recent File List", "File1", "/a/b.vov"));
    // Without a key path the call fails and must not touch what is stored, which the next line
    // checks.
    EXPECT_FALSE(DeleteProfileKey(kNoSuchId, kSettingsApp)) << "no key path";
    EXPECT_EQ(GetSettingInt(kZoomWndFlags), 1);
    // Removes entries of other sections too, not just those under "Settings": the integer falls
    // back to its built-in default and the recent file to the one passed in.
    EXPECT_TRUE(DeleteProfileKey(kKeyPath, kSettingsApp));
    EXPECT_EQ(GetSettingInt(kZoomWndFlags), 65796);
    EXPECT_EQ(GetProfileString("Recent File List", "File1", "none"), "none");
}

TEST(ResourceBlob, LoadsBuiltInBlocksIntoClearedBuffers)
{
    struct Row {
        const char* name;
        int id;
        std::size_t length;
        // The size of the block itself, not the number of bytes copied: the block with id 10
        // reports 28 although only 4 bytes fit the buffer.
        std::size_t size;
        std::vector<std::uint8_t> expected;
    };
    const Row rows[] = {
        {"whole block", 15, 2, 2, {0x01, 0x06}},
        {"longer buffer is cleared past the block", 107, 5, 2, {0xFF, 0x00, 0, 0, 0}},
        {"shorter buffer takes the start", 10, 4, 28, {0xB7, 0xFD, 0x7D, 0x06}},
        {"missing block clears the buffer", kNoSuchId, 3, 0, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        // Filled with 0xAA so that a byte the load neither copies nor clears would show.
        std::vector<std::uint8_t> buffer(row.length, 0xAA);
        CResourceBlob blob;
        EXPECT_EQ(blob.Load(row.id, buffer.data(), buffer.size()), row.size) << row.name;
        EXPECT_EQ(blob.Size(), row.size) << row.name;
        EXPECT_EQ(buffer, row.expected) << row.name;
        blob.Release();
        EXPECT_EQ(blob.Data(), nullptr);
        EXPECT_EQ(blob.Size(), 0u);
    }
    // Built from an id alone, the object takes the block's size without a buffer to copy into.
    EXPECT_EQ(CResourceBlob(14).Size(), 173u) << "VOVView's default is shorter than its block";
}
