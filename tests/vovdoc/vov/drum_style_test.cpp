// Drum style files read from the style folders, and the pattern list's
// lines, limits and swaps that the Automatic Drum Track dialog shows.

#include "support/drum_style_folders.h"
#include "support/scripted_message_box.h"
#include "vovdoc/drum_pattern_list.h"
#include "vovdoc/drum_style_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

CDrumData named(const std::string& name)
{
    CDrumData entry;
    entry.m_strName = name;
    return entry;
}

} // namespace

TEST(DrumStyle, LoadingReadsTheHeaderAndStrokesOrRefusesTheFile)
{
    DrumStyleFolders folders;
    ASSERT_TRUE(folders.Written());
    struct Row {
        const char* name;
        bool ok;
        int genre, beats, bars;
        std::size_t strokes;
    };
    const Row rows[] = {
        {"Beat Four", true, 0, 4, 1, 4},
        {"Version Zero", true, 2, 4, 1, 1},
        // Bars and beats are at least 1.
        {"Zero Header", true, 5, 1, 1, 0},
        // Raised to the largest stroke's bar and beat + 1.
        {"Bar Three", true, 0, 6, 4, 1},
        {"Genre Past", true, 24, 4, 1, 1},
        // ".ovd" in any case.
        {"Upper Case", true, 9, 2, 1, 1},
        {"Version Two", false, 0, 1, 1, 0},
        {"Bad Magic", false, 0, 1, 1, 0},
        // Counts the file does not hold are refused before reading strokes;
        // the header read before the failure stays.
        {"Negative Count", false, 0, 4, 1, 0},
        {"Count Beyond", false, 0, 4, 1, 0},
        // Cut after the beats: what was read stays.
        {"Truncated", false, 0, 4, 1, 0},
        {"Missing", false, 0, 1, 1, 0},
        // A silent entry needs no file.
        {"", true, 0, 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDrumData entry = named(row.name);
        EXPECT_EQ(entry.LoadStyle(true), row.ok);
        EXPECT_EQ(entry.m_bGenre, row.genre);
        EXPECT_EQ(entry.m_nBeats, row.beats);
        EXPECT_EQ(entry.m_nBars, row.bars);
        EXPECT_EQ(entry.m_aNotes.size(), row.strokes);
        EXPECT_EQ(entry.HasNotes(), row.strokes != 0);
    }

    CDrumData version0 = named("Version Zero");
    ASSERT_TRUE(version0.LoadStyle(true));
    EXPECT_EQ(version0.m_aNotes.front(), (CDrumNote{0, 1, 250, 44, 100, 64}));
    // Without strokes only the header is read.
    CDrumData header = named("Beat Four");
    EXPECT_TRUE(header.LoadStyle(false));
    EXPECT_EQ(header.m_nBeats, 4);
    EXPECT_FALSE(header.HasNotes());
}

// A style file larger than a style can be is refused before it is read
// and said once for its pattern, however often the pattern's strokes are
// asked for: a style file of many megabytes took seconds and hundreds of
// megabytes to read.
TEST(DrumStyle, AFileLargerThanAStyleCanBeIsRefusedUnreadAndSaidOnce)
{
    DrumStyleFolders folders;
    ASSERT_TRUE(folders.Written());
    const std::filesystem::path beat = FindDrumStyleFile("Beat Four");
    ASSERT_FALSE(beat.empty());
    const std::filesystem::path huge = beat.parent_path() / "Huge.ovd";
    std::filesystem::copy_file(beat, huge);
    std::filesystem::resize_file(huge, kStyleFileLimit + 1);
    ScriptedMessageBox box;
    CDrumPatternList list;
    list.AddFrom("Huge", 0);
    EXPECT_FALSE(list.EnsureLoaded());
    EXPECT_FALSE(list.EnsureLoaded());
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_STYLE_FILE_TOO_LARGE);
    EXPECT_EQ(box.Calls()[0].args,
              (std::vector<std::string>{huge.string(), std::to_string(kStyleFileLimit)}));
    // A file of the limit's size is read: the strokes its count names.
    std::filesystem::resize_file(huge, kStyleFileLimit);
    CDrumData entry = named("Huge");
    EXPECT_TRUE(entry.LoadStyle(true));
    EXPECT_EQ(entry.m_aNotes.size(), 4u);
    EXPECT_EQ(box.Calls().size(), 1u);
}

