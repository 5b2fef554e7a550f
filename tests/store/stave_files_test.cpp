// Whole-score stave snapshots: the in-memory store that keeps equal stave
// blocks once, and the saving and loading of a version's staves through it
// and through a store that keeps each snapshot as one run of bytes.

#include "platform/block_write_stamps.h"
#include "store/memory_stave_files.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/stave_block_pool.h"
#include "store/stave_files.h"
#include "store/vov_object.h"
#include "support/score_fixture.h"
#include "support/stave_images.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes concat(const std::vector<Bytes>& blocks)
{
    Bytes all;
    for (const Bytes& block : blocks)
        all.insert(all.end(), block.begin(), block.end());
    return all;
}

std::vector<StaveBytes> spans(const std::vector<Bytes>& blocks)
{
    return {blocks.begin(), blocks.end()};
}

// What ReadBlocks hands over, copied out part by part.
std::vector<Bytes> readParts(IStaveFileStore& store, const std::string& name)
{
    std::vector<Bytes> parts;
    const bool read = store.ReadBlocks(name, [&parts](std::span<const StaveBytes> given) {
        for (const StaveBytes part : given)
            parts.emplace_back(part.begin(), part.end());
        return true;
    });
    EXPECT_TRUE(read) << name;
    return parts;
}

// A store that keeps each snapshot as one run of bytes, through the
// interface's own block functions, and can refuse to save or load.
struct FlatFiles : IStaveFileStore {
    std::map<std::string, Bytes> files;
    bool failSaves = false;
    bool failLoads = false;
    int next = 0;
    std::string Save(Bytes bytes) override
    {
        if (failSaves)
            return {};
        const std::string name = "flat" + std::to_string(next++);
        files[name] = std::move(bytes);
        return name;
    }
    bool Load(const std::string& name, Bytes& bytes) override
    {
        const auto it = files.find(name);
        if (failLoads || it == files.end())
            return false;
        bytes = it->second;
        return true;
    }
    void Remove(const std::string& name) override { files.erase(name); }
};

// Installs a store for the length of a test.
struct InstalledStore {
    explicit InstalledStore(IStaveFileStore* store) : previous(SetStaveFileStore(store)) {}
    ~InstalledStore() { SetStaveFileStore(previous); }
    IStaveFileStore* previous;
};

void addClef(TestScore& score, int stave)
{
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, stave));
    GoToObject(score.context, 0, GetStaveHeader(score.context, 0)->m_nLastObject);
    ASSERT_NE(NewObject(score.context, 0, g_VovObjTypes[OT_CLEF].m_bSize, OT_CLEF), nullptr);
    ResetCursor(score.context, 0);
}

void growStave(TestScore& score, int stave)
{
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, stave));
    ASSERT_EQ(GrowStave(score.context, 0), 2 * kNewStaveBlockSize);
    ResetCursor(score.context, 0);
}

} // namespace

TEST(MemoryStaveFiles, EqualBlocksAreKeptOnceAndOutliveTheSnapshotThatSavedThemFirst)
{
    CMemoryStaveFiles store;
    const std::vector<Bytes> first = {Bytes(1024, 1), Bytes(2048, 2), Bytes(1024, 1)};
    const std::vector<Bytes> second = {Bytes(1024, 1), Bytes(1024, 3)};
    const std::string a = store.SaveBlocks(spans(first));
    EXPECT_EQ(store.BlockCount(), 2u) << "the two equal blocks are kept once";
    const std::string b = store.SaveBlocks(spans(second));
    ASSERT_NE(a, b);
    EXPECT_EQ(store.BlockCount(), 3u) << "the second snapshot shares the block of ones";

    store.Remove(a);
    EXPECT_EQ(store.FileCount(), 1u);
    EXPECT_EQ(store.BlockCount(), 2u) << "the block of twos went with the only snapshot holding it";
    EXPECT_EQ(readParts(store, b), second);
    Bytes loaded;
    ASSERT_TRUE(store.Load(b, loaded));
    EXPECT_EQ(loaded, concat(second));

    store.Remove(b);
    EXPECT_EQ(store.FileCount(), 0u);
    EXPECT_EQ(store.BlockCount(), 0u);
}

