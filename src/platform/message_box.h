#pragma once
// The one message-box call of the core.
//
// Core code asks its question by string ids; whoever is installed as the
// message box shows it and answers. The application installs the real dialog
// at start-up; tests install a scripted double. With nothing installed the
// message is written to standard error and answered with its first button.

#include "platform/service_slot.h"

#include <string>
#include <vector>

namespace platform
{

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Message {
    int textId = 0;
    int captionId = 0;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    std::vector<std::string> args; // fill "%1" .. "%9" of the text
    // What exactly went wrong (a field, an offset, a value), shown below the
    // text and written to the log; empty for most messages.
    std::string detail;

    // The text with its placeholders filled, and the caption.
    std::string Text() const;
    std::string Caption() const;
};

class IMessageBox
{
public:
    virtual ~IMessageBox() = default;
    virtual MsgAnswer Show(const Message& message) = 0;
};

// Shows the message through the installed message box and returns the answer.
// With no box installed the message, with its detail, goes to the log.
MsgAnswer ShowMessage(const Message& message);
MsgAnswer ShowMessage(int textId, int captionId, MsgButtons buttons, MsgIcon icon);

// Writes the message, with its detail, to the log (standard error).
void LogMessage(const Message& message);

// Installs `box` (not owned; nullptr restores the standard-error fallback) and
// returns the one installed before.
IMessageBox* SetMessageBox(IMessageBox* box);
CServiceSlot<IMessageBox*>& MessageBoxSlot();

// The answer a message box gives when its first button is taken.
MsgAnswer FirstButtonAnswer(MsgButtons buttons);

// Whether `path`, a name the user did not confirm in a file chooser, may be
// written: no file has it, or the user answers Yes to IDS_ASK_REPLACE
// (captioned by `captionId`, 0 for the program's title).
bool MayReplaceFile(const std::string& path, int captionId = 0);

} // namespace platform

// The question before a file is replaced that the user did not confirm in a
// file chooser (the name chosen was given its type's extension): "%1 already
// exists.\nDo you want to replace it?"
inline constexpr int IDS_ASK_REPLACE = 46104;
