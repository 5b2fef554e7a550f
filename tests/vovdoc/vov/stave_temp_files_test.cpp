/*
 * Saves a score's staves to snapshot files, loads them back, and checks the file sizes, the stave
 * bytes and what is left in the folder. Some tests go through CScore, whose SaveStaves and
 * LoadStaves use the store that InstalledTempFiles sets globally, so that has to exist before a
 * score saves. Others hand plain byte blocks to a CStaveTempFiles of their own. Refused loads are
 * mostly proved by changing a stave after the snapshot and finding the change still there. The
 * last tests turn to left-over files and the private folder.
 */
#include "store/locked_node.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/scripted_message_box.h"
#include "vov_test_support.h"
#include "vovdoc/stave_temp_files.h"
#include "vovdoc/vovdoc_strings.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// Installs real snapshot files in a folder of the test while it lives.
struct InstalledTempFiles {
    // Has to stay declared before the store: members are destroyed in reverse order, so the store
    // goes while its folder object is still alive.
    TempFolder folder;
    CStaveTempFiles files{folder.path};
    InstalledTempFiles() { SetStaveFileStore(&files); }
    // Runs before the members are destroyed, so the global pointer is cleared while the store
    // still exists.
    ~InstalledTempFiles() { SetStaveFileStore(nullptr); }
};

// One score part, page and system with two staves of 1024 and 2048 bytes.
struct TwoStaves : TestScore {
    // Only stave 1 is grown, so a full snapshot takes 1024 + 2048 = 3072 bytes, and byte 2000 lies
    // within stave 1 but would be past the end of stave 0.
    TwoStaves() : TestScore({.staves = 2})
    {
        EXPECT_TRUE(SelectStave(0, 0, 0, 0, 1));
        EXPECT_EQ(GrowStave(context, 0), 2048);
        ResetCursor(context, 0);
    }
    // Moves cursor 1 onto the stave and leaves it there; callers reset cursor 1 when they are done
    // with the pointer.
    StaveHeader* Stave(int index)
    {
        EXPECT_TRUE(SelectStave(1, 0, 0, 0, index));
        return GetStaveHeader(context, 1);
    }
    CScore score{header, context};
};

// The files in the folder.
std::size_t fileCount(const std::string& folder)
{
    // A default-constructed directory_iterator is the end, so the distance is the number of
    // entries directly in the folder, whatever their names.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

// Writes `value` into the stave's byte `at` as an edit does, through a lock
// for writing.
void writeStaveByte(TwoStaves& score, int stave, int at, std::uint8_t value)
{
    score.Stave(stave);
    // Copied out while cursor 1 still stands on the stave, because the cursor is reset before the
    // block is locked.
    const HBLOCK handle = score.context->m_aCursors[1].m_ahBlock[CD_STAVE];
    ResetCursor(score.context, 1);
    WithLockedNode<std::uint8_t>(handle, [&](std::uint8_t& block) { (&block)[at] = value; });
}

std::uint8_t staveByte(TwoStaves& score, int stave, int at)
{
    // The value is taken before the reset, since the pointer comes from the cursor's position.
    const std::uint8_t value = reinterpret_cast<std::uint8_t*>(score.Stave(stave))[at];
    ResetCursor(score.context, 1);
    return value;
}

void makeFiles(const std::string& folder, int count)
{
    for (int i = 0; i < count; ++i)
        WriteFileBytes(folder + "/OVU" + std::to_string(1000 + i) + ".TMP", {1});
}

} // namespace

TEST(StaveTempFiles, AScoreIsSavedWholeAndLoadedBack)
{
    InstalledTempFiles installed;
    TwoStaves score;
    char name[kPathLength] = {};
    ASSERT_EQ(score.score.SaveStaves(name), 1);
    const std::filesystem::path path(name);
    EXPECT_EQ(path.parent_path(), std::filesystem::path(installed.folder.path));
    EXPECT_EQ(path.filename().string().substr(0, 3), "OVU");
    EXPECT_EQ(path.extension(), ".TMP");
    EXPECT_EQ(std::filesystem::file_size(path), 3072u);

    // A change after the snapshot is taken back by loading it.
    auto* block = reinterpret_cast<std::uint8_t*>(score.Stave(1));
    const std::uint8_t saved = block[2000];
    // The cast wraps 255 to 0, so the new byte differs from the saved one whatever that was.
    block[2000] = static_cast<std::uint8_t>(saved + 1);
    ResetCursor(score.context, 1);
    ASSERT_EQ(score.score.LoadStaves(name), 1);
    EXPECT_EQ(score.Stave(1)->m_nSize, 2048);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(score.Stave(1))[2000], saved);
    ResetCursor(score.context, 1);
}

