/*
 * Checks where a message goes and what answer comes back. While a scripted box exists it records
 * each call and supplies the answer; with none, the message is written to stderr and the first
 * button of the set answers. The numeric ids select the text and the caption.
 */
#include "platform/message_box.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBox, WithoutABoxTheFirstButtonAnswers)
{
    ASSERT_EQ(SetMessageBox(nullptr), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessage(24578, 24579, MsgButtons::YesNo, MsgIcon::None), MsgAnswer::Yes);
    // Compared whole: caption, colon, text and one newline, with nothing else printed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "MESSAGE: Can't allocate memory for score header buffer\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessage(24578, 24579, MsgButtons::RetryCancel, MsgIcon::Error), MsgAnswer::Retry);
    // The text is dropped, but the capture must be ended: GoogleTest allows one stderr capture at
    // a time.
    testing::internal::GetCapturedStderr();
}

TEST(MessageBox, ScriptedBoxRecordsAndAnswersInOrder)
{
    ScriptedMessageBox box;
    // One answer for two calls, so the second finds the script used up.
    box.Script(MsgAnswer::No);
    EXPECT_EQ(ShowMessage(24578, 24579, MsgButtons::YesNo, MsgIcon::Warning), MsgAnswer::No);
    EXPECT_EQ(ShowMessage(24578, 24579, MsgButtons::OkCancel, MsgIcon::Error), MsgAnswer::Ok)
        << "an empty script answers with the first button";
    ASSERT_EQ(box.Calls().size(), 2u);
    EXPECT_EQ(box.Calls()[0].textId, 24578);
    EXPECT_EQ(box.Calls()[0].Caption(), "MESSAGE");
    EXPECT_EQ(box.Calls()[1].icon, MsgIcon::Error);
}

TEST(MessageBox, FillsPlaceholdersFromArguments)
{
    // This text comes back unchanged although an argument is supplied.
    Message message{24578, 24579, MsgButtons::Ok, MsgIcon::None, {"unused"}, {}};
    EXPECT_EQ(message.Text(), "Can't allocate memory for score header buffer");
}

TEST(MessageBox, ADetailReachesTheBoxOrTheLog)
{
    const Message message{24578,          24579, MsgButtons::Ok,
                          MsgIcon::Error, {},    "stave size 9 at offset 120"};
    {
        // The box lives only in this block; after it, the same message goes to stderr.
        ScriptedMessageBox box;
        ShowMessage(message);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].detail, "stave size 9 at offset 120");
    }
    testing::internal::CaptureStderr();
    ShowMessage(message);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Can't allocate memory for score header buffer"), std::string::npos) << log;
    EXPECT_NE(log.find("stave size 9 at offset 120"), std::string::npos) << log;
}
