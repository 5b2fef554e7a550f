// Lyrics of files before 295: the hyphen moves to the syllable before it.

#include "store/chord_cursor.h"
#include "store/record_text.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/undo_journal.h"
#include "store/vov_object.h"
#include "vov_test_support.h"
#include "vovdoc/vov_old_lyrics.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// The style byte of line 0 of the lyric of each "vrte" of the first stave;
// -1 for a chord without a lyric.
std::vector<int> lyricCodes(ScoreContext* context)
{
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 0);
    SelectStave(context, 0, 0);
    std::uint8_t* block = GetScoreCursor(context, 0)->m_pStave;
    const StaveHeader* header = StaveHeaderOf(block);
    std::vector<int> codes;
    for (int at = 0; at < header->m_nUsed; at += StaveStreamOf(block)[at + 4]) {
        const std::uint8_t* record = StaveStreamOf(block) + at;
        if (!HasTag(record, "vrte"))
            continue;
        std::int16_t index;
        std::memcpy(&index, record + 22, 2);
        if (index <= 0) {
            codes.push_back(-1);
            continue;
        }
        // The entry's string lies below its head, which is `index` bytes
        // from the end of the block.
        const std::uint8_t* head = block + header->m_nSize - index;
        std::int16_t length;
        std::memcpy(&length, head, 2);
        const auto* text = reinterpret_cast<const char*>(head - (length - 4));
        codes.push_back(CRecordText(text).GetLineStyle(0) & 0x0F);
    }
    return codes;
}

} // namespace

TEST(VovOldLyrics, TheHyphenMovesToTheSyllableBeforeIt)
{
    TempFolder folder;
    const std::string command =
        std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER + " write " + folder.path;
    ASSERT_EQ(std::system(command.c_str()), 0);
    struct Row {
        int version;
        std::vector<int> codes; // the chord without a lyric first
    };
    const Row rows[] = {
        // Syllables coded 13, 14, 13 become 14, 13, 13; the chord without a
        // lyric before them is passed over.
        {272, {-1, 14, 13, 13}},
        {294, {-1, 14, 13, 13}},
        // Newer files already hold the current form.
        {295, {-1, 13, 14, 13}},
        {298, {-1, 13, 14, 13}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        ReadTarget target;
        ASSERT_EQ(
            target.Read(ReadFileBytes(folder.path + "/v" + std::to_string(row.version) + ".vov")),
            VovError::None);
        EXPECT_EQ(lyricCodes(target.doc.GetScore()->GetContext()), row.codes);
    }
}

// After the conversion the row's continuations are laid out: "la" marked
// with the hyphen of the empty syllable after it loses it to the extender
// that follows, and the chords under the extender carry it.
TEST(VovOldLyrics, ContinuationsAreConsistentAfterTheConversion)
{
    TempFolder folder;
    const std::string command =
        std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER + " write " + folder.path;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ReadTarget target;
    ASSERT_EQ(target.Read(ReadFileBytes(folder.path + "/v294-melisma.vov")), VovError::None);
    // Converted alone they would read -1, 14, 13, 15.
    EXPECT_EQ(lyricCodes(target.doc.GetScore()->GetContext()),
              (std::vector<int>{-1, kKindWordEnd, kKindExtender, kKindExtender}));
}

TEST(VovOldLyrics, AChordWithoutALyricGetsTheHyphenOfTheNext)
{
    SampleScore sample;
    ScoreContext* context = sample.context;
    ASSERT_TRUE(sample.SelectStave(0, 0, 0, 0, 0));
    std::vector<int> chords;
    for (int i = 0; i < 2; ++i)
        chords.push_back(AddPatternedRecord(context, 0, OT_VRTE, 40 + i));
    struct Host : IScoreHost {
        explicit Host(CScore& s) : score(s) {}
        ScoreHeader* GetHeader() const override { return score.GetHeader(); }
        ScoreContext* GetContext() override { return score.GetContext(); }
        CTextStyleTable* GetTextStyles() override { return &score.m_TextStyles; }
        int CopyCursorPosition(int d, int s, int depth) override
        {
            return score.CopyCursorPosition(d, s, depth);
        }
        int GetStaffEntryPart(int c, int n) const override { return score.GetStaffEntryPart(c, n); }
        int SelectStaveOfPart(int c, int p) override { return score.SelectStaveOfPart(c, p); }
        void BeginEdit(int) override {}
        void EndEdit(bool) override {}
        CScore& score;
    } host(sample.score);
    // Only the second of the two new chords has a lyric, coded 14.
    CChordCursor(&host, 0, chords[1])
        .SetLyric("\x04\x0e"
                  "da");
    ResetCursor(context, 0);
    const std::vector<std::uint8_t> bytes = WriteToBytes(sample.score);
    // Read as a file of 294 would be: only the lyric conversion differs.
    ReadTarget target;
    ASSERT_EQ(target.Read(bytes), VovError::None);
    ScoreContext* read = target.doc.GetScore()->GetContext();
    ResetCursor(read, 3);
    SelectScorePart(read, 3, 0);
    SelectPage(read, 3, 0);
    SelectSystem(read, 3, 0);
    SelectStave(read, 3, 0);
    ConvertOldLyrics(*target.doc.GetScore(), 3);
    ResetCursor(read, 3);
    // The sample's own chord had no lyric: it receives one line coded 14 from
    // the next chord with a lyric; the chord without one between is passed
    // over.
    EXPECT_EQ(lyricCodes(read), (std::vector<int>{14, -1, 14}));
}

// The conversion belongs to the reader, not to whoever opened the file: a
// score object read with no document open converts too.
TEST(VovOldLyrics, AScoreReadWithoutADocumentIsConverted)
{
    TempFolder folder;
    const std::string command =
        std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER + " write " + folder.path;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ScoreHeader* header = NewScoreHeader();
    ASSERT_NE(header, nullptr);
    ScoreContext* context = InitScoreHeader(header);
    ASSERT_NE(context, nullptr);
    {
        CScore score(header, context);
        ASSERT_EQ(GetScoreOfContext(context), nullptr) << "no document holds this score";
        ASSERT_EQ(score.ReadVov(folder.path + "/v294.vov"), 1);
        EXPECT_EQ(lyricCodes(context), (std::vector<int>{-1, 14, 13, 13}));
    }
    CloseJournal(header);
}