// A snapshot after an edit writes only the stave the edit changed; the other
// comes from the file of the snapshot before, which stays while the later one
// reads from it.
TEST(StaveTempFiles, ASnapshotWritesOnlyTheStavesChangedSinceTheLast)
{
    InstalledTempFiles installed;
    TwoStaves score;
    char before[kPathLength] = {};
    ASSERT_EQ(score.score.SaveStaves(before), 1);
    EXPECT_EQ(std::filesystem::file_size(before), 3072u);
    const std::uint8_t first = staveByte(score, 1, 2000);
    writeStaveByte(score, 1, 2000, static_cast<std::uint8_t>(first + 1));
    char after[kPathLength] = {};
    ASSERT_EQ(score.score.SaveStaves(after), 1);
    EXPECT_EQ(std::filesystem::file_size(after), 2048u) << "the second stave only";

    ASSERT_EQ(score.score.LoadStaves(before), 1);
    EXPECT_EQ(staveByte(score, 1, 2000), first);
    const std::string removed = before;
    DeleteStaveFile(before);
    // Counts snapshots, not files: the first one can no longer be loaded, yet its file stays
    // because the later snapshot finds stave 0's 1024 bytes there.
    EXPECT_EQ(installed.files.SnapshotCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(removed)) << "the later snapshot reads from it";
    EXPECT_EQ(score.score.LoadStaves(removed.c_str()), 0) << "a removed snapshot is gone";
    // Stave 0 is changed too, so the load below has to fetch its old byte from the first file;
    // without this edit the check would pass even if stave 0 were never read.
    const std::uint8_t other = staveByte(score, 0, 500);
    writeStaveByte(score, 0, 500, static_cast<std::uint8_t>(other + 1));
    ASSERT_EQ(score.score.LoadStaves(after), 1);
    EXPECT_EQ(staveByte(score, 1, 2000), first + 1);
    EXPECT_EQ(staveByte(score, 0, 500), other) << "read from the removed snapshot's file";
}

// A snapshot whose staves lie in a file changed behind the store's back is
// refused, and the score is left as it was.
TEST(StaveTempFiles, ASnapshotReadingFromAChangedFileIsRefused)
{
    const struct Row {
        const char* name;
        std::size_t keep; // bytes of the first snapshot's file left
    } rows[] = {{"cut short", 1000}, {"grown", 3073}};
    // The later snapshot needs only stave 0 from the first file. Cutting that to 1000 bytes
    // damages the stave's 1024, but 3073 leaves each saved byte in place and adds one zero, so a
    // wrong size is enough for a refusal.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InstalledTempFiles installed;
        TwoStaves score;
        char before[kPathLength] = {};
        ASSERT_EQ(score.score.SaveStaves(before), 1);
        writeStaveByte(score, 1, 2000, 0x11);
        char after[kPathLength] = {};
        ASSERT_EQ(score.score.SaveStaves(after), 1);
        auto bytes = ReadFileBytes(before);
        bytes.resize(row.keep, 0);
        WriteFileBytes(before, bytes);
        // Differs from the 0x11 held by the later snapshot, so a load that went through would
        // show.
        writeStaveByte(score, 1, 2000, 0x22);
        EXPECT_EQ(score.score.LoadStaves(after), 0);
        EXPECT_EQ(staveByte(score, 1, 2000), 0x22);
    }
}

// Files no snapshot reads from are written over by the next snapshots, a
// few kept for that; the store takes every file it wrote with it.
TEST(StaveTempFiles, FilesNoSnapshotNeedsAreReusedAndGoWithTheStore)
{
    // Lives outside the inner scope, so the final count of 0 is the work of the store's destructor
    // and not of the folder's removal.
    TempFolder folder;
    std::vector<std::string> names;
    {
        CStaveTempFiles files(folder.path);
        const std::vector<std::uint8_t> block(1024, 7);
        const StaveBytes one(block);
        // Equal contents still get a file for each call, hence six files.
        for (int i = 0; i < 6; ++i)
            names.push_back(files.SaveBlocks(std::span(&one, 1)));
        EXPECT_EQ(fileCount(folder.path), 6u);
        for (const std::string& name : names) {
            files.Remove(name);
            // Holds for the kept files as well: the two that remain no longer go by the names of
            // their snapshots.
            EXPECT_FALSE(std::filesystem::exists(name));
        }
        EXPECT_EQ(fileCount(folder.path), 2u) << "two kept to be written over";
        const std::string again = files.SaveBlocks(std::span(&one, 1));
        EXPECT_EQ(fileCount(folder.path), 2u) << "a kept file written over";
        std::vector<std::uint8_t> read;
        ASSERT_TRUE(files.Load(again, read));
        EXPECT_EQ(read, block);
    }
    EXPECT_EQ(fileCount(folder.path), 0u);
}

