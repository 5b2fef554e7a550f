#include "midi/conversion/measure_collection.h"
#include "platform/memory_block.h"
#include "platform/progress.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_block.h"
#include "store/stave_files.h"
#include "store/vov_object.h"
#include "support/scripted_message_box.h"
#include "vov_test_support.h"
#include "vovdoc/vovdoc_strings.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace
{

std::uint8_t* firstStave(CScore& score)
{
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 1);
    SelectScorePart(context, 1, 0);
    SelectPage(context, 1, 0);
    SelectSystem(context, 1, 0);
    SelectStave(context, 1, 0);
    return GetScoreCursor(context, 1)->m_pStave;
}

// A progress window whose user cancels at the first chance.
struct CancellingWindow : platform::IProgressWindow {
    CancellingWindow() { previous = platform::SetProgressWindow(this); }
    ~CancellingWindow() override { platform::SetProgressWindow(previous); }
    void Open(bool) override {}
    void Close() override {}
    void ShowMessage(const std::string&) override {}
    void ShowBar(int, int, int) override {}
    void Pump() override { platform::ProgressCancel(); }
    platform::IProgressWindow* previous;
};

} // namespace

TEST(VovFile, StartsWithTheMagicAndVersion299)
{
    SampleScore sample;
    const auto bytes = WriteToBytes(sample.score);
    ASSERT_GE(bytes.size(), 6u);
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x56, 0x4F, 0x56, 0x20, 0x01, 0x2B}));
}

TEST(VovFile, WritingWhatWasReadGivesTheSameBytes)
{
    SampleScore sample({.scoreParts = 2, .pages = 2, .systems = 2, .staves = 2}, 12);
    CDrumPatternList drums;
    drums.AddRange("Rock1", 0, 7);
    drums.AddRange("Waltz", 12, kDrumOpenEnd);
    const auto first = WriteToBytes(sample.score, &drums);

    ReadTarget target;
    ASSERT_EQ(target.Read(first), VovError::None);
    const auto second = WriteToBytes(*target.doc.GetScore(), &target.doc.m_DrumTrack);
    EXPECT_EQ(first, second);
}

TEST(VovFile, ReadingKeepsTheScore)
{
    SampleScore sample;
    ReadTarget target;
    ASSERT_EQ(target.Read(WriteToBytes(sample.score)), VovError::None);
    CScore& read = *target.doc.GetScore();
    ScoreContext* context = read.GetContext();
    EXPECT_STREQ(context->m_szTitle, "Sonata \xE9t\xE9");
    EXPECT_EQ(context->m_nTempo, 96);
    EXPECT_EQ(context->m_nStartMeasure, 2);
    EXPECT_EQ(context->m_nControllerLength, 5);
    EXPECT_EQ(context->m_pControllerData[4], 5);
    EXPECT_EQ(context->m_Templates.m_aEntries[1].m_bTemplate, 1);
    EXPECT_STREQ(context->m_Templates.m_aEntries[1].m_szName, "Violin");
    EXPECT_EQ(read.m_nFileVersion, 299);

    // The stave block comes back byte for byte where the file holds it:
    // the stream of records kept field by field and the text table.
    std::uint8_t* original = firstStave(sample.score);
    std::uint8_t* copy = firstStave(read);
    // The copy is kept tight, its file's free bytes counted aside.
    const auto* h = StaveHeaderOf(original);
    const auto* c = StaveHeaderOf(copy);
    EXPECT_EQ(c->m_nSize + c->m_nFileFree, h->m_nSize);
    EXPECT_EQ(c->m_nUsed, h->m_nUsed);
    EXPECT_EQ(c->m_nTextTableLength, h->m_nTextTableLength);
    EXPECT_EQ(0, std::memcmp(copy + c->m_nSize - h->m_nTextTableLength,
                             original + h->m_nSize - h->m_nTextTableLength, h->m_nTextTableLength));
    // Group ids read are not handed out again.
    EXPECT_GT(read.m_nNextGroupId, 1);
}

TEST(VovFile, PartFlagBitsDoNotSurviveALoad)
{
    SampleScore sample;
    ASSERT_NE(SelectScorePart(sample.context, 0, 0), 0);
    GetScoreCursor(sample.context, 0)->m_pScorePart->m_bFlags3 = 0x93;
    ResetCursor(sample.context, 0);
    ReadTarget target;
    ASSERT_EQ(target.Read(WriteToBytes(sample.score)), VovError::None);
    ScoreContext* read = target.doc.GetScore()->GetContext();
    ASSERT_NE(SelectScorePart(read, 0, 0), 0);
    EXPECT_EQ(GetScoreCursor(read, 0)->m_pScorePart->m_bFlags3, 0x04);
}