// The pool's copies live in its slabs: a block the pool forgets leaves its
// room to the next new copy of its size, and a copy keeps its bytes.
TEST(StaveBlockPool, AForgottenBlockLeavesItsRoomToTheNextCopyOfItsSize)
{
    CStaveBlockPool pool;
    const Bytes ones(1448, 1);
    const Bytes twos(1448, 2);
    const Bytes threes(1500, 3);
    CStaveBlockPool::Block first = pool.Share(ones);
    const std::uint8_t* room = first->bytes.data();
    const CStaveBlockPool::Stored* forgotten = first.get();
    first.reset();
    pool.DropUnused(std::span(&forgotten, 1));
    EXPECT_EQ(pool.Size(), 0u);
    EXPECT_EQ(pool.WaitingBytes(), 1456u);

    const CStaveBlockPool::Block other = pool.Share(threes);
    EXPECT_NE(other->bytes.data(), room) << "a copy of another size takes new room";
    const CStaveBlockPool::Block second = pool.Share(twos);
    EXPECT_EQ(second->bytes.data(), room);
    EXPECT_EQ(pool.WaitingBytes(), 0u);
    EXPECT_TRUE(std::ranges::equal(second->bytes, twos));
    EXPECT_TRUE(std::ranges::equal(other->bytes, threes));
    EXPECT_EQ(pool.SlabBytes(), std::size_t{2} << 20);
}

// Thousands of blocks crowd the pool's table into long runs: forgetting any
// of them, in any order, leaves every other one found by its bytes (no second
// copy is made of it) and lets the forgotten ones be copied anew.
TEST(StaveBlockPool, ForgettingBlocksLeavesEveryOtherOneFound)
{
    constexpr int kBlocks = 3000;
    // Distinct bytes for each number: its two bytes, then filling.
    const auto bytesOf = [](int number) {
        Bytes bytes(64, static_cast<std::uint8_t>(number * 7));
        bytes[0] = static_cast<std::uint8_t>(number);
        bytes[1] = static_cast<std::uint8_t>(number >> 8);
        return bytes;
    };
    struct Case {
        const char* name;
        // Whether block `number` is forgotten.
        bool (*forgotten)(int number);
    };
    const Case cases[] = {
        {"every other one", [](int number) { return number % 2 == 0; }},
        {"runs of ten", [](int number) { return number / 10 % 2 == 0; }},
        {"scattered", [](int number) { return number * 2654435761u % 7 < 3; }},
        {"all", [](int) { return true; }},
    };
    for (const bool backwards : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (backwards ? ", the last first" : ""));
            CStaveBlockPool pool;
            std::vector<CStaveBlockPool::Block> kept;
            for (int number = 0; number < kBlocks; ++number)
                kept.push_back(pool.Share(bytesOf(number)));
            ASSERT_EQ(pool.Size(), std::size_t{kBlocks});
            std::vector<const CStaveBlockPool::Stored*> forgotten;
            std::size_t left = kBlocks;
            for (int i = 0; i < kBlocks; ++i) {
                const int number = backwards ? kBlocks - 1 - i : i;
                if (!c.forgotten(number))
                    continue;
                forgotten.push_back(kept[static_cast<std::size_t>(number)].get());
                kept[static_cast<std::size_t>(number)].reset();
                --left;
            }
            pool.DropUnused(forgotten);
            ASSERT_EQ(pool.Size(), left);
            for (int number = 0; number < kBlocks; ++number) {
                const CStaveBlockPool::Block again = pool.Share(bytesOf(number));
                if (kept[static_cast<std::size_t>(number)] != nullptr) {
                    EXPECT_EQ(again, kept[static_cast<std::size_t>(number)]) << number;
                }
                EXPECT_TRUE(std::ranges::equal(again->bytes, bytesOf(number))) << number;
            }
            EXPECT_EQ(pool.Size(), std::size_t{kBlocks});
        }
    }
}

