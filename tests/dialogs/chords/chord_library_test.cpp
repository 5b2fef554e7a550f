/*
 * Takes chord libraries through real files: an external script turns a JSON description into
 * library files, whole or damaged, the library loads and saves them, and the script reads a saved
 * file back. The environment variables set by ChordFolders decide where the default library lies,
 * so that object must exist before a default library is loaded or saved. Other tests work on
 * chords in memory, where they find labels, mark a primary chord and sort, or name a bare diagram
 * from the library. Message boxes are replaced by a recorder, whose calls are counted.
 */
#include "dialogs/chord_library.h"
#include "dialogs/chord_library_file.h"
#include "dialogs/chord_naming_pass.h"
#include "dialogs/chord_symbol.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// A fresh config and data folder, named to the program through the
// environment, removed afterwards.
class ChordFolders
{
public:
    // mkdtemp replaces the X's in the buffer it is given, which is why the pattern is a modifiable
    // string. The variables belong to the whole process, so two of these objects must not be alive
    // at once.
    ChordFolders()
    {
        std::string pattern = (fs::temp_directory_path() / "orvanta-chords-XXXXXX").string();
        m_Root = ::mkdtemp(pattern.data());
        fs::create_directories(m_Root / "data");
        ::setenv("XDG_CONFIG_HOME", (m_Root / "config").c_str(), 1);
        ::setenv("ORVANTA_DATA_DIR", (m_Root / "data").c_str(), 1);
    }
    ~ChordFolders()
    {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("ORVANTA_DATA_DIR");
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(m_Root, ec);
    }
    // A copy would delete the folder and unset the variables while the other object still uses
    // them.
    ChordFolders(const ChordFolders&) = delete;
    ChordFolders& operator=(const ChordFolders&) = delete;

    fs::path Root() const { return m_Root; }
    fs::path UserFile() const { return DefaultChordLibraryLocations().m_User; }

private:
    fs::path m_Root;
};

// Returns what the command writes to standard output and fails the test when it exits with
// anything but 0. The loop ends when fread gives 0 at the end of the stream; a pipe that cannot be
// opened gives an empty text.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

// Binary mode keeps the bytes as they are, so two results can be compared to show that a file was
// not written.
std::string readFile(const fs::path& path)
{
    std::ifstream in{path, std::ios::binary};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Three chords with a barre, as the tool writes them for `version`.
fs::path writeLibrary(const fs::path& folder, int version, const char* fault = "null")
{
    const fs::path spec = folder / "spec.json";
    // Version and fault are part of the name, so files of different kinds can lie side by side:
    // version 3 with the fault cut becomes v3cut.gcl. The spec itself is overwritten by each call.
    const fs::path out = folder / ("v" + std::to_string(version) + fault + ".gcl");
    // The stream is a temporary that closes at the end of this statement, so the spec is complete
    // on disk before the tool reads it. The fault is quoted unless it is null, which JSON needs
    // bare.
    std::ofstream{spec} << R"({"version": )" << version << R"(, "fault": )"
                        << (std::string{fault} == "null" ? "null" : "\"" + std::string{fault} + "\"")
                        << R"(, "chords": [
        {"root": 1, "tonality": "M", "extension": "7", "grid": 101, "position": 1,
         "strings": [32, 19, 18, 16, 17, 16]},
        {"root": 4, "grid": 101, "position": 1, "strings": [20881, 19, 19, 18, 17, 17]},
        {"root": 135, "augmentation": "sus", "grid": 101, "position": 2,
         "strings": [32, 20625, 19, 19, 19, 17]}]})";
    run(std::string{ORVANTA_PYTHON} + " " + ORVANTA_GCL_TOOL + " write " + spec.string() + " " + out.string());
    return out;
}

class ChordLibraryFiles : public ::testing::Test
{
protected:
    ChordFolders m_Folders;
};

TEST_F(ChordLibraryFiles, ReadsEveryVersionWithBarreRowsInPlace)
{
    for (const int version : {0, 1, 2, 3}) {
        ChordLibrary library;
        ASSERT_EQ(library.LoadChordFile(writeLibrary(m_Folders.Root(), version)), 3) << version;
        EXPECT_EQ(ComposeLabel(library.Chords()[0], 0), "Cmaj7");
        // 0x5191 is the 20881 of the spec: the top digit 5 is the string where the barre ends and
        // the next digit its row, 1 here and 0 in 0x5091. Whichever version is read, the loaded
        // words must have this one layout.
        EXPECT_EQ(library.Chords()[1].m_awStrings[0], 0x5191) << "barre on row 1, version " << version;
        EXPECT_EQ(library.Chords()[2].m_awStrings[1], 0x5091) << "barre on row 0, version " << version;
        // Root 135 is 7, the letter B, plus 128 for the flat.
        EXPECT_EQ(ComposeLabel(library.Chords()[2], 0), "Bbsus");
    }
}