// More blocks than one call of the system writes: the file holds them one
// after another, and reading it back hands them over as one part.
TEST(StaveTempFiles, ManyBlocksAreWrittenOneAfterAnother)
{
    TempFolder folder;
    CStaveTempFiles files(folder.path);
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::uint8_t> all;
    // Sizes run from 1 to 7 bytes and the value follows the index, so block 8 is two bytes of 8.
    // Neighbours differ in value, which makes a lost or swapped block visible in the comparison.
    for (int i = 0; i < 2500; ++i) {
        blocks.emplace_back(static_cast<std::size_t>(1 + i % 7), static_cast<std::uint8_t>(i));
        all.insert(all.end(), blocks.back().begin(), blocks.back().end());
    }
    // An empty block adds nothing.
    blocks.insert(blocks.begin() + 1000, std::vector<std::uint8_t>());
    const std::vector<StaveBytes> spans(blocks.begin(), blocks.end());
    const std::string name = files.SaveBlocks(spans);
    ASSERT_NE(name, "");
    EXPECT_EQ(ReadFileBytes(name), all);
    std::vector<std::vector<std::uint8_t>> parts;
    ASSERT_TRUE(files.ReadBlocks(name, [&parts](std::span<const StaveBytes> given) {
        for (const StaveBytes part : given)
            parts.emplace_back(part.begin(), part.end());
        return true;
    }));
    EXPECT_EQ(parts, std::vector<std::vector<std::uint8_t>>{all});
    files.Remove(name);
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(StaveTempFiles, ASnapshotThatDoesNotFitIsRefused)
{
    struct Row {
        const char* name;
        std::size_t keep; // bytes of the snapshot left in the file
    };
    // The full file is 3072 bytes. 1024 ends exactly between the staves, 2500 leaves 1476 of the
    // second stave's 2048 bytes, and 3073 holds everything plus one zero.
    const Row rows[] = {
        {"nothing", 0},
        {"the first stave only", 1024},
        {"the second stave cut short", 2500},
        {"a byte too many", 3073},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InstalledTempFiles installed;
        TwoStaves score;
        char name[kPathLength] = {};
        ASSERT_EQ(score.score.SaveStaves(name), 1);
        auto bytes = ReadFileBytes(name);
        bytes.resize(row.keep, 0);
        WriteFileBytes(name, bytes);
        auto* block = reinterpret_cast<std::uint8_t*>(score.Stave(0));
        // Marks stave 0 after the snapshot. With 1024 bytes left that stave could still be read in
        // full, so the mark shows that nothing is copied before the whole file is accepted.
        block[500] = 0x5A;
        ResetCursor(score.context, 1);
        EXPECT_EQ(score.score.LoadStaves(name), 0);
        EXPECT_EQ(reinterpret_cast<std::uint8_t*>(score.Stave(0))[500], 0x5A);
        ResetCursor(score.context, 1);
    }
}

TEST(StaveTempFiles, ASnapshotOfAnotherTreeIsRefused)
{
    InstalledTempFiles installed;
    // Three staves of 1024 bytes also make 3072, the total of TwoStaves, so the file size alone
    // cannot tell the two trees apart.
    TestScore three({.staves = 3});
    CScore other(three.header, three.context);
    char name[kPathLength] = {};
    ASSERT_EQ(other.SaveStaves(name), 1);
    TwoStaves score;
    EXPECT_EQ(score.score.LoadStaves(name), 0);
}

TEST(StaveTempFiles, OnlyFilesOfTheFolderAreTouched)
{
    InstalledTempFiles installed;
    TempFolder elsewhere;
    const std::string outside = elsewhere.path + "/OVU1.TMP";
    // Name and size would suit a snapshot; what differs is that the file lies elsewhere and the
    // store did not write it.
    WriteFileBytes(outside, std::vector<std::uint8_t>(3072, 0));
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(installed.files.Load(outside, bytes));
    installed.files.Remove(outside);
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST(StaveTempFiles, LeftOversAreRemovedWithANoticeAbove16)
{
    struct Row {
        int files;
        bool notice;
    };
    // The notice starts above 16, so 16 and 17 stand on either side of the limit; the files are
    // removed in both cases.
    const Row rows[] = {{0, false}, {16, false}, {17, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.files);
        TempFolder folder;
        makeFiles(folder.path, row.files);
        // One decoy has only the extension and the other only the prefix. Neither may be removed
        // or added to the returned count.
        WriteFileBytes(folder.path + "/other.TMP", {1});
        WriteFileBytes(folder.path + "/OVU1.txt", {1});
        ScriptedMessageBox box;
        EXPECT_EQ(RemoveStaleUndoFilesAtStartup(folder.path), row.files);
        EXPECT_EQ(!box.Calls().empty(), row.notice);
        if (row.notice) {
            EXPECT_EQ(box.Calls()[0].textId, IDS_VOV_UNDO_FILES_REMOVED);
            EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Information);
        }
        EXPECT_TRUE(std::filesystem::exists(folder.path + "/other.TMP"));
        EXPECT_TRUE(std::filesystem::exists(folder.path + "/OVU1.txt"));
    }
}

TEST(StaveTempFiles, ThePrivateFolderIsTheUsersAlone)
{
    TempFolder base;
    const char* saved = std::getenv("TMPDIR");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", base.path.c_str(), 1);
    const std::string folder = PrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), std::filesystem::path(base.path));
    struct stat info {
    };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder others can enter is not used.
    ::chmod(folder.c_str(), 0755);
    // The folder from the first call still exists, now with mode 0755, and the answer is an empty
    // name.
    EXPECT_EQ(PrivateTempFolder(), "");
    // The environment belongs to the whole process, so TMPDIR is put back for the tests that run
    // afterwards.
    if (previous.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", previous.c_str(), 1);
}