// Each way a snapshot can be the last holder of its blocks: when it goes,
// so do they, and not before.
TEST(MemoryStaveFiles, ABlockGoesWithTheLastSnapshotHoldingIt)
{
    struct Case {
        const char* name;
        // Saves and removes; returns the blocks that stay kept halfway, when
        // one snapshot is gone and one still holds what it held.
        std::size_t (*run)(CMemoryStaveFiles&);
    };
    static const Bytes x(1024, 1), y(1024, 2), z(2048, 3);
    const Case cases[] = {
        {"a block twice in the one snapshot holding it",
         [](CMemoryStaveFiles& store) {
             const std::string a = store.SaveBlocks(spans({x, y, x}));
             const std::string b = store.SaveBlocks(spans({y, z}));
             store.Remove(a);
             const std::size_t halfway = store.BlockCount();
             store.Remove(b);
             return halfway;
         }},
        {"the snapshot a later one was compared with goes first",
         [](CMemoryStaveFiles& store) {
             const std::string a = store.SaveBlocks(spans({x, y}));
             const std::string b = store.SaveBlocks(spans({x, z}));
             store.Remove(a);
             const std::size_t halfway = store.BlockCount();
             store.Remove(b);
             return halfway;
         }},
        {"a snapshot removed while it is read",
         [](CMemoryStaveFiles& store) {
             const std::string a = store.SaveBlocks(spans({x, z}));
             std::size_t halfway = 0;
             std::vector<Bytes> read;
             EXPECT_TRUE(store.ReadBlocks(a, [&](std::span<const StaveBytes> parts) {
                 store.Remove(a);
                 halfway = store.BlockCount();
                 for (const StaveBytes part : parts)
                     read.emplace_back(part.begin(), part.end());
                 return true;
             }));
             EXPECT_EQ(read, (std::vector<Bytes>{x, z})) << "the reader keeps its bytes";
             return halfway;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryStaveFiles store;
        EXPECT_EQ(c.run(store), 2u) << "two blocks are still held halfway";
        EXPECT_EQ(store.FileCount(), 0u);
        EXPECT_EQ(store.BlockCount(), 0u);
    }
}

// A new snapshot is compared block by block with the one saved or read last
// while that one is kept, else with the one kept last. Whichever it is
// compared with, and whatever became of it, each snapshot reads back as
// saved and holds no block that the snapshots kept do not.
TEST(MemoryStaveFiles, ASnapshotReadsBackAsSavedWhateverItWasComparedWith)
{
    static const Bytes x(1024, 1), y(1024, 2), z(2048, 3), w(512, 4);
    struct Step {
        enum Kind { Save, Read, Remove } kind;
        int snapshot; // Save: the new one's number; otherwise the one read or removed
        std::vector<Bytes> blocks;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::size_t blocksKept;
    };
    const Case cases[] = {
        {"compared with the one read last, not the newer one",
         {{Step::Save, 0, {x, y}}, {Step::Save, 1, {z, w}}, {Step::Read, 0, {}},
          {Step::Save, 2, {x, w}}},
         4},
        {"the one read last was removed: the one kept last",
         {{Step::Save, 0, {x, y}}, {Step::Save, 1, {x, z}}, {Step::Read, 0, {}},
          {Step::Remove, 0, {}}, {Step::Save, 2, {x, y, z}}},
         3},
        {"the one saved last was removed before the next save",
         {{Step::Save, 0, {x, y}}, {Step::Save, 1, {y, x}}, {Step::Remove, 1, {}},
          {Step::Save, 2, {y, x}}},
         2},
        {"fewer and shorter blocks than the one compared with",
         {{Step::Save, 0, {z, x, y}}, {Step::Read, 0, {}}, {Step::Save, 1, {w}}},
         4},
        {"every snapshot removed, then one saved",
         {{Step::Save, 0, {x}}, {Step::Read, 0, {}}, {Step::Remove, 0, {}},
          {Step::Save, 1, {x, y}}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryStaveFiles store;
        std::map<int, std::pair<std::string, std::vector<Bytes>>> kept;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Save:
                kept[step.snapshot] = {store.SaveBlocks(spans(step.blocks)), step.blocks};
                break;
            case Step::Read:
                EXPECT_EQ(readParts(store, kept.at(step.snapshot).first),
                          kept.at(step.snapshot).second);
                break;
            case Step::Remove:
                store.Remove(kept.at(step.snapshot).first);
                kept.erase(step.snapshot);
                break;
            }
        }
        for (const auto& [number, snapshot] : kept)
            EXPECT_EQ(readParts(store, snapshot.first), snapshot.second) << "snapshot " << number;
        EXPECT_EQ(store.FileCount(), kept.size());
        EXPECT_EQ(store.BlockCount(), c.blocksKept);
    }
}

TEST(MemoryStaveFiles, ASnapshotKeepsItsBytesWhenTheSavedBlocksChangeAfterwards)
{
    CMemoryStaveFiles store;
    std::vector<Bytes> blocks = {Bytes(1024, 7), Bytes(1024, 8)};
    const std::vector<Bytes> saved = blocks;
    const std::string name = store.SaveBlocks(spans(blocks));
    blocks[0][100] = 99;
    blocks[1].assign(2048, 9);
    EXPECT_EQ(readParts(store, name), saved);
    // A later snapshot of the changed blocks shares nothing changed with it.
    const std::string later = store.SaveBlocks(spans(blocks));
    EXPECT_EQ(readParts(store, name), saved);
    EXPECT_EQ(readParts(store, later), blocks);
}

TEST(MemoryStaveFiles, ABytesSnapshotStandsOnItsOwn)
{
    CMemoryStaveFiles store;
    const Bytes bytes = concat({Bytes(1024, 4), Bytes(1024, 5)});
    const std::string name = store.Save(bytes);
    const std::string other = store.Save(bytes);
    ASSERT_NE(other, "");
    ASSERT_NE(other, name);
    store.Remove(name);
    Bytes loaded;
    ASSERT_TRUE(store.Load(other, loaded));
    EXPECT_EQ(loaded, bytes);
    EXPECT_EQ(readParts(store, other), std::vector<Bytes>{bytes}) << "saved as one run, read as one";

    EXPECT_FALSE(store.Load(name, loaded));
    bool called = false;
    EXPECT_FALSE(store.ReadBlocks(name, [&called](std::span<const StaveBytes>) {
        called = true;
        return true;
    }));
    EXPECT_FALSE(called) << "nothing to read for a removed snapshot";
    store.Remove(name); // a second removal changes nothing
    EXPECT_EQ(store.FileCount(), 1u);
}

// Saving a version and loading it back, over the in-memory store (a part per
// block) and over a store that keeps one run of bytes: the score as saved
// comes back, and so does the changed one from its own snapshot.
TEST(StaveFiles, LoadingGivesBackEveryStaveInBothKindsOfStore)
{
    struct Case {
        const char* name;
        void (*change)(TestScore&);
    };
    const Case cases[] = {
        {"one stave changed", [](TestScore& s) { addClef(s, 1); }},
        {"two staves changed", [](TestScore& s) { addClef(s, 0), addClef(s, 2); }},
        {"a stave grown", [](TestScore& s) { growStave(s, 2); }},
        {"a stave grown and changed", [](TestScore& s) { growStave(s, 1), addClef(s, 1); }},
        {"nothing changed", [](TestScore&) {}},
    };
    for (const bool flat : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(flat ? "one run of bytes: " : "in memory: ") + c.name);
            FlatFiles flatFiles;
            CMemoryStaveFiles memoryFiles;
            const InstalledStore installed(flat ? static_cast<IStaveFileStore*>(&flatFiles)
                                                : &memoryFiles);
            TestScore score({.staves = 3});
            const std::vector<StaveImage> first = StaveImagesOf(*score.context);
            char firstName[kPathLength];
            ASSERT_EQ(SaveStavesOfContext(score.context, firstName), 1);
            c.change(score);
            if (HasFatalFailure())
                return;
            const std::vector<StaveImage> second = StaveImagesOf(*score.context);
            char secondName[kPathLength];
            ASSERT_EQ(SaveStavesOfContext(score.context, secondName), 1);

            ASSERT_EQ(LoadStavesOfContext(score.context, firstName), 1);
            EXPECT_EQ(StaveImagesOf(*score.context), first);
            // A grown stave grows again from the second snapshot.
            ASSERT_EQ(LoadStavesOfContext(score.context, secondName), 1);
            EXPECT_EQ(StaveImagesOf(*score.context), second);
            DeleteStaveFile(firstName);
            EXPECT_STREQ(firstName, "");
            DeleteStaveFile(secondName);
            EXPECT_EQ(flatFiles.files.size() + memoryFiles.FileCount(), 0u);
        }
    }
}