TEST(VovFile, SelectionMarksStayInMemory)
{
    SampleScore sample;
    ScoreContext* context = sample.context;
    ASSERT_TRUE(sample.SelectStave(0, 0, 0, 0, 0));
    ScoreCursor& c = *GetScoreCursor(context, 0);
    c.m_pScorePart->m_bFlags |= 0x80;
    c.m_pPage->m_abKept[0] |= 0xC0;
    c.m_pSystem->m_abKept[0] |= 0xC0;
    c.m_pStave[0] |= 0x80;
    StaveStreamOf(c.m_pStave)[18 + 5] |= kObjSelected; // the record after "sbeg"
    ResetCursor(context, 0);

    ReadTarget target;
    ASSERT_EQ(target.Read(WriteToBytes(sample.score)), VovError::None);
    ScoreContext* read = target.doc.GetScore()->GetContext();
    ResetCursor(read, 0);
    SelectScorePart(read, 0, 0);
    SelectPage(read, 0, 0);
    SelectSystem(read, 0, 0);
    SelectStave(read, 0, 0);
    ScoreCursor& r = *GetScoreCursor(read, 0);
    EXPECT_EQ(r.m_pScorePart->m_bFlags & 0x80, 0);
    EXPECT_EQ(r.m_pPage->m_abKept[0] & 0xC0, 0);
    EXPECT_EQ(r.m_pSystem->m_abKept[0] & 0xC0, 0);
    EXPECT_EQ(r.m_pStave[0] & 0x80, 0);
    EXPECT_EQ(StaveStreamOf(r.m_pStave)[18 + 5] & kObjSelected, 0);
}

TEST(VovFile, TheDrumTrackKeepsOnlyNamedPatterns)
{
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::int32_t>> from; // name, first measure
        int stored;
    };
    const Row rows[] = {
        {"empty list", {}, 0},
        {"one style", {{"Rock1", 4}}, 1},
        {"two styles", {{"Rock1", 0}, {"Waltz", 9}}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SampleScore sample;
        CDrumPatternList drums;
        drums.DeleteAll();
        for (const auto& [name, begin] : row.from)
            drums.AddFrom(name, begin);
        ReadTarget target;
        ASSERT_EQ(target.Read(WriteToBytes(sample.score, &drums)), VovError::None);
        EXPECT_EQ(target.doc.m_DrumTrack.CountNamed(), row.stored);
        for (const CDrumData& entry : drums.Entries()) {
            const CDrumData* read = target.doc.m_DrumTrack.FindAt(entry.m_nBegin);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->m_strName, entry.m_strName);
            EXPECT_EQ(read->m_nEnd, entry.m_nEnd);
        }
    }
}

TEST(VovFile, SaveReplacesTheFileOnlyWhenWhole)
{
    TempFolder folder;
    const std::string path = folder.path + "/score.vov";
    WriteFileBytes(path, {'o', 'l', 'd'});
    SampleScore sample;
    {
        CancellingWindow cancel;
        EXPECT_EQ(sample.score.WriteVov(path), 0);
    }
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

    ScriptedMessageBox box;
    EXPECT_EQ(sample.score.WriteVov(folder.path + "/missing/score.vov"), 0);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_VOV_FILE_ACCESS);

    EXPECT_EQ(sample.score.WriteVov(path), 1);
    EXPECT_EQ(ReadFileBytes(path), WriteToBytes(sample.score));
    // Nothing is left beside the document.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(VovFile, ADocumentOpensAndSavesThroughItsScore)
{
    TempFolder folder;
    SampleScore sample;
    const std::string path = folder.path + "/a.vov";
    ASSERT_EQ(sample.score.WriteVov(path), 1);
    CEMFDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.m_strFolder, folder.path + "/");
    EXPECT_EQ(FindDocOfScoreContext(doc.GetScore()->GetContext()), &doc);
    EXPECT_EQ(GetDrumTrackOfContext(doc.GetScore()->GetContext()), &doc.m_DrumTrack);
    EXPECT_EQ(FindDocOfScoreContext(sample.context), nullptr);
    ASSERT_TRUE(doc.DoSave(folder.path + "/b.vov", true));
    EXPECT_EQ(ReadFileBytes(folder.path + "/b.vov"), ReadFileBytes(path));
    doc.DeleteContents();
    EXPECT_EQ(doc.GetScore(), nullptr);
    EXPECT_EQ(doc.GetHeader(), nullptr);
}