TEST_F(ChordLibraryFiles, RefusesDamagedFilesWithoutTouchingTheList)
{
    // A cut file or a bad count is Unreadable, while a wrong mark or the version number 4 makes
    // the file Foreign.
    struct Case {
        int version;
        const char* fault;
        ChordFileFault expected;
    } cases[] = {
        {3, "cut", ChordFileFault::Unreadable},
        {2, "cut", ChordFileFault::Unreadable},
        {3, "count-over", ChordFileFault::Unreadable},
        {3, "count-max", ChordFileFault::Unreadable},
        {3, "count-negative", ChordFileFault::Unreadable},
        {4, "null", ChordFileFault::Foreign},
        {3, "magic", ChordFileFault::Foreign},
    };
    for (const Case& c : cases) {
        ChordLibrary library;
        // The list is filled first, so a failed load that emptied it would show in the count.
        library.LoadBuiltInChords();
        const int before = library.Count();
        ChordFileFault fault = ChordFileFault::None;
        EXPECT_EQ(library.LoadChordFile(writeLibrary(m_Folders.Root(), c.version, c.fault), &fault), -1)
            << c.fault;
        EXPECT_EQ(fault, c.expected) << c.fault;
        EXPECT_EQ(library.Count(), before) << c.fault;
    }
}

// A library file larger than any chord library is refused before it is
// read, the list kept, and Import says why: a file of many megabytes took
// seconds and hundreds of megabytes to read whole.
TEST_F(ChordLibraryFiles, AFileLargerThanALibraryCanBeIsRefusedUnread)
{
    const fs::path path = m_Folders.Root() / "huge.gcl";
    // A whole version 3 library of as many chords as the size holds, one
    // byte past the limit.
    fs::copy_file(writeLibrary(m_Folders.Root(), 3), path);
    const std::uint64_t size = kChordFileLimit + 1;
    // The header takes 12 bytes: the mark, the version and the count, four each. The count is made
    // to agree with the size, so that the refusal can come from the limit alone.
    const std::uint32_t count = std::uint32_t((size - 12) / sizeof(GuitarChord));
    {
        // Opening for both reading and writing keeps the content already there. The count sits at
        // offset 8 and is written lowest byte first.
        std::fstream file{path, std::ios::binary | std::ios::in | std::ios::out};
        file.seekp(8);
        for (int i = 0; i < 4; ++i)
            file.put(char((count >> (8 * i)) & 0xFF));
    }
    fs::resize_file(path, size);
    ChordLibrary library;
    library.LoadBuiltInChords();
    const int before = library.Count();
    ChordFileFault fault = ChordFileFault::None;
    EXPECT_EQ(library.LoadChordFile(path, &fault), -1);
    EXPECT_EQ(fault, ChordFileFault::TooLarge);
    EXPECT_EQ(library.Count(), before);

    ScriptedMessageBox box;
    EXPECT_FALSE(ImportChordFile(library, path));
    EXPECT_EQ(library.Count(), before);
    ASSERT_EQ(box.Calls().size(), 1u);
    ASSERT_EQ(box.Calls()[0].args.size(), 2u);
    EXPECT_EQ(box.Calls()[0].args[0], path.string());
    EXPECT_NE(box.Calls()[0].args[1].find("larger than a chord library can be"), std::string::npos)
        << box.Calls()[0].args[1];
    // A file of the limit's size holds as many chords and is read.
    fs::resize_file(path, size - 1);
    // One byte less brings the file to the limit without changing the number of whole records, so
    // the count in the header still holds.
    EXPECT_EQ(library.LoadChordFile(path, &fault), int(count));
    EXPECT_EQ(fault, ChordFileFault::None);
}

