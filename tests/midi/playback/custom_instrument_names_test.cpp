// The custom instrument file: names read by section and key, cut and
// trimmed as they are stored, files that Python's configparser wrote and
// reads back, and a file that cannot be read keeping the names there were
// and saying so.

#include "midi/playback/custom_instrument_names.h"

#include "midi/playback/instrument_names.h"
#include "support/scripted_message_box.h"

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <vector>

namespace
{

// Checks the custom name tables from text to file and back. Parsing is tried on strings alone,
// while the load and save tests go through real files in a temporary folder and read the outcome
// from CustomNames(), one state that outlives a test. The tests that use this state therefore
// load, save or set names of their own before checking it. A Python script stands on the other
// side of the file format: it writes files for the loader and prints what the saver wrote.
struct ParseRow {
    const char* name;
    std::string text;
    int instrument;             // the instrument index checked
    std::string instrumentName; // its expected name
    int drum;                   // the drum key checked
    std::string drumName;       // its expected name
};

TEST(CustomInstrumentNames, ParsesSectionsAndKeys)
{
    const std::string longName(70, 'x');
    // Where a row is about one table, the other column expects an empty name, so a name landing in
    // the wrong table can show. 0=Early stands before any header, and program 0 staying empty
    // proves it was dropped. In the last row the cut at 63 leaves 61 x's and two blanks, and
    // trimming then brings the name to 61.
    const ParseRow rows[] = {
        {"both sections", "[InstrumentNames]\n0=Piano\n[DrumNames]\n36=Kick\n", 0, "Piano", 36,
         "Kick"},
        {"section names in any case, blanks cut", "[instrumentnames]\n  7 =  Harp  \r\n", 7, "Harp",
         0, ""},
        {"the first of a repeated key", "[DrumNames]\n38=Snare\n38=Other\n", 0, "", 38, "Snare"},
        {"keys out of range and not numbers are skipped",
         "[InstrumentNames]\n128=Over\n-1=Under\n1x=Odd\n127=Last\n", 127, "Last", 0, ""},
        {"another section's keys are not names", "[Other]\n3=Nope\n[InstrumentNames]\n4=Yes\n", 3,
         "", 0, ""},
        {"lines before any section and comments", "0=Early\n[DrumNames]\n;1=Comment\n1=Real\n", 0,
         "", 1, "Real"},
        {"a name is cut to 63 characters", "[InstrumentNames]\n5=" + longName + "\n", 5,
         longName.substr(0, kCustomNameLength), 0, ""},
        {"a cut that ends in blanks leaves them out",
         "[InstrumentNames]\n6=" + longName.substr(0, 61) + "   tail\n", 6, longName.substr(0, 61),
         0, ""},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<CustomInstrumentNames> parsed = ParseCustomNames(row.text);
        // Has to stop the test, since reading through an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(parsed.has_value());
        const CustomInstrumentNames& names = *parsed;
        EXPECT_EQ(names.aInstruments[static_cast<std::size_t>(row.instrument)], row.instrumentName);
        EXPECT_EQ(names.aDrums[static_cast<std::size_t>(row.drum)], row.drumName);
    }
}

// The loads build on one another, so their order matters: a file with drums sets the named keys,
// one without drums replaces the names but keeps those keys, and the failing loads must then leave
// Flute and its path in place.
TEST(CustomInstrumentNames, LoadingRecordsTheNamedDrumKeysAndKeepsNamesOnFailure)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("kit.cif").toStdString();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(path) << "[InstrumentNames]\n0=Organ\n[DrumNames]\n50=High\n44=Pedal\n";
    ASSERT_EQ(LoadInstrumentNamesSetting(path), 1);
    EXPECT_EQ(CustomNames().aInstruments[0], "Organ");
    EXPECT_EQ(CustomNames().strPath, path);
    // A first key and a span: 44 is the lowest named key, and 44 to 50 inclusive is 50 - 44 + 1 =
    // 7 keys. The span counts the unnamed keys between them, and the file listing 50 first makes
    // no difference.
    EXPECT_EQ(GetNamedDrumKeys(), (NamedDrumKeys{44, 7}));

    const std::string noDrums = folder.filePath("nodrums.cif").toStdString();
    std::ofstream(noDrums) << "[InstrumentNames]\n0=Flute\n";
    ASSERT_EQ(LoadInstrumentNamesSetting(noDrums), 1);
    EXPECT_EQ(CustomNames().aInstruments[0], "Flute");
    EXPECT_EQ(GetNamedDrumKeys(), (NamedDrumKeys{44, 7})) << "names without drums keep the keys";

