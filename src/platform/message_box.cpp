/*
 * Turns string ids into messages that are shown or logged. The id overload of ShowMessage and
 * MayReplaceFile both go through the Message overload, which asks the box in the shared slot. With
 * none installed it logs the message and answers at once, without waiting for a user.
 */
#include "message_box.h"

#include "string_table.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace platform
{
std::string Message::Text() const
{
    // The views borrow from args, so they are good only while this message is unchanged.
    const std::vector<std::string_view> views(args.begin(), args.end());
    return FormatText(LoadString(textId), views);
}

std::string Message::Caption() const
{
    return std::string{LoadString(captionId)};
}

MsgAnswer FirstButtonAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return MsgAnswer::Retry;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
        break;
    }
    return MsgAnswer::Ok;
}

bool MayReplaceFile(const std::string& path, int captionId)
{
    // With an error code, exists() returns false on failure instead of throwing, so no question is
    // asked then.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return true;
    Message question;
    question.textId = IDS_ASK_REPLACE;
    question.captionId = captionId;
    question.icon = MsgIcon::Warning;
    question.buttons = MsgButtons::YesNo;
    question.args = {path};
    // With no box installed, YesNo is answered Yes, so this returns true after logging the
    // question.
    return ShowMessage(question) == MsgAnswer::Yes;
}

void LogMessage(const Message& message)
{
    std::fprintf(stderr, "%s: %s", message.Caption().c_str(), message.Text().c_str());
    if (!message.detail.empty())
        std::fprintf(stderr, " (%s)", message.detail.c_str());
    std::fputc('\n', stderr);
}

MsgAnswer ShowMessage(const Message& message)
{
    if (IMessageBox* box = MessageBoxSlot().Installed())
        return box->Show(message);
    LogMessage(message);
    return FirstButtonAnswer(message.buttons);
}

MsgAnswer ShowMessage(int textId, int captionId, MsgButtons buttons, MsgIcon icon)
{
    return ShowMessage(Message{textId, captionId, buttons, icon, {}, {}});
}

CServiceSlot<IMessageBox*>& MessageBoxSlot()
{
    // Built on the first call, so code running during static initialisation can already use it.
    static CServiceSlot<IMessageBox*> slot;
    return slot;
}

IMessageBox* SetMessageBox(IMessageBox* box)
{
    return MessageBoxSlot().Set(box);
}

} // namespace platform