TEST(DrumStyle, NamesGenresAndFolders)
{
    DrumStyleFolders folders;
    ASSERT_TRUE(folders.Written());
    CDrumData entry;
    entry.SetNameFromFile("two.dots.ovd");
    EXPECT_EQ(entry.m_strName, "two");
    EXPECT_FALSE(entry.LoadStyle(true)) << "two.ovd does not exist";

    EXPECT_STREQ(GetDrumGenreName(0), "Rock");
    EXPECT_STREQ(GetDrumGenreName(3), "Rhytm & Blues");
    EXPECT_STREQ(GetDrumGenreName(23), "Waltz");
    EXPECT_STREQ(GetDrumGenreName(24), "Unknown");
    EXPECT_STREQ(GetDrumGenreName(255), "Unknown");

    // The user's copy of a style comes first and hides the program's.
    std::filesystem::create_directories(folders.UserFolder());
    std::filesystem::copy_file(folders.ProgramFolder() / "Beat Three.ovd",
                               folders.UserFolder() / "beat four.OVD");
    std::ofstream(folders.UserFolder() / "notes.txt") << "not a style";
    const std::vector<DrumStyleFile> files = ListDrumStyleFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front().m_strFileName, "beat four.OVD");
    int fours = 0;
    for (const DrumStyleFile& file : files)
        fours += file.m_strFileName == "Beat Four.ovd" || file.m_strFileName == "beat four.OVD";
    EXPECT_EQ(fours, 1);
    EXPECT_EQ(files.size(), 17u);
    CDrumData four = named("Beat Four");
    ASSERT_TRUE(four.LoadStyle(true));
    EXPECT_EQ(four.m_bGenre, 23) << "the user's file";
    EXPECT_EQ(four.GetStylePath(false), folders.UserFolder() / "beat four.OVD");
}

TEST(DrumStyle, PatternsLoadTheirStrokesOnDemand)
{
    CDrumPatternList list;
    list.AddFrom("Missing", 0);
    list.AddFrom("Beat Four", 4);
    // Made before the style folder holds the style: no strokes yet.
    EXPECT_EQ(list.CountNamed(), 2);
    DrumStyleFolders folders;
    ASSERT_TRUE(folders.Written());
    EXPECT_TRUE(list.EnsureLoaded());
    EXPECT_TRUE(list.FindAt(4)->HasNotes());
    EXPECT_FALSE(list.FindAt(0)->HasNotes());

    CDrumPatternList silent;
    silent.AddFrom("Missing", 2);
    silent.AddFrom("", 6);
    EXPECT_FALSE(silent.EnsureLoaded());
    // Inserting loads the strokes at once.
    silent.AddFrom("Two Bars", 8);
    EXPECT_TRUE(silent.FindAt(8)->HasNotes());
}

TEST(DrumStyle, ListLinesShowOneBasedMeasures)
{
    CDrumData entry = named("Rock");
    EXPECT_EQ(entry.FormatRange(), "  1 - ...\tRock");
    entry.m_nBegin = 4;
    entry.m_nEnd = 9;
    EXPECT_EQ(entry.FormatRange(), "  5 - 10 \tRock");
    entry.m_strName.clear();
    entry.m_nBegin = 99;
    entry.m_nEnd = 1233;
    EXPECT_EQ(entry.FormatRange(), "100 - 1234\t");
}

TEST(DrumStyle, LimitsOfTheSelectedEntry)
{
    CDrumPatternList list;
    list.AddRange("A", 0, 3);
    list.AddRange("B", 7, 9);
    list.AddRange("C", 10, kDrumOpenEnd);
    ASSERT_EQ(list.GetCount(), 4); // A, silence 4..6, B, C
    struct Row {
        int selected;
        std::int32_t begin, end;
    };
    const Row rows[] = {
        {0, 0, 8},             // first entry; B's end - 1
        {1, 0, 8},             // the search back stops before the first entry
        {2, 0, kDrumEndLimit}, // A is the first entry: not a limit; C runs on
        {3, 8, kDrumEndLimit}, // B's begin + 1; an open end
        {-1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selected);
        list.Select(row.selected);
        EXPECT_EQ(list.GetBeginLimit(), row.begin);
        EXPECT_EQ(list.GetEndLimit(), row.end);
    }

    CDrumPatternList closed;
    closed.AddRange("A", 0, 3);
    closed.AddRange("B", 4, 6);
    closed.Select(1);
    // The silence after B runs to the open end before a named entry.
    EXPECT_EQ(closed.GetEndLimit(), kDrumEndLimit);
}

TEST(DrumStyle, SwapsExchangeRangesWithTheNeighbour)
{
    CDrumPatternList list;
    list.AddRange("A", 0, 1);
    list.AddRange("B", 2, 9);
    list.AddRange("C", 10, kDrumOpenEnd);
    list.Select(1);
    EXPECT_FALSE(list.IsFirstSelected());
    EXPECT_FALSE(list.IsLastSelected());
    ASSERT_TRUE(list.SwapWithPrevious());
    std::vector<std::string> order;
    for (const CDrumData& e : list.Entries())
        order.push_back(e.FormatRange());
    EXPECT_EQ(order, (std::vector<std::string>{"  1 - 2  \tB", "  3 - 10 \tA", " 11 - ...\tC"}));

    list.Select(0);
    EXPECT_TRUE(list.IsFirstSelected());
    EXPECT_FALSE(list.SwapWithPrevious());
    list.Select(2);
    EXPECT_TRUE(list.IsLastSelected());
    EXPECT_FALSE(list.SwapWithNext());
    list.Select(1);
    ASSERT_TRUE(list.SwapWithNext());
    EXPECT_EQ(list.Entries()[1].m_strName, "C");
    EXPECT_EQ(list.Entries()[2].m_nEnd, kDrumOpenEnd);
    list.Select(-1);
    EXPECT_TRUE(list.IsLastSelected()) << "no selection counts as the last";
    EXPECT_FALSE(list.SwapWithPrevious());
    EXPECT_FALSE(list.SwapWithNext());
}