    const std::string foreign = folder.filePath("foreign.cif").toStdString();
    std::ofstream(foreign) << "[Settings]\n0=Not a name\n";
    // Three ways to fail: no such file, a folder instead of a file, and a readable file with
    // neither of the two sections.
    for (const std::string& bad : {folder.filePath("missing.cif").toStdString(),
                                   folder.path().toStdString(), foreign}) {
        SCOPED_TRACE(bad);
        // Made anew for each path, so that the single call counted below belongs to this load.
        ScriptedMessageBox box;
        EXPECT_EQ(LoadInstrumentNamesSetting(bad), 0);
        EXPECT_EQ(CustomNames().aInstruments[0], "Flute") << "the names there were stay";
        EXPECT_EQ(CustomNames().strPath, noDrums);
        ASSERT_EQ(box.Calls().size(), 1U) << "every failure is shown";
        EXPECT_EQ(box.Calls()[0].Text(), "Cannot load instrument names from file:\n" + bad);
    }
    ScriptedMessageBox box;
    // The result is the same 0 as for a failure; the absence of a message tells the two apart.
    EXPECT_EQ(LoadInstrumentNamesSetting(""), 0);
    EXPECT_TRUE(box.Calls().empty()) << "no file named is no failure";
}

// Runs the fixture script on `arguments` and returns what it prints.
std::string runNameFiles(const std::string& arguments)
{
    // popen hands this line to a shell, so callers put single quotes around the paths in their
    // arguments.
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_NAME_FILES + " " +
                                arguments;
    // pclose as the deleter waits for the script to end, so the files it writes are finished when
    // this function returns. A null pipe is not passed to the deleter and gives empty output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[256];
    // fgets takes at most 255 characters at a time; a longer line arrives in pieces that are
    // joined here.
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        output += buffer;
    return output;
}

struct FileRow {
    const char* file;
    bool drum;         // a drum name, else an instrument name
    int index;         // the program or key
    std::string name;  // what it reads, in Windows-1252
};

// Besides the names that must be there, the rows ask for entries that must be empty, such as key
// 37 between the named 36 and 38, so that a name stored one place off is caught.
TEST(CustomInstrumentNames, ReadsFilesConfigparserWrote)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = folder.path().toStdString();
    runNameFiles("write '" + dir + "'");
    const FileRow rows[] = {
        {"crlf.cif", false, 0, "Studio Grand"},
        {"crlf.cif", false, 127, "Thunder"},
        {"crlf.cif", true, 35, "Kick"},
        {"crlf.cif", false, 1, ""},
        {"lf.cif", false, 127, "Thunder"},
        {"lf.cif", true, 35, "Kick"},
        {"accent.cif", false, 3, "Piano \xE9lectrique"},
        {"long.cif", false, 9, std::string(kCustomNameLength, 'L')},
        {"drums_only.cif", true, 36, "Big Kick"},
        {"drums_only.cif", true, 38, "Tight Snare"},
        {"drums_only.cif", true, 37, ""},
        {"drums_only.cif", false, 0, ""},
    };
    for (const FileRow& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + std::to_string(row.index));
        ASSERT_EQ(LoadCustomNames(dir + "/" + row.file), 1);
        const auto& table = row.drum ? CustomNames().aDrums : CustomNames().aInstruments;
        EXPECT_EQ(table[static_cast<std::size_t>(row.index)], row.name);
    }
    // Now the whole tables are checked. Names from the files loaded earlier, such as program 0 of
    // crlf.cif, must be gone: a load replaces both tables, even the one whose section the file
    // lacks.
    ASSERT_EQ(LoadCustomNames(dir + "/drums_only.cif"), 1);
    for (int i = 0; i < kCustomNameCount; ++i) {
        EXPECT_EQ(CustomNames().aInstruments[static_cast<std::size_t>(i)], "") << i;
        if (i != 36 && i != 38) {
            EXPECT_EQ(CustomNames().aDrums[static_cast<std::size_t>(i)], "") << i;
        }
    }
    EXPECT_EQ(LoadCustomNames(dir + "/foreign.cif"), 0) << "neither section: not a names file";
    EXPECT_EQ(CustomNames().aDrums[36], "Big Kick") << "the names there were stay";
}

