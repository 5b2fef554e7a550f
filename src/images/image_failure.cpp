/*
 * Packs a failure's text id, arguments and detail into one value, and shows such a value as an
 * error box with an OK button.
 */
#include "images/image_failure.h"

#include "images/image_strings.h"
#include "platform/message_box.h"

#include <utility>

ImageFailure MakeImageFailure(int textId, std::initializer_list<std::string> args,
                              std::string detail)
{
    return ImageFailure{textId, std::vector<std::string>(args), std::move(detail)};
}

void ShowImageFailure(const ImageFailure& failure)
{
    // A failure left at its defaults has id 0 and opens no box.
    if (failure.m_nTextId == 0)
        return;
    platform::ShowMessage(platform::Message{failure.m_nTextId, IDS_IMAGE_ERROR_CAPTION,
                                            platform::MsgButtons::Ok, platform::MsgIcon::Error,
                                            failure.m_args, failure.m_strDetail});
}