TEST(VovFile, ARecordOfAnUnknownKindIsWrittenAsItLies)
{
    SampleScore sample;
    ASSERT_TRUE(sample.SelectStave(0, 0, 0, 0, 0));
    // The record after "sbeg" is the "arpg"; it becomes a kind this program
    // does not know.
    std::memcpy(StaveStreamOf(GetScoreCursor(sample.context, 0)->m_pStave) + 18, "zzzz", 4);
    ResetCursor(sample.context, 0);
    ScriptedMessageBox box;
    const auto bytes = WriteToBytes(sample.score);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].Text(), "Unknown chunk ('zzzz') has been saved");
    EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Warning);
    // Reading it back asks; skipping it leaves the rest of the stave.
    box.Script(platform::MsgAnswer::Yes);
    ReadTarget target;
    EXPECT_EQ(target.Read(bytes), VovError::None);
    ASSERT_EQ(box.Calls().size(), 2u);
    EXPECT_EQ(box.Calls()[1].textId, IDS_VOV_UNKNOWN_CHUNK_READ);
}

TEST(VovDocument, ScoresAreFoundByAnyVersionOfThem)
{
    CEMFDoc first;
    CEMFDoc second;
    ASSERT_TRUE(first.CreateScore());
    ASSERT_TRUE(second.CreateScore());
    ScoreContext* a = first.GetScore()->GetContext();
    ScoreContext* b = second.GetScore()->GetContext();
    EXPECT_EQ(GetScoreOfContext(a), first.GetScore());
    EXPECT_EQ(GetScoreOfContext(b), second.GetScore());
    EXPECT_EQ(GetScoreOfContext(nullptr), nullptr);
    // A null version means the active one of the current header.
    SetCurrentScoreHeader(first.GetHeader());
    EXPECT_EQ(GetScoreOfContextOrCurrent(nullptr), first.GetScore());
    // The journal hands a document's score another version of it.
    EXPECT_EQ(AttachContextToScore(a, a), 1);
    EXPECT_EQ(AttachContextToScore(nullptr, a), 0);
    second.DeleteContents();
    EXPECT_EQ(GetCurrentScoreHeader(), first.GetHeader()) << "the other score stays current";
    EXPECT_EQ(FindDocOfScoreContext(b), nullptr);
}

