// The custom instrument file: names read by section and key, cut and
// trimmed as they are stored, and a file that cannot be read keeping the
// names there were.

#include "midi/conversion/custom_instrument_names.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Checks how custom instrument and drum names are parsed from text and how loading a file replaces
// the names in force. The parsing test works on returned values alone, so its rows are
// independent. The loading test goes through state shared by `LoadInstrumentNamesSetting`,
// `CustomNames` and `GetNamedDrumKeys`; each step builds on what the previous load left, so their
// order matters.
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
    // Seven characters over the limit of 63, so the cut is visible.
    const std::string longName(70, 'x');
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
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.name);
        const CustomInstrumentNames names = ParseCustomNames(row.text);
        // An empty expected name asserts that the key got none, as with key 3 of the unrelated
        // section.
        EXPECT_EQ(names.aInstruments[static_cast<std::size_t>(row.instrument)], row.instrumentName);
        EXPECT_EQ(names.aDrums[static_cast<std::size_t>(row.drum)], row.drumName);
    }
}

TEST(CustomInstrumentNames, LoadingRecordsTheNamedDrumKeysAndKeepsNamesOnFailure)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("kit.cif").toStdString();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(path) << "[InstrumentNames]\n0=Organ\n[DrumNames]\n50=High\n44=Pedal\n";
    ASSERT_EQ(LoadInstrumentNamesSetting(path), 1);
    EXPECT_EQ(CustomNames().aInstruments[0], "Organ");
    EXPECT_EQ(CustomNames().strPath, path);
    // Keys 44 to 50 span 50 - 44 + 1 = 7, with the unnamed ones between counted. The file lists 50
    // first, so file order does not matter.
    EXPECT_EQ(GetNamedDrumKeys(), (NamedDrumKeys{44, 7}));

    const std::string noDrums = folder.filePath("nodrums.cif").toStdString();
    std::ofstream(noDrums) << "[InstrumentNames]\n0=Flute\n";
    ASSERT_EQ(LoadInstrumentNamesSetting(noDrums), 1);
    EXPECT_EQ(CustomNames().aInstruments[0], "Flute");
    // The instrument names are replaced, yet the key range from the first file remains.
    EXPECT_EQ(GetNamedDrumKeys(), (NamedDrumKeys{44, 7})) << "names without drums keep the keys";

    // A missing file and a folder are among the paths that must be refused.
    for (const std::string& bad : {std::string(), folder.filePath("missing.cif").toStdString(),
                                   folder.path().toStdString()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(LoadInstrumentNamesSetting(bad), 0);
        // "Flute" comes from the second load, so a failed load that cleared or reset the names
        // would show here.
        EXPECT_EQ(CustomNames().aInstruments[0], "Flute") << "the names there were stay";
    }
}

} // namespace
