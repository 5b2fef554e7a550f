// Room for the About box's chime on a device the playback holds: the
// playing document pauses, the timer library lets go of its outputs, and
// both come back afterwards.

#include "midi/playback/sound_pause.h"
#include "platform/timer_library.h"
#include "player_fixture.h"

namespace
{

class SoundPauseTest : public PlayerFixture
{
};

TEST_F(SoundPauseTest, APlayingDocumentPausesAndResumesWithItsOutputs)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Song("long.mid"), false));
    doc->RealtimePlay();
    ASSERT_TRUE(doc->GetPlayer().IsPlaying());
    ASSERT_TRUE(m_pLibrary->IsPortOpen(0));

    EXPECT_TRUE(PausePlaybackForSound());
    EXPECT_TRUE(doc->GetPlayer().IsPaused());
    ReleaseMidiOutputsForSound();
    EXPECT_FALSE(m_pLibrary->IsPortOpen(0)) << "the outputs are let go";
    EXPECT_FALSE(PausePlaybackForSound()) << "a paused document is not paused again";

    ResumePlaybackAfterSound();
    EXPECT_TRUE(doc->GetPlayer().IsPlaying());
    EXPECT_TRUE(m_pLibrary->IsPortOpen(0)) << "the outputs come back";
}

// Released without a playback to pause, the outputs still come back: a
// later start must not play into nothing. A document paused by the user
// stays paused.
TEST_F(SoundPauseTest, OutputsComeBackWithoutResumingWhatTheUserPaused)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Song("long.mid"), false));
    doc->RealtimePlay();
    doc->RealtimePlay();
    ASSERT_TRUE(doc->GetPlayer().IsPaused());

    EXPECT_FALSE(PausePlaybackForSound());
    ReleaseMidiOutputsForSound();
    ResumePlaybackAfterSound();
    EXPECT_TRUE(doc->GetPlayer().IsPaused());
    doc->RealtimePlay();
    EXPECT_TRUE(doc->GetPlayer().IsPlaying());
    EXPECT_TRUE(m_pLibrary->IsPortOpen(0));
}

} // namespace