// Every stave is read tight, with a few zero bytes of the free bytes its
// file gave it, and works as any stave: it grows when records come, a whole-score snapshot
// keeps and restores it, and a stave read and written unchanged is written as
// it was read.
TEST(VovFile, StavesAreReadTightAndWorkAsAnyStave)
{
    // Stave 0 holds a record of every kind; staves 1 and 2 are empty.
    SampleScore sample({.staves = 3});
    const StaveHeader saved = *StaveHeaderOf(firstStave(sample.score));
    ASSERT_GT(saved.m_nFree, kTightStaveFree) << "the file gives the stave with records free bytes";
    const auto written = WriteToBytes(sample.score);
    ReadTarget target;
    ASSERT_EQ(target.Read(written), VovError::None);
    CScore& score = *target.doc.GetScore();
    ScoreContext* context = score.GetContext();
    const auto select = [&](int stave) {
        ResetCursor(context, 0);
        ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                    SelectSystem(context, 0, 0) && SelectStave(context, 0, stave));
    };
    const auto header = [&] { return GetStaveHeader(context, 0); };
    const auto blockSize = [&] {
        return platform::BlockSize(GetScoreCursor(context, 0)->m_ahBlock[CD_STAVE]);
    };
    const auto consistent = [&] {
        return header()->m_nSize == kStaveHeaderSize + header()->m_nUsed + header()->m_nFree +
                                        header()->m_nTextTableLength &&
               blockSize() == header()->m_nSize;
    };

    // {stave, its tight size, the free bytes its file gave it}
    const int recordsTight =
        kStaveHeaderSize + saved.m_nUsed + kTightStaveFree + saved.m_nTextTableLength;
    const int emptyTight = kMinStaveBlockSize + kTightStaveFree;
    const struct {
        int stave;
        int size;
        int fileFree;
    } read[] = {{0, recordsTight, saved.m_nSize - recordsTight},
                {1, emptyTight, kNewStaveBlockSize - emptyTight},
                {2, emptyTight, kNewStaveBlockSize - emptyTight}};
    for (const auto& row : read) {
        select(row.stave);
        EXPECT_EQ(header()->m_nSize, row.size) << row.stave;
        EXPECT_EQ(header()->m_nFree, kTightStaveFree) << row.stave;
        const std::uint8_t* free = GetScoreCursor(context, 0)->m_pStave + kStaveHeaderSize +
                                   header()->m_nUsed;
        EXPECT_TRUE(std::all_of(free, free + kTightStaveFree, [](std::uint8_t b) { return b == 0; }))
            << "walks past the stave-end record find a record size of 0: " << row.stave;
        EXPECT_EQ(header()->m_nFileFree, row.fileFree) << row.stave;
        EXPECT_TRUE(consistent()) << row.stave;
    }
    EXPECT_EQ(WriteToBytes(score), written) << "each stave written with its file's free bytes";

    // Measure collection asked for the measure at the stave-end record
    // steps past it and stops on the zero bytes there, not in the text
    // table or past the block.
    for (const auto& row : read) {
        select(row.stave);
        auto buffer = std::make_unique<MeasureBuffer>();
        std::int32_t at = header()->m_nLastObject;
        EXPECT_EQ(CollectMeasure(context, 0, GetObjectStream(context, 0), *buffer, at), 0)
            << row.stave;
    }

    // A whole-score snapshot keeps and restores the tight blocks.
    char snapshot[kPathLength];
    ASSERT_EQ(SaveStavesOfContext(context, snapshot), 1);

    // A record into each kind of stave: the block grows as any full one
    // does, and the grown block is written at its own size.
    for (const int stave : {0, 1}) {
        select(stave);
        const int before = header()->m_nSize;
        const int last = header()->m_nLastObject;
        if (GoToObject(context, 0, last) < 0)
            GoToObject(context, 0, last);
        ASSERT_NE(NewObject(context, 0, g_VovObjTypes[OT_BARL].m_bSize, OT_BARL), nullptr);
        EXPECT_EQ(header()->m_nSize, before + kStaveGrowth) << stave;
        EXPECT_EQ(header()->m_nFileFree, 0) << stave;
        EXPECT_TRUE(consistent()) << stave;
    }
    const auto withBarlines = WriteToBytes(score);
    ReadTarget again;
    ASSERT_EQ(again.Read(withBarlines), VovError::None);
    EXPECT_EQ(WriteToBytes(*again.doc.GetScore()), withBarlines);

    ResetCursor(context, 0);
    ASSERT_EQ(LoadStavesOfContext(context, snapshot), 1);
    DeleteStaveFile(snapshot);
    for (const auto& row : read) {
        select(row.stave);
        EXPECT_EQ(header()->m_nSize, row.size) << "the snapshot brings the tight block back";
        EXPECT_TRUE(consistent()) << row.stave;
    }
    EXPECT_EQ(WriteToBytes(score), written);
}

// A file several read windows long is read from disk as it is from memory,
// fields lying across the windows' edges included; one cut short on disk
// fails as truncated at every length tried.
TEST(VovFile, AFileOnDiskIsReadAsTheSameBytesInMemory)
{
    SampleScore sample({.scoreParts = 2, .pages = 4, .systems = 6, .staves = 8}, 60);
    const auto bytes = WriteToBytes(sample.score);
    ASSERT_GT(bytes.size(), 2 * CVovFile::kReadWindowBytes);
    TempFolder folder;
    const std::string path = folder.path + "/large.vov";
    WriteFileBytes(path, bytes);

    ReadTarget target;
    CVovFile file;
    ASSERT_EQ(file.OpenForReading(path), platform::InputFileError::None);
    EXPECT_EQ(file.GetLength(), bytes.size());
    ASSERT_EQ(ReadVovFile(*target.doc.GetScore(), file, &target.doc.m_DrumTrack), VovError::None);
    EXPECT_EQ(file.GetPosition(), bytes.size());
    EXPECT_EQ(WriteToBytes(*target.doc.GetScore(), &target.doc.m_DrumTrack), bytes);

    ScriptedMessageBox box;
    const std::size_t cuts[] = {CVovFile::kReadWindowBytes - 1, CVovFile::kReadWindowBytes,
                                CVovFile::kReadWindowBytes + 7, bytes.size() - 1};
    for (const std::size_t cut : cuts) {
        WriteFileBytes(path, {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)});
        ReadTarget cutTarget;
        CVovFile cutFile;
        ASSERT_EQ(cutFile.OpenForReading(path), platform::InputFileError::None);
        EXPECT_EQ(ReadVovFile(*cutTarget.doc.GetScore(), cutFile, nullptr), VovError::Truncated)
            << "cut at " << cut;
    }
}