// A snapshot takes from the one saved or read last, unread, every stave
// whose block nothing has written since: a write in between, however made,
// is in the next snapshot, after a save or after a load alike, and the
// staves nothing wrote are kept once.
TEST(StaveFiles, AWriteAfterASnapshotIsInTheNextOne)
{
    struct Case {
        const char* name;
        // Writes the score after the first snapshot; `held` is stave 1's
        // block, which cursor 2 has held since before it.
        void (*write)(TestScore&, std::uint8_t* held);
        // How many blocks the second snapshot copies.
        std::size_t copied;
    };
    const Case cases[] = {
        {"nothing written", [](TestScore&, std::uint8_t*) {}, 0},
        {"a record added through a cursor", [](TestScore& s, std::uint8_t*) { addClef(s, 0); }, 1},
        {"a byte written through the cursor that held the stave over the snapshot",
         [](TestScore&, std::uint8_t* held) { StaveHeaderOf(held)->m_nFromAbove += 1; }, 1},
        {"a byte written under a lock taken after the snapshot",
         [](TestScore& s, std::uint8_t*) {
             ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 2));
             const HBLOCK stave = s.context->m_aCursors[0].m_ahBlock[CD_STAVE];
             ResetCursor(s.context, 0);
             auto* block = static_cast<std::uint8_t*>(platform::BlockLock(stave));
             StaveHeaderOf(block)->m_nFromBelow = 3;
             platform::BlockUnlock(stave);
         },
         1},
        {"a stave grown", [](TestScore& s, std::uint8_t*) { growStave(s, 2); }, 1},
    };
    for (const bool afterLoad : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(afterLoad ? "after a load: " : "after a save: ") + c.name);
            CMemoryStaveFiles files;
            const InstalledStore installed(&files);
            TestScore score({.staves = 3});
            ASSERT_TRUE(score.SelectStave(2, 0, 0, 0, 1));
            std::uint8_t* held = score.context->m_aCursors[2].m_pStave;
            const std::vector<StaveImage> first = StaveImagesOf(*score.context);
            char firstName[kPathLength];
            ASSERT_EQ(SaveStavesOfContext(score.context, firstName), 1);
            if (afterLoad) {
                // The staves change and come back: the load is what the
                // next snapshot starts from.
                addClef(score, 1);
                char changedName[kPathLength];
                ASSERT_EQ(SaveStavesOfContext(score.context, changedName), 1);
                ASSERT_EQ(LoadStavesOfContext(score.context, firstName), 1);
                DeleteStaveFile(changedName);
                ASSERT_EQ(StaveImagesOf(*score.context), first);
            }
            const std::size_t kept = files.BlockCount();
            c.write(score, held);
            if (HasFatalFailure())
                return;
            const std::vector<StaveImage> second = StaveImagesOf(*score.context);
            char secondName[kPathLength];
            ASSERT_EQ(SaveStavesOfContext(score.context, secondName), 1);
            ResetCursor(score.context, 2);
            EXPECT_EQ(files.BlockCount(), kept + c.copied);

            ASSERT_EQ(LoadStavesOfContext(score.context, firstName), 1);
            EXPECT_EQ(StaveImagesOf(*score.context), first);
            ASSERT_EQ(LoadStavesOfContext(score.context, secondName), 1);
            EXPECT_EQ(StaveImagesOf(*score.context), second);
            DeleteStaveFile(firstName);
            DeleteStaveFile(secondName);
        }
    }
}