TEST_F(ChordLibraryFiles, SavedFileIsReadByTheTool)
{
    ChordLibrary library;
    // The source is a version 1 file and the saved one reads as version 3, so saving converts. The
    // barre word 20881 must come through with its row still in place.
    ASSERT_EQ(library.LoadChordFile(writeLibrary(m_Folders.Root(), 1)), 3);
    const fs::path saved = m_Folders.Root() / "saved.gcl";
    std::string error;
    ASSERT_TRUE(library.SaveChordFile(saved, &error)) << error;
    const std::string json = run(std::string{ORVANTA_PYTHON} + " " + ORVANTA_GCL_TOOL + " parse " + saved.string());
    EXPECT_NE(json.find(R"("version": 3)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("strings": [20881, 19, 19, 18, 17, 17])"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("tonality": "M", "extension": "7")"), std::string::npos) << json;
}

// Each row is looked up on two sides: in the built-in library through FindExact, and in the tool's
// reading of the chord blocks as a list of decimal words. The first row must appear there as 0,
// 19, 18, 16, 17, 16.
TEST(ChordBuiltIn, HoldsTheTellingRowsTheToolReads)
{
    ChordLibrary library;
    ASSERT_GT(library.LoadBuiltInChords(), 0);
    const std::string json = run(std::string{ORVANTA_PYTHON} + " " + ORVANTA_GCL_TOOL + " parse-builtin " +
                                 ORVANTA_CHORD_BLOCKS);
    struct Row {
        std::uint8_t bass;
        const char* augmentation;
        std::vector<std::uint16_t> words;
        bool primary;
    } rows[] = {
        {0, "", {0, 0x13, 0x12, 0x10, 0x11, 0x10}, true},
        {5, "", {0x13, 0x20, 0x12, 0x10, 0x11, 0x10}, false},
        {0, "sus", {0x20, 0x13, 0x20, 0x10, 0x5091, 0x11}, false},
    };
    for (const Row& row : rows) {
        GuitarChord chord{};
        SetLabel(chord, 1, row.bass, "", "", row.augmentation);
        chord.m_bGrid = kDefaultGrid;
        chord.m_bPosition = static_cast<std::uint8_t>(1 | (row.primary ? kPrimaryChord : 0));
        std::string words;
        for (std::size_t i = 0; i < row.words.size(); ++i) {
            chord.m_awStrings[i] = row.words[i];
            words += (i ? ", " : "") + std::to_string(row.words[i]);
        }
        EXPECT_GE(library.FindExact(chord), 0) << ComposeLabel(chord, 0);
        EXPECT_NE(json.find("\"strings\": [" + words + "]"), std::string::npos) << words;
    }
}

TEST(ChordLibraryOrder, FindLabelSpellsTonalitiesAlikeButNotExtensions)
{
    ChordLibrary library;
    GuitarChord stored{};
    SetLabel(stored, 1, 0, "M", "7", "SUS");
    library.AppendChord(stored);
    // M, maj and ma count as one tonality and the augmentation ignores letter case. For the
    // tonality letter case matters: m does not find the stored M.
    struct Case {
        const char* tonality;
        const char* extension;
        const char* augmentation;
        int found;
    } cases[] = {
        {"maj", "7", "sus", 0},
        {"ma", "7", "Sus", 0},
        {"M", "7 ", "sus", -1}, // a trailing space counts
        {"m", "7", "sus", -1},
    };
    for (const Case& c : cases) {
        GuitarChord typed{};
        // Set directly: SetLabel would shorten the typed tonality itself.
        typed.m_bRoot = 1;
        SetChordText(typed.m_szTonality, c.tonality, 4);
        SetChordText(typed.m_szExtension, c.extension, 6);
        SetChordText(typed.m_szAugmentation, c.augmentation, 10);
        EXPECT_EQ(library.FindLabel(typed), c.found) << c.tonality << "|" << c.extension << "|";
    }
}

TEST(ChordLibraryOrder, SetPrimaryThenSortPutsItFirst)
{
    ChordLibrary library;
    GuitarChord g{};
    SetLabel(g, 5, 0, "", "", "");
    g.m_bGrid = kDefaultGrid;
    // The positions are appended out of order, so the sort has work to do: 5 comes first as the
    // primary, then 1 and 3.
    for (std::uint8_t position : {std::uint8_t{3}, std::uint8_t{1}, std::uint8_t{5}}) {
        g.m_bPosition = position;
        library.AppendChord(g);
    }
    GuitarChord c{};
    SetLabel(c, 1, 0, "", "", "");
    c.m_bGrid = kDefaultGrid;
    c.m_bPosition = 1 | kPrimaryChord;
    library.AppendChord(c);
    EXPECT_EQ(library.SetPrimary(2), 3);
    library.SortChords();
    EXPECT_EQ(library.Chords()[0].m_bRoot, 1) << "C before G";
    EXPECT_EQ(library.Chords()[1].m_bPosition, 5 | kPrimaryChord) << "the primary G first";
    EXPECT_EQ(library.Chords()[2].m_bPosition, 1);
    EXPECT_EQ(library.Chords()[3].m_bPosition, 3);
    // CountVariants takes a library index and turns it into the place among the variants, counted
    // from 0. Entry 3 is the last of three G chords, so the result is 3 and index becomes 2; 9 is
    // past the end and gives 0 and -1.
    int index = 3;
    EXPECT_EQ(library.CountVariants(index), 3);
    EXPECT_EQ(index, 2);
    index = 9;
    EXPECT_EQ(library.CountVariants(index), 0);
    EXPECT_EQ(index, -1);
    // The C chord has a primary mark of its own, so the count is limited to root 5: one primary is
    // expected for the label, not for the library.
    int primaries = 0;
    for (const GuitarChord& chord : library.Chords())
        primaries += chord.m_bRoot == 5 && (chord.m_bPosition & kPrimaryChord) ? 1 : 0;
    EXPECT_EQ(primaries, 1);
}

TEST_F(ChordLibraryFiles, DamagedDefaultOrImportKeepsLibraryAndFile)
{
    for (const char* fault : {"cut", "count-over", "count-negative", "magic"}) {
        const fs::path damaged = writeLibrary(m_Folders.Root(), 3, fault);
        // The bytes are kept before any load, so both blocks can show that neither loading the
        // default library nor importing writes to the damaged file.
        const std::string bytes = readFile(damaged);
        fs::create_directories(m_Folders.UserFile().parent_path());
        fs::copy_file(damaged, m_Folders.UserFile(), fs::copy_options::overwrite_existing);
        {
            // Each block has a recorder of its own, so one message is expected of the default load
            // and one of the import.
            ScriptedMessageBox messages;
            ChordLibrary library;
            EXPECT_GT(LoadDefaultChords(library), 0) << fault;
            ChordLibrary builtIn;
            builtIn.LoadBuiltInChords();
            EXPECT_EQ(library.Count(), builtIn.Count()) << "the built-in chords, " << fault;
            ASSERT_EQ(messages.Calls().size(), 1u) << fault;
            if (std::string{fault} != "magic") {
                EXPECT_NE(messages.Calls()[0].Text().find(m_Folders.UserFile().string()), std::string::npos);
            }
            EXPECT_EQ(readFile(m_Folders.UserFile()), bytes) << "left alone, " << fault;
        }
        {
            ScriptedMessageBox messages;
            ChordLibrary library;
            library.LoadChordFile(writeLibrary(m_Folders.Root(), 3));
            EXPECT_FALSE(ImportChordFile(library, damaged)) << fault;
            ASSERT_EQ(messages.Calls().size(), 1u);
            if (std::string{fault} != "magic") {
                EXPECT_EQ(library.Count(), 3) << "unchanged, " << fault;
                EXPECT_NE(messages.Calls()[0].Text().find(damaged.string()), std::string::npos);
            }
            EXPECT_EQ(readFile(damaged), bytes);
        }
    }
}

TEST_F(ChordLibraryFiles, DefaultLibraryPrefersTheUsersCopyAndSavesOnlyThere)
{
    ScriptedMessageBox messages;
    ChordLibrary shipped;
    shipped.LoadChordFile(writeLibrary(m_Folders.Root(), 2));
    std::string error;
    ASSERT_TRUE(shipped.SaveChordFile(DefaultChordLibraryLocations().m_Shipped, &error)) << error;
    ChordLibrary library;
    // There is no user file yet, so the first load takes the three shipped chords. After one is
    // removed and the rest saved, the user's file has two chords and takes precedence, while the
    // shipped one still gives three.
    EXPECT_EQ(LoadDefaultChords(library), 3) << "the shipped copy";
    library.RemoveChords(0, 1);
    ASSERT_TRUE(SaveDefaultChords(library));
    ChordLibrary again;
    EXPECT_EQ(LoadDefaultChords(again), 2) << "the user's copy";
    EXPECT_EQ(shipped.LoadChordFile(DefaultChordLibraryLocations().m_Shipped), 3) << "never written";
    EXPECT_TRUE(messages.Calls().empty());
}

} // namespace

namespace
{

// x32010 in open position.
GuitarChord shapeC(std::uint8_t root)
{
    GuitarChord c{};
    ResetDiagram(c);
    c.m_bRoot = root;
    // 0x20 is a muted string, 0x13, 0x12 and 0x11 are dots on rows 3, 2 and 1, and 0x10 is an open
    // string.
    const std::uint16_t words[] = {0x20, 0x13, 0x12, 0x10, 0x11, 0x10};
    std::copy(std::begin(words), std::end(words), c.m_awStrings);
    return c;
}

} // namespace

// A recognised diagram takes the label of the library chord of its shape
// that the key's accidentals prefer; a shape the library lacks stays as it
// was.
TEST(ChordNamingPass, TheKeyChoosesBetweenEnharmonicLabels)
{
    // Declared first, so that the save and the load below go to the temporary folder and the
    // folder is removed last.
    ChordFolders folders;
    ChordLibrary library;
    // All three chords have the same shape, so the shape alone cannot decide the label; the kind
    // of key has to.
    for (const std::uint8_t root : {std::uint8_t{2 | kNoteFlat}, std::uint8_t{1 | kNoteSharp},
                                    std::uint8_t{1}})
        library.AppendChord(shapeC(root));
    ASSERT_TRUE(SaveDefaultChords(library));
    CChordNamingPass pass;
    ASSERT_TRUE(pass.Load());
    struct Case {
        std::uint8_t keyKind;
        const char* label;
    } cases[] = {{0x00, "Db"}, {0x01, "Db"}, {0x10, "C#"}};
    for (const Case& c : cases) {
        ChordDiagramRecord record{};
        // Root 0 leaves the diagram without a label. The pass gets the record as raw bytes and
        // writes the label into it.
        record.m_Chord = shapeC(0);
        pass.Name(reinterpret_cast<std::uint8_t*>(&record), c.keyKind);
        EXPECT_EQ(ComposeLabel(record.m_Chord, 0), c.label) << int{c.keyKind};
    }
    ChordDiagramRecord other{};
    other.m_Chord = shapeC(0);
    // A dot on string 0 instead of the cross makes a shape the library lacks. The whole record is
    // compared afterwards, header included, so a change anywhere in it would fail the test.
    other.m_Chord.m_awStrings[0] = 0x13;
    const ChordDiagramRecord before = other;
    pass.Name(reinterpret_cast<std::uint8_t*>(&other), 0);
    EXPECT_EQ(std::memcmp(&before, &other, sizeof other), 0);
}

// The sort compares packed keys; whatever it puts next to each other must
// stand in the order the label and diagram comparisons give, on labels that
// differ only late in a long augmentation, in letter case or in spelling.
TEST(ChordLibrarySort, NeighboursStandInTheComparisonsOrder)
{
    ChordLibrary library;
    ASSERT_GT(library.LoadBuiltInChords(), 0);
    const struct {
        std::uint8_t root;
        const char* tonality;
        const char* extension;
        const char* augmentation;
        std::uint8_t bass;
    } labels[] = {
        {1, "maj7", "", "(add C)xyz", 0}, {1, "M", "", "(add C)xyZ", 0}, {1, "M", "", "(add C)xy", 0},
        {1, "min", "7", "(ADD9)", 0},     {1, "m", "7", "(add9)", 3},    {1 | kNoteFlat, "", "", "", 0},
        {7 | kNoteSharp, "dim", "", "", 0}, {1, "", "7 ", "", 0},        {1, "", "7", "", 5 | kNoteFlat},
    };
    // Each of the nine labels goes in twice with a fret word of its own, from 0x11 up to 0x22. The
    // plain chord is appended before the primary one, so the sort has to turn each pair round.
    std::uint16_t fret = 0x11;
    for (const auto& l : labels) {
        GuitarChord c{};
        ResetDiagram(c);
        SetLabel(c, l.root, l.bass, l.tonality, l.extension, l.augmentation);
        c.m_awStrings[1] = fret++;
        library.AppendChord(c);
        c.m_awStrings[1] = fret++;
        c.m_bPosition |= kPrimaryChord;
        library.AppendChord(c);
    }
    library.SortChords();
    const auto chords = library.Chords();
    // Labels decide the order first. Among equal labels a primary chord may not follow a plain
    // one, and the diagrams decide when both chords are primary or both are plain.
    for (std::size_t i = 1; i < chords.size(); ++i) {
        const GuitarChord& a = chords[i - 1];
        const GuitarChord& b = chords[i];
        const int label = CompareChordLabels(a, b);
        ASSERT_LE(label, 0) << ComposeLabel(a, 0) << " before " << ComposeLabel(b, 0);
        if (label != 0)
            continue;
        const bool primaryA = (a.m_bPosition & kPrimaryChord) != 0;
        const bool primaryB = (b.m_bPosition & kPrimaryChord) != 0;
        ASSERT_TRUE(primaryA || !primaryB) << ComposeLabel(a, 0);
        if (primaryA == primaryB) {
            EXPECT_LE(CompareChordDiagrams(a, b), 0) << ComposeLabel(a, 0);
        }
    }
}
