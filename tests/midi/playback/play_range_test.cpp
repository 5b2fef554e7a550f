// The play range in measures: what the dialog shows for a range, what its
// answer sets, and what it refuses.

#include "midi/playback/play_range.h"
#include "playback_fixture.h"

#include <climits>

namespace
{

// long.mid: 3,000 quarters in 4/4, measures of 384 ticks (the table fits
// one more at the song's end).
constexpr int kMeasures = 751;
constexpr std::int32_t kMeasure = 384;

class PlayRangeTest : public PlaybackFixture
{
protected:
    std::unique_ptr<CMidDoc> LongSong()
    {
        std::unique_ptr<CMidDoc> doc = MakeDoc();
        const std::string path = std::string(ORVANTA_PLAYBACK_SONGS) + "/long.mid";
        EXPECT_TRUE(doc->OpenMidiFile(path, false));
        EXPECT_EQ(doc->GetMeasureTable().GetCount(), kMeasures);
        doc->AddView(&m_View);
        return doc;
    }
    RecordingDocView m_View;
};

} // namespace

TEST_F(PlayRangeTest, ChoicesSetTheRangeTicks)
{
    const std::unique_ptr<CMidDoc> doc = LongSong();
    struct Row {
        const char* name;
        PlayRangeChoice choice;
        std::int32_t start, end;
    };
    const Row rows[] = {
        {"Play All leaves both ends open", {1, kMeasures, 3, 5, true, false}, INT_MAX, INT_MAX},
        {"from measure 1 leaves the start open; to the last ends with it",
         {1, kMeasures, 1, kMeasures, false, false}, INT_MAX, kMeasures * kMeasure},
        {"measures 3 to 5", {1, kMeasures, 3, 5, false, true}, 2 * kMeasure, 5 * kMeasure},
    };
    for (const Row& row : rows) {
        ApplyPlayRange(*doc, row.choice);
        EXPECT_EQ(doc->m_nPlayRangeStart, row.start) << row.name;
        EXPECT_EQ(doc->m_nPlayRangeEnd, row.end) << row.name;
        EXPECT_EQ(doc->GetLoop(), row.choice.bLoop) << row.name;
    }
    // Play All changed nothing; the last measure's end is new; measures 3
    // and 5: a new start, the old end and the new one.
    EXPECT_EQ(m_View.m_aHints, (std::vector<int>{7, 7, 7, 7}));
}

TEST_F(PlayRangeTest, DialogStartFromTheRange)
{
    const std::unique_ptr<CMidDoc> doc = LongSong();
    EXPECT_EQ(GetPlayRangeChoice(*doc), (PlayRangeChoice{1, kMeasures, 1, kMeasures, true, false}))
        << "no range: Play All";

    doc->m_nPlayRangeStart = 2 * kMeasure;
    doc->m_nPlayRangeEnd = 5 * kMeasure;
    doc->SetLoop(true);
    EXPECT_EQ(GetPlayRangeChoice(*doc), (PlayRangeChoice{1, kMeasures, 3, 5, false, true}));

    // A start inside a measure shows the next whole one.
    doc->m_nPlayRangeStart = 2 * kMeasure + 100;
    EXPECT_EQ(GetPlayRangeChoice(*doc).nFrom, 4);
}

TEST_F(PlayRangeTest, ToBelowFromIsRefused)
{
    const PlayRangeChoice choice{1, kMeasures, 3, 2, false, false};
    const std::optional<platform::Message> refused = ValidatePlayRange(choice);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->Text(), "Please enter an integer between 3 and 751.");
    EXPECT_FALSE(ValidatePlayRange({1, kMeasures, 0, 2, false, false}) == std::nullopt);
    EXPECT_EQ(ValidatePlayRange({1, kMeasures, 3, 2, true, false}), std::nullopt)
        << "Play All takes no measures";
    EXPECT_EQ(ValidatePlayRange({1, kMeasures, 2, 2, false, false}), std::nullopt);
}

TEST_F(PlayRangeTest, ScoreNumberingFromFiveShowsAndPlaysTheFirstMeasures)
{
    const std::unique_ptr<CMidDoc> doc = LongSong();
    m_Score.m_nMeasureOffset = 4;
    const TestScoreBinding binding(*doc, m_Score);
    const PlayRangeChoice start = GetPlayRangeChoice(*doc);
    EXPECT_EQ(start.nLowest, 5);
    EXPECT_EQ(start.nHighest, kMeasures + 4);
    ApplyPlayRange(*doc, {5, kMeasures + 4, 5, 6, false, false});
    EXPECT_EQ(doc->m_nPlayRangeStart, INT_MAX);
    EXPECT_EQ(doc->m_nPlayRangeEnd, 2 * kMeasure);
}