// Names a few entries, saves them and has the script print the file, then spoils the names in
// memory and loads the file again, so that the final comparison cannot pass on names that were
// simply still there.
TEST(CustomInstrumentNames, SavingWritesEveryKeyAndReadsBackByteForByte)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("saved.cif").toStdString();
    // Names left by an earlier test in the same process would otherwise turn up among the named
    // lines below.
    for (int i = 0; i < kCustomNameCount; ++i) {
        SetCustomInstrumentName(i, "");
        SetCustomDrumName(i, "");
    }
    // The escape is the single byte E9, because the l after it is no hexadecimal digit.
    SetCustomInstrumentName(3, "Piano \xE9lectrique");
    // A semicolon and an equals sign inside a name must neither end it nor split it.
    SetCustomDrumName(127, "Last; with = signs");
    // Names the reader would change: one whose cut to 63 characters ends in
    // a blank, one with blanks before it, one of two lines.
    SetCustomInstrumentName(4, std::string(62, 'x') + " tail");
    SetCustomInstrumentName(5, "  Organ");
    SetCustomDrumName(36, "Kick\nDrum");
    // Names are cut and trimmed when they are set, not just when a file is read: 62 x's and a
    // blank fill the 63 characters, and the blank is then dropped.
    EXPECT_EQ(CustomNames().aInstruments[4], std::string(62, 'x'));
    // The two set numbers choose whose names are written: the custom sets stand for the names set
    // above, while 0 and 7 further down write the General Midi ones.
    ASSERT_EQ(SaveCustomNames(kCustomInstrumentSet, kCustomDrumSet, path), 1);
    EXPECT_EQ(CustomNames().strPath, path);

    std::istringstream lines(runNameFiles("read '" + path + "'"));
    std::string line;
    int keys = 0;
    std::vector<std::string> named;
    while (std::getline(lines, line)) {
        ++keys;
        // The name follows the equals sign in hexadecimal, so an empty name leaves that sign as
        // the last character.
        if (line.back() != '=')
            named.push_back(line);
    }
    EXPECT_EQ(keys, 2 * kCustomNameCount) << "every key, the empty names too";
    std::string xs; // the 62 x's, as the reader writes them in hexadecimal
    for (int i = 0; i < 62; ++i)
        xs += "78";
    // Two digits make a byte, so the lengths show the trimming: ten digits for program 5 are the
    // five letters of Organ without its blanks, and eight for drum key 36 are Kick without its
    // second line.
    EXPECT_EQ(named,
              (std::vector<std::string>{"InstrumentNames 3=5069616e6f20e96c6563747269717565",
                                        "InstrumentNames 4=" + xs, "InstrumentNames 5=4f7267616e",
                                        "DrumNames 36=4b69636b",
                                        "DrumNames 127=4c6173743b2077697468203d207369676e73"}));

    // A copy, because the next loop overwrites the names it is compared with later.
    const CustomInstrumentNames saved = CustomNames();
    for (int i = 0; i < kCustomNameCount; ++i) {
        SetCustomInstrumentName(i, "changed");
        SetCustomDrumName(i, "changed");
    }
    ASSERT_EQ(LoadCustomNames(path), 1);
    EXPECT_EQ(CustomNames().aInstruments, saved.aInstruments);
    EXPECT_EQ(CustomNames().aDrums, saved.aDrums);

    // The General Midi sets are saved as their names.
    ASSERT_EQ(SaveCustomNames(0, 7, path), 1);
    ASSERT_EQ(LoadCustomNames(path), 1);
    EXPECT_EQ(CustomNames().aInstruments[127], "Gun Shot");
    EXPECT_EQ(CustomNames().aDrums[35], "Acou Bass Drum");
    // The General Midi drum names begin at key 35, so key 34 is written and read back empty.
    EXPECT_EQ(CustomNames().aDrums[34], "");
}

// Two saves fail, one into folders that do not exist and one onto a folder. Neither may change the
// recorded path or the file saved before them, which is loaded at the end to show that it still
// reads.
TEST(CustomInstrumentNames, AFailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("kept.cif").toStdString();
    ASSERT_EQ(SaveCustomNames(0, 7, path), 1);
    const std::string elsewhere = folder.filePath("no/such/folder/x.cif").toStdString();
    EXPECT_EQ(SaveCustomNames(0, 7, elsewhere), 0);
    EXPECT_EQ(CustomNames().strPath, path) << "the path of a failed save is not kept";
    EXPECT_EQ(SaveCustomNames(0, 7, folder.path().toStdString()), 0) << "a folder";
    ASSERT_EQ(LoadCustomNames(path), 1);
    EXPECT_EQ(CustomNames().aInstruments[0], "Grand Piano");
}

} // namespace
