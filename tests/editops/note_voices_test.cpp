/*
 * Checks that giving a stem a voice keeps the stave's per-voice counters in step; one stave passes
 * through all the calls, so later expectations build on earlier counts.
 */
#include "editops/note_voices.h"

#include <gtest/gtest.h>

TEST(NoteVoices, CountersFollowTheVoicesOfTheStems)
{
    StaveHeader stave{};
    StemRecord stem{};
    EXPECT_EQ(SetNoteVoice(&stave, &stem, 1), &stave.m_anVoiceStems[1]);
    EXPECT_EQ(stem.m_bVoice, 1);
    EXPECT_EQ(stave.m_anVoiceStems[1], 1);

    EXPECT_EQ(ChangeNoteVoice(&stave, &stem, 6), &stave.m_anVoiceStems[2]) << "voice 6 AND 3";
    EXPECT_EQ(stem.m_bVoice, 6);
    EXPECT_EQ(stave.m_anVoiceStems[1], 0);
    EXPECT_EQ(stave.m_anVoiceStems[2], 1);

    // This stem claims voice 3 while that counter is still 0, so there is nothing to take off.
    StemRecord other{};
    other.m_bVoice = 3;
    ChangeNoteVoice(&stave, &other, 0);
    EXPECT_EQ(stave.m_anVoiceStems[3], 0) << "a counter at 0 stays there";
    EXPECT_EQ(stave.m_anVoiceStems[0], 1);

    EXPECT_EQ(SetNoteVoice(nullptr, &stem, 2), nullptr);
    EXPECT_EQ(stem.m_bVoice, 2) << "without a stave only the byte";
    EXPECT_EQ(SetNoteVoice(&stave, nullptr, 2), nullptr);
    EXPECT_EQ(stave.m_anVoiceStems[2], 1) << "without a stem nothing";
}