// A stave a load writes back gets the write stamp it had when the snapshot
// took it, so that whoever read it then (a measure numbering) finds it as it
// left it; not a stave held for writing when the snapshot took it or when it
// is read back, nor one the snapshot took from another block.
TEST(StaveFiles, AStaveReadBackHasTheStampItWasSavedWith)
{
    struct Case {
        const char* name;
        // Cursor 2 holds stave 1 over the save, the load, or neither.
        bool heldOverSave;
        bool heldOverLoad;
        bool restored;
    };
    const Case cases[] = {
        {"nobody holds it", false, false, true},
        {"held for writing when saved", true, false, false},
        {"held for writing when read back", false, true, false},
    };
    for (const bool flat : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(flat ? "one run of bytes: " : "in memory: ") + c.name);
            FlatFiles flatFiles;
            CMemoryStaveFiles memoryFiles;
            const InstalledStore installed(flat ? static_cast<IStaveFileStore*>(&flatFiles)
                                                : &memoryFiles);
            TestScore score({.staves = 3});
            ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
            const HBLOCK stave = score.context->m_aCursors[0].m_ahBlock[CD_STAVE];
            ResetCursor(score.context, 0);
            const std::uint64_t saved = platform::BlockWriteStamp(stave);
            if (c.heldOverSave) {
                ASSERT_TRUE(score.SelectStave(2, 0, 0, 0, 1));
            }
            const std::vector<StaveImage> first = StaveImagesOf(*score.context);
            char firstName[kPathLength];
            ASSERT_EQ(SaveStavesOfContext(score.context, firstName), 1);
            ResetCursor(score.context, 2);
            addClef(score, 1);
            growStave(score, 1);
            char changedName[kPathLength];
            ASSERT_EQ(SaveStavesOfContext(score.context, changedName), 1);
            const std::uint64_t changed = platform::BlockWriteStamp(stave);
            if (c.heldOverLoad) {
                ASSERT_TRUE(score.SelectStave(2, 0, 0, 0, 1));
            }

            ASSERT_EQ(LoadStavesOfContext(score.context, firstName), 1);
            EXPECT_EQ(StaveImagesOf(*score.context), first);
            ResetCursor(score.context, 2);
            const std::uint64_t loaded = platform::BlockWriteStamp(stave);
            EXPECT_NE(loaded, changed);
            EXPECT_EQ(loaded == saved, c.restored);
            // The snapshot saved after the load holds what the load gave back.
            char againName[kPathLength];
            ASSERT_EQ(SaveStavesOfContext(score.context, againName), 1);
            ASSERT_EQ(LoadStavesOfContext(score.context, changedName), 1);
            EXPECT_EQ(platform::BlockWriteStamp(stave), changed) << "the changed snapshot's stamp";
            ASSERT_EQ(LoadStavesOfContext(score.context, againName), 1);
            EXPECT_EQ(StaveImagesOf(*score.context), first);
            for (char* name : {firstName, changedName, againName})
                DeleteStaveFile(name);
        }
    }
}

