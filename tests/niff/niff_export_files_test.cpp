// The files of an export: one per score part or one for all, each whole or
// not at all, the first failure ending the export with one message.

#include "niff/niff_export_files.h"
#include "niff/niff_form.h"
#include "niff_test_support.h"
#include "support/scripted_message_box.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace
{

// Binary mode keeps the bytes as they are on disk. A path that cannot be opened gives an empty
// string, so a missing file shows up as a failed comparison in the caller.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file with the length table and one page per score part it holds.
NiffFileBuilder pages(std::vector<int>& asked)
{
    // The lambda holds a reference to asked, so that vector must outlive the builder. Each call
    // appends its score part, which records both the order and the number of calls.
    return [&asked](CNiffForm& form, int scorePart) {
        asked.push_back(scorePart);
        form.NewChunkLengthTable(form.SetupList());
        // Runs scorePart + 2 times: once for -1, twice for 0. Even the single-file call therefore
        // gets a page.
        for (int page = 0; page <= scorePart + 1; ++page)
            form.AddPage();
        return !form.HasError();
    };
}

TEST(NiffExportFiles, OneScorePartKeepsTheChosenName)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    std::vector<int> asked;
    EXPECT_EQ(WriteNiffFiles(folder.Path("song.nif"), 1, false, pages(asked)), kNiffExportDone);
    EXPECT_EQ(asked, std::vector<int>{0});
    EXPECT_EQ(RunNiffTool({"check", folder.Path("song.nif")}).nExit, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("song_part1.nif")));
    EXPECT_TRUE(box.Calls().empty());
}

TEST(NiffExportFiles, SeveralScorePartsTakeNumberedNames)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    std::vector<int> asked;
    EXPECT_EQ(WriteNiffFiles(folder.Path("song.nif"), 3, false, pages(asked)), kNiffExportDone);
    // The builder is given indexes from 0 while the names count from 1, so index 2 belongs to
    // song_part3.nif.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    for (const char* name : {"song_part1.nif", "song_part2.nif", "song_part3.nif"}) {
        const ToolRun check = RunNiffTool({"check", folder.Path(name)});
        EXPECT_EQ(check.nExit, 0) << name << check.strOutput;
    }
    // With several files the chosen name only lends its stem and extension.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("song.nif")));
}

TEST(NiffExportFiles, SingleFileHoldsEveryScorePart)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    std::vector<int> asked;
    EXPECT_EQ(WriteNiffFiles(folder.Path("song.fin"), 3, true, pages(asked)), kNiffExportDone);
    // A single call with -1 stands for the whole score, in place of one call per index.
    EXPECT_EQ(asked, std::vector<int>{-1});
    // The form type follows the four-byte id and four-byte length at the head of a RIFF file. With
    // fewer than 8 bytes substr throws, which fails the test as well.
    EXPECT_EQ(contentOf(folder.Path("song.fin")).substr(8, 4), "FFIN");
}

TEST(NiffExportFiles, FailureInTheSecondFileKeepsTheFirstAndTheOld)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the export starts.
    std::ofstream(folder.Path("song_part2.nif")) << "older second";
    std::vector<int> asked;
    const NiffFileBuilder build = [&asked](CNiffForm& form, int scorePart) {
        asked.push_back(scorePart);
        form.NewChunkLengthTable(form.SetupList());
        // The second score part names a note with no staff to go to.
        if (scorePart == 1)
            form.NewNotehead(nullptr);
        // Answers true even for the second score part, so kNiffExportNotBuilt has to come from the
        // error kept in the form.
        return true;
    };
    EXPECT_EQ(WriteNiffFiles(folder.Path("song.nif"), 3, false, build), kNiffExportNotBuilt);
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    EXPECT_EQ(RunNiffTool({"check", folder.Path("song_part1.nif")}).nExit, 0);
    EXPECT_EQ(contentOf(folder.Path("song_part2.nif")), "older second");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("song_part3.nif")));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_NIFF_NOT_WRITTEN);
    EXPECT_EQ(box.Calls()[0].args, std::vector<std::string>{folder.Path("song_part2.nif")});
    EXPECT_EQ(box.Calls()[0].detail, NiffErrorText(NiffError::NoList));
}

TEST(NiffExportFiles, FileThatCannotBeWrittenSaysWhy)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    std::vector<int> asked;
    const std::string path = folder.Path("no such folder/song.nif");
    EXPECT_EQ(WriteNiffFiles(path, 1, false, pages(asked)), kNiffExportNotWritten);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].Text(), "The NIFF file " + path + " could not be written.");
    // The reason depends on the system, so only its presence is checked.
    EXPECT_NE(box.Calls()[0].detail, "");
}

TEST(NiffExportFiles, ScoreWithoutScorePartsWritesNothing)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    std::vector<int> asked;
    // Having nothing to export counts as done, not as a failure.
    EXPECT_EQ(WriteNiffFiles(folder.Path("song.nif"), 0, false, pages(asked)), kNiffExportDone);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("")));
}

} // namespace
