/*
 * Turns a platform message into a call of CMsgBoxEx and its result back into a platform answer.
 * Show prepares text and caption, styleOf maps the buttons and icon to MB_ flags, and the number
 * the box returns is checked before it becomes an answer.
 */
#include "widget_message_box.h"

#include "msg_box_ex.h"
#include "platform/string_table.h"

namespace
{

int styleOf(const platform::Message& message)
{
    // A button set matching no case keeps the single OK button.
    int style = MB_OK;
    switch (message.buttons) {
    case platform::MsgButtons::Ok:
        style = MB_OK;
        break;
    case platform::MsgButtons::OkCancel:
        style = MB_OKCANCEL;
        break;
    case platform::MsgButtons::YesNo:
        style = MB_YESNO;
        break;
    case platform::MsgButtons::YesNoCancel:
        style = MB_YESNOCANCEL;
        break;
    case platform::MsgButtons::RetryCancel:
        style = MB_RETRYCANCEL;
        break;
    case platform::MsgButtons::AbortRetryIgnore:
        style = MB_ABORTRETRYIGNORE;
        break;
    }
    // Button and icon flags occupy different bits, so they combine with OR: MB_YESNO (4) and
    // MB_ICONQUESTION (0x20) give 0x24.
    switch (message.icon) {
    case platform::MsgIcon::Error:
        return style | MB_ICONHAND;
    case platform::MsgIcon::Question:
        return style | MB_ICONQUESTION;
    case platform::MsgIcon::Warning:
        return style | MB_ICONEXCLAMATION;
    case platform::MsgIcon::Information:
        return style | MB_ICONINFORMATION;
    case platform::MsgIcon::None:
        break;
    }
    return style;
}

} // namespace

platform::MsgAnswer CWidgetMessageBox::Show(const platform::Message& message)
{
    CMsgBoxEx box;
    box.m_bShowCheckBox = 0;
    box.SetIconShown(message.icon != platform::MsgIcon::None);
    std::string text = message.Text();
    if (!message.detail.empty()) {
        // What exactly went wrong is shown below the text and kept in the log.
        text += "\n\n" + message.detail;
        platform::LogMessage(message);
    }
    // A message without a caption of its own bears the program's name, as
    // every other window of the program does.
    std::string caption = message.Caption();
    if (caption.empty())
        caption = platform::LoadString(IDS_APP_TITLE);
    const int answer = box.ShowTexts(caption, text, {}, styleOf(message));
    // A number outside Ok to No has no MsgAnswer to be cast to, so the first button's answer
    // stands in for it.
    if (answer < static_cast<int>(platform::MsgAnswer::Ok) ||
        answer > static_cast<int>(platform::MsgAnswer::No))
        return platform::FirstButtonAnswer(message.buttons);
    return static_cast<platform::MsgAnswer>(answer);
}