#ifndef NDEBUG
// A stave written with no lock for writing held keeps its write stamp, so the
// next snapshot would take its old bytes unread and Undo would give them
// back: debug builds stop at that snapshot instead.
TEST(StaveFilesDeathTest, AWriteWithoutALockForWritingStopsTheNextSnapshot)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto writeAndSave = [] {
        CMemoryStaveFiles files;
        const InstalledStore installed(&files);
        TestScore score({.staves = 2});
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
        const HBLOCK stave = score.context->m_aCursors[0].m_ahBlock[CD_STAVE];
        ResetCursor(score.context, 0);
        char name[kPathLength];
        ASSERT_EQ(SaveStavesOfContext(score.context, name), 1);
        // Written through a lock that only reads.
        auto* block = const_cast<std::uint8_t*>(
            static_cast<const std::uint8_t*>(platform::BlockLockRead(stave)));
        StaveHeaderOf(block)->m_nFromBelow += 1;
        platform::BlockUnlockRead(stave);
        SaveStavesOfContext(score.context, name);
    };
    EXPECT_DEATH(writeAndSave(), "written without a lock for writing");
}
#endif

// A snapshot that does not fit the tree, or a store that fails, changes no
// stave.
TEST(StaveFiles, ASnapshotThatCannotBeLoadedChangesNothing)
{
    struct Case {
        const char* name;
        // Spoils the snapshot (or the score) after the save; the score has been
        // changed already.
        void (*spoil)(TestScore&, FlatFiles&, char* name);
    };
    const Case cases[] = {
        {"a stave more in the tree",
         [](TestScore& s, FlatFiles&, char*) {
             ResetCursor(s.context, 0);
             ASSERT_TRUE(SelectScorePart(s.context, 0, 0) && SelectPage(s.context, 0, 0) &&
                         SelectSystem(s.context, 0, 0));
             ASSERT_EQ(AppendNode(s.header, s.context, 3), 1);
             ResetCursor(s.context, 0);
         }},
        {"the last block cut short",
         [](TestScore&, FlatFiles& files, char* name) { files.files[name].resize(3 * 1024 - 1); }},
        {"a block more",
         [](TestScore&, FlatFiles& files, char* name) {
             Bytes& bytes = files.files[name];
             const Bytes block(bytes.begin(), bytes.begin() + 1024);
             bytes.insert(bytes.end(), block.begin(), block.end());
         }},
        {"a size word past the bytes",
         [](TestScore&, FlatFiles& files, char* name) {
             const std::uint16_t size = 2048;
             std::memcpy(files.files[name].data() + 2048 + offsetof(StaveHeader, m_nSize), &size,
                         2);
         }},
        {"a size word below the smallest block's",
         [](TestScore&, FlatFiles& files, char* name) {
             const std::uint16_t size = kMinStaveBlockSize - 1;
             std::memcpy(files.files[name].data() + offsetof(StaveHeader, m_nSize), &size, 2);
         }},
        {"a store that cannot load",
         [](TestScore&, FlatFiles& files, char*) { files.failLoads = true; }},
        {"a removed snapshot", [](TestScore&, FlatFiles&, char* name) { DeleteStaveFile(name); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatFiles files;
        const InstalledStore installed(&files);
        TestScore score({.staves = 3});
        char name[kPathLength];
        ASSERT_EQ(SaveStavesOfContext(score.context, name), 1);
        addClef(score, 0);
        growStave(score, 2);
        c.spoil(score, files, name);
        if (HasFatalFailure())
            return;
        const std::vector<StaveImage> changed = StaveImagesOf(*score.context);
        EXPECT_EQ(LoadStavesOfContext(score.context, name), 0);
        EXPECT_EQ(StaveImagesOf(*score.context), changed);
    }
}

TEST(StaveFiles, AStoreThatCannotSaveLeavesNoName)
{
    FlatFiles files;
    const InstalledStore installed(&files);
    files.failSaves = true;
    TestScore score;
    char name[kPathLength] = "left over";
    EXPECT_EQ(SaveStavesOfContext(score.context, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(files.files.empty());
}
