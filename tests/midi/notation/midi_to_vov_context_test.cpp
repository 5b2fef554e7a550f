// The conversion context: the maximum voices a run takes, and the first
// values of a run.

#include "notation_fixture.h"

TEST(MaxVoices, ValuesOutsideOneToFourReadFour)
{
    // The setting outlives the test, so the value found here is put back at the end.
    const int saved = GetMaxVoices();
    struct Case {
        int stored;
        int read;
    };
    // Values out of range do not move to the nearest limit: 0 and -1 read 4, not 1.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{4, 4}, Case{0, 4}, Case{5, 4}, Case{-1, 4}}) {
        EXPECT_EQ(MaxVoicesOf(c.stored), c.read) << c.stored;
        SetMaxVoices(c.stored);
        EXPECT_EQ(GetMaxVoices(), c.read) << c.stored;
    }
    SetMaxVoices(saved);
}

TEST_F(NotationTest, StartTakesTheSongsMeasuresAndTracks)
{
    const std::string path = ::testing::TempDir() + "context-bars.mid";
    ASSERT_TRUE(RunTool(Python() + " " + NotationScript("make_midi.py") + " mido " + path +
                        " bars 480 5 3"));
    LoadSong(path);
    // LoadSong has already started the context and then set the 1/16 grid. Starting again brings
    // back the starting grids checked below, 1920 / 32 = 60 ticks instead of 1920 / 16 = 120.
    StartMidiToVov(m_ctx, m_doc);
    EXPECT_EQ(m_ctx.measureCount, 5);
    EXPECT_EQ(CountSongMeasures(m_doc), 5);
    EXPECT_EQ(m_ctx.wholeTicks, 1920);
    EXPECT_EQ(m_ctx.staffCount, 4);
    EXPECT_EQ(m_ctx.singleTrack, 0);
    EXPECT_EQ(m_ctx.staffHeight, 64);
    EXPECT_EQ(m_ctx.stepHeight, 8);
    EXPECT_EQ(m_ctx.onsetDivisor, 32);
    EXPECT_EQ(m_ctx.cursorX, 30);
    EXPECT_EQ(m_ctx.divideByBeats, 1);
    EXPECT_EQ(m_ctx.smoothVoices, 1);
    EXPECT_GE(m_ctx.measureLeftX.size(), 5u);
    EXPECT_EQ(m_ctx.keyTrack, m_doc.GetSequence().GetTrackByNumber(0));
    // The starting 1/32 grid of a 1920-tick whole note.
    EXPECT_EQ(m_ctx.onsetGrid, 60);
    EXPECT_EQ(m_ctx.durationGrid, 60);
}

TEST_F(NotationTest, EmptySongHasNoMeasures)
{
    // The song still gets a length of (0 + 1) * 384 ticks, so a count of 0 shows that length alone
    // makes no measure.
    MakeSong(0);
    EXPECT_EQ(CountSongMeasures(m_doc), 0);
}
