/*
 * Cleans a message's arguments and hands the message to the platform layer with a single OK
 * button.
 */
#include "midi/sequence/midi_error_box.h"

#include <algorithm>

int MidiErrorBox(int textId, std::vector<std::string> args, platform::MsgIcon icon,
                 std::string detail)
{
    for (std::string& arg : args) {
        std::erase_if(arg, [](char c) {
            // Where char is signed, a byte above 127 would compare as negative and be erased
            // without this cast.
            const auto byte = static_cast<unsigned char>(c);
            return byte < 32 || byte == 127;
        });
    }
    platform::Message message;
    message.textId = textId;
    message.captionId = 0;
    message.buttons = platform::MsgButtons::Ok;
    message.icon = icon;
    message.args = std::move(args);
    message.detail = std::move(detail);
    platform::ShowMessage(message);
    return 0;
}
